// Sample streaming: initial fills and continuous rings refilled from WAV files through the
// asynchronous reads, or decoded from MPEG audio.
#include "sound/Mp3Decoder.h"
#include "sound/sndmain.h"

#include "support/dosio.h"
#include "support/fatal.h"
#include "wincore/wasyncio.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps streamed samples supplied with audio, one pass of pollSoundStreams at a time. A pass
// finishes a pending unlock, moves a completed file read into its sample, polls each sample in
// use, and starts at most one new read for the neediest. Samples with a decoder are filled inside
// pollStream itself; the others only report how many frames they want. Stream mode 1 is an initial
// fill that ends with a resident sample, mode 2 a ring refilled during playback. Both routes go
// through advanceStream, which moves the positions and handles the end of the data.
constexpr int32_t kReadStagingBytes = 131072;
constexpr int32_t kDecodeStagingBytes = 15360;

// The one stream read in flight for the whole engine.
struct SStreamRead {
    // 0 means that no read is in flight.
    int32_t slot = 0;
    SfxSample* sample = nullptr;
    // The sample's read position when the read was issued; a different position on arrival means
    // the data no longer fits.
    int32_t readPos = 0;
    int32_t frames = 0;
};

SStreamRead gRead;
// The reader thread writes only here; the data moves into the sample under the lock.
alignas(16) uint8_t gReadStaging[kReadStagingBytes];
// Used when the sample has a device sample: the frames are produced here first, so that only the
// number really decoded has to be locked and copied.
alignas(16) uint8_t gDecodeStaging[kDecodeStagingBytes];

void requireLock(const char* operation) {
    if (!isSoundLocked()) {
        FATAL_ERROR("%s - must be locked!", operation);
    }
}

void clearRead() {
    gRead = SStreamRead();
}

// Stops what plays the sample; an initial fill nobody plays any more is dropped as well, so
// that a half-read sample is not taken as cached.
void stopStreamSounds(SfxSample& sample) {
    killSampleSlots(sample);
    // Only an unfinished initial fill is freed here; endStreamAfterFailedSeek frees an unused
    // sample in either stream mode.
    if (sample.info.name[0] != '\0' && sample.streamMode == 1 && sample.useCount == 0) {
        sample.freeMemory();
    }
}

// Never below 1, so callers can divide by it.
int32_t packetFrames(const SampleInfo& info) {
    int32_t frames = 1;
    getSamplePacket(info, &frames, nullptr);
    return frames > 0 ? frames : 1;
}

// With packets of 576 frames, 1000 becomes 576 and 500 becomes 0; callers take 0 as nothing to
// transfer.
int32_t roundDownToPackets(const SampleInfo& info, const int32_t frames) {
    const int32_t packet = packetFrames(info);
    return frames - frames % packet;
}

void fillSilence(const SampleInfo& info, uint8_t* destination, const int32_t frames) {
    // 8-bit samples are unsigned, so their silence is the midpoint 0x80 rather than zero.
    std::memset(destination, info.bits == 8 ? 0x80 : 0x00,
                static_cast<size_t>(sampleFramesToBytes(info, frames, 0)));
}

// The sample is resident from now on and is never decoded again: its decoder goes, so that it
// keeps neither its read buffers nor one of the shared read slots (a fill that ends before the
// file does leaves the decoder's next read pending).
void finishInitialFill(SfxSample& sample) {
    soundLog("SOUND: Finished initial fill of '%s'\n", sample.info.name);
    sample.streamOwner = -1;
    sample.streamMode = 0;
    destroySampleDecoder(sample);
}

}  // namespace

// Returns -1 in every case, so a caller can pass it on as its own result. The sample may be freed
// by then and must not be streamed further.
int32_t endStreamAfterFailedSeek(SfxSample& sample) {
    killSampleSlots(sample);
    if (sample.info.name[0] != '\0' && sample.useCount == 0 && sample.streamMode != 0) {
        sample.freeMemory();
    }
    return -1;
}

