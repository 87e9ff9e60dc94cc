// The toolkit's input field: editing, keys, pasting, filters and measuring.
#include "shape/CInputString.h"

#include "ToolkitFixture.h"
#include "platform/clipboard.h"
#include "platform/events.h"
#include "wincore/keyboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Added to a scan code to reach the extended key's entry in keyDownTable: kRight + kExtended is 77
// + 256 = 333. The bare kLeft is the keypad key, which moves the caret only while Num Lock is off.
constexpr int32_t kExtended = 256;
constexpr int32_t kLeft = 75;
constexpr int32_t kRight = 77;
constexpr int32_t kHome = 71;
constexpr int32_t kEnd = 79;
constexpr int32_t kInsert = 82;
constexpr int32_t kDelete = 83;
constexpr int32_t kKeyX = 45;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeyV = 47;

// The caret and anchor are written after setText because that call selects the whole text, with
// the caret at the end and the anchor at 0. Nothing here checks them against the text, so a case
// has to pass positions that lie within it.
CInputString field(const char* const text, const int32_t size, const int32_t caret, const int32_t anchor) {
    CInputString f;
    f.setText(text, size, 0);
    f.caret = caret;
    f.anchor = anchor;
    return f;
}

// The size is what the caller asks for and maxLength is what the field settles on. That number
// includes the terminator, so held is at most maxLength - 1 characters long.
struct SetTextCase {
    const char* name;
    std::string text;
    int32_t size;
    int32_t maxLength;
    std::string held;
};

class InputSetTextTest : public ::testing::TestWithParam<SetTextCase> {};

TEST_P(InputSetTextTest, HoldsAtMostSizeMinusOneCharactersAllSelected) {
    const SetTextCase& c = GetParam();
    CInputString f;
    f.setText(c.text.c_str(), c.size, 0);
    EXPECT_EQ(f.maxLength, c.maxLength);
    EXPECT_EQ(std::string(f.text), c.held);
    EXPECT_EQ(f.length, static_cast<int32_t>(c.held.size()));
    EXPECT_EQ(f.caret, f.length);
    EXPECT_EQ(f.anchor, 0);
}

// The size ends up between 1 and 299, and one place goes to the terminator. Size 10 keeps 9 of the
// 10 letters, 300 and 5000 both become 299 and keep 298, and 0 becomes 1, which has room for an
// empty string only.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputSetTextTest,
    ::testing::Values(SetTextCase{"Short", "abc", 10, 10, "abc"},
                      SetTextCase{"AsLongAsTheBuffer", "abcdefghij", 10, 10, "abcdefghi"},
                      SetTextCase{"Size300", std::string(400, 'q'), 300, 299, std::string(298, 'q')},
                      SetTextCase{"SizeAbove300", std::string(400, 'q'), 5000, 299, std::string(298, 'q')},
                      SetTextCase{"SizeOne", "abc", 1, 1, ""}, SetTextCase{"SizeZero", "abc", 0, 1, ""}),
    [](const ::testing::TestParamInfo<SetTextCase>& info) { return std::string(info.param.name); });

TEST(InputString, NullTextIsEmpty) {
    CInputString f;
    f.setText(nullptr, 10, 1);
    EXPECT_EQ(f.length, 0);
    EXPECT_EQ(f.hidden, 1);
}

// The edit is a plain function pointer, so the lambdas in the table cannot capture; the arguments
// of an edit are written in its body.
struct EditCase {
    const char* name;
    std::string text;
    int32_t size;
    int32_t caret;
    int32_t anchor;
    void (*edit)(CInputString&);
    std::string result;
    int32_t caretAfter;
    int32_t anchorAfter;
};

class InputEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(InputEditTest, Edits) {
    const EditCase& c = GetParam();
    CInputString f = field(c.text.c_str(), c.size, c.caret, c.anchor);
    c.edit(f);
    EXPECT_EQ(std::string(f.text), c.result);
    EXPECT_EQ(f.length, static_cast<int32_t>(c.result.size()));
    EXPECT_EQ(f.caret, c.caretAfter);
    EXPECT_EQ(f.anchor, c.anchorAfter);
}

