// The debug keys: chords, the debug page, muting, speech and nudging the target.
#include "tests/core/game/CheatFixture.h"

#include "core/anim/motionController.h"
#include "sound/sndmain.h"

#include <gmock/gmock.h>

#include <initializer_list>

namespace {

// Feeds debug keys to the game as platform events and checks the flags that the key handlers
// change. The key constants index keyDownTable, where a press reads 1 until a handler row takes it
// and sets it to 0. Several rows can match one frame, so many tests check which row wins, by its
// effect and by the table entry left behind. Keys stay down after frame(), so a test calls
// releaseAll() before it presses a new chord.
constexpr int32_t kBackspace = 14;
constexpr int32_t kQ = 16;
constexpr int32_t kY = 21;
constexpr int32_t kCtrl = 29;
constexpr int32_t kA = 30;
constexpr int32_t kZ = 44;
constexpr int32_t kM = 50;
constexpr int32_t kAlt = 56;
constexpr int32_t kF5 = 63;
constexpr int32_t kF9 = 67;
constexpr int32_t kF10 = 68;
constexpr int32_t kKeypad8 = 72;
constexpr int32_t kKeypad4 = 75;
constexpr int32_t kKeypad6 = 77;
constexpr int32_t kKeypad2 = 80;

class DebugKeysTest : public CheatTest {
protected:
    void SetUp() override {
        CheatTest::SetUp();
        savedMotionDebug = motionDebugFlag;
        gScript->haltState = 0;
        gScript->cmdTimer = -1.0f;
    }
    void TearDown() override {
        // Some tests end muted, and the next one expects isSoundMuted() to start at 0.
        setSoundMute(0);
        motionDebugFlag = savedMotionDebug;
        gScript->haltState = 0;
        gScript->cmdTimer = -1.0f;
        CheatTest::TearDown();
    }

    // The keys go down through the platform's events, the frame's debug keys are read, and every
    // key is let go again.
    static void frame(std::initializer_list<int32_t> keys) {
        // All presses are queued before the single pump, so the handler sees the whole chord at
        // once and its rows, not the order of this list, decide what wins.
        for (const int32_t key : keys) {
            plat::events::inject(InputDriver::key(key, true));
        }
        pumpMessages();
        gGame->handleDebugKeys();
    }
    // Writes the table directly instead of sending key-up events. A Ctrl left down would turn the
    // next plain key into a chord.
    static void releaseAll() { std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0); }

    int32_t savedMotionDebug = 0;
};

TEST_F(DebugKeysTest, DebugChordsNeedDebugging) {
    // Ctrl+Y pauses, Ctrl+Z turns the debug page and Ctrl+Backspace shows the console; pressed
    // together, they check three rows in one frame.
    frame({kCtrl, kY, kZ, kBackspace});
    EXPECT_EQ(gGame->paused, 0);
    EXPECT_EQ(gGame->debugDisplayMode, 0);
    EXPECT_EQ(gGame->consoleVisible, 0);
    EXPECT_EQ(keyDownTable[kY], 1) << "a row that does not apply leaves the press";
    releaseAll();
    gGame->debugEnabled = 1;
    frame({kCtrl, kY, kZ, kBackspace});
    EXPECT_EQ(gGame->paused, 1);
    EXPECT_EQ(gGame->debugDisplayMode, 1);
    EXPECT_EQ(gGame->consoleVisible, 1);
    // No new event arrives here, so a row that still saw Y down would flip the pause back to 0.
    frame({});
    EXPECT_EQ(gGame->paused, 1) << "a held key counts once";
    releaseAll();
    frame({kCtrl, kY});
    EXPECT_EQ(gGame->paused, 0);
}

TEST_F(DebugKeysTest, TheDebugPageCyclesThroughNineAndWraps) {
    gGame->debugEnabled = 1;
    std::vector<int32_t> pages;
    // Starting from page 0, the eighth press shows 8, the ninth returns to 0 and the tenth shows 1
    // again.
    for (int32_t i = 0; i < 10; ++i) {
        frame({kCtrl, kZ});
        pages.push_back(gGame->debugDisplayMode);
        releaseAll();
    }
    EXPECT_THAT(pages, ::testing::ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 0, 1));
}

TEST_F(DebugKeysTest, AltMTakesThePressBeforeCtrlM) {
    gGame->debugEnabled = 1;
    motionDebugFlag = 0;
    // These keys satisfy both Alt+M and Ctrl+M. The first row clears M, so the second finds no
    // press.
    frame({kCtrl, kAlt, kM});
    EXPECT_EQ(motionDebugFlag, 1);
    EXPECT_EQ(isSoundMuted(), 0) << "the press went to Alt+M";
    releaseAll();
    frame({kCtrl, kM});
    EXPECT_EQ(isSoundMuted(), 1);
    releaseAll();
    frame({kCtrl, kM});
    EXPECT_EQ(isSoundMuted(), 0);
}

// The state before one key press, then the state expected after it. The rows below fill it by
// position, so the field order matters.
struct SF5Case {
    const char* name;
    int32_t debugEnabled;
    int32_t paused;
    int32_t scriptDebug;
    // F5 takes 1 or 2 back to 0, while F10 acts on 2 only and turns it into 1.
    int32_t haltState;
    int32_t key;
    int32_t scriptDebugAfter;
    int32_t haltStateAfter;
    int32_t mutedAfter;
    int32_t pressLeft;  // 1 when no row took the press
};

