// The game object: control bindings, frame timing, messages, text margins and its defaults.
#include "GameData.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/iconText.h"
#include "core/characters/character.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "support/newmsg.h"
#include "wincore/inputidle.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A game that has only been constructed must already hold the whole binding table. The checks
// sample the key, alternate key, pad button and axis arrays. In these arrays -1 means that nothing
// is bound, so button 20 is reached only through its alternate key and button 24 only through its
// main key.
TEST(GameControlsTest, DefaultsAreTheBindingTable) {
    const CGame game;
    EXPECT_EQ(game.keyButton[0], 512);
    EXPECT_EQ(game.alternateKeyButton[0], 82);
    EXPECT_EQ(game.gamepadButton[0], 6);
    EXPECT_EQ(game.keyButton[8], 4) << "Aura Vision sits on key 3";
    EXPECT_EQ(game.keyButton[9], 3) << "Extruded Vision sits on key 2";
    EXPECT_EQ(game.gamepadButton[10], 31);
    EXPECT_EQ(game.keyButton[20], -1);
    EXPECT_EQ(game.alternateKeyButton[20], 337);
    EXPECT_EQ(game.keyButton[24], 42);
    EXPECT_EQ(game.gamepadButton[24], -1);
    EXPECT_EQ(game.gamepadAxis[0], 1);
    EXPECT_EQ(game.invertAxis[3], 1);
}

// Each member is first given a value that differs from its default, so that a reset shows. The
// scheme is held to 0 or 1 rather than reset: 5 becomes 1, while 0 stays 0. The always-run choice
// survives because it is not part of the bindings that setDefaultControls puts back.
TEST(GameControlsTest, RestoringDefaultsKeepsAlwaysRunAndLimitsTheScheme) {
    CGame game;
    game.alwaysRun = 0;
    game.gameControl = 5;
    game.keyButton[3] = 99;
    game.mouseSensitivityX = 3.0f;
    game.autoCenterPitch = 0;
    game.invertAxis[0] = 1;
    game.setDefaultControls();
    EXPECT_EQ(game.alwaysRun, 0);
    EXPECT_EQ(game.gameControl, 1);
    EXPECT_EQ(game.keyButton[3], 57);
    EXPECT_EQ(game.mouseSensitivityX, 1.0f);
    EXPECT_EQ(game.autoCenterPitch, 1);
    EXPECT_EQ(game.invertAxis[0], 0);
    game.gameControl = 0;
    game.setDefaultControls();
    EXPECT_EQ(game.gameControl, 0);
}

// Pairs a binding code with the text expected for it; the key table and the pad button table below
// both use it.
struct SNameCase {
    int32_t code;
    const char* name;
};

TEST(GameControlsTest, BindingsAndPadControlsHaveDisplayNames) {
    const SNameCase keys[] = {
        {599, "(none)"}, {597, "Mouse X-Axis"}, {598, "Mouse Y-Axis"}, {512, "Mouse B1"},
        {513, "Mouse B2"}, {524, "Mouse B3"},   {30, "A"},            {57, "Space"},
    };
    for (const SNameCase& c : keys) {
        EXPECT_STREQ(getKeyBindingName(c.code), c.name) << c.code;
    }
    // Pad buttons count from 0 but are shown from 1, so 27 gives "Button 28". Codes 28 to 31 are
    // the four D-pad directions, and 32 falls back to the numbered form as "Button 33".
    const SNameCase buttons[] = {
        {-1, "(none)"},    {0, "Button 1"},      {27, "Button 28"},  {28, "D-Pad Left"},
        {29, "D-Pad Right"}, {30, "D-Pad Up"}, {31, "D-Pad Down"}, {32, "Button 33"},
    };
    for (const SNameCase& c : buttons) {
        EXPECT_STREQ(gGame->getPadButtonName(c.code), c.name) << c.code;
    }
    EXPECT_STREQ(gGame->getPadAxisName(-1), "(none)");
    EXPECT_STREQ(gGame->getPadAxisName(2), "Axis 3");
}

