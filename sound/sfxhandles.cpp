// Starting sounds and everything done to a playing sound through its handle.
#include "sound/Mp3Decoder.h"
#include "sound/Mp3Tables.h"
#include "sound/sndmain.h"

#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "support/fatal.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// A start that succeeds takes the next number, and its handle carries it beside the slot index.
// When the slot is reused its generation differs, so an old handle no longer matches. 0 is left
// out because it marks a free slot.
int32_t gNextGeneration = 1;

// The base name: up to the first '.'; false (reported) when it does not fit or is unsafe.
bool makeBaseName(const char* name, char* base) {
    size_t n = 0;
    while (name[n] != '\0' && name[n] != '.') {
        ++n;
    }
    if (n >= static_cast<size_t>(kSampleNameSize)) {
        soundError("Sample name too long: '%.63s...'", name);
        return false;
    }
    std::memcpy(base, name, n);
    base[n] = '\0';
    return isValidSampleName(base);
}

// Returns the first entry of that name, which may be a stream that another sound is playing;
// startSfx sorts those out. The caller holds the sound lock.
SfxSample* findCachedSample(const char* base) {
    for (int32_t i = 0; i < kNumSampleEntries; ++i) {
        SfxSample* const s = sampleEntry(i);
        if (s->info.name[0] != '\0' && compareSampleNames(s->info.name, base) == 0) {
            return s;
        }
    }
    return nullptr;
}

// What the decoder can produce: 16-bit mono or stereo at one of the MPEG sampling frequencies.
bool isMpegFormat(const SampleInfo& info) {
    if (info.bits != 16 || (info.channels != 1 && info.channels != 2)) {
        return false;
    }
    for (const auto& rates : kMp3SampleRates) {
        for (const int32_t rate : rates) {
            if (info.rate == rate) {
                return true;
            }
        }
    }
    return false;
}

// Describes a fresh entry from the table or from the disk; false after a report.
bool describeNewEntry(SfxSample& entry, SampleInfo& info, const char* base) {
    // With no table, the .sfx options and the sample file itself describe the entry. With a table
    // the file is merely located, and the table's fields are taken as they stand.
    if (getSampleTableCount() == 0) {
        char message[400];
        if (!readSfxFile(info, message, sizeof(message))) {
            soundError("startSfx - Error with %s.SFX file:\n\t%s", base, message);
            return false;
        }
        entry.info = info;
        CInStreamFile file;
        const int32_t loaded = loadSampleFile(entry, file);
        file.close();
        return loaded != 0;
    }
    const SampleTableEntry* const found = findSampleTableEntry(base);
    if (found == nullptr) {
        soundError("Can't find sample '%s' in the sample table", base);
        return false;
    }
    unpackSampleTableEntry(*found, info);
    entry.info = info;
    SFileInfo fileInfo;
    if (!findSampleFile(entry, &fileInfo)) {
        return false;
    }
    if (entry.info.type == 2) {
        destroySampleDecoder(entry);
        entry.decoder = new (std::nothrow) Mp3Decoder();
        if (entry.decoder == nullptr) {
            soundError("Out of memory for MP3 decoder");
            return false;
        }
        // Checked before the decoder is opened, because rate and channels from the table are
        // forced on it below.
        if (!isMpegFormat(entry.info)) {
            soundError("Can't play '%s' - %d-bit %d-channel %d Hz is not an MPEG audio format", base,
                       entry.info.bits, entry.info.channels, entry.info.rate);
            return false;
        }
        entry.decoder->init();
        if (!entry.decoder->openFileInfo(fileInfo, false)) {
            soundError("Error initializing MP3 decoder");
            return false;
        }
        // Opened without reading a header, the decoder would take its format from the first frame,
        // and a frame of another channel count writes past buffers sized from the table. The
        // table's format is the stream's: frames of any other are passed over as false syncs.
        entry.decoder->sampleRate = entry.info.rate;
        entry.decoder->channels = entry.info.channels;
        if (entry.info.length < 0) {
            // An unknown length is counted now; it stays -1 when even that fails.
            const int32_t counted = entry.decoder->countSamples();
            entry.info.length = counted >= 0 ? counted : -1;
            for (int32_t i = 0; i < kMaxLoopRegions; ++i) {
                if (entry.info.loopEnd[i] < 0 && entry.info.length > 0) {
                    entry.info.loopEnd[i] = entry.info.length;
                }
            }
        }
    }
    return true;
}

}  // namespace

