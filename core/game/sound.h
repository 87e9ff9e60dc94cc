#pragma once
#include "support/CVector.h"

#include <cstddef>
#include <cstdint>

class CIniFile;

// Game channels.
constexpr int32_t kEffectsChannel = 0;
constexpr int32_t kMusicChannel = 1;
constexpr int32_t kSpeechChannel = 2;
constexpr int32_t kAmbientChannel = 3;
constexpr int32_t kInterfaceChannel = 4;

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
    // Debugging aids: one line per playing sound in the medium font inside the safe margins, and
    // the reverb test screen, which runs until the program ends.
    void drawDebugList();
    [[noreturn]] void soundTest();

    // The plays: the owner goes into word 0 of the sound's user data.
    // At a copy of the position.
    int32_t playAt(const void* owner, const char* sound, const CVector& position);
    // Following the position in memory, which must outlive the sound.
    int32_t playAttached(const void* owner, const char* sound, const CVector* position);
    int32_t playAtDelayed(const void* owner, const char* sound, const CVector& position, float delay);
    int32_t playAttachedDelayed(const void* owner, const char* sound, const CVector* position, float delay);
    // Whether the sound of a handle still plays; under a test listener the listener answers.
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
    // The level music's sample from now on (a plain name, no sound string); started at once when
    // output runs. The same name again changes nothing; one of 40 characters or more is refused.
    void setMusic(const char* file);
    // The ambient loop's volume glides to the target over the seconds (run by update).
    void fadeAmbientSound(float target, float seconds);

    // ---- the running sound state of a level and of the menus (core/game/soundMusic.cpp) ----
    static constexpr int32_t kReverbPresetCount = 27;
    // Speech, the ambient loop and the interface sounds follow the effects channel.
    void updateChannelVolumes();
    // Stops the effects, music and speech channels (leaving them enabled); the ambient loop and
    // the interface sounds go on. The two names are one operation.
    void stopAll();
    void clearChannels();
    // Game sound afresh: channels, listener and room reverb, output started, then paused or resumed.
    void startLevel(bool paused);
    // Pausing keeps the music and stops effects, speech and the ambient loop; resuming restarts
    // the event list's kept sounds and the ambient loop.
    void setPaused(bool paused);
    // Once a frame: listener, followed sound positions, music keep-alive, ambient fade, channel volumes.
    void update();
    // Menu music on the music channel (null: the default tune); the handle is not kept.
    void playMenuMusic(const char* name);
    // Starts the level music when output runs and it does not play.
    void startMusic();
    // The listener at the game camera and the reverb of the room it is in, once the camera moved.
    void updateSoundListener();
    int32_t getReverbPresetCount() const;
    // "????" for an index outside the table.
    const char* getReverbPresetName(int32_t index) const;
    // Stores the reverb and applies it at once.
    void setReverb(float environment, float mix, float decay);
    // A row of the preset table as the stored reverb; an index outside the table is fatal.
    void setReverbPreset(int32_t index);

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
    // Moves a playing sound.
    void setSfxPos(int32_t handle, const CVector& position);
    bool isNearListener(float x, float y, float z, float radius);
    void lock();
    void unlock();
    // The looping background sound (a sound string, started at once while game sound runs); an
    // empty text stops it, one of 40 characters or more is refused.
    void setAmbientSound(const char* sound);

private:
    void startAmbientLoop();
    void applyStoredReverb();
    // The reverb the per-frame update set on its first run; -1 before.
    int32_t updateReverbEnvironment = -1;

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
    virtual void setSfxPos(int32_t /*handle*/, const CVector& /*position*/) {}
    virtual bool isNearListener(const CVector& point, float radius) = 0;
    // A handle once given out counts as playing unless the listener says otherwise.
    virtual bool isPlaying(const int32_t handle) { return handle != 0; }
    virtual void lock() = 0;
    virtual void unlock() = 0;
};
// Null: plays answer 0 and the other calls go to the sound engine.
void setSoundCallListener(CSoundCallListener* listener);

// The sound keys of the main settings file (section "Sound").
void readSoundSettings(CIniFile& ini);
void writeSoundSettings(CIniFile& ini);