// A name with a number is translated as its format first and filled in afterwards: "Button %d"
// becomes "Bouton %d", and code 4 then gives "Bouton 5". The table therefore needs one entry for
// all numbered buttons, while the D-pad names are looked up as whole texts.
TEST(GameControlsTest, DisplayNamesGoThroughTheMessageTable) {
    TestFolder folder;
    ScopedCurrentDir inFolder(folder.path());
    folder.write("msglist.txt", messageList({{"(none)", "(aucun)"}, {"Mouse B1", ""}, {"Button %d", "Bouton %d"},
                                             {"D-Pad Up", "Croix haut"}, {"Axis %d", "Axe %d"}}));
    // The name is relative, so the scoped current directory must already be in place when the
    // table is loaded.
    loadMessages("msglist.txt");
    EXPECT_STREQ(getKeyBindingName(599), "(aucun)");
    EXPECT_STREQ(gGame->getPadButtonName(-1), "(aucun)");
    EXPECT_STREQ(gGame->getPadButtonName(4), "Bouton 5");
    EXPECT_STREQ(gGame->getPadButtonName(30), "Croix haut");
    EXPECT_STREQ(gGame->getPadAxisName(0), "Axe 1");
    EXPECT_STRNE(getKeyBindingName(512), "") << "an empty translation falls back to the key source's name";
    // The message table outlives this test. Left loaded, it would hand "(aucun)" to tests that
    // expect "(none)".
    freeMessages();
}

// Worked through: 1.5 + 4 * 0.2 = 2.3, and taking off 2 leaves 0.3. The phase and the frame step
// are shared state, so both are put back at the end; the EXPECT check lets that happen even when
// it fails.
TEST(MenuPulseTest, AdvancesFourTimesTheRealFrameTimeModuloTwo) {
    const float savedPhase = menuPulsePhase;
    const float savedStep = gGame->realFrameStep;
    gGame->realFrameStep = 0.2f;
    menuPulsePhase = 1.5f;
    advanceMenuPulse();
    EXPECT_NEAR(menuPulsePhase, 0.3f, 1e-5f);
    gGame->realFrameStep = savedStep;
    menuPulsePhase = savedPhase;
}

TEST(LoadingBarTest, StepsAdvanceOnlyWhileActiveAndStopAtTheCount) {
    SLoadingBar bar;
    updateLoadingBar(&bar, "Loading set geometry");
    EXPECT_EQ(bar.stepsDone, 0) << "an inactive bar ignores steps";
    // The bar now has 0 steps done out of 5 and is switched on.
    bar = SLoadingBar{0, 5, 1};
    // Six calls are made for five steps: the fifth reaches 5 and the sixth must leave it there.
    for (int32_t i = 1; i <= 6; ++i) {
        updateLoadingBar(&bar, "step");
        EXPECT_EQ(bar.stepsDone, i < 5 ? i : 5) << "step " << i;
    }
    // A null bar must be accepted; the test passes here simply by coming back from the call.
    updateLoadingBar(nullptr, "step");
}

// These are the values a game has before any settings are read or any play starts.
TEST(GameObjectTest, TheConstructorGivesTheTablesDefaultsAndThePlayStateReset) {
    const CGame game;
    EXPECT_EQ(game.nudityEnabled, 1);
    EXPECT_EQ(game.showWeaponsOnBody, 0);
    EXPECT_EQ(game.difficulty, 1);
    EXPECT_EQ(game.combatDifficultyMode, 0);
    EXPECT_EQ(game.fpsMeasuring, 1);
    EXPECT_EQ(game.hudVisible, 1);
    EXPECT_EQ(game.allowDamageFlag, 1);
    EXPECT_EQ(game.allowEnemyAttackFlag, 1);
    // Frame ticks are 65536ths of a second, and 65536 / 30 = 2184.5 is cut to 2184. The step in
    // seconds starts from the exact 1/30 and not from the cut tick count.
    EXPECT_EQ(game.frameTicks, 2184);
    EXPECT_FLOAT_EQ(game.frameStep, 1.0f / 30.0f);
    EXPECT_EQ(game.gravity, 32.0f);
    EXPECT_EQ(game.timeFactorTarget, 1.0f);
    EXPECT_EQ(game.nudgeStep, 1.0f);
    EXPECT_EQ(game.nudgeTarget, nullptr);
}

