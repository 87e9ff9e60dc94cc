// Sound output: choosing the device, starting and stopping, formats, meters and refused opens.
#include "sound/sndmain.h"

#include "TestFolder.h"
#include "platform/audio.h"
#include "wincore/winrun.h"
#include "wincore/winsys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Holds what the engine has logged since the last clear. Several tests compare it as a whole
// string, so they clear it right before the call they check.
std::string gLog;

// Appends rather than replaces, so a message that arrives in pieces and one that arrives whole
// read the same in gLog.
void collect(const char* text) {
    gLog += text;
}

// Takes the sound lock for one scope. The destructor releases it, so an ASSERT that returns early
// from a test can't leave it held.
struct SLock {
    SLock() { lockSound(); }
    ~SLock() { unlockSound(); }
};

// A device that only plays a mix (operations 0 to 4) and logs what it is asked.
class CFakeDevice : public SoundDevice {
public:
    int32_t level = 0;
    // The three results can be set one by one, so a test can refuse a single operation while the
    // others succeed.
    int32_t stopResult = 1;
    int32_t startResult = 1;
    int32_t modeResult = 1;
    // Keeps the order of the requests, which the start test compares entry by entry.
    std::vector<std::string> calls;

    int32_t close() override { return log("close", 1); }
    int32_t start() override { return log("start", startResult); }
    int32_t stop() override { return log("stop", stopResult); }
    // Reports a block of 100, not a power of two, so that the engine's rounding shows: the start
    // test expects 128. The block is written even when modeResult refuses the mode.
    int32_t setOutputMode(int32_t bits, int32_t channels, int32_t hz, int32_t* block) override {
        *block = 100;
        return log("mode " + std::to_string(bits) + " " + std::to_string(channels) + " " + std::to_string(hz),
                   modeResult);
    }
    int32_t update() override { return log("update", 1); }
    // Not logged, so a query for the level doesn't disturb the expected list of calls.
    int32_t getHwMixingLevel() override { return level; }
    // The listener calls log only that they happened and in which order; their values are dropped.
    void setListenerPos(float, float, float) override { calls.push_back("listenerPos"); }
    void setListenerOrient(const float*) override { calls.push_back("listenerOrient"); }
    void setListenerVel(float, float, float) override { calls.push_back("listenerVel"); }
    // std::to_string prints six decimals, so a unit of 1 is logged as "units 1.000000".
    void setUnits(float units) override { calls.push_back("units " + std::to_string(units)); }
    void setReverbEnvironment(int32_t environment, float, int32_t) override {
        calls.push_back("reverb " + std::to_string(environment));
    }

private:
    // Logs before it answers, so a refused request appears in calls as well.
    int32_t log(const std::string& call, int32_t result) {
        calls.push_back(call);
        return result;
    }
};

// The rows that fakeInfo serves. A test that changes them calls forgetSoundDeviceList()
// afterwards, so that the next query works from the new rows.
std::vector<SoundDeviceInfo> gListed;
// One static object lent out by fakeOpen. It outlives each open and close, so tests can change its
// results while the engine is using it.
CFakeDevice gFake;

// Answers 0 and leaves info untouched for an index outside gListed.
int32_t fakeInfo(int32_t index, SoundDeviceInfo* info) {
    if (index < 0 || index >= static_cast<int32_t>(gListed.size())) {
        return 0;
    }
    *info = gListed[index];
    return 1;
}

// Ignores the index: whichever device is selected, the same fake opens.
SoundDevice* fakeOpen(int32_t) {
    return &gFake;
}

const SoundDeviceProvider kFakeProvider = {fakeInfo, fakeOpen};

// Takes index from the size of gListed at the time of the call. Rows pushed one after another onto
// an empty list get 0, 1, 2; rows built while the list stays empty all get 0.
SoundDeviceInfo listed(const char* name, int32_t kind, int32_t level, int32_t isDefault, int32_t emulated) {
    SoundDeviceInfo info{};
    std::snprintf(info.name, sizeof(info.name), "%s", name);
    info.kind = kind;
    info.index = static_cast<int32_t>(gListed.size());
    info.hwMixingLevel = level;
    info.isDefault = isDefault;
    info.emulated = emulated;
    return info;
}

