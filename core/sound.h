#pragma once
#include "support/CVector.h"

#include <cstdint>

class CIniFile;

// The game-side sound front end. Handles are a slot number in the low six bits with a generation
// count above them; 0 is no sound.
class CSound {
public:
    void init();
    void shutdown();

    // The plays: the owner goes into word 0 of the sound's user data.
    // At a copy of the position.
    int32_t playAt(const void* owner, const char* sound, const CVector& position);
    // Following the position in memory, which must outlive the sound.
    int32_t playAttached(const void* owner, const char* sound, const CVector* position);
    int32_t playAtDelayed(const void* owner, const char* sound, const CVector& position, float delay);
    int32_t playAttachedDelayed(const void* owner, const char* sound, const CVector* position, float delay);
    // Whether the sound of a handle still plays (stand-in until the sound engine answers: a handle
    // once given out counts as playing).
    bool isPlaying(int32_t handle);
    // Makes the samples of a sound resident before it is first played.
    void cacheSamples(const char* sound);
    // Kills every playing sound of the owner.
    void stopOwnerSounds(const void* owner);
    // Without a position, under the next-sound options.
    int32_t play(const void* owner, const char* sound);
    // Seconds of the sample named at the head of the sound string; -1 when no table has it.
    float getSoundLength(const char* sound);
    // Glides the sound's volume to the target over the seconds, then stops it when asked.
    void fadeSfx(int32_t handle, float target, float seconds, bool killAtEnd);
    void setSfxVol(int32_t handle, float volume);
    bool isChannelEnabled(int32_t channel);
    // The music file that plays from now on.
    void setMusic(const char* file);
    // The ambient loop's volume glides to the target over the seconds.
    void fadeAmbientSound(float target, float seconds);

    char musicFile[256] = {};
    float ambientFadeTarget = 1.0f;
    float ambientFadeTime = 0.0f;

    // The sound engine's calls the actors make, through the front end so that a test listener
    // sees them.
    void killSfx(int32_t handle);
    bool isNearListener(float x, float y, float z, float radius);
    void lock();
    void unlock();
    // The looping background sound; an empty text stops it.
    void setAmbientSound(const char* sound);
};

extern CSound gSound;

// Holds the sound lock for a scope.
class CSoundLock {
public:
    CSoundLock() { gSound.lock(); }
    ~CSoundLock() { gSound.unlock(); }
    CSoundLock(const CSoundLock&) = delete;
    CSoundLock& operator=(const CSoundLock&) = delete;
};

// What the calls above reach while a listener is installed.
class CSoundCallListener {
public:
    virtual ~CSoundCallListener() = default;
    // follow is null for the fixed plays; delay is 0 for the plays without one.
    virtual int32_t play(const void* owner, const char* sound, const CVector& position, const CVector* follow,
                         float delay) = 0;
    virtual void stopOwnerSounds(const void* owner) = 0;
    virtual void cacheSamples(const char* /*sound*/) {}
    virtual int32_t playWithoutPosition(const void*, const char*) { return 0; }
    virtual void fadeSfx(int32_t, float, float, bool) {}
    virtual void setSfxVol(int32_t, float) {}
    virtual bool isChannelEnabled(int32_t) { return true; }
    virtual float getSoundLength(const char*) { return -1.0f; }
    virtual void killSfx(int32_t handle) = 0;
    virtual bool isNearListener(const CVector& point, float radius) = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};
// Null: plays answer 0 and the other calls go to the sound engine.
void setSoundCallListener(CSoundCallListener* listener);

// The sound keys of the main settings file (section "Sound").
void readSoundSettings(CIniFile& ini);
void writeSoundSettings(CIniFile& ini);
