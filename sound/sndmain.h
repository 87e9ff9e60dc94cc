#pragma once
#include "sound/SfxOptions.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class CInStream;
class Mp3Decoder;
class CInStreamFile;
class COutStream;
struct SFileInfo;

constexpr int32_t kNumSfxSlots = 64;
constexpr int32_t kNumSampleEntries = 256;
constexpr int32_t kMaxOutputChannels = 8;
constexpr int32_t kMaxLoopRegions = 5;
constexpr int32_t kSampleNameSize = 64;
constexpr int64_t kSoundTicksPerSecond = 1179648;
constexpr float kSpeedOfSound = 1116.4f;
constexpr uint32_t kFirstInvalidHandle = 0x3FFFFFC0u;
constexpr int32_t kMaxGeneration = 0xFFFFFE;

// Slot dirty bits.
constexpr uint32_t kSfxDirtyChannel = 0x01;
constexpr uint32_t kSfxDirtyPos = 0x02;
constexpr uint32_t kSfxDirtyVel = 0x04;
constexpr uint32_t kSfxDirtyVol = 0x08;
constexpr uint32_t kSfxDirtyFreq = 0x10;
constexpr uint32_t kSfxDirtyDelay = 0x20;
constexpr uint32_t kSfxDirtySpatial = 0x80;
constexpr uint32_t kSfxDirtyOrient = 0x20000000;
constexpr uint32_t kSfxDirtyStartPending = 0x40000000;

// ---- samples ----

// One sample's description; plain data, copied whole to callers and the device.
struct SampleInfo {
    SampleInfo() { setDefaults(); }
    void setDefaults();

    char name[kSampleNameSize];
    int32_t type;
    int32_t bits;
    int32_t channels;
    int32_t rate;
    int32_t length;
    float refDist;
    float minDist;
    float maxDist;
    uint8_t* data;
    int32_t numLoopRegions;
    int32_t loopEnd[kMaxLoopRegions];
    int32_t loopStart[kMaxLoopRegions];
    int32_t cacheControl;
    int32_t priority;
    int32_t dataOffset;
};

// Frames and bytes of one packet of a description; false when either would be 0.
bool getSamplePacket(const SampleInfo& info, int32_t* frames, int32_t* bytes);
// Converters between bytes and frames; mode < 0 rounds down to packets, > 0 up, 0 leaves.
int32_t sampleBytesToFrames(const SampleInfo& info, int32_t bytes, int32_t mode);
int32_t sampleFramesToBytes(const SampleInfo& info, int32_t frames, int32_t mode);
float cvtPlaybackPos(const SampleInfo& info, float position, int32_t fromUnit, int32_t toUnit);
float wrapPlaybackPos(const SampleInfo& info, float position, int32_t unit);
int32_t getLoopType(const SampleInfo& info);
int32_t hasExoticLoops(const SampleInfo& info);
float getSampleLengthSeconds(const SampleInfo& info);
// False (and reported) for a name that could leave the "sound" folder or does not fit.
bool isValidSampleName(const char* name);

// One of the 256 cache entries.
struct SfxSample {
    SampleInfo info;
    int32_t useCount = 0;
    int32_t deviceSample = 0;
    int32_t streamMode = 0;
    int32_t lastPlayPos = 0;
    int32_t bufferedFrames = 0;
    int32_t streamOwner = -1;
    int32_t bufferLength = 0;
    int32_t bufferBytes = 0;
    int32_t readPos = 0;
    int32_t writePos = 0;
    Mp3Decoder* decoder = nullptr;
    int32_t unlockState = 0;
    int32_t lockedStart = 0;
    int32_t lockedLength = 0;
    uint32_t lastUse = 0;

    void freeMemory();
    uint8_t* lock(int32_t start, int32_t frames);
    void beginUnlock();
    int32_t finishUnlock();
    void unlock();
    // Restarts a stream's reading at a frame into a buffer frame; 0 after a decoder could not
    // get there (reported).
    int32_t seek(int32_t frame, int32_t destination);
    // Frames wanted from the file (> 0), 0, or -1 when the sample was freed.
    int32_t pollStream();
};

