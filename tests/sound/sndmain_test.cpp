// The sound engine: handles, gain, Doppler, fades, followed positions, the lock and the thread.
#include "sound/sndmain.h"

#include "tools/sound/CSoundWriter.h"
#include "TestSounds.h"
#include "TestFolder.h"
#include "support/CInStreamMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

std::string gLog;
// The engine's time in ticks while testClock is installed. It moves only when a test assigns it,
// which makes the throttling tests exact.
int64_t gNow = 0;

void collect(const char* text) {
    gLog += text;
}

int64_t testClock() {
    return gNow;
}

// The engine is shared by the whole process, so each test starts from a known mode, clock,
// listener and cache, and TearDown takes back what the test installed.
class SoundEngine : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        gNow = 0;
        setSoundLogSink(collect);
        setSoundClock(testClock);
        setSoundDevice(nullptr);
        // The output is switched off around the change of mode and on again afterwards;
        // GainFollowsDistanceModel keeps the same order when it goes to one channel.
        setSoundOutputActive(0);
        ASSERT_EQ(setSoundOutputMode(16, 2, 22050), 1);
        setSoundOutputActive(1);
        resetSampleCache();
        clearSampleTables();
        setSampleMemoryBudget(0x200000, 0x400000);
        setNumberOfSfxListeners(1);
        setSfxListenerPos(0, 0, 0);
        setSfxListenerVel(0, 0, 0);
        setSfxUnits(1.0f);
    }
    void TearDown() override {
        resetSampleCache();
        setSoundDevice(nullptr);
        setSoundOutputActive(0);
        setSfxListenerPos(0, 0, 0);
        setSfxListenerVel(0, 0, 0);
        // The options for the next sound last until they are reset, so without these two calls a
        // channel, distance or flag set by one test would shape the sounds of the next.
        resetNextSfxOptions();
        assignNextSfxFlags(0);
        setSoundLogSink(nullptr);
        setSoundClock(nullptr);
    }

    // The rate equals the output rate set in SetUp. Stereo is a parameter because only a mono
    // sample can be placed in space.
    static bool makeUserSample(const char* name, int32_t frames, int32_t channels = 1) {
        SampleInfo info;
        std::snprintf(info.name, sizeof(info.name), "%s", name);
        info.type = 1;
        info.bits = 16;
        info.channels = channels;
        info.rate = 22050;
        info.length = frames;
        return createUserSample(info) == 1;
    }

    TestFolder mFolder;
    ScopedCurrentDir mDir{mFolder.path()};
};

TEST_F(SoundEngine, HandleCarriesSlotAndGenerationAndStaleHandlesAreRefused) {
    ASSERT_TRUE(makeUserSample("beep", 1000));
    const uint32_t first = startSfxAtPos("beep", 20, 0, 0);
    ASSERT_NE(first, 0u) << gLog;
    // The remainder by 64 is the slot, here the first one, and the part above it is the
    // generation. Slot 0 still gives a nonzero handle, which leaves 0 free to mean that no sound
    // started.
    EXPECT_EQ(first % 64, 0u);
    EXPECT_EQ(isSfxPlaying(first), 1);
    EXPECT_EQ(killSfx(first), 1);
    const uint32_t second = startSfxAtPos("BEEP.wav", 20, 0, 0);
    ASSERT_NE(second, 0u) << "the name is cut at its '.' and compared without case";
    EXPECT_EQ(second % 64, first % 64) << "the freed slot is reused";
    EXPECT_NE(second, first);
    // The slot is in use again, but by another generation. Without that check the old handle would
    // change the volume of the new sound.
    EXPECT_EQ(setSfxVol(first, 0.5f), 0) << "a stale handle reaches nothing";
    EXPECT_EQ(getSfxPlaybackPos(first, 0), -1.0f);
    // 0 and 63 name the first and last slot with generation 0. The other two name the same slots
    // with generations that were not handed out.
    for (const uint32_t bad : {0u, 63u, 0x3FFFFFC0u, 0xFFFFFFFFu}) {
        EXPECT_EQ(findSfxSlot(bad, 1), nullptr) << bad;
    }
    EXPECT_EQ(getNumActiveSfx(), 1);
    EXPECT_EQ(firstActiveSfx(), second);
    // 0 ends the walk over the active sounds.
    EXPECT_EQ(nextActiveSfx(second), 0u);
}