// The sound engine's state is global, so each test begins from the same known state and hands back
// the defaults: one fake device, 16-bit stereo at 22050 Hz, device mixing allowed and 0.5 s of
// latency.
class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        setSoundLogSink(collect);
        setSoundMute(0);
        // Has to come before the settings below: changing hardware mixing is fatal while a device
        // is open, and changing the format or the latency is fatal while sound is active.
        closeSoundDevice();
        resetSampleCache();
        setSampleMemoryBudget(0x200000, 0x400000);
        // A fresh object drops the calls and the refused results left by an earlier test.
        gFake = CFakeDevice();
        gListed = {listed("Fake", 1, 0, 1, 0)};
        setSoundDeviceProvider(&kFakeProvider);
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs in another
        // format than it expects.
        ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
        enableHwSoundMixing(1);
        setMaxSwSoundLatency(0.5f);
        // Cleared a second time because the calls above may have logged.
        gLog.clear();
    }
    void TearDown() override {
        // Output stops and the device closes before the settings are restored, since
        // enableHwSoundMixing() ends the program while a device is open.
        stopSoundOutput();
        closeSoundDevice();
        enableHwSoundMixing(1);
        setSoundMute(0);
        setSoundDeviceProvider(nullptr);
        // Withdraws the pointer that SoundNullOutput hands over. Its mNull is a member of the
        // fixture and is destroyed after TearDown, so the engine must not keep the address.
        setAudioDeviceOutput(nullptr);
        setKeepSoundInBackground(false);
        setSoundLogSink(nullptr);
    }
};

TEST_F(SoundOutput, DefaultChoiceFollowsTheOrderOfRules) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    struct SCase {
        std::vector<SoundDeviceInfo> devices;
        int32_t expected;
    };
    // The list must be empty while the table is built, because listed() reads its size.
    gListed.clear();
    // In order: no devices give -1; a higher mixing level wins, even against the system default;
    // between two defaults the one that isn't emulated wins; without a default, again the one that
    // isn't emulated; between two emulated devices the one of kind 0 beats kind 1; and an emulated
    // default beats a device of kind 2 that is neither default nor emulated.
    const SCase cases[] = {
        {{}, -1},
        // Level 2 beats a level-1 system default.
        {{listed("a", 1, 1, 1, 0), listed("b", 1, 2, 0, 0)}, 1},
        {{listed("a", 1, 0, 0, 0), listed("b", 1, 1, 0, 0)}, 1},
        {{listed("a", 1, 0, 0, 0), listed("b", 1, 0, 1, 1), listed("c", 1, 0, 1, 0)}, 2},
        {{listed("a", 1, 0, 0, 1), listed("b", 1, 0, 0, 0)}, 1},
        {{listed("a", 1, 0, 0, 1), listed("b", 0, 0, 0, 1)}, 1},
        {{listed("a", 1, 0, 1, 1), listed("b", 2, 0, 0, 0)}, 0},
    };
    for (const SCase& c : cases) {
        gListed = c.devices;
        forgetSoundDeviceList();
        EXPECT_EQ(chooseDefaultSoundDevice(), c.expected) << c.devices.size();
        // Nothing has been chosen since the list was forgotten, so a negative index falls back to
        // the default. Further down the same call keeps an existing choice of 5.
        selectSoundDevice(-1);
        EXPECT_EQ(getSelectedSoundDevice(), c.expected);
    }
    // Nine devices: the list holds the first eight; an index outside it takes the default.
    gListed.clear();
    for (int32_t i = 0; i < 9; ++i) {
        gListed.push_back(listed(("dev" + std::to_string(i)).c_str(), 1, 0, 0, 0));
    }
    forgetSoundDeviceList();
    EXPECT_EQ(getNumSoundDevices(), 8);
    selectSoundDevice(5);
    EXPECT_EQ(getSelectedSoundDevice(), 5);
    selectSoundDevice(-1);
    EXPECT_EQ(getSelectedSoundDevice(), 5) << "a negative index keeps the choice";
    // 8 is the first index past the eight kept devices. The devices are alike, so the default is
    // 0, which also shows that the earlier choice of 5 was not kept.
    selectSoundDevice(8);
    EXPECT_EQ(getSelectedSoundDevice(), 0);
    SoundDeviceInfo info{};
    getSoundDeviceInfo(7, &info);
    EXPECT_STREQ(info.name, "dev7");
    // The name is matched without regard to case.
    EXPECT_TRUE(selectSoundDeviceByName("DEV3"));
    EXPECT_EQ(getSelectedSoundDevice(), 3);
    // The provider does have a "dev8", but it is the ninth device and fell off the list. A failed
    // search leaves the selection at 3.
    EXPECT_FALSE(selectSoundDeviceByName("dev8"));
    EXPECT_EQ(getSelectedSoundDevice(), 3);
    // EXPECT_EXIT runs the call in a child process, so the fatal exit doesn't end the test
    // program.
    EXPECT_EXIT(getSoundDeviceInfo(8, &info), ::testing::ExitedWithCode(1),
                HasSubstr("getSoundDeviceInfo - invalid index"));
}

