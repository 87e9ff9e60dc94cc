// The menu system: the page stack, row builders, key and pad capture and the key rule.
#include "tests/core/game/MenuFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Drives the menu through its global state and checks what comes back. A typical test opens a page
// with setMenuPage or callMenu, presses a key or fills in the pad state, runs updateMenuInput and
// compares the returned action with the selection, the bindings or the recorded sounds. The
// table-driven tests set up the globals they read for each case, and those that open pages in a
// loop mostly go back to page 0 between cases. Further tests call the helpers directly: the key
// rule, the slider curves, the pulse colour and the pad check.
constexpr int32_t kEsc = 1;
constexpr int32_t kEnter = 28;
constexpr int32_t kUp = 72;
constexpr int32_t kDown = 80;
constexpr int32_t kLeft = 75;
constexpr int32_t kRight = 77;

// The loop alternates between two neighbouring pages, so each call opens a page other than the
// current one. The title page set by setMenuPage takes no stack place, as the depth counts
// callMenu only. The seventh call ends the process with code 1, so it runs in a death test and
// this process keeps its stack.
TEST_F(MenuTest, PagesNestSixDeepAndTheSeventhIsFatal) {
    setMenuPage(kPageTitle);
    for (int32_t i = 0; i < kMenuStackSize; ++i) {
        callMenu(kPageOptions + (i % 2));
    }
    EXPECT_EQ(menuStackDepth, 6) << "a page opened from a depth of 5 is the sixth";
    EXPECT_EXIT(callMenu(kPageSound), ::testing::ExitedWithCode(1), "callMenu - stack full");
}

// callMenu stores the selection of the page it leaves along with that page, so the return brings
// back row 2 and not the 0 of the opened page. The second return finds nothing on the stack and
// leaves page 0, which stands for no page.
TEST_F(MenuTest, GoingBackRestoresPageAndSelectionAndAnEmptyStackShowsNoPage) {
    setMenuPage(kPageTitle);
    menuSelection = 2;
    callMenu(kPageOptions);
    EXPECT_EQ(menuSelection, 0);
    returnFromMenu();
    EXPECT_EQ(menuPage, kPageTitle);
    EXPECT_EQ(menuSelection, 2);
    returnFromMenu();
    EXPECT_EQ(menuPage, 0);
}

// Only a change of page resets the selection to 0 and starts the fade at 1. The fade is set to 0
// by hand first, so a restarted fade would show up on the second call with the same page.
TEST_F(MenuTest, ReenteringAPageKeepsItsSelectionWithoutAFlash) {
    setMenuPage(kPageOptions);
    menuSelection = 2;
    menuPageFade = 0.0f;
    setMenuPage(kPageOptions);
    EXPECT_EQ(menuSelection, 2);
    EXPECT_EQ(menuPageFade, 0.0f);
    setMenuPage(kPageControls);
    EXPECT_EQ(menuSelection, 0);
    EXPECT_EQ(menuPageFade, 1.0f);
}

TEST_F(MenuTest, RowBuildersCutLongTextsAndStopAtTheHundredAndThirtiethRow) {
    menuItemCount = 0;
    // Longer than the label, choice and extra text arrays, so each copy has to stop one character
    // short of its array and leave room for the terminator.
    const std::string longText(300, 'A');
    SMenuItem* const action = addActionItem(5, longText.c_str(), "%n%s%d");
    EXPECT_EQ(std::strlen(action->label), sizeof action->label - 1);
    EXPECT_STREQ(action->valueText, "%n%s%d") << "a value text is copied, never used as a format";
    // The width is measured on the cut label, not on the 300 letters passed in, so it agrees with
    // the text the row holds.
    EXPECT_EQ(action->labelWidth, font.getStringWidth(action->label));
    EXPECT_EQ(action->valueWidth, font.getStringWidth("%n%s%d"));
    SMenuItem* const choice = addChoiceItem(6, "c", longText.c_str(), "b", 1);
    EXPECT_EQ(std::strlen(choice->choiceLabel[0]), sizeof choice->choiceLabel[0] - 1);
    EXPECT_EQ(choice->choice, 1);
    SMenuItem* const slider = addSliderItem(7, "s", 0.25f, longText.c_str());
    EXPECT_EQ(slider->position, 0.25f);
    EXPECT_EQ(std::strlen(slider->extraText), sizeof slider->extraText - 1);
    // The three rows added above count too, so 126 more fill the page to 129. The next row must
    // end the program instead of writing past the last one.
    while (menuItemCount < kMaxMenuItems) {
        addActionItem(1, "x", nullptr);
    }
    EXPECT_EQ(menuItemCount, 129) << "a page holds 129 rows";
    EXPECT_EXIT(addActionItem(1, "x", nullptr), ::testing::ExitedWithCode(1), "Too many menu items");
}