// Runs in stages: take the pending options, find a free slot, share a cached sample or set up a
// new entry, then bind it, fill in the slot and get a voice. Returns the handle, or 0 on failure
// or when output is off. The sound lock is held from the search for a slot to the return, so the
// sound thread does not meet a half-built slot.
uint32_t startSfx(const char* const name) {
    if (name == nullptr || name[0] == '\0' || !soundEngine().outputActive) {
        return 0;
    }
    SampleInfo info;
    char base[kSampleNameSize];
    const SfxOptions options = nextSfxOptions();
    if (!isSfxChannelEnabled(options.channel)) {
        return 0;
    }
    if (!makeBaseName(name, base)) {
        return 0;
    }
    std::memcpy(info.name, base, sizeof(base));
    SSoundLockHold hold;
    SfxSlot* slot = nullptr;
    // Generation 0 marks a free slot. No playing sound is pushed out for a new one: with all slots
    // busy the start fails without a report.
    for (int32_t i = 0; i < kNumSfxSlots && slot == nullptr; ++i) {
        if (sfxSlot(i)->generation == 0) {
            slot = sfxSlot(i);
        }
    }
    if (slot == nullptr) {
        return 0;
    }
    slot->options = options;
    SfxSample* sample = findCachedSample(base);
    bool allocated = false;
    bool tookOwnership = false;
    // A streaming entry has one set of read and write positions for one owner, so a second start
    // of the same sample gets its own entry and buffer.
    if (sample != nullptr && sample->info.cacheControl == 2) {
        sample = nullptr;
    }
    // Undoes only what this start did: a shared entry stays cached and keeps its other sounds.
    const auto fail = [&]() -> uint32_t {
        // Once the slot is bound, kill must do the unbinding; before that, clearing generation and
        // dirty is enough. The new entry is freed last, when the slot no longer needs it.
        if (slot->sample != nullptr) {
            if (!allocated && tookOwnership) {
                sample->streamOwner = -1;
            }
            slot->kill();
        } else {
            slot->generation = 0;
            slot->dirty = 0;
        }
        if (allocated && sample != nullptr) {
            sample->freeMemory();
        }
        return 0;
    };
    if (sample != nullptr) {
        // The filling of this full-length buffer has no owner, so this slot takes it over. It
        // resumes at the old read position: with readPos at 30000, lastPlayPos and bufferedFrames
        // also start at 30000. If another slot still owns the filling, the entry is shared as it
        // is.
        if (sample->streamMode == 1 && sample->streamOwner < 0) {
            sample->streamOwner = slot->index();
            sample->lastPlayPos = sample->readPos;
            sample->bufferedFrames = sample->readPos;
            tookOwnership = true;
        }
    } else {
        sample = allocSampleSlot();
        if (sample == nullptr) {
            soundError("Out of sample slots trying to play '%s'", base);
            return fail();
        }
        allocated = true;
        if (!describeNewEntry(*sample, info, base)) {
            return fail();
        }
        // A negative length means unknown and goes on: a stream can be set up without it, while a
        // full-length buffer fails at the bufferLength check.
        if (sample->info.length == 0) {
            soundError("Can't play '%s' - empty sample", base);
            return fail();
        }
        int32_t packetFrames = 0;
        int32_t packetBytes = 0;
        if (!getSamplePacket(sample->info, &packetFrames, &packetBytes)) {
            soundError("Can't play '%s' - invalid sample format", base);
            return fail();
        }
        if (sample->info.cacheControl == 2) {
            sample->streamMode = 2;
            // Buffer time turned into frames and rounded down to whole packets: 0.5 s at 44100 Hz
            // is 22050 frames, and with packets of 1152 that leaves 19 packets, 21888 frames. A
            // shorter sample needs no more than its own length, so one of 10000 frames gets 10000.
            int64_t frames = static_cast<int64_t>(static_cast<float>(sample->info.rate) *
                                                  soundEngine().streamBufferSeconds);
            frames -= frames % packetFrames;
            if (sample->info.length > 0 && frames > sample->info.length) {
                frames = sample->info.length;
            }
            sample->bufferLength = static_cast<int32_t>(frames);
        } else {
            sample->streamMode = 1;
            sample->bufferLength = sample->info.length;
        }
        if (sample->bufferLength <= 0) {
            soundError("Can't play '%s' - unknown length", base);
            return fail();
        }
        sample->bufferedFrames = 0;
        sample->lastPlayPos = 0;
        sample->readPos = 0;
        sample->writePos = 0;
        sample->streamOwner = slot->index();
        tookOwnership = true;
        if (!allocateHwSample(*sample)) {
            return fail();
        }
        if (sample->seek(0, 0) == 0) {
            return fail();
        }
        if (sample->streamMode == 2) {
            soundLog("SOUND: Starting continuous streaming sound '%s' using %.1f-second buffer\n", base,
                     static_cast<double>(sample->bufferLength) / sample->info.rate);
        } else {
            soundLog("SOUND: Starting initial fill '%s'\n", base);
        }
        if (sample->info.cacheControl == 1) {
            soundLog("SOUND: **WARNING** '%s was not cached, but has cacheControl=static'\n", base);
        }
    }
    slot->sample = sample;
    if (options.flags & SFX_LOOP) {
        sample->info.numLoopRegions = 1;
        sample->info.loopEnd[0] = sample->info.length;
        sample->info.loopStart[0] = 0;
    }
    // The count goes up before the slot goes live, so eviction passes over the entry while the
    // sound uses it.
    ++sample->useCount;
    slot->generation = 1;  // live while it is set up; the real generation follows below
    if (slot->seek() == 0) {
        return fail();
    }
    slot->fadeTarget = slot->options.vol;
    slot->fadeTime = -1.0f;
    slot->killAtEnd = 0.0f;
    slot->debugLevel = 0;
    slot->region = 0;
    for (int32_t i = 0; i < kMaxOutputChannels; ++i) {
        slot->curEarDelay[i] = -1;
    }
    // A negative distance means that the options gave none; the sample's own value fills in.
    if (slot->options.refDist < 0.0f) {
        slot->options.refDist = sample->info.refDist;
    }
    if (slot->options.minDist < 0.0f) {
        slot->options.minDist = sample->info.minDist;
    }
    if (slot->options.maxDist < 0.0f) {
        slot->options.maxDist = sample->info.maxDist;
    }
    // Setting all bits includes kSfxDirtyStartPending, which keeps findSfxSlot from killing the
    // sound because the device does not play it yet.
    slot->dirty = 0xFFFFFFFFu;
    ++gNextGeneration;
    if (gNextGeneration > kMaxGeneration) {
        // Wraps to 1, not 0, since 0 would make the live slot look free.
        gNextGeneration = 1;
    }
    slot->generation = gNextGeneration;
    slot->compute(0.0f);
    SoundDevice* const device = soundEngine().device;
    if (soundEngine().hwMixingLevel > 0) {
        slot->voice = device != nullptr ? device->allocateSfx(sample->deviceSample) : 0;
        if (slot->voice == 0) {
            soundError("Can't start '%s' - can't allocate hardware voice", base);
            return fail();
        }
    }
    if ((slot->options.flags & SFX_NON_SPATIALIZED) == 0 && sample->info.channels == 2) {
        soundError("Can't play stereo file '%s' with spatialization", base);
        return fail();
    }
    stampSample(*sample);
    // Generation times slot count plus index, which findSfxSlot takes apart again. If there were
    // 128 slots, generation 5 in slot 3 would give 643, and 643 / 128 is 5 with remainder 3.
    return static_cast<uint32_t>(slot->generation) * kNumSfxSlots + static_cast<uint32_t>(slot->index());
}

