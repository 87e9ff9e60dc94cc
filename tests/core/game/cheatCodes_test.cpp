// Cheat codes typed in play: toggles, debug views and what each code does.
#include "tests/core/game/CheatFixture.h"

#include "engine/CIniFile.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

using ::testing::ElementsAre;
using Step = InputDriver::Step;

// Types cheat codes into a running game and checks the flags, messages, sounds and boxes that
// follow. code() gives a code's text and type() enters it, with an optional list of input steps
// for the prompts the code opens. Those lists are built with join() from answer(), kCloseBox and
// erase(), and must match the prompts one for one and in order. Results are read from globals such
// as gGame and gCapture and from the fixture's sounds and boxes, which keep growing over several
// type() calls in one test unless cleared.
constexpr int32_t kEnter = 28;
constexpr int32_t kEscape = 1;
constexpr int32_t kEnd = 79 + 256;
constexpr int32_t kF10 = 68;
constexpr int32_t kCtrl = 29;
constexpr int32_t kR = 19;

std::vector<Step> typeSteps(const std::string& text) {
    return InputDriver::typeText(text);
}

std::vector<Step> join(const std::initializer_list<std::vector<Step>> parts) {
    return InputDriver::join(parts);
}

// An answer typed over the selected start value, then Enter.
std::vector<Step> answer(const std::string& text) {
    // With an empty text no character is typed and Enter alone takes the offered start value; the
    // second movie test relies on this.
    std::vector<Step> steps = typeSteps(text);
    steps.push_back(InputDriver::press(kEnter));
    return steps;
}

// Closes a box and leaves a frame for the prompt that comes back.
const std::vector<Step> kCloseBox = {{}, InputDriver::type('q'), {}};

// The prompt that comes back after an error keeps the typed text: the end, then that many erased.
std::vector<Step> erase(const int32_t count) {
    // The caret has to stand behind the kept text, or the backspaces would remove the wrong
    // characters. The count is the caller's duty: erase(5) clears "0.005" whole, while a smaller
    // count keeps the front of the text.
    std::vector<Step> steps = {InputDriver::press(kEnd)};
    for (int32_t i = 0; i < count; ++i) {
        steps.push_back(InputDriver::type('\b'));
    }
    return steps;
}

// One row of the toggle table. An empty message means that the code must leave the message text
// empty, not that the message goes unchecked.
struct SToggleCase {
    const char* name;
    EStoredText code;
    bool debugOnly;
    // A pointer to a member lets one test body set and read a different flag of CGame for each
    // row.
    int32_t CGame::*flag;
    const char* onMessage;
    const char* offMessage;
    const char* onSound;  // "" for none
};

class CheatToggleTest : public CheatTest, public ::testing::WithParamInterface<SToggleCase> {};

TEST_P(CheatToggleTest, TypedInsideAWordAndAgainToggleOnAndOff) {
    const SToggleCase& c = GetParam();
    // Rows without debugOnly run with debugging off, which also shows that those codes do not
    // depend on it.
    gGame->debugEnabled = c.debugOnly ? 1 : 0;
    gGame->*c.flag = 0;
    // The two letters in front must not spoil the match: a code counts as soon as the latest
    // characters spell it.
    type("XQ" + code(c.code));
    EXPECT_EQ(gGame->*c.flag, 1);
    EXPECT_EQ(message(), c.onMessage);
    if (c.onSound[0] != '\0') {
        EXPECT_THAT(sounds.played, ElementsAre(c.onSound));
    } else {
        EXPECT_TRUE(sounds.played.empty());
    }
    // Cleared so that an empty offMessage proves something: without this the "on" text would still
    // stand there, as for BodyScale, which says nothing when switched off.
    gGame->messageText[0] = '\0';
    type(code(c.code));
    EXPECT_EQ(gGame->*c.flag, 0) << "the same code again right after";
    EXPECT_EQ(message(), c.offMessage);
}