// Takes one device through its states in turn: not open, open, active, refusing to stop, stopped,
// muted, refusing to start and refusing the mode. Each step relies on the state left by the one
// before.
TEST_F(SoundOutput, StartAndStopWriteTheirLinesAndMuteIsNotASuccess) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    EXPECT_EQ(startSoundOutput(), 0);
    EXPECT_EQ(gLog, "SOUND: Starting sound output...\nfailed - no device open\n");
    ASSERT_EQ(openSoundDevice(), 1);
    EXPECT_EQ(isSoundDeviceOpen(), 1);
    EXPECT_EQ(getHwSoundMixingLevel(), 0);
    // Set while output is stopped; the expected calls below show that the start passes it on to
    // the device.
    setReverbEnvironment(5, 0.5f, 2);
    EXPECT_STREQ(getReverbEnvironmentName(5), "???");
    // Drops what opening the device and setting the reverb logged, so that the list below holds
    // the start alone.
    gFake.calls.clear();
    gLog.clear();
    ASSERT_EQ(startSoundOutput(), 1);
    EXPECT_EQ(gLog, "SOUND: Starting sound output...\nSOUND: Started ok\n");
    // The mode comes first, then the listener, the units and the reverb, and "start" comes last,
    // so the device has its whole state before it runs.
    EXPECT_EQ(gFake.calls, (std::vector<std::string>{"mode 16 2 22050", "listenerPos", "listenerOrient",
                                                     "listenerVel", "units 1.000000", "reverb 5", "start"}));
    EXPECT_TRUE(hasMixBuffers());
    EXPECT_EQ(getMixBlockLength(), 128) << "the device's 100 samples, rounded up to a power of two";
    gLog.clear();
    // Starting twice is not an error: the answer is 1 and output stays active.
    EXPECT_EQ(startSoundOutput(), 1);
    EXPECT_EQ(gLog, "SOUND: Starting sound output...\nalready active\n");
    // These four refusals need the state reached here. The first two depend on active output, the
    // last two on an open device.
    EXPECT_EXIT(setSoundOutputMode(8, 1, 8000), ::testing::ExitedWithCode(1),
                HasSubstr("setSoundOutputMode - can't do this while sound active!"));
    EXPECT_EXIT(setMaxSwSoundLatency(1.0f), ::testing::ExitedWithCode(1),
                HasSubstr("setMaxSwSoundLatency - can't do this while sound is active"));
    EXPECT_EXIT(selectSoundDevice(0), ::testing::ExitedWithCode(1),
                HasSubstr("selectSoundDevice - device already open."));
    EXPECT_EXIT(enableHwSoundMixing(0), ::testing::ExitedWithCode(1),
                HasSubstr("enableHwSoundMixing - Can't do this while the device is open."));
    // A device that will not stop keeps output running.
    gFake.stopResult = 0;
    EXPECT_EQ(stopSoundOutput(), 0);
    EXPECT_EQ(isSoundActive(), 1);
    gFake.stopResult = 1;
    gLog.clear();
    EXPECT_EQ(stopSoundOutput(), 1);
    EXPECT_EQ(gLog, "SOUND: Stopping sound output\n");
    EXPECT_EQ(isSoundActive(), 0);
    // The stop also gives back the mix buffers that the start allocated.
    EXPECT_FALSE(hasMixBuffers());
    // Muted: the stop succeeds, yet output did not start, so the answer is 0.
    setSoundMute(1);
    gLog.clear();
    EXPECT_EQ(startSoundOutput(), 0);
    EXPECT_EQ(gLog, "SOUND: Starting sound output...\nfailed - sound is muted\nSOUND: Stopping sound output\n");
    EXPECT_EQ(isSoundActive(), 0);
    setSoundMute(0);
    // The mute is lifted first, so the refusal can only come from the device's start.
    gFake.startResult = 0;
    gLog.clear();
    EXPECT_EQ(startSoundOutput(), 0);
    EXPECT_THAT(gLog, HasSubstr("failed - can't start device\n"));
    // The start is allowed again, which leaves the mode as the only request that fails.
    gFake.startResult = 1;
    gFake.modeResult = 0;
    gLog.clear();
    EXPECT_EQ(startSoundOutput(), 0);
    EXPECT_THAT(gLog, HasSubstr("failed - can't set output mode\n"));
    EXPECT_EQ(isSoundActive(), 0);
}