// The push and pop confine the flag to this start, so the caller's pending options come back
// afterwards.
uint32_t startSfxNonSpatialized(const char* const name) {
    pushSfxOptions();
    setNextSfxFlags(SFX_NON_SPATIALIZED);
    const uint32_t handle = startSfx(name);
    popSfxOptions();
    return handle;
}

// Clearing the flag makes the position count even if the caller's pending options ask for a sound
// without one. startSfx then refuses a stereo sample.
uint32_t startSfxAtPos(const char* const name, const float x, const float y, const float z) {
    pushSfxOptions();
    setNextSfxPos(x, y, z);
    clearNextSfxFlags(SFX_NON_SPATIALIZED);
    const uint32_t handle = startSfx(name);
    popSfxOptions();
    return handle;
}

uint32_t startSfxAtPosPtrFloat(const char* const name, const float* const position) {
    pushSfxOptions();
    setNextSfxPosPtrFloat(position);
    clearNextSfxFlags(SFX_NON_SPATIALIZED);
    const uint32_t handle = startSfx(name);
    popSfxOptions();
    return handle;
}

uint32_t startSfxAtPosPtrDouble(const char* const name, const double* const position) {
    pushSfxOptions();
    setNextSfxPosPtrDouble(position);
    clearNextSfxFlags(SFX_NON_SPATIALIZED);
    const uint32_t handle = startSfx(name);
    popSfxOptions();
    return handle;
}

