// The toolkit's message, question and choice boxes answered by keys and clicks.
#include "InputDriver.h"
#include "ToolkitFixture.h"
#include "shape/CEdButton.h"
#include "shape/CStrList.h"
#include "platform/video.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using Step = InputDriver::Step;

// Key codes for InputDriver::press, as opposed to the characters passed to InputDriver::type.
constexpr int32_t kTab = 15;
constexpr int32_t kEnter = 28;
constexpr int32_t kEscape = 1;

// All four events form one step, with shift going down before Tab and up after it, so shift is
// held at the moment Tab arrives.
Step shiftTab() {
    return {InputDriver::key(kKeyLeftShift, true), InputDriver::key(kTab, true), InputDriver::key(kTab, false),
            InputDriver::key(kKeyLeftShift, false)};
}

class BoxTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no box is
        // opened without video.
        ASSERT_TRUE(plat::video::init());
    }
};

struct ChooseCase {
    const char* name;
    std::vector<std::string> captions;
    // What is fed in turn by turn. The cases start with an empty step, so the box has a turn
    // without input before the first key.
    std::vector<Step> steps;
    // The index of the chosen button counted from 0, or -1 when the box is left without a choice.
    int32_t result;
};

class ChooseTest : public BoxTest, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(ChooseTest, KeysPickTheButton) {
    const ChooseCase& c = GetParam();
    CStrList captions;
    for (const std::string& caption : c.captions) {
        captions.add(caption.c_str());
    }
    const int32_t savedMask = keyCodeMask;
    int32_t maskWhileOpen = 0;
    int32_t result = 0;
    {
        InputDriver driver(c.steps);
        // The mask has to be sampled from inside the loop, because choose puts the old value back
        // before it returns.
        driver.onFrame([&maskWhileOpen](int32_t) { maskWhileOpen = keyCodeMask; });
        result = gEditorTools->choose("Pick one", &captions, false);
        // Guards against a box that closed only because the driver gave up and sent quit, which
        // could otherwise pass for an Escape.
        EXPECT_FALSE(driver.quitSent());
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(maskWhileOpen, kKeyCodeMaskExtended);
    EXPECT_EQ(keyCodeMask, savedMask);
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
    for (int32_t i = 0; i < captions.count; ++i) {
        EXPECT_EQ(std::string(captions.get(i)).find('^'), std::string::npos) << "the marks are taken out";
    }
}

// The ^ marks the letter after it as the hot key; it may stand inside the caption, as in T^hree,
// where h is the key.
const std::vector<std::string> kYesNo = {"^Yes", "^No"};
const std::vector<std::string> kFour = {"^One", "^Two", "T^hree", "^Four"};

// Four Tabs over four buttons come back to index 0, and one shift Tab from index 0 gives 3. Hot
// keys are collected up to the first caption without a mark: with Maybe in the middle, n is
// ignored and y still answers 0. When y and n arrive in one step, the later one decides, giving 1.
// Byte 0xe9 is negative where char is signed, so it must be compared as an unsigned value; if that
// failed, the n typed next would give 1 instead of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseTest,
    ::testing::Values(
        ChooseCase{"LowerY", kYesNo, {{}, InputDriver::type('y')}, 0},
        ChooseCase{"UpperY", kYesNo, {{}, InputDriver::type('Y')}, 0},
        ChooseCase{"N", kYesNo, {{}, InputDriver::type('n')}, 1},
        ChooseCase{"EnterTakesTheFocus", kYesNo, {{}, InputDriver::press(kEnter)}, 0},
        ChooseCase{"Escape", kYesNo, {{}, InputDriver::press(kEscape)}, -1},
        ChooseCase{"TabThenEnter", kYesNo, {{}, InputDriver::press(kTab), InputDriver::press(kEnter)}, 1},
        ChooseCase{"TabWrapsToTheFirst", kFour,
                   {{}, InputDriver::press(kTab), InputDriver::press(kTab), InputDriver::press(kTab),
                    InputDriver::press(kTab), InputDriver::press(kEnter)},
                   0},
        ChooseCase{"ShiftTabWrapsToTheLast", kFour, {{}, shiftTab(), InputDriver::press(kEnter)}, 3},
        ChooseCase{"HotKeyInsideTheCaption", kFour, {{}, InputDriver::type('h')}, 2},
        ChooseCase{"FirstWithoutMarkDisablesHotKeys", {"Yes", "^No"},
                   {{}, InputDriver::type('n'), InputDriver::press(kEscape)},
                   -1},
        ChooseCase{"ScanStopsAtTheFirstButtonWithout", {"^Yes", "Maybe", "^No"},
                   {{}, InputDriver::type('n'), InputDriver::type('y')},
                   0},
        ChooseCase{"LastMatchOfATurnWins", kYesNo,
                   {{}, {InputDriver::typed('y'), InputDriver::typed('n')}},
                   1},
        ChooseCase{"HighByteHotKeyMatchesByValue", {"^\xe9t\xe9", "^No"},
                   {{}, InputDriver::type(0xe9), InputDriver::type('n')},
                   0}),
    [](const ::testing::TestParamInfo<ChooseCase>& info) { return std::string(info.param.name); });