// Sets where the next data comes from (a frame of the sample) and where it goes (a frame of the
// buffer). bufferedFrames is left alone, so the lead already in the ring still counts.
int32_t SfxSample::seek(const int32_t frame, const int32_t destination) {
    if (streamMode == 0) {
        FATAL_ERROR("SfxSample::seek - '%s' isn't streamed!", info.name);
    }
    float position = static_cast<float>(frame);
    // Without a known length there is nothing to reduce the frame to.
    if (info.length > 0) {
        position = wrapPlaybackPos(info, position, SFX_POS_SAMPLES);
    }
    int32_t read = static_cast<int32_t>(position);
    read = read < 0 ? 0 : read;
    if (destination < 0 || destination >= bufferLength) {
        FATAL_ERROR("SfxSample::seek - invalid destPtr");
    }
    int32_t write = destination;
    // These types are read and written in whole packets, so both positions move back to a packet
    // start: with 576-frame packets, frame 1000 becomes 576.
    if (info.type == 4 || info.type == 5 || info.type == 6) {
        const int32_t packet = packetFrames(info);
        read -= read % packet;
        write -= write % packet;
    }
    // Without a decoder this is the whole seek, because issueStreamRead works out the file offset
    // from readPos. With one, the decoder must be brought to the same frame.
    readPos = read;
    writePos = write;
    if (decoder != nullptr && !decoder->seek(readPos)) {
        // The file ends before the position (a table length larger than the file, a random loop
        // start, a failed read): the stream ends here instead of the game.
        soundError("Error seeking %s to %d", info.name, readPos);
        return 0;
    }
    return 1;
}

// Accounts for frames just stored at writePos. The result is -1 when the stream has ended and the
// sample may be gone, otherwise 1; an initial fill that completes here leaves streamMode at 0.
int32_t advanceStream(SfxSample& sample, const int32_t frames) {
    sample.bufferedFrames += frames;
    sample.readPos += frames;
    sample.writePos += frames;
    // Callers limit a transfer to the space before the end of the ring, so the position lands
    // exactly on bufferLength and restarts at 0.
    if (sample.writePos >= sample.bufferLength) {
        sample.writePos = 0;
    }
    if (sample.info.length > 0 && sample.readPos >= sample.info.length) {
        // A buffer that holds the whole sample is complete once: reading it again would keep the
        // one stream read busy for ever.
        const bool whole = sample.bufferLength == sample.info.length;
        // A looping ring goes back to frame 0; anything else parks at the length, which pollStream
        // recognises as the end of the data.
        sample.readPos = getLoopType(sample.info) == 1 && !whole ? 0 : sample.info.length;
        if (sample.streamMode == 1) {
            finishInitialFill(sample);
            sample.lastPlayPos = 0;
            // Only a looping ring gets here with readPos 0. The seek rewinds the decoder but keeps
            // writePos, so the loop's start follows its end in the ring without a gap.
            sample.bufferedFrames = 0;
        } else if (sample.readPos == 0 && sample.seek(0, sample.writePos) == 0) {
            return endStreamAfterFailedSeek(sample);
        }
    }
    return 1;
}