// Every member is moved away from its reset value first. Members whose reset value is 0 are set to
// 1, and fpsMeasuring and hudVisible, which reset to 1, are set to 0. The second group holds
// members that must come through unchanged, so adding a member to resetPlayState means choosing a
// side here.
TEST(GameObjectTest, ResetPlayStateResetsOnlyTheMarkedMembers) {
    CGame game;
    // This is only an address that is not null, borrowed from the game object. No actor lives
    // there, so nothing may read through it.
    CBraskActor* const someone = reinterpret_cast<CBraskActor*>(&game);
    float vector[3] = {};
    game.enemiesFrozen = game.scriptDebug = game.lightDebug = game.visDebug = game.memoryDebug = 1;
    game.paused = game.singleStep = game.showCollision = game.clearEachFrame = game.consoleVisible = 1;
    game.fpsMeasuring = game.hudVisible = 0;
    game.debugDisplayMode = 7;
    game.playerInputLocked = 1;
    game.debugCharacter = someone;
    // A blend of 2 seconds leaves a target and a remaining time behind, so the reset has to clear
    // the unfinished blend as well as the factor.
    game.setTimeFactor(0.5f, 2.0f);
    game.setNudgeTarget(vector, 4.0f);
    // Kept until changed.
    game.godMode = game.gratuitousDismemberment = game.bodyScaleCheat = game.showWeaponsOnBody = 1;
    game.showTriggers = game.showSafeArea = game.debugEnabled = 1;
    game.letterboxMode = 2;
    game.allowDamageFlag = game.allowEnemyAttackFlag = 0;

    game.resetPlayState();
    for (const int32_t flag : {game.enemiesFrozen, game.scriptDebug, game.lightDebug, game.visDebug, game.memoryDebug,
                               game.paused, game.singleStep, game.showCollision, game.clearEachFrame,
                               game.consoleVisible, game.debugDisplayMode, game.playerInputLocked}) {
        EXPECT_EQ(flag, 0);
    }
    EXPECT_EQ(game.fpsMeasuring, 1);
    EXPECT_EQ(game.hudVisible, 1);
    EXPECT_EQ(game.debugCharacter, nullptr);
    EXPECT_EQ(game.timeFactorTarget, 1.0f);
    EXPECT_EQ(game.timeFactor, 1.0f);
    EXPECT_EQ(game.timeFactorBlendTime, 0.0f);
    EXPECT_EQ(game.nudgeTarget, nullptr);
    EXPECT_EQ(game.nudgeStep, 1.0f);
    for (const int32_t kept : {game.godMode, game.gratuitousDismemberment, game.bodyScaleCheat,
                               game.showWeaponsOnBody, game.showTriggers, game.showSafeArea, game.debugEnabled}) {
        EXPECT_EQ(kept, 1);
    }
    EXPECT_EQ(game.letterboxMode, 2);
    EXPECT_EQ(game.allowDamageFlag, 0);
    EXPECT_EQ(game.allowEnemyAttackFlag, 0);
}

