// The audio device mixing its own voices: levels, placement, volume, Doppler and buffers.
#include "sound/sndmain.h"

#include "TestFolder.h"
#include "platform/audio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string gLog;

void collect(const char* text) {
    gLog += text;
}

struct SLock {
    SLock() { lockSound(); }
    ~SLock() { unlockSound(); }
};

const int16_t kTone[4] = {1000, -2000, 3000, 16384};

// The audio device mixing its own voices on the null output, 22050 Hz stereo 16-bit; the test
// drives every round (the polling thread is stopped).
class SoundVoices : public ::testing::Test {
protected:
    void open(const int32_t accel) {
        gLog.clear();
        setSoundLogSink(collect);
        closeSoundDevice();
        resetSampleCache();
        resetNextSfxOptions();
        assignNextSfxFlags(0);
        setSoundDeviceProvider(nullptr);
        setAudioDeviceOutput(&mNull);
        enableHwSoundMixing(accel);
        setMaxSwSoundLatency(0.5f);
        setSfxUnits(1.0f);
        ASSERT_EQ(openSoundDevice(), 1);
        ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
        ASSERT_EQ(startSoundOutput(), 1) << gLog;
        killSoundThread();
        {
            SLock hold;
            resetSfxListener();
        }
    }
    void TearDown() override {
        stopSoundOutput();
        closeSoundDevice();
        resetSampleCache();
        resetNextSfxOptions();
        assignNextSfxFlags(0);
        enableHwSoundMixing(1);
        setSoundDeviceProvider(nullptr);
        setAudioDeviceOutput(nullptr);
        setSoundLogSink(nullptr);
    }

    void makeTone() {
        SampleInfo s;
        std::snprintf(s.name, sizeof(s.name), "tone");
        s.type = 1;
        s.bits = 16;
        s.channels = 1;
        s.rate = 22050;
        s.length = 4;
        ASSERT_EQ(createUserSample(s), 1) << gLog;
        uint8_t* const data = lockSample("tone", 0, 4);
        ASSERT_NE(data, nullptr);
        std::memcpy(data, kTone, sizeof(kTone));
        unlockSample("tone");
    }

    // Plays the 8 segments filled at start, then one segment of the voices: its frames as
    // (left, right) pairs.
    std::vector<int16_t> playFromStart() {
        pollSound();
        mNull.clearPlayed();
        for (int32_t i = 0; i < 9; ++i) {
            {
                SLock hold;
                mNull.advance(kSegmentBytes);
            }
            pollSound();
        }
        const std::vector<uint8_t>& bytes = mNull.played();
        std::vector<int16_t> values;
        for (size_t i = 8 * kSegmentBytes; i + 1 < bytes.size(); i += 2) {
            values.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
        }
        return values;
    }

    // 0.5 s x 22050 / 8 = 1378, rounded up to 1392 frames of 4 bytes.
    static constexpr int32_t kSegmentBytes = 1392 * 4;
    plat::audio::NullOutput mNull;
};

TEST_F(SoundVoices, LevelFollowsAccelEnabledAndRecordsSayLevelTwo) {
    const int32_t expected[3] = {0, 1, 2};
    for (int32_t accel = 0; accel < 3; ++accel) {
        open(accel);
        EXPECT_EQ(getHwSoundMixingLevel(), expected[accel]) << accel;
        EXPECT_EQ(hasMixBuffers(), accel == 0) << "voices leave the engine nothing to mix";
        SoundDeviceInfo info{};
        getSoundDeviceInfo(0, &info);
        EXPECT_EQ(info.hwMixingLevel, 2);
        EXPECT_EQ(info.emulated, 0);
        // Only a device with a listener takes units: metres per world unit.
        setSfxUnits(1.0f);
        EXPECT_FLOAT_EQ(getAudioDeviceDistanceFactor(), accel == 2 ? 0.3048f : 1.0f);
        stopSoundOutput();
    }
}

