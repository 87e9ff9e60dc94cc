#pragma once
#include "support/CVector.h"

#include <cstddef>
#include <cstdint>

class CIniFile;

// The game-side sound front end. Handles are a slot number in the low six bits with a generation
// count above them; 0 is no sound.
class CSound {
public:
    static constexpr int32_t kMaxMatches = 40;
    static constexpr int32_t kTextSize = 40;
    // Pattern buffers: the name part with its ".wav" must fit.
    static constexpr size_t kPatternSize = 100;

    // Start-up: channels, the sample budget, the engine, the tables, the device and the volumes.
    void init();
    void shutdown();
    // Hardware mixing at level 1 and 16 bits, 2 channels, 44100 Hz on a device with voices.
    void resetOutputMode();
    // Fills matches and matchCount with at most 40 table names matching the pattern.
    void findMatches(const char* pattern);
    // The one routine behind the plays; flags 1 is non-spatialised. 0 when nothing plays.
    int32_t playString(const void* owner, const char* sound, float x, float y, float z, const float* follow,
                       uint32_t flags);
    int32_t playDelayed(const void* owner, const char* sound, float delay);
    void stop(int32_t handle);
    // One random matching sample name into out (at least 64 bytes); empty when none matches.
    void pickSampleName(char* out, const char* pattern);
    // Squared distance from the point to the game camera.
    float distSqToListener(const CVector& point);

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

    int32_t sampleMemoryKB = 0;
    float lastListenerPos[3] = {};
    float reverbEnvironment = 0.0f;
    float reverbMix = 0.0f;
    float reverbDecay = 0.0f;
    int32_t matchCount = 0;
    char matches[kMaxMatches][64] = {};
    char ambientString[kTextSize] = {};
    int32_t ambientHandle = 0;
    char musicName[kTextSize] = {};
    int32_t musicHandle = 0;
    int32_t ambientOn = 0;
    float ambientVolume = 0.0f;
    float ambientTarget = 0.0f;
    float ambientFadeTime = 0.0f;

    // The sound engine's calls the actors make, through the front end so that a test listener
    // sees them.
    void killSfx(int32_t handle);
    bool isNearListener(float x, float y, float z, float radius);
    void lock();
    void unlock();
    // The looping background sound; an empty text stops it.
    void setAmbientSound(const char* sound);

    // The debug display's list of playing sounds.
    void drawDebugList();

private:
    // Speech, the ambient loop and the interface sounds follow the effects channel.
    void applyChannelRule();
    // One match of the last search, uniformly chosen; matchCount must be above 0.
    const char* chooseMatch() const;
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