// The name of each row becomes the end of the test's name, so it has to be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Codes, CheatToggleTest,
    ::testing::Values(
        SToggleCase{"GodMode", kStoredTextCheatPlayGodMode, false, &CGame::godMode, "~God mode enabled",
                    "~God mode disabled", "cheat-1.wav"},
        SToggleCase{"Freeze", kStoredTextCheatPlayFreeze, false, &CGame::enemiesFrozen, "~Enemies frozen",
                    "~Enemies thawed", "cheat-1.wav"},
        SToggleCase{"Dismember", kStoredTextCheatPlayDismember, false, &CGame::gratuitousDismemberment,
                    "~Gratuitous dismemberment enabled", "~Gratuitous dismemberment disabled", "cheat-1.wav"},
        SToggleCase{"WeaponsOnBody", kStoredTextCheatPlayWeaponsOnBody, false, &CGame::showWeaponsOnBody, "", "", ""},
        SToggleCase{"BodyScale", kStoredTextCheatPlayBodyScale, false, &CGame::bodyScaleCheat, "~Brelly mode enabled",
                    "", "cheat-1.wav"},
        SToggleCase{"ScriptDebug", kStoredTextCheatPlayScriptDebug, true, &CGame::scriptDebug, "Script debug on",
                    "Script debug off", "cheat-1.wav"},
        SToggleCase{"LightDebug", kStoredTextCheatPlayLightDebug, true, &CGame::lightDebug, "Light debug on",
                    "Light debug off", "cheat-1.wav"},
        SToggleCase{"VisDebug", kStoredTextCheatPlayVisDebug, true, &CGame::visDebug, "Vis debug on", "Vis debug off",
                    "cheat-1.wav"},
        SToggleCase{"MemoryDebug", kStoredTextCheatPlayMemoryDebug, true, &CGame::memoryDebug, "Memory debugging on",
                    "Memory debugging off", "cheat-1.wav"},
        SToggleCase{"Collision", kStoredTextCheatPlayCollision, true, &CGame::showCollision, "", "", ""},
        SToggleCase{"SingleStep", kStoredTextCheatPlaySingleStep, true, &CGame::singleStep, "Single step enabled",
                    "Single step disabled", ""}),
    [](const ::testing::TestParamInfo<SToggleCase>& info) { return std::string(info.param.name); });

TEST_F(CheatTest, TheDebugViewsClearTheScreenWhileOn) {
    gGame->debugEnabled = 1;
    for (const EStoredText view : {kStoredTextCheatPlayScriptDebug, kStoredTextCheatPlayLightDebug,
                                   kStoredTextCheatPlayVisDebug}) {
        // Starts each view from 0, so a value left by the view before cannot pass for this one's.
        gGame->clearEachFrame = 0;
        type(code(view));
        EXPECT_EQ(gGame->clearEachFrame, 1) << code(view);
        type(code(view));
        EXPECT_EQ(gGame->clearEachFrame, 0) << code(view);
    }
}

TEST_F(CheatTest, DebugCodesWaitForTheDebugCode) {
    const std::string script = code(kStoredTextCheatPlayScriptDebug);
    // This refused attempt must leave nothing behind. If it took effect late, once debugging is
    // on, the second typing below would toggle the flag back to 0.
    type(script);
    EXPECT_EQ(gGame->scriptDebug, 0) << "debugging is off";
    type(code(kStoredTextCheatPlayDebug));
    EXPECT_EQ(gGame->debugEnabled, 1);
    EXPECT_EQ(message(), "~Buy Quellorn today!");
    // Exactly one sound so far, so the refused script code was silent too.
    EXPECT_THAT(sounds.played, ElementsAre("were1.wav @ 2.0"));
    type(script);
    EXPECT_EQ(gGame->scriptDebug, 1);
    // Removes the sounds of the two codes that worked, so that the empty list below speaks for the
    // switching off alone.
    sounds.played.clear();
    type(code(kStoredTextCheatPlayDebug));
    EXPECT_EQ(gGame->debugEnabled, 0);
    EXPECT_TRUE(sounds.played.empty()) << "the sound only when switching on";
}