// Hand-computed voices: volume 10^(mB / 2000), the far side lowered by the pan in hundredths of
// a decibel, the nearest earlier frame at the voice's frequency.
TEST_F(SoundVoices, LevelOneVoicesGiveHandComputedSamples) {
    struct SCase {
        const char* label;
        float vol, freq;
        bool spatial;
        std::vector<int16_t> left, right;  // one period
    };
    const SCase cases[] = {
        // 0.5 is -603 mB: a gain of 0.499459.
        {"half volume", 0.5f, 1.0f, false, {499, -999, 1498, 8183}, {499, -999, 1498, 8183}},
        // 11025 Hz plays each frame twice.
        {"half frequency",
         1.0f,
         0.5f,
         false,
         {1000, 1000, -2000, -2000, 3000, 3000, 16384, 16384},
         {1000, 1000, -2000, -2000, 3000, 3000, 16384, 16384}},
        // At (10, 0, 0) the ears are 10.5 and 9.5 away: gains 1.905 and 2.105, volume 0 mB,
        // pan floor(2000 log10(2.105 / 1.905)) = 86, the left at 10^(-86 / 2000) = 0.905733.
        {"placed right", 1.0f, 1.0f, true, {906, -1811, 2717, 14840}, {1000, -2000, 3000, 16384}},
    };
    for (const SCase& c : cases) {
        open(1);
        makeTone();
        setNextSfxVolume(c.vol);
        setNextSfxFreq(c.freq);
        assignNextSfxFlags(SFX_LOOP | (c.spatial ? 0u : SFX_NON_SPATIALIZED));
        setNextSfxPos(10.0f, 0.0f, 0.0f);
        const uint32_t handle = startSfx("tone");
        ASSERT_NE(handle, 0u) << c.label << gLog;
        const std::vector<int16_t> out = playFromStart();
        ASSERT_EQ(out.size(), static_cast<size_t>(1392 * 2)) << c.label;
        for (size_t f = 0; f < 1392; ++f) {
            ASSERT_EQ(out[2 * f], c.left[f % c.left.size()]) << c.label << " left, frame " << f;
            ASSERT_EQ(out[2 * f + 1], c.right[f % c.right.size()]) << c.label << " right, frame " << f;
        }
        EXPECT_EQ(isSfxPlaying(handle), 1) << c.label;
        resetNextSfxOptions();
        stopSoundOutput();
    }
}

// A voice starts where the player reads next, though 8 segments of mix lie ahead of it, and a
// voice that plays once is heard once.
TEST_F(SoundVoices, PlayOnceVoiceStartsAtThePlayCursorAndStopsAtItsEnd) {
    open(1);
    makeTone();
    for (const int32_t playedBefore : {0, 1000}) {
        {
            SLock hold;
            mNull.advance(playedBefore * 4);
        }
        pollSound();
        mNull.clearPlayed();
        assignNextSfxFlags(SFX_NON_SPATIALIZED);
        const uint32_t handle = startSfx("tone");
        ASSERT_NE(handle, 0u) << gLog;
        pollSound();
        for (int32_t i = 0; i < 9; ++i) {
            {
                SLock hold;
                mNull.advance(kSegmentBytes);
            }
            pollSound();
        }
        const std::vector<uint8_t>& bytes = mNull.played();
        ASSERT_EQ(bytes.size(), static_cast<size_t>(9 * kSegmentBytes));
        for (size_t f = 0; f < bytes.size() / 4; ++f) {
            const int16_t expected = f < 4 ? kTone[f] : 0;
            for (int32_t c = 0; c < 2; ++c) {
                const size_t at = f * 4 + c * 2;
                ASSERT_EQ(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8), expected)
                    << "after " << playedBefore << " frames, frame " << f << " channel " << c;
            }
        }
        EXPECT_EQ(isSfxPlaying(handle), 0) << "the stopped voice ends its sound";
    }
    EXPECT_THAT(gLog, Not(HasSubstr("**ERROR**")));
}

// The device places the voice: gain reference / distance, pan from the direction seen from the
// listener (right = top x front).
TEST_F(SoundVoices, LevelTwoVoicesArePlacedByTheDevice) {
    struct SCase {
        const char* label;
        float x, z;
        std::vector<int16_t> left, right;
    };
    const SCase cases[] = {
        // 40 ahead at reference 20: half the gain, centred.
        {"ahead", 0.0f, 40.0f, {500, -1000, 1500, 8192}, {500, -1000, 1500, 8192}},
        // 30 to the right: two thirds, the left side 100 dB down.
        {"right", 30.0f, 0.0f, {0, 0, 0, 0}, {667, -1333, 2000, 10923}},
    };
    for (const SCase& c : cases) {
        open(2);
        makeTone();
        assignNextSfxFlags(SFX_LOOP);
        setNextSfxPos(c.x, 0.0f, c.z);
        const uint32_t handle = startSfx("tone");
        ASSERT_NE(handle, 0u) << c.label << gLog;
        const std::vector<int16_t> out = playFromStart();
        ASSERT_EQ(out.size(), static_cast<size_t>(1392 * 2)) << c.label;
        for (size_t f = 0; f < 1392; ++f) {
            ASSERT_EQ(out[2 * f], c.left[f % 4]) << c.label << " left, frame " << f;
            ASSERT_EQ(out[2 * f + 1], c.right[f % 4]) << c.label << " right, frame " << f;
        }
        resetNextSfxOptions();
        stopSoundOutput();
    }
}

