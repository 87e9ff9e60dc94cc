// The vector: script order, setters, arithmetic, length and square roots.
#include "MathsExpect.h"
#include "support/CVector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The second argument goes to z and the third to y, so (1, 2, 3) is stored as x 1, y 3, z 2.
TEST(CVectorTest, SetXZYTakesTheScriptOrder) {
    CVector v;
    v.setXZY(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(vectorNear(v, CVector{1.0f, 3.0f, 2.0f}, 0.0f));
}

TEST(CVectorTest, SettersReturnTheVectorItself) {
    CVector v;
    EXPECT_EQ(&v.set(1.0f, 2.0f, 3.0f), &v);
    EXPECT_TRUE(vectorNear(v, CVector{1.0f, 2.0f, 3.0f}, 0.0f));
    EXPECT_EQ(&v.zero(), &v);
    EXPECT_TRUE(vectorNear(v, CVector{0.0f, 0.0f, 0.0f}, 0.0f));
}

// The values are sums of powers of two, so the results are exact in float and the tolerance can be
// zero.
TEST(CVectorTest, ArithmeticWorksComponentByComponent) {
    const CVector a{1.0f, -2.0f, 4.0f};
    const CVector b{0.5f, 3.0f, -1.0f};
    const float s = -2.0f;
    EXPECT_TRUE(vectorNear(a + b, CVector{1.5f, 1.0f, 3.0f}, 0.0f));
    EXPECT_TRUE(vectorNear(a - b, CVector{0.5f, -5.0f, 5.0f}, 0.0f));
    EXPECT_TRUE(vectorNear(a * s, CVector{-2.0f, 4.0f, -8.0f}, 0.0f));
    EXPECT_TRUE(vectorNear(scaleVector(a, s), a * s, 0.0f));
}

// The squares 4 + 9 + 36 make 49, whose root is 7. The zero vector must give 0 and not NaN.
TEST(CVectorTest, LengthIsTheEuclideanNorm) {
    EXPECT_FLOAT_EQ((CVector{2.0f, 3.0f, 6.0f}).length(), 7.0f);
    EXPECT_FLOAT_EQ((CVector{0.0f, 0.0f, 0.0f}).length(), 0.0f);
}

// A negative argument is neither clamped nor made positive; callers have to expect NaN.
TEST(CVectorTest, SquareRootLeavesItsArgumentAndGivesNaNBelowZero) {
    const float value = 6.25f;
    EXPECT_FLOAT_EQ(squareRoot(value), 2.5f);
    EXPECT_FLOAT_EQ(value, 6.25f);
    EXPECT_TRUE(std::isnan(squareRoot(-1.0f)));
}

}  // namespace