// A refused format must leave all three values as they were, and each single setter must leave the
// other two alone.
TEST_F(SoundOutput, FormatIsCheckedAndOneValueChangesAtATime) {
    struct SCase {
        int32_t bits, channels, hz, accepted;
    };
    // The rows sit on both sides of the limits: 8000 and 192000 Hz are accepted, 7999 and 192001
    // refused; 8 channels are accepted, 0 and 9 refused; 24 bits are refused.
    const SCase cases[] = {{8, 1, 8000, 1},  {16, 8, 192000, 1}, {24, 2, 22050, 0}, {16, 0, 22050, 0},
                           {16, 9, 22050, 0}, {16, 2, 0, 0},      {16, 2, 7999, 0},  {16, 2, 192001, 0}};
    for (const SCase& c : cases) {
        // Back to a known format before each row. Without this a refused row would show the values
        // of the last accepted one.
        ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
        EXPECT_EQ(setSoundOutputMode(c.bits, c.channels, c.hz), c.accepted);
        int32_t bits = 0;
        int32_t channels = 0;
        int32_t hz = 0;
        getSoundOutputMode(&bits, &channels, &hz);
        EXPECT_EQ(bits, c.accepted ? c.bits : 16);
        EXPECT_EQ(channels, c.accepted ? c.channels : 2);
        EXPECT_EQ(hz, c.accepted ? c.hz : 22050);
    }
    // Null pointers are allowed for values the caller doesn't want.
    getSoundOutputMode(nullptr, nullptr, nullptr);
    ASSERT_EQ(setSoundOutputHz(44100), 1);
    ASSERT_EQ(setSoundOutputBits(8), 1);
    ASSERT_EQ(setSoundOutputChannels(1), 1);
    EXPECT_EQ(getSoundOutputBits(), 8);
    EXPECT_EQ(getSoundOutputChannels(), 1);
    EXPECT_EQ(getSoundOutputHz(), 44100);
    // The latency is clamped to 0.05 to 2.0 seconds: 0.01 becomes 0.05 and 5.0 becomes 2.0.
    setMaxSwSoundLatency(0.01f);
    EXPECT_EQ(getMaxSwSoundLatency(), 0.05f);
    setMaxSwSoundLatency(5.0f);
    EXPECT_EQ(getMaxSwSoundLatency(), 2.0f);
    // NaN compares false with every number, so it could slip through a plain range check; it has
    // to end at the lower limit.
    setMaxSwSoundLatency(NAN);
    EXPECT_EQ(getMaxSwSoundLatency(), 0.05f);
}