// A placed voice takes its channel's volume in its distances, so a later change of the channel's
// volume alone moves them as well: at half volume the reference is 10, the gain 10 / 40.
TEST_F(SoundVoices, LevelTwoChannelVolumeReachesPlacedVoices) {
    open(2);
    makeTone();
    assignNextSfxFlags(SFX_LOOP);
    setNextSfxPos(0.0f, 0.0f, 40.0f);
    ASSERT_NE(startSfx("tone"), 0u) << gLog;
    ASSERT_EQ(playFromStart()[0], 500);
    setSfxChannelVol(0, 0.5f);
    const std::vector<int16_t> out = playFromStart();
    setSfxChannelVol(0, 1.0f);
    const int16_t expected[4] = {250, -500, 750, 4096};
    for (size_t f = 0; f < 1392; ++f) {
        ASSERT_EQ(out[2 * f], expected[f % 4]) << "frame " << f;
    }
}

// A source closing in on the listener is raised in pitch once: by the engine when the device only
// plays voices, by the device alone when it places them (with its own speed of sound, 343.3 m/s
// at 0.3048 m a unit).
TEST_F(SoundVoices, ApproachingSoundIsShiftedOnceAtEitherLevel) {
    const float speed = 1116.4f / 3.0f;
    const double deviceSpeedOfSound = 343.3 / 0.3048;
    struct SCase {
        int32_t level;
        double pitch;
    };
    const SCase cases[] = {
        {1, (speed + 1116.4) / 1116.4},
        {2, deviceSpeedOfSound / (deviceSpeedOfSound - speed)},
    };
    for (const SCase& c : cases) {
        open(c.level);
        SampleInfo s;
        std::snprintf(s.name, sizeof(s.name), "long");
        s.type = 1;
        s.bits = 16;
        s.channels = 1;
        s.rate = 22050;
        s.length = 200000;
        ASSERT_EQ(createUserSample(s), 1) << gLog;
        assignNextSfxFlags(SFX_LOOP);
        setNextSfxPos(0.0f, 0.0f, 40.0f);
        setNextSfxVel(0.0f, 0.0f, -speed);
        const uint32_t handle = startSfx("long");
        ASSERT_NE(handle, 0u) << gLog;
        playFromStart();
        const float from = getSfxPlaybackPos(handle, 0);
        for (int32_t i = 0; i < 16; ++i) {
            {
                SLock hold;
                mNull.advance(kSegmentBytes);
            }
            pollSound();
        }
        const float to = getSfxPlaybackPos(handle, 0);
        EXPECT_NEAR((to - from) / (16.0 * 1392.0), c.pitch, 0.002) << "level " << c.level;
        resetNextSfxOptions();
        stopSoundOutput();
    }
}