// Bindings before and after giving key K to action 0 (actions 1 and 2 are the others).
struct SKeyRuleCase {
    const char* name;
    // A primary of 599 means that the action has no primary key.
    int32_t primary[3];
    // An alternate of -1 means none. A 0 is not the same: the last case shows that an action with
    // 0 there takes no new key at all.
    int32_t alternate[3];
    int32_t key;
    int32_t primaryAfter[3];
    int32_t alternateAfter[3];
};

// Where K goes depends on what action 0 holds: without a primary it becomes the primary, with a
// primary only it becomes the alternate, and with both the old alternate moves up and the old
// primary is dropped, so 20/21 given 40 ends as 21/40. The action that loses K differs by case as
// well: 30/31 losing 30 becomes 31/-1 when action 0 had no primary or had both, but 599/31 when it
// had a primary only.
TEST_F(MenuTest, TheKeyRuleMovesAKeyBetweenActionsInAllFourCases) {
    const SKeyRuleCase cases[] = {
        {"no primary: another's primary gives way to its alternate", {599, 30, 40}, {-1, 31, -1}, 30,
         {30, 31, 40}, {-1, -1, -1}},
        {"no primary: another's only key leaves it with none", {599, 30, 40}, {-1, -1, -1}, 30, {30, 599, 40},
         {-1, -1, -1}},
        {"no primary: another's alternate is cleared", {599, 30, 40}, {-1, 41, -1}, 41, {41, 30, 40},
         {-1, -1, -1}},
        {"primary only: K becomes the alternate", {20, 30, 40}, {-1, -1, 41}, 41, {20, 30, 40}, {41, -1, -1}},
        {"primary only: its own primary changes nothing", {20, 30, 40}, {-1, -1, -1}, 20, {20, 30, 40},
         {-1, -1, -1}},
        {"primary only: another's primary is cleared to none", {20, 30, 40}, {-1, 31, -1}, 30, {20, 599, 40},
         {30, 31, -1}},
        {"both set: alternate moves up and K is the alternate", {20, 30, 40}, {21, 31, -1}, 40, {21, 30, 599},
         {40, 31, -1}},
        {"both set: another's primary takes its alternate", {20, 30, 40}, {21, 31, -1}, 30, {21, 31, 40},
         {30, -1, -1}},
        {"both set: a key already held changes nothing", {20, 30, 40}, {21, 31, -1}, 21, {20, 30, 40},
         {21, 31, -1}},
        {"an alternate of 0 changes nothing", {20, 30, 40}, {0, 31, -1}, 30, {20, 30, 40}, {0, 31, -1}},
    };
    for (const SKeyRuleCase& c : cases) {
        // The other actions get keys from 100 up, which no case uses as K, so a conflict can come
        // only from the three actions filled in below.
        for (int32_t a = 0; a < kGameButtons; ++a) {
            gGame->keyButton[a] = 100 + a;
            gGame->alternateKeyButton[a] = -1;
        }
        for (int32_t a = 0; a < 3; ++a) {
            gGame->keyButton[a] = c.primary[a];
            gGame->alternateKeyButton[a] = c.alternate[a];
        }
        bindKeyToAction(0, c.key);
        for (int32_t a = 0; a < 3; ++a) {
            EXPECT_EQ(gGame->keyButton[a], c.primaryAfter[a]) << c.name << ", primary of " << a;
            EXPECT_EQ(gGame->alternateKeyButton[a], c.alternateAfter[a]) << c.name << ", alternate of " << a;
        }
    }
}