TEST_F(CheatTest, NothingHappensWhileAMenuPageIsShown) {
    menuPage = kPagePause;
    type(code(kStoredTextCheatPlayGodMode));
    EXPECT_EQ(gGame->godMode, 0);
    // The codes are not read at all while a page is up, so the characters stay queued instead of
    // being dropped.
    EXPECT_TRUE(hasTypedKey()) << "the characters wait";
}

TEST_F(CheatTest, AnyBytesOfAnyLengthOnlyFillTheHistory) {
    std::string noise;
    // Gives 37 byte values from 1 to 253. Those above 127 are negative where char is signed, which
    // must not upset the handling of the typed history.
    for (int32_t c = 1; c < 256; c += 7) {
        noise.push_back(static_cast<char>(c));
    }
    // The 37 characters go in as pieces of 18, 18 and 1, so that they do not all wait in the
    // typed-character queue at once.
    for (size_t i = 0; i < noise.size(); i += 18) {
        type(noise.substr(i, 18));
    }
    EXPECT_EQ(gGame->godMode, 0);
    type(code(kStoredTextCheatPlayGodMode));
    EXPECT_EQ(gGame->godMode, 1) << "a code still matches after the noise";
}

TEST_F(CheatTest, LowerCaseTypingMatches) {
    std::string lower = code(kStoredTextCheatPlayFreeze);
    for (char& c : lower) {
        // Works only for capital letters, 'B' becoming 'b'; a code with a digit or a space in it
        // would be turned into other characters here.
        c = static_cast<char>(c - 'A' + 'a');
    }
    type(lower);
    EXPECT_EQ(gGame->enemiesFrozen, 1);
}

TEST_F(CheatTest, GodModeHealsAndTheNiceDayCodeLeavesOneHitPoint) {
    // Both values differ from the 100 that the health code sets, so healing to the maximum and
    // healing to a fixed value can be told apart.
    heroine->maxHitPoints = 250.0f;
    heroine->hitPoints = 20.0f;
    type(code(kStoredTextCheatPlayGodMode));
    EXPECT_EQ(heroine->hitPoints, 250.0f);
    type(code(kStoredTextCheatPlayNiceDay));
    EXPECT_EQ(gGame->godMode, 0);
    EXPECT_EQ(heroine->hitPoints, 1.0f);
    EXPECT_EQ(message(), "~Have a nice day");
    EXPECT_THAT(sounds.played, ElementsAre("cheat-1.wav", "Kessa-hurt_??.wav"));
    type(code(kStoredTextCheatPlayHealth));
    // The health code sets a flat 100 and does not look at the maximum, which is still 250 here.
    EXPECT_EQ(heroine->hitPoints, 100.0f);
    EXPECT_EQ(message(), "~Health restored.");
}

TEST_F(CheatTest, TheBloodlustCodeFillsTheMeter) {
    heroine->bloodlustMeter = 0.0f;
    type(code(kStoredTextCheatPlayBloodlust));
    EXPECT_FLOAT_EQ(heroine->bloodlustMeter, kMaxBloodlust);
}

TEST_F(CheatTest, HeroineCodesLeaveHerAloneWhenThereIsNone) {
    // Only the slot is emptied. The heroine object lives on, so the last check can still read her
    // hit points.
    gHeroes[0] = nullptr;
    // The order matters for the checks after the loop: the nice-day code follows god mode and
    // clears its flag, and the health code comes last, so its message is the one that remains.
    for (const EStoredText heroCode : {kStoredTextCheatPlayGodMode, kStoredTextCheatPlayNiceDay,
                                       kStoredTextCheatPlayBloodlust, kStoredTextCheatPlayKillNearby,
                                       kStoredTextCheatPlayHealth}) {
        type(code(heroCode));
    }
    EXPECT_EQ(gGame->godMode, 0) << "on, then off by the nice-day code";
    EXPECT_EQ(message(), "~Health restored.");
    EXPECT_EQ(heroine->hitPoints, 100.0f) << "the mission's heroine was not touched";
}