// The left margin is half of what the text width leaves over, cut to a whole number: (640 - 537) /
// 2 = 51 and (1024 - 860) / 2 = 82. A screen of 0 by 0 must give zeros throughout.
TEST(GameObjectTest, TextMarginsFollowTheScreenSize) {
    struct SCase {
        int32_t width, height, safe, text, left;
    } cases[] = {
        {640, 480, 38, 537, 51},
        {1024, 768, 61, 860, 82},
        {0, 0, 0, 0, 0},
    };
    // The margins are worked out from the global screen size on each call, so the test changes the
    // globals and puts them back afterwards.
    const int32_t savedWidth = screenWidth;
    const int32_t savedHeight = screenHeight;
    for (const SCase& c : cases) {
        screenWidth = c.width;
        screenHeight = c.height;
        EXPECT_EQ(gGame->getSafeAreaMargin(), c.safe) << c.width;
        EXPECT_EQ(gGame->getTextWidth(), c.text) << c.width;
        EXPECT_EQ(gGame->getLeftMargin(), c.left) << c.width;
    }
    screenWidth = savedWidth;
    screenHeight = savedHeight;
}

// The clock the timing tests drive: each read answers the time and then moves it on by one frame
// tick, so a wait for a longer frame ends.
int64_t gTestNow = 0;
// Returns the time from before the step, so two reads in a row differ by 18 clock ticks, which is
// one frame tick.
int64_t readTestClock() {
    const int64_t now = gTestNow;
    gTestNow += 18;
    return now;
}

// 18 clock ticks for each of the 65536 frame ticks in a second: 18 * 65536 = 1179648.
constexpr int64_t kClockPerSecond = 1179648;

// Runs the frame timing on the test clock. The whole game object is copied before a test and
// copied back after it, while the view mode, the clock and the movie rate lie outside that object
// and are handled one by one.
class FrameTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = *gGame;
        savedMode = gGameView.mode;
        // The clock has to be installed before resetFrameTiming below, which reads it for the
        // start of the first frame.
        setGameClock(readTestClock);
        gTestNow = 1000000;
        gGame->resetPlayState();
        // resetPlayState leaves the letterbox mode alone, and a cinematic limits the frame rate,
        // so it is cleared by hand.
        gGame->letterboxMode = 0;
        gGame->fastForwardFlag = 0;
        gGame->resetFrameTiming();
    }
    void TearDown() override {
        setGameClock(nullptr);
        gMovieRecordFrameRate = 0;
        gGameView.mode = savedMode;
        *gGame = saved;
    }
    // One frame that took the clock ticks, measured with the rate limit.
    void frame(const int64_t clockTicks, const int32_t maxRate) {
        // If the start was read at T, the clock already stands at T + 18. Adding clockTicks - 18
        // makes the next read answer exactly T + clockTicks.
        gTestNow += clockTicks - 18;  // the frame timing's own start read moved the clock on
        gGame->updateFrameTime(maxRate);
    }

    CGame saved;
    int32_t savedMode = 0;
};

