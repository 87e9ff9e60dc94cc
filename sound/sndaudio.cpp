// The sound device: samples, voices, 3D settings, the listener and reverb.
#include "sound/sndmain.h"
#include "sound/sndvoice.h"

#include "platform/audio.h"
#include "platform/thread.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/winrun.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// enumerate() stops at this many outputs; those after the twelfth are not listed.
constexpr int32_t kMaxAudioRecords = 12;
// Segments in the output ring. The fill index wraps at this count, and the ring holds this many
// times the frames of one segment.
constexpr int32_t kSegments = 8;
// Sample handles run from 1 to this value, so the array has one entry more and handle 0 can mean
// "none". Voice handles follow the same rule.
constexpr int32_t kMaxHwSamples = 256;
constexpr int32_t kMaxHwVoices = 30;
// Speed of sound in metres per second, for the device's own doppler.
constexpr double kSpeedOfSoundMetres = 343.3;

// One listed output. Its place in gRecords equals the platform's output index, which is why
// openOutput() can pass the same number on when the output is opened.
struct SAudioRecord {
    int32_t noGuid;
    char description[256];
    int32_t emulated;
    int32_t hwMixingLevel;
};

SAudioRecord gRecords[kMaxAudioRecords];
// Minus one means the outputs have not been listed yet. Zero means they were listed and there were
// none, so the two must not be merged.
int32_t gRecordCount = -1;
// Copied into the device by setOutputMode(), so a change reaches a running stream only when the
// mode is set again.
bool gKeepInBackground = false;
// Not owned. While set, openOutput() uses it in place of an SDL output and does not start the
// platform's audio either.
plat::audio::Output* gTestOutput = nullptr;

void reportFailure(const char* step) {
    soundError("Unable to %s.  (%s)", step, plat::audio::lastError().c_str());
}

// Lists the outputs once; later calls return at once, so an output that appears afterwards is not
// added.
void enumerate() {
    if (gRecordCount >= 0) {
        return;
    }
    // Set before the loop, so that a machine without outputs also counts as listed.
    gRecordCount = 0;
    const int32_t outputs = plat::audio::outputCount();
    for (int32_t i = 0; i < outputs; ++i) {
        if (gRecordCount >= kMaxAudioRecords) {
            break;
        }
        SAudioRecord& r = gRecords[gRecordCount];
        std::memset(&r, 0, sizeof(r));
        r.noGuid = i == 0 ? 1 : 0;
        const std::string name = i == 0 ? std::string("System default") : plat::audio::outputName(i);
        // Longer names are cut to 255 characters and stay terminated.
        std::snprintf(r.description, sizeof(r.description), "%s", name.c_str());
        // The device mixes voices and places them in 3D itself; it has no memory of its own.
        r.emulated = 0;
        // Level 2 is what openOutput() asks of a record before it turns the 3D listener on.
        r.hwMixingLevel = 2;
        soundLog("SOUND: No onboard RAM detected.  Forcing samples to load in system memory.\n");
        ++gRecordCount;
    }
}

// The 3D settings of one voice: set deferred, used once committed.
struct S3DVoice {
    // With mode 2, place() returns full gain, centre pan and no doppler, whatever the position is.
    int32_t mode = 0;  // 0 placed, 2 not placed
    float pos[3] = {};
    float vel[3] = {};
    // Closer than this the voice plays at full gain; beyond it the gain falls as minDist divided
    // by the distance.
    float minDist = 1.0f;
    // The distance is capped here, so the gain stops falling beyond it.
    float maxDist = 1.0e9f;
};

// What one playable buffer keeps of its own; duplicates share the sample's data.
struct SVoiceBuffer {
    int32_t sample = 0;
    // Fractional, because a voice steps by the ratio of its rate to the output's. It may equal the
    // buffer's length, which mixVoice() treats as the end or as the point to wrap.
    double position = 0.0;  // frames
    int32_t frequency = 0;
    // In millibels, as mixVoice() passes it to millibelsToGain().
    int32_t volume = 0;
    // Also in millibels: a positive pan lowers the left side, a negative one the right side, and
    // zero leaves both alone.
    int32_t pan = 0;
    bool playing = false;
    bool looping = false;
    // Settings are written to the pending copy and mixed from the current one; commit3D() copies
    // the first to the second.
    S3DVoice pending3D;
    S3DVoice current3D;
};

// A loaded sample and the head of the list of voices that play it. A null buffer marks the entry
// as free. The entry owns the buffer, even while a voice borrows it.
struct HwSampleBuffer {
    SVoiceBuffer* buffer = nullptr;
    // Handle of the newest voice on this sample, or 0. The rest follow through HwVoice::next.
    int32_t firstVoice = 0;
    // Bytes per frame times 256: 16-bit stereo gives 16 * 256 * 2 / 8 = 1024, which is 4 bytes.
    // Users divide by 256 after multiplying.
    int32_t bytesPerFrame256 = 0;
    int32_t bufferSize = 0;
    // Not null exactly while the sample is locked; it points at the aligned start, not at the
    // frame the caller asked for.
    uint8_t* lockAddress = nullptr;
    int32_t lockLength = 0;
    std::vector<uint8_t> data;
    int32_t bits = 0;
    int32_t channels = 0;
    int32_t rate = 0;
};

// A playing instance of a sample. Its buffer is either the sample's own, which it borrows, or a
// duplicate, which it owns; freeHwVoice() tells them apart by comparing pointers. A null buffer
// marks the voice as free.
struct HwVoice {
    SVoiceBuffer* buffer = nullptr;
    bool has3D = false;
    int32_t sample = 0;
    int32_t previous = 0;
    int32_t next = 0;
    // The values last passed on to the buffer, against which the send functions compare new ones.
    int32_t lastVolume = 0;
    int32_t lastPan = 0;
    int32_t lastFrequency = -1;
};

// The default faces along +z with +y up. Since the right hand is computed as top x front, that
// puts +x on the right.
struct SListener3D {
    float pos[3] = {};
    float front[3] = {0, 0, 1};
    float top[3] = {0, 1, 0};
    float vel[3] = {};
};