TEST_F(BoxTest, ChooseRemovesTheMarksFromTheCallersList) {
    CStrList captions;
    captions.add("^Yes");
    captions.add("^No");
    InputDriver driver({{}, InputDriver::press(kEscape)});
    // The list is changed in place even though the box is left with Escape, so a caller cannot use
    // the same list again and expect hot keys.
    gEditorTools->choose("Question?", &captions, true);
    EXPECT_STREQ(captions.get(0), "Yes");
    EXPECT_STREQ(captions.get(1), "No");
}

TEST_F(BoxTest, EmptyCaptionListOpensNothing) {
    CStrList captions;
    EXPECT_EQ(gEditorTools->choose("Nothing", &captions, false), -1);
    EXPECT_EQ(gEditorTools->choose("Nothing", nullptr, false), -1);
    // Neither a locked frame nor a presented one: the call returns before anything is drawn.
    EXPECT_EQ(callCount("lockFrame"), 0);
    EXPECT_EQ(callCount("toggle"), 0);
}

TEST_F(BoxTest, QuitClosesTheQuestionWithMinusOne) {
    // The second argument is the frame at which the driver sends quit, here the very first. For
    // askYesNo this counts as No, just as Escape does.
    InputDriver driver({}, 0);
    EXPECT_EQ(gEditorTools->askYesNo("Leave?"), 0);
    EXPECT_TRUE(driver.quitSent());
}

struct QuestionCase {
    const char* name;
    // A plain function pointer, since the variadic calls with their arguments are wrapped in the
    // small functions below.
    int32_t (*ask)();
    std::vector<Step> steps;
    // The value returned by the question, which is not the index of the button.
    int32_t answer;
};

class QuestionTest : public BoxTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(QuestionTest, AnswersMapTheButtons) {
    InputDriver driver(GetParam().steps);
    EXPECT_EQ(GetParam().ask(), GetParam().answer);
}

int32_t askYesAll() {
    return gEditorTools->askYesAllNoCancel("Overwrite %s?", "save.sav");
}
int32_t askYes() {
    return gEditorTools->askYesNo("Delete %d files?", 3);
}
int32_t askConfirm() {
    return gEditorTools->confirm("%s", "Sure?");
}

