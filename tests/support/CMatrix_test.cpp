// The matrix: local axes, angles in and out, products and invalid matrices.
#include "MathsExpect.h"
#include "TestFolder.h"
#include "support/CMatrix.h"
#include "support/angles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// A local axis of an orientation and where it points in the world.
struct AxisCase {
    const char* name;
    CVector angles;
    // Column of the matrix to check: 0, 1 and 2 are the images of local X, Y and Z, since a matrix
    // applied to a unit axis yields that column.
    int axis;
    CVector world;
};

class RotationDirectionTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(RotationDirectionTest, LocalAxisPointsWhereTheConventionsSay) {
    const AxisCase c = GetParam();
    EXPECT_TRUE(vectorNear(column(matrixFromAngles(c.angles), c.axis), c.world)) << c.name;
}

// Each quarter turn moves an axis onto another axis, so a wrong sign or a swapped angle shows at
// once. The last case uses a roll of 1.0, because forward is the axis the roll turns about and
// must stay put at any amount.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotationDirectionTest,
    ::testing::Values(AxisCase{"zero angles face +Z", {0.0f, 0.0f, 0.0f}, 2, {0.0f, 0.0f, 1.0f}},
                      AxisCase{"zero angles keep +Y up", {0.0f, 0.0f, 0.0f}, 1, {0.0f, 1.0f, 0.0f}},
                      AxisCase{"yaw +pi/2 faces +X", {0.0f, kHalfPi, 0.0f}, 2, {1.0f, 0.0f, 0.0f}},
                      AxisCase{"yaw +pi/2 turns local X to -Z", {0.0f, kHalfPi, 0.0f}, 0, {0.0f, 0.0f, -1.0f}},
                      AxisCase{"positive pitch looks down", {kHalfPi, 0.0f, 0.0f}, 2, {0.0f, -1.0f, 0.0f}},
                      AxisCase{"positive pitch tips up forward", {kHalfPi, 0.0f, 0.0f}, 1, {0.0f, 0.0f, 1.0f}},
                      AxisCase{"positive roll lifts local X", {0.0f, 0.0f, kHalfPi}, 0, {0.0f, 1.0f, 0.0f}},
                      AxisCase{"roll leaves forward alone", {0.0f, 0.0f, 1.0f}, 2, {0.0f, 0.0f, 1.0f}}));

// The formula has no angles.z in it, so the nonzero rolls in the list also prove that the roll
// does not reach the third column. With pitch 0 and yaw pi/2 it gives (1, 0, 0), the same as the
// table above.
TEST(CMatrixTest, ForwardColumnFollowsThePitchAndYawFormula) {
    for (const CVector angles : {CVector{0.3f, -2.0f, 1.0f}, CVector{-1.2f, 0.7f, -2.5f}, CVector{0.9f, 3.0f, 0.1f}}) {
        const CVector forward{std::sin(angles.y) * std::cos(angles.x), -std::sin(angles.x),
                              std::cos(angles.y) * std::cos(angles.x)};
        EXPECT_TRUE(vectorNear(column(matrixFromAngles(angles), 2), forward)) << describe(angles);
    }
}

// The product yaw * pitch * roll acts on column vectors from the right, so the roll is applied
// first and the yaw last. Another order would give a different matrix as soon as two of the angles
// are nonzero.
TEST(CMatrixTest, AnglesComposeAsYawAfterPitchAfterRoll) {
    const CVector angles{0.4f, -1.1f, 2.2f};
    const CMatrix pitch = matrixFromAngles(CVector{angles.x, 0.0f, 0.0f});
    const CMatrix yaw = matrixFromAngles(CVector{0.0f, angles.y, 0.0f});
    const CMatrix roll = matrixFromAngles(CVector{0.0f, 0.0f, angles.z});
    CMatrix yawPitch;
    CMatrix::multiply(yawPitch, yaw, pitch);
    CMatrix all;
    CMatrix::multiply(all, yawPitch, roll);
    EXPECT_TRUE(matrixNear(matrixFromAngles(angles), all));
}