class ScriptDebugKeysTest : public DebugKeysTest, public ::testing::WithParamInterface<SF5Case> {};

TEST_P(ScriptDebugKeysTest, TheFirstRowThatAppliesTakesThePress) {
    const SF5Case& c = GetParam();
    gGame->debugEnabled = c.debugEnabled;
    gGame->paused = c.paused;
    gGame->scriptDebug = c.scriptDebug;
    gScript->haltState = c.haltState;
    frame({c.key});
    EXPECT_EQ(gGame->scriptDebug, c.scriptDebugAfter);
    EXPECT_EQ(gScript->haltState, c.haltStateAfter);
    EXPECT_EQ(isSoundMuted(), c.mutedAfter);
    EXPECT_EQ(keyDownTable[c.key], c.pressLeft);
}

// F5 mutes in the two cases where script debugging is off and it cannot be started, because
// debugging is off or the game is paused. In the last case script debugging is already on while
// paused, so no row applies: haltState stays 2 and the press stays 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScriptDebugKeysTest,
    ::testing::Values(SF5Case{"F5StartsScriptDebugging", 1, 0, 0, 0, kF5, 1, 1, 0, 0},
                      SF5Case{"F5RunsOnFromAStep", 1, 0, 1, 1, kF5, 1, 0, 0, 0},
                      SF5Case{"F5RunsOnFromAHalt", 1, 0, 1, 2, kF5, 1, 0, 0, 0},
                      SF5Case{"F10StepsFromAHalt", 1, 0, 1, 2, kF10, 1, 1, 0, 0},
                      SF5Case{"F10WithoutAHaltDoesNothing", 1, 0, 1, 1, kF10, 1, 1, 0, 1},
                      SF5Case{"F5WithoutDebuggingMutes", 0, 0, 0, 0, kF5, 0, 0, 1, 0},
                      SF5Case{"F5WhilePausedMutes", 1, 1, 0, 0, kF5, 0, 0, 1, 0},
                      SF5Case{"F5WhilePausedScriptDebuggingDoesNothing", 1, 1, 1, 2, kF5, 1, 2, 0, 1}),
    [](const ::testing::TestParamInfo<SF5Case>& info) { return std::string(info.param.name); });

TEST_F(DebugKeysTest, F5MutingLeavesCtrlMForTheNextFrame) {
    // Ctrl does not keep F5 from muting. Two toggles in one frame would cancel out to 0.
    frame({kCtrl, kF5, kM});
    EXPECT_EQ(isSoundMuted(), 1) << "once, not undone by Ctrl+M";
    EXPECT_EQ(keyDownTable[kM], 1);
}

TEST_F(DebugKeysTest, F9StopsTheScriptsSpeech) {
    gGame->debugEnabled = 1;
    gGame->scriptDebug = 1;
    gScript->cmdTimer = 5.0f;
    frame({kF9});
    EXPECT_EQ(gScript->cmdTimer, 0.0f);
}

TEST_F(DebugKeysTest, NothingIsReadWhileAMenuPageIsShown) {
    gGame->debugEnabled = 1;
    menuPage = kPagePause;
    // Both chords would act with debugging on, so the unchanged flags show that the page stops
    // them.
    frame({kCtrl, kY, kM});
    EXPECT_EQ(gGame->paused, 0);
    EXPECT_EQ(isSoundMuted(), 0);
}

TEST_F(DebugKeysTest, NudgeKeysMoveTheTargetByTheStepOrATenthWithAlt) {
    float target[3] = {10.0f, 20.0f, 30.0f};
    gGame->setNudgeTarget(target, 2.0f);
    struct SNudge {
        std::initializer_list<int32_t> keys;
        float x, y, z;
    };
    // The cases build on each other, with a step of 2: without Ctrl nothing moves, then x goes 10,
    // 8, 10, z goes 30, 28, 30 and y goes 20, 18, 20. Alt cuts the step to 0.2, and two keys in
    // one frame move two axes.
    const SNudge cases[] = {
        {{kKeypad4}, 10.0f, 20.0f, 30.0f},          {{kCtrl, kKeypad4}, 8.0f, 20.0f, 30.0f},
        {{kCtrl, kKeypad6}, 10.0f, 20.0f, 30.0f},   {{kCtrl, kKeypad8}, 10.0f, 20.0f, 28.0f},
        {{kCtrl, kKeypad2}, 10.0f, 20.0f, 30.0f},   {{kCtrl, kA}, 10.0f, 18.0f, 30.0f},
        {{kCtrl, kQ}, 10.0f, 20.0f, 30.0f},         {{kCtrl, kAlt, kQ, kKeypad6}, 10.2f, 20.2f, 30.0f},
    };
    for (const SNudge& c : cases) {
        for (const int32_t key : c.keys) {
            plat::events::inject(InputDriver::key(key, true));
        }
        pumpMessages();
        gGame->handleNudgeKeys();
        releaseAll();
        EXPECT_FLOAT_EQ(target[0], c.x);
        EXPECT_FLOAT_EQ(target[1], c.y);
        EXPECT_FLOAT_EQ(target[2], c.z);
    }
    // The handler keeps a pointer to the local array, so it must be dropped before the array goes
    // out of scope.
    gGame->setNudgeTarget(nullptr, 1.0f);
}

}  // namespace