TEST_F(SoundOutput, OpenAndCloseDropEveryCachedSampleAndInitResets) {
    ASSERT_EQ(openSoundDevice(), 1);
    SampleInfo info;
    std::snprintf(info.name, sizeof(info.name), "kept");
    info.type = 1;
    info.bits = 16;
    info.channels = 1;
    info.rate = 22050;
    info.length = 100;
    ASSERT_EQ(createUserSample(info), 1);
    int32_t inUse = 0;
    int32_t idle = 0;
    getSampleCacheStats(&inUse, nullptr, &idle, nullptr, nullptr, nullptr);
    // Only the sum is checked, so it doesn't matter whether a sample that was never played counts
    // as in use or as idle.
    EXPECT_EQ(inUse + idle, 1);
    // Opening while a device is open goes through a close, and that empties the cache.
    ASSERT_EQ(openSoundDevice(), 1) << "open again";
    getSampleCacheStats(&inUse, nullptr, &idle, nullptr, nullptr, nullptr);
    EXPECT_EQ(inUse + idle, 0);
    // A device that refuses to stop stays open.
    gFake.stopResult = 0;
    EXPECT_EQ(closeSoundDevice(), 0);
    EXPECT_EQ(isSoundDeviceOpen(), 1);
    // Opening again has to close the current device first, so the refused stop makes the open fail
    // too.
    EXPECT_EQ(openSoundDevice(), 0);
    gFake.stopResult = 1;
    EXPECT_EQ(closeSoundDevice(), 1);
    EXPECT_EQ(isSoundDeviceOpen(), 0);
    EXPECT_EQ(closeSoundDevice(), 1) << "nothing open is fine";
    // No devices: nothing opens.
    gListed.clear();
    forgetSoundDeviceList();
    EXPECT_EQ(openSoundDevice(), 0);
    EXPECT_EQ(getSelectedSoundDevice(), -1);

    // Values away from the defaults, so that the reset by initSound() can be seen.
    setSfxChannelFreq(3, 2.0f);
    setSfxChannelVol(3, 0.25f);
    enableSfxChannel(1, 0);
    setSfxUnits(0.3048f);
    initSound();
    EXPECT_EQ(getSfxChannelFreq(3), 1.0f);
    EXPECT_EQ(getSfxChannelVol(3), 1.0f);
    EXPECT_EQ(isSfxChannelEnabled(1), 1);
    EXPECT_EQ(getSfxUnits(), 1.0f);
    EXPECT_EQ(isNearListener(0, 0, 0, 0), 1);
}

// Levels on a mixed block: two sounds of 0.75 peak at 1.5, reported as 1.0; a cosine of
// amplitude 0.5 at bin 16 of 512 gives 2 x sqrt(256 x 0.5 / 12 / 257) between 1000 and 2000 Hz.
TEST_F(SoundOutput, MetersReadTheCurrentBlock) {
    // No device is opened here: the test sets the active flag and allocates the buffers by hand.
    // The format is set while inactive because changing it during output is fatal.
    setSoundOutputActive(0);
    ASSERT_EQ(setSoundOutputMode(16, 1, 22050), 1);
    allocMixBuffers(512, 4);
    setSoundOutputActive(1);
    std::vector<int16_t> wave(512);
    for (int32_t i = 0; i < 512; ++i) {
        // 16 whole cycles fit in the 512 samples, 32 samples each, so the block has no broken
        // cycle at its ends to spread the energy over other bins. 16384 / 32768 gives the
        // amplitude of 0.5.
        wave[i] = static_cast<int16_t>(std::lround(16384.0 * std::cos(2.0 * M_PI * 16.0 * i / 512.0)));
    }
    // Creates a mono 16-bit sample and copies its values in under the sample's lock. The ASSERT
    // inside returns from the lambda only, not from the test.
    auto make = [](const char* name, const std::vector<int16_t>& values) {
        SampleInfo info;
        std::snprintf(info.name, sizeof(info.name), "%s", name);
        info.type = 1;
        info.bits = 16;
        info.channels = 1;
        info.rate = 22050;
        info.length = static_cast<int32_t>(values.size());
        ASSERT_EQ(createUserSample(info), 1);
        std::memcpy(lockSample(name, 0, info.length), values.data(), values.size() * 2);
        unlockSample(name);
    };
    make("cos", wave);
    // 24576 / 32768 is 0.75, so two of these played together reach 1.5.
    make("flat", std::vector<int16_t>(512, 24576));
    assignNextSfxFlags(SFX_NON_SPATIALIZED);
    ASSERT_NE(startSfx("cos"), 0u);
    std::vector<uint8_t> out(1024);
    uint8_t* d[1] = {out.data()};
    // The counter isn't reset between tests, so only the difference counts.
    const int32_t before = getMixBlockCount();
    {
        SLock hold;
        // Asking for one frame is enough to have a whole block of 512 mixed, and the meters read
        // that block.
        pollSfx(d, 16, 1, 22050, 1, 2);
    }
    EXPECT_EQ(getMixBlockCount(), before + 1);
    const float level = getMixSpectrumLevel(0, 1000.0f, 2000.0f);
    // 128 / 12 / 257 is about 0.0415, its root about 0.2037, so the level is near 0.407.
    EXPECT_NEAR(level, 2.0 * std::sqrt(128.0 / 12.0 / 257.0), 1e-3);
    EXPECT_NEAR(getMixSpectrumLevel(0, 0.0f, 500.0f), 0.0, 1e-3) << "no energy below bin 5";
    // Ranges that hold nothing to measure, at or above the output rate, below zero or NaN, answer
    // 0.
    EXPECT_EQ(getMixSpectrumLevel(0, 22050.0f, 30000.0f), 0.0f);
    EXPECT_EQ(getMixSpectrumLevel(0, -100.0f, 0.0f), 0.0f);
    EXPECT_EQ(getMixSpectrumLevel(0, NAN, NAN), 0.0f);
    EXPECT_EQ(getMixSpectrumLevel(5, 1000.0f, 2000.0f), 0.0f) << "no window for channel 5";
    float peak = 0.0f;
    float mean = 0.0f;
    getMixLevels(0, &peak, &mean);
    EXPECT_NEAR(peak, 0.5f, 1e-4);
    // A loose bound: a cosine of amplitude 0.5 has a mean magnitude of about 0.318 and a root mean
    // square of about 0.354.
    EXPECT_GT(mean, 0.3f);
    // Ends the cosine so that the next block holds the two flat sounds alone.
    killAllSfx();
    ASSERT_NE(startSfx("flat"), 0u);
    ASSERT_NE(startSfx("flat"), 0u);
    {
        SLock hold;
        // One frame of the first block was taken above, so 511 more use it up. The single frame
        // after that forces the next block, the first with the flat sounds in it.
        pollSfx(d, 16, 1, 22050, 511, 2);
        pollSfx(d, 16, 1, 22050, 1, 2);
    }
    getMixLevels(0, &peak, &mean);
    EXPECT_EQ(peak, 1.0f);
    EXPECT_EQ(mean, 1.0f);
    // A channel that doesn't exist writes 0 over the 1.0 from before, and a null pointer is
    // skipped.
    getMixLevels(6, &peak, nullptr);
    EXPECT_EQ(peak, 0.0f);
    // Undoes by hand what this test set by hand.
    assignNextSfxFlags(0);
    freeMixBuffers();
    setSoundOutputActive(0);
}

