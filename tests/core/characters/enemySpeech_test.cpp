// Enemy speech: the file chosen, cool-downs, urgent and ambient lines and the shared slots.
#include "tests/core/characters/EnemyFixture.h"
#include "TestSounds.h"
#include "core/anim/lipsync.h"
#include "core/game/sound.h"
#include "tools/lipsync/lipwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Speech files of the creature "stalker" in voices a and b, a lip-sync track for one of them, the
// listener at the origin.
class EnemySpeechTest : public EnemyFixture {
protected:
    // The order matters: the base fixture comes first, and the samples and the lip-sync file are
    // written before the calls that look them up.
    void SetUp() override {
        EnemyFixture::SetUp();
        // A failed ASSERT in SetUp makes gtest skip the test body but still run TearDown, so
        // TearDown must cope with a half-finished set-up.
        ASSERT_TRUE(writePlayableSamples(folder, {"stalker-alert-a-01", "stalker-ambient-a-01", "stalker-ghurt-a-01",
                                                  "stalker-hurt-a-01", "stalker-die-a-01", "stalker-ohurt-a-02",
                                                  "stalker-missed-b-01", "stalker-panic-a-01"}));
        loadSampleTable("samplelist.txt");
        folder.write("sound/stalker-alert-a-01.lip", lipwriter::lipFile(lipwriter::packMouthValues({1, 2, 3, 4})));
        track = getLipSyncData("stalker-alert-a-01", 1);
        setSoundCallListener(&listener);
        // With the listener at the origin, an enemy's own coordinates give its distance: one at
        // {30, 0, 0} is 30 units away.
        gCameraViews[0].position[0] = 0.0f;
        gCameraViews[0].position[1] = 0.0f;
        gCameraViews[0].position[2] = 0.0f;
    }
    // The listener is a member of this fixture, so its pointer is withdrawn before the object is
    // destroyed.
    void TearDown() override {
        setSoundCallListener(nullptr);
        resetLipSyncCache();
        clearSampleTables();
        EnemyFixture::TearDown();
    }

    TestPlayingListener listener;
    // Kept so that a test can compare pointers; it stays null when no lip-sync data is found,
    // which the first test rules out.
    CLipSyncData* track = nullptr;
};

TEST_F(EnemySpeechTest, PicksTheFileByKindCategoryVariantAndVoice) {
    ASSERT_NE(track, nullptr);
    struct Case {
        int32_t category;
        int32_t variant;
        char voice;
        const char* line;
        bool withTrack;
    };
    // For category 9 the variant picks the word: 0 gives hurt, 1 ghurt and 2 ohurt. Category 15
    // ignores its variant 7. The ohurt sample exists only as number 02, so the number has to come
    // from the files present.
    const Case cases[] = {
        {3, 0, 'a', "stalker-alert-a-01 @ 3", true}, {9, 1, 'a', "stalker-ghurt-a-01 @ 3", false},
        {9, 2, 'a', "stalker-ohurt-a-02 @ 3", false}, {9, 0, 'a', "stalker-hurt-a-01 @ 3", false},
        {7, 0, 'b', "stalker-missed-b-01 @ 3", false}, {15, 7, 'a', "stalker-panic-a-01 @ 3", false},
    };
    for (const Case& c : cases) {
        // Each row speaks through a new enemy, so the cool-down begun by one row cannot silence
        // the next.
        actors.clear();
        TestStalker& s = stalker({10.0f, 0.0f, 10.0f});
        s.voiceLetter = c.voice;
        s.playSpeech(c.category, "stalker", "TestStalker", c.variant);
        ASSERT_EQ(s.lines.size(), 1u) << c.line;
        EXPECT_EQ(s.lines[0], c.line);
        EXPECT_EQ(s.lastTrack, c.withTrack ? track : nullptr) << c.line << ": the track only when one is cached";
    }
}

TEST_F(EnemySpeechTest, NothingPlaysWithoutAFileOrAWordOrWhenDead) {
    struct Case {
        const char* what;
        int32_t category;
        const char* prefix;
        int32_t dying;
    };
    // Category 13 fails only because no sample was written for it, while 0 and 20 fail with every
    // sample in place. A dying value of 2 means dead; 1, tried below, still allows speech.
    const Case cases[] = {
        {"no matching file", 13, "stalker", 0}, {"another kind", 3, "vampire", 0}, {"category 0", 0, "stalker", 0},
        {"category 20", 20, "stalker", 0},      {"dead", 3, "stalker", 2},
    };
    for (const Case& c : cases) {
        actors.clear();
        TestStalker& s = stalker({10.0f, 0.0f, 10.0f});
        s.dying = c.dying;
        s.playSpeech(c.category, c.prefix, "TestStalker", 0);
        EXPECT_TRUE(s.lines.empty()) << c.what;
        EXPECT_EQ(s.speakTimer, 0.0f) << c.what << ": the cool-down is not touched";
    }
    TestStalker& dying = stalker({10.0f, 0.0f, 10.0f});
    dying.dying = 1;
    dying.playSpeech(11, "stalker", "TestStalker", 0);
    EXPECT_EQ(dying.lines.size(), 1u) << "a dying enemy still speaks";
}

