// The fast square root: its constants and accuracy.
#include "support/fastroot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares both fast approximations with std::sqrt: exactly on powers of four, and by relative
// error over a sweep from 0.001 to 1000.
TEST(FastRootTest, ConstantsComeFromTheBitsOfOne) {
    EXPECT_EQ(kFastRootOne, 0x3F800000u);
    // 0x1FC00000 is 0x3F800000 halved, and 0x5F400000 below is the sum of the two.
    EXPECT_EQ(kFastRootHalf, 0x1FC00000u);
    EXPECT_EQ(kFastRootMagic, 0x5F400000u);
}

class PowerOfFourTest : public ::testing::TestWithParam<float> {};

TEST_P(PowerOfFourTest, RootsOfPowersOfFourAreExact) {
    const float x = GetParam();
    EXPECT_EQ(approximateSquareRoot(x), std::sqrt(x)) << x;
    EXPECT_EQ(approximateInverseSquareRoot(x), 1.0f / std::sqrt(x)) << x;
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerOfFourTest, ::testing::Values(1.0f, 4.0f, 16.0f, 0.25f, 1024.0f * 1024.0f));

TEST(FastRootTest, RootsStayWithinAFewPerCent) {
    for (float x = 0.001f; x < 1000.0f; x *= 1.01f) {
        const float root = std::sqrt(x);
        // The margins scale with the result: at x = 100 the root may miss 10 by 0.61.
        ASSERT_NEAR(approximateSquareRoot(x), root, 0.061f * root) << x;
        ASSERT_NEAR(approximateInverseSquareRoot(x), 1.0f / root, 0.089f / root) << x;
    }
}

}  // namespace