// Inserting x at 3 into nine digits pushes the 9 out and moves the caret to 4, but the anchor
// stays at 3. deleteRange(-5, 2) is clamped to 0..2 and takes the caret from 6 to 4, while the
// anchor stays at 6, past the new end. So insertChar and deleteRange leave the anchor to their
// caller, whereas deleteSelection and backspace bring both positions together.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputEditTest,
    ::testing::Values(
        EditCase{"InsertInFullFieldDropsTheLast", "123456789", 10, 3, 3, [](CInputString& f) { f.insertChar('x', true); },
                 "123x45678", 4, 3},
        EditCase{"InsertAtTheLastPlaceDoesNothing", "123456789", 10, 9, 9,
                 [](CInputString& f) { f.insertChar('x', true); }, "123456789", 9, 9},
        EditCase{"InsertWithoutAdvance", "ab", 10, 1, 1, [](CInputString& f) { f.insertChar('x', false); }, "axb", 1, 1},
        EditCase{"DeleteRangeClamped", "abcdef", 10, 6, 6, [](CInputString& f) { f.deleteRange(-5, 2); }, "cdef", 4, 6},
        EditCase{"DeleteRangePastTheEnd", "abcdef", 10, 2, 2, [](CInputString& f) { f.deleteRange(4, 99); }, "abcd", 2,
                 2},
        EditCase{"DeleteRangeEmpty", "abc", 10, 1, 1, [](CInputString& f) { f.deleteRange(2, 2); }, "abc", 1, 1},
        EditCase{"DeleteSelectionForward", "abcdef", 10, 4, 1, [](CInputString& f) { f.deleteSelection(); }, "aef", 1,
                 1},
        EditCase{"DeleteSelectionBackward", "abcdef", 10, 1, 4, [](CInputString& f) { f.deleteSelection(); }, "aef", 1,
                 1},
        EditCase{"BackspaceTakesOneNotTheSelection", "abcdef", 10, 6, 0, [](CInputString& f) { f.backspace(); },
                 "abcde", 5, 5},
        EditCase{"BackspaceAtTheStart", "abc", 10, 0, 2, [](CInputString& f) { f.backspace(); }, "abc", 0, 0}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// The key table, the typed ring, Num Lock and the clipboard live outside the field, so a value
// left by one test would change what handleEditKeys or paste does in the next.
class InputKeysTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        clearTypedKeys();
        plat::events::setNumLock(false);
        gEditorTools->setClipboardText("clip");
    }
    void TearDown() override {
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        plat::events::setNumLock(false);
        ToolkitTest::TearDown();
    }
};