// Page 23 binds exactly one held key; Escape cancels; excluded and several keys bind nothing.
TEST_F(MenuTest, KeyCaptureBindsOneHeldKeyOnly) {
    struct SCase {
        std::vector<int32_t> held;
        int32_t action;
        int32_t primaryAfter;
    };
    // The cases with codes 69 and 348 hold a single key and still bind nothing, as those codes are
    // excluded. 30 and 31 together bind nothing either, since neither can be preferred. 330 shows
    // that codes above 255 bind just as 44 does.
    const SCase cases[] = {
        {{kEsc}, kMenuActionBack, 599}, {{69}, kMenuActionNone, 599}, {{348}, kMenuActionNone, 599},
        {{30, 31}, kMenuActionNone, 599}, {{44}, kMenuActionChoose, 44}, {{330}, kMenuActionChoose, 330},
    };
    for (const SCase& c : cases) {
        // Starts with no key, so a 599 afterwards proves that nothing was bound.
        gGame->keyButton[3] = 599;
        gGame->alternateKeyButton[3] = -1;
        remapBindingIndex = 3;
        setMenuPage(kPageKeyCapture);
        for (const int32_t key : c.held) {
            press(key);
        }
        EXPECT_EQ(updateMenuInput(), c.action) << c.held[0];
        EXPECT_EQ(gGame->keyButton[3], c.primaryAfter) << c.held[0];
        // Keys stay held until released here. One left down would turn the next case into a
        // several-keys case.
        for (const int32_t key : c.held) {
            gKeySource->releaseKey(key);
        }
        // Leaving the page makes the next setMenuPage a real page change instead of a re-entry,
        // which would keep the old state.
        setMenuPage(0);
    }
}

TEST_F(MenuTest, PadCapturesBindOneNewButtonOrOneAxisWithItsDirection) {
    SControllerState& pad = gControllers[0];
    pad = SControllerState{};
    pad.type = kControllerGamePad;
    pad.connected = 1;
    remapBindingIndex = 2;
    // Action 5 owns button 7 beforehand, so the capture for action 2 has to take it away.
    gGame->gamepadButton[5] = 7;
    setMenuPage(kPageButtonCapture);
    pad.buttons[7] = 1;
    pad.buttons[9] = 1;
    EXPECT_EQ(updateMenuInput(), kMenuActionNone) << "two new buttons bind nothing";
    // A button counts as new only if it is down now and was not down before. Marking 9 as down
    // earlier leaves 7 as the single new button, although both are still held.
    pad.previousButtons[9] = 1;
    EXPECT_EQ(updateMenuInput(), kMenuActionChoose);
    EXPECT_EQ(gGame->gamepadButton[2], 7);
    EXPECT_EQ(gGame->gamepadButton[5], -1) << "the button leaves the action that had it";

    setMenuPage(kPageAxisCapture);
    pad.axisPresent[0] = pad.axisPresent[1] = 1;
    struct SAxisCase {
        int32_t slot;
        float x;
        float y;
        int32_t axis;
        int32_t invert;
    };
    // The direction that counts as not inverted depends on the slot: negative for slot 0, positive
    // for slot 2. So -0.9 on y gives slot 0 an invert of 0, while -0.8 on x gives slot 2 an invert
    // of 1. The 0.1 in the last case is too small to count as a second moved axis.
    const SAxisCase cases[] = {{0, 0.0f, -0.9f, 1, 0}, {0, 0.0f, 0.9f, 1, 1}, {2, -0.8f, 0.0f, 0, 1},
                               {2, 0.8f, 0.1f, 0, 0}};
    for (const SAxisCase& c : cases) {
        remapAxisIndex = c.slot;
        pad.axes[0] = c.x;
        pad.axes[1] = c.y;
        EXPECT_EQ(updateMenuInput(), kMenuActionChoose) << c.slot << " " << c.x << " " << c.y;
        EXPECT_EQ(gGame->gamepadAxis[c.slot], c.axis);
        EXPECT_EQ(gGame->invertAxis[c.slot], c.invert) << c.slot << " " << c.x << " " << c.y;
    }
    EXPECT_EQ(gGame->gamepadAxis[1], -1) << "another slot holding the axis lets it go";
    pad.axes[0] = pad.axes[1] = 0.9f;
    EXPECT_EQ(updateMenuInput(), kMenuActionNone) << "two axes bind nothing";
}