TEST_F(FrameTimingTest, ResetStartsFromAThirtiethOfASecond) {
    // Wrong values go in first, so the checks cannot pass on what SetUp left behind.
    gGame->frameTicks = 5;
    gGame->frameStep = gGame->realFrameStep = 1.0f;
    gGame->resetFrameTiming();
    EXPECT_EQ(gGame->frameTicks, 2184);
    EXPECT_EQ(gFrameTicks, 2184);
    EXPECT_FLOAT_EQ(gGame->frameStep, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(gGame->realFrameStep, 1.0f / 30.0f);
}

// Each row times a single frame. The real length is settled first, from the clock, the cap, the
// rate limit, fast forward or movie recording; the game length is then derived from it by the view
// mode or the time factor.
TEST_F(FrameTimingTest, TheFrameTicksFollowEveryRule) {
    struct SCase {
        const char* name;
        // Clock time that has passed before the frame is measured. A tenth of a second is 117964
        // clock ticks, and divided by 18 that gives 6553 frame ticks.
        int64_t clockTicks;
        // The highest frame rate allowed. At 60 a frame must last 65536 / 60 = 1092 ticks, so one
        // that took only 546 waits on the clock. At 1024 the shortest frame is 64 ticks, which is
        // also what the row with the clock going back ends on.
        int32_t maxRate;
        // Any rate limit above 30 gives way to 30 while this is set, so the frame lasts at least
        // 2184 ticks.
        int32_t letterbox;
        // Mode 3 divides the real ticks by five, 6553 to 1310, and mode 5 halves them to 3276.
        int32_t viewMode;
        int32_t fastForward;
        // When not 0, the frame lasts exactly one movie frame whatever the clock says: 65536 / 25
        // = 2621, and 65536 / 30 = 2184 even after a whole second.
        int32_t movieRate;
        // Scales the game ticks only. Mode 3 takes its place, so a factor of 2 still gives 1310.
        // With 0.01 the product 65 * 0.01 falls below one tick and is raised to 1, so game time
        // never stands still.
        float timeFactor;
        int32_t realTicks;
        int32_t gameTicks;
    } cases[] = {
        {"a 2-second stall is capped at 0.25 s", 2 * kClockPerSecond, 60, 0, 0, 0, 0, 1.0f, 16384, 16384},
        {"a plain tenth of a second", kClockPerSecond / 10, 1024, 0, 0, 0, 0, 1.0f, 6553, 6553},
        {"a short frame waits for the rate", kClockPerSecond / 120, 60, 0, 0, 0, 0, 1.0f, 1092, 1092},
        {"a cinematic runs at most 30 a second", kClockPerSecond / 100, 1024, 1, 0, 0, 0, 1.0f, 2184, 2184},
        {"slow motion is a fifth", kClockPerSecond / 10, 1024, 0, 3, 0, 0, 1.0f, 6553, 1310},
        {"Dorid Ored is a half", kClockPerSecond / 10, 1024, 0, 5, 0, 0, 1.0f, 6553, 3276},
        {"slow motion overrides the factor", kClockPerSecond / 10, 1024, 0, 3, 0, 0, 2.0f, 6553, 1310},
        {"the time factor scales", kClockPerSecond / 10, 1024, 0, 0, 0, 0, 0.5f, 6553, 3276},
        {"fast forward takes 0.25 s", kClockPerSecond / 100, 1024, 0, 0, 1, 0, 1.0f, 16384, 16384},
        {"a recorded movie frame", kClockPerSecond, 1024, 0, 0, 0, 30, 1.0f, 2184, 2184},
        {"a movie at 25 frames", kClockPerSecond / 100, 1024, 0, 0, 0, 25, 1.0f, 2621, 2621},
        {"the smallest factor keeps a tick", kClockPerSecond / 1000, 1024, 0, 0, 0, 0, 0.01f, 65, 1},
        {"a clock going back restarts the frame", -kClockPerSecond, 1024, 0, 0, 0, 0, 1.0f, 64, 64},
    };
    for (const SCase& c : cases) {
        // Takes a new start time for each row, so the clock movement of the row before does not
        // count towards this frame.
        gGame->resetFrameTiming();
        gGame->letterboxMode = c.letterbox;
        gGame->fastForwardFlag = c.fastForward;
        // A blend time of 0 puts the factor in force at once; with a blend, the single frame
        // measured here would see only part of it.
        gGame->setTimeFactor(c.timeFactor, 0.0f);
        gGameView.mode = c.viewMode;
        gMovieRecordFrameRate = c.movieRate;
        frame(c.clockTicks, c.maxRate);
        // The seconds are derived from the cut tick count, so a tenth of a second is compared as
        // 6553 / 65536 and not as 0.1.
        EXPECT_FLOAT_EQ(gGame->realFrameStep, static_cast<float>(c.realTicks) / 65536.0f) << c.name;
        EXPECT_EQ(gGame->frameTicks, c.gameTicks) << c.name;
        EXPECT_EQ(gFrameTicks, c.gameTicks) << c.name;
        EXPECT_FLOAT_EQ(gGame->frameStep, static_cast<float>(c.gameTicks) / 65536.0f) << c.name;
    }
}

// The change of 0.5 is spread over one second, so each quarter second takes off 0.125: 1, 0.875,
// 0.75, 0.625, 0.5. The fifth frame shows that the factor stops at its target. The blend counts
// real time, since game time would slow down along with the factor.
TEST_F(FrameTimingTest, TheTimeFactorBlendsOverRealSeconds) {
    gGame->setTimeFactor(0.5f, 1.0f);
    EXPECT_EQ(gGame->timeFactor, 1.0f) << "a blend starts from the current factor";
    EXPECT_EQ(gGame->timeFactorTarget, 0.5f);
    const float expected[] = {0.875f, 0.75f, 0.625f, 0.5f, 0.5f};
    for (const float factor : expected) {
        // A quarter of a second is exactly the longest frame allowed, so the cap takes nothing
        // away from it.
        frame(kClockPerSecond / 4, 1024);
        EXPECT_NEAR(gGame->timeFactor, factor, 1e-4f);
        EXPECT_NEAR(gGame->timeScale, factor, 1e-4f);
    }
    EXPECT_EQ(gGame->timeFactorBlendTime, 0.0f);
}

// The factor is held between 0.01 and 4. Zero and negative requests end at 0.01, so game time can
// neither stop nor run backwards.
TEST_F(FrameTimingTest, TheTimeFactorIsHeldInItsRange) {
    struct SCase {
        float asked, held;
    } cases[] = {{0.0f, 0.01f}, {-2.0f, 0.01f}, {0.005f, 0.01f}, {4.5f, 4.0f}, {2.0f, 2.0f}};
    for (const SCase& c : cases) {
        gGame->setTimeFactor(c.asked, 0.0f);
        EXPECT_EQ(gGame->timeFactor, c.held) << c.asked;
        EXPECT_EQ(gGame->timeFactorTarget, c.held) << c.asked;
        EXPECT_EQ(gGame->timeFactorBlendTime, 0.0f) << c.asked;
    }
    // With a blend the limit applies to the target right away, while the blend time is kept as
    // asked.
    gGame->setTimeFactor(-1.0f, 2.0f);
    EXPECT_EQ(gGame->timeFactorTarget, 0.01f);
    EXPECT_EQ(gGame->timeFactorBlendTime, 2.0f);
}

// Messages live in the shared game object, so it is copied before each test and put back
// afterwards.
class GameMessageTest : public ::testing::Test {
protected:
    void SetUp() override { saved = *gGame; }
    void TearDown() override { *gGame = saved; }
    CGame saved;
};

TEST_F(GameMessageTest, ShowMessageTimesCopiesAndClears) {
    // A negative time asks for one worked out from the length: 20 characters give 2 seconds, a
    // tenth of a second for each.
    gGame->showMessage("twenty characters!!!", -1.0f, 0);
    EXPECT_FLOAT_EQ(gGame->messageTime, 2.0f);
    EXPECT_STREQ(gGame->messageText, "twenty characters!!!");
    EXPECT_EQ(gGame->messageFont, gTextFont);
    // The form with four arguments takes the font number last; 1 selects the title font, which the
    // long message below relies on.
    gGame->showMessage("short", 3.5f, 0.4f, 1);
    EXPECT_EQ(gGame->messageTime, 3.5f);
    EXPECT_EQ(gGame->messageFont, gTitleFont);

    const std::string longText(300, 'x');
    // Font number 7 stands for no font, so the title font chosen by the call before must still be
    // set. The order of these calls matters.
    gGame->showMessage(longText.c_str(), 1.0f, 7);
    EXPECT_EQ(std::string(gGame->messageText), std::string(255, 'x')) << "cut to 255 characters";
    EXPECT_EQ(gGame->messageFont, gTitleFont) << "another font number keeps the font";

    // Empty text ends the message, whatever time is asked for.
    gGame->showMessage("", 5.0f, 0);
    EXPECT_EQ(gGame->messageTime, 0.0f);
    // The time is set again so that the zero after the null call is that call's own work and not
    // left over.
    gGame->messageTime = 1.0f;
    gGame->showMessage(nullptr, 5.0f, 0);
    EXPECT_EQ(gGame->messageTime, 0.0f);
    gGame->messageTime = 1.0f;
    gGame->messageFont = nullptr;
    gGame->clearMessage();
    EXPECT_EQ(gGame->messageTime, 0.0f);
    EXPECT_EQ(gGame->messageFont, gTextFont);
}

// Opening and closing the inset both clear the target of view 1, so a target from an earlier use
// is not carried over. Closing also brings the view count back to 1.
TEST_F(GameMessageTest, TheInsetWindowOpensAndClosesTheSecondView) {
    // Serves only as a target that is not null; nothing may read through it as an actor.
    CBraskActor* const someone = reinterpret_cast<CBraskActor*>(&saved);
    gCameraViews[1].target = someone;
    gGame->insetWindowCreate(10.0f, 20.0f, 300.0f, 200.0f);
    EXPECT_EQ(gGame->insetWindowOpen, 1);
    EXPECT_EQ(gGame->insetWindowRect[0], 10.0f);
    EXPECT_EQ(gGame->insetWindowRect[3], 200.0f);
    EXPECT_EQ(gCameraViews[1].target, nullptr);
    const SViewList savedList = gViewList;
    // The state of two active views is set up by hand, so that the removal has a count and a
    // target to undo.
    gViewList.count = 2;
    gCameraViews[1].target = someone;
    gGame->insetWindowRemove();
    EXPECT_EQ(gGame->insetWindowOpen, 0);
    EXPECT_EQ(gViewList.count, 1) << "view 0 alone is drawn";
    EXPECT_EQ(gCameraViews[1].target, nullptr);
    gViewList = savedList;
}

// The cost of an item is its polygon count plus its vertex count. The largest item adds up to
// 4294967294, which does not fit in 32 signed bits, so the comparison has to add in 64 bits or the
// costliest item would sort out of place.
TEST(GameServicesTest, DrawCostSortsTheCostliestFirst) {
    std::vector<SDrawCostItem> items = {{10, 5}, {1, 100}, {0, 0}, {7, 8}, {2147483647, 2147483647}};
    std::sort(items.begin(), items.end(), compareByDrawCost);
    const int64_t sums[] = {4294967294LL, 101, 15, 15, 0};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(static_cast<int64_t>(items[i].polygonCount) + items[i].vertexCount, sums[i]) << i;
    }
    // std::sort needs a strict order: 10 + 5 and 7 + 8 are both 15, and answering true for equal
    // costs would make its behaviour undefined.
    EXPECT_FALSE(compareByDrawCost({10, 5}, {7, 8})) << "equal costs are not ordered";
}

