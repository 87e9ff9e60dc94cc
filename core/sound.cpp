/*
 * Routes the game's sound calls and moves sound settings between the engine and an ini file. While
 * a listener is installed, the calls that consult it go there and bypass the engine. Without one,
 * some fall through to the engine functions, while positioned playback returns handle 0. Reading
 * settings applies only keys that parse completely, so other values stay as they were, and changes
 * to device or output mode wait for a closed device or inactive output.
 */
#include "core/sound.h"

#include "engine/CIniFile.h"
#include "sound/sndmain.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CSound gSound;

namespace {

// Held as a plain pointer and not owned: the listener must outlive its installation, and setting
// null removes it.
CSoundCallListener* soundCallListener = nullptr;

// Gives the origin for a null position, so the attached calls can always pass a value.
CVector valueOf(const CVector* const position) {
    return position != nullptr ? *position : CVector{0.0f, 0.0f, 0.0f};
}

}  // namespace

void setSoundCallListener(CSoundCallListener* const listener) {
    soundCallListener = listener;
}

void CSound::init() {
    initSound();
}

void CSound::shutdown() {
    shutdownSound();
}

// The null pointer marks a fixed position and the 0 means no delay. The result is 0 when nothing
// was started.
int32_t CSound::playAt(const void* const owner, const char* const sound, const CVector& position) {
    return soundCallListener != nullptr ? soundCallListener->play(owner, sound, position, nullptr, 0.0f) : 0;
}

bool CSound::isPlaying(const int32_t handle) {
    return handle != 0;
}

void CSound::cacheSamples(const char* const sound) {
    if (soundCallListener != nullptr) {
        soundCallListener->cacheSamples(sound);
    }
}

// Passes both the position's present value and the pointer itself, which tells the listener this
// sound is attached and not fixed.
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

int32_t CSound::play(const void* const owner, const char* const sound) {
    if (soundCallListener != nullptr) {
        return soundCallListener->playWithoutPosition(owner, sound);
    }
    const uint32_t handle = startSfxNonSpatialized(sound);
    // The owner is recorded only for a sound that actually started, since 0 is no valid handle.
    // The const_cast is needed because user data is a plain void pointer.
    if (handle != 0) {
        setSfxUserData(handle, 0, const_cast<void*>(owner));
    }
    // The unsigned handle travels as a signed number; the casts back in fadeSfx, setSfxVol and
    // killSfx restore the same bits.
    return static_cast<int32_t>(handle);
}

// The leading :: on the engine call below is essential: without it the name would find this member
// instead. The same holds for setSfxVol, killSfx and isNearListener.
void CSound::fadeSfx(const int32_t handle, const float target, const float seconds, const bool killAtEnd) {
    if (soundCallListener != nullptr) {
        soundCallListener->fadeSfx(handle, target, seconds, killAtEnd);
        return;
    }
    ::fadeSfx(static_cast<uint32_t>(handle), target, seconds, killAtEnd ? 1 : 0);
}

void CSound::setSfxVol(const int32_t handle, const float volume) {
    if (soundCallListener != nullptr) {
        soundCallListener->setSfxVol(handle, volume);
        return;
    }
    ::setSfxVol(static_cast<uint32_t>(handle), volume);
}

bool CSound::isChannelEnabled(const int32_t channel) {
    if (soundCallListener != nullptr) {
        return soundCallListener->isChannelEnabled(channel);
    }
    return isSfxChannelEnabled(channel) != 0;
}

// The music player comes with the sound front end's own issue; the file is kept until then.
void CSound::setMusic(const char* const file) {
    std::snprintf(musicFile, sizeof musicFile, "%s", file);
}

void CSound::fadeAmbientSound(const float target, const float seconds) {
    ambientFadeTarget = target;
    ambientFadeTime = seconds;
}

void CSound::stopOwnerSounds(const void* const owner) {
    if (soundCallListener != nullptr) {
        soundCallListener->stopOwnerSounds(owner);
    }
}

void CSound::killSfx(const int32_t handle) {
    if (soundCallListener != nullptr) {
        soundCallListener->killSfx(handle);
        return;
    }
    ::killSfx(static_cast<uint32_t>(handle));
}

bool CSound::isNearListener(const float x, const float y, const float z, const float radius) {
    if (soundCallListener != nullptr) {
        return soundCallListener->isNearListener(CVector{x, y, z}, radius);
    }
    return ::isNearListener(x, y, z, radius) != 0;
}

// The listener is looked up separately here and in unlock, so it must not be installed or removed
// in between; otherwise one side is locked and the other unlocked.
void CSound::lock() {
    if (soundCallListener != nullptr) {
        soundCallListener->lock();
        return;
    }
    lockSound();
}

void CSound::unlock() {
    if (soundCallListener != nullptr) {
        soundCallListener->unlock();
        return;
    }
    unlockSound();
}

