// The toolkit's prompts and text boxes: editing, ranges, vectors, angles and cancelling.
#include "InputDriver.h"
#include "ToolkitFixture.h"
#include "platform/video.h"
#include "support/CVector.h"
#include "support/fatal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using Step = InputDriver::Step;

// Indexes into the key table. Extended keys lie 256 above the plain ones, which is why End is 79 +
// 256.
constexpr int32_t kEnter = 28;
constexpr int32_t kEscape = 1;
constexpr int32_t kTab = 15;
constexpr int32_t kEnd = 79 + 256;

std::vector<Step> typeText(const std::string& text) {
    return InputDriver::typeText(text);
}

std::vector<Step> join(const std::initializer_list<std::vector<Step>> parts) {
    return InputDriver::join(parts);
}

const std::vector<Step> kEnterStep = {InputDriver::press(kEnter)};
// Closes an error box and leaves a frame for the box that opens again.
const std::vector<Step> kCloseError = {{}, InputDriver::type('q'), {}};

// A failed ASSERT in SetUp makes gtest skip the test body, so no prompt is opened without working
// video to wait for keys that cannot arrive.
class PromptTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ASSERT_TRUE(plat::video::init());
    }
};

// start is the buffer's content before the call, buffer the content expected after it. A result of
// 1 means OK and 0 means cancelled; with flags 1 the box opens with the start text, with 0 it
// opens empty.
struct BoxCase {
    const char* name;
    std::string start;
    int32_t flags;
    std::vector<Step> steps;
    int32_t result;
    std::string buffer;
};

class TextBoxTest : public PromptTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(TextBoxTest, EditsTheBuffer) {
    const BoxCase& c = GetParam();
    // Room for 15 characters and the terminator, which is what cuts the twenty typed characters of
    // the size case to "0123456789abcde".
    char buffer[16] = {};
    std::snprintf(buffer, sizeof(buffer), "%s", c.start.c_str());
    // The box may change the global key mask while it runs but has to put it back on both the OK
    // and the cancel path.
    const int32_t savedMask = keyCodeMask;
    int32_t result = 0;
    {
        // editTextBox returns only once the box is answered, so the keys must be lined up
        // beforehand. The inner block ends the driver before the results are checked.
        InputDriver driver(c.steps);
        result = gEditorTools->editTextBox("Name", buffer, sizeof(buffer), c.flags, false);
        // Shows that the scripted keys closed the box. A quit sent by the driver would also return
        // 0 and could pass for an expected cancel.
        EXPECT_FALSE(driver.quitSent());
    }
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(buffer, c.buffer.c_str());
    EXPECT_EQ(keyCodeMask, savedMask);
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
}