float dot3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A mixing value (16-bit scale) as one output sample; clamped as a float, NaN as silence.
void storeSample(uint8_t* destination, const int32_t bits, float value) {
    // Only NaN differs from itself. It has to be caught here because both clamps below compare
    // false for it and would let it through to the rounding.
    if (!(value == value)) {
        value = 0.0f;
    }
    // 8-bit output is unsigned with silence at 128. A mixing value of 25600 becomes 100 and is
    // stored as 228.
    if (bits == 8) {
        float v = value / 256.0f;
        v = v < -128.0f ? -128.0f : (v > 127.0f ? 127.0f : v);
        *destination = static_cast<uint8_t>(static_cast<int32_t>(std::lround(v)) + 128);
        return;
    }
    // Clamping before the rounding keeps the result within 16 bits, so loud sums flatten instead
    // of wrapping to the other sign.
    value = value < -32768.0f ? -32768.0f : (value > 32767.0f ? 32767.0f : value);
    const int16_t v = static_cast<int16_t>(std::lround(value));
    // Low byte first: 258 is stored as 2, then 1.
    destination[0] = static_cast<uint8_t>(v & 0xFF);
    destination[1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}

// Plays the engine's mix, or its own voices, from a ring of 8 segments that runs 7 to 8 segments
// ahead of the output; a voice that starts is added from the play cursor on.
class AudioSoundDevice : public SoundDevice {
public:
    // Picks the output and resets the 3D state but opens no stream; setOutputMode() does that. The
    // index must already be checked against gRecordCount. After a failure the caller runs
    // closeOutput().
    bool openOutput(const int32_t index) {
        closeOutput();
        mIndex = index;
        if (gTestOutput != nullptr) {
            mOutput = gTestOutput;
        } else {
            if (!plat::audio::start()) {
                reportFailure("start audio");
                return false;
            }
            // Remembered so that closeOutput() calls the platform's stop exactly when this start
            // succeeded.
            mAudioStarted = true;
            mOwned = plat::audio::makeSdlOutput();
            mOutput = mOwned.get();
        }
        const SAudioRecord& record = gRecords[index];
        // Both the user's setting and the record must reach level 2. Without the listener, the 3D
        // setters do nothing and new voices take the volume and pan path.
        mListener = isHwSoundMixingEnabled() >= 2 && record.hwMixingLevel >= 2;
        mListenerPending = SListener3D();
        mListenerCurrent = SListener3D();
        mDistanceFactor = 1.0f;
        // No valid environment is negative, so the first choice after opening is not mistaken for
        // the current one.
        mReverbEnvironment = -1;
        return true;
    }

    // Takes the device apart from the inside out: voices, samples, output, then the platform's
    // audio. The polling thread must have ended before, which is why close() and
    // openAudioSoundDevice() call stop() first. Calling it on a closed device is harmless.
    void closeOutput() {
        stopVoices();
        // Index 0 is not a handle; freeSample() returns at once for it.
        for (int32_t i = 0; i <= kMaxHwSamples; ++i) {
            freeSample(i);
        }
        if (mOutput != nullptr) {
            mOutput->close();
        }
        // Dropped before the owner is reset, so mOutput does not point at a destroyed output.
        mOutput = nullptr;
        mOwned.reset();
        if (mAudioStarted) {
            plat::audio::stop();
            mAudioStarted = false;
        }
        mStream = false;
        mPropertySet = false;
        mListener = false;
    }

    bool isOpen() const { return mOutput != nullptr; }

    // Returns what stop() reported, and the output is closed whichever value that was.
    int32_t close() override {
        const int32_t stopped = stop();
        closeOutput();
        return stopped;
    }

    // Fills the whole ring, starts the polling thread, then lets the output run from the
    // beginning. Without a stream, only the thread is started.
    int32_t start() override {
        // Polling interval when there is no stream to refill.
        float interval = 0.1f;
        if (mStream) {
            // Filling starts at segment 0, and eight fills bring the index back to 0. That equals
            // the segment played first, so update() adds nothing until the cursor has left it.
            mNextSegment = 0;
            // Half the time one segment lasts, in seconds, so the thread looks at the cursor about
            // twice per segment. With 1024 frames at 44100 Hz that is about 0.0116.
            interval = static_cast<float>(mSegmentSamples) / static_cast<float>(mFormat.rate) * 0.5f;
            mSegmentBytes = mFormat.bits / 8 * mSegmentSamples * mFormat.channels;
            for (int32_t i = 0; i < kSegments; ++i) {
                if (!fillStreamSegment()) {
                    stop();
                    return 0;
                }
            }
        }
        if (startSoundThread(interval) == 0) {
            stop();
            return 0;
        }
        if (!mStream) {
            return 1;
        }
        // The cursor is set while the output is still paused, so playback begins with the first
        // segment filled above.
        mOutput->setCursor(0);
        mOutput->pause(false);
        return 1;
    }

    // Ends the polling thread, pauses the output and frees the voices. The voices are not
    // suspended: a later start() does not bring them back. Samples stay loaded. The result is that
    // of ending the thread.
    int32_t stop() override {
        // The polling thread ends first, so no round runs while the output stops.
        const int32_t ended = killSoundThread();
        if (mOutput != nullptr && mOutput->isOpen()) {
            mOutput->pause(true);
        }
        stopVoices();
        return ended;
    }

    // Opens the output with a ring of eight segments. Returns 0 without an output, for an
    // unsupported format or when opening fails.
    int32_t setOutputMode(const int32_t bits, const int32_t channels, const int32_t hz,
                          int32_t* const segmentSamples) override {
        // Cleared first, so that a failure below leaves the device without a stream, which start()
        // and update() both check.
        mStream = false;
        mPropertySet = false;
        if (mOutput == nullptr) {
            return 0;
        }
        if ((bits != 8 && bits != 16) || channels < 1 || channels > kMaxOutputChannels || hz <= 0) {
            return 0;
        }
        // The latency is spread over the eight segments, rounded up to a multiple of 16 frames and
        // kept at 16 or more. A latency of 0.25 at 44100 Hz gives 1378 frames, which becomes 1392.
        int32_t samples = static_cast<int32_t>(getMaxSwSoundLatency() * static_cast<float>(hz) / kSegments);
        samples = (samples + 15) / 16 * 16;
        samples = samples < 16 ? 16 : samples;
        const int32_t segmentBytes = bits / 8 * samples * channels;
        plat::audio::Format wanted;
        wanted.bits = bits;
        wanted.channels = channels;
        wanted.rate = hz;
        mKeepInBackground = gKeepInBackground;
        if (!mOutput->open(mIndex, wanted, segmentBytes * kSegments)) {
            reportFailure("open the audio output");
            return 0;
        }
        // The output's own format is read back, and from here on mixing and byte offsets use it
        // rather than the wanted one.
        mFormat = mOutput->format();
        mSegmentSamples = samples;
        // Two floats per ring frame, left and right, whatever the number of output channels. It
        // starts silent.
        mRingMix.assign(static_cast<size_t>(kSegments) * samples * 2, 0.0f);
        mSegmentBytes = mFormat.bits / 8 * samples * mFormat.channels;
        mStream = true;
        mPropertySet = true;
        if (segmentSamples != nullptr) {
            // With voices the ring is the device's own: the engine mixes nothing.
            *segmentSamples = soundEngine().hwMixingLevel >= 1 ? 0 : samples;
        }
        return 1;
    }

    // Polls the sound slots when voices are in use, then refills the ring behind the play cursor.
    // Returns 0 when a segment cannot be filled, or when there is neither a stream nor voice
    // mixing.
    int32_t update() override {
        if (soundEngine().hwMixingLevel >= 1) {
            SfxSlot::pollSfx();
        }
        if (!mStream || mOutput == nullptr) {
            return soundEngine().hwMixingLevel >= 1 ? 1 : 0;
        }
        // As a focused window's sound would: silent in the background unless asked to keep on. The
        // window state belongs to the main thread, whose poll runs every frame.
        if (plat::thread::isMainThread()) {
            mOutput->setSilent(!mKeepInBackground && appActive == 0);
        }
        int32_t playing = mOutput->cursor() / mSegmentBytes;
        // The loop below ends only when mNextSegment equals this value, and mNextSegment stays
        // within 0 to 7. A cursor outside the ring would otherwise keep it filling for ever.
        playing = playing < 0 ? 0 : (playing > kSegments - 1 ? kSegments - 1 : playing);
        // Fills the segments already played and stops before the one now playing: with
        // mNextSegment 1 and the cursor in segment 3, it fills 1 and 2.
        while (mNextSegment != playing) {
            if (!fillStreamSegment()) {
                return 0;
            }
        }
        return 1;
    }

    // 0 means the engine mixes, 1 means voices with volume and pan, 2 means voices placed in 3D as
    // well.
    int32_t getHwMixingLevel() override {
        if (mOutput == nullptr) {
            return 0;
        }
        if (mListener) {
            return 2;
        }
        return isHwSoundMixingEnabled() <= 0 ? 0 : 1;
    }

    // ---- listener ----

    void commit3D() override {
        if (!mListener) {
            return;
        }
        // Listener and voices move over together, so a mix made afterwards sees positions that
        // belong to the same moment. Until this runs, place() works with the previous settings.
        mListenerCurrent = mListenerPending;
        for (HwVoice& voice : mVoices) {
            if (voice.buffer != nullptr && voice.has3D) {
                voice.buffer->current3D = voice.buffer->pending3D;
            }
        }
    }

    void setListenerPos(const float x, const float y, const float z) override {
        if (mListener) {
            set3(mListenerPending.pos, x, y, z);
        }
    }

    // Takes nine floats but reads only the top axis (3 to 5) and the front axis (6 to 8). The
    // right axis is not needed, since place() derives it from these two.
    void setListenerOrient(const float* const axes) override {
        if (mListener) {
            set3(mListenerPending.top, axes[3], axes[4], axes[5]);
            set3(mListenerPending.front, axes[6], axes[7], axes[8]);
        }
    }

    void setListenerVel(const float x, const float y, const float z) override {
        if (mListener) {
            set3(mListenerPending.vel, x, y, z);
        }
    }

    void setUnits(const float feetPerUnit) override {
        if (mListener) {
            // Metres per game unit. One foot per unit gives 0.3048, which makes the speed of sound
            // about 1126 units per second in place(). Unlike the listener's position, this takes
            // effect without commit3D().
            mDistanceFactor = feetPerUnit * 0.3048f;
        }
    }

    void setReverbEnvironment(const int32_t environment, float, int32_t) override {
        // Needs a successful setOutputMode() first. The range check comes before the preset lookup
        // below, and repeating the current environment does nothing.
        if (!mPropertySet || environment < 0 || environment >= kNumReverbPresets ||
            environment == mReverbEnvironment) {
            return;
        }
        // Only the choice is kept: no reverb is rendered here.
        mReverbEnvironment = environment;
        soundLog("Environment %d set\n", static_cast<int32_t>(getReverbPreset(environment)->environment));
    }

    // ---- sample buffers ----

    int32_t allocateSample(const SampleInfo& info) override {
        if (mOutput == nullptr) {
            return 0;
        }
        int32_t index = 0;
        // Starts at 1, because 0 is the failure result.
        for (int32_t i = 1; i <= kMaxHwSamples && index == 0; ++i) {
            if (mSamples[i].buffer == nullptr) {
                index = i;
            }
        }
        if (index == 0) {
            return 0;
        }
        // The 4-bit type 3 is left to nothing: its description gives no usable byte rate.
        const int32_t blockAlign = info.channels * info.bits / 8;
        // The product is taken in 64 bits because the size is kept in an int32_t: a length that
        // overflows it has to be refused, not wrapped to a small buffer.
        if (info.type == 3 || (info.bits != 8 && info.bits != 16) || info.channels < 1 || info.channels > 2 ||
            info.rate <= 0 || info.length <= 0 || static_cast<int64_t>(info.length) * blockAlign > 0x7FFFFFFF) {
            soundError("DirectSoundDevice::allocateSample - access failed\n");
            return 0;
        }
        HwSampleBuffer& entry = mSamples[index];
        entry.bufferSize = info.length * blockAlign;
        // Silence is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
        entry.data.assign(static_cast<size_t>(entry.bufferSize), info.bits == 8 ? 0x80 : 0x00);
        entry.bits = info.bits;
        entry.channels = info.channels;
        entry.rate = info.rate;
        // From here on the entry counts as taken. This first buffer is lent to a voice by
        // allocateSfx(), so a sample played once at a time needs no duplicate.
        entry.buffer = new SVoiceBuffer();
        entry.buffer->sample = index;
        entry.buffer->frequency = info.rate;
        entry.firstVoice = 0;
        entry.bytesPerFrame256 = info.bits * 256 * info.channels / 8;
        entry.lockAddress = nullptr;
        entry.lockLength = 0;
        return index;
    }

    void freeSample(const int32_t index) override {
        if (index < 1 || index > kMaxHwSamples || mSamples[index].buffer == nullptr) {
            return;
        }
        HwSampleBuffer& entry = mSamples[index];
        // A voice left on the buffer would play freed memory.
        while (entry.firstVoice != 0) {
            // Freeing the head moves firstVoice on to the next voice, which is what ends the loop.
            freeHwVoice(entry.firstVoice);
        }
        // Comes after the voices are gone: freeHwVoice() writes to a voice's buffer and compares
        // it with this one.
        delete entry.buffer;
        entry = HwSampleBuffer();
    }

    // Returns a pointer to the first requested frame, directly in the sample's data, or null for a
    // bad handle or range. A null result leaves the sample unlocked. Locking twice without an
    // unlock between is fatal.
    uint8_t* lockSample(const int32_t index, const int32_t first, const int32_t count, const SampleInfo&) override {
        if (index < 1 || index > kMaxHwSamples || mSamples[index].buffer == nullptr ||
            mSamples[index].bytesPerFrame256 < 1) {
            return nullptr;
        }
        HwSampleBuffer& entry = mSamples[index];
        if (entry.lockAddress != nullptr) {
            FATAL_ERROR("DirectSoundDevice::lockSample - already locked!");
        }
        const int64_t b = static_cast<int64_t>(first) * entry.bytesPerFrame256 / 256;
        const int64_t c = static_cast<int64_t>(count) * entry.bytesPerFrame256 / 256;
        // The locked range is widened to 32-byte borders, then cut at the buffer's end. For 16-bit
        // mono, frames 10 to 29 are bytes 20 to 59, so the range becomes 0 to 63 and the returned
        // pointer is 20 bytes into it.
        const int64_t start = b - b % 32;
        int64_t end = (b + c + 31) / 32 * 32;
        end = end > entry.bufferSize ? entry.bufferSize : end;
        if (first < 0 || count < 0 || start >= entry.bufferSize || end < start) {
            return nullptr;
        }
        entry.lockAddress = entry.data.data() + start;
        entry.lockLength = static_cast<int32_t>(end - start);
        // Applies when the range reaches the last 32 bytes. In a buffer of 100 bytes locked from
        // byte 80, the tail starts at 68, is moved up to 80, and bytes 80 to 99 are cleared.
        if (end >= entry.bufferSize - 32) {
            // The tail of the buffer is cleared where the range covers it, but never before the
            // first locked frame: those bytes hold earlier frames.
            int64_t from = entry.bufferSize - 32;
            from = from < b ? b : from;
            if (from < end) {
                std::memset(entry.data.data() + from, 0, static_cast<size_t>(end - from));
            }
        }
        return entry.lockAddress + (b - start);
    }

    // Nothing is copied back, since the caller wrote straight into the data. Returns -1 when the
    // sample was not locked; an invalid handle is fatal, while lockSample() answers it with null.
    int32_t unlockSample(const int32_t index, int32_t, int32_t, const SampleInfo&) override {
        if (index < 1 || index > kMaxHwSamples || mSamples[index].buffer == nullptr ||
            mSamples[index].bytesPerFrame256 < 1) {
            FATAL_ERROR("DirectSoundDevice::unlockSample - Can't unlock invalid handle: %d", index);
        }
        HwSampleBuffer& entry = mSamples[index];
        if (entry.lockAddress == nullptr) {
            return -1;
        }
        entry.lockAddress = nullptr;
        entry.lockLength = 0;
        return 1;
    }

    // ---- voices ----

    int32_t allocateSfx(const int32_t s) override {
        if (s < 1 || s > kMaxHwSamples || mSamples[s].buffer == nullptr || mSamples[s].bytesPerFrame256 < 1) {
            FATAL_ERROR("DirectSoundDevice::allocateSfx - Invalid sample handle: %d", s);
        }
        if (mOutput == nullptr) {
            FATAL_ERROR("DirectSoundDevice::allocateSfx - dSound not allocated?");
        }
        int32_t v = 0;
        for (int32_t i = 1; i <= kMaxHwVoices && v == 0; ++i) {
            if (mVoices[i].buffer == nullptr) {
                v = i;
            }
        }
        if (v == 0) {
            soundLog("DirectSoundDevice::allocateSfx - no free buffers\n");
            return 0;
        }
        HwSampleBuffer& entry = mSamples[s];
        // The sample's own buffer can serve one voice at a time, because position and volume live
        // in it. It is lent again once the voice that held it has been freed.
        bool ownTaken = false;
        for (int32_t w = entry.firstVoice; w != 0; w = mVoices[w].next) {
            if (mVoices[w].buffer == entry.buffer) {
                ownTaken = true;
            }
        }
        HwVoice& voice = mVoices[v];
        if (ownTaken) {
            voice.buffer = new SVoiceBuffer();
            voice.buffer->sample = s;
            voice.buffer->frequency = entry.rate;
        } else {
            // A borrowed buffer still carries the volume and frequency of its last voice;
            // startSfx() overwrites them by sending every setting.
            voice.buffer = entry.buffer;
        }
        voice.sample = s;
        voice.previous = 0;
        // The voice goes in at the head of the sample's list, so nothing has to be searched and
        // the old head only needs its back link set.
        voice.next = entry.firstVoice;
        if (entry.firstVoice != 0) {
            mVoices[entry.firstVoice].previous = v;
        }
        entry.firstVoice = v;
        // Fixed for the life of the voice: it decides which branch setSfxOpt() takes and whether
        // mixVoice() calls place().
        voice.has3D = mListener;
        voice.lastVolume = 0;
        voice.lastPan = 0;
        voice.lastFrequency = -1;
        return v;
    }

    // Stops a voice, takes it out of its sample's list and releases it. A free or invalid handle
    // is accepted and ignored, so callers may sweep over the whole range.
    int32_t freeHwVoice(const int32_t v) {
        if (v < 1 || v > kMaxHwVoices || mVoices[v].buffer == nullptr) {
            return 1;
        }
        HwVoice& voice = mVoices[v];
        voice.buffer->playing = false;
        voice.has3D = false;
        HwSampleBuffer& entry = mSamples[voice.sample];
        // A voice without a predecessor is the head, so the sample's firstVoice has to move on
        // instead.
        if (voice.previous != 0) {
            mVoices[voice.previous].next = voice.next;
        } else if (entry.firstVoice == v) {
            entry.firstVoice = voice.next;
        }
        if (voice.next != 0) {
            mVoices[voice.next].previous = voice.previous;
        }
        // Only a duplicate is deleted; the sample's own buffer stays until freeSample().
        if (voice.buffer != entry.buffer) {
            delete voice.buffer;
        }
        // Done last, since it wipes the links and the buffer pointer used above. The null buffer
        // it leaves marks the voice as free.
        voice = HwVoice();
        return 1;
    }

    // Frees the voice that the slot refers to. The slot itself is not changed here.
    void killSfx(const int32_t slotIndex) override {
        const SfxSlot* const slot = sfxSlot(slotIndex);
        const int32_t v = slot != nullptr ? slot->voice : 0;
        if (v >= 1 && v <= kMaxHwVoices && mVoices[v].buffer != nullptr) {
            freeHwVoice(v);
            return;
        }
        soundError("DirectSoundDevice::killSfx - handle wasn't valid, call ignored");
    }

    // Passes the slot settings named by the bits to its voice, then clears those bits in
    // slot.dirty. With all bits set, the values are sent even if they hardly differ from the last
    // ones.
    int32_t setSfxOpt(const int32_t slotIndex, const uint32_t bits) override {
        SfxSlot& slot = *sfxSlot(slotIndex);
        const int32_t v = slot.voice;
        if (v < 1 || v > kMaxHwVoices || mVoices[v].buffer == nullptr) {
            FATAL_ERROR("DirectSoundDevice::setSfxPos - invalid handle");
        }
        HwVoice& voice = mVoices[v];
        SVoiceBuffer& buffer = *voice.buffer;
        const bool full = bits == 0xFFFFFFFFu;
        // The slot's sample gives the base rate; the loaded buffer's rate stands in when the slot
        // has none.
        const int32_t rate = slot.sample != nullptr ? slot.sample->info.rate : mSamples[voice.sample].rate;
        if (voice.has3D) {
            const bool spatial = (slot.options.flags & SFX_NON_SPATIALIZED) == 0;
            if (full) {
                buffer.pending3D.mode = spatial ? 0 : 2;
            }
            float reference = slot.options.refDist;
            float maximum = slot.options.maxDist;
            float channelVolume = 1.0f;
            bool sendDistances = (bits & kSfxDirtySpatial) != 0;
            if (bits & (kSfxDirtySpatial | kSfxDirtyVol)) {
                channelVolume = getSfxChannelVol(slot.options.channel);
                // Gain beyond the minimum distance is minDist / distance, so scaling the distances
                // scales the gain: a reference of 10 and a channel volume of 0.5 give 5, and at
                // distance 20 the gain drops from 0.5 to 0.25. A volume of zero is left in
                // channelVolume, since place() applies no attenuation when minDist is 0.
                if (spatial && channelVolume > 0.0f) {
                    reference *= channelVolume;
                    maximum *= channelVolume;
                    channelVolume = 1.0f;
                    // The channel's volume now lives in the distances: a volume change must
                    // reach them too.
                    sendDistances = true;
                }
            }
            if (bits & kSfxDirtyPos) {
                copy3(buffer.pending3D.pos, slot.options.pos);
            }
            if (bits & kSfxDirtyVel) {
                copy3(buffer.pending3D.vel, slot.options.vel);
            }
            if (bits & kSfxDirtyVol) {
                // Volume and frequency reach the buffer at once, while position, velocity and
                // distances wait for commit3D().
                sendVolume(voice, gainToMillibels(slot.options.vol * channelVolume), full);
            }
            if (bits & kSfxDirtyFreq) {
                sendFrequency(voice, clampFrequency(rate, slot.effFreq), full);
            }
            if (sendDistances) {
                buffer.pending3D.minDist = reference;
                buffer.pending3D.maxDist = maximum;
            }
        } else {
            // Without 3D, the ear gains the engine worked out are turned into one volume, taken
            // from the loudest ear, and a pan from the first two.
            if (bits & (kSfxDirtyPos | kSfxDirtyVol | 0x40u | kSfxDirtySpatial)) {
                const int32_t ears = soundEngine().channels;
                float g = 0.0f;
                for (int32_t i = 0; i < ears && i < kMaxOutputChannels; ++i) {
                    g = slot.earVol[i] > g ? slot.earVol[i] : g;
                }
                sendVolume(voice, gainToMillibels(g), full);
                int32_t pan = 0;
                // A mono output has no second ear to compare, and with silence in both ears there
                // is no ratio to take, so the pan stays in the centre.
                if (ears >= 2 && g > 0.0f) {
                    pan = gainsToPan(slot.earVol[0], slot.earVol[1]);
                }
                sendPan(voice, pan, full);
            }
            if (bits & (kSfxDirtyPos | kSfxDirtyVel | kSfxDirtyFreq | kSfxDirtySpatial)) {
                sendFrequency(voice, clampFrequency(rate, slot.effFreq), full);
            }
        }
        if ((bits & 0x100u) && slot.sample != nullptr) {
            const HwSampleBuffer& entry = mSamples[voice.sample];
            int32_t packetFrames = 1;
            int32_t packetBytes = 0;
            getSamplePacket(slot.sample->info, &packetFrames, &packetBytes);
            // Turns the slot's position into whole bytes by way of the sample's packet size, then
            // into frames. If a packet is one frame of 4 bytes, position 100.3 gives byte 401 and
            // frame 100.25.
            const double bytes = std::trunc(static_cast<double>(slot.bufferPos) * packetBytes / packetFrames);
            double frame = bytes * 256.0 / entry.bytesPerFrame256;
            const double frames = static_cast<double>(entry.bufferSize) * 256.0 / entry.bytesPerFrame256;
            // Kept from 0 to the buffer's length, so mixVoice() cannot read in front of the data.
            buffer.position = frame < 0.0 ? 0.0 : (frame > frames ? frames : frame);
        }
        // The start-pending bit survives here; startSfx() clears it once the voice is really
        // playing.
        slot.dirty &= ~(bits & ~kSfxDirtyStartPending);
        return 1;
    }

    // The reverse of the position step in setSfxOpt(): whole frames to bytes, then bytes to the
    // sample's own positions. Returns -1 when the slot has no sample or its packet has no size.
    float getSfxPlaybackPos(const int32_t slotIndex) override {
        const SfxSlot& slot = *sfxSlot(slotIndex);
        const int32_t v = slot.voice;
        if (v < 1 || v > kMaxHwVoices || mVoices[v].buffer == nullptr) {
            FATAL_ERROR("DirectSoundDevice::getSfxPlaybackPos - invalid handle");
        }
        if (slot.sample == nullptr) {
            return -1.0f;
        }
        const HwSampleBuffer& entry = mSamples[mVoices[v].sample];
        const int32_t cursor = static_cast<int32_t>(std::floor(mVoices[v].buffer->position)) *
                               entry.bytesPerFrame256 / 256;
        int32_t packetFrames = 1;
        int32_t packetBytes = 0;
        getSamplePacket(slot.sample->info, &packetFrames, &packetBytes);
        return packetBytes > 0 ? static_cast<float>(static_cast<double>(cursor) * packetFrames / packetBytes)
                               : -1.0f;
    }

    int32_t startSfx(const int32_t slotIndex) override {
        SfxSlot& slot = *sfxSlot(slotIndex);
        const int32_t v = slot.voice;
        if (v < 1 || v > kMaxHwVoices || mVoices[v].buffer == nullptr) {
            FATAL_ERROR("DirectSoundDevice::startSfx - invalid handle: %d", v);
        }
        // Sends every setting, the play position included, before the voice is heard, so nothing
        // is left over from an earlier use of the buffer.
        if (setSfxOpt(slotIndex, 0xFFFFFFFFu) == 0) {
            return 0;
        }
        if (slot.sample == nullptr) {
            FATAL_ERROR("DirectSoundDevice::startSfx - no sample??");
        }
        const SfxSample& sample = *slot.sample;
        // mixVoice() can only repeat the whole buffer, so several loop regions or a loop starting
        // later than 0 cannot be played.
        if (sample.info.numLoopRegions > 1 || sample.info.loopStart[0] > 0) {
            FATAL_ERROR("DirectSoundDevice::startSfx - exotic jump sequences not allowed for hardware mixed sounds");
        }
        SVoiceBuffer& buffer = *mVoices[v].buffer;
        // Loops for a loop from 0, for the loop flag, and also when the buffer's length differs
        // from the sample's, where reaching the buffer's end is not the end of the sound.
        buffer.looping = sample.info.loopStart[0] == 0 || sample.bufferLength != sample.info.length ||
                         (slot.options.flags & SFX_LOOP) != 0;
        // Set before startAtCursor(), which may already mix a short sound to its end and clear it
        // again.
        buffer.playing = true;
        slot.dirty &= ~kSfxDirtyStartPending;
        startAtCursor(mVoices[v]);
        return 1;
    }

    int32_t isSfxPlaying(const int32_t slotIndex) override {
        const SfxSlot* const slot = sfxSlot(slotIndex);
        const int32_t v = slot != nullptr ? slot->voice : 0;
        if (v < 1 || v > kMaxHwVoices || mVoices[v].buffer == nullptr) {
            return 0;
        }
        // Drops to 0 by itself when mixVoice() reaches the end of a voice that does not loop.
        return mVoices[v].buffer->playing ? 1 : 0;
    }

    // Mixes every playing voice into frames of the output format.
    void mixVoices(uint8_t* const out, const int32_t frames, const int32_t bits, const int32_t channels,
                   const int32_t rate) {
        // Voices add to this, so it has to start at zero. It holds left and right for each frame,
        // whatever the output's channel count.
        mAccumulator.assign(static_cast<size_t>(frames) * 2, 0.0f);
        for (int32_t v = 1; v <= kMaxHwVoices; ++v) {
            if (mVoices[v].buffer != nullptr && mVoices[v].buffer->playing) {
                mixVoice(mVoices[v], frames, rate);
            }
        }
        storeAccumulator(out, frames, bits, channels);
    }

    float distanceFactor() const { return mDistanceFactor; }
    int32_t reverbEnvironment() const { return mReverbEnvironment; }

private:
    // The accumulated (left, right) pairs as frames of the output format.
    void storeAccumulator(uint8_t* const out, const int32_t frames, const int32_t bits, const int32_t channels) {
        const int32_t bytes = bits / 8;
        for (int32_t f = 0; f < frames; ++f) {
            const float left = mAccumulator[static_cast<size_t>(f) * 2];
            const float right = mAccumulator[static_cast<size_t>(f) * 2 + 1];
            uint8_t* const frame = out + static_cast<size_t>(f) * bytes * channels;
            // Mono takes the average of both sides, so equal left and right keep their level.
            if (channels == 1) {
                storeSample(frame, bits, (left + right) * 0.5f);
                continue;
            }
            storeSample(frame, bits, left);
            storeSample(frame + bytes, bits, right);
            // Voices are mixed in stereo; further channels get silence.
            for (int32_t c = 2; c < channels; ++c) {
                storeSample(frame + c * bytes, bits, 0.0f);
            }
        }
    }

    // Keeps the unclamped mix of frames written at a ring frame, so that a voice started later
    // can be added to them.
    void keepMixed(const int32_t at, const int32_t frames) {
        // In frames. The range may cross the end of the ring, so each frame's place is wrapped on
        // its own.
        const int32_t ring = kSegments * mSegmentSamples;
        if (static_cast<int32_t>(mRingMix.size()) != ring * 2) {
            mRingMix.assign(static_cast<size_t>(ring) * 2, 0.0f);
        }
        for (int32_t f = 0; f < frames; ++f) {
            const size_t to = static_cast<size_t>((at + f) % ring) * 2;
            mRingMix[to] = mAccumulator[static_cast<size_t>(f) * 2];
            mRingMix[to + 1] = mAccumulator[static_cast<size_t>(f) * 2 + 1];
        }
    }

    // A voice starts where the player reads next, not behind the frames already mixed ahead: it
    // is added to everything from the play cursor up to the next segment to fill, and the
    // segments mixed later carry it on from there.
    void startAtCursor(HwVoice& voice) {
        // Only for a running ring in voice mode. Otherwise the voice simply joins in when
        // mixVoices() is next called.
        if (!mStream || mOutput == nullptr || soundEngine().hwMixingLevel < 1 || mSegmentSamples <= 0 ||
            static_cast<int32_t>(mRingMix.size()) != kSegments * mSegmentSamples * 2) {
            return;
        }
        const int32_t frameBytes = mFormat.bits / 8 * mFormat.channels;
        const int32_t ring = kSegments * mSegmentSamples;
        const int32_t cursor = (mOutput->cursor() / frameBytes) % ring;
        // Frames from the play cursor to the next segment to fill, around the ring. With segments
        // of 1024 frames, next segment 2 and the cursor at 3000, that is (2048 - 3000 + 8192) %
        // 8192 = 7240.
        int32_t ahead = (mNextSegment * mSegmentSamples - cursor + ring) % ring;
        // Zero means the next segment to fill starts right at the cursor, so the whole ring is
        // already mixed ahead.
        if (ahead == 0) {
            ahead = ring;
        }
        mAccumulator.resize(static_cast<size_t>(ahead) * 2);
        // Takes the stored mix as the starting point, so voices already playing are kept and not
        // mixed a second time, which would advance them twice.
        for (int32_t f = 0; f < ahead; ++f) {
            const size_t from = static_cast<size_t>((cursor + f) % ring) * 2;
            mAccumulator[static_cast<size_t>(f) * 2] = mRingMix[from];
            mAccumulator[static_cast<size_t>(f) * 2 + 1] = mRingMix[from + 1];
        }
        // Also moves the voice's position on by these frames, which is where the next filled
        // segment continues it.
        mixVoice(voice, ahead, mFormat.rate);
        // Stored back unclamped, so another voice started a moment later is added to a mix that
        // includes this one.
        keepMixed(cursor, ahead);
        mInsert.resize(static_cast<size_t>(ahead) * frameBytes);
        storeAccumulator(mInsert.data(), ahead, mFormat.bits, mFormat.channels);
        // Handed over in one piece although it may cross the end of the ring, so it relies on
        // write() wrapping there.
        mOutput->write(cursor * frameBytes, mInsert.data(), ahead * frameBytes);
    }

    static void set3(float* v, const float x, const float y, const float z) {
        v[0] = x;
        v[1] = y;
        v[2] = z;
    }

    static void copy3(float* v, const float* from) { set3(v, from[0], from[1], from[2]); }

    // A difference of one unit does not count as a change: after 500, 501 is ignored and 502 is
    // sent.
    static bool differs(const int32_t value, const int32_t last) { return value - last > 1 || last - value > 1; }

    // The last value is updated only when one is sent, so a slow drift adds up and gets through
    // once it exceeds one unit.
    void sendVolume(HwVoice& voice, const int32_t value, const bool full) {
        if (full || differs(value, voice.lastVolume)) {
            voice.buffer->volume = value;
            voice.lastVolume = value;
        }
    }

    void sendPan(HwVoice& voice, const int32_t value, const bool full) {
        if (full || differs(value, voice.lastPan)) {
            voice.buffer->pan = value;
            voice.lastPan = value;
        }
    }

    void sendFrequency(HwVoice& voice, const int32_t value, const bool full) {
        if (full || differs(value, voice.lastFrequency)) {
            voice.buffer->frequency = value;
            voice.lastFrequency = value;
        }
    }

    void stopVoices() {
        for (int32_t v = 0; v <= kMaxHwVoices; ++v) {
            freeHwVoice(v);
        }
    }

    // Gain, pan and frequency factor of a placed voice, from the committed listener.
    void place(const SVoiceBuffer& buffer, float* gain, int32_t* pan, double* doppler) const {
        *gain = 1.0f;
        *pan = 0;
        *doppler = 1.0;
        const S3DVoice& p = buffer.current3D;
        // Not placed: the neutral values set above stand.
        if (p.mode == 2) {
            return;
        }
        const SListener3D& l = mListenerCurrent;
        const float d[3] = {p.pos[0] - l.pos[0], p.pos[1] - l.pos[1], p.pos[2] - l.pos[2]};
        const float distance = std::sqrt(dot3(d, d));
        // The distance is held between minDist and maxDist. With 10 and 100, a voice at 5 has gain
        // 1, at 40 it has 0.25, and at 500 it stays at 0.1.
        float r = distance < p.minDist ? p.minDist : distance;
        r = r > p.maxDist ? p.maxDist : r;
        if (r > 0.0f && p.minDist > 0.0f) {
            *gain = p.minDist / r;
        }
        // A voice exactly at the listener has no direction, so pan and doppler stay neutral; the
        // gain is already set. The test also catches NaN and infinite distances.
        if (!(distance > 0.0f) || !std::isfinite(distance)) {
            return;
        }
        const float u[3] = {d[0] / distance, d[1] / distance, d[2] / distance};
        // The listener's right hand: top x front.
        float right[3] = {l.top[1] * l.front[2] - l.top[2] * l.front[1], l.top[2] * l.front[0] - l.top[0] * l.front[2],
                          l.top[0] * l.front[1] - l.top[1] * l.front[0]};
        // The axes need not be unit length, so the projection is divided by this. If top and front
        // are parallel it is zero and the pan stays centred.
        const float length = std::sqrt(dot3(right, right));
        if (length > 0.0f) {
            // From -1 at the far left to 1 at the far right. The squares of the two gains add up
            // to 1: straight ahead gives 0.707 on both sides, fully right gives 0 and 1. The clamp
            // keeps rounding errors from putting a negative number under the root.
            float x = dot3(u, right) / length;
            x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
            *pan = gainsToPan(std::sqrt((1.0f - x) * 0.5f), std::sqrt((1.0f + x) * 0.5f));
        }
        if (mDistanceFactor > 0.0f) {
            // The speed of sound in game units per second, to match the velocities.
            const double c = kSpeedOfSoundMetres / mDistanceFactor;
            const double listenerTowards = dot3(l.vel, u);
            const double sourceAway = dot3(p.vel, u);
            // A listener moving towards the voice raises the pitch and a voice moving away lowers
            // it. With c at 343.3, a voice receding at 34.33 gives 343.3 / 377.63, about 0.91.
            double f = (c + listenerTowards) / (c + sourceAway);
            // Velocities close to or above the speed of sound would give huge or negative factors,
            // so the result is held between 0.25 and 4, and 0 / 0 counts as no shift.
            f = !(f == f) ? 1.0 : (f < 0.25 ? 0.25 : (f > 4.0 ? 4.0 : f));
            *doppler = f;
        }
    }

    // Adds one voice to the accumulator and moves its position on. The caller must have sized the
    // accumulator for the given frames and put the earlier mix, or silence, into it.
    void mixVoice(HwVoice& voice, const int32_t frames, const int32_t rate) {
        SVoiceBuffer& buffer = *voice.buffer;
        const HwSampleBuffer& entry = mSamples[voice.sample];
        const int32_t frameBytes = entry.bytesPerFrame256 / 256;
        // A buffer without one whole frame would make the length zero and give the loop nothing to
        // read, so the voice just ends.
        if (frameBytes < 1 || entry.bufferSize < frameBytes) {
            buffer.playing = false;
            return;
        }
        const int64_t length = entry.bufferSize / frameBytes;
        float gain = millibelsToGain(buffer.volume);
        int32_t pan = buffer.pan;
        double doppler = 1.0;
        if (voice.has3D) {
            float distanceGain = 1.0f;
            // For a placed voice, the pan from the listener replaces the one kept in the buffer,
            // while the distance gain multiplies the volume.
            place(buffer, &distanceGain, &pan, &doppler);
            gain *= distanceGain;
        }
        // Pan only lowers the far side: a pan of 600 leaves the right side alone and brings the
        // left to about half.
        const float leftGain = gain * (pan > 0 ? millibelsToGain(-pan) : 1.0f);
        const float rightGain = gain * (pan < 0 ? millibelsToGain(pan) : 1.0f);
        // Sample frames per output frame. A 22050 Hz voice on a 44100 Hz output steps by 0.5, so
        // each sample frame is used twice.
        const double step = static_cast<double>(buffer.frequency) * doppler / rate;
        const uint8_t* const data = entry.data.data();
        const bool stereo = entry.channels == 2;
        const bool eightBit = entry.bits == 8;
        double position = buffer.position;
        for (int32_t f = 0; f < frames; ++f) {
            // The fraction is cut off and the frame read as it is, without interpolation.
            int64_t i = static_cast<int64_t>(position);
            if (i >= length) {
                if (!buffer.looping) {
                    buffer.playing = false;
                    // Parked at the end. The frames left in the accumulator keep what the other
                    // voices put there.
                    position = static_cast<double>(length);
                    break;
                }
                // Keeps the fraction, so a loop does not drift: in a buffer of 100 frames, 100.5
                // continues at 0.5. It also copes with a step longer than the whole buffer.
                position = std::fmod(position, static_cast<double>(length));
                i = static_cast<int64_t>(position);
            }
            float left = 0.0f;
            float right = 0.0f;
            const uint8_t* const at = data + i * frameBytes;
            if (eightBit) {
                // Centres the unsigned sample and brings it to the 16-bit scale: 200 becomes 72 *
                // 256 = 18432.
                left = static_cast<float>((at[0] - 128) * 256);
                right = stereo ? static_cast<float>((at[1] - 128) * 256) : left;
            } else {
                // Joined low byte first; the cast to int16_t restores the sign, so FF FF reads as
                // -1.
                left = static_cast<float>(static_cast<int16_t>(at[0] | at[1] << 8));
                right = stereo ? static_cast<float>(static_cast<int16_t>(at[2] | at[3] << 8)) : left;
            }
            mAccumulator[static_cast<size_t>(f) * 2] += left * leftGain;
            mAccumulator[static_cast<size_t>(f) * 2 + 1] += right * rightGain;
            position += step;
        }
        buffer.position = position;
    }

    // Produces the next segment, from the voices or from the engine's mix, writes it to the ring
    // and moves the index on. Returns false without a stream, which ends the loops in start() and
    // update().
    bool fillStreamSegment() {
        if (!mStream || mOutput == nullptr) {
            return false;
        }
        // Starts as silence in the output format.
        mStaging.assign(mSegmentBytes, mFormat.bits == 8 ? 0x80 : 0x00);
        if (soundEngine().hwMixingLevel >= 1) {
            mixVoices(mStaging.data(), mSegmentSamples, mFormat.bits, mFormat.channels, mFormat.rate);
            // Must run before mNextSegment moves on, so that the stored mix lies at the same ring
            // frames as the bytes written below.
            keepMixed(mNextSegment * mSegmentSamples, mSegmentSamples);
        } else {
            uint8_t* channels[kMaxOutputChannels];
            for (int32_t k = 0; k < mFormat.channels; ++k) {
                // Channels are interleaved: each pointer starts at its channel's first sample and
                // the last argument is the stride. For 16-bit stereo the offsets are 0 and 2 and
                // the stride is 4.
                channels[k] = mStaging.data() + k * (mFormat.bits / 8);
            }
            pollSfx(channels, mFormat.bits, mFormat.channels, mFormat.rate, mSegmentSamples,
                    mFormat.bits / 8 * mFormat.channels);
        }
        mOutput->write(mNextSegment * mSegmentBytes, mStaging.data(), mSegmentBytes);
        mNextSegment = (mNextSegment + 1) % kSegments;
        return true;
    }

    // The output in use, either mOwned or the one given to setAudioDeviceOutput(). Not null means
    // the device is open.
    plat::audio::Output* mOutput = nullptr;
    std::unique_ptr<plat::audio::Output> mOwned;
    bool mAudioStarted = false;
    bool mStream = false;
    bool mKeepInBackground = false;
    bool mListener = false;
    bool mPropertySet = false;
    int32_t mIndex = 0;
    plat::audio::Format mFormat;
    // Frames in a segment, not single channel values.
    int32_t mSegmentSamples = 0;
    int32_t mSegmentBytes = 0;
    // The segment to be written next, from 0 to 7.
    int32_t mNextSegment = 0;
    std::vector<uint8_t> mStaging;
    // Scratch shared by the mixing functions. mixVoices() and startAtCursor() size it;
    // storeAccumulator() and keepMixed() read what was mixed last.
    std::vector<float> mAccumulator;
    // The unclamped (left, right) mix of every ring frame, and the bytes of a started voice.
    std::vector<float> mRingMix;
    std::vector<uint8_t> mInsert;
    // Indexed by handle, so entry 0 stays unused, here and in mVoices.
    HwSampleBuffer mSamples[kMaxHwSamples + 1];
    HwVoice mVoices[kMaxHwVoices + 1];
    SListener3D mListenerPending;
    SListener3D mListenerCurrent;
    float mDistanceFactor = 1.0f;
    int32_t mReverbEnvironment = -1;
};

// The single device of this kind. openAudioSoundDevice() hands out its address, so callers must
// not delete it.
AudioSoundDevice gDevice;

}  // namespace