// Key presses on a page with given rows to the action and the selection after.
TEST_F(MenuTest, KeysGiveTheActionOfTheSelectedRow) {
    struct SCase {
        const char* name;
        int32_t kind;
        // Command 1 marks a back row: Enter on it gives the back action, where the same kind of
        // row with command 9 gives choose.
        int32_t command;
        // Enter toggles a choice: at 0 it reports an increase and at 1 a decrease, so the same key
        // moves between both values.
        int32_t choice;
        int32_t key;
        int32_t action;
    };
    const SCase cases[] = {
        {"enter on an action", kMenuItemKindAction, 9, 0, kEnter, kMenuActionChoose},
        {"enter on a back row", kMenuItemKindAction, 1, 0, kEnter, kMenuActionBack},
        {"enter on a stepper", kMenuItemKindStepper, 9, 0, kEnter, kMenuActionIncrease},
        {"enter on choice 0", kMenuItemKindChoice, 9, 0, kEnter, kMenuActionIncrease},
        {"enter on choice 1", kMenuItemKindChoice, 9, 1, kEnter, kMenuActionDecrease},
        {"enter on a slider", kMenuItemKindSlider, 9, 0, kEnter, kMenuActionNone},
        {"left on a slider", kMenuItemKindSlider, 9, 0, kLeft, kMenuActionDecrease},
        {"right on a choice", kMenuItemKindChoice, 9, 0, kRight, kMenuActionIncrease},
        {"left on an action", kMenuItemKindAction, 9, 0, kLeft, kMenuActionNone},
        {"escape", kMenuItemKindAction, 9, 0, kEsc, kMenuActionBack},
        {"third mouse button", kMenuItemKindAction, 9, 0, kBindingMouseB3, kMenuActionThirdButton},
    };
    for (const SCase& c : cases) {
        setMenuPage(kPageOptions);
        // Drops the page's own rows, so the one added next is row 0, where a newly opened page
        // puts the selection.
        menuItemCount = 0;
        SMenuItem* const item = addMenuItem(c.command, c.kind, "row");
        item->choice = c.choice;
        press(c.key);
        EXPECT_EQ(updateMenuInput(), c.action) << c.name;
        setMenuPage(0);
    }
}