// ---- streaming ----
// Books frames written into a stream's buffer; -1 when the stream ended (the sample freed).
int32_t advanceStream(SfxSample& sample, int32_t frames);
void issueStreamRead(SfxSample& sample, int32_t frames);
// One stream pass under the lock: the read in flight, every sample, the next read.
void pollSoundStreams();
// Drops the read in flight when it is the sample's.
void releaseStreamRead(const SfxSample& sample);
int32_t isStreamReadInFlight();
// Kills the sample's sounds after its stream could not go on, freeing an unused stream; -1.
int32_t endStreamAfterFailedSeek(SfxSample& sample);
SfxSample* pendingSampleUnlock();
void destroySampleDecoder(SfxSample& sample);

int32_t findSampleFile(const SfxSample& sample, SFileInfo* fileInfo);
int32_t loadSampleFile(SfxSample& sample, CInStreamFile& stream);
int32_t loadSampleData(SfxSample& sample, CInStream& stream);
int32_t allocateHwSample(SfxSample& sample);
void killSampleSlots(const SfxSample& sample);
void makeDeviceSampleInfo(const SfxSample& sample, SampleInfo* destination);
int32_t createUserSample(const SampleInfo& info);

// ---- option files ----
int32_t readSfxFile(SampleInfo& info, char* message, size_t messageSize);
int32_t parseSfxOptions(SampleInfo& info, CInStream& stream, char* message, size_t messageSize);

// ---- cache and tables ----
struct SampleTableEntry {
    char name[kSampleNameSize];
    int32_t length;
    int32_t dataOffset;
    float refDist;
    float minDist;
    float maxDist;
    int32_t priority;
    uint16_t rate;
    uint8_t type;
    uint8_t bits;
    uint8_t channels;
    uint8_t cacheControl;
    uint8_t loopKind;
};

void packSampleTableEntry(SampleTableEntry& entry, const SampleInfo& info);
void unpackSampleTableEntry(const SampleTableEntry& entry, SampleInfo& info);
// Case-insensitive for A-Z only, then bytes by value.
int32_t compareSampleNames(const char* a, const char* b);
void loadSampleTable(const char* fileName);
void clearSampleTables();
int32_t getSampleTableCount();
const char* getSampleTableName(int32_t index);
const char* getSampleTableEntryName(const SampleTableEntry* entry);
const SampleTableEntry* findSampleTableEntry(const char* name);
int32_t getSampleInfo(SampleInfo* info);
int32_t touchSample(const char* name, int32_t mode);
uint8_t* lockSample(const char* name, int32_t firstFrame, int32_t frames);
void unlockSample(const char* name);
void killSampleSounds(const char* name);
void unloadSample(const char* name, int32_t killSounds);
void resetSampleCache();
void getSampleCacheStats(int32_t* inUse, int32_t* inUseBytes, int32_t* idle, int32_t* idleBytes, int32_t* freeEntries,
                         int32_t* budgetLeft);
void reportSampleCache(COutStream& out);
void setSampleMemoryBudget(int32_t secondBytes, int32_t budgetBytes);
SfxSample* allocSampleSlot();
int32_t ensureSampleMemory(int32_t bytesToAdd);
void stampSample(SfxSample& sample);
SfxSample* sampleEntry(int32_t index);
// Package chunk handler for sound samples ('smpl').
int packageHandler_smpl(uint32_t tag, const char* name, CInStream* stream);
int32_t loadPackageSample(uint32_t tag, const char* name, CInStream* stream);