TEST_F(SoundEngine, SixtyFifthSoundGetsNoHandleSilently) {
    ASSERT_TRUE(makeUserSample("beep", 100));
    // This takes all 64 slots. The next start reports failure only through its return value of 0,
    // so callers have to check the handle.
    for (int i = 0; i < 64; ++i) {
        ASSERT_NE(startSfxNonSpatialized("beep"), 0u);
    }
    gLog.clear();
    EXPECT_EQ(startSfxNonSpatialized("beep"), 0u);
    EXPECT_EQ(gLog, "");
}

TEST_F(SoundEngine, GainFollowsDistanceModel) {
    ASSERT_TRUE(makeUserSample("beep", 1000));
    // With two output channels each ear has its own distance to the sound. One channel makes the
    // gain depend on the plain distance alone.
    setSoundOutputActive(0);
    ASSERT_EQ(setSoundOutputMode(16, 1, 22050), 1);
    setSoundOutputActive(1);
    // The gain is reference distance / distance with a reference of 20: 20 / 40 = 0.5. It stops
    // rising at 4, so distance 2 gives 4 and not 10. Beyond the maximum distance of 10000 it stops
    // falling: 20 / 10000 = 0.002.
    struct SCase {
        float distance, gain;
    } const cases[] = {{20.0f, 1.0f}, {5.0f, 4.0f}, {2.0f, 4.0f}, {40.0f, 0.5f}, {20000.0f, 0.002f}};
    for (const SCase& c : cases) {
        const uint32_t h = startSfxAtPos("beep", c.distance, 0, 0);
        ASSERT_NE(h, 0u);
        // The slot pointer is used only while the lock is held, so that the slot cannot change
        // hands in between.
        lockSound();
        SfxSlot* const slot = findSfxSlot(h, 0);
        EXPECT_NEAR(slot->earVol[0], c.gain, 1e-4) << c.distance;
        EXPECT_EQ(slot->targetEarDelay[0], 0) << "one output channel: no ear delay";
        unlockSound();
        killSfx(h);
    }
    // A reference of 100 at distance 4 would give 25, and the minimum distance of 1 would let it
    // through, but the gain has a ceiling of 20 of its own. At 200 it is 100 / 200 = 0.5.
    setNextSfxDistances(100, 1, 1000);
    for (const SCase& c : {SCase{4.0f, 20.0f}, SCase{200.0f, 0.5f}}) {
        const uint32_t h = startSfxAtPos("beep", c.distance, 0, 0);
        lockSound();
        EXPECT_NEAR(findSfxSlot(h, 0)->earVol[0], c.gain, 1e-4) << c.distance;
        unlockSound();
        killSfx(h);
    }
    resetNextSfxOptions();
}

TEST_F(SoundEngine, DopplerDoublesAndClamps) {
    ASSERT_TRUE(makeUserSample("beep", 1000));
    // The listener moves along x towards a sound at rest, so the factor is (1116.4 + speed) /
    // 1116.4, held between 0.25 and 4. Four times the speed of sound would give 5 and is cut to 4.
    // A speed of -2000 would turn the factor negative and is raised to 0.25.
    struct SCase {
        float listenerSpeed, factor;
    } const cases[] = {{1116.4f, 2.0f}, {4 * 1116.4f, 4.0f}, {-0.75f * 1116.4f, 0.25f}, {-2000.0f, 0.25f}};
    for (const SCase& c : cases) {
        setSfxListenerVel(c.listenerSpeed, 0, 0);
        const uint32_t h = startSfxAtPos("beep", 100, 0, 0);
        lockSound();
        EXPECT_NEAR(findSfxSlot(h, 0)->effFreq, c.factor, 1e-4) << c.listenerSpeed;
        unlockSound();
        killSfx(h);
    }
}

