// The toolkit's pick list: keys, clicks, type-ahead, hot keys and the modal loop.
#include "shape/CPickList.h"

#include "InputDriver.h"
#include "ToolkitFixture.h"
#include "platform/clipboard.h"
#include "platform/events.h"
#include "platform/video.h"
#include "support/newmsg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using Step = InputDriver::Step;

constexpr int32_t kEnter = 28;
constexpr int32_t kEscape = 1;
constexpr int32_t kTab = 15;
constexpr int32_t kKeyC = 46;
constexpr int32_t kExtended = 256;
constexpr int32_t kUp = 72;
constexpr int32_t kDown = 80;
constexpr int32_t kHome = 71;
constexpr int32_t kEnd = 79;
constexpr int32_t kPageDown = 81;
constexpr int32_t kLeft = 75;
constexpr int32_t kRight = 77;
constexpr int32_t kInsert = 82;
// The unit of the clock behind gEdClock. A tenth of a second is 117,964 ticks after integer
// division.
constexpr int64_t kTicksPerSecond = 1179648;

Step grey(const int32_t code) {
    return InputDriver::press(code + kExtended);
}

// The modifier goes down first and comes up last, so the key is pressed and released while it is
// held. All four events belong to one step.
Step withModifier(const int32_t modifier, const int32_t code) {
    return {InputDriver::key(modifier, true), InputDriver::key(code, true), InputDriver::key(code, false),
            InputDriver::key(modifier, false)};
}

void fill(CPickList& list, const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
        list.add(row.c_str());
    }
}

// Counting from 100 gives the rows equal length up to 900 of them, so their alphabetical order is
// also their numeric order. Row 5 is "r105".
std::vector<std::string> numbered(const int32_t n) {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < n; ++i) {
        rows.push_back("r" + std::to_string(100 + i));
    }
    return rows;
}

// The clock is a plain function because gEdClock holds a function pointer; a test moves time by
// changing this variable.
int64_t gFakeTicks = 0;
int64_t fakeClock() {
    return gFakeTicks;
}

class PickListTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ASSERT_TRUE(plat::video::init());
        plat::events::setNumLock(false);
    }
    // The real clock is put back here whether or not the test replaced it, so a test that stops
    // early cannot leave later ones on a clock that stands still.
    void TearDown() override {
        gEdClock = &getTicks;
        plat::events::setNumLock(false);
        ToolkitTest::TearDown();
    }

    // Runs the modal loop with the steps; the first step is an empty frame.
    static int32_t run(CPickList& list, std::vector<Step> steps, const int32_t initial = 0,
                       const char* const title = "Pick") {
        steps.insert(steps.begin(), Step{});
        InputDriver driver(steps);
        const int32_t result = list.pick(title, initial, 0);
        // Being told to quit also makes pick return -1, just as Escape does. Without this check a
        // list that ignored its keys would pass as a cancelled one.
        EXPECT_FALSE(driver.quitSent()) << "the list did not end by itself";
        return result;
    }
};

// With no rows pick returns before its loop starts: no frame is run and no window is left on the
// stack, so the driver needs no steps.
TEST_F(PickListTest, EmptyListReturnsMinusOneAndOpensNoWindow) {
    CPickList list;
    InputDriver driver({}, 0);
    EXPECT_EQ(list.pick("Nothing", 0, 0), -1);
    EXPECT_EQ(driver.frames(), 0);
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
}

TEST_F(PickListTest, ConstructedWithTheMessageTableCaptions) {
    CPickList list;
    EXPECT_STREQ(list.okCaption, translateMessage("OK"));
    EXPECT_STREQ(list.cancelCaption, translateMessage("Cancel"));
    EXPECT_EQ(list.forcedItemColumns, -1);
    EXPECT_EQ(list.focus, kPickFocusList);
}

// The disabled member lists row indexes that are switched off before the list opens; initial is
// the selection passed to pick, and may lie past the end.
struct KeyCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<int32_t> disabled;
    int32_t initial;
    std::vector<Step> steps;
    int32_t result;
};