// The sum is held between 1 and the maximum: 20 + 100 stops at 50, and 20 - 100 stops at 1, so
// this call cannot kill the hero. The last row shows that the lower limit applies even when the
// change is 0, lifting 0.5 to 1.
TEST(GameServicesTest, HeroHealthIsHeldBetweenOneAndItsMaximum) {
    CCharacter hero;
    hero.maxHitPoints = 50.0f;
    CBraskActor* const savedHero = gHeroes[0];
    gHeroes[0] = nullptr;
    adjustHeroHealth(10.0f);  // no hero: nothing happens
    gHeroes[0] = &hero;
    struct SCase {
        float before, delta, after;
    } cases[] = {{20.0f, 10.0f, 30.0f}, {20.0f, 100.0f, 50.0f}, {20.0f, -100.0f, 1.0f}, {0.5f, 0.0f, 1.0f}};
    for (const SCase& c : cases) {
        hero.hitPoints = c.before;
        adjustHeroHealth(c.delta);
        EXPECT_EQ(hero.hitPoints, c.after) << c.before << " + " << c.delta;
    }
    // The hero is a local object, so the slot must let go of it before the test returns.
    gHeroes[0] = savedHero;
}

// Drawn through the null back end on a 64 x 48 screen with the test font.
class GameDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = *gGame;
        // The font is written under data but loaded by its bare name, so the file has to exist and
        // the current directory must be the test folder before the load.
        folder.write("data/known.fnt", knownDescriptor());
        font.load("known.fnt");
        ASSERT_TRUE(screen.open(64, 48));
        addColourTexture("known.tif", 0xFFFFFFFFu);
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
    }
    void TearDown() override {
        font.release();
        screen.close();
        // The idle timers and the fade are globals outside the game object, so copying that back
        // would not reset them.
        resetControllerIdleTimers();
        gIdleFade = 0.0f;
        *gGame = saved;
    }

    // The folder has to be declared before inFolder: members are initialised in the order of
    // declaration, and inFolder uses its path.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CBitFont font;
    CGame saved;
    CNullTestScreen screen;
};