// The audio device on the null output: a started sound comes out after the 8 segments filled at start.
class SoundNullOutput : public SoundOutput {
protected:
    void SetUp() override {
        // The base goes first, as it installs the fake provider that the next line replaces.
        SoundOutput::SetUp();
        setSoundDeviceProvider(nullptr);
        setAudioDeviceOutput(&mNull);
        // The engine's own mix: with voices the device mixes instead (tested with the device).
        enableHwSoundMixing(0);
    }

    // Consumes audio only when a test calls advance(), so the played bytes don't depend on timing.
    plat::audio::NullOutput mNull;
};

TEST_F(SoundNullOutput, StartedSoundPlaysAfterTheFilledSegments) {
    ASSERT_GE(getNumSoundDevices(), 1);
    SoundDeviceInfo info{};
    getSoundDeviceInfo(0, &info);
    EXPECT_STREQ(info.name, "Audio: System default");
    EXPECT_EQ(info.isDefault, 1);
    EXPECT_EQ(info.kind, 1);
    ASSERT_EQ(openSoundDevice(), 1);
    ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
    // 0.5 s x 22050 / 8 = 1378, rounded up to 1392 frames of 4 bytes.
    const int32_t segment = 1392 * 4;
    // The block is the segment of 1392 frames rounded up to a power of two.
    EXPECT_EQ(getMixBlockLength(), 2048);
    EXPECT_EQ(mNull.format().rate, 22050);
    ASSERT_EQ(startSoundOutput(), 1) << gLog;
    EXPECT_FALSE(mNull.paused());
    SampleInfo s;
    std::snprintf(s.name, sizeof(s.name), "tone");
    s.type = 1;
    s.bits = 16;
    s.channels = 1;
    s.rate = 22050;
    s.length = 4;
    ASSERT_EQ(createUserSample(s), 1);
    // The mixer scales by 32766 / 32768 and rounds: 16384 comes out as 16383, while the three
    // smaller values come out unchanged.
    const int16_t values[4] = {1000, -2000, 3000, 16384};
    std::memcpy(lockSample("tone", 0, 4), values, 8);
    unlockSample("tone");
    assignNextSfxFlags(SFX_NON_SPATIALIZED | SFX_LOOP);
    ASSERT_NE(startSfx("tone"), 0u);
    assignNextSfxFlags(0);
    // The first eight rounds play the segments filled at the start. Each pollSound() refills the
    // room that advance() made, so the ninth round is the first that can carry the tone.
    for (int32_t i = 0; i < 9; ++i) {
        {
            SLock hold;
            mNull.advance(segment);
        }
        pollSound();
    }
    const std::vector<uint8_t>& played = mNull.played();
    ASSERT_EQ(played.size(), static_cast<size_t>(9 * segment));
    for (int32_t i = 0; i < 8 * segment; ++i) {
        ASSERT_EQ(played[i], 0) << "silence filled before the sound started, byte " << i;
    }
    // The 8 segments took 11136 frames, 896 into the sixth block of 2048, which was mixed before the
    // sound started: the ninth segment has 1152 frames of silence, then the sound.
    const int16_t expected[4] = {1000, -2000, 3000, 16383};
    for (int32_t f = 0; f < 1392; ++f) {
        // The sample is mono and not spatialized, so both channels carry the same value.
        for (int32_t c = 0; c < 2; ++c) {
            const size_t at = static_cast<size_t>(8 * segment + f * 4 + c * 2);
            // Samples are little-endian, low byte first; a frame is two of them, 4 bytes.
            const int16_t v = static_cast<int16_t>(played[at] | (played[at + 1] << 8));
            ASSERT_EQ(v, f < 1152 ? 0 : expected[(f - 1152) % 4]) << "frame " << f << " channel " << c;
        }
    }
    // In the background the stream plays silence, unless asked to keep sounding.
    const int32_t wasActive = appActive;
    // appActive is a global of the engine, so its old value is put back before the next step.
    appActive = 0;
    mNull.clearPlayed();
    pollSound();
    {
        SLock hold;
        mNull.advance(64);
    }
    EXPECT_EQ(mNull.played(), std::vector<uint8_t>(64, 0));
    appActive = wasActive;
    ASSERT_EQ(stopSoundOutput(), 1);
    EXPECT_TRUE(mNull.paused());
    // Changed between a stop and a start, so the restarted stream runs with the new setting.
    setKeepSoundInBackground(true);
    ASSERT_EQ(startSoundOutput(), 1);
    ASSERT_NE(startSfxNonSpatialized("tone"), 0u);
    appActive = 0;
    // Cleared so that the offsets below count from the restart.
    mNull.clearPlayed();
    for (int32_t i = 0; i < 9; ++i) {
        {
            SLock hold;
            mNull.advance(segment);
        }
        pollSound();
    }
    appActive = wasActive;
    // The restart fills eight segments again, so the tone begins at the same place as before: 1152
    // frames into the ninth segment.
    const uint8_t* last = mNull.played().data() + 8 * segment + 1152 * 4;
    EXPECT_EQ(static_cast<int16_t>(last[0] | (last[1] << 8)), 1000);
    ASSERT_EQ(stopSoundOutput(), 1);
    ASSERT_EQ(closeSoundDevice(), 1);
    EXPECT_FALSE(mNull.isOpen());
}