TEST_F(EnemySpeechTest, CoolDownsAndTheVoiceHoldOrdinaryLines) {
    TestStalker& s = stalker({10.0f, 0.0f, 10.0f});
    s.playSpeech(3, "stalker", "TestStalker", 0);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_GE(s.speakTimer, 5.0f);
    EXPECT_LE(s.speakTimer, 10.0f);
    EXPECT_EQ(s.alertInfo.shoutState, 0) << "an alert line is a shout";
    EXPECT_GE(s.alertInfo.shoutTimer, 0.5f);
    EXPECT_LE(s.alertInfo.shoutTimer, 2.0f);

    s.playSpeech(15, "stalker", "TestStalker", 0);
    EXPECT_EQ(s.lines.size(), 1u) << "the cool-down runs";

    // Clearing the timer leaves the busy voice as the only thing that can hold the line back. The
    // cool-down restarts although nothing is heard, so a refused line also delays the next one.
    s.speakTimer = 0.0f;
    s.speaking = true;
    s.playSpeech(15, "stalker", "TestStalker", 0);
    EXPECT_EQ(s.lines.size(), 1u) << "no ordinary line over the voice";
    EXPECT_GE(s.speakTimer, 5.0f) << "but the cool-down starts";

    s.speaking = false;
    s.speakTimer = 0.0f;
    s.urgentSpeechHandle = 77;
    s.playSpeech(15, "stalker", "TestStalker", 0);
    EXPECT_EQ(s.lines.size(), 1u) << "an urgent line still plays";
}

TEST_F(EnemySpeechTest, UrgentLinesCutInButAHurtLineDoesNotRepeat) {
    TestStalker& s = stalker({10.0f, 0.0f, 10.0f});
    // Three obstacles are set up at once: an ambient line, a busy voice and a running cool-down.
    // The hurt line has to pass them all, and it also clears the 4 seconds left on the timer.
    s.ambientSpeechHandle = 55;
    s.voiceHandle = 56;
    s.speakTimer = 4.0f;
    s.playSpeech(9, "stalker", "TestStalker", 0);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.stops, 1) << "the voice of another line is stopped";
    EXPECT_TRUE(listener.wasKilled(55)) << "the ambient line is killed";
    EXPECT_EQ(s.speakTimer, 0.0f) << "urgent lines set no cool-down";
    EXPECT_EQ(s.urgentSpeechHandle, s.voiceHandle);
    EXPECT_EQ(s.alertInfo.shoutState, 0);

    // The first hurt line left its handle in urgentSpeechHandle, and that drops the second one.
    // Category 11 is played in the same state.
    s.playSpeech(9, "stalker", "TestStalker", 0);
    EXPECT_EQ(s.lines.size(), 1u) << "a hurt line during a hurt line is dropped";
    s.playSpeech(11, "stalker", "TestStalker", 0);
    EXPECT_EQ(s.lines.size(), 2u) << "a die line always plays";

    // These two categories act only as a stop command. Each pass uses its own ambient handle, 114
    // and then 115, so a kill recorded in the first pass cannot satisfy the second.
    for (const int32_t cutOff : {24, 25}) {
        s.urgentSpeechHandle = 0;
        s.ambientSpeechHandle = 90 + cutOff;
        s.voiceHandle = 60;
        const int32_t stops = s.stops;
        s.playSpeech(cutOff, "stalker", "TestStalker", 0);
        EXPECT_EQ(s.lines.size(), 2u) << cutOff << " plays nothing";
        EXPECT_EQ(s.stops, stops + 1) << cutOff << " cuts the current line off";
        EXPECT_TRUE(listener.wasKilled(90 + cutOff)) << cutOff << " cuts the ambient line off";
    }
}