TEST_F(GameDrawTest, TheMessageIsCentredFromAThirdDownAndDrawnOnlyWhileItLasts) {
    gGame->messageFont = &font;
    // The text and the time are set directly rather than through showMessage, so the test controls
    // them and the font separately.
    std::snprintf(gGame->messageText, sizeof gGame->messageText, "%s", "ab");
    gGame->messageTime = 0.0f;
    vyxnull::clearCalls();
    gGame->drawMessage();
    // Glyphs are gathered in the font and reach the back end on a flush. Without this call the
    // list would be empty even if the message had been drawn.
    font.flush();
    EXPECT_TRUE(vyxnull::lists().empty()) << "no time left: nothing drawn";

    gGame->messageTime = 0.5f;
    gGame->drawMessage();
    font.flush();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    // Two glyphs, each drawn twice for the shadow and the letter, at two triangles a piece, make
    // 8.
    EXPECT_EQ(vyxnull::lists()[0].triangles, 2 * 2 * 2) << "two glyphs, each after its shadow";
    EXPECT_EQ(gIconTextRuns[0].y, 48 / 3);
    EXPECT_EQ(gIconTextRuns[0].x, (64 - gIconTextRuns[0].width) / 2);
    EXPECT_EQ(CMini3D::alpha, 1.0f) << "opacity back to 1";
}