// A character typed first replaces the selected start text, while Backspace only shortens it, from
// "hello" to "hell". One Tab moves from OK to Cancel and a second one moves back, so the number of
// Tabs decides what Enter does. The literal "a\x01\xe9" "b" is split because b is a hex digit and
// would otherwise become part of the \xe9 escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxTest,
    ::testing::Values(BoxCase{"FirstKeyReplacesTheSelectedStart", "hello", 1, join({typeText("x"), kEnterStep}), 1, "x"},
                      BoxCase{"BackspaceTakesOneCharacter", "hello", 1, join({typeText("\b"), kEnterStep}), 1, "hell"},
                      BoxCase{"WithoutTheFlagStartsEmpty", "hello", 0, join({typeText("ab"), kEnterStep}), 1, "ab"},
                      BoxCase{"EscapeCancels", "hello", 1, join({typeText("zz"), {InputDriver::press(kEscape)}}), 0,
                              "hello"},
                      BoxCase{"EnterOnCancelCancels", "hello", 1, join({{InputDriver::press(kTab)}, kEnterStep}), 0,
                              "hello"},
                      BoxCase{"TabTwiceIsOkAgain", "hello", 1,
                              join({{InputDriver::press(kTab), InputDriver::press(kTab)}, kEnterStep}), 1, "hello"},
                      BoxCase{"TypedTextStopsAtTheSize", "", 0, join({typeText("0123456789abcdefghij"), kEnterStep}), 1,
                              "0123456789abcde"},
                      BoxCase{"ControlAndHighCharactersAreNotTyped", "", 0,
                              join({typeText("a\x01\xe9" "b"), kEnterStep}), 1, "ab"}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(PromptTest, StartTextAsLongAsTheBufferIsCutSoTheAnswerFits) {
    char buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', '\0'};
    InputDriver driver(join({kEnterStep}));
    // The array has 8 bytes but the call is told 4, so three characters and a terminator remain.
    // buffer[4] is the first byte beyond the stated size and must keep its 'e'.
    EXPECT_EQ(gEditorTools->editTextBox("Name", buffer, 4, 1, false), 1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'e') << "nothing is written past the given size";
}

TEST_F(PromptTest, QuitCancelsTheTextBox) {
    char buffer[8] = "abc";
    // With no steps to play, the driver ends the box by sending a quit. That has to act like
    // Cancel: result 0 and an untouched buffer.
    InputDriver driver({}, 1);
    EXPECT_EQ(gEditorTools->editTextBox("Name", buffer, sizeof(buffer), 1, false), 0);
    EXPECT_TRUE(driver.quitSent());
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(PromptTest, IntOutOfRangeShowsAnErrorAndAsksAgainWithTheTypedText) {
    // 11 lies outside 1..10, so the first Enter brings up the error box. The second box offers the
    // rejected text again although the last argument is 0, and the edit turns it into 1.
    int32_t value = 3;
    // The second box holds "11": End and Backspace leave "1".
    InputDriver driver(join({typeText("11"), kEnterStep, kCloseError,
                             {InputDriver::press(kEnd)}, typeText("\b"), kEnterStep}));
    EXPECT_EQ(gEditorTools->inputInt("Number", &value, true, 1, 10, 0), 1);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(driver.quitSent());
}

TEST_F(PromptTest, CancelLeavesTheValueAlone) {
    int32_t value = 3;
    InputDriver driver(join({typeText("7"), {InputDriver::press(kEscape)}}));
    EXPECT_EQ(gEditorTools->inputInt("Number", &value, false, 0, 0, 1), 0);
    // The typed 7 is dropped on Esc; the value may be written only when the prompt returns 1.
    EXPECT_EQ(value, 3);
}

TEST_F(PromptTest, VectorTakesSpacesAndCommas) {
    CVector value{0, 0, 0};
    // Spaces may stand before or after a comma without creating an empty component.
    InputDriver driver(join({typeText("1, 2 ,3"), kEnterStep}));
    EXPECT_EQ(gEditorTools->inputVector("Where", &value, 0), 1);
    EXPECT_FLOAT_EQ(value.x, 1.0f);
    EXPECT_FLOAT_EQ(value.y, 2.0f);
    EXPECT_FLOAT_EQ(value.z, 3.0f);
}

TEST_F(PromptTest, AnglesAreReadInDegreesSecondFirstThird) {
    CVector value{0, 0, 0};
    // The first number goes to y, the second to x and the third to z, each turned into radians: 90
    // becomes 1.5707964 in y, 180 becomes 3.1415927 in x and 45 becomes 0.7853982 in z.
    InputDriver driver(join({typeText("90 180 45"), kEnterStep}));
    EXPECT_EQ(gEditorTools->inputAngles("Turn", &value, 0), 1);
    EXPECT_NEAR(value.y, 1.5707964f, 1e-6f);
    EXPECT_NEAR(value.x, 3.1415927f, 1e-6f);
    EXPECT_NEAR(value.z, 0.7853982f, 1e-6f);
}

TEST_F(PromptTest, ColourKeepsItsAlphaWhenShownAndRejectsComponentsAbove255) {
    uint32_t value = 0x80102030;
    // 256 is one above the limit and brings up the error box. The second colour needs no deleting
    // first, since typing replaces the selected text of the reopened box.
    InputDriver driver(join({typeText("256,0,0"), kEnterStep, kCloseError, typeText("255,0,0"), kEnterStep}));
    EXPECT_EQ(gEditorTools->inputColor("Colour", &value, 1), 1);
    // Only red, green and blue are typed. With the last argument 1 the old alpha 0x80 is carried
    // over, giving 0x80ff0000.
    EXPECT_EQ(value, 0x80ff0000u);
    EXPECT_FALSE(driver.quitSent());
}

TEST_F(PromptTest, ColourWithoutShowingDropsTheAlpha) {
    uint32_t value = 0x80102030;
    InputDriver driver(join({typeText("1 2 3"), kEnterStep}));
    EXPECT_EQ(gEditorTools->inputColor("Colour", &value, 0), 1);
    // With the last argument 0 the old value plays no part, so the top byte becomes 0 and 1 2 3
    // gives 0x00010203.
    EXPECT_EQ(value, 0x00010203u);
}

TEST_F(PromptTest, ColourPromptIsTheTextBoxInWindowedModeToo) {
    windowModeFlag = 1;
    uint32_t value = 0;
    InputDriver driver(join({typeText("4,5,6"), kEnterStep}));
    EXPECT_EQ(gEditorTools->inputColor("Colour", &value, 0), 1);
    EXPECT_EQ(value, 0x00040506u);
    // The flag is global. The checks above are EXPECTs, which do not leave the function, so this
    // reset is reached even when one of them fails.
    windowModeFlag = 0;
}

// Without anyone to answer, the box takes its start text: the prompts' shown values and their
// error texts are printed.
class PromptNonInteractiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::ui::isNonInteractive()) << "VYX_NONINTERACTIVE=1 is set for the tests";
        // Sends the debug output to a file of this test, where printed() can look for the prompts'
        // texts afterwards.
        setDebugLogFile(log.c_str());
    }
    void TearDown() override {
        setDebugLogFile(nullptr);
    }
    std::string printed() const {
        return readFile(log);
    }
    // Must stay declared before log, whose initialiser asks it for its path.
    TestFolder folder;
    std::string log = folder.path() + "/debug.log";
};

