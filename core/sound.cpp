#include "core/sound.h"

CSound gSound;

namespace {

CSoundCallListener* soundCallListener = nullptr;

CVector valueOf(const CVector* const position) {
    return position != nullptr ? *position : CVector{0.0f, 0.0f, 0.0f};
}

}  // namespace

void setSoundCallListener(CSoundCallListener* const listener) {
    soundCallListener = listener;
}

void CSound::init() {
}

void CSound::shutdown() {
}

int32_t CSound::playAt(const void* const owner, const char* const sound, const CVector& position) {
    return soundCallListener != nullptr ? soundCallListener->play(owner, sound, position, nullptr, 0.0f) : 0;
}

int32_t CSound::playAttached(const void* const owner, const char* const sound, const CVector* const position) {
    return soundCallListener != nullptr ? soundCallListener->play(owner, sound, valueOf(position), position, 0.0f) : 0;
}

int32_t CSound::playAtDelayed(const void* const owner, const char* const sound, const CVector& position,
                              const float delay) {
    return soundCallListener != nullptr ? soundCallListener->play(owner, sound, position, nullptr, delay) : 0;
}

int32_t CSound::playAttachedDelayed(const void* const owner, const char* const sound, const CVector* const position,
                                    const float delay) {
    return soundCallListener != nullptr ? soundCallListener->play(owner, sound, valueOf(position), position, delay) : 0;
}

void CSound::stopOwnerSounds(const void* const owner) {
    if (soundCallListener != nullptr) {
        soundCallListener->stopOwnerSounds(owner);
    }
}

void killSfx(const int32_t handle) {
    if (soundCallListener != nullptr) {
        soundCallListener->killSfx(handle);
    }
}

bool isNearListener(const float x, const float y, const float z, const float radius) {
    return soundCallListener != nullptr && soundCallListener->isNearListener(CVector{x, y, z}, radius);
}

void lockSound() {
    if (soundCallListener != nullptr) {
        soundCallListener->lock();
    }
}

void unlockSound() {
    if (soundCallListener != nullptr) {
        soundCallListener->unlock();
    }
}

void readSoundSettings(CIniFile& ini) {
    (void)ini;
}

void writeSoundSettings(CIniFile& ini) {
    (void)ini;
}
