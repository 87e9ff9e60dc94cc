#include "shape/CEditorTools.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    double value;
    const char* text;
};

class ByteSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ByteSizeTest, PicksTheUnitByMagnitude) {
    char text[32] = "unchanged";
    gEditorTools->formatByteSize(GetParam().value, text, sizeof(text));
    EXPECT_STREQ(text, GetParam().text) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Cases, ByteSizeTest,
                         ::testing::Values(SizeCase{0.5, "0"}, SizeCase{0.0, "0"}, SizeCase{1.0, "1b"},
                                           SizeCase{1023.0, "1023b"}, SizeCase{1024.0, "1.0KB"},
                                           SizeCase{1572864.0, "1.5MB"}, SizeCase{1073741824.0, "1.0GB"},
                                           SizeCase{1048575.0, "1024.0KB"}));

TEST(ByteSize, ShortBufferIsCutAndTerminated) {
    char text[4];
    gEditorTools->formatByteSize(1572864.0, text, sizeof(text));
    EXPECT_STREQ(text, "1.5");
}

}  // namespace