// The start text becomes the answer, so each value is formatted and parsed again. The angle in y
// is printed first as 90, and 0x102030 is printed as 16,32,48; the alpha is not printed but still
// survives.
TEST_F(PromptNonInteractiveTest, ShownValuesReadBackUnchanged) {
    CVector angles{0.0f, 1.5707964f, 0.0f};
    EXPECT_EQ(gEditorTools->inputAngles("Turn", &angles, 1), 1);
    uint32_t colour = 0x80102030;
    EXPECT_EQ(gEditorTools->inputColor("Colour", &colour, 1), 1);
    EXPECT_EQ(colour, 0x80102030u);
    int32_t number = 7;
    EXPECT_EQ(gEditorTools->inputInt("Number", &number, true, 1, 10, 1), 1);
    EXPECT_EQ(number, 7);
    double d = 0.1;
    EXPECT_EQ(gEditorTools->inputDouble("Double", &d, false, 0, 0, 1), 1);
    // An exact comparison: the shown text must carry enough digits for 0.1 to come back as the
    // same double.
    EXPECT_EQ(d, 0.1);
    const std::string text = printed();
    EXPECT_THAT(text, HasSubstr("Turn: 90,0,0"));
    EXPECT_THAT(text, HasSubstr("Colour: 16,32,48"));
}

// prompt is a plain function pointer, so the lambdas in the table capture nothing and each keeps
// the value it edits in a local variable.
struct MessageCase {
    const char* name;
    int32_t (*prompt)();
    const char* message;
};

class PromptMessageTest : public PromptNonInteractiveTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(PromptMessageTest, UnreadableStartTextGivesTheErrorAndZero) {
    // Interactively a rejected value is asked for again. With nobody to answer that would never
    // end, so the prompt prints its error once and returns 0.
    EXPECT_EQ(GetParam().prompt(), 0);
    EXPECT_THAT(printed(), HasSubstr(GetParam().message));
}

// The start text itself is what fails: 11 is outside 1..10 and 5 is above 1.5, while NaN and
// infinity are refused even when no range is asked for. The two Empty cases pass 0 as the last
// argument, so the box has no start text and there is nothing to read.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptMessageTest,
    ::testing::Values(
        MessageCase{"IntRange",
                    [] {
                        int32_t v = 11;
                        return gEditorTools->inputInt("N", &v, true, 1, 10, 1);
                    },
                    "Please enter a valid integer between 1 and 10."},
        MessageCase{"FloatNotANumber",
                    [] {
                        float v = std::numeric_limits<float>::quiet_NaN();
                        return gEditorTools->inputFloat("N", &v, false, 0, 0, 1);
                    },
                    "Please enter a valid number."},
        MessageCase{"FloatRange",
                    [] {
                        float v = 5;
                        return gEditorTools->inputFloat("N", &v, true, 0, 1.5f, 1);
                    },
                    "Please enter a valid number between 0 and 1.5."},
        MessageCase{"DoubleRange",
                    [] {
                        double v = 5;
                        return gEditorTools->inputDouble("N", &v, true, 0, 0.25, 1);
                    },
                    "Please enter a valid integer between 0 and 0.25."},
        MessageCase{"DoubleInfinite",
                    [] {
                        double v = std::numeric_limits<double>::infinity();
                        return gEditorTools->inputDouble("N", &v, false, 0, 0, 1);
                    },
                    "Please enter a valid number."},
        MessageCase{"Vector",
                    [] {
                        CVector v{std::nanf(""), 0, 0};
                        return gEditorTools->inputVector("N", &v, 1);
                    },
                    "Please enter a valid vector."},
        MessageCase{"EmptyInt",
                    [] {
                        int32_t v = 0;
                        return gEditorTools->inputInt("N", &v, false, 0, 0, 0);
                    },
                    "Please enter a valid integer."},
        MessageCase{"EmptyColour",
                    [] {
                        uint32_t v = 0;
                        return gEditorTools->inputColor("N", &v, 0);
                    },
                    "Please enter valie R,G,B triple, with values in range 0..255."}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// The password comes back to the caller like any other text, but the log that records the other
// prompts must not contain it anywhere.
TEST_F(PromptNonInteractiveTest, PasswordIsNotPrinted) {
    char buffer[16] = "secret";
    EXPECT_EQ(gEditorTools->inputPassword("Password", buffer, sizeof(buffer), 1), 1);
    EXPECT_STREQ(buffer, "secret");
    EXPECT_THAT(printed(), ::testing::Not(HasSubstr("secret")));
}

TEST_F(PromptNonInteractiveTest, NoBufferOrNoRoomIsACancel) {
    char buffer[4] = "abc";
    // A null buffer and a size of 0 both leave no place for an answer, so they count as a cancel
    // and the caller's text stays as it was.
    EXPECT_EQ(gEditorTools->inputString("Name", nullptr, 10, 1), 0);
    EXPECT_EQ(gEditorTools->inputString("Name", buffer, 0, 1), 0);
    EXPECT_STREQ(buffer, "abc");
}

}  // namespace
