#include "sound/sndmain.h"

#include "platform/audio.h"
#include "platform/thread.h"
#include "support/newmsg.h"
#include "wincore/winrun.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kMaxAudioRecords = 12;
constexpr int32_t kSegments = 8;

struct SAudioRecord {
    int32_t noGuid;
    char description[256];
    int32_t emulated;
    int32_t hwMixingLevel;
};

SAudioRecord gRecords[kMaxAudioRecords];
int32_t gRecordCount = -1;
bool gKeepInBackground = false;
plat::audio::Output* gTestOutput = nullptr;

void reportFailure(const char* step) {
    soundError("Unable to %s.  (%s)", step, plat::audio::lastError().c_str());
}

void enumerate() {
    if (gRecordCount >= 0) {
        return;
    }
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
        std::snprintf(r.description, sizeof(r.description), "%s", name.c_str());
        // Everything is mixed here; the output has no memory of its own.
        r.emulated = 0;
        r.hwMixingLevel = 0;
        soundLog("SOUND: No onboard RAM detected.  Forcing samples to load in system memory.\n");
        ++gRecordCount;
    }
}

// Plays the engine's mix from a ring of 8 segments; the mix runs 7 to 8 segments ahead.
class AudioSoundDevice : public SoundDevice {
public:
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
            mAudioStarted = true;
            mOwned = plat::audio::makeSdlOutput();
            mOutput = mOwned.get();
        }
        return true;
    }

    void closeOutput() {
        if (mOutput != nullptr) {
            mOutput->close();
        }
        mOutput = nullptr;
        mOwned.reset();
        if (mAudioStarted) {
            plat::audio::stop();
            mAudioStarted = false;
        }
        mStream = false;
    }

    bool isOpen() const { return mOutput != nullptr; }

    int32_t close() override {
        const int32_t stopped = stop();
        closeOutput();
        return stopped;
    }

    int32_t start() override {
        float interval = 0.1f;
        if (mStream) {
            mNextSegment = 0;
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
        mOutput->setCursor(0);
        mOutput->pause(false);
        return 1;
    }

    int32_t stop() override {
        // The polling thread ends first, so no round runs while the output stops.
        const int32_t ended = killSoundThread();
        if (mOutput != nullptr && mOutput->isOpen()) {
            mOutput->pause(true);
        }
        return ended;
    }

    int32_t setOutputMode(const int32_t bits, const int32_t channels, const int32_t hz,
                          int32_t* const segmentSamples) override {
        mStream = false;
        if (mOutput == nullptr) {
            return 0;
        }
        if ((bits != 8 && bits != 16) || channels < 1 || channels > kMaxOutputChannels || hz <= 0) {
            return 0;
        }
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
        mFormat = mOutput->format();
        mSegmentSamples = samples;
        mSegmentBytes = mFormat.bits / 8 * samples * mFormat.channels;
        mStream = true;
        if (segmentSamples != nullptr) {
            *segmentSamples = samples;
        }
        return 1;
    }

    int32_t update() override {
        if (!mStream || mOutput == nullptr) {
            return 0;
        }
        // As a focused window's sound would: silent in the background unless asked to keep on. The
        // window state belongs to the main thread, whose poll runs every frame.
        if (plat::thread::isMainThread()) {
            mOutput->setSilent(!mKeepInBackground && appActive == 0);
        }
        int32_t playing = mOutput->cursor() / mSegmentBytes;
        playing = playing < 0 ? 0 : (playing > kSegments - 1 ? kSegments - 1 : playing);
        while (mNextSegment != playing) {
            if (!fillStreamSegment()) {
                return 0;
            }
        }
        return 1;
    }

    int32_t getHwMixingLevel() override { return 0; }

    int32_t segmentSamples() const { return mSegmentSamples; }

private:
    bool fillStreamSegment() {
        if (!mStream || mOutput == nullptr) {
            return false;
        }
        mStaging.assign(mSegmentBytes, mFormat.bits == 8 ? 0x80 : 0x00);
        uint8_t* channels[kMaxOutputChannels];
        for (int32_t k = 0; k < mFormat.channels; ++k) {
            channels[k] = mStaging.data() + k * (mFormat.bits / 8);
        }
        pollSfx(channels, mFormat.bits, mFormat.channels, mFormat.rate, mSegmentSamples,
                mFormat.bits / 8 * mFormat.channels);
        mOutput->write(mNextSegment * mSegmentBytes, mStaging.data(), mSegmentBytes);
        mNextSegment = (mNextSegment + 1) % kSegments;
        return true;
    }

    plat::audio::Output* mOutput = nullptr;
    std::unique_ptr<plat::audio::Output> mOwned;
    bool mAudioStarted = false;
    bool mStream = false;
    bool mKeepInBackground = false;
    int32_t mIndex = 0;
    plat::audio::Format mFormat;
    int32_t mSegmentSamples = 0;
    int32_t mSegmentBytes = 0;
    int32_t mNextSegment = 0;
    std::vector<uint8_t> mStaging;
};

AudioSoundDevice gDevice;

}  // namespace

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

SoundDevice* openAudioSoundDevice(const int32_t index) {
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

void setAudioDeviceOutput(plat::audio::Output* const output) {
    gTestOutput = output;
}