TEST_F(CheatTest, TheKillCodeHitsEveryActiveActorWithinFiftyOfTheHeroine) {
    TestRecorder* const guard = eventActor<TestRecorder>("guard");
    TestRecorder* const rayne = eventActor<TestRecorder>("rayne");
    heroine->position = {1.0f, 2.0f, 3.0f};
    // The offset from the heroine is (30, 40, 0), whose length is exactly 50, so the limit itself
    // counts as within reach. The next actor is 40.01 away on the second axis, about 50.008 in
    // all, and must be spared.
    guard->position = {31.0f, 42.0f, 3.0f};    // exactly 50 away
    rayne->position = {31.0f, 42.01f, 3.0f};  // just beyond
    gSet->activeActorCount = 3;
    gSet->activeActors[0] = guard;
    gSet->activeActors[1] = rayne;
    gSet->activeActors[2] = heroine;
    // Far more than the 1000 points of damage the code deals, so she is hurt but survives.
    heroine->hitPoints = 5000.0f;
    heroine->maxHitPoints = 5000.0f;
    type(code(kStoredTextCheatPlayKillNearby));
    EXPECT_THAT(guard->calls, ElementsAre("damage 100 1000.00"));
    EXPECT_TRUE(rayne->calls.empty());
    EXPECT_LT(heroine->hitPoints, 5000.0f) << "her own entry is not left out";
    // Stops the test before an empty list is indexed. Only the first sound is pinned down, so
    // later ones, such as any caused by the damage, do not matter.
    ASSERT_FALSE(sounds.played.empty());
    EXPECT_EQ(sounds.played[0], "cheat-1.wav");
}

TEST_F(CheatTest, RailsWeatherAndSpareCodes) {
    type(code(kStoredTextCheatPlayRails));
    EXPECT_EQ(gShowRails, 1);
    type(code(kStoredTextCheatPlayRails));
    EXPECT_EQ(gShowRails, 0);
    type(code(kStoredTextCheatPlayRain));
    EXPECT_EQ(gWeather->type, kWeatherRain);
    type(code(kStoredTextCheatPlaySnow));
    EXPECT_EQ(gWeather->type, kWeatherSnow);
    type(code(kStoredTextCheatPlaySpare3));
    // The list covers all five codes typed in this test, so just one sound is allowed among them.
    EXPECT_THAT(sounds.played, ElementsAre("cheat-1.wav"));
}

TEST_F(CheatTest, CombatCodesSetTheGameFlagAndWriteTheSettingsFile) {
    // The section is there but holds no value, so whatever is read back later was written by the
    // codes.
    folder.write("system/quellorn.ini", "[Game]\n");
    CIniFile ini("system\\quellorn.ini", "Game");
    type(code(kStoredTextCheatPlayHardCombat));
    EXPECT_EQ(gGame->combatDifficultyMode, 2);
    // findGameFlag gives a position, so 0 or more means the flag is set and a negative result
    // means it is not. The easy code below has to remove the flag again.
    EXPECT_GE(gEventList->findGameFlag("combatModeHard"), 0);
    EXPECT_EQ(message(), "DEBUG: Game set to hard combat. You just broke the game.");
    // A start value that no code writes, so a read that finds nothing cannot pass for the expected
    // 2.
    int32_t stored = -1;
    ini.getInt("combatDifficultyMode", &stored);
    EXPECT_EQ(stored, 2);
    type(code(kStoredTextCheatPlayEasyCombat));
    EXPECT_EQ(gGame->combatDifficultyMode, 0);
    EXPECT_LT(gEventList->findGameFlag("combatModeHard"), 0);
    EXPECT_EQ(message(), "DEBUG: Game set to easy combat. You just broke the game.");
    ini.getInt("combatDifficultyMode", &stored);
    EXPECT_EQ(stored, 0);
}