// The device opens first and the output refuses only afterwards. Setting even the same format on
// an open device opens the output again, which is where the error shows.
TEST_F(SoundNullOutput, RefusedOpenLeavesTheEngineSilent) {
    ASSERT_EQ(openSoundDevice(), 1);
    mNull.failOpen = true;
    gLog.clear();
    EXPECT_EQ(setSoundOutputMode(16, 2, 22050), 0);
    EXPECT_THAT(gLog, HasSubstr("SOUND: **ERROR** Unable to open the audio output.  ("));
    EXPECT_EQ(startSoundOutput(), 0);
    EXPECT_EQ(isSoundActive(), 0);
    EXPECT_EQ(startSfx("anything"), 0u);
}

// The real SDL output on the dummy driver (set for every test).
TEST_F(SoundOutput, SdlDummyListsOpensStartsAndStops) {
    setSoundDeviceProvider(nullptr);
    enableHwSoundMixing(0);
    ASSERT_GE(getNumSoundDevices(), 1);
    EXPECT_EQ(chooseDefaultSoundDevice(), 0);
    ASSERT_EQ(openSoundDevice(), 1) << gLog;
    ASSERT_EQ(setSoundOutputMode(8, 1, 11025), 1) << gLog;
    EXPECT_EQ(getSoundOutputBits(), 8);
    ASSERT_EQ(startSoundOutput(), 1) << gLog;
    EXPECT_EQ(isSoundActive(), 1);
    const int32_t blocks = getMixBlockCount();
    // The dummy driver consumes the ring, so the polling thread mixes more blocks.
    for (int32_t i = 0; i < 500 && getMixBlockCount() == blocks; ++i) {
        sleepSeconds(0.01);
    }
    EXPECT_GT(getMixBlockCount(), blocks);
    EXPECT_EQ(stopSoundOutput(), 1);
    EXPECT_EQ(closeSoundDevice(), 1);
}

}  // namespace