TEST_F(GameDrawTest, AMessageTheLayoutRefusesIsDrawnPlainly) {
    gGame->messageFont = &font;
    // The layout cannot parse this text. The fallback draws its seven characters as they are,
    // without shadows, which gives 14 triangles where the laid-out form would double the count.
    std::snprintf(gGame->messageText, sizeof gGame->messageText, "%s", "@@bad@@");
    gGame->messageTime = 2.0f;
    vyxnull::clearCalls();
    gGame->drawMessage();
    font.flush();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    EXPECT_EQ(vyxnull::lists()[0].triangles, 2 * 7) << "the message's own seven glyphs";
}

TEST_F(GameDrawTest, TheIdleFadeGrowsAfterFiveMinutesAndDropsOnInput) {
    // One frame counts as a whole second, so each call below moves the fade by one second's worth,
    // 0.25.
    gGame->realFrameStep = 1.0f;
    // One second short of the five minutes. A fade already under way must drop straight to 0 and
    // not fade back slowly.
    keyboardIdleTime = mouseIdleTime = generalIdleTime = 299.0f;
    gIdleFade = 0.5f;
    vyxnull::clearCalls();
    gGame->drawSafeAreaAndIdleFade();
    EXPECT_EQ(gIdleFade, 0.0f);
    EXPECT_TRUE(vyxnull::lists().empty());

    keyboardIdleTime = mouseIdleTime = generalIdleTime = 300.0f;
    // The fade climbs by 0.25 a call and is held at 0.75, so the picture is dimmed but never fully
    // black.
    const float expected[] = {0.25f, 0.5f, 0.75f, 0.75f};
    for (const float fade : expected) {
        gGame->drawSafeAreaAndIdleFade();
        EXPECT_EQ(gIdleFade, fade);
    }
    EXPECT_FALSE(vyxnull::lists().empty()) << "the black rectangle";
    EXPECT_EQ(CMini3D::alpha, 1.0f);
}

}  // namespace