// With lock 0 this is a bare comparison of generations, done without the lock. Otherwise a
// non-null result comes back with the sound lock held, and the caller must call unlockSound; on
// null it is already released.
SfxSlot* findSfxSlot(const uint32_t handle, const int32_t lock) {
    // Generation 0 is no sound, so the smallest valid handle is kNumSfxSlots; this also turns away
    // 0, the failure value of startSfx.
    if (handle < static_cast<uint32_t>(kNumSfxSlots) || handle >= kFirstInvalidHandle) {
        return nullptr;
    }
    SfxSlot* const slot = sfxSlot(static_cast<int32_t>(handle % kNumSfxSlots));
    const int32_t generation = static_cast<int32_t>(handle / kNumSfxSlots);
    if (lock == 0) {
        return slot->generation == generation ? slot : nullptr;
    }
    lockSound();
    if (slot->generation != generation || slot->sample == nullptr) {
        unlockSound();
        return nullptr;
    }
    // A hardware voice that has run out is noticed here: the slot is killed and the handle counts
    // as stale. A pending start is exempt, since the device has not begun it yet.
    if (slot->voice != 0) {
        SoundDevice* const device = soundEngine().device;
        if (device == nullptr ||
            ((slot->dirty & kSfxDirtyStartPending) == 0 && device->isSfxPlaying(slot->index()) == 0)) {
            slot->kill();
            unlockSound();
            return nullptr;
        }
    }
    return slot;
}

namespace {

// Gives the first active slot at or after the index, as a handle, or 0 when there is none. The
// lock is released on return, so the sound may have ended by the time the handle is used.
uint32_t activeFrom(const int32_t first) {
    SSoundLockHold hold;
    for (int32_t i = first; i < kNumSfxSlots; ++i) {
        const SfxSlot* const slot = sfxSlot(i);
        if (slot->sample != nullptr && slot->generation != 0) {
            return static_cast<uint32_t>(slot->generation) * kNumSfxSlots + static_cast<uint32_t>(i);
        }
    }
    return 0;
}

// Runs an action on the handle's slot under the lock; the failure value for a stale handle.
template <class R, class F>
R withSlot(const uint32_t handle, const R failure, F action) {
    // findSfxSlot returns with the lock held, so the action may change the slot, and the one
    // unlock below must be reached: an action returns its result and does not unlock.
    SfxSlot* const slot = findSfxSlot(handle, 1);
    if (slot == nullptr) {
        return failure;
    }
    const R result = action(*slot);
    unlockSound();
    return result;
}

void appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& text, const char* format, ...) {
    // One call adds at most 255 characters; vsnprintf cuts off the rest.
    char part[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(part, sizeof(part), format, args);
    va_end(args);
    text += part;
}

}  // namespace

uint32_t firstActiveSfx() {
    return activeFrom(0);
}

// Uses just the slot index in the handle, so the walk goes on even when that sound has ended. It
// must start with firstActiveSfx: handle 0 would be read as slot 0 and skip it.
uint32_t nextActiveSfx(const uint32_t handle) {
    return activeFrom(static_cast<int32_t>(handle % kNumSfxSlots) + 1);
}

// A mask bit picks one field, written in fixed order with a leading space: mask 0x09 with channel
// 2 and volume 0.5 appends ' channel=2 vol=0.5'. A null prefix counts as an empty one.
std::string formatSfxOptions(const char* const prefix, const SfxOptions& o, const uint32_t mask) {
    std::string text = prefix != nullptr ? prefix : "";
    if (mask & 0x01) {
        appendf(text, " channel=%d%s", o.channel, "");
    }
    if (mask & 0x02) {
        if (o.posMode == SFX_SRC_PTR_FLOAT) {
            appendf(text, " posPtrFloat=%p", o.posPtr);
        } else if (o.posMode == SFX_SRC_PTR_DOUBLE) {
            appendf(text, " posPtrDouble=%p", o.posPtr);
        } else {
            appendf(text, " pos=%lg,%lg,%lg", double(o.pos[0]), double(o.pos[1]), double(o.pos[2]));
        }
    }
    if (mask & 0x04) {
        if (o.velMode == SFX_SRC_PTR_FLOAT) {
            appendf(text, " velPtrFloat=%p", o.velPtr);
        } else if (o.velMode == SFX_SRC_PTR_DOUBLE) {
            appendf(text, " velPtrDouble=%p", o.velPtr);
        } else {
            appendf(text, " vel=%lg,%lg,%lg", double(o.vel[0]), double(o.vel[1]), double(o.vel[2]));
        }
    }
    if (mask & 0x08) {
        appendf(text, " vol=%g", double(o.vol));
    }
    if (mask & 0x10) {
        appendf(text, " freq=%g", double(o.freq));
    }
    if (mask & 0x20) {
        appendf(text, " delay=%lg", double(o.delay));
    }
    return text;
}