// ---- the output device ----
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual int32_t close() = 0;
    virtual int32_t start() = 0;
    virtual int32_t stop() = 0;
    virtual int32_t setOutputMode(int32_t bits, int32_t channels, int32_t hz, int32_t* blockSamples) = 0;
    virtual int32_t update() = 0;
    virtual int32_t getHwMixingLevel() { return 0; }
    virtual void commit3D() {}
    virtual void setListenerPos(float, float, float) {}
    virtual void setListenerOrient(const float*) {}
    virtual void setListenerVel(float, float, float) {}
    virtual void setUnits(float) {}
    virtual void setReverbEnvironment(int32_t, float, int32_t) {}
    virtual int32_t allocateSample(const SampleInfo&) { return 0; }
    virtual void freeSample(int32_t) {}
    virtual uint8_t* lockSample(int32_t, int32_t, int32_t, const SampleInfo&) { return nullptr; }
    virtual int32_t unlockSample(int32_t, int32_t, int32_t, const SampleInfo&) { return -1; }
    virtual int32_t finishUnlockSample(int32_t) { return -1; }
    virtual int32_t allocateSfx(int32_t) { return 0; }
    virtual int32_t setSfxOpt(int32_t, uint32_t) { return 0; }
    virtual float getSfxPlaybackPos(int32_t) { return -1.0f; }
    virtual int32_t startSfx(int32_t) { return 0; }
    virtual void killSfx(int32_t) {}
    virtual int32_t isSfxPlaying(int32_t) { return 0; }
};

// ---- playing slots ----
struct SfxSlot {
    SfxOptions options;
    int32_t voice = 0;
    int32_t generation = 0;
    SfxSample* sample = nullptr;
    float effFreq = 0.0f;
    float distToEar[kMaxOutputChannels] = {};
    float earVol[kMaxOutputChannels] = {};
    int32_t targetEarDelay[kMaxOutputChannels] = {};
    int32_t curEarDelay[kMaxOutputChannels] = {};
    float fadeTarget = 0.0f;
    float fadeTime = -1.0f;
    float killAtEnd = 0.0f;
    int32_t debugLevel = 0;
    float bufferPos = 0.0f;
    int32_t region = 0;
    uint32_t dirty = 0;

    void kill();
    int32_t compute(float dt);
    float autoCalcDelayRemaining();
    // 0 when a stream could not be placed (reported).
    int32_t seek();
    void updatePlaybackPos(float newBufferPos);
    void pollHwHandle();
    int32_t index() const;
    static void pollSfx();
    // Adds this slot's next frames to the mix windows (the sound lock held).
    void mix(float* const* out, int32_t frames, int32_t channels, int32_t rate);
};

SfxSlot* sfxSlot(int32_t index);
int32_t updateHwPlaybackPos(SfxSlot& slot);

// ---- software mixer ----
void allocMixBuffers(int32_t frames, int32_t blocks);
void freeMixBuffers();
bool hasMixBuffers();
// Clears every window and the read state (output starting again).
void clearMixBuffers();
int32_t getMixBlockLength();
int32_t getMixBlockCount();
// The current block of an output channel's window, null without one.
const float* mixBlock(int32_t channel);
float* mixScratchBlock(int32_t channel);
// The spectrum meter's work areas (0 real, 1 imaginary).
float* mixWorkArea(int32_t channel, int32_t which);
// Writes frames output frames: one byte pointer per channel, stride bytes between frames.
void pollSfx(uint8_t* const* destinations, int32_t bits, int32_t channels, int32_t rate, int32_t frames,
             int32_t stride);
void convertMixBufToOutput(const float* values, uint8_t* destination, int32_t bits, int32_t count, int32_t stride);

// ---- sample formats ----
void flipPcmSign8(uint8_t* bytes, int32_t count);
void flipPcmSign16(uint8_t* samples, int32_t count);
void convertPcmFormat(int32_t sourceBits, int32_t sourceChannels, int32_t sourceRate, int32_t sourceSigned,
                      const uint8_t* source, int32_t destinationBits, int32_t destinationChannels,
                      int32_t destinationRate, int32_t destinationSigned, uint8_t* destination, int32_t frames);

// ---- starting and handles ----
uint32_t startSfx(const char* name);
uint32_t startSfxNonSpatialized(const char* name);
uint32_t startSfxAtPos(const char* name, float x, float y, float z);
uint32_t startSfxAtPosPtrFloat(const char* name, const float* position);
uint32_t startSfxAtPosPtrDouble(const char* name, const double* position);
SfxSlot* findSfxSlot(uint32_t handle, int32_t lock);
uint32_t firstActiveSfx();
uint32_t nextActiveSfx(uint32_t handle);
std::string formatSfxOptions(const char* prefix, const SfxOptions& options, uint32_t mask);