// Brings one sample up to date. A positive result is the number of frames the caller should read
// from the file, which happens only without a decoder; 0 means nothing to read, and -1 that the
// stream ended and the sample may have been freed.
int32_t SfxSample::pollStream() {
    requireLock("SfxSample::pollStream");
    // 1
    if (streamMode == 0) {
        return 0;
    }
    if (hasExoticLoops(info)) {
        FATAL_ERROR("SfxSample::pollStream - cannot stream sample with exotic loop points: %s", info.name);
    }
    // 2
    SfxSlot* const owner = streamOwner >= 0 ? sfxSlot(streamOwner) : nullptr;
    // The owner's playback position drives the accounting below, so the slot must be live and
    // playing this very sample.
    if (streamOwner >= 0 && (owner == nullptr || owner->generation == 0 || owner->sample != this)) {
        FATAL_ERROR("SfxSample::pollStream - my sfx isn't active with me!");
    }
    // 3
    SoundDevice* const device = soundEngine().device;
    if (device == nullptr) {
        soundError("SfxSample::pollStream - no sound device?");
        freeMemory();
        return -1;
    }
    // 4
    if (owner != nullptr && owner->voice != 0) {
        // Has to come before step 5, which works out from this position how much was played.
        if (updateHwPlaybackPos(*owner) == 0) {
            soundError("SfxSample::pollStream - error querrying hw playback position");
            freeMemory();
            return -1;
        }
        // A ring that does not loop is finished once playback reaches the length, so its memory is
        // given back.
        if (streamMode == 2 && getLoopType(info) == 0 && info.length > 0 &&
            owner->options.playbackPos >= static_cast<float>(info.length)) {
            freeMemory();
            return -1;
        }
    }
    // 5
    if (owner != nullptr) {
        const int32_t p = static_cast<int32_t>(owner->options.playbackPos);
        int32_t consumed = p - lastPlayPos;
        // A smaller position means playback wrapped: with length 10000, going from 9900 to 50
        // gives -9850, corrected to 150 frames consumed.
        if (consumed < 0 && info.length > 0) {
            consumed += info.length;
        }
        bufferedFrames -= consumed;
        lastPlayPos = p;
    }
    // 6
    if (unlockState == 1) {
        if (finishUnlock() == 0) {
            return 0;
        }
    } else if (unlockState == 2) {
        freeMemory();
        return -1;
    }
    // 7
    // A voice waiting to start waits for more than the running lead: decode what it waits for.
    const bool waiting = owner != nullptr && owner->voice != 0 && (owner->dirty & kSfxDirtyStartPending) != 0;
    // The lead to aim for, in frames. At 22050 Hz a running voice gets 11025, half a second; a
    // waiting one gets a full second, or the whole buffer if that is shorter.
    int32_t half = waiting ? std::min(info.rate, bufferLength) : info.rate / 2;
    int32_t want = 0;
    const bool whole = bufferLength == info.length;
    // A buffer that takes the whole sample is simply filled to its end until playback starts; no
    // lead is measured.
    if (whole && (owner == nullptr || (owner->dirty & kSfxDirtyStartPending) != 0)) {
        want = bufferLength - writePos;
    } else {
        // File reads wait until less than half of the ring is buffered, then ask for all the free
        // space: a ring of 44100 with 20000 buffered wants 24100 frames. This gives few large
        // reads instead of many small ones.
        if (decoder == nullptr && bufferedFrames >= bufferLength / 2) {
            return 0;
        }
        want = bufferLength - bufferedFrames;
        // From here on, half is what is missing from the lead, and negative when there is more
        // than enough.
        half -= bufferedFrames;
    }
    if (decoder != nullptr) {
        // Decoding happens inside this call, so a pass is held to the missing lead, but to no less
        // than 1152 frames if there is room. At 22050 Hz with 9000 buffered it is 2025 frames;
        // with 11000 only 25 are missing, and 1152 are decoded.
        want = std::min(want, std::max(half, 1152));
    }
    want = roundDownToPackets(info, want);
    if (want < 1) {
        return 0;
    }
    // 8
    while (unlockState == 0 && want > 0) {
        if (writePos < 0 || writePos >= bufferLength) {
            FATAL_ERROR("nextLoadSampleDest = %d, allocLength = %d", writePos, bufferLength);
        }
        int32_t n = std::min(want, bufferLength - writePos);
        bool silence = false;
        if (info.length > 0) {
            if (readPos < info.length) {
                n = std::min(n, info.length - readPos);
            } else if (getLoopType(info) == 0 || whole) {
                // An initial fill that has reached the end is complete and becomes resident.
                if (streamMode == 1) {
                    finishInitialFill(*this);
                    return 0;
                }
                if (deviceSample == 0 || whole) {
                    return 0;
                }
                // The device loops its ring: after the end it must hear silence.
                silence = true;
            } else {
                // Reached, for example, when the decoder found the end itself in an earlier pass
                // and the length was then set to readPos.
                if (seek(0, writePos) == 0) {
                    return endStreamAfterFailedSeek(*this);
                }
                n = std::min(n, info.length - readPos);
            }
        }
        n = roundDownToPackets(info, n);
        if (n < 1) {
            return 0;
        }
        // Without a decoder the frames must come from the file, so the amount goes back to
        // pollSoundStreams, which may choose this sample for the one read.
        if (decoder == nullptr && !silence) {
            return n;
        }
        SfxSample* const pending = pendingSampleUnlock();
        // Another sample's unlock is still pending, so this one waits for a later pass.
        if (pending != nullptr && pending != this) {
            return 0;
        }
        uint8_t* destination = nullptr;
        const bool direct = deviceSample == 0;
        if (direct) {
            destination = lock(writePos, n);
            if (destination == nullptr) {
                soundError("Error locking %s while streaming", info.name);
                freeMemory();
                return -1;
            }
        } else {
            // The staging buffer limits the batch: at 4 bytes a frame it holds 3840 frames, which
            // 1152-frame packets round down to 3456.
            const int32_t fits = roundDownToPackets(info, sampleBytesToFrames(info, kDecodeStagingBytes, -1));
            n = std::min(n, fits);
            destination = gDecodeStaging;
        }
        int32_t r = 0;
        if (silence) {
            fillSilence(info, destination, n);
            r = n;
        } else {
            if (decoder == nullptr) {
                if (direct) {
                    unlock();
                }
                freeMemory();
                return -1;
            }
            r = decoder->read(reinterpret_cast<int16_t*>(destination), n, true);
        }
        if (!direct && r > 0) {
            uint8_t* const target = lock(writePos, r);
            if (target == nullptr) {
                soundError("Error locking %s while streaming", info.name);
                freeMemory();
                return -1;
            }
            std::memcpy(target, gDecodeStaging, static_cast<size_t>(sampleFramesToBytes(info, r, 0)));
            beginUnlock();
        } else if (direct) {
            // Direct memory was locked before decoding, so it is unlocked even when nothing was
            // decoded.
            beginUnlock();
        }
        // No frames for now, but not the end either: a later pass tries again from the same
        // position.
        if (r == 0) {
            return 0;
        }
        if (r > n) {
            FATAL_ERROR("MP3 decoded more than batch: r = %d, batch = %d", r, n);
        }
        if (r < 0) {
            if (readPos <= 0) {
                // Nothing decodes at all: there is no length to loop or to end at.
                soundError("'%s' holds no audio", info.name);
                return endStreamAfterFailedSeek(*this);
            }
            // A negative result is the real end of the audio, so the frames decoded so far become
            // the length. If 50000 were described and 48000 came, the length and any loop end that
            // is open or beyond it become 48000; the next pass then takes the end-of-data path.
            info.length = readPos;
            for (int32_t i = 0; i < kMaxLoopRegions; ++i) {
                if (info.loopEnd[i] < 0 || info.loopEnd[i] > info.length) {
                    info.loopEnd[i] = info.length;
                }
            }
            return 0;
        }
        if (advanceStream(*this, r) < 0) {
            return -1;
        }
        // The initial fill was completed by advanceStream, which also destroyed the decoder, so
        // the loop must not go round again.
        if (streamMode == 0) {
            return 0;
        }
        want -= r;
    }
    return 0;
}