// Describes one output. Returns 0 for an index outside the list and leaves info as it was.
int32_t getAudioSoundDeviceInfo(const int32_t index, SoundDeviceInfo* const info) {
    enumerate();
    if (index < 0 || index >= gRecordCount) {
        return 0;
    }
    const SAudioRecord& r = gRecords[index];
    std::memset(info, 0, sizeof(*info));
    info->kind = 1;
    info->index = index;
    info->hwMixingLevel = r.hwMixingLevel;
    info->reserved = 0;
    info->isDefault = r.noGuid;
    info->emulated = r.emulated;
    // The translation is used only when its conversions match the key's (one %s).
    std::snprintf(info->name, sizeof(info->name), translateFormat("Audio: %s"), r.description);
    return 1;
}

// Opens the given output on the shared device. Whatever was open before is stopped and closed
// first, even if the new index turns out to be invalid. The caller still has to set the mode and
// start it.
SoundDevice* openAudioSoundDevice(const int32_t index) {
    // The thread ends before closeOutput() frees the voices and samples it works on. If stop()
    // reports 0, nothing new is opened.
    const int32_t stopped = gDevice.stop();
    gDevice.closeOutput();
    if (stopped == 0) {
        return nullptr;
    }
    enumerate();
    if (index < 0 || index >= gRecordCount) {
        return nullptr;
    }
    if (!gDevice.openOutput(index)) {
        // Undoes a half-finished opening, so isOpen() does not report a device that failed.
        gDevice.closeOutput();
        return nullptr;
    }
    return &gDevice;
}

void setKeepSoundInBackground(const bool keep) {
    gKeepInBackground = keep;
}

bool getKeepSoundInBackground() {
    return gKeepInBackground;
}

// Takes effect at the next openAudioSoundDevice(); null goes back to an SDL output. The object
// stays the caller's and must outlive its use by the device.
void setAudioDeviceOutput(plat::audio::Output* const output) {
    gTestOutput = output;
}

float getAudioDeviceDistanceFactor() {
    return gDevice.distanceFactor();
}

int32_t getAudioDeviceReverbEnvironment() {
    return gDevice.reverbEnvironment();
}

// Mixes straight into the caller's memory, without the ring. It moves the voices on just as the
// stream does, so two calls in a row give successive stretches of sound.
void mixAudioDeviceVoices(uint8_t* const out, const int32_t frames, const int32_t bits, const int32_t channels,
                          const int32_t rate) {
    gDevice.mixVoices(out, frames, bits, channels, rate);
}