int32_t isSfxPlaying(const uint32_t handle) {
    // Always under the lock: the sound thread changes the slots.
    return withSlot<int32_t>(handle, 0, [](SfxSlot&) { return 1; });
}

int32_t killSfx(const uint32_t handle) {
    return withSlot<int32_t>(handle, 0, [](SfxSlot& s) {
        s.kill();
        return 1;
    });
}

// Just records the fade; the volume itself is not touched here. A new call replaces the fade
// recorded before.
int32_t fadeSfx(const uint32_t handle, const float target, const float seconds, const int32_t killAtEnd) {
    return withSlot<int32_t>(handle, 0, [&](SfxSlot& s) {
        s.fadeTarget = target;
        s.fadeTime = seconds;
        s.killAtEnd = killAtEnd != 0 ? 1.0f : 0.0f;
        return 1;
    });
}

namespace {

// Where a slot's position or velocity comes from: a copied value or a followed float or double
// triple.
int32_t setSfxSource(const uint32_t handle, float (SfxOptions::*const value)[3], const void* SfxOptions::*const pointer,
                     uint32_t SfxOptions::*const mode, const uint32_t dirtyBit, const float* const copied,
                     const void* const followed, const uint32_t sourceMode) {
    return withSlot<int32_t>(handle, 0, [&](SfxSlot& s) {
        // Member pointers let one body serve position and velocity. With a pointer source, copied
        // is null and the last stored triple stays; with a value source, followed is null, which
        // drops an older pointer. The dirty bit marks the field as changed.
        if (copied != nullptr) {
            for (int32_t i = 0; i < 3; ++i) {
                (s.options.*value)[i] = copied[i];
            }
        }
        s.options.*pointer = followed;
        s.options.*mode = sourceMode;
        s.dirty |= dirtyBit;
        return 1;
    });
}

}  // namespace

int32_t setSfxPos(const uint32_t handle, const float x, const float y, const float z) {
    const float position[3] = {x, y, z};
    return setSfxSource(handle, &SfxOptions::pos, &SfxOptions::posPtr, &SfxOptions::posMode, kSfxDirtyPos, position,
                        nullptr, SFX_SRC_VALUE);
}

// The pointer itself is stored, so the caller's three floats must stay valid until the sound ends
// or another source is set.
int32_t setSfxPosPtrFloat(const uint32_t handle, const float* const position) {
    return setSfxSource(handle, &SfxOptions::pos, &SfxOptions::posPtr, &SfxOptions::posMode, kSfxDirtyPos, nullptr,
                        position, SFX_SRC_PTR_FLOAT);
}

int32_t setSfxPosPtrDouble(const uint32_t handle, const double* const position) {
    return setSfxSource(handle, &SfxOptions::pos, &SfxOptions::posPtr, &SfxOptions::posMode, kSfxDirtyPos, nullptr,
                        position, SFX_SRC_PTR_DOUBLE);
}

int32_t setSfxVel(const uint32_t handle, const float x, const float y, const float z) {
    const float velocity[3] = {x, y, z};
    return setSfxSource(handle, &SfxOptions::vel, &SfxOptions::velPtr, &SfxOptions::velMode, kSfxDirtyVel, velocity,
                        nullptr, SFX_SRC_VALUE);
}

int32_t setSfxVelPtrFloat(const uint32_t handle, const float* const velocity) {
    return setSfxSource(handle, &SfxOptions::vel, &SfxOptions::velPtr, &SfxOptions::velMode, kSfxDirtyVel, nullptr,
                        velocity, SFX_SRC_PTR_FLOAT);
}

int32_t setSfxVelPtrDouble(const uint32_t handle, const double* const velocity) {
    return setSfxSource(handle, &SfxOptions::vel, &SfxOptions::velPtr, &SfxOptions::velMode, kSfxDirtyVel, nullptr,
                        velocity, SFX_SRC_PTR_DOUBLE);
}

