// String lists: growth, insertion, copies, sorting, comparison and fields.
#include "TestFolder.h"
#include "shape/CEditorTools.h"
#include "shape/CStrList.h"
#include "platform/clipboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Pins down what callers of a string list may rely on, by building short lists, changing them and
// comparing the rows read back as plain strings. One subclass logs the overridable operations to
// show which of them the convenience calls end in. Comparison, field extraction and misuse run as
// parameterised tables, the misuse cases in child processes because they end the program. The
// clipboard test flips a global switch and has to turn it back before it ends.
std::vector<std::string> rows(const CStrList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.count; ++i) {
        out.emplace_back(list.get(i));
    }
    return out;
}

// Rows go in through add, so a list built here has the spare slots of normal growth: the first add
// reserves 21. The strings in texts die after the call, so the tests also depend on the list
// holding its own copies.
CStrList listOf(const std::vector<std::string>& texts) {
    CStrList list;
    for (const std::string& text : texts) {
        list.add(text.c_str());
    }
    return list;
}

// Records what reaches the virtual operations.
class RecordingList : public CStrList {
public:
    // Each override logs before it forwards, so a virtual call made from inside the base operation
    // would show up after its caller in the log.
    void remove(const int32_t first, const int32_t last) override {
        calls.push_back("remove " + std::to_string(first) + " " + std::to_string(last));
        CStrList::remove(first, last);
    }
    void sort(const int32_t first, const int32_t last) override {
        calls.push_back("sort " + std::to_string(first) + " " + std::to_string(last));
        CStrList::sort(first, last);
    }
    void insert(const int32_t index, const char* const text) override {
        // The text is joined to a std::string, so a null text must not be inserted into this
        // recording class.
        calls.push_back("insert " + std::to_string(index) + " " + text);
        CStrList::insert(index, text);
    }
    void swap(const int32_t i, const int32_t j) override {
        calls.push_back("swap " + std::to_string(i) + " " + std::to_string(j));
        CStrList::swap(i, j);
    }
    void clear() override {
        calls.emplace_back("clear");
        CStrList::clear();
    }
    std::vector<std::string> calls;
};

TEST(StrList, DerivedListSeesEveryChangeThroughTheVirtualOperations) {
    RecordingList list;
    list.add("b");
    list.addf("%s%d", "a", 1);
    list.addSorted("a0", false);
    // The rows are a0, b, a1 here. Dropping row 0 leaves two, which is why the full sort below is
    // logged as range 0 to 1 and the next append goes to index 2.
    list.removeAt(0);
    list.sortAll();
    const CStrList other = listOf({"x"});
    list.addList(other);
    list.insertList(0, other);
    // The cast picks the base assignment, since the derived class has only its own implicit one.
    // It empties the target through clear and then inserts again at index 0, the last two log
    // entries.
    static_cast<CStrList&>(list) = other;
    EXPECT_THAT(list.calls, ElementsAre("insert 0 b", "insert 1 a1", "insert 0 a0", "remove 0 0", "sort 0 1",
                                        "insert 2 x", "insert 0 x", "clear", "insert 0 x"));
}

TEST(StrList, GrowsByTwentySpareSlots) {
    CStrList list;
    list.add("1");
    // One slot needed plus twenty spare gives 21.
    EXPECT_EQ(list.capacity, 21);
    for (int32_t i = 2; i <= 21; ++i) {
        list.add("n");
    }
    EXPECT_EQ(list.capacity, 21);
    // The 22nd row no longer fits, so the list reserves 22 + 20 = 42.
    list.add("22");
    EXPECT_EQ(list.capacity, 42);
    list.remove(0, list.count - 1);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 42) << "removing keeps the reservation";
    list.clear();
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.items, nullptr);
}

TEST(StrList, InsertAtCountAppendsAndMovesTheRest) {
    CStrList list = listOf({"a", "c"});
    // Index 2 equals the count and is still valid, one more would be fatal. The next insert at 1
    // has to shift both c and d.
    list.insert(2, "d");
    list.insert(1, "b");
    EXPECT_THAT(rows(list), ElementsAre("a", "b", "c", "d"));
}