TEST_F(SoundEngine, FadeWithKillEndsTheSoundAndWithoutHoldsTarget) {
    ASSERT_TRUE(makeUserSample("beep", 1000));
    const uint32_t killed = startSfxNonSpatialized("beep");
    const uint32_t held = startSfxNonSpatialized("beep");
    // The last argument decides what happens when the fade runs out: 1 ends the sound, 0 leaves it
    // playing at the target volume.
    ASSERT_EQ(fadeSfx(killed, 0.0f, 2.0f, 1), 1);
    ASSERT_EQ(fadeSfx(held, 0.0f, 2.0f, 0), 1);
    lockSound();
    SfxSlot* const k = findSfxSlot(killed, 0);
    SfxSlot* const h = findSfxSlot(held, 0);
    // compute takes the elapsed seconds as its argument, so the fades advance here without the
    // clock. One of two seconds brings the volume from 1 to 0.5. The return value turns 0 once the
    // sound is over.
    EXPECT_EQ(k->compute(1.0f), 1);
    EXPECT_NEAR(k->options.vol, 0.5f, 1e-6);
    EXPECT_EQ(k->compute(1.0f), 0) << "the fade ran out with kill-at-end";
    h->compute(1.0f);
    h->compute(1.0f);
    EXPECT_EQ(h->options.vol, 0.0f);
    unlockSound();
    EXPECT_EQ(isSfxPlaying(killed), 0);
    // Volume 0 alone does not end a sound; it keeps its slot until it is killed or reaches its
    // end.
    EXPECT_EQ(isSfxPlaying(held), 1);
}

TEST_F(SoundEngine, FollowedPositionIsCopiedOnCompute) {
    ASSERT_TRUE(makeUserSample("beep", 1000));
    double where[3] = {10, 0, 0};
    const uint32_t h = startSfxAtPosPtrDouble("beep", where);
    lockSound();
    SfxSlot* const slot = findSfxSlot(h, 0);
    // Starting the sound has marked fields as changed. They are cleared so that a position bit
    // seen later can only come from compute.
    slot->dirty = 0;
    slot->compute(0.0f);
    EXPECT_EQ(slot->dirty & kSfxDirtyPos, 0u) << "unchanged memory marks nothing";
    where[1] = 3;
    // No time passes in this call, so the position bit comes from the changed memory alone. The
    // double is stored as a float.
    slot->compute(0.0f);
    EXPECT_EQ(slot->options.pos[1], 3.0f);
    EXPECT_NE(slot->dirty & kSfxDirtyPos, 0u);
    unlockSound();
}

TEST_F(SoundEngine, SoundThreadUsesCopiesOfFollowedPositions) {
    ASSERT_TRUE(makeUserSample("beep", 1000));
    float where[3] = {10, 0, 0};
    const uint32_t h = startSfxAtPosPtrFloat("beep", where);
    where[0] = 30;
    // The thread is joined at once, so the compute call has finished before the position is read.
    // It must work from the 10 copied at the start, although the followed memory already holds 30.
    std::thread([h] {
        lockSound();
        findSfxSlot(h, 0)->compute(0.0f);
        unlockSound();
    }).join();
    SfxOptions seen;
    lockSound();
    seen = findSfxSlot(h, 0)->options;
    unlockSound();
    EXPECT_EQ(seen.pos[0], 10.0f) << "another thread never reads the followed memory";
    // This call, made on the test's own thread, is what carries the followed memory into the
    // copies that other threads use.
    followSfxPositions();
    lockSound();
    EXPECT_EQ(findSfxSlot(h, 0)->options.pos[0], 30.0f);
    unlockSound();
}

TEST_F(SoundEngine, OptionsOfAPlayingSoundAreInFramesWithSampleDistances) {
    ASSERT_TRUE(makeUserSample("beep", 1000));
    pushSfxOptions();
    // Half of 1000 frames becomes position 500, reported in frames whatever unit was used to set
    // it. A negative distance takes the sample's own value, 20 and 10000 here, while 0 counts as a
    // real setting.
    setNextSfxPlaybackPos(0.5f, SFX_POS_FRACTION);
    setNextSfxDistances(-1.0f, 0.0f, -1.0f);
    const uint32_t h = startSfxAtPos("beep", 1, 0, 0);
    popSfxOptions();
    SfxOptions o;
    ASSERT_EQ(getSfxOptions(h, &o), 1);
    EXPECT_EQ(o.playbackPos, 500.0f);
    EXPECT_EQ(o.playbackPosType, SFX_POS_SAMPLES);
    EXPECT_EQ(o.refDist, 20.0f);
    EXPECT_EQ(o.minDist, 0.0f) << "a distance of 0 stays";
    EXPECT_EQ(o.maxDist, 10000.0f);
    // The sound is one unit away, so it arrives 1 / 1116.4 of a second late.
    EXPECT_NEAR(o.delay, 1.0f / 1116.4f, 1e-7);
    killSfx(h);
    SfxOptions untouched;
    untouched.vol = 3.0f;
    // A refused query must leave the caller's struct as it was.
    EXPECT_EQ(getSfxOptions(h, &untouched), 0);
    EXPECT_EQ(untouched.vol, 3.0f);
}