// The nine values are listed row by row. The first element of the product is 1*-1 + 2*3 + 3*0 = 5.
// Small integers are exact in float, which is why the tolerance can be zero.
TEST(CMatrixTest, MultiplyIsTheOrdinaryProductEvenOverAnOperand) {
    const CMatrix a{{1, 2, 3, 4, 5, 6, 7, 8, 10}};
    const CMatrix b{{-1, 0, 2, 3, 1, 0, 0, -2, 1}};
    CMatrix product;
    CMatrix::multiply(product, a, b);
    EXPECT_TRUE(matrixNear(product, CMatrix{{5, -4, 5, 11, -7, 14, 17, -12, 24}}, 0.0f));
    CMatrix over = a;
    // Here the result is also the left operand. Elements written too early would be read again as
    // input, so the product must be complete before the operand is overwritten.
    CMatrix::multiply(over, over, b);
    EXPECT_TRUE(matrixNear(over, product, 0.0f));
}

class AnglesRoundTripTest : public ::testing::TestWithParam<CVector> {};

// Angles come back unchanged only if they lie in the range getAngles returns, so the cases keep
// the pitch within pi/2 and yaw and roll within pi. At pitch 1.5 the cosine is only about 0.07,
// which magnifies rounding and calls for the wider tolerance.
TEST_P(AnglesRoundTripTest, GetAnglesGivesBackTheAnglesOfSetAngles) {
    const CVector angles = GetParam();
    CVector back;
    matrixFromAngles(angles).getAngles(back);
    EXPECT_TRUE(vectorNear(back, angles, 2e-5f));
}

INSTANTIATE_TEST_SUITE_P(Cases, AnglesRoundTripTest,
                         ::testing::Values(CVector{0.0f, 0.0f, 0.0f}, CVector{0.3f, -2.0f, 1.0f},
                                           CVector{-1.2f, 3.0f, -3.0f}, CVector{1.5f, 0.5f, 0.25f},
                                           CVector{-0.01f, -0.01f, 3.1f}));

// At a pitch of pi/2 yaw and roll turn about the same world axis, so the matrix holds only their
// difference: yaw 0.5 and roll 0.3 look the same as yaw 0.2 and roll 0. The test therefore
// compares the rebuilt matrix and not the original angles.
TEST(CMatrixTest, LookingStraightDownPutsTheRollIntoTheYaw) {
    const CMatrix m = matrixFromAngles(CVector{kHalfPi, 0.5f, 0.3f});
    CVector back;
    m.getAngles(back);
    EXPECT_EQ(back.x, kHalfPi);
    EXPECT_EQ(back.z, 0.0f);
    EXPECT_TRUE(matrixNear(matrixFromAngles(back), m, 1e-5f)) << describe(back);
}

// The transpose of a rotation is its inverse, so going to the world and back must return v, and
// the length may not change on the way.
TEST(CMatrixTest, TransformAndTransposedAreInverseRotations) {
    const CMatrix m = matrixFromAngles(CVector{0.3f, -2.0f, 1.0f});
    const CVector v{1.0f, -2.0f, 0.5f};
    CVector world;
    m.transform(world, v);
    EXPECT_FLOAT_EQ(world.length(), v.length());
    CVector local;
    EXPECT_EQ(&m.transformTransposed(local, world), &local);
    EXPECT_TRUE(vectorNear(local, v));
    CVector inPlace = v;
    // Source and destination are the same vector. The result must match the separate one bit for
    // bit, so no component may be overwritten while it is still needed.
    m.transform(inPlace, inPlace);
    EXPECT_TRUE(vectorNear(inPlace, world, 0.0f));
}