namespace {

// The whole engine on SDL's disk driver: the file holds silence, then the looping tone, unbroken.
TEST_F(SoundOutput, SdlDiskDriverFileHoldsTheMix) {
    // The process id keeps test programs that run side by side from writing to the same file.
    const std::string file = "/tmp/vyx_disk_mix_" + std::to_string(getpid()) + ".raw";
    const char* const previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv() may invalidate the pointer that getenv() returned.
    const std::string saved = previous != nullptr ? previous : "";
    // Both variables must be set before the device opens, since SDL picks its driver when audio
    // starts up.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setSoundDeviceProvider(nullptr);
    enableHwSoundMixing(0);
    setMaxSwSoundLatency(0.1f);
    ASSERT_EQ(openSoundDevice(), 1) << gLog;
    ASSERT_EQ(setSoundOutputMode(16, 1, 22050), 1) << gLog;
    ASSERT_EQ(startSoundOutput(), 1) << gLog;
    SampleInfo s;
    std::snprintf(s.name, sizeof(s.name), "disk");
    s.type = 1;
    s.bits = 16;
    s.channels = 1;
    s.rate = 22050;
    s.length = 4;
    ASSERT_EQ(createUserSample(s), 1);
    // None of the values is 0, so the tone can be told from silence in the file.
    const int16_t values[4] = {1000, 2000, 3000, 4000};
    std::memcpy(lockSample("disk", 0, 4), values, 8);
    unlockSample("disk");
    assignNextSfxFlags(SFX_LOOP);
    ASSERT_NE(startSfxNonSpatialized("disk"), 0u);
    assignNextSfxFlags(0);
    // Half a second of output, holding more than a moment of the tone: a starved device writes
    // silence meanwhile, so the wait is for the tone, within ten seconds.
    const auto toneFrames = [&file] {
        // Reads the whole file afresh at each call, while the device is still writing it, and
        // returns its size in bytes and the number of samples that aren't zero. A last odd byte is
        // left out of the count.
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t tone = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            tone += bytes[i] != 0 || bytes[i + 1] != 0 ? 1 : 0;
        }
        return std::make_pair(bytes.size(), tone);
    };
    for (int32_t i = 0; i < 1000; ++i) {
        const auto [size, tone] = toneFrames();
        // 22050 bytes are 11025 mono 16-bit frames, half a second; 1000 frames of tone are about
        // 45 ms.
        if (size >= 22050 && tone >= 1000) {
            break;
        }
        sleepSeconds(0.01);
    }
    EXPECT_EQ(stopSoundOutput(), 1);
    EXPECT_EQ(closeSoundDevice(), 1);
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Deleted before the checks below, which may return early.
    std::remove(file.c_str());
    ASSERT_GE(bytes.size(), 22050u);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    size_t first = 0;
    // Skips the silence written before the sound started.
    while (first < samples.size() && samples[first] == 0) {
        ++first;
    }
    ASSERT_LT(first, samples.size()) << "the tone was heard";
    EXPECT_EQ(samples[first], 1000) << "it starts at its first frame";
    // A loaded machine can starve the device for a moment: it then plays silence, never other data.
    size_t heard = 0;
    for (size_t i = first; i < samples.size(); ++i) {
        const int16_t v = samples[i];
        // Checks membership rather than the exact order, because a gap of silence may interrupt
        // the loop at any frame.
        ASSERT_TRUE(v == 0 || v == 1000 || v == 2000 || v == 3000 || v == 4000) << i << ": " << v;
        heard += v != 0 ? 1 : 0;
    }
    EXPECT_GE(heard, 1000u) << "the tone was heard for more than a moment";
}

}  // namespace