TEST_F(EnemySpeechTest, AmbientLinesNeedSilenceNearnessAndASlot) {
    TestStalker& s = stalker({10.0f, 0.0f, 10.0f});
    s.speakTimer = 3.0f;
    s.playSpeech(1, "stalker", "TestStalker", 0);
    ASSERT_EQ(s.lines.size(), 1u) << "ambient lines ignore the cool-down";
    EXPECT_EQ(s.ambientSpeechHandle, s.voiceHandle);
    EXPECT_EQ(ambientSpeechSlotHandle(0), s.voiceHandle);
    EXPECT_GE(s.speakTimer, 5.0f);

    // With the voice handle and the cool-down cleared, ambientSpeechHandle alone is left to refuse
    // the line.
    s.voiceHandle = 0;
    s.speakTimer = 0.0f;
    s.playSpeech(1, "stalker", "TestStalker", 0);
    EXPECT_EQ(s.lines.size(), 1u) << "its own ambient line still plays";

    // The distance is about 56.6 units, the root of 40² + 40², although each coordinate alone is
    // below 50.
    TestStalker& far = stalker({40.0f, 0.0f, 40.0f});
    far.playSpeech(1, "stalker", "TestStalker", 0);
    EXPECT_TRUE(far.lines.empty()) << "farther than 50 units from the listener";
}

// Four slots for all enemies: a nearer speaker takes the farthest one's slot.
TEST_F(EnemySpeechTest, TheFourSharedSlotsGoToTheNearestSpeakers) {
    // The farthest speaker, at 34, sits in slot 2. A search that simply took the first or the last
    // slot would therefore be caught.
    const float spots[] = {30.0f, 20.0f, 34.0f, 25.0f};
    TestStalker* speakers[4];
    for (int32_t i = 0; i < 4; ++i) {
        speakers[i] = &stalker({spots[i], 0.0f, 0.0f});
        speakers[i]->playSpeech(1, "stalker", "TestStalker", 0);
        ASSERT_EQ(ambientSpeechSlotHandle(i), speakers[i]->voiceHandle);
    }
    // At 40 units this enemy is within the 50 unit limit, so only the occupied slots can refuse
    // it.
    TestStalker& farthest = stalker({40.0f, 0.0f, 0.0f});
    farthest.playSpeech(1, "stalker", "TestStalker", 0);
    EXPECT_TRUE(farthest.lines.empty()) << "every slot's speaker is nearer";

    TestStalker& near = stalker({5.0f, 0.0f, 0.0f});
    // The handle is read before the nearer enemy speaks, because the slot is overwritten by then.
    const int32_t displaced = ambientSpeechSlotHandle(2);
    near.playSpeech(1, "stalker", "TestStalker", 0);
    ASSERT_EQ(near.lines.size(), 1u);
    EXPECT_EQ(ambientSpeechSlotHandle(2), near.voiceHandle) << "the speaker at 34 loses its slot";
    EXPECT_TRUE(listener.wasKilled(displaced));

    resetAmbientSpeechSlots();
    farthest.playSpeech(1, "stalker", "TestStalker", 0);
    EXPECT_EQ(ambientSpeechSlotHandle(0), farthest.voiceHandle) << "a free slot is taken at once";
}

TEST_F(EnemySpeechTest, NoLineWhileMoreThanThreeAlliesNearByTalk) {
    TestStalker& s = stalker({10.0f, 0.0f, 10.0f});
    for (int32_t i = 0; i < 4; ++i) {
        TestStalker& mate = stalker({12.0f + static_cast<float>(i), 0.0f, 10.0f});
        s.allies[i] = &mate;
        // Three allies get handles 500 to 502 and the fourth gets 0, which counts as silent.
        mate.urgentSpeechHandle = i < 3 ? 500 + i : 0;
    }
    s.playSpeech(3, "stalker", "TestStalker", 0);
    EXPECT_EQ(s.lines.size(), 1u) << "three talk: the line plays";
    // An ordinary voice handle counts as talking just as an urgent one does.
    s.allies[3]->voiceHandle = 600;
    s.speakTimer = 0.0f;
    s.playSpeech(3, "stalker", "TestStalker", 0);
    EXPECT_EQ(s.lines.size(), 1u) << "four talk: silence";
    // The ally now stands 61 units away, from z 10 to z 71. The cool-down is not cleared again
    // before the next line, so the refused line must have left it at 0.
    s.allies[3]->setPositionAndOrientation({10.0f, 0.0f, 71.0f}, s.angles);
    s.playSpeech(3, "stalker", "TestStalker", 0);
    EXPECT_EQ(s.lines.size(), 2u) << "the fourth is farther than 60 units";
}

}  // namespace