int32_t isSfxPlaying(uint32_t handle);
int32_t killSfx(uint32_t handle);
int32_t fadeSfx(uint32_t handle, float target, float seconds, int32_t killAtEnd);
int32_t setSfxPos(uint32_t handle, float x, float y, float z);
int32_t setSfxPosPtrFloat(uint32_t handle, const float* position);
int32_t setSfxPosPtrDouble(uint32_t handle, const double* position);
int32_t setSfxVel(uint32_t handle, float x, float y, float z);
int32_t setSfxVelPtrFloat(uint32_t handle, const float* velocity);
int32_t setSfxVelPtrDouble(uint32_t handle, const double* velocity);
int32_t setSfxVol(uint32_t handle, float volume);
int32_t setSfxFreq(uint32_t handle, float factor);
int32_t setSfxUserData(uint32_t handle, int32_t index, void* word);
int32_t setSfxDebug(uint32_t handle, int32_t level);
int32_t getSfxSampleInfo(uint32_t handle, SampleInfo* destination);
int32_t getSfxOptions(uint32_t handle, SfxOptions* destination);
float getSfxPlaybackPos(uint32_t handle, int32_t unit);
void killAllSfx();
int32_t getNumActiveSfx();
// Copies the followed positions and velocities of every playing sound into its slot; the game
// calls it once a frame on the main thread, which owns the followed memory.
void followSfxPositions();
std::string dumpSfxSlots();
int32_t isSoundMuted();
int32_t setSoundMute(int32_t on);

// ---- channels, listeners, units ----
void setSfxChannelVol(int32_t channel, float volume);
float getSfxChannelVol(int32_t channel);
void setSfxChannelFreq(int32_t channel, float factor);
float getSfxChannelFreq(int32_t channel);
void enableSfxChannel(int32_t channel, int32_t on);
int32_t isSfxChannelEnabled(int32_t channel);
void setNumberOfSfxChannels(int32_t count);
int32_t getNumberOfSfxChannels();
void setNumberOfSfxListeners(int32_t count);
void selectSfxListener(int32_t index);
void setSfxListenerPos(float x, float y, float z);
void setSfxListenerOrient(float ex, float ey, float ez, float ux, float uy, float uz, float fx, float fy, float fz);
void setSfxListenerVel(float x, float y, float z);
int32_t isNearListener(float x, float y, float z, float radius);
int32_t findNearestSfxListener(float x, float y, float z);
void setSfxUnits(float feetPerUnit);
float getSfxUnits();
void updateSfxEars();

// ---- lock, thread, update pass ----
void lockSound();
void unlockSound();
int32_t soundLockDepth();
bool isSoundLocked();
// Holds the sound lock for its scope.
struct SSoundLockHold {
    SSoundLockHold() { lockSound(); }
    ~SSoundLockHold() { unlockSound(); }
    SSoundLockHold(const SSoundLockHold&) = delete;
    SSoundLockHold& operator=(const SSoundLockHold&) = delete;
};
void flushSfxChanges(int32_t forced);
int pollSound();
int32_t startSoundThread(float interval);
int32_t killSoundThread();

// ---- engine state and output settings ----
struct SSoundEngineState {
    SoundDevice* device = nullptr;
    int32_t hwMixingLevel = 0;
    int32_t outputActive = 0;
    int32_t bits = 16;
    int32_t channels = 2;
    int32_t hz = 22050;
    int32_t mixBlockLength = 0;
    int32_t accelEnabled = 1;
    float maxSwLatency = 0.5f;
    float streamBufferSeconds = 4.0f;
};
SSoundEngineState& soundEngine();
// The device the engine uses (tests install a recording one); the hardware mixing level is read from it.
void setSoundDevice(SoundDevice* device);
void setSoundOutputActive(int32_t active);
// The highest hardware mixing level a device may use (0 software only).
void enableHwSoundMixing(int32_t level);
int32_t isHwSoundMixingEnabled();
void setMaxSwSoundLatency(float seconds);
float getMaxSwSoundLatency();
// Refuses (and reports) bits other than 8 or 16, channels outside 1..8 and Hz outside 8000..192000.
int32_t setSoundOutputMode(int32_t bits, int32_t channels, int32_t hz);