// The codes in down are indexes into keyDownTable that are held together during a single frame, so
// their order in the list has no effect.
struct KeysCase {
    const char* name;
    int32_t caret;
    int32_t anchor;
    std::vector<int32_t> down;
    bool numLock;
    std::string result;
    int32_t caretAfter;
    int32_t anchorAfter;
    std::string clipboard;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from InputKeysTest.
class InputKeysCaseTest : public InputKeysTest, public ::testing::WithParamInterface<KeysCase> {};

// The field holds "abcdef"; the clipboard holds "clip".
TEST_P(InputKeysCaseTest, OneFrameOfKeys) {
    const KeysCase& c = GetParam();
    plat::events::setNumLock(c.numLock);
    CInputString f = field("abcdef", 20, c.caret, c.anchor);
    for (const int32_t code : c.down) {
        // The table is written directly and no key event is sent, so the field sees held keys
        // only. Extended codes go up to 83 + 256 = 339, and the table has to reach that far.
        keyDownTable[code] = 1;
    }
    f.handleEditKeys();
    EXPECT_EQ(std::string(f.text), c.result);
    EXPECT_EQ(f.caret, c.caretAfter);
    EXPECT_EQ(f.anchor, c.anchorAfter);
    EXPECT_STREQ(gEditorTools->getClipboardText(), c.clipboard.c_str());
}

// With caret 3 and anchor 1 the selection is "bc", whichever end the caret is on. Ctrl+X leaves
// "adef" with both positions at 1, and Ctrl+V puts "clip" there, so the caret ends at 1 + 4 = 5.
// Ctrl+Delete leaves the clipboard alone, while Shift+Delete cuts into it. Ctrl with a move key
// keeps the anchor, as Shift does.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputKeysCaseTest,
    ::testing::Values(
        KeysCase{"RightCollapses", 2, 0, {kRight + kExtended}, false, "abcdef", 3, 3, "clip"},
        KeysCase{"ShiftRightExtends", 2, 2, {kKeyLeftShift, kRight + kExtended}, false, "abcdef", 3, 2, "clip"},
        KeysCase{"LeftStopsAtZero", 0, 0, {kLeft + kExtended}, false, "abcdef", 0, 0, "clip"},
        KeysCase{"HomeAndEnd", 3, 3, {kHome + kExtended}, false, "abcdef", 0, 0, "clip"},
        KeysCase{"End", 3, 3, {kEnd + kExtended}, false, "abcdef", 6, 6, "clip"},
        KeysCase{"KeypadLeftWithNumLockOff", 3, 3, {kLeft}, false, "abcdef", 2, 2, "clip"},
        KeysCase{"KeypadLeftWithNumLockOn", 3, 3, {kLeft}, true, "abcdef", 3, 3, "clip"},
        KeysCase{"CtrlCWithoutSelectionKeepsTheClipboard", 3, 3, {kKeyLeftCtrl, kKeyC}, false, "abcdef", 3, 3, "clip"},
        KeysCase{"CtrlCCopies", 1, 3, {kKeyLeftCtrl, kKeyC}, false, "abcdef", 1, 3, "bc"},
        KeysCase{"CtrlInsertCopies", 3, 1, {kKeyLeftCtrl, kInsert + kExtended}, false, "abcdef", 3, 1, "bc"},
        KeysCase{"CtrlXCuts", 3, 1, {kKeyLeftCtrl, kKeyX}, false, "adef", 1, 1, "bc"},
        KeysCase{"CtrlVReplacesTheSelection", 3, 1, {kKeyLeftCtrl, kKeyV}, false, "aclipdef", 5, 5, "clip"},
        KeysCase{"CtrlDeleteDeletesTheSelection", 3, 1, {kKeyLeftCtrl, kDelete + kExtended}, false, "adef", 1, 1,
                 "clip"},
        KeysCase{"CtrlMoveKeepsTheAnchor", 3, 1, {kKeyLeftCtrl, kEnd + kExtended}, false, "abcdef", 6, 1, "clip"},
        KeysCase{"ShiftInsertPastes", 0, 0, {kKeyLeftShift, kInsert + kExtended}, false, "clipabcdef", 4, 4, "clip"},
        KeysCase{"ShiftDeleteCuts", 0, 2, {kKeyLeftShift, kDelete + kExtended}, false, "cdef", 0, 0, "ab"},
        KeysCase{"DeleteTakesTheCharacterAtTheCaret", 2, 2, {kDelete + kExtended}, false, "abdef", 2, 2, "clip"},
        KeysCase{"DeleteTakesTheSelection", 2, 4, {kDelete + kExtended}, false, "abef", 2, 2, "clip"}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

// Holding Ctrl alone is enough to drop queued characters; no shortcut has to be completed.
// Otherwise a character queued along with a shortcut could still be typed into the field.
TEST_F(InputKeysTest, CtrlEmptiesTheTypedRing) {
    CInputString f = field("abc", 10, 3, 3);
    pushTypedKey(3);
    keyDownTable[kKeyLeftCtrl] = 1;
    f.handleEditKeys();
    EXPECT_FALSE(hasTypedKey());
}

struct PasteCase {
    const char* name;
    std::string clipboard;
    int32_t size;
    std::string result;
};

class InputPasteTest : public InputKeysTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(InputPasteTest, PastesPrintableCharactersOnly) {
    gEditorTools->setClipboardText(GetParam().clipboard.c_str());
    CInputString f = field("", GetParam().size, 0, 0);
    f.paste();
    EXPECT_EQ(std::string(f.text), GetParam().result);
    EXPECT_EQ(f.anchor, f.caret);
}

// Tabs turn into spaces, and line ends, control bytes, 0x7f and bytes from 0x80 up are dropped.
// The size limit is the one setText keeps: 10 holds 9 characters and 300 holds 298, even when the
// clipboard offers 1,048,576.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputPasteTest,
    ::testing::Values(PasteCase{"TabBecomesASpace", "a\tb\n", 20, "a b"},
                      PasteCase{"ControlAndHighBytesLeftOut", "x\x01\x7f\xe9\xffy\r", 20, "xy"},
                      PasteCase{"CutAtTheFieldSize", "0123456789abc", 10, "012345678"},
                      PasteCase{"AMegabyteIntoAFullField", std::string(1 << 20, 'm'), 300, std::string(298, 'm')}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

// The filter is asked about pasted characters too, and a refused one is skipped without ending the
// paste. Both slashes, the space, the colon and the backslash go, while the two dots pass, which
// gives "..abcde".
TEST_F(InputKeysTest, CharacterFilterHoldsForPastedText) {
    gEditorTools->setClipboardText("../a b/c:d\\e");
    CInputString f = field("", 40, 0, 0);
    f.charFilter = [](const int32_t c) { return c != '/' && c != '\\' && c != ':' && c != ' '; };
    f.paste();
    EXPECT_STREQ(f.text, "..abcde");
}

// The index is clamped to the text: -1 measures nothing and 99 measures both letters. A hidden
// field measures as many asterisks as there are characters, so the caret lines up with what is
// drawn.
TEST_F(InputKeysTest, CalcXMeasuresTheTextOrItsAsterisks) {
    CInputString f = field("Wi", 10, 0, 0);
    EXPECT_EQ(f.calcX(-1), 0);
    EXPECT_EQ(f.calcX(1), font.getStringWidth("W"));
    EXPECT_EQ(f.calcX(99), font.getStringWidth("Wi"));
    f.hidden = 1;
    EXPECT_EQ(f.calcX(2), font.getStringWidth("**"));
}

TEST_F(InputKeysTest, HiddenTextLongerThanTheAsteriskBufferIsFatal) {
    CInputString f = field("abc", 10, 0, 0);
    f.hidden = 1;
    // The length is raised without any text behind it, because calcX clamps its index to the
    // length: with length 3, 1500 would become 3 and the fatal check would not be reached.
    // EXPECT_EXIT runs the call in a child process, so the field can be used again below.
    f.length = 2000;
    EXPECT_EXIT(f.calcX(1500), ::testing::ExitedWithCode(1),
                HasSubstr("CInputString::calcX - string too big for hidden text!"));
    f.length = 1024;
    EXPECT_EXIT(f.draw(0, 0), ::testing::ExitedWithCode(1),
                HasSubstr("CInputString::draw - string too big for hidden text!"));
}

}  // namespace