TEST(CMatrixTest, InvertGivesTheInverseOfAnyRegularMatrix) {
    CMatrix identity;
    identity.setIdentity();
    CMatrix inverted = identity;
    inverted.invert();
    EXPECT_TRUE(matrixNear(inverted, identity, 0.0f));

    // The determinant is 2*(3*4) + 1*(1*-1) = 23, so the matrix is regular but no rotation. A
    // shortcut that merely transposes would fail here.
    const CMatrix a{{2, 0, 1, 1, 3, 0, 0, -1, 4}};
    inverted = a;
    inverted.invert();
    CMatrix product;
    CMatrix::multiply(product, a, inverted);
    EXPECT_TRUE(matrixNear(product, identity));
}

TEST(CMatrixTest, InvertOfASingularMatrixIsFatal) {
    TestFolder folder;
    ScopedCurrentDir inFolder(folder.path());
    // The second row is twice the first, so the determinant is zero. The call runs in a child
    // process that must end with code 1; the current directory was changed first, so relative
    // paths lead into the test folder.
    CMatrix singular{{1, 2, 3, 2, 4, 6, 0, 1, 1}};
    EXPECT_EXIT(singular.invert(), ExitedWithCode(1), HasSubstr("Veltmoor: CMatrix::invert - Singular matrix"));
}

TEST(CMatrixTest, TransposeSwapsAcrossTheDiagonal) {
    CMatrix m{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    m.transpose();
    EXPECT_TRUE(matrixNear(m, CMatrix{{1, 4, 7, 2, 5, 8, 3, 6, 9}}, 0.0f));
}

// The expected value is (2.5, -14, 8.5). Swapping the operands would flip all three signs, so the
// order v cross w matters.
TEST(CMatrixTest, CrossProductMatrixTimesWIsVCrossW) {
    const CVector v{1.0f, 2.0f, 3.0f};
    const CVector w{-4.0f, 0.5f, 2.0f};
    CMatrix m;
    m.setCrossProduct(v);
    CVector product;
    m.transform(product, w);
    EXPECT_TRUE(vectorNear(product, CVector{2.0f * 2.0f - 3.0f * 0.5f, 3.0f * -4.0f - 1.0f * 2.0f,
                                            1.0f * 0.5f - 2.0f * -4.0f}));
}

TEST(CMatrixTest, NoRotationIsInvalid) {
    for (const CVector angles : {CVector{0.0f, 0.0f, 0.0f}, CVector{0.3f, -2.0f, 1.0f}, CVector{kHalfPi, kPi, -kPi}}) {
        EXPECT_FALSE(matrixFromAngles(angles).isInvalid()) << describe(angles);
    }
}

struct InvalidCase {
    float value;
    // Position in the flat array of nine elements; 0, 4 and 8 form the diagonal.
    int index;
};

class InvalidMatrixTest : public ::testing::TestWithParam<InvalidCase> {};

// The identity is valid, so the single replaced element alone decides the result.
TEST_P(InvalidMatrixTest, AnElementOutOfRangeOrNotANumberIsInvalid) {
    const InvalidCase c = GetParam();
    CMatrix m;
    m.setIdentity();
    m.m[c.index] = c.value;
    EXPECT_TRUE(m.isInvalid()) << c.value << " at " << c.index;
}

// NaN needs its own cases because every ordered comparison with it is false: a check that only
// asks whether an element is above the limit would let it pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidMatrixTest,
    ::testing::Values(InvalidCase{1.02f, 0}, InvalidCase{-1.02f, 4}, InvalidCase{1.02f, 8},
                      InvalidCase{std::numeric_limits<float>::quiet_NaN(), 3},
                      InvalidCase{-std::numeric_limits<float>::quiet_NaN(), 7},
                      InvalidCase{std::numeric_limits<float>::infinity(), 1},
                      InvalidCase{-std::numeric_limits<float>::infinity(), 5}));

// These rows are neither unit length nor at right angles, yet the matrix passes: the check looks
// at the elements and not at orthogonality. The limit lies from 1.01 up to below 1.02.
TEST(CMatrixTest, ElementsJustWithinTheLimitAreValid) {
    CMatrix m{{1.01f, -1.01f, 0, 0, 1.0f, 0, 0, 0, -1.0f}};
    EXPECT_FALSE(m.isInvalid());
}

}  // namespace