void issueStreamRead(SfxSample& sample, const int32_t want) {
    if (sample.streamMode == 0 || gRead.slot != 0) {
        return;
    }
    const int32_t most = roundDownToPackets(sample.info, sampleBytesToFrames(sample.info, kReadStagingBytes, -1));
    const int32_t frames = std::min(want, most);
    // Computed in 64 bits: a data offset of 44 and frame 1000 at 2 bytes a frame give byte 2044.
    const int64_t offset =
        static_cast<int64_t>(sample.info.dataOffset) + sampleFramesToBytes(sample.info, sample.readPos, 0);
    const int64_t size = sampleFramesToBytes(sample.info, frames, 0);
    SFileInfo file;
    if (findSampleFile(sample, &file) == 0) {
        stopStreamSounds(sample);
        return;
    }
    if (frames < 1 || sample.info.dataOffset < 0 || offset + size > file.size) {
        // The file is shorter than its description: nothing more can come of it.
        soundError("'%s' ends before frame %d", file.path, sample.readPos + frames);
        stopStreamSounds(sample);
        return;
    }
    const int32_t slot = submitAsyncRead(&file, offset, size, gReadStaging);
    if (slot == 0) {
        // Every read slot is in use for the moment: the next pass asks again.
        return;
    }
    // Recorded only once the read is accepted; the staging buffer belongs to it until the slot is
    // cleared.
    gRead.slot = slot;
    gRead.sample = &sample;
    gRead.readPos = sample.readPos;
    gRead.frames = frames;
}