TEST(StrList, CopiesAreDeepAndSelfAssignmentKeepsTheList) {
    CStrList list = listOf({"one", "two"});
    CStrList copy(list);
    list.set(0, "changed");
    EXPECT_THAT(rows(copy), ElementsAre("one", "two"));
    // Adding the two rows one by one would have left 21 slots instead.
    EXPECT_EQ(copy.capacity, 2) << "the copy reserves the final size in one step";
    CStrList& same = list;
    // Assignment clears its target first, so without a check for the same object the source rows
    // would be gone before they could be copied.
    list = same;
    EXPECT_THAT(rows(list), ElementsAre("changed", "two"));
    // The source grows while it is being read. The number of rows to copy must be fixed
    // beforehand, otherwise the loop would chase its own end.
    list.addList(list);
    EXPECT_THAT(rows(list), ElementsAre("changed", "two", "changed", "two"));
    list.insertList(1, list);
    EXPECT_EQ(list.count, 8);
}

TEST(StrList, EmptySourceListsChangeNothing) {
    CStrList list = listOf({"a"});
    const CStrList empty;
    list.addList(empty);
    list.insertList(0, empty);
    EXPECT_THAT(rows(list), ElementsAre("a"));
}

TEST(StrList, SortFoldsOnlyAsciiLetters) {
    CStrList list = listOf({"beta", "Alpha", "alpha2"});
    list.sortAll();
    EXPECT_THAT(rows(list), ElementsAre("Alpha", "alpha2", "beta"));
    // The place of "_x" shows the direction of folding: '_' is 0x5F, below 'z' (0x7A) but above
    // 'Z' (0x5A), so it comes first only when letters are folded to lower case. 0xE9 comes last
    // only if bytes are compared as unsigned.
    CStrList high = listOf({"\xe9t\xe9", "zoo", "Zeta", "_x"});
    high.sortAll();
    EXPECT_THAT(rows(high), ElementsAre("_x", "Zeta", "zoo", "\xe9t\xe9")) << "bytes above 127 sort after ASCII";
}

struct CompareCase {
    const char* a;
    const char* b;
    int sign;
};

class CompareNoCaseTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareNoCaseTest, SignOfTheFirstDifferingFoldedByte) {
    const CompareCase c = GetParam();
    const int32_t result = compareNoCase(c.a, c.b);
    // Just the sign is compared, so the function may return any magnitude.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
}

// '[' is 0x5B and 'a' is 0x61, so the result is negative when folding goes to lower case; folding
// to 'A' (0x41) would turn it round. The last two cases fail if bytes above 127 are read as
// negative numbers.
INSTANTIATE_TEST_SUITE_P(Cases, CompareNoCaseTest,
                         ::testing::Values(CompareCase{"abc", "ABC", 0}, CompareCase{"ab", "abc", -1},
                                           CompareCase{"abc", "ab", 1}, CompareCase{"", "", 0},
                                           CompareCase{"[", "a", -1},        // '[' is not folded
                                           CompareCase{"\xc9", "\xe9", -1},  // accented letters are not folded
                                           CompareCase{"\x80", "z", 1}, CompareCase{"Z", "\xff", -1}));

TEST(StrList, SortOfAnEmptyOrSingleRangeDoesNothing) {
    CStrList list;
    // A range with fewer than two rows returns before its bounds are checked, so indices outside
    // the list do no harm here. A longer range past the end, such as 0 to 3 on one row, is fatal.
    list.sort(3, 3);
    list.sort(5, 2);
    EXPECT_EQ(list.count, 0);
}

TEST(StrList, FindAndFindSorted) {
    const CStrList sorted = listOf({"apple", "Banana", "cherry", "date"});
    for (int32_t i = 0; i < sorted.count; ++i) {
        EXPECT_EQ(sorted.findSorted(sorted.get(i)), i);
    }
    EXPECT_EQ(sorted.findSorted("BANANA"), 1);
    EXPECT_EQ(sorted.findSorted("fig"), -1);
    const CStrList unsorted = listOf({"zeta", "alpha", "mid"});
    EXPECT_EQ(unsorted.find("ALPHA"), 1);
    // The search meets "alpha" in the middle, moves right because "zeta" is greater, and never
    // looks at row 0.
    EXPECT_EQ(unsorted.findSorted("zeta"), -1) << "a binary search misses in an unsorted list";
    EXPECT_EQ(unsorted.find("zeta"), 0);
}

