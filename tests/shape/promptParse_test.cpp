// Parsing the prompts' integers, floats, doubles, triples and colours.
#include "shape/promptParse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the prompt parsers over tables of texts, checking the returned flag and, except for
// colours, what ends up in the output. Each parameterized suite takes its texts from the table
// below its test body. In the integer and float tables the value counts only when the read flag is
// true; the zero in a refused row is filler. The integer, float and triple tests preload the
// output with a number that no row yields, so a failed read that stored something would show.
struct IntCase {
    const char* text;
    bool read;
    int32_t value;
};

class PromptIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(PromptIntTest, ReadsOneInteger) {
    int32_t value = -7;
    EXPECT_EQ(parsePromptInt(GetParam().text, &value), GetParam().read);
    EXPECT_EQ(value, GetParam().read ? GetParam().value : -7) << "a failed read leaves the value alone";
}

// Text after the digits is ignored, so "12abc" gives 12, but a sign alone is no number. The limits
// come in pairs: 2147483647 and -2147483648 are read, and one step beyond either is refused rather
// than wrapped or clamped.
INSTANTIATE_TEST_SUITE_P(Cases, PromptIntTest,
                         ::testing::Values(IntCase{"11", true, 11}, IntCase{"  -3", true, -3}, IntCase{"+8", true, 8},
                                           IntCase{"12abc", true, 12}, IntCase{"x", false, 0}, IntCase{"", false, 0},
                                           IntCase{"-", false, 0}, IntCase{"2147483647", true, 2147483647},
                                           IntCase{"-2147483648", true, INT32_MIN},
                                           IntCase{"2147483648", false, 0}, IntCase{"-2147483649", false, 0},
                                           IntCase{"99999999999999999999999", false, 0}));

struct FloatCase {
    const char* text;
    bool read;
    double value;
};

class PromptFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(PromptFloatTest, ReadsOneNumberThatFitsAFloat) {
    float value = -7.0f;
    EXPECT_EQ(parsePromptFloat(GetParam().text, &value), GetParam().read);
    EXPECT_FLOAT_EQ(value, GetParam().read ? static_cast<float>(GetParam().value) : -7.0f);
}

// 1e39 fits a double but lies above the largest float, about 3.4e38, so the range has to be
// checked against float. Underflow is treated differently: 1e-50 is read and becomes 0.
INSTANTIATE_TEST_SUITE_P(Cases, PromptFloatTest,
                         ::testing::Values(FloatCase{"1.5", true, 1.5}, FloatCase{" -2e3", true, -2000.0},
                                           FloatCase{"abc", false, 0}, FloatCase{"1e39", false, 0},
                                           FloatCase{"-1e39", false, 0}, FloatCase{"1e400", false, 0},
                                           FloatCase{"nan", false, 0}, FloatCase{"inf", false, 0},
                                           FloatCase{"1e-50", true, 0.0}));

TEST(PromptDouble, KeepsTheWholeRangeOfADouble) {
    double value = 0.0;
    EXPECT_TRUE(parsePromptDouble("1e300", &value));
    // The value is checked before the refused texts run, and the same variable is then passed on;
    // only the returned flag matters from there.
    EXPECT_DOUBLE_EQ(value, 1e300);
    EXPECT_FALSE(parsePromptDouble("1e400", &value));
    EXPECT_FALSE(parsePromptDouble("-inf", &value));
    EXPECT_FALSE(parsePromptDouble("", &value));
}

struct TripleCase {
    const char* text;
    bool read;
};

class PromptTripleTest : public ::testing::TestWithParam<TripleCase> {};

TEST_P(PromptTripleTest, ThreeNumbersBetweenSpacesAndCommas) {
    float values[3] = {9, 9, 9};
    EXPECT_EQ(parsePromptTriple(GetParam().text, values), GetParam().read) << GetParam().text;
    if (GetParam().read) {
        EXPECT_FLOAT_EQ(values[0], 1.0f);
        EXPECT_FLOAT_EQ(values[1], 2.0f);
        EXPECT_FLOAT_EQ(values[2], 3.0f);
    } else {
        // "1 2 1e39" fails on its third number, after two good ones, and the first slot must still
        // hold 9. Storing numbers as they are parsed would break this.
        EXPECT_FLOAT_EQ(values[0], 9.0f) << "nothing is stored from a failed read";
    }
}

// Runs of spaces and commas count as one separator, and text after the third number is ignored. A
// tab or a semicolon does not separate.
INSTANTIATE_TEST_SUITE_P(Cases, PromptTripleTest,
                         ::testing::Values(TripleCase{"1 2 3", true}, TripleCase{"1,2,3", true},
                                           TripleCase{"1, 2 ,3", true}, TripleCase{" 1,,  2 , , 3 and more", true},
                                           TripleCase{"1;2;3", false}, TripleCase{"1 2", false},
                                           TripleCase{"1\t2\t3", false}, TripleCase{"1 2 1e39", false},
                                           TripleCase{"", false}));

struct ColorCase {
    const char* text;
    bool read;
};

class PromptColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(PromptColorTest, ThreeComponentsFrom0To255) {
    // Only the verdict is compared here, not the stored components. 255 is the last accepted
    // value, and 256 and -1 are refused.
    int32_t values[3] = {};
    EXPECT_EQ(parsePromptColor(GetParam().text, values), GetParam().read) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, PromptColorTest,
                         ::testing::Values(ColorCase{"255,0,0", true}, ColorCase{"0 128 255", true},
                                           ColorCase{"256,0,0", false}, ColorCase{"-1,0,0", false},
                                           ColorCase{"1,2", false}, ColorCase{"99999999999999999999,0,0", false},
                                           ColorCase{"a,b,c", false}));

TEST(PromptParse, NullTextReadsNothing) {
    int32_t i = 0;
    float f = 0;
    double d = 0;
    float t[3] = {};
    int32_t c[3] = {};
    EXPECT_FALSE(parsePromptInt(nullptr, &i));
    EXPECT_FALSE(parsePromptFloat(nullptr, &f));
    EXPECT_FALSE(parsePromptDouble(nullptr, &d));
    EXPECT_FALSE(parsePromptTriple(nullptr, t));
    EXPECT_FALSE(parsePromptColor(nullptr, c));
}

}  // namespace