// Time stands still unless a test moves this on, which makes the measured interval exact.
int64_t gClockNow = 0;
int64_t testClock() {
    return gClockNow;
}

TEST_F(CheatTest, TheFrameRateCodeStartsAMeasurementAndThenShowsIt) {
    setGameClock(testClock);
    gClockNow = 1000;
    gGame->fpsMeasuring = 0;
    // Frames counted before the measurement must not be part of it, so the code has to reset this
    // to 0.
    gGame->frameCount = 17;
    type(code(kStoredTextCheatPlayFrameRate));
    EXPECT_EQ(gGame->fpsMeasuring, 1);
    EXPECT_EQ(gGame->frameCount, 0);
    // Two seconds of clock time: the 75 frames set below then give 75 / 2 = 37.50 in the message.
    // The clock started at 1000, so only the difference may count.
    gClockNow += 2 * 1179648;
    gGame->frameCount = 75;
    type(code(kStoredTextCheatPlayFrameRate));
    EXPECT_EQ(gGame->fpsMeasuring, 0);
    EXPECT_EQ(message(), "FPS: 37.50");
    EXPECT_FLOAT_EQ(gGame->messageTime, 5.0f);
    // Takes the test clock out again; otherwise later tests would run on a clock that does not
    // move.
    setGameClock(nullptr);
}

TEST_F(CheatTest, TheTimeFactorPromptRefusesValuesOutsideItsRange) {
    gGame->debugEnabled = 1;
    gGame->timeFactorTarget = 1.0f;
    // 9 is refused as too large and 0.005 as too small. Each refusal shows an error box, then the
    // prompt again with the old text, which is erased by its length, 1 and then 5, before the next
    // answer.
    type(code(kStoredTextCheatPlayTimeFactor), join({answer("9"), kCloseBox, erase(1), answer("0.005"), kCloseBox,
                                                      erase(5), answer("0.5")}));
    EXPECT_FLOAT_EQ(gGame->timeFactorTarget, 0.5f);
    EXPECT_THAT(boxes, ElementsAre("Enter time factor", "Error", "Enter time factor", "Error", "Enter time factor"));
}

TEST_F(CheatTest, TheMovieSetUpArmsRecordingWithTheAnswers) {
    gGame->debugEnabled = 1;
    // Pretends that a recording is under way with 12 frames taken; arming a movie has to end it
    // and start the count from 0.
    gCapture.recording = 1;
    gCapture.framesRecorded = 12;
    // The prompts come in the order frame rate, frame count, width, height and prefix. The rate
    // 500 and the width 0 are refused and typed again, and the last kCloseBox shuts the closing
    // message.
    type(code(kStoredTextCheatPlayMovie),
         join({answer("500"), kCloseBox, erase(3), answer("25"), answer("120"), answer("0"), kCloseBox, erase(1),
               answer("32"), answer("24"), answer("../shot/b..c"), kCloseBox}));
    EXPECT_EQ(gCapture.movieArmed, 1);
    EXPECT_EQ(gCapture.recording, 0);
    EXPECT_EQ(gCapture.framesRecorded, 0);
    EXPECT_FLOAT_EQ(gCapture.movieFramesPerSecond, 25.0f);
    EXPECT_EQ(gCapture.framesToRecord, 120);
    // The slashes are gone and each pair of dots has become one, so the prefix cannot lead into
    // another folder.
    EXPECT_STREQ(gCapture.prefix, ".shotb.c") << "only file-name characters, no \"..\"";
    EXPECT_EQ(gCaptureImage.width, 32);
    EXPECT_EQ(gCaptureImage.height, 24);
    EXPECT_EQ(gCaptureImage.bitsPerPixel, 32);
    EXPECT_NE(gCaptureImage.pixels, nullptr);
    EXPECT_EQ(boxes.back(), "Message");
}