int32_t setSfxVol(const uint32_t handle, const float volume) {
    return withSlot<int32_t>(handle, 0, [&](SfxSlot& s) {
        s.options.vol = volume;
        s.dirty |= kSfxDirtyVol;
        return 1;
    });
}

int32_t setSfxFreq(const uint32_t handle, const float factor) {
    return withSlot<int32_t>(handle, 0, [&](SfxSlot& s) {
        s.options.freq = factor;
        s.dirty |= kSfxDirtyFreq;
        return 1;
    });
}

int32_t setSfxUserData(const uint32_t handle, const int32_t index, void* const word) {
    // Checked before the handle, so a bad index is fatal even when the sound is long gone.
    if (index != 0 && index != 1) {
        FATAL_ERROR("setSfxUserData - invalid user data index: %d", index);
    }
    return withSlot<int32_t>(handle, 0, [&](SfxSlot& s) {
        s.options.userData[index] = word;
        return 1;
    });
}

int32_t setSfxDebug(const uint32_t handle, const int32_t level) {
    return withSlot<int32_t>(handle, 0, [&](SfxSlot& s) {
        s.debugLevel = level;
        return 1;
    });
}

int32_t getSfxSampleInfo(const uint32_t handle, SampleInfo* const destination) {
    return withSlot<int32_t>(handle, 0, [&](SfxSlot& s) {
        *destination = s.sample->info;
        return 1;
    });
}

int32_t getSfxOptions(const uint32_t handle, SfxOptions* const destination) {
    return withSlot<int32_t>(handle, 0, [&](SfxSlot& s) {
        // Brings the options up to date before the copy; if that fails, destination is left
        // untouched.
        if (s.compute(0.0f) == 0) {
            return 0;
        }
        *destination = s.options;
        return 1;
    });
}

float getSfxPlaybackPos(const uint32_t handle, const int32_t unit) {
    return withSlot<float>(handle, -1.0f, [&](SfxSlot& s) {
        // The position of a hardware voice must be fetched first; without a voice playbackPos is
        // used as it stands. A stale handle or a failed fetch gives -1.
        if (s.voice != 0 && updateHwPlaybackPos(s) == 0) {
            return -1.0f;
        }
        return cvtPlaybackPos(s.sample->info, s.options.playbackPos, SFX_POS_SAMPLES, unit);
    });
}

void killAllSfx() {
    SSoundLockHold hold;
    for (int32_t i = 0; i < kNumSfxSlots; ++i) {
        SfxSlot* const slot = sfxSlot(i);
        // Tests either field, so it also clears a slot that has just one of the two set.
        if (slot->generation != 0 || slot->sample != nullptr) {
            slot->kill();
        }
    }
}

int32_t getNumActiveSfx() {
    SSoundLockHold hold;
    int32_t count = 0;
    for (int32_t i = 0; i < kNumSfxSlots; ++i) {
        if (sfxSlot(i)->sample != nullptr && sfxSlot(i)->generation != 0) {
            ++count;
        }
    }
    return count;
}

std::string dumpSfxSlots() {
    SSoundLockHold hold;
    std::string text;
    for (int32_t i = 0; i < kNumSfxSlots; ++i) {
        SfxSlot& slot = *sfxSlot(i);
        if (slot.sample == nullptr || slot.generation == 0) {
            continue;
        }
        updateHwPlaybackPos(slot);
        appendf(text, "sfx slot %d: %s, pos %7.1f/%7.1f\n", i, slot.sample->info.name,
                double(slot.options.playbackPos), double(slot.sample->info.length));
    }
    return text;
}

namespace {
int32_t gMute = 0;
}

int32_t isSoundMuted() {
    return gMute;
}

// Muting tears the output down: sounds are killed, the device stopped, output marked inactive, and
// the mix buffers freed last, after their users are gone. If the device will not stop, the result
// is 0 and the buffers stay. Turning mute off merely clears the flag; output is not restarted
// here.
int32_t setSoundMute(const int32_t on) {
    gMute = on;
    if (on == 0) {
        return 1;
    }
    soundLog("SOUND: Stopping sound output\n");
    killAllSfx();
    if (soundEngine().device != nullptr && soundEngine().outputActive) {
        if (soundEngine().device->stop() == 0) {
            return 0;
        }
    }
    setSoundOutputActive(0);
    freeMixBuffers();
    return 1;
}