TEST_F(SoundVoices, SampleBuffersLockInWholeThirtyTwoByteRuns) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    open(1);
    SoundDevice& device = *soundEngine().device;
    SampleInfo info;
    info.type = 1;
    info.bits = 16;
    info.channels = 2;
    info.rate = 22050;
    info.length = 2000;
    SLock hold;
    const int32_t s = device.allocateSample(info);
    ASSERT_GE(s, 1);
    uint8_t* const base = device.lockSample(s, 0, 2000, info);
    ASSERT_NE(base, nullptr);
    for (int32_t i = 0; i < 8000; ++i) {
        ASSERT_EQ(base[i], 0) << "a new buffer is silent, byte " << i;
    }
    std::memset(base, 0x55, 8000);
    EXPECT_EQ(device.unlockSample(s, 0, 0, info), 1);
    EXPECT_EQ(device.unlockSample(s, 0, 0, info), -1) << "nothing locked";
    // Bytes 4000..4400 lock 4000..4416; frame 1001 lies 4 bytes into the same run.
    EXPECT_EQ(device.lockSample(s, 1000, 100, info), base + 4000);
    EXPECT_EXIT(device.lockSample(s, 0, 1, info), ::testing::ExitedWithCode(1),
                HasSubstr("DirectSoundDevice::lockSample - already locked!"));
    device.unlockSample(s, 0, 0, info);
    EXPECT_EQ(device.lockSample(s, 1001, 100, info), base + 4004);
    device.unlockSample(s, 0, 0, info);
    // Near the end: bytes 7980..7988 lock 7968..8000; the tail is cleared from the first frame on,
    // the earlier frames in its run are kept.
    uint8_t* const tail = device.lockSample(s, 1995, 2, info);
    ASSERT_EQ(tail, base + 7980);
    for (int32_t i = 7960; i < 8000; ++i) {
        EXPECT_EQ(base[i], i >= 7980 ? 0 : 0x55) << "byte " << i;
    }
    device.unlockSample(s, 0, 0, info);
    // A range that ends before the last 32 bytes clears nothing.
    std::memset(base + 7900, 0x55, 100);
    ASSERT_EQ(device.lockSample(s, 1975, 1, info), base + 7900);
    for (int32_t i = 7900; i < 8000; ++i) {
        EXPECT_EQ(base[i], 0x55) << "byte " << i;
    }
    device.unlockSample(s, 0, 0, info);
    EXPECT_EQ(device.lockSample(0, 0, 1, info), nullptr);
    EXPECT_EXIT(device.unlockSample(257, 0, 0, info), ::testing::ExitedWithCode(1),
                HasSubstr("DirectSoundDevice::unlockSample - Can't unlock invalid handle: 257"));
    device.freeSample(s);
    device.freeSample(s);
    device.freeSample(0);
    EXPECT_EQ(device.lockSample(s, 0, 1, info), nullptr) << "freed";
}

TEST_F(SoundVoices, TablesRefuseWhatTheyCannotHold) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    open(1);
    SoundDevice& device = *soundEngine().device;
    SampleInfo info;
    info.type = 3;
    info.bits = 4;
    info.channels = 1;
    info.rate = 22050;
    info.length = 100;
    SLock hold;
    EXPECT_EQ(device.allocateSample(info), 0) << "4-bit type 3 is refused";
    EXPECT_THAT(gLog, HasSubstr("DirectSoundDevice::allocateSample - access failed"));
    info.type = 1;
    info.bits = 8;
    std::vector<int32_t> samples;
    for (int32_t i = 0; i < 256; ++i) {
        samples.push_back(device.allocateSample(info));
        ASSERT_EQ(samples.back(), i + 1);
    }
    EXPECT_EQ(device.allocateSample(info), 0) << "a 257th sample buffer";
    for (int32_t v = 1; v <= 30; ++v) {
        ASSERT_EQ(device.allocateSfx(samples[0]), v);
    }
    gLog.clear();
    EXPECT_EQ(device.allocateSfx(samples[1]), 0);
    EXPECT_EQ(gLog, "DirectSoundDevice::allocateSfx - no free buffers\n");
    EXPECT_EXIT(device.allocateSfx(0), ::testing::ExitedWithCode(1),
                HasSubstr("DirectSoundDevice::allocateSfx - Invalid sample handle: 0"));
    EXPECT_EXIT(device.startSfx(0), ::testing::ExitedWithCode(1),
                HasSubstr("DirectSoundDevice::startSfx - invalid handle: 0"));
    gLog.clear();
    device.killSfx(0);
    EXPECT_THAT(gLog, HasSubstr("DirectSoundDevice::killSfx - handle wasn't valid, call ignored"));
    EXPECT_EQ(device.isSfxPlaying(0), 0);
}

TEST_F(SoundVoices, ReverbRowIsKeptNeverResentAndChecked) {
    open(2);
    struct SStep {
        int32_t row;
        const char* line;  // "" nothing
        int32_t current;
    };
    setReverbEnvironment(3, 1.0f, 0);
    const SStep steps[] = {
        {5, "Environment 4 set\n", 5}, {5, "", 5}, {27, "", 5}, {-1, "", 5},
        {1, "Environment 0 set\n", 1}, {0, "Environment 0 set\n", 0},
    };
    for (const SStep& step : steps) {
        gLog.clear();
        setReverbEnvironment(step.row, 1.0f, 0);
        EXPECT_EQ(gLog, step.line) << step.row;
        EXPECT_EQ(getAudioDeviceReverbEnvironment(), step.current) << step.row;
    }
    stopSoundOutput();
    ASSERT_EQ(openSoundDevice(), 1);
    EXPECT_EQ(getAudioDeviceReverbEnvironment(), -1) << "an open forgets the row";
}

}  // namespace