// Must run before a sample with a read in flight goes away, because pollSoundStreams follows
// gRead.sample when the read completes.
void releaseStreamRead(const SfxSample& sample) {
    if (gRead.slot != 0 && gRead.sample == &sample) {
        releaseAsyncRead(gRead.slot);
        clearRead();
    }
}

int32_t isStreamReadInFlight() {
    return gRead.slot != 0 ? 1 : 0;
}

void pollSoundStreams() {
    lockSound();
    // 1
    SfxSample* const pending = pendingSampleUnlock();
    // Done first, since the data of a finished read is only taken over when no unlock is pending.
    if (pending != nullptr) {
        pending->finishUnlock();
    }
    // 2
    if (gRead.slot != 0) {
        const int32_t state = getAsyncReadState(gRead.slot);
        if (state == kAsyncQueued || state == kAsyncReading) {
            // still on its way
        } else if (state == kAsyncDone) {
            // Otherwise the slot stays taken, which keeps a new read from overwriting the staging
            // buffer before its data is copied.
            if (pendingSampleUnlock() == nullptr) {
                SfxSample& sample = *gRead.sample;
                const int32_t slot = gRead.slot;
                // Copied out because clearRead resets them. Clearing before the sample is touched
                // also lets step 4 issue the next read in this same pass.
                const int32_t readPos = gRead.readPos;
                const int32_t frames = gRead.frames;
                releaseAsyncRead(slot);
                clearRead();
                if (sample.streamMode != 0) {
                    // The data fits only if the sample still expects this frame and the block ends
                    // within the ring.
                    if (sample.readPos == readPos && sample.writePos + frames <= sample.bufferLength) {
                        uint8_t* const target = sample.lock(sample.writePos, frames);
                        if (target == nullptr) {
                            soundError("Error locking %s while streaming", sample.info.name);
                            stopStreamSounds(sample);
                        } else {
                            std::memcpy(target, gReadStaging,
                                        static_cast<size_t>(sampleFramesToBytes(sample.info, frames, 0)));
                            sample.beginUnlock();
                            advanceStream(sample, frames);
                        }
                    } else {
                        // The sound moved while its data was on the way.
                        stopStreamSounds(sample);
                    }
                }
            }
        } else {
            SfxSample& sample = *gRead.sample;
            soundError("Error reading stream data for %s", sample.info.name);
            releaseAsyncRead(gRead.slot);
            clearRead();
            stopStreamSounds(sample);
        }
    }
    // 3
    SfxSample* best = nullptr;
    int32_t bestWant = 0;
    int32_t bestPriority = -999999;
    float bestTime = 9999.9f;
    for (int32_t i = 0; i < kNumSampleEntries; ++i) {
        SfxSample& sample = *sampleEntry(i);
        if (sample.info.name[0] == '\0') {
            continue;
        }
        // Polled even while a read is in flight, because this call also decodes, tracks playback
        // and ends finished streams.
        const int32_t w = sample.pollStream();
        if (w <= 0 || gRead.slot != 0) {
            continue;
        }
        // Seconds until the ring runs dry: 11025 frames at 22050 Hz are 0.5. A sample without an
        // owner gets 999.9 and so yields to playing ones of equal priority.
        const float timeLeft = sample.streamOwner >= 0 && sample.info.rate > 0
                                   ? static_cast<float>(sample.bufferedFrames) / static_cast<float>(sample.info.rate)
                                   : 999.9f;
        if (sample.info.priority > bestPriority || (sample.info.priority == bestPriority && timeLeft < bestTime)) {
            best = &sample;
            bestWant = w;
            bestPriority = sample.info.priority;
            bestTime = timeLeft;
        }
    }
    // 4
    if (best != nullptr && best->streamMode != 0 && gRead.slot == 0) {
        issueStreamRead(*best, bestWant);
    }
    unlockSound();
}