TEST_F(MenuTest, ArrowsMoveBySelectionWithTheTitleAndGridAndPauseRules) {
    struct SCase {
        int32_t page;
        int32_t from;
        int32_t key;
        int32_t to;
    };
    // Options moves by one and stops at both ends. The title page uses left and right only. On the
    // target pages left and right step by 1 and up and down by 4, so 1 goes down to 5 and 15 up to
    // 11, while 13 stays because 17 has no row. The pause page jumps by 4 sideways, 1 to 5 and
    // back. Codes 79 and 71 go to the last and the first row.
    const SCase cases[] = {
        {kPageOptions, 1, kUp, 0},      {kPageOptions, 0, kUp, 0},       {kPageOptions, 3, kDown, 3},
        {kPageTitle, 1, kRight, 2},     {kPageTitle, 1, kLeft, 0},       {kPageTitle, 1, kDown, 1},
        {kPageTargets2, 3, kRight, 4},  {kPageTargets2, 14, kRight, 14}, {kPageTargets2, 4, kLeft, 3},
        {kPageTargets2, 1, kDown, 5},   {kPageTargets2, 13, kDown, 13},  {kPageTargets3, 15, kUp, 11},
        {kPagePause, 1, kRight, 5},     {kPagePause, 5, kLeft, 1},       {kPagePause, 3, kRight, 3},
        {kPageOptions, 1, 79, 3},       {kPageOptions, 2, 71, 0},
    };
    gGame->letterboxMode = 0;
    for (const SCase& c : cases) {
        setMenuPage(c.page);
        if (c.page == kPagePause) {
            // The pause page needs at least seven rows, so that 1 + 4 lands on an existing row 5.
            // Going right from 3 would need row 7, the eighth.
            while (menuItemCount < 7) {
                addActionItem(1, "x", nullptr);
            }
        }
        menuSelection = c.from;
        press(c.key);
        updateMenuInput();
        EXPECT_EQ(menuSelection, c.to) << "page " << c.page << " from " << c.from << " key " << c.key;
        setMenuPage(0);
    }
}

TEST_F(MenuTest, InterfaceSoundsPlayOnChannelFourFromTheirStart) {
    setMenuPage(kPageOptions);
    // Forgets whatever was recorded while the page opened, as the list at the end must match
    // exactly and in order.
    sounds.plays.clear();
    press(kDown);
    updateMenuInput();
    press(kEnter);
    updateMenuInput();
    press(kEsc);
    updateMenuInput();
    // Right on this row plays the same file as the move down did, but from 0.000 instead of 0.717.
    menuSelection = 2;
    press(kRight);
    updateMenuInput();
    EXPECT_THAT(sounds.plays, ::testing::ElementsAre("ui-slider.wav ch4 @0.717", "ui-confirm.wav ch4 @0.000",
                                                     "ui-cancel.wav ch4 @0.000", "ui-slider.wav ch4 @0.000"));
}

TEST_F(MenuTest, TheCodePageTakesThirtyOneLettersAndRefusesMore) {
    setMenuPage(kPageCodeEntry);
    for (int32_t i = 0; i < 31; ++i) {
        // Runs through a to z and then a to e, which makes the 31 letters.
        pushTypedKey('a' + i % 26);
        EXPECT_EQ(updateMenuInput(), kMenuActionLetter);
    }
    EXPECT_EQ(menuTypedLength, 31);
    EXPECT_EQ(menuTypedText[0], 'A') << "letters are upper-cased";
    sounds.plays.clear();
    pushTypedKey('z');
    EXPECT_EQ(updateMenuInput(), kMenuActionNone);
    EXPECT_EQ(menuTypedLength, 31);
    // The refused letter must not overwrite the terminator behind the 31st letter.
    EXPECT_EQ(menuTypedText[31], '\0');
    EXPECT_THAT(sounds.plays, ::testing::ElementsAre("ui-cancel.wav ch4 @0.000"));
    pushTypedKey('7');
    EXPECT_EQ(updateMenuInput(), kMenuActionNone) << "other characters are ignored";
    // Character 8 is the backspace.
    pushTypedKey(8);
    EXPECT_EQ(updateMenuInput(), kMenuActionErase);
}

TEST_F(MenuTest, BindingNamesPairTwoKeysAndShowNoneOnlyForNoKey) {
    // The expected names come from getKeyName itself, so the test checks only how they are joined:
    // the separator appears just when both keys have a name to show.
    const std::string a = getKeyName(30);
    const std::string b = getKeyName(48);
    EXPECT_EQ(formatKeyBindingPair(30, 48), a + " / " + b);
    EXPECT_EQ(formatKeyBindingPair(30, -1), a);
    EXPECT_EQ(formatKeyBindingPair(-1, 48), b);
    EXPECT_EQ(formatKeyBindingPair(-1, -1), translated("(none)"));
    EXPECT_EQ(formatKeyBindingPair(599, -1), translated("(none)")) << "599 names itself as none";
}