TEST(StrList, AddSortedPlacesAndOptionallyRefusesDuplicates) {
    CStrList list = listOf({"a", "b"});
    // Duplicates are judged without regard to case: "B" equals the stored "b" and is dropped.
    list.addSorted("B", true);
    EXPECT_THAT(rows(list), ElementsAre("a", "b"));
    list.addSorted("B", false);
    EXPECT_THAT(rows(list), ElementsAre("a", "B", "b")) << "an equal text goes before the one met";
    CStrList built;
    for (const char* const text : {"m", "c", "x", "a", "q", "e"}) {
        built.addSorted(text, true);
    }
    EXPECT_THAT(rows(built), ElementsAre("a", "c", "e", "m", "q", "x"));
}

struct FieldCase {
    const char* row;
    int32_t column;
    const char* field;
    // Distance from the start of the row to the tab or terminator that ends the field. For "size"
    // in "name\tsize\tdate" that is 4 + 1 + 4 = 9; a column past the last one gives the row's
    // length.
    size_t endOffset;
};

class GetFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GetFieldTest, CopiesOneFieldAndPointsAtItsEnd) {
    const FieldCase c = GetParam();
    const CStrList list = listOf({c.row});
    // The starting text makes sure an empty result was really written and isn't just an untouched
    // buffer.
    char field[64] = "unchanged";
    const char* const end = list.getField(field, sizeof(field), 0, c.column);
    EXPECT_STREQ(field, c.field);
    EXPECT_EQ(static_cast<size_t>(end - list.get(0)), c.endOffset);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetFieldTest,
                         ::testing::Values(FieldCase{"name\tsize\tdate", 0, "name", 4},
                                           FieldCase{"name\tsize\tdate", 1, "size", 9},
                                           FieldCase{"name\tsize\tdate", 2, "date", 14},
                                           FieldCase{"one\ttwo", 3, "", 7}, FieldCase{"\t\tthird", 2, "third", 7},
                                           FieldCase{"", 0, "", 0}));

TEST(StrList, FieldCopiesAreCutToTheDestination) {
    const std::string longName(5000, 'n');
    const CStrList list = listOf({longName + "\tx"});
    char field[16];
    std::memset(field, 'G', sizeof(field));
    char guard[8];
    std::memset(guard, 'G', sizeof(guard));
    // The size counts the terminator: ten bytes hold nine characters, with the zero in field[9].
    list.getField(field, 10, 0, 0);
    EXPECT_STREQ(field, "nnnnnnnnn");
    EXPECT_EQ(field[10], 'G') << "nothing written past the size given";
    char small[4];
    // Unlike getField, this returns the position after the tab. The whole field is skipped even
    // though only three characters fit, so parsing goes on at "g" and not at "def". Without a tab
    // the result points at the end of the text.
    const char* const after = copyTabField("abcdef\tg", small, sizeof(small));
    EXPECT_STREQ(small, "abc");
    EXPECT_STREQ(after, "g");
    EXPECT_STREQ(copyTabField("plain", small, sizeof(small)), "");
}

TEST(StrList, FindKeyComparesWholeFirstFieldsOfAnyLength) {
    const std::string longKey(3000, 'k');
    // Row 2 differs from row 3 by one character after 3000 equal ones, so comparing a shortened
    // key would wrongly stop at row 2.
    const CStrList list = listOf({"alpha\t1", "x\twhatever", longKey + "a\tfirst", longKey + "\tsecond", "xy\t2"});
    // Both sides are compared up to their first tab and without regard to case, so the rest of the
    // search text plays no part.
    EXPECT_EQ(list.findKey("X\tother"), 1);
    EXPECT_EQ(list.findKey("x"), 1);
    EXPECT_EQ(list.findKey("xY\t9"), 4);
    EXPECT_EQ(list.findKey((longKey + "\tz").c_str()), 3) << "keys longer than 199 characters are compared whole";
    EXPECT_EQ(list.findKey("alph"), -1);
    EXPECT_EQ(list.findKey("beta"), -1);
}