TEST_F(CheatTest, TheMovieSetUpOffersTheScreenSizeAndStopsWhenAPromptIsDismissed) {
    gGame->debugEnabled = 1;
    // Enter takes the offered value at the first four prompts and Escape leaves the fifth.
    type(code(kStoredTextCheatPlayMovie), join({answer(""), answer(""), {InputDriver::press(kEnter)},
                                                {InputDriver::press(kEnter)}, {InputDriver::press(kEscape)}}));
    EXPECT_EQ(gCapture.movieArmed, 0) << "the prefix prompt was dismissed";
    // The image is not created until every prompt has been answered, so giving up at the last one
    // leaves nothing allocated.
    EXPECT_EQ(gCaptureImage.pixels, nullptr);
    gCapture.recording = 1;
    type(code(kStoredTextCheatPlayMovie), join({answer(""), answer(""), {InputDriver::press(kEnter)},
                                                {InputDriver::press(kEnter)}, answer("x"), kCloseBox}));
    EXPECT_EQ(gCapture.movieArmed, 1);
    EXPECT_EQ(gCaptureImage.width, ToolkitTest::kWidth);
    EXPECT_EQ(gCaptureImage.height, ToolkitTest::kHeight);
}

TEST_F(CheatTest, ARefusedEventCommandIsShownAndNeverRun) {
    gGame->debugEnabled = 1;
    TestRecorder* const guard = eventActor<TestRecorder>("guard");
    // The refused command brings the prompt back after the error box, so Escape is needed to leave
    // it.
    type(code(kStoredTextCheatPlayRaiseEvent),
         join({answer("hurtActor(guard, acid, 5)"), kCloseBox, {InputDriver::press(kEscape)}}));
    EXPECT_TRUE(guard->calls.empty());
    EXPECT_THAT(boxes, ElementsAre("Raise an event", "Error", "Raise an event"));
    EXPECT_THAT(sounds.played, ElementsAre("cheat-1.wav"));
}

TEST_F(CheatTest, AValidEventCommandRunsAndEndsThePrompt) {
    gGame->debugEnabled = 1;
    TestRecorder* const guard = eventActor<TestRecorder>("guard");
    // Erasing 8 characters removes "acid, 5)" and keeps "hurtActor(guard, ", so the new ending
    // makes the command hurtActor(guard, fire, 5).
    type(code(kStoredTextCheatPlayRaiseEvent),
         join({answer("hurtActor(guard, acid, 5)"), kCloseBox, erase(8), answer("fire, 5)")}));
    EXPECT_THAT(guard->calls, ElementsAre("damage 102 5.00"));
    keyDownTable[kCtrl] = 1;
    keyDownTable[kR] = 1;
    boxes.clear();
    // No characters are typed, so only the held keys can open the prompt. The empty step gives it
    // a frame to appear before Escape closes it.
    type("", {{}, InputDriver::press(kEscape)});
    EXPECT_THAT(boxes, ElementsAre("Raise an event")) << "Ctrl+R opens the same prompt";
}

TEST_F(CheatTest, F10AsksForACodeWhileDebuggingAndNotScriptDebugging) {
    keyDownTable[kF10] = 1;
    type("");
    EXPECT_TRUE(boxes.empty()) << "debugging is off";
    gGame->debugEnabled = 1;
    gGame->scriptDebug = 1;
    // Pressed anew before each call, so that no case depends on whether the frame before used the
    // key press up.
    keyDownTable[kF10] = 1;
    type("");
    EXPECT_TRUE(boxes.empty()) << "script debugging takes F10";
    gGame->scriptDebug = 0;
    keyDownTable[kF10] = 1;
    // Longer than the typed-character ring: the first code would fall out of it.
    type("", join({answer(code(kStoredTextCheatPlayFreeze) + "q" + code(kStoredTextCheatPlayGodMode) + "qqqqqqqqq")}));
    EXPECT_THAT(boxes, ElementsAre("~Enter cheat code"));
    EXPECT_EQ(gGame->enemiesFrozen, 1) << "every character of a long answer counts";
    EXPECT_EQ(gGame->godMode, 1);
}

}  // namespace