class PickListKeyTest : public PickListTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PickListKeyTest, KeysPickTheRow) {
    const KeyCase& c = GetParam();
    CPickList list;
    fill(list, c.rows);
    for (const int32_t row : c.disabled) {
        list.enableItem(row, 0);
    }
    // The modal loop may change keyCodeMask while it runs, but it has to hand the old value back
    // and close its window however it ends, by a pick or by a cancel.
    const int32_t savedMask = keyCodeMask;
    EXPECT_EQ(run(list, c.steps, c.initial), c.result);
    EXPECT_EQ(keyCodeMask, savedMask);
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
}

// The first letters differ and the rows are in alphabetical order, so a single typed letter leads
// to exactly one row.
const std::vector<std::string> kFruit = {"Apple", "Banana", "Cherry"};

// Typing b selects Banana; adding z makes "bz", which no row starts with, and the selection goes
// on to Cherry, the first row that sorts after it. Tab goes from the list to OK, then Cancel, then
// back to the list, which is why Enter after two tabs returns -1. Moves are clamped to the list,
// so Page Down from row 3 of 10 gives 9. Enter on a disabled row keeps the list open, and the next
// Down still works from there.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickListKeyTest,
    ::testing::Values(
        KeyCase{"EnterTakesTheSelection", kFruit, {}, 1, {InputDriver::press(kEnter)}, 1},
        KeyCase{"EscapeCancels", kFruit, {}, 1, {InputDriver::press(kEscape)}, -1},
        KeyCase{"DownThenEnter", kFruit, {}, 0, {grey(kDown), InputDriver::press(kEnter)}, 1},
        KeyCase{"UpStopsAtTheFirst", kFruit, {}, 0, {grey(kUp), InputDriver::press(kEnter)}, 0},
        KeyCase{"EndSelectsTheLast", numbered(10), {}, 0, {grey(kEnd), InputDriver::press(kEnter)}, 9},
        KeyCase{"HomeSelectsTheFirst", numbered(10), {}, 7, {grey(kHome), InputDriver::press(kEnter)}, 0},
        KeyCase{"PageDownPastTheEnd", numbered(10), {}, 3, {grey(kPageDown), InputDriver::press(kEnter)}, 9},
        KeyCase{"InitialBeyondTheListIsTheLast", kFruit, {}, 99, {InputDriver::press(kEnter)}, 2},
        KeyCase{"EnterOnADisabledRowDoesNothing",
                kFruit,
                {1},
                1,
                {InputDriver::press(kEnter), grey(kDown), InputDriver::press(kEnter)},
                2},
        KeyCase{"KeypadDownWithNumLockOff", kFruit, {}, 0, {InputDriver::press(kDown), InputDriver::press(kEnter)}, 1},
        KeyCase{"TypeAheadB", kFruit, {}, 0, {InputDriver::type('b'), InputDriver::press(kEnter)}, 1},
        KeyCase{"TypeAheadBZ",
                kFruit,
                {},
                0,
                {InputDriver::type('b'), InputDriver::type('z'), InputDriver::press(kEnter)},
                2},
        KeyCase{"TypeAheadStartsAgainFromTheTop",
                kFruit,
                {},
                2,
                {InputDriver::type('a'), InputDriver::press(kEnter)},
                0},
        KeyCase{"BackspaceEmptiesTheSearchOnly",
                kFruit,
                {},
                0,
                {InputDriver::type('b'), InputDriver::type(8), InputDriver::type('c'), InputDriver::press(kEnter)},
                2},
        KeyCase{"TabToCancelThenEnterCancels",
                kFruit,
                {},
                0,
                {InputDriver::press(kTab), InputDriver::press(kTab), InputDriver::press(kEnter)},
                -1},
        KeyCase{"TabToOkThenEnterAccepts", kFruit, {}, 2, {InputDriver::press(kTab), InputDriver::press(kEnter)}, 2},
        KeyCase{"TabThreeTimesIsTheListAgain",
                kFruit,
                {},
                0,
                {InputDriver::press(kTab), InputDriver::press(kTab), InputDriver::press(kTab),
                 InputDriver::type('c'), InputDriver::press(kEnter)},
                2}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// With Num Lock on, the bare code 80 is a digit key and not an arrow, so the selection is still
// row 0 when Enter comes.
TEST_F(PickListTest, KeypadDownWithNumLockOnDoesNotMove) {
    plat::events::setNumLock(true);
    CPickList list;
    fill(list, kFruit);
    EXPECT_EQ(run(list, {InputDriver::press(kDown), InputDriver::press(kEnter)}), 0);
}

// A hot key on one row is enough to turn the search off for the whole list. The b matches no hot
// key either, so Enter takes row 0 and not Banana.
TEST_F(PickListTest, TypeAheadIsOffWhileAnyHotKeyIsStored) {
    CPickList list;
    fill(list, kFruit);
    list.setItemHotKey(2, 'X');
    EXPECT_EQ(run(list, {InputDriver::type('b'), InputDriver::press(kEnter)}), 0);
}

// A button without a caption is left out of the tab order. With both gone, Tab comes back to the
// list at once, and the c that follows still searches and finds row 2.
TEST_F(PickListTest, TabWithoutCaptionsStaysOnTheList) {
    CPickList list;
    fill(list, kFruit);
    list.setOkButtonText(nullptr);
    list.setCancelButtonText(nullptr);
    EXPECT_EQ(run(list, {InputDriver::press(kTab), InputDriver::type('c'), InputDriver::press(kEnter)}), 2);
    EXPECT_EQ(list.focus, kPickFocusList);
}

// Going backwards from the list, Cancel would come first; as it has no caption, the focus passes
// on to OK. Escape ends the loop without moving the focus, so it can be read afterwards.
TEST_F(PickListTest, ShiftTabWithOnlyOkLandsOnOk) {
    CPickList list;
    fill(list, kFruit);
    list.setCancelButtonText(nullptr);
    EXPECT_EQ(run(list, {withModifier(kKeyLeftShift, kTab), InputDriver::press(kEscape)}), -1);
    EXPECT_EQ(list.focus, kPickFocusOk);
}

// The copy takes all rows, not just the selected one, keeps the tabs between fields and ends each
// row with a newline. The clipboard is emptied on each pass so that the second shortcut cannot
// pass on the text left by the first.
TEST_F(PickListTest, CtrlCAndCtrlInsertCopyEveryRow) {
    for (const Step& copy : {withModifier(kKeyLeftCtrl, kKeyC), withModifier(kKeyLeftCtrl, kInsert + kExtended)}) {
        gEditorTools->setClipboardText("");
        CPickList list;
        fill(list, {"a\t1", "b\t2"});
        EXPECT_EQ(run(list, {copy, InputDriver::press(kEscape)}), -1);
        EXPECT_STREQ(gEditorTools->getClipboardText(), "a\t1\nb\t2\n");
    }
}

// The quit flag wins over the selection: row 1 is valid and enabled, yet the result is -1.
TEST_F(PickListTest, QuitFlagEndsWithMinusOne) {
    CPickList list;
    fill(list, kFruit);
    InputDriver driver({}, 1);
    EXPECT_EQ(list.pick("Pick", 1, 0), -1);
    EXPECT_TRUE(driver.quitSent());
}

// The point at the middle of a row's cell, found from the layout the loop will use.
std::pair<int32_t, int32_t> rowPoint(CPickList& list, const int32_t row) {
    list.open("Pick", 0, kEdNoBackground);
    const int32_t column = (row - list.firstShown) / list.rows;
    const int32_t line = (row - list.firstShown) % list.rows;
    const std::pair<int32_t, int32_t> point{clipLeft + column * list.itemWidth + 2,
                                            clipTop + line * list.rowHeight + list.rowHeight / 2};
    EXPECT_EQ(list.hitTest(point.first, point.second), row);
    gEditorTools->popWindow();
    return point;
}

// Press and release are separate steps, so they arrive in different frames and the list gets to
// see the button held down.
Step click(const std::pair<int32_t, int32_t>& at) {
    return {InputDriver::button(true, at.first, at.second)};
}
Step release(const std::pair<int32_t, int32_t>& at) {
    return {InputDriver::button(false, at.first, at.second)};
}

// Escape ends the cases in which no row is accepted, so their result is -1; selection then tells
// which row the clicks reached.
struct ClickCase {
    const char* name;
    int64_t ticksPerFrame;
    int32_t firstRow;
    int32_t secondRow;
    bool disabled;
    int32_t result;
    int32_t selection;
};

class PickListClickTest : public PickListTest, public ::testing::WithParamInterface<ClickCase> {};

// The two presses come two frames apart: the time between them is twice the ticks per frame.
TEST_P(PickListClickTest, DoubleClicks) {
    const ClickCase& c = GetParam();
    CPickList list;
    fill(list, kFruit);
    if (c.disabled) {
        list.enableItem(c.secondRow, 0);
    }
    // Both points are worked out before the driver and the fake clock are in place, since rowPoint
    // opens and closes the list by itself.
    const auto first = rowPoint(list, c.firstRow);
    const auto second = rowPoint(list, c.secondRow);
    // Time starts at ten seconds, so the first press lies far from time 0 and cannot be paired
    // with a last-click time that is still zero.
    gFakeTicks = 10 * kTicksPerSecond;
    gEdClock = &fakeClock;
    // The empty steps after the second release give the list time to act on it before Escape
    // arrives. If the double click was accepted, pick has already returned and the Escape is not
    // needed.
    InputDriver driver({{}, click(first), release(first), click(second), release(second), {}, {},
                        InputDriver::press(kEscape)});
    driver.onFrame([&c](const int32_t) { gFakeTicks += c.ticksPerFrame; });
    EXPECT_EQ(list.pick("Pick", 0, 0), c.result);
    EXPECT_EQ(list.selection, c.selection);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickListClickTest,
    ::testing::Values(ClickCase{"TwoTenthsApartAccepts", kTicksPerSecond / 10, 1, 1, false, 1, 1},
                      ClickCase{"ThreeTenthsApartOnlySelects", kTicksPerSecond * 15 / 100, 1, 1, false, -1, 1},
                      ClickCase{"TwoRowsOnlyMoveTheSelection", kTicksPerSecond / 10, 0, 2, false, -1, 2},
                      ClickCase{"DisabledRowIsSelectedNotTaken", kTicksPerSecond / 10, 2, 2, true, -1, 2}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// Without a title or buttons nearly the whole frame is left for rows: 40 lines of text 10 pixels
// high need 400 of the 480. The glyph offset is set before open because the row height is measured
// there.
TEST_F(PickListTest, FortyShortRowsOn640x480FitOneItemColumn) {
    TestFrame big(640, 480, 32);
    // A font 10 pixels high: the glyph j measures 10 with its offset.
    font.setCharOffsets(10 - font.glyphs[static_cast<int>('j')].height, 'j');
    CPickList list;
    fill(list, numbered(40));
    list.setOkButtonText(nullptr);
    list.setCancelButtonText(nullptr);
    list.open(nullptr, 0, kEdNoBackground);
    EXPECT_EQ(gEdTextHeight, 10);
    EXPECT_EQ(list.rows, 40);
    EXPECT_EQ(list.itemColumns, 1);
    EXPECT_EQ(list.scrollMode, kPickScrollNone);
    gEditorTools->popWindow();
}

TEST_F(PickListTest, LongListRunsInItemColumnsWithAHorizontalBar) {
    CPickList list;
    fill(list, numbered(200));
    list.open("Pick", 0, kEdNoBackground);
    EXPECT_GT(list.itemColumns, 1);
    EXPECT_EQ(list.scrollMode, kPickScrollHorizontal);
    EXPECT_EQ(list.scrollBar.horizontal, 1);
    EXPECT_EQ(list.pageSize, list.rows * list.itemColumns);
    gEditorTools->popWindow();

    // Left and Right move by one item column, which is as many rows as a column holds. Two steps
    // right and one left from row 0 end at 2 * rows - rows = rows. This relies on the second list,
    // with the same rows and title, getting the same layout as the first.
    const int32_t rows = list.rows;
    CPickList again;
    fill(again, numbered(200));
    EXPECT_EQ(run(again, {grey(kRight), grey(kRight), grey(kLeft), InputDriver::press(kEnter)}), rows);
}

// Opening on row 150 has to scroll it into view, so it must lie from firstShown up to, but not
// including, firstShown + pageSize.
TEST_F(PickListTest, LongListInOneForcedColumnScrollsVertically) {
    CPickList list;
    fill(list, numbered(200));
    list.setColumns(1);
    list.open("Pick", 150, kEdNoBackground);
    // The forced count sizes the window; the rows then share the client width again.
    EXPECT_EQ(list.scrollMode, kPickScrollVertical);
    EXPECT_EQ(list.scrollBar.horizontal, 0);
    EXPECT_LE(list.firstShown, 150);
    EXPECT_GT(list.firstShown + list.pageSize, 150);
}

// A column is as wide as its widest field, whichever row that is in, plus a gap of kWidth / 40.
// The last column has no gap, and the first row, which has only two fields, adds nothing to it.
TEST_F(PickListTest, FieldsAlignInColumnsWithAGap) {
    CPickList list;
    fill(list, {"a\tbbbb", "aaaa\tb\tc"});
    list.open(nullptr, 0, kEdNoBackground);
    EXPECT_EQ(list.columnCount, 3);
    EXPECT_EQ(list.columnWidths[0], font.getStringWidth("aaaa") + kWidth / 40);
    EXPECT_EQ(list.columnWidths[1], font.getStringWidth("bbbb") + kWidth / 40);
    EXPECT_EQ(list.columnWidths[2], font.getStringWidth("c"));
}

// The top edge of a row belongs to it and the bottom edge to the next: clipTop + rowHeight is
// already row 1. So clipTop + 3 * rowHeight is the first line below the three rows.
TEST_F(PickListTest, HitTestOutsideTheRowsIsMinusOne) {
    CPickList list;
    fill(list, kFruit);
    list.open(nullptr, 0, kEdNoBackground);
    EXPECT_EQ(list.hitTest(clipLeft - 1, clipTop), -1);
    EXPECT_EQ(list.hitTest(clipLeft, clipTop - 1), -1);
    EXPECT_EQ(list.hitTest(clipLeft, clipTop + 3 * list.rowHeight), -1) << "below the last row";
    EXPECT_EQ(list.hitTest(clipLeft, clipTop + list.rowHeight), 1);
}

struct NonInteractiveCase {
    const char* name;
    int32_t initial;
    bool disableIt;
    int32_t result;
};

class PickListNonInteractiveTest : public ::testing::TestWithParam<NonInteractiveCase> {};

// Nobody can answer here, so pick has to decide at once. An initial row past the end gives -1,
// unlike in the interactive loop, where 99 is moved to the last row.
TEST_P(PickListNonInteractiveTest, ReturnsTheInitialSelectionWhenItCanBeTaken) {
    plat::ui::forceInteractive(false);
    // This has to be an ASSERT: in interactive mode pick would wait for input that this test does
    // not send.
    ASSERT_TRUE(plat::ui::isNonInteractive()) << "VYX_NONINTERACTIVE=1 is set for the tests";
    CPickList list;
    fill(list, kFruit);
    if (GetParam().disableIt) {
        list.enableItem(1, 0);
    }
    EXPECT_EQ(list.pick("Pick", GetParam().initial, 0), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickListNonInteractiveTest,
                         ::testing::Values(NonInteractiveCase{"Valid", 1, false, 1},
                                           NonInteractiveCase{"Disabled", 1, true, -1},
                                           NonInteractiveCase{"Negative", -1, false, -1},
                                           NonInteractiveCase{"PastTheEnd", 3, false, -1}),
                         [](const ::testing::TestParamInfo<NonInteractiveCase>& info) {
                             return std::string(info.param.name);
                         });

// Rows and the per-row data, as "text:enabled:hotkey".
std::vector<std::string> describe(const CPickList& list) {
    // A hot key of -1 means the row has none, and a set one appears as its character code, so 'A'
    // reads as 65.
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list.count; ++i) {
        rows.push_back(std::string(list.get(i)) + ":" + (list.isItemEnabled(i) ? "1" : "0") + ":" +
                       std::to_string(list.getItemHotKey(i)));
    }
    return rows;
}

// The flags are created on the first disabling, for all 10 rows at once. Inserting at 2 shifts
// "r105" from row 5 to row 6 and its flag must shift with it, while the new row starts enabled.
TEST(PickListRows, DisablingGrowsTheFlagsToTheRowCountAndInsertKeepsThemWithTheirRows) {
    CPickList list;
    fill(list, numbered(10));
    list.enableItem(5, 0);
    EXPECT_EQ(list.flagCount, 10);
    list.insert(2, "new");
    EXPECT_TRUE(list.isItemEnabled(2));
    EXPECT_TRUE(list.isItemEnabled(5));
    EXPECT_FALSE(list.isItemEnabled(6));
    EXPECT_EQ(list.get(6), std::string("r105"));
}

// Enabled and -1 are what a row without stored data reports anyway, so setting them must not
// create the arrays. A stored hot key, for one, turns type-ahead off.
TEST(PickListRows, EnablingBeyondTheFlagsChangesNothing) {
    CPickList list;
    fill(list, numbered(3));
    list.enableItem(1, 1);
    list.setItemHotKey(1, -1);
    EXPECT_EQ(list.flagCount, 0);
    EXPECT_EQ(list.hotKeyCount, 0);
}

// Here b is disabled and a has the hot key. Both ends of remove's range are included, so remove(0,
// 0) drops just d and the others move up one place with their data. After clear, a new row 0 must
// start from the defaults and not from what row 0 had before.
TEST(PickListRows, RemoveSortSwapAndClearKeepFlagsAndHotKeysWithTheirRows) {
    CPickList list;
    fill(list, {"d", "b", "c", "a", "e"});
    list.enableItem(1, 0);
    list.setItemHotKey(3, 'A');
    list.remove(0, 0);
    EXPECT_THAT(describe(list), ::testing::ElementsAre("b:0:-1", "c:1:-1", "a:1:65", "e:1:-1"));
    list.sortAll();
    EXPECT_THAT(describe(list), ::testing::ElementsAre("a:1:65", "b:0:-1", "c:1:-1", "e:1:-1"));
    list.swap(0, 3);
    EXPECT_THAT(describe(list), ::testing::ElementsAre("e:1:-1", "b:0:-1", "c:1:-1", "a:1:65"));
    list.clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.flagCount, 0);
    EXPECT_EQ(list.hotKeyCount, 0);
    list.add("x");
    EXPECT_TRUE(list.isItemEnabled(0));
    EXPECT_EQ(list.getItemHotKey(0), -1);
}

// The range 2..3 takes two rows, the disabled one among them. If its flag stayed behind in the
// array, the row added next could come up disabled.
TEST(PickListRows, RemovingRowsLeavesNoFlagsBeyondTheList) {
    CPickList list;
    fill(list, numbered(4));
    list.enableItem(3, 0);
    list.remove(2, 3);
    EXPECT_EQ(list.count, 2);
    list.add("again");
    EXPECT_TRUE(list.isItemEnabled(2)) << "a new row does not inherit a removed row's flag";
}

// No flag or hot key is stored, so there is no per-row data to carry along, and describe shows the
// defaults after the sort.
TEST(PickListRows, SortWithoutPerRowDataIsTheStringListSort) {
    CPickList list;
    fill(list, {"beta", "Alpha", "alpha2"});
    list.sortAll();
    EXPECT_THAT(describe(list), ::testing::ElementsAre("Alpha:1:-1", "alpha2:1:-1", "beta:1:-1"));
}

// The bytes have to be compared as unsigned: 0xe9 is 233 and comes after z at 122, but as a signed
// char it would be negative and sort first. Disabling row 0 gives the list per-row data, so the
// sort has to carry that flag to the last place.
TEST(PickListRows, AccentedBytesSortAfterAscii) {
    CPickList list;
    fill(list, {"\xe9t\xe9", "zoo", "abc"});
    list.enableItem(0, 0);
    list.sortAll();
    EXPECT_THAT(describe(list), ::testing::ElementsAre("abc:1:-1", "zoo:1:-1", "\xe9t\xe9:0:-1"));
}

struct PickFatalCase {
    const char* name;
    void (*misuse)();
    const char* message;
};

class PickListFatalTest : public ::testing::TestWithParam<PickFatalCase> {};

// The misuse runs in a child process that must end with exit code 1 and print the message; the
// test process itself goes on. The folder is entered first and stays in use until the test
// returns.
TEST_P(PickListFatalTest, MisuseIsFatal) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    EXPECT_EXIT(GetParam().misuse(), ::testing::ExitedWithCode(1), HasSubstr(GetParam().message));
}

// The indexes lie just outside the list: 1 and -1 with one row, and 0 with none. A caption of 100
// characters is one more than the longest that is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickListFatalTest,
    ::testing::Values(
        PickFatalCase{"OkCaptionTooLong", [] { CPickList l; l.setOkButtonText(std::string(100, 'x').c_str()); },
                      "CPickList::setOkButtonText - too long!"},
        PickFatalCase{"CancelCaptionTooLong",
                      [] { CPickList l; l.setCancelButtonText(std::string(100, 'x').c_str()); },
                      "CPickList::setCancelButtonText - too long!"},
        PickFatalCase{"EnableOutside", [] { CPickList l; l.add("a"); l.enableItem(1, 0); },
                      "CPickList::enableItem - invalid index"},
        PickFatalCase{"IsEnabledOutside", [] { CPickList l; l.add("a"); (void)l.isItemEnabled(-1); },
                      "CPickList::isItemEnabled - invalid index"},
        PickFatalCase{"SetHotKeyOutside", [] { CPickList l; l.setItemHotKey(0, 'a'); },
                      "CPickList::setItemHotKey - invalid index"},
        PickFatalCase{"GetHotKeyOutside", [] { CPickList l; l.add("a"); (void)l.getItemHotKey(1); },
                      "CPickList::getItemHotKey - invalid index"}),
    [](const ::testing::TestParamInfo<PickFatalCase>& info) { return std::string(info.param.name); });

TEST(PickListRows, CaptionOf99CharactersIsKept) {
    CPickList l;
    l.setOkButtonText(std::string(99, 'x').c_str());
    EXPECT_EQ(std::string(l.okCaption), std::string(99, 'x'));
}

// Fields are separated by tabs, so 15 tabs make 16 empty fields and 16 tabs make 17. Adding such a
// row is accepted; the columns are counted in layout, and that is where the error is raised.
TEST_F(PickListTest, SixteenFieldsAreShownAndSeventeenAreFatal) {
    CPickList sixteen;
    sixteen.add(std::string(15, '\t').c_str());
    sixteen.open(nullptr, 0, kEdNoBackground);
    EXPECT_EQ(sixteen.columnCount, 16);
    gEditorTools->popWindow();
    EXPECT_EXIT(
        {
            CPickList l;
            l.add(std::string(16, '\t').c_str());
            l.layout(nullptr, 0);
        },
        ::testing::ExitedWithCode(1), HasSubstr("Too many picklist columns!"));
}

}  // namespace