TEST_F(MenuTest, SliderCurvesAreLogarithmicBetweenTheirEnds) {
    // The ends are 0.2 and 5, so 1 lies at ln(1 / 0.2) / ln(5 / 0.2) = ln 5 / ln 25 = 0.5. Values
    // beyond an end are held there, which also covers negative input, for which a logarithm has no
    // value.
    EXPECT_FLOAT_EQ(sensitivityToSliderPosition(1.0f), 0.5f);
    EXPECT_EQ(sensitivityToSliderPosition(0.2f), 0.0f);
    EXPECT_EQ(sensitivityToSliderPosition(5.0f), 1.0f);
    EXPECT_EQ(sensitivityToSliderPosition(-3.0f), 0.0f);
    float low = 0.0f;
    float high = 0.0f;
    volumeSliderRange(1, &low, &high);
    EXPECT_FLOAT_EQ(high, 0.3f);
    EXPECT_FLOAT_EQ(low, 0.03f);
    volumeSliderRange(0, &low, &high);
    EXPECT_FLOAT_EQ(high, 0.5f);
    EXPECT_EQ(volumeToSliderPosition(0.05f, 0), 0.0f);
    EXPECT_EQ(volumeToSliderPosition(0.6f, 0), 1.0f);
    // With 0.03 to 0.3 the position is log10(0.0948683 / 0.03) = 0.5, since the value is the
    // square root of 0.03 * 0.3. The tolerance allows for its rounded digits.
    EXPECT_NEAR(volumeToSliderPosition(0.0948683f, 1), 0.5f, 1e-5f) << "the geometric middle of 0.03..0.3";
}

// A phase p above 1 counts as 2 - p, and the weight t is 256 times the result. For 1.75 that is
// 0.25 and t = 64: red goes from 0x28 = 40 towards 0xF0 = 240, giving 40 + 200 * 64 / 256 = 90 =
// 0x5A. The other channels give 52.5, cut to 52 = 0x34.
TEST_F(MenuTest, ThePulseColourBlendsByThePhaseReflectedAboveOne) {
    struct SCase {
        float phase;
        uint32_t colour;
    } cases[] = {
        {0.0f, 0x280A0Au},
        {1.0f, 0xF0B4B4u},
        {2.0f, 0x280A0Au},  // reflected to 0
        // t = 128: each channel is the mean of the two.
        {0.5f, 0x8C5F5Fu},
        {1.5f, 0x8C5F5Fu},
        // t = 64: three quarters of the first and a quarter of the second.
        {0.25f, 0x5A3434u},
        {1.75f, 0x5A3434u},
    };
    for (const SCase& c : cases) {
        menuPulsePhase = c.phase;
        EXPECT_EQ(pulseColour(0x280A0Au, 0xF0B4B4u), c.colour) << c.phase;
    }
}

// Largest change of any channel between two colours.
int32_t channelStep(const uint32_t a, const uint32_t b) {
    int32_t most = 0;
    // Covers the three low bytes; the top byte is not compared.
    for (int32_t shift = 0; shift < 24; shift += 8) {
        // The channels are made signed before subtracting, as an unsigned 0x28 - 0xF0 would wrap
        // instead of giving -200.
        most = std::max(most, std::abs(static_cast<int32_t>((a >> shift) & 0xFFu) - static_cast<int32_t>((b >> shift) & 0xFFu)));
    }
    return most;
}