namespace {

// A key's text; empty when absent.
void readText(CIniFile& ini, const char* key, char* text, const size_t size) {
    // Terminated first, so the buffer holds a valid string even if getString writes nothing.
    text[0] = '\0';
    ini.getString(key, text, size);
}

// False when the key is absent or is not a whole number: the caller keeps its value.
bool readInt(CIniFile& ini, const char* key, int32_t* value) {
    char text[100];
    readText(ini, key, text, sizeof(text));
    char* end = nullptr;
    // strtol reports overflow through errno but does not reset it, so an old error would otherwise
    // reject a good number.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // Trailing blanks are tolerated, other trailing text is not: "44100 " is accepted, "44100Hz"
    // refused.
    while (end != nullptr && (*end == ' ' || *end == '\t')) {
        ++end;
    }
    // The explicit range test matters where long has 64 bits: 3000000000 parses there without an
    // error but does not fit the result.
    if (text[0] == '\0' || end == text || *end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    *value = static_cast<int32_t>(parsed);
    return true;
}

bool readFloat(CIniFile& ini, const char* key, float* value) {
    char text[100];
    readText(ini, key, text, sizeof(text));
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) {
        ++end;
    }
    // Overflow needs no errno here: "1e999" parses as infinity, which isfinite rejects together
    // with NaN.
    if (text[0] == '\0' || end == text || *end != '\0' || !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

}  // namespace

void readSoundSettings(CIniFile& ini) {
    char deviceName[256];
    readText(ini, "DeviceName", deviceName, sizeof(deviceName));
    // Closed before the selection, because the device name and the acceleration setting are
    // applied only while no device is open.
    closeSoundDevice();
    // An unknown name leaves the selection as it is.
    if (soundEngine().device == nullptr) {
        selectSoundDeviceByName(deviceName);
    }
    char recordingName[256];
    readText(ini, "RecordingDeviceName", recordingName, sizeof(recordingName));
    SSoundEngineState& engine = soundEngine();
    // Starts from the engine's current value, as do the settings below, so a key that is absent or
    // malformed changes nothing.
    int32_t accel = engine.accelEnabled;
    if (readInt(ini, "AccelEnabled", &accel) && engine.device == nullptr) {
        enableHwSoundMixing(accel);
    }
    float latency = engine.maxSwLatency;
    if (readFloat(ini, "MaxSwLatency", &latency) && !engine.outputActive) {
        setMaxSwSoundLatency(latency);
    }
    int32_t bits = engine.bits;
    int32_t channels = engine.channels;
    int32_t hz = engine.hz;
    const bool b = readInt(ini, "Bits", &bits);
    const bool c = readInt(ini, "Channels", &channels);
    const bool h = readInt(ini, "Hz", &hz);
    // One valid key of the three is enough. With 16 bits and 2 channels in effect and only
    // Hz=22050 in the file, the call becomes 16, 2, 22050.
    if ((b || c || h) && !engine.outputActive) {
        setSoundOutputMode(bits, channels, hz);
    }
    int32_t mute = isSoundMuted();
    if (readInt(ini, "Mute", &mute)) {
        setSoundMute(mute);
    }
    const int32_t count = getNumberOfSfxChannels();
    for (int32_t i = 0; i < count; ++i) {
        // Large enough for any channel number: 10 letters, up to 10 digits, 7 more letters and the
        // terminator make 28 characters.
        char key[32];
        std::snprintf(key, sizeof(key), "SfxChannel%dEnabled", i);
        int32_t enabled = isSfxChannelEnabled(i);
        if (readInt(ini, key, &enabled)) {
            enableSfxChannel(i, enabled);
        }
        std::snprintf(key, sizeof(key), "SfxChannel%dVol", i);
        float volume = getSfxChannelVol(i);
        if (readFloat(ini, key, &volume)) {
            setSfxChannelVol(i, volume);
        }
    }
}

void writeSoundSettings(CIniFile& ini) {
    const SSoundEngineState& engine = soundEngine();
    const int32_t selected = getSelectedSoundDevice();
    // Zeroed up front, so that without a valid selection no uninitialised data reaches the file.
    SoundDeviceInfo device{};
    if (selected >= 0 && selected < getNumSoundDevices()) {
        getSoundDeviceInfo(selected, &device);
    }
    ini.setString("DeviceName", device.name);
    ini.setInt("Bits", engine.bits);
    ini.setInt("Channels", engine.channels);
    ini.setInt("Hz", engine.hz);
    ini.setInt("AccelEnabled", engine.accelEnabled);
    ini.setFloat("MaxSwLatency", engine.maxSwLatency);
    ini.setInt("Mute", isSoundMuted());
    const int32_t count = getNumberOfSfxChannels();
    for (int32_t i = 0; i < count; ++i) {
        char key[32];
        // These key names must stay identical to those in readSoundSettings, or saved channel
        // settings are not found again.
        std::snprintf(key, sizeof(key), "SfxChannel%dEnabled", i);
        ini.setInt(key, isSfxChannelEnabled(i));
        std::snprintf(key, sizeof(key), "SfxChannel%dVol", i);
        ini.setFloat(key, getSfxChannelVol(i));
    }
}

// Length is the sample count divided by the rate: 44100 at 22050 gives 2 seconds. An overlong or
// unknown name gives -1, an entry without a positive rate 0.
float CSound::getSoundLength(const char* const sound) {
    if (soundCallListener != nullptr) {
        return soundCallListener->getSoundLength(sound);
    }
    // The name runs to the volume, a wildcard or a blank.
    char name[kSampleNameSize];
    const size_t length = std::strcspn(sound, "@* \t");
    // Equality is refused too, because the terminator needs the last place in the buffer.
    if (length >= sizeof name) {
        return -1.0f;
    }
    std::memcpy(name, sound, length);
    name[length] = '\0';
    const SampleTableEntry* const entry = findSampleTableEntry(name);
    if (entry == nullptr) {
        return -1.0f;
    }
    return entry->rate > 0 ? static_cast<float>(entry->length) / static_cast<float>(entry->rate) : 0.0f;
}

// The ambient sound arrives with the sound engine's looping channel; until then nothing plays.
void CSound::setAmbientSound(const char*) {
}
