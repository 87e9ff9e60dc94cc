// String helpers: wildcards, trimming, comments, quotes and decimal scans.
#include "support/stringops.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Table-driven checks of string helpers, most of which change their text in place. Each row of a
// table goes through one parameterised test body, which runs the helper on it and compares the
// outcome; the comment and white-space helpers are checked directly. Rows only point at string
// literals, so a helper that edits its argument is given a writable local array.
struct WildcardCase {
    const char* pattern;
    const char* name;
    int32_t exactCase;
    int32_t matches;
};

class MatchWildcard : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(MatchWildcard, MatchesTheWholeName) {
    const WildcardCase& c = GetParam();
    EXPECT_EQ(matchWildcard(c.pattern, c.name, c.exactCase), c.matches)
        << "pattern " << c.pattern << " name " << c.name << " exact " << c.exactCase;
}

// The pattern has to cover the whole name, so a star may have to give characters back: for "*a*b"
// on "xaxbxb" the second star must run past the first b to end on the last one. A star may also
// match nothing, as in "*x?" on "xx", while a question mark needs exactly one character.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchWildcard,
    ::testing::Values(WildcardCase{"*.TGA", "art\\sky.tga", 0, 1}, WildcardCase{"*.TGA", "art\\sky.tga", 1, 0},
                      WildcardCase{"a?c", "ac", 0, 0}, WildcardCase{"a?c", "abc", 0, 1},
                      WildcardCase{"a*", "a", 0, 1}, WildcardCase{"*", "", 0, 1}, WildcardCase{"", "", 0, 1},
                      WildcardCase{"", "x", 0, 0}, WildcardCase{"?", "", 0, 0},
                      WildcardCase{"sound\\soldier-*fedon*.lip", "SOUND\\soldier-3-fedon-b.LIP", 0, 1},
                      WildcardCase{"*a*b", "xaxbxb", 0, 1}, WildcardCase{"*a*b", "xaxbxc", 0, 0},
                      WildcardCase{"**x", "abx", 0, 1}, WildcardCase{"a*b*c", "abbbbc", 1, 1},
                      WildcardCase{"*x?", "xx", 0, 1}));

// The name holds no b, so the match must fail. A matcher that tried every way of sharing 4000
// letters among the stars would practically never return.
TEST(MatchWildcard, ManyStarsStayFast) {
    const std::string name(4000, 'a');
    EXPECT_EQ(matchWildcard("*a*a*a*a*a*a*a*a*a*a*b", name.c_str(), 0), 0);
}

struct TrimCase {
    const char* text;
    const char* trimmed;
};

class TrimString : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimString, RemovesWhiteSpaceAtBothEnds) {
    char buffer[64];
    // The copy is cut to 63 characters, so longer rows would not be tested whole.
    std::snprintf(buffer, sizeof(buffer), "%s", GetParam().text);
    trimString(buffer);
    EXPECT_STREQ(buffer, GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimString,
                         ::testing::Values(TrimCase{"  ab\t", "ab"}, TrimCase{"   ", ""}, TrimCase{"", ""},
                                           TrimCase{"\r\n\v\fx y\r\n", "x y"}, TrimCase{"same", "same"}));

TEST(CutComment, CutsAtTheFirstDoubleSlash) {
    char text[] = "value = 3 // note // more";
    char* const cut = cutComment(text);
    EXPECT_STREQ(text, "value = 3 ");
    // The cut is at index 10, where the first "//" stood. The blank before it stays, as cutting
    // does not trim.
    EXPECT_EQ(cut, text + 10);
    char plain[] = "a/b/c";
    EXPECT_EQ(cutComment(plain), nullptr);
    EXPECT_STREQ(plain, "a/b/c");
}

TEST(SkipWhiteSpace, FindsTheFirstOtherCharacter) {
    char text[] = " \t\nword";
    EXPECT_EQ(skipWhiteSpace(text), text + 3);
    const char blanks[] = "  ";
    // All-blank text gives a pointer to the terminator, not null.
    EXPECT_EQ(*skipWhiteSpaceConst(blanks), '\0');
}

struct QuoteCase {
    const char* text;
    const char* stripped;
};

class StripQuotes : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(StripQuotes, RemovesOneQuoteAtEachEnd) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%s", GetParam().text);
    stripQuotes(buffer);
    EXPECT_STREQ(buffer, GetParam().stripped) << GetParam().text;
}

// A lone quote is both the first and the last character and must be taken off only once. Doubled
// quotes lose one layer.
INSTANTIATE_TEST_SUITE_P(Cases, StripQuotes,
                         ::testing::Values(QuoteCase{"plain", "plain"}, QuoteCase{"\"", ""},
                                           QuoteCase{"\"quoted\"", "quoted"}, QuoteCase{"\"left", "left"},
                                           QuoteCase{"right\"", "right"}, QuoteCase{"\"\"x\"\"", "\"x\""},
                                           QuoteCase{"", ""}));

}  // namespace

namespace {

struct DecimalCase {
    const char* text;
    bool found;
    int32_t value;
    int32_t consumed;
};

class ScanDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ScanDecimalTest, ReadsLikeTheFormattedScan) {
    const DecimalCase c = GetParam();
    const char* text = c.text;
    // A value that no row expects, so a failed scan can be seen to leave it alone.
    int32_t value = 12345;
    EXPECT_EQ(scanDecimal(text, value), c.found) << c.text;
    EXPECT_EQ(value, c.found ? c.value : 12345) << c.text;
    EXPECT_EQ(text - c.text, c.consumed) << c.text;
}

// Consumed counts blanks and sign too: "  -7x" takes 2 + 1 + 1 = 4 characters. A failed scan
// consumes nothing, even after the blank and sign of " -". Numbers out of range are clamped, but
// their digits are still all consumed.
INSTANTIATE_TEST_SUITE_P(Cases, ScanDecimalTest,
                         ::testing::Values(DecimalCase{"42", true, 42, 2}, DecimalCase{"  -7x", true, -7, 4},
                                           DecimalCase{"+8", true, 8, 2}, DecimalCase{"", false, 0, 0},
                                           DecimalCase{" -", false, 0, 0}, DecimalCase{"abc", false, 0, 0},
                                           DecimalCase{"99999999999999999999", true, INT32_MAX, 20},
                                           DecimalCase{"-99999999999", true, INT32_MIN, 12}));

}  // namespace