TEST_F(SoundEngine, StreamedSampleGetsAnEntryForEachStart) {
    STableRow row;
    row.name = "wind";
    row.cacheControl = 2;
    row.length = 100000;
    mFolder.write("sound/samplelist.txt", makeSampleTable({row}));
    // One byte is no wave, yet both starts below succeed: a start does not depend on valid wave
    // data in the file.
    mFolder.write("sound/wind.wav", "x");
    loadSampleTable("samplelist.txt");
    const uint32_t a = startSfxNonSpatialized("wind");
    const uint32_t b = startSfxNonSpatialized("wind");
    ASSERT_NE(a, 0u) << gLog;
    ASSERT_NE(b, 0u) << gLog;
    EXPECT_THAT(gLog, HasSubstr("SOUND: Starting continuous streaming sound 'wind' using 4.0-second buffer"));
    int32_t inUse = 0;
    getSampleCacheStats(&inUse, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Each stream reads at its own position, so two sounds of one streamed sample cannot share an
    // entry.
    EXPECT_EQ(inUse, 2);
    killSfx(a);
    getSampleCacheStats(&inUse, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(inUse, 1) << "a continuous stream is freed with its sound";
    EXPECT_EQ(startSfxNonSpatialized("absent"), 0u);
    EXPECT_THAT(gLog, HasSubstr("Can't find sample 'absent' in the sample table"));
    // TearDown resets the cache but not the tables, so the test removes its row itself.
    clearSampleTables();
}

TEST_F(SoundEngine, StereoSampleNeedsNonSpatialAndRefusalKeepsSharedEntry) {
    ASSERT_TRUE(makeUserSample("music", 1000, 2));
    const uint32_t playing = startSfxNonSpatialized("music");
    ASSERT_NE(playing, 0u);
    // The refused start finds the entry that the playing sound already uses. Dropping that entry
    // on the error path would cut off the other sound.
    EXPECT_EQ(startSfxAtPos("music", 1, 0, 0), 0u);
    EXPECT_THAT(gLog, HasSubstr("Can't play stereo file 'music' with spatialization"));
    EXPECT_EQ(isSfxPlaying(playing), 1) << "a refused start leaves the other sounds of the sample";
    SampleInfo info;
    EXPECT_EQ(getSfxSampleInfo(playing, &info), 1);
}

TEST_F(SoundEngine, StartPositionWrapsForLoopsAndClampsOtherwise) {
    ASSERT_TRUE(makeUserSample("once", 1000));
    ASSERT_TRUE(makeUserSample("loop", 1000));
    // A looping start wraps into the sample: 1.5 and -0.5 both leave 0.5, frame 500 of 1000. A
    // sound that plays once is held to the range instead, at frame 1000 or 0.
    struct SCase {
        const char* name;
        uint32_t flags;
        float fraction, frames;
    } const cases[] = {{"loop", SFX_LOOP | SFX_NON_SPATIALIZED, 1.5f, 500},
                       {"loop", SFX_LOOP | SFX_NON_SPATIALIZED, -0.5f, 500},
                       {"once", SFX_NON_SPATIALIZED, 1.5f, 1000},
                       {"once", SFX_NON_SPATIALIZED, -0.5f, 0}};
    for (const SCase& c : cases) {
        // The push and pop keep the flags and position of one case away from the next.
        pushSfxOptions();
        assignNextSfxFlags(c.flags);
        setNextSfxPlaybackPos(c.fraction, SFX_POS_FRACTION);
        const uint32_t h = startSfx(c.name);
        popSfxOptions();
        EXPECT_NEAR(getSfxPlaybackPos(h, 0), c.frames, 1e-3) << c.name << " " << c.fraction;
        killSfx(h);
    }
}

TEST_F(SoundEngine, DisabledChannelStopsAndRefuses) {
    ASSERT_TRUE(makeUserSample("beep", 100));
    setNextSfxChannel(2);
    const uint32_t h = startSfxNonSpatialized("beep");
    ASSERT_NE(h, 0u);
    // Disabling a channel kills what plays on it and makes later starts return 0. The channel
    // chosen above stays in the options for the next sound, so the starts below go to channel 2 as
    // well.
    enableSfxChannel(2, 0);
    EXPECT_EQ(isSfxPlaying(h), 0);
    EXPECT_EQ(startSfxNonSpatialized("beep"), 0u);
    enableSfxChannel(2, 1);
    EXPECT_NE(startSfxNonSpatialized("beep"), 0u);
    resetNextSfxOptions();
}

TEST_F(SoundEngine, ChangesReachTheDeviceAtMostThirtyTimesASecond) {
    CRecordingSoundDevice device;
    setSoundDevice(&device);
    ASSERT_TRUE(makeUserSample("beep", 100));
    // One second is far beyond the 1/30 second between passes, so a pass is due when startSfxAtPos
    // gives up the lock.
    gNow = kSoundTicksPerSecond;
    const uint32_t h = startSfxAtPos("beep", 10, 0, 0);
    ASSERT_NE(h, 0u) << gLog;
    EXPECT_EQ(device.count("startSfx"), 1) << "the first outermost release starts the voice";
    EXPECT_EQ(device.count("setSfxOpt"), 1);
    gNow += 1000;
    setSfxVol(h, 0.5f);
    EXPECT_EQ(device.count("setSfxOpt"), 1) << "a change 1 ms later waits for the next pass";
    // With the 1000 ticks added before, the last pass now lies more than 1/30 of a second back, so
    // this change goes out at once.
    gNow += kSoundTicksPerSecond / 30;
    setSfxVol(h, 0.25f);
    EXPECT_EQ(device.count("setSfxOpt"), 2);
    const int32_t listenerPushes = device.count("listenerPos");
    // The clock has not moved since the last pass, so the new position is stored but not sent.
    // pollSound sends it without waiting for the interval.
    setSfxListenerPos(1, 2, 3);
    EXPECT_EQ(device.count("listenerPos"), listenerPushes) << "throttled";
    EXPECT_EQ(pollSound(), 1) << "a service round forces a pass";
    EXPECT_EQ(device.count("listenerPos"), listenerPushes + 1);
    // The device is a local object, so the engine must let go of it before the test returns.
    setSoundDevice(nullptr);
    killAllSfx();
}

TEST_F(SoundEngine, ListenerMovesReachPlacedVoicesOnlyAtLevelOne) {
    CRecordingSoundDevice device;
    setSoundDevice(&device);
    ASSERT_TRUE(makeUserSample("beep", 100));
    const uint32_t placed = startSfxAtPos("beep", 10, 0, 0);
    const uint32_t flat = startSfxNonSpatialized("beep");
    ASSERT_NE(placed, 0u);
    ASSERT_NE(flat, 0u);
    // This round sends what the two starts left pending. Clearing the calls afterwards leaves only
    // the effect of the listener's move.
    pollSound();
    device.calls.clear();
    setSfxListenerPos(5, 0, 0);
    pollSound();
    // The count includes the mask of changed fields, so a push that carried more than the position
    // would not match. The flat sound has no place relative to the listener and needs none.
    EXPECT_EQ(device.count("setSfxOpt " + std::to_string(kSfxDirtyPos)), 1)
        << "one push, for the placed voice only";
    setSoundDevice(nullptr);
    killAllSfx();
}

TEST_F(SoundEngine, SlotPollRunsAtMostEveryTenthSecond) {
    ASSERT_TRUE(makeUserSample("beep", 100));
    const uint32_t h = startSfxNonSpatialized("beep");
    // The fade is shorter than the tenth of a second between polls, so a single poll that runs is
    // enough to finish it and kill the sound.
    fadeSfx(h, 0.0f, 0.05f, 1);
    CRecordingSoundDevice device;
    setSoundDevice(&device);
    gNow = 10 * kSoundTicksPerSecond;
    lockSound();
    SfxSlot::pollSfx();
    unlockSound();
    EXPECT_EQ(isSfxPlaying(h), 0) << "with hardware voices the poll advances fades by the clock";
    setSoundDevice(nullptr);
}

// Stands at 100 seconds, later than the 10 seconds the test reads from its own clock afterwards.
int64_t lateClock() {
    return 100 * kSoundTicksPerSecond;
}

TEST_F(SoundEngine, ANewClockForgetsTheLastSlotPoll) {
    ASSERT_TRUE(makeUserSample("beep", 100));
    setSoundClock(lateClock);
    lockSound();
    SfxSlot::pollSfx();
    unlockSound();
    const uint32_t h = startSfxNonSpatialized("beep");
    fadeSfx(h, 0.0f, 0.05f, 1);
    CRecordingSoundDevice device;
    setSoundDevice(&device);
    // If the poll time from the previous clock were kept, the next poll would see 10 - 100 = -90
    // seconds, less than a tenth, and would be skipped. Installing a clock therefore has to drop
    // that time.
    setSoundClock(testClock);
    gNow = 10 * kSoundTicksPerSecond;
    lockSound();
    SfxSlot::pollSfx();
    unlockSound();
    EXPECT_EQ(isSfxPlaying(h), 0) << "a poll at a later time on the previous clock holds back no fade";
    setSoundDevice(nullptr);
}

TEST_F(SoundEngine, DumpListsPlayingSounds) {
    ASSERT_TRUE(makeUserSample("beep", 100));
    startSfxNonSpatialized("beep");
    // The exact match also shows that idle slots are left out, and that the sound took slot 0
    // because earlier tests left no sound behind.
    EXPECT_EQ(dumpSfxSlots(), "sfx slot 0: beep, pos     0.0/  100.0\n");
}

TEST_F(SoundEngine, OutputModeRefusesFormatsTheMixerCannotUse) {
    struct SCase {
        // Each row spoils one value of the valid mode 16, 2, 22050. A refusal must leave all three
        // values in place, not just the bad one.
        int32_t bits, channels, hz;
    } const bad[] = {{12, 2, 22050}, {16, 0, 22050}, {16, 9, 22050}, {16, 2, 0}, {16, 2, 400000}};
    for (const SCase& c : bad) {
        EXPECT_EQ(setSoundOutputMode(c.bits, c.channels, c.hz), 0);
        EXPECT_EQ(soundEngine().bits, 16);
        EXPECT_EQ(soundEngine().channels, 2);
        EXPECT_EQ(soundEngine().hz, 22050);
    }
}

TEST(SoundLockDeath, ImbalanceAndMissingLockAreFatal) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    // The child process takes the locks and exits, so the parent's depth stays 0 and the next
    // check really meets an unlocked engine. The hundredth lock is the fatal one;
    // NinetyNineDeepIsAllowed covers the depth below it.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 100; ++i) {
                lockSound();
            }
        },
        ::testing::ExitedWithCode(1), HasSubstr("lockSound - lock imbalance?"));
    EXPECT_EXIT(unlockSound(), ::testing::ExitedWithCode(1), HasSubstr("unlockSound - sound was not locked!"));
    // sfxSlot hands out a slot even when no sound uses it, so the check for the lock has to come
    // before kill does its work.
    EXPECT_EXIT(sfxSlot(0)->kill(), ::testing::ExitedWithCode(1), HasSubstr("SfxSlot::kill - must be locked!"));
}

TEST(SoundLock, NinetyNineDeepIsAllowed) {
    for (int i = 0; i < 99; ++i) {
        lockSound();
    }
    EXPECT_EQ(soundLockDepth(), 99);
    for (int i = 0; i < 99; ++i) {
        unlockSound();
    }
    EXPECT_FALSE(isSoundLocked());
}

TEST(SoundThread, StartsWithMinimumIntervalAndStops) {
    ASSERT_EQ(startSoundThread(0.001f), 1);
    ASSERT_EQ(startSoundThread(0.001f), 1) << "a second start first stops the running thread";
    // One kill is enough after two starts, because the second start replaced the first thread
    // instead of adding another.
    EXPECT_EQ(killSoundThread(), 1);
}

}  // namespace