TEST(StrList, SetWithNullStoresTheEmptyText) {
    CStrList list = listOf({"a", "b"});
    list.set(1, nullptr);
    EXPECT_STREQ(list.get(1), "");
    // The argument points into the row being replaced, so the new copy has to be made before the
    // old text is released.
    list.set(0, list.get(0));
    EXPECT_STREQ(list.get(0), "a") << "a text from the list itself survives";
    list.swap(0, 1);
    EXPECT_THAT(rows(list), ElementsAre("", "a"));
}

TEST(StrList, CopyToClipboardJoinsRowsWithLineFeeds) {
    // With the system clipboard cut off, the text read back doesn't depend on the machine running
    // the test.
    plat::clipboard::setCutOff(true);
    CStrList list = listOf({"one\tx", "two"});
    list.copyToClipboard();
    EXPECT_STREQ(gEditorTools->getClipboardText(), "one\tx\ntwo\n");
    const CStrList empty;
    // Copying an empty list replaces the earlier text with nothing instead of leaving it there.
    empty.copyToClipboard();
    EXPECT_STREQ(gEditorTools->getClipboardText(), "");
    // The switch outlives this test. A failed EXPECT doesn't return early, so this line is still
    // reached after a mismatch.
    plat::clipboard::setCutOff(false);
}

struct FatalCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything and each builds
    // its own list.
    void (*misuse)();
    // Has to appear in what the dying process writes to standard error; a part of the message is
    // enough.
    const char* message;
};

class StrListFatalTest : public ::testing::TestWithParam<FatalCase> {};

TEST_P(StrListFatalTest, MisuseIsFatal) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    EXPECT_EXIT(GetParam().misuse(), ::testing::ExitedWithCode(1), HasSubstr(GetParam().message));
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores. Ranges include their last row, which makes remove(0, 1) on a single row go past the
// end.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrListFatalTest,
    ::testing::Values(
        FatalCase{"InsertPastCount", [] { CStrList l; l.insert(1, "x"); }, "CStrList::insert - invalid index"},
        FatalCase{"InsertNegative", [] { CStrList l; l.insert(-1, "x"); }, "CStrList::insert - invalid index"},
        FatalCase{"Shrink",
                  [] {
                      CStrList l = listOf({"1", "2", "3", "4", "5", "6", "7", "8"});
                      l.allocate(5);
                  },
                  "CStrList::allocate - Can't shrink list!"},
        FatalCase{"AllocateZero", [] { CStrList l; l.allocate(0); }, "CStrList::allocate - invalid count: 0"},
        FatalCase{"AddfTooLong", [] { CStrList l; l.addf("%1024s", "x"); }, "CStrList::addf - too long!"},
        FatalCase{"RemoveBackwards", [] { CStrList l = listOf({"a", "b", "c"}); l.remove(2, 1); },
                  "CStrList::remove - invalid range"},
        FatalCase{"RemovePastEnd", [] { CStrList l = listOf({"a"}); l.remove(0, 1); },
                  "CStrList::remove - invalid range"},
        FatalCase{"SortOutside", [] { CStrList l = listOf({"a"}); l.sort(0, 3); }, "CStrList::sort - invalid range!"},
        FatalCase{"SetOutside", [] { CStrList l = listOf({"a"}); l.set(1, "b"); }, "CStrList::set - invalid index"},
        FatalCase{"SwapOutside", [] { CStrList l = listOf({"a"}); l.swap(0, -1); },
                  "CStrList::swap - invalid indices"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

TEST(StrList, AddfJustUnderTheLimitIsKept) {
    CStrList list;
    // The width pads "x" with spaces to 1023 characters, which with the terminator makes 1024
    // bytes. One character more is the fatal case in the table.
    list.addf("%1023s", "x");
    EXPECT_EQ(std::strlen(list.get(0)), 1023u);
}

}  // namespace
