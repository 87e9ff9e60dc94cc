// The sound engine: channels, listeners, voice slots, the lock and the sound thread.
#include "sound/sndmain.h"

#include "platform/thread.h"
#include "support/fatal.h"
#include "wincore/winrun.h"
#include "wincore/winsys.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// gSlots and gListeners are guarded by the sound lock, while this block is handed out by reference
// through soundEngine(), so fields such as channels can change without passing through the setters
// here.
SSoundEngineState gEngine;
SoundClock gClock = getTicks;
SoundLogSink gLogSink = debugPrint;

// Channels are written by the main thread and read by the sound thread.
std::atomic<float> gChannelVol[kNumSfxChannels];
std::atomic<float> gChannelFreq[kNumSfxChannels];
std::atomic<int32_t> gChannelEnabled[kNumSfxChannels];
// A stored count only: checkChannel tests against kNumSfxChannels, so lowering this does not make
// the higher channels invalid.
int32_t gNumChannelsInUse = kNumSfxChannels;

// State for two listeners. The setters write the one that current names, and one dirty mask serves
// both until flushSfxChanges clears it.
struct SListeners {
    float pos[2][3] = {};
    float vel[2][3] = {};
    // Each row of nine holds three axes, with the ear axis first, because computeEarsFor shifts
    // the ears along the first three values.
    float axes[2][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    int32_t count = 1;
    int32_t current = 0;
    uint32_t dirty = 0;
};
SListeners gListeners;
// Ear positions in world units, one per output channel. This is scratch space that computeEarsFor
// overwrites, so with two listeners it holds the ears for the last slot computed.
float gEars[kMaxOutputChannels][3] = {};
float gFeetPerUnit = 1.0f;
// Kept as the reciprocal of gFeetPerUnit; setSfxUnits changes both together.
float gUnitsPerFoot = 1.0f;

// A slot with generation 0 is free, and a nonzero voice means the device holds a voice for it. The
// slot's place in this array is the number the device knows it by.
SfxSlot gSlots[kNumSfxSlots];

// The lock: made on first use and kept for the rest of the run.
plat::thread::RecursiveMutex* gMutex = nullptr;
// Follows the nesting of the mutex and is changed only by the thread that holds it.
int32_t gLockDepth = 0;
// Atomic because isSoundLocked reads it from threads that do not hold the mutex.
std::atomic<std::thread::id> gLockOwner{};
// Time of the last service round from either thread. The sound thread uses it to skip a round when
// pollSound has just done one.
int64_t gLastPollTicks = 0;
int64_t gLastPassTicks = 0;
int64_t gLastSlotPollTicks = 0;
bool gSlotPollRan = false;
bool gPassRan = false;
// In seconds. It sets the sleep between rounds, and three times this value is the longest wait for
// the mutex.
float gPollInterval = 0.1f;

plat::thread::Thread* gThread = nullptr;
// Set and cleared by the sound thread itself, so other threads can see when it has really begun or
// finished; gThreadStop carries the request the other way.
std::atomic<int32_t> gThreadRunning{0};
std::atomic<int32_t> gThreadStop{0};

// Static atomics start at zero, which would leave each channel disabled with zero volume, so this
// constructor sets them to 1 during static initialisation.
struct SChannelInit {
    SChannelInit() {
        for (int32_t i = 0; i < kNumSfxChannels; ++i) {
            gChannelVol[i].store(1.0f);
            gChannelFreq[i].store(1.0f);
            gChannelEnabled[i].store(1);
        }
    }
};
SChannelInit gChannelInit;

// Checks that the calling thread holds the lock; another thread holding it does not count.
void requireLock(const char* operation) {
    if (!isSoundLocked()) {
        FATAL_ERROR("%s - must be locked!", operation);
    }
}

float distance3(const float* a, const float* b) {
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Puts the ears at the listener's head, and for stereo moves them half a foot to either side. At 2
// feet per unit, gUnitsPerFoot is 0.5 and the offset is 0.25 units, so the ears end up half a
// unit, or one foot, apart when the ear axis has length 1.
void computeEarsFor(const int32_t listener) {
    const int32_t n = gEngine.channels;
    if (n < 1) {
        return;
    }
    const float* const p = gListeners.pos[listener];
    const float* const ear = gListeners.axes[listener];
    for (int32_t i = 0; i < n && i < kMaxOutputChannels; ++i) {
        for (int32_t k = 0; k < 3; ++k) {
            gEars[i][k] = p[k];
        }
    }
    if (n == 2) {
        const float offset = 0.5f * gUnitsPerFoot;
        for (int32_t k = 0; k < 3; ++k) {
            gEars[0][k] = p[k] - offset * ear[k];
            gEars[1][k] = p[k] + offset * ear[k];
        }
    }
}

// Reads a followed vector; true when it differed from the stored one (which is then updated).
bool followVector(const void* pointer, const uint32_t mode, float* stored) {
    // A null pointer or any other mode means the vector is not followed and the stored value
    // stands.
    if (pointer == nullptr || (mode != SFX_SRC_PTR_FLOAT && mode != SFX_SRC_PTR_DOUBLE)) {
        return false;
    }
    float v[3];
    for (int32_t k = 0; k < 3; ++k) {
        v[k] = mode == SFX_SRC_PTR_FLOAT ? static_cast<const float*>(pointer)[k]
                                         : static_cast<float>(static_cast<const double*>(pointer)[k]);
    }
    // The comparison is exact, so the smallest move counts as a change. A NaN component never
    // equals itself and is reported as a change each time.
    if (v[0] == stored[0] && v[1] == stored[1] && v[2] == stored[2]) {
        return false;
    }
    std::memcpy(stored, v, sizeof(v));
    return true;
}

// Clamps in floating point before converting, NaN counting as 0.
int32_t clampToInt(const double value, const int32_t low, const int32_t high) {
    if (!(value == value)) {
        return 0;
    }
    // Converting a double outside the int32_t range is undefined in C++, so both limits are
    // applied before the cast.
    if (value <= low) {
        return low;
    }
    if (value >= high) {
        return high;
    }
    return static_cast<int32_t>(value);
}

void checkChannel(const char* operation, const int32_t channel) {
    if (channel < 0 || channel >= kNumSfxChannels) {
        FATAL_ERROR("%s - invalid channel index: %d", operation, channel);
    }
}

}  // namespace

// ---- log ----

void setSoundLogSink(const SoundLogSink sink) {
    // Null restores debugPrint, so soundLog can call the sink without testing it.
    gLogSink = sink != nullptr ? sink : debugPrint;
}

// Text longer than 1023 characters is cut off, and the result is still terminated.
void soundLog(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    gLogSink(text);
}

// The message is formatted first, into a smaller buffer, so the prefix and the closing newline
// still fit in soundLog's 1024 bytes. It is then passed as an argument, so percent signs in it are
// not read as formats.
void soundError(const char* format, ...) {
    char message[900];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    soundLog("SOUND: **ERROR** %s\n", message);
}

// ---- engine state ----

SSoundEngineState& soundEngine() {
    return gEngine;
}

// The device is not owned here. The mixing level becomes the lower of what the device offers and
// what was enabled: a device at level 2 with level 1 enabled runs at 1, and no device means 0.
void setSoundDevice(SoundDevice* const device) {
    gEngine.device = device;
    gEngine.hwMixingLevel = 0;
    if (device != nullptr) {
        const int32_t level = device->getHwMixingLevel();
        gEngine.hwMixingLevel = level < gEngine.accelEnabled ? level : gEngine.accelEnabled;
        // Units may have been chosen before there was a device, so they are handed over now; later
        // changes go through setSfxUnits.
        device->setUnits(gFeetPerUnit);
    }
}

void setSoundOutputActive(const int32_t active) {
    gEngine.outputActive = active;
}

void enableHwSoundMixing(const int32_t level) {
    // The level is read only when setSoundDevice runs, so a change made with a device present
    // would have no effect on it.
    if (gEngine.device != nullptr) {
        FATAL_ERROR("enableHwSoundMixing - Can't do this while the device is open.");
    }
    gEngine.accelEnabled = level;
}

int32_t isHwSoundMixingEnabled() {
    return gEngine.accelEnabled;
}

void setMaxSwSoundLatency(const float seconds) {
    // The latency may only change while output is inactive.
    if (gEngine.outputActive) {
        FATAL_ERROR("setMaxSwSoundLatency - can't do this while sound is active");
    }
    // Below the range, or not a number, takes the smallest value.
    gEngine.maxSwLatency = !(seconds >= 0.05f) ? 0.05f : (seconds > 2.0f ? 2.0f : seconds);
}

float getMaxSwSoundLatency() {
    return gEngine.maxSwLatency;
}

int32_t setSoundOutputMode(const int32_t bits, const int32_t channels, const int32_t hz) {
    // Only what the mixer can produce: other values would divide by zero or overrun its arrays.
    if ((bits != 8 && bits != 16) || channels < 1 || channels > kMaxOutputChannels || hz < 8000 || hz > 192000) {
        soundError("Invalid output format %d bits, %d channels, %d Hz", bits, channels, hz);
        return 0;
    }
    if (gEngine.outputActive) {
        FATAL_ERROR("setSoundOutputMode - can't do this while sound active!");
    }
    gEngine.bits = bits;
    gEngine.channels = channels;
    gEngine.hz = hz;
    // Without a device the format is just recorded. The block length and the mix buffers are set
    // up only when a device is present at the time of this call.
    if (gEngine.device != nullptr) {
        int32_t block = 0;
        if (gEngine.device->setOutputMode(bits, channels, hz, &block) == 0) {
            return 0;
        }
        gEngine.mixBlockLength = block;
        // The block length comes from the device; when it reports zero no mix buffers are
        // allocated.
        if (block > 0) {
            allocMixBuffers(block, 4);
        }
    }
    return 1;
}

void setSoundClock(const SoundClock clock) {
    gClock = clock != nullptr ? clock : getTicks;
    // Times read from the previous clock mean nothing on this one: the throttled passes start afresh.
    gLastPassTicks = 0;
    gPassRan = false;
    gLastSlotPollTicks = 0;
    gSlotPollRan = false;
}

int64_t soundTicks() {
    return gClock();
}

// ---- channels ----

namespace {

// Voices the device places itself must hear of a channel's change.
void markChannelVoices(const int32_t channel, const uint32_t dirtyBit) {
    // At level 0 nothing needs marking, because SfxSlot::compute reads the channel's volume and
    // frequency afresh on each call.
    if (gEngine.device == nullptr || gEngine.hwMixingLevel <= 0) {
        return;
    }
    lockSound();
    for (SfxSlot& slot : gSlots) {
        if (slot.generation != 0 && slot.voice != 0 && slot.options.channel == channel) {
            slot.dirty |= dirtyBit;
        }
    }
    unlockSound();
}

}  // namespace

void setSfxChannelVol(const int32_t channel, const float volume) {
    checkChannel("setSfxChannelVol", channel);
    // An unchanged value returns early, which avoids the lock and a needless resend to the device.
    if (gChannelVol[channel].load(std::memory_order_relaxed) == volume) {
        return;
    }
    // The value must be stored before the voices are marked: releasing the lock in
    // markChannelVoices can run a flush at once, and that flush computes with whatever the channel
    // holds then.
    gChannelVol[channel].store(volume, std::memory_order_relaxed);
    markChannelVoices(channel, kSfxDirtyVol);
}

float getSfxChannelVol(const int32_t channel) {
    checkChannel("getSfxChannelVol", channel);
    return gChannelVol[channel].load(std::memory_order_relaxed);
}

void setSfxChannelFreq(const int32_t channel, const float factor) {
    checkChannel("setSfxChannelFreq", channel);
    if (gChannelFreq[channel].load(std::memory_order_relaxed) == factor) {
        return;
    }
    gChannelFreq[channel].store(factor, std::memory_order_relaxed);
    markChannelVoices(channel, kSfxDirtyFreq);
}

float getSfxChannelFreq(const int32_t channel) {
    checkChannel("getSfxChannelFreq", channel);
    return gChannelFreq[channel].load(std::memory_order_relaxed);
}

// Switching a channel off kills the sounds playing on it. Switching it back on restores the flag
// but restarts none of them.
void enableSfxChannel(const int32_t channel, const int32_t on) {
    checkChannel("enableSfxChannel", channel);
    gChannelEnabled[channel].store(on, std::memory_order_relaxed);
    if (on == 0) {
        lockSound();
        for (SfxSlot& slot : gSlots) {
            if (slot.generation != 0 && slot.options.channel == channel) {
                slot.kill();
            }
        }
        unlockSound();
    }
}

int32_t isSfxChannelEnabled(const int32_t channel) {
    checkChannel("isSfxChannelEnabled", channel);
    return gChannelEnabled[channel].load(std::memory_order_relaxed);
}

void setNumberOfSfxChannels(const int32_t count) {
    if (count > kNumSfxChannels) {
        FATAL_ERROR("setNumberOfSfxChannels - too many!");
    }
    gNumChannelsInUse = count;
}

int32_t getNumberOfSfxChannels() {
    return gNumChannelsInUse;
}

// ---- listeners ----

void setNumberOfSfxListeners(const int32_t count) {
    lockSound();
    // Only two listeners exist.
    gListeners.count = count < 1 ? 1 : (count > 2 ? 2 : count);
    // With one listener, findNearestSfxListener answers 0, so the setters are pointed back at
    // listener 0 as well.
    if (gListeners.count < 2) {
        gListeners.current = 0;
    }
    unlockSound();
}

void selectSfxListener(const int32_t index) {
    lockSound();
    // Any index other than 1 selects listener 0, so current stays within the two entries.
    gListeners.current = index == 1 ? 1 : 0;
    unlockSound();
}

void setSfxListenerPos(const float x, const float y, const float z) {
    lockSound();
    float* const p = gListeners.pos[gListeners.current];
    p[0] = x;
    p[1] = y;
    p[2] = z;
    // Only marks the change; the device hears of it in flushSfxChanges, which the outermost unlock
    // calls.
    gListeners.dirty |= kSfxDirtyPos;
    unlockSound();
}

void setSfxListenerOrient(const float ex, const float ey, const float ez, const float ux, const float uy,
                          const float uz, const float fx, const float fy, const float fz) {
    lockSound();
    const float axes[9] = {ex, ey, ez, ux, uy, uz, fx, fy, fz};
    // The order ear, up, front matters, since computeEarsFor takes the first three values as the
    // ear axis.
    std::memcpy(gListeners.axes[gListeners.current], axes, sizeof(axes));
    gListeners.dirty |= kSfxDirtyOrient;
    unlockSound();
}

void setSfxListenerVel(const float x, const float y, const float z) {
    lockSound();
    float* const v = gListeners.vel[gListeners.current];
    v[0] = x;
    v[1] = y;
    v[2] = z;
    gListeners.dirty |= kSfxDirtyVel;
    unlockSound();
}

// Compares squares to avoid a square root, and the edge counts as near: offsets 3, 4, 0 with
// radius 5 give 25 <= 25, so the answer is 1. It tests the selected listener, not the nearest.
int32_t isNearListener(const float x, const float y, const float z, const float radius) {
    const float* const p = gListeners.pos[gListeners.current];
    const float dx = x - p[0];
    const float dy = y - p[1];
    const float dz = z - p[2];
    return dx * dx + dy * dy + dz * dz <= radius * radius ? 1 : 0;
}

int32_t findNearestSfxListener(const float x, const float y, const float z) {
    if (gListeners.count < 2) {
        return 0;
    }
    int32_t best = 0;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < 2; ++i) {
        const float dx = x - gListeners.pos[i][0];
        const float dy = y - gListeners.pos[i][1];
        const float dz = z - gListeners.pos[i][2];
        const float d = dx * dx + dy * dy + dz * dz;
        // The strict comparison means that a tie goes to listener 0.
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// feetPerUnit must not be zero, because its reciprocal scales the ear offset.
void setSfxUnits(const float feetPerUnit) {
    gFeetPerUnit = feetPerUnit;
    gUnitsPerFoot = 1.0f / feetPerUnit;
    if (gEngine.device != nullptr) {
        gEngine.device->setUnits(feetPerUnit);
    }
}

float getSfxUnits() {
    return gFeetPerUnit;
}

float getSfxUnitsPerFoot() {
    return gUnitsPerFoot;
}

void updateSfxEars() {
    computeEarsFor(gListeners.current);
}

// Resets the selected listener only, through the setters, so the dirty bits are raised and the
// device will be told.
void resetSfxListener() {
    setSfxListenerPos(0, 0, 0);
    setSfxListenerOrient(1, 0, 0, 0, 1, 0, 0, 0, 1);
    setSfxListenerVel(0, 0, 0);
}

// Sends the whole state of the selected listener whatever the dirty bits say, and leaves those
// bits as they are.
void sendSfxListener(SoundDevice& device) {
    const int32_t l = gListeners.current;
    device.setListenerPos(gListeners.pos[l][0], gListeners.pos[l][1], gListeners.pos[l][2]);
    device.setListenerOrient(gListeners.axes[l]);
    device.setListenerVel(gListeners.vel[l][0], gListeners.vel[l][1], gListeners.vel[l][2]);
}

// ---- lock ----

void lockSound() {
    if (gMutex == nullptr) {
        gMutex = new plat::thread::RecursiveMutex();
        if (gMutex == nullptr) {
            FATAL_ERROR("lockSound - unable to create mutex object");
        }
    }
    gMutex->lock();
    // Written only after the mutex is held, so the owner always names a thread that really has it.
    gLockOwner.store(std::this_thread::get_id());
    ++gLockDepth;
    // Nesting this deep is taken as a missing unlockSound somewhere rather than real use.
    if (gLockDepth > 99) {
        FATAL_ERROR("lockSound - lock imbalance?");
    }
}

void unlockSound() {
    if (gLockDepth <= 0 || !isSoundLocked()) {
        FATAL_ERROR("unlockSound - sound was not locked!");
    }
    // The flush happens on the outermost release, while the lock is still held, so the slots
    // cannot change under it. A lock taken and released inside the flush goes from 1 to 2 and
    // back, and so does not start another one.
    if (gLockDepth == 1) {
        flushSfxChanges(0);
    }
    --gLockDepth;
    if (gLockDepth == 0) {
        // Must come before the mutex is released, or it could wipe out the id that the next owner
        // has just stored.
        gLockOwner.store(std::thread::id());
    }
    gMutex->unlock();
}

// Gives the caller's own depth, so the result is 0 when another thread holds the lock.
int32_t soundLockDepth() {
    return isSoundLocked() ? gLockDepth : 0;
}

bool isSoundLocked() {
    // The owner is tested first, so gLockDepth is read only by the thread that holds the lock.
    return gLockOwner.load() == std::this_thread::get_id() && gLockDepth > 0;
}

// Sends pending slot and listener changes to the device and starts voices that wait for it. It
// needs a device that mixes and active output, and walks the slots, so the caller must hold the
// lock.
void flushSfxChanges(const int32_t forced) {
    SoundDevice* const device = gEngine.device;
    if (device == nullptr || gEngine.hwMixingLevel < 1 || !gEngine.outputActive) {
        return;
    }
    const int64_t now = soundTicks();
    const int64_t since = now - gLastPassTicks;
    // Unforced passes run at most about 30 times a second. A skipped pass loses nothing, since the
    // dirty bits stay set for a later one. A clock that went backwards gives a negative span and
    // lets the pass run.
    if (!forced && gPassRan && since >= 0 && since < kSoundTicksPerSecond / 30) {
        return;
    }
    gLastPassTicks = now;
    gPassRan = true;
    for (SfxSlot& slot : gSlots) {
        if (slot.voice == 0) {
            continue;
        }
        if ((slot.options.flags & SFX_NON_SPATIALIZED) != 0) {
            slot.dirty &= 0xDFFFFF79u;
        } else if (gEngine.hwMixingLevel == 1) {
            // At level 1 a listener change is added to each spatial voice, so that its volume and
            // pitch are computed again from the new listener state.
            slot.dirty |= gListeners.dirty;
        }
        if (slot.dirty == 0) {
            continue;
        }
        // The start request is not an option to send; it is kept apart and handled once the
        // options have gone through.
        const uint32_t bits = slot.dirty & ~kSfxDirtyStartPending;
        if (bits != 0) {
            // A step of 0 leaves fades where they are but refreshes the ears. A result of 0 means
            // there is no sample or the slot was just killed, so it must not be used further.
            if (slot.compute(0.0f) == 0) {
                continue;
            }
            if (device->setSfxOpt(slot.index(), bits) == 0) {
                slot.kill();
                continue;
            }
        }
        if ((slot.dirty & kSfxDirtyStartPending) == 0) {
            continue;
        }
        if (slot.sample == nullptr) {
            slot.kill();
            continue;
        }
        const SfxSample& sample = *slot.sample;
        if (sample.streamMode != 0) {
            // A stream starts only with one second of frames buffered, or a full buffer if that is
            // shorter. At rate 22050, a buffer of 44100 frames needs 22050 and one of 16384 needs
            // 16384. Until then the start bit stays set and a later pass tries again.
            const int32_t needed = sample.info.rate < sample.bufferLength ? sample.info.rate : sample.bufferLength;
            if (sample.bufferedFrames < needed) {
                continue;
            }
        }
        if (device->startSfx(slot.index()) != 0) {
            slot.dirty &= ~kSfxDirtyStartPending;
        } else {
            slot.kill();
        }
    }
    const int32_t l = 0;
    if (gListeners.dirty & kSfxDirtyPos) {
        device->setListenerPos(gListeners.pos[l][0], gListeners.pos[l][1], gListeners.pos[l][2]);
    }
    if (gListeners.dirty & kSfxDirtyOrient) {
        device->setListenerOrient(gListeners.axes[l]);
    }
    if (gListeners.dirty & kSfxDirtyVel) {
        device->setListenerVel(gListeners.vel[l][0], gListeners.vel[l][1], gListeners.vel[l][2]);
    }
    // Cleared only after the slot loop and the listener calls, as both read these bits.
    gListeners.dirty = 0;
    device->commit3D();
}

namespace {

// One round with the mutex already obtained once by the caller.
void serviceRound() {
    gLastPollTicks = soundTicks();
    // The caller got the mutex through lockFor and not lockSound, so the owner and depth are
    // filled in by hand; without them the lock checks below would fail.
    gLockOwner.store(std::this_thread::get_id());
    ++gLockDepth;
    if (gEngine.device != nullptr) {
        gEngine.device->update();
    }
    lockSound();
    pollSoundStreams();
    // From 2 to 1: no pass here, then one forced pass, then the outer release (throttled).
    --gLockDepth;
    gMutex->unlock();
    flushSfxChanges(1);
    unlockSound();
}

void soundThreadMain(void*) {
    plat::thread::setPriorityHint(3);
    gThreadRunning.store(1);
    soundLog("SOUND: Polling thread started\n");
    while (gThreadStop.load() == 0) {
        if (gEngine.device != nullptr && gEngine.outputActive) {
            // The wait is bounded so that the thread returns to the stop flag even when another
            // thread keeps the lock for long.
            if (gMutex->lockFor(3.0 * gPollInterval)) {
                const int64_t since = soundTicks() - gLastPollTicks;
                if (since >= 0 && since < kSoundTicksPerSecond / 15) {
                    // Releases the mutex directly because owner and depth were not recorded here;
                    // unlockSound would stop with a fatal error.
                    gMutex->unlock();
                } else {
                    serviceRound();
                }
            }
        }
        if (gThreadStop.load() == 0) {
            sleepSeconds(gPollInterval);
        }
    }
    soundLog("SOUND: Polling thread exiting\n");
    // Comes last, since waitForThreadEnd takes a zero here to mean that the loop is over.
    gThreadRunning.store(0);
}

// Waits at most 100 steps of 0.01 seconds, about one second, and tells whether the thread has
// ended.
bool waitForThreadEnd() {
    for (int32_t i = 0; i < 100 && gThreadRunning.load() != 0; ++i) {
        sleepSeconds(0.01);
    }
    return gThreadRunning.load() == 0;
}

}  // namespace

// Runs one service round on the caller's thread. Returns 1 if it ran, and 0 when there is no
// device, output is inactive or the mutex was not obtained in time.
int pollSound() {
    if (gEngine.device == nullptr || !gEngine.outputActive) {
        return 0;
    }
    if (gMutex == nullptr) {
        // Taking and releasing the lock once is what creates the mutex.
        lockSound();
        unlockSound();
    }
    if (!gMutex->lockFor(3.0 * gPollInterval)) {
        return 0;
    }
    serviceRound();
    return 1;
}

int32_t startSoundThread(const float interval) {
    if (gMutex == nullptr) {
        // The mutex has to exist before the thread does, because soundThreadMain uses gMutex
        // without creating it.
        lockSound();
        unlockSound();
    }
    // An earlier thread is stopped and joined first, so there is never a second one and the
    // interval is not changed under a running loop.
    gThreadStop.store(1);
    if (gThreadRunning.load() != 0 && !waitForThreadEnd()) {
        soundError("killSoundThread - failed!");
        return 0;
    }
    if (gThread != nullptr) {
        gThread->join();
        delete gThread;
        gThread = nullptr;
    }
    gPollInterval = interval >= 0.002f ? interval : 0.002f;
    // Must be cleared before the start, or the new thread would leave its loop at once.
    gThreadStop.store(0);
    gThreadRunning.store(0);
    gThread = new plat::thread::Thread();
    if (!gThread->start(soundThreadMain, nullptr)) {
        delete gThread;
        gThread = nullptr;
        return 0;
    }
    // Waits up to about a second for the thread to report itself, so a result of 1 means that its
    // main function has been entered.
    for (int32_t i = 0; i < 100 && gThreadRunning.load() == 0; ++i) {
        sleepSeconds(0.01);
    }
    return gThreadRunning.load();
}

// Also succeeds when no thread exists. On a timeout the thread object is kept, so the call can be
// repeated.
int32_t killSoundThread() {
    gThreadStop.store(1);
    if (gThreadRunning.load() != 0 && !waitForThreadEnd()) {
        soundError("killSoundThread - failed!");
        return 0;
    }
    if (gThread != nullptr) {
        gThread->join();
        delete gThread;
        gThread = nullptr;
    }
    return 1;
}

float soundPollInterval() {
    return gPollInterval;
}

// ---- slots ----

SfxSlot* sfxSlot(const int32_t index) {
    return index >= 0 && index < kNumSfxSlots ? &gSlots[index] : nullptr;
}

int32_t SfxSlot::index() const {
    // Found from the address, so it holds only for slots inside gSlots and not for a copy.
    return static_cast<int32_t>(this - gSlots);
}

// Frees the slot: the device voice goes first, then the reference to the sample. On a slot that is
// already free it changes nothing that matters, so callers need not test first.
void SfxSlot::kill() {
    requireLock("SfxSlot::kill");
    if (debugLevel != 0) {
        soundLog("Killing sfx %s\n", sample != nullptr ? sample->info.name : "[NULLsamplePtr]");
    }
    // The voice is ended before the sample is let go, because the stream's memory may be freed
    // further down.
    if (voice != 0) {
        if (gEngine.device != nullptr) {
            gEngine.device->killSfx(index());
        }
        voice = 0;
    }
    debugLevel = 0;
    generation = 0;
    if (sample != nullptr) {
        SfxSample* const s = sample;
        if (s->useCount < 1) {
            FATAL_ERROR("SfxSlot::kill - ref count out of balance!");
        }
        --s->useCount;
        sample = nullptr;
        stampSample(*s);
        // Only the slot that owns the stream may end it. Mode 2 gives up the memory, while mode 1
        // keeps it and just drops the ownership.
        if (s->streamOwner == index()) {
            if (s->streamMode == 2) {
                s->freeMemory();
            } else if (s->streamMode == 1) {
                s->streamOwner = -1;
            }
        }
        ensureSampleMemory(0);
    }
    // Also drops a pending start, so the next sound in this slot does not inherit it.
    dirty = 0;
}

// Reads memory that belongs to the main thread, so it should be called there. The copies it makes
// are what SfxSlot::compute uses on the sound thread.
void followSfxPositions() {
    lockSound();
    for (SfxSlot& slot : gSlots) {
        if (slot.generation == 0) {
            continue;
        }
        if (followVector(slot.options.posPtr, slot.options.posMode, slot.options.pos)) {
            slot.dirty |= kSfxDirtyPos;
        }
        if (followVector(slot.options.velPtr, slot.options.velMode, slot.options.vel)) {
            slot.dirty |= kSfxDirtyVel;
        }
    }
    unlockSound();
}

float SfxSlot::autoCalcDelayRemaining() {
    requireLock("SfxSlot::autoCalcDelayRemaining");
    if (options.flags & SFX_NON_SPATIALIZED) {
        return 0.0f;
    }
    const int32_t l = findNearestSfxListener(options.pos[0], options.pos[1], options.pos[2]);
    // World units become feet and then seconds: 100 units at 2 feet per unit are 200 feet, divided
    // by kSpeedOfSound.
    return distance3(options.pos, gListeners.pos[l]) * gFeetPerUnit / kSpeedOfSound;
}

// Works out the effective pitch, ear distances, ear delays and ear volumes from the options, the
// channel and the listener. dt is the fade time to advance, in seconds. Returns 0 when the slot
// has no sample or was killed here, and the results must not be used then.
int32_t SfxSlot::compute(const float dt) {
    requireLock("SfxSlot::compute");
    if (sample == nullptr) {
        return 0;
    }
    const bool trace = debugLevel == 1;
    if (generation == 0 || options.playbackPos < 0.0f) {
        soundLog("Killing %s in compute()\n", sample->info.name);
        kill();
        return 0;
    }
    if (trace) {
        soundLog("SFXDBG: sample = %s\n", sample->info.name);
    }
    // A negative fadeTime means no fade is running.
    if (dt > 0.0f && fadeTime >= 0.0f) {
        if (fadeTime <= dt) {
            if (killAtEnd != 0.0f) {
                kill();
                return 0;
            }
            options.vol = fadeTarget;
        } else {
            // Moves by the share of the remaining time, which gives a straight line. From 1 to 0
            // over 1 second with steps of 0.25, the volume goes to 0.75 with 0.75 seconds left,
            // then by a third of 0.75 to 0.5.
            options.vol += (dt / fadeTime) * (fadeTarget - options.vol);
            fadeTime -= dt;
        }
        dirty |= kSfxDirtyVol;
    }
    // The followed memory belongs to the main thread; the sound thread uses the last copies.
    if (plat::thread::isMainThread()) {
        if (followVector(options.posPtr, options.posMode, options.pos)) {
            dirty |= kSfxDirtyPos;
        }
        if (followVector(options.velPtr, options.velMode, options.vel)) {
            dirty |= kSfxDirtyVel;
        }
    }
    int32_t listener = 0;
    // With two listeners each sound is heard by the nearer one, so the ears are placed again for
    // each slot.
    if (gListeners.count >= 2) {
        listener = findNearestSfxListener(options.pos[0], options.pos[1], options.pos[2]);
        computeEarsFor(listener);
    }
    // A delay of -1 asks for the travel time. The result replaces it, so it is worked out once and
    // not on later calls.
    if (options.delay == -1.0f) {
        if (trace) {
            soundLog("  auto computing delay...\n");
        }
        options.delay = autoCalcDelayRemaining();
    }
    if (trace) {
        soundLog("  delayRemaining = %7.2fs\n", options.delay);
    }
    effFreq = options.freq * getSfxChannelFreq(options.channel);
    if (trace) {
        soundLog("  freq = %5.2f\n", effFreq);
    }
    // Calls from flushSfxChanges come without the ear update that pollSfx does, so the ears are
    // refreshed here.
    if (dt == 0.0f) {
        computeEarsFor(gListeners.count >= 2 ? listener : gListeners.current);
    }
    const bool spatial = (options.flags & SFX_NON_SPATIALIZED) == 0;
    const float* const lp = gListeners.pos[listener];
    if (spatial) {
        const float d[3] = {options.pos[0] - lp[0], options.pos[1] - lp[1], options.pos[2] - lp[2]};
        const float* const lv = gListeners.vel[listener];
        // Listener velocity minus sound velocity, projected on the line to the sound, is positive
        // when the two approach. With the sound 10 units away on x and the listener moving 5 along
        // x, closing is 50 / 10 = 5 and the pitch rises. At zero distance there is no direction,
        // so the plain relative speed is used.
        const float v[3] = {lv[0] - options.vel[0], lv[1] - options.vel[1], lv[2] - options.vel[2]};
        const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float closing = dl > 0.0f ? (d[0] * v[0] + d[1] * v[1] + d[2] * v[2]) / dl
                                        : std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        float doppler = (closing * gFeetPerUnit + kSpeedOfSound) / kSpeedOfSound;
        if (trace) {
            soundLog("  distToEar = %7.2fs\n", dl);
            soundLog("  doppler = %5.2f\n", doppler);
        }
        doppler = doppler < 0.25f ? 0.25f : (doppler > 4.0f ? 4.0f : doppler);
        // NaN slips through both comparisons of the clamp, so it is caught separately and means no
        // shift.
        if (!(doppler == doppler)) {
            doppler = 1.0f;
        }
        if (trace) {
            soundLog("  doppler (clamped) = %5.2f\n", doppler);
        }
        // A device with a 3D listener shifts the pitch from the velocities it is given.
        if (gEngine.hwMixingLevel < 2) {
            effFreq *= doppler;
        }
    } else if (trace) {
        soundLog("  non spatialized\n");
    }
    const int32_t ears = gEngine.channels < kMaxOutputChannels ? gEngine.channels : kMaxOutputChannels;
    for (int32_t i = 0; i < ears; ++i) {
        distToEar[i] = distance3(options.pos, gEars[i]);
    }
    for (int32_t i = 0; i < kMaxOutputChannels; ++i) {
        targetEarDelay[i] = 0;
    }
    // Ear delays are worked out only for spatial sounds mixed in software, and need at least two
    // outputs.
    if (ears >= 2 && spatial && voice == 0 && gEngine.hwMixingLevel == 0) {
        const int32_t cap = gEngine.mixBlockLength > 0 ? gEngine.mixBlockLength : 0;
        int32_t smallest = 0;
        for (int32_t i = 0; i < ears; ++i) {
            // Clamped before converting: far or NaN positions must not overflow.
            const double frames = static_cast<double>(distToEar[i]) * gEngine.hz * gFeetPerUnit / kSpeedOfSound;
            targetEarDelay[i] = clampToInt(frames, 0, 1 << 30);
            if (i == 0 || targetEarDelay[i] < smallest) {
                smallest = targetEarDelay[i];
            }
        }
        for (int32_t i = 0; i < ears; ++i) {
            // Only the difference between the ears is kept. Delays of 1000 and 1020 frames become
            // 0 and 20, and with a block of 16 frames the second is cut to 16.
            targetEarDelay[i] -= smallest;
            if (targetEarDelay[i] > cap) {
                targetEarDelay[i] = cap;
            }
        }
    }
    const float c = getSfxChannelVol(options.channel) * options.vol;
    if (trace) {
        soundLog("  vol = %5.2f\n", c);
    }
    for (int32_t i = 0; i < ears; ++i) {
        if (!spatial) {
            earVol[i] = c;
        } else {
            float r = distToEar[i];
            r = r < options.minDist ? options.minDist : r;
            r = r > options.maxDist ? options.maxDist : r;
            // Gain falls with distance after the range is clamped. With refDist 10, minDist 5 and
            // maxDist 100, a sound at 20 gets 0.5, one at 2 counts as 5 and gets 2.0, and one
            // beyond 100 stays at 0.1 instead of going silent. The limit of 20 also avoids
            // dividing by zero.
            const float gain = r > options.refDist * 0.05f ? options.refDist / r : 20.0f;
            earVol[i] = c * gain;
        }
        if (trace) {
            soundLog("  channelVol[%d] = %5.2f\n", i, earVol[i] * std::ldexp(1.0f, sample->info.bits - 1));
        }
    }
    // Applied last, so the limits hold for sound, channel and doppler factors together.
    effFreq = effFreq < 0.05f ? 0.05f : (effFreq > 20.0f ? 20.0f : effFreq);
    if (trace) {
        soundLog("  effFreq = %5.2f\n", effFreq);
    }
    return 1;
}

// Turns the requested position, in whatever unit, into frames and lines up the buffer position
// with it. From here on playbackPos is in frames, which updatePlaybackPos relies on.
int32_t SfxSlot::seek() {
    if (sample == nullptr) {
        FATAL_ERROR("SfxSlot::seek - no sample?!");
    }
    SfxSample& s = *sample;
    // Without a known length there is no fraction to place: start at frame 0.
    float frames = 0.0f;
    if (s.info.length > 0) {
        frames = cvtPlaybackPos(s.info, options.playbackPos, options.playbackPosType, SFX_POS_SAMPLES);
        frames = wrapPlaybackPos(s.info, frames, SFX_POS_SAMPLES);
    }
    options.playbackPos = frames;
    options.playbackPosType = SFX_POS_SAMPLES;
    if (s.streamMode == 2) {
        if (s.seek(static_cast<int32_t>(frames), s.writePos) == 0) {
            return 0;
        }
        // In mode 2 the buffer holds just part of the sample, so the place in the buffer is the
        // write position and differs from the frame in the sample.
        bufferPos = static_cast<float>(s.writePos);
    } else {
        bufferPos = frames;
    }
    s.lastPlayPos = static_cast<int32_t>(frames);
    return 1;
}

// Advances the position in the sample by how far the cursor moved in the buffer. It has to be
// called at least once per lap of the buffer, since a full extra lap cannot be seen.
void SfxSlot::updatePlaybackPos(const float b) {
    if (sample == nullptr) {
        FATAL_ERROR("SfxSlot::updatePlaybackPos - no samplePtr");
    }
    const float length = static_cast<float>(sample->bufferLength);
    if (b < 0.0f || b > length) {
        FATAL_ERROR("SfxSlot::updatePlaybackPos - invalid buffer position");
    }
    float step = b - bufferPos;
    // A cursor behind the last one has wrapped: in a buffer of 1000, going from 900 to 100 gives
    // -800 + 1000 = 200 frames.
    if (step < 0.0f) {
        step += length;
    }
    if (step < 0.0f || step > length + 0.001f) {
        FATAL_ERROR("SfxSlot::updatePlaybackPos - stepped too much: %f-%f=%f, sample=%d (%s)", b, bufferPos, step,
                    sample->bufferLength, sample->info.name);
    }
    // While sample and buffer positions agree, the cursor is copied directly, so rounding errors
    // from repeated additions do not build up.
    if (options.playbackPos == bufferPos && b >= bufferPos) {
        options.playbackPos = b;
    } else {
        options.playbackPos += step;
    }
    if (options.playbackPos < 0.0f) {
        options.playbackPos = 0.0f;
    }
    const float sampleLength = static_cast<float>(sample->info.length);
    if (sample->info.length > 0 && options.playbackPos >= sampleLength) {
        if (getLoopType(sample->info) != 0) {
            // Removes whole laps at once: position 2300 in a loop of 1000 becomes 300. A sound
            // that does not loop stops at its length.
            options.playbackPos -= sampleLength * std::floor(options.playbackPos / sampleLength);
        } else {
            options.playbackPos = sampleLength;
        }
    }
    bufferPos = b;
}

int32_t updateHwPlaybackPos(SfxSlot& slot) {
    if (slot.voice == 0 || gEngine.device == nullptr || slot.sample == nullptr) {
        return 0;
    }
    // The voice has not started yet, so there is no cursor to ask for; this counts as success.
    if (slot.dirty & kSfxDirtyStartPending) {
        return 1;
    }
    const float cursor = gEngine.device->getSfxPlaybackPos(slot.index());
    // Checked here so that a bad cursor from the device is logged and reported, because
    // updatePlaybackPos treats one as fatal.
    if (cursor < 0.0f || cursor > static_cast<float>(slot.sample->bufferLength)) {
        soundError("Error polling hw playback pos %s", slot.sample->info.name);
        return 0;
    }
    slot.updatePlaybackPos(cursor);
    return 1;
}

void SfxSlot::pollHwHandle() {
    if (voice == 0) {
        return;
    }
    if (gEngine.device == nullptr) {
        kill();
        return;
    }
    if (sample == nullptr) {
        FATAL_ERROR("SfxSlot::pollHwHandle - no sample?");
    }
    // A voice still waiting to start is not playing either, and without the first test it would be
    // killed before it began.
    if ((dirty & kSfxDirtyStartPending) || gEngine.device->isSfxPlaying(index())) {
        return;
    }
    if (getLoopType(sample->info) != 0) {
        soundError("Killing looped sfx %s, which died??", sample->info.name);
    }
    kill();
}

// Despite being called on a slot, it goes through all of them, updating each and retiring device
// voices that have finished.
void SfxSlot::pollSfx() {
    requireLock("SfxSlot::pollSfx");
    const int64_t now = soundTicks();
    const int64_t since = now - gLastSlotPollTicks;
    if (gSlotPollRan && since >= 0 && since < 117964) {
        return;
    }
    gSlotPollRan = true;
    gLastSlotPollTicks = now;
    // With a single listener the ears are the same for each slot, so they are placed once; with
    // two, compute does it per slot.
    if (gListeners.count < 2) {
        updateSfxEars();
    }
    float dt = 0.0f;
    if (gEngine.hwMixingLevel > 0) {
        dt = static_cast<float>(static_cast<double>(since) / kSoundTicksPerSecond);
        // Limited to a quarter of a second, so that the first call or a long pause does not jump a
        // fade far ahead. At level 0 dt stays 0 and this pass does not advance fades.
        dt = dt < 0.0f ? 0.0f : (dt > 0.25f ? 0.25f : dt);
    }
    for (SfxSlot& slot : gSlots) {
        // compute may kill the slot, so the voice is looked at only afterwards. Empty slots have
        // no sample and drop out here.
        if (slot.compute(dt) != 0 && slot.voice != 0) {
            slot.pollHwHandle();
        }
    }
}