// ---- output control and devices ----
struct SoundDeviceInfo {
    char name[256];
    int32_t kind;
    int32_t index;
    int32_t hwMixingLevel;
    int32_t reserved;
    int32_t isDefault;
    int32_t emulated;
};
constexpr int32_t kMaxSoundDevices = 8;

void initSound();
void shutdownSound();
int32_t startSoundOutput();
int32_t stopSoundOutput();
int32_t setSoundOutputBits(int32_t bits);
int32_t setSoundOutputChannels(int32_t channels);
int32_t setSoundOutputHz(int32_t hz);
void getSoundOutputMode(int32_t* bits, int32_t* channels, int32_t* hz);
int32_t getSoundOutputBits();
int32_t getSoundOutputChannels();
int32_t getSoundOutputHz();
int32_t isSoundActive();
int32_t isSoundDeviceOpen();
int32_t getHwSoundMixingLevel();
int64_t getSoundOutputStartTicks();
int32_t getNumSoundDevices();
void getSoundDeviceInfo(int32_t index, SoundDeviceInfo* info);
int32_t chooseDefaultSoundDevice();
void selectSoundDevice(int32_t index);
int32_t getSelectedSoundDevice();
// Selects the first listed device of that name (case ignored); false when none has it.
bool selectSoundDeviceByName(const char* name);
int32_t openSoundDevice();
int32_t closeSoundDevice();
void setReverbEnvironment(int32_t environment, float mix, int32_t decay);
const char* getReverbEnvironmentName(int32_t index);
void getMixLevels(int32_t channel, float* peak, float* mean);
float getMixSpectrumLevel(int32_t channel, float lowHz, float highHz);

// Where the device list comes from and how a listed device opens (the audio device by default);
// tests install their own and forget the list.
struct SoundDeviceProvider {
    int32_t (*info)(int32_t index, SoundDeviceInfo* info);
    SoundDevice* (*open)(int32_t index);
};
void setSoundDeviceProvider(const SoundDeviceProvider* provider);
void forgetSoundDeviceList();

// ---- the audio output device ----
int32_t getAudioSoundDeviceInfo(int32_t index, SoundDeviceInfo* info);
SoundDevice* openAudioSoundDevice(int32_t index);
// Keeps a stream sounding while the window is in the background (taken when the stream is made).
void setKeepSoundInBackground(bool keep);
bool getKeepSoundInBackground();
namespace plat::audio {
class Output;
}
// The output the device plays on; null is SDL's. Tests use a NullOutput.
void setAudioDeviceOutput(plat::audio::Output* output);
// The audio device's metres per world unit and its reverb row (-1 none since the open).
float getAudioDeviceDistanceFactor();
int32_t getAudioDeviceReverbEnvironment();
// Mixes the audio device's playing voices into frames of a format (the sound lock held).
void mixAudioDeviceVoices(uint8_t* out, int32_t frames, int32_t bits, int32_t channels, int32_t rate);
// Resets the current listener to the origin, identity axes and no velocity (dirty marks set).
void resetSfxListener();
void sendSfxListener(SoundDevice& device);

// The engine clock (1179648 ticks a second); tests drive their own. Setting one forgets when the
// throttled passes last ran, so the next ones run at once.
using SoundClock = int64_t (*)();
void setSoundClock(SoundClock clock);
int64_t soundTicks();

// "SOUND: **ERROR** " and the message on the debug output.
void soundError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where debug lines go (the debug output by default); tests collect them.
using SoundLogSink = void (*)(const char* text);
void setSoundLogSink(SoundLogSink sink);
void soundLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