// The four buttons are Yes, Yes to All, No and Cancel, at indexes 0 to 3, and their answers are 1,
// 2, 0 and -1. Escape equals Cancel in that question, but in the one with only Yes and No it
// equals No and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuestionTest,
    ::testing::Values(QuestionCase{"AllYes", askYesAll, {{}, InputDriver::type('y')}, 1},
                      QuestionCase{"AllAll", askYesAll, {{}, InputDriver::type('a')}, 2},
                      QuestionCase{"AllNo", askYesAll, {{}, InputDriver::type('n')}, 0},
                      QuestionCase{"AllCancel", askYesAll, {{}, InputDriver::type('c')}, -1},
                      QuestionCase{"AllEscape", askYesAll, {{}, InputDriver::press(kEscape)}, -1},
                      QuestionCase{"YesNoYes", askYes, {{}, InputDriver::type('y')}, 1},
                      QuestionCase{"YesNoNo", askYes, {{}, InputDriver::type('n')}, 0},
                      QuestionCase{"YesNoEscape", askYes, {{}, InputDriver::press(kEscape)}, 0},
                      QuestionCase{"ConfirmEnter", askConfirm, {{}, InputDriver::press(kEnter)}, 1}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

TEST_F(BoxTest, ClickOnAButtonChoosesIt) {
    // The second of two buttons lies right of the centre on the bottom row of the window.
    std::vector<Step> steps(2);
    int32_t x = 0;
    int32_t y = 0;
    // Twelve empty steps keep the loop turning long enough for the press and the release, which
    // the callback injects itself.
    InputDriver driver(std::vector<Step>(12));
    CStrList captions;
    captions.add("^Yes");
    captions.add("^No");
    // The place is computed once and kept in the captured variables, so the release in frame 2
    // lands on the same pixel as the press. It can only be computed in here, because the clip
    // rectangle describes the box while it is open.
    driver.onFrame([&](const int32_t frame) {
        if (frame == 0) {
            // Button 1's middle: the client's bottom row less half a button, right of the centre.
            x = (clipLeft + clipRight) / 2 + edButtonWidth() / 2 + 1;
            y = clipBottom - edButtonHeight() / 2;
            plat::events::inject(InputDriver::move(x, y));
            plat::events::inject(InputDriver::button(true, x, y));
        } else if (frame == 2) {
            plat::events::inject(InputDriver::button(false, x, y));
        }
    });
    EXPECT_EQ(gEditorTools->choose("Click", &captions, false), 1);
}

TEST_F(BoxTest, AnyTypedKeyClosesTheMessageBox) {
    // The key belongs to no button; for a message box any typed character will do.
    InputDriver driver({{}, InputDriver::type('q')});
    gEditorTools->message("Hello %s", "there");
    EXPECT_FALSE(driver.quitSent());
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
    EXPECT_FALSE(hasTypedKey()) << "the closing key is discarded";
}

TEST_F(BoxTest, ClickOnOkClosesButReleaseOutsideDoesNot) {
    int32_t okX = 0;
    int32_t okY = 0;
    int32_t closedAt = -1;
    InputDriver driver(std::vector<Step>(20));
    driver.onFrame([&](const int32_t frame) {
        if (frame == 0) {
            // The single OK button is centred at the bottom of the client area, so its middle is
            // on the centre line.
            okX = (clipLeft + clipRight) / 2;
            okY = clipBottom - edButtonHeight() / 2;
            plat::events::inject(InputDriver::move(okX, okY));
            plat::events::inject(InputDriver::button(true, okX, okY));
        } else if (frame == 2) {
            // The pointer leaves before the button goes up, so the press that began on OK ends
            // outside and must not count.
            plat::events::inject(InputDriver::move(1, 1));
            plat::events::inject(InputDriver::button(false, 1, 1));
        } else if (frame == 5) {
            plat::events::inject(InputDriver::move(okX, okY));
            plat::events::inject(InputDriver::button(true, okX, okY));
        } else if (frame == 7) {
            plat::events::inject(InputDriver::button(false, okX, okY));
        }
        // Overwritten on every turn in which the box is still open, so in the end it holds the
        // last such frame. A box closed by the stray release in frame 2 would leave it well below
        // 7, the frame of the second release.
        if (gEditorTools->getWindowCount() == 1) {
            closedAt = frame;
        }
    });
    gEditorTools->error("Broken");
    EXPECT_GE(closedAt, 7) << "the release outside OK did not close the box";
    EXPECT_FALSE(driver.quitSent());
}

TEST_F(BoxTest, QuitClosesTheMessageBox) {
    // Without any steps the only way out is the quit sent at frame 2.
    InputDriver driver({}, 2);
    gEditorTools->warning("Low memory");
    EXPECT_TRUE(driver.quitSent());
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
}

TEST_F(BoxTest, MessageBoxIsDrawnInTheStartupColoursAndTheScreenComesBack) {
    // A known picture is put on the screen first, so that the end of the test can tell whether the
    // box restored what it covered.
    presentPattern();
    std::vector<uint32_t> shown;
    SEdWindow window = {};
    int32_t client[4] = {};
    InputDriver driver({{}, {}, InputDriver::type('x')});
    driver.onFrame([&](const int32_t frame) {
        // Picture, window and clip rectangle are copied while the box is open, as they are gone or
        // replaced once message returns. Frame 1 comes before the x that closes the box.
        if (frame == 1) {
            shown = vyxnull::backBuffer();
            window = *gEditorTools->getTopWindow();
            client[0] = clipLeft;
            client[1] = clipTop;
            client[2] = clipRight;
            client[3] = clipBottom;
        }
    });
    // Drops the calls made by presenting the pattern, so the counts below belong to the box alone.
    vyxnull::clearCalls();
    // The lone percent sign arrives as an argument. If the finished text were formatted a second
    // time, it would be taken for a conversion.
    gEditorTools->message("%s", "Saved 100% of it");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(callCount("toggle"), driver.frames()) << "one presented frame a turn";
    EXPECT_EQ(callCount("setDirtyRect 0 0 320 240"), driver.frames()) << "each frame reports the whole screen";
    EXPECT_EQ(callCount("lockFrame"), driver.frames() + 2) << "each frame, the save and the restore inside a lock";
    // The copy is a flat array stored row by row, kWidth pixels to a row.
    const auto pixel = [&shown](const int32_t x, const int32_t y) { return shown[static_cast<size_t>(y) * kWidth + x]; };
    EXPECT_STREQ(window.title, "Message");
    EXPECT_THAT(pixel(window.rect[0], (window.rect[1] + window.rect[3]) / 2), NearColour(kStartupColors.windowLight));
    // The right edge of the window rectangle is exclusive, so its last column is one less.
    EXPECT_THAT(pixel(window.rect[2] - 1, (window.rect[1] + window.rect[3]) / 2), NearColour(kStartupColors.windowShadow));
    EXPECT_THAT(pixel(window.rect[0] + 3, window.rect[1] + font.getCharHeight('j') / 2), NearColour(kStartupColors.titleBackground));
    // The OK button: its face below the text, centred, with the lit edge on top.
    const int32_t bw = edButtonWidth();
    // The same centring as the toolkit's, plus one pixel, which puts the probes on the button's
    // own edge.
    const int32_t okLeft = (client[0] + client[2] - bw) / 2 + 1;
    const int32_t okTop = client[3] - edButtonHeight() + 1;
    EXPECT_THAT(pixel(okLeft + 2, okTop + 2), NearColour(kStartupColors.buttonFace));
    EXPECT_THAT(pixel(okLeft + bw / 2, okTop), NearColour(kStartupColors.bevelLight));
    EXPECT_THAT(pixel(okLeft + bw - 1, okTop + 3), NearColour(kStartupColors.bevelShadow));
    EXPECT_THAT(pixel(okLeft - 2, okTop + 2), NearColour(kStartupColors.windowBackground));
    // Counts pixels of the text colour above the OK button. A threshold instead of exact positions
    // keeps the check independent of how the text is broken into lines.
    int32_t textInk = 0;
    for (int32_t y = client[1]; y < okTop; ++y) {
        for (int32_t x = client[0]; x <= client[2]; ++x) {
            textInk += near(pixel(x, y), kStartupColors.messageText) ? 1 : 0;
        }
    }
    EXPECT_GT(textInk, 50) << "the text in the message colour, its '%' shown as data";
    // The restore only reaches the back buffer; it must be presented before the screen can be
    // compared.
    CMini3D::present();
    EXPECT_EQ(at(kWidth / 2, kHeight / 2), pattern(kWidth / 2, kHeight / 2)) << "the picture under the box is back";
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
}

TEST_F(BoxTest, WindowedModeUsesTheSystemBoxAndRestoresAltEnter) {
    // Both flags are set before the call: the first selects the system box, and the second starts
    // at 1 so that a value left at 0 would show.
    windowModeFlag = 1;
    altEnterEnabled = 1;
    gEditorTools->message("In a window");
    EXPECT_EQ(altEnterEnabled, 1);
    EXPECT_EQ(callCount("lockFrame"), 0) << "nothing drawn";
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
}

// Collects the printed text at namespace scope, because the sink is a lambda without captures. The
// Huge case also reads its length.
std::string gDebugText;

struct DefaultCase {
    const char* name;
    int32_t (*run)();
    int32_t answer;
    // A piece that must appear somewhere in the output, not the whole of it.
    const char* printed;
};

// Derives from the plain test class, so none of the toolkit fixture's set-up runs before the boxes
// are called.
class NonInteractiveBoxTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(NonInteractiveBoxTest, PrintsAndTakesTheDefault) {
    // Emptied before each run, both for the search below and for the Huge case, which returns the
    // total length.
    gDebugText.clear();
    plat::ui::setDebugSink([](const char* const text) { gDebugText += text; });
    const int32_t answer = GetParam().run();
    // The sink is taken away before the checks, so it is not left installed for later tests.
    plat::ui::setDebugSink(nullptr);
    EXPECT_EQ(answer, GetParam().answer);
    EXPECT_NE(gDebugText.find(GetParam().printed), std::string::npos) << gDebugText;
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
}

// Both questions answer 1, the value for Yes. In the Message case the doubled percent sign is an
// argument and not part of the format, so both signs are printed.
INSTANTIATE_TEST_SUITE_P(
    Cases, NonInteractiveBoxTest,
    ::testing::Values(DefaultCase{"Message", [] { gEditorTools->message("%s", "100%% sure\tok"); return 0; }, 0,
                                  "Message: 100%% sure\tok\n"},
                      DefaultCase{"Warning", [] { gEditorTools->warning("w%d", 1); return 0; }, 0, "Warning: w1\n"},
                      DefaultCase{"Error", [] { gEditorTools->error("e"); return 0; }, 0, "Error: e\n"},
                      DefaultCase{"YesNo", [] { return gEditorTools->askYesNo("Go?"); }, 1, "Go? [Yes / No]"},
                      DefaultCase{"YesAll", [] { return gEditorTools->askYesAllNoCancel("All?"); }, 1,
                                  "All? [Yes / Yes to All / No / Cancel]"},
                      DefaultCase{"Huge",
                                  [] {
                                      // Far longer than the format buffer. The text is cut to
                                      // kEdFormatSize - 1 characters, and the heading and the line
                                      // end are added outside that limit, which gives the expected
                                      // length.
                                      const std::string path(100000, 'p');
                                      gEditorTools->error("Unable to open %s", path.c_str());
                                      return static_cast<int32_t>(gDebugText.size());
                                  },
                                  static_cast<int32_t>(std::string("Error: \n").size() + kEdFormatSize - 1), "ppp...\n"}),
    [](const ::testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.name); });

}  // namespace