// The highlight runs between its two ends without a jump anywhere in the cycle, the wrap from 2
// back to 0 and the turn at 1 included: steps of 1/512 of the phase change no channel by more than
// a step of the weight allows.
TEST_F(MenuTest, ThePulseRunsContinuouslyThroughTheWholeCycleAndReachesBothEnds) {
    const uint32_t dark = 0x280A0Au;
    const uint32_t bright = 0xF0B4B4u;
    // Widest channel difference 200 over 256 weight steps: one step of 1/512 moves it at most 1.
    constexpr int32_t kSteps = 1024;
    uint32_t previous = 0;
    bool sawDark = false;
    bool sawBright = false;
    // The end is included: step 1024 gives a phase of 2, which fmod turns into 0, so the wrap is
    // compared with the step before it. Step 512 is exactly 1, where the bright end must appear.
    for (int32_t i = 0; i <= kSteps; ++i) {
        menuPulsePhase = std::fmod(static_cast<float>(i) * 2.0f / kSteps, 2.0f);
        const uint32_t colour = pulseColour(dark, bright);
        sawDark = sawDark || colour == dark;
        sawBright = sawBright || colour == bright;
        if (i > 0) {
            // One weight step moves the widest channel by 200 / 256, less than 1, so a limit of 2
            // leaves room for rounding and still catches a jump.
            EXPECT_LE(channelStep(previous, colour), 2) << "phase " << menuPulsePhase;
        }
        previous = colour;
    }
    EXPECT_TRUE(sawDark);
    EXPECT_TRUE(sawBright);
    // An arrow key puts the phase at 1; a frame of 1/60 s later the row is still near the bright end.
    menuPulsePhase = 1.0f;
    const uint32_t pressed = pulseColour(dark, bright);
    const float savedStep = gGame->realFrameStep;
    gGame->realFrameStep = 1.0f / 60.0f;
    advanceMenuPulse();
    // 16 is 8 percent of the widest channel difference of 200, so a pulse that fell back to the
    // dark end after the key press would fail.
    EXPECT_LE(channelStep(pressed, pulseColour(dark, bright)), 16);
    gGame->realFrameStep = savedStep;
}

// checkGamepadReady returns 0 when play can go on, -1 for a missing pad and 1 for an uncalibrated
// one. In the last two cases it opens a message page, and with true it puts the controls page
// beneath it, so closing the message leads there.
TEST_F(MenuTest, ThePadCheckNamesAMissingAndAnUncalibratedPad) {
    gGame->gameControl = 0;
    EXPECT_EQ(checkGamepadReady(true), 0) << "the keyboard scheme needs no pad";
    gGame->gameControl = 1;
    setMenuPage(kPagePause);
    gControllers[0] = SControllerState{};
    EXPECT_EQ(checkGamepadReady(true), -1);
    EXPECT_EQ(menuPage, kPageMessage);
    EXPECT_EQ(menuPageStack[menuStackDepth - 1], kPageControls) << "the message stands over page 22";
    EXPECT_STREQ(menuBody,
                 translated("Can't read the gamepad.  Make sure a gamepad is plugged in and try again.").c_str());
    setMenuPage(kPagePause);
    // Emptied so that the depth checked below counts only what the next call opens.
    menuStackDepth = 0;
    const SAxisCalibration saved = axisCalibration[0][0];
    // The first value lies above the second, which leaves no range between them, and the check
    // takes this as not calibrated. Swapped to -10 and 10 further down, the same axis passes.
    axisCalibration[0][0] = {10, -10, 0};
    gControllers[0].type = kControllerGamePad;
    gControllers[0].connected = 1;
    gControllers[0].axisPresent[0] = 1;
    EXPECT_EQ(checkGamepadReady(false), 1);
    EXPECT_EQ(menuStackDepth, 1) << "without the controls page only the message is opened";
    EXPECT_STREQ(menuPromptText,
                 translated("Your gamepad hasn't been properly calibrated.  Please calibrate your gamepad.").c_str());
    axisCalibration[0][0] = {-10, 10, 0};
    menuStackDepth = 0;
    EXPECT_EQ(checkGamepadReady(true), 0) << "a calibrated pad is ready";
    EXPECT_EQ(menuStackDepth, 0);
    axisCalibration[0][0] = saved;
}

}  // namespace
