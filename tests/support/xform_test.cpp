// Transforms and quaternions: building, applying, combining, inverting and mirroring.
#include "MathsExpect.h"
#include "TestFolder.h"
#include "support/angles.h"
#include "support/xform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Checks transforms, stored as three rows with the translation in the fourth column, and
// quaternions, mostly by reaching one result along two routes and comparing. Points are rotated
// first and then moved, and in both concatenation and quaternion products the left operand acts
// first. Angle triples are in radians: x is pitch, y yaw and z roll, applied in the order roll,
// pitch, yaw. Comparisons take an optional tolerance, and 0.0f is used where both routes must give
// equal numbers, for example where a value is only copied.
SXform identity() {
    SXform xf;
    return setIdentityTransform(xf);
}

CVector apply(const SXform& xf, const CVector& p) {
    CVector out;
    return transformPoint(out, p, xf);
}

// The scale acts first, so pos itself is not scaled: the result has exactly pos as its
// translation.
SXform scaledTransform(const float s, const CVector& pos, const CVector& angles) {
    return concatTransforms(uniformScaleTransform(s), transformOf(pos, angles));
}

// The origin shows the translation alone; the other points have unequal parts and mixed signs, so
// a swapped axis or a wrong sign shows up.
const CVector kSomePoints[] = {{0.0f, 0.0f, 0.0f}, {1.0f, -2.0f, 3.0f}, {-4.5f, 0.25f, 2.0f}};

// ---- building and applying

TEST(TransformTest, FromAnglesPlacesAnObjectAtItsPosition) {
    const CVector pos{5.0f, -1.0f, 2.0f};
    const CVector angles{0.3f, -2.0f, 1.0f};
    const SXform xf = transformOf(pos, angles);
    const CMatrix m = matrixFromAngles(angles);
    for (const CVector& p : kSomePoints) {
        CVector rotated;
        m.transform(rotated, p);
        EXPECT_TRUE(vectorNear(apply(xf, p), rotated + pos)) << describe(p);
    }
    CVector t;
    EXPECT_TRUE(vectorNear(getTranslation(xf, t), pos, 0.0f));
}

TEST(TransformTest, RotateVectorIgnoresTheTranslation) {
    const SXform xf = transformOf(CVector{5.0f, 6.0f, 7.0f}, CVector{0.0f, kHalfPi, 0.0f});
    CVector out;
    // A quarter turn of yaw takes +Z to +X. The vector form stops there, while the point form
    // below adds the translation: (1, 0, 0) + (5, 6, 7) = (6, 6, 7).
    EXPECT_TRUE(vectorNear(rotateVector(xf, out, CVector{0.0f, 0.0f, 1.0f}), CVector{1.0f, 0.0f, 0.0f}));
    CVector p{0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(vectorNear(transformPointInPlace(p, xf), CVector{6.0f, 6.0f, 7.0f}));
}

struct AxisTransformCase {
    const char* name;
    // The builder under test, so that one test body serves all three axes.
    SXform (*build)(float);
    CVector angles;  // the same turn as an angle triple
};

class AxisRotationTest : public ::testing::TestWithParam<AxisTransformCase> {};

TEST_P(AxisRotationTest, MatchesTheSingleAngleRotation) {
    const AxisTransformCase c = GetParam();
    EXPECT_TRUE(transformNear(c.build(0.7f), transformOf(CVector{0.0f, 0.0f, 0.0f}, c.angles))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, AxisRotationTest,
                         ::testing::Values(AxisTransformCase{"X", rotationXTransform, {0.7f, 0.0f, 0.0f}},
                                           AxisTransformCase{"Y", rotationYTransform, {0.0f, 0.7f, 0.0f}},
                                           AxisTransformCase{"Z", rotationZTransform, {0.0f, 0.0f, 0.7f}}));

TEST(TransformTest, ScaleAndTranslationTransforms) {
    const CVector p{1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(vectorNear(apply(uniformScaleTransform(2.0f), p), CVector{2.0f, 4.0f, 6.0f}, 0.0f));
    EXPECT_TRUE(vectorNear(apply(scaleTransform(CVector{2.0f, -1.0f, 0.5f}), p), CVector{2.0f, -2.0f, 1.5f}, 0.0f));
    EXPECT_TRUE(vectorNear(apply(translationTransform(CVector{1.0f, 1.0f, -1.0f}), p), CVector{2.0f, 3.0f, 2.0f}, 0.0f));
}

TEST(TransformTest, IdentityRotationAndClearTranslationKeepTheOtherPart) {
    SXform xf = transformOf(CVector{1.0f, 2.0f, 3.0f}, CVector{0.3f, 0.2f, 0.1f});
    setIdentityRotation(xf);
    EXPECT_TRUE(transformNear(xf, translationTransform(CVector{1.0f, 2.0f, 3.0f}), 0.0f));
    // Built afresh, because the rotation was wiped above.
    xf = transformOf(CVector{1.0f, 2.0f, 3.0f}, CVector{0.3f, 0.2f, 0.1f});
    clearTranslation(xf);
    EXPECT_TRUE(transformNear(xf, transformOf(CVector{0.0f, 0.0f, 0.0f}, CVector{0.3f, 0.2f, 0.1f}), 0.0f));
}

struct MirrorCase {
    const char* name;
    SXform xf;
    CVector point;
    CVector image;
};

class MirrorTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorTest, ReflectsInItsPlane) {
    const MirrorCase c = GetParam();
    EXPECT_TRUE(vectorNear(apply(c.xf, c.point), c.image)) << c.name;
    // A reflection turns a right-handed set of axes into a left-handed one, which is what this
    // check has to notice.
    EXPECT_TRUE(isMirrorTransform(c.xf)) << c.name;
}

// A mirror at x = 2 takes 5 to 2 * 2 - 5 = -1. Plane normals need not have unit length, and the
// distance is then on the normal's scale: (0, 2, 0) with 2 means y = 1, so y = 3 goes to -1. For x
// + y = 2 the origin moves by 2 * 2 / (1 + 1) = 2 along (1, 1, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorTest,
    ::testing::Values(MirrorCase{"x = 2", mirrorXTransform(2.0f), {5.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 1.0f}},
                      MirrorCase{"y = -1", mirrorYTransform(-1.0f), {0.0f, 3.0f, 2.0f}, {0.0f, -5.0f, 2.0f}},
                      MirrorCase{"z = 0.5", mirrorZTransform(0.5f), {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
                      MirrorCase{"plane z = 5", planeMirrorTransform(CVector{0.0f, 0.0f, 1.0f}, 5.0f),
                                 {1.0f, 2.0f, 1.0f}, {1.0f, 2.0f, 9.0f}},
                      MirrorCase{"plane x + y = 2 (unnormalised)", planeMirrorTransform(CVector{1.0f, 1.0f, 0.0f}, 2.0f),
                                 {0.0f, 0.0f, 3.0f}, {2.0f, 2.0f, 3.0f}},
                      MirrorCase{"plane y = 1", planeMirrorTransform(CVector{0.0f, 2.0f, 0.0f}, 2.0f),
                                 {4.0f, 3.0f, -1.0f}, {4.0f, -1.0f, -1.0f}}));

TEST(TransformTest, PlaneMirrorAlongZIsTheZMirror) {
    EXPECT_TRUE(transformNear(planeMirrorTransform(CVector{0.0f, 0.0f, 1.0f}, 5.0f), mirrorZTransform(5.0f)));
}

// ---- combining and inverting

TEST(TransformTest, ConcatAppliesTheFirstTransformFirst) {
    const SXform a = transformOf(CVector{1.0f, 0.0f, 0.0f}, CVector{0.0f, kHalfPi, 0.0f});
    const SXform b = concatTransforms(uniformScaleTransform(2.0f), translationTransform(CVector{0.0f, 3.0f, 0.0f}));
    const SXform ab = concatTransforms(a, b);
    // Holds the combined transform to its meaning, a followed by b, whatever the formula behind
    // it.
    for (const CVector& p : kSomePoints) {
        EXPECT_TRUE(vectorNear(apply(ab, p), apply(b, apply(a, p)))) << describe(p);
    }
    // +Z turns to +X, moves to (2, 0, 0), doubles to (4, 0, 0) and rises by 3.
    EXPECT_TRUE(vectorNear(apply(ab, CVector{0.0f, 0.0f, 1.0f}), CVector{4.0f, 3.0f, 0.0f}));
}

TEST(TransformTest, ConcatStoredOverAnOperandEqualsConcatStoredElsewhere) {
    const SXform a = transformOf(CVector{1.0f, 2.0f, 3.0f}, CVector{0.3f, -2.0f, 1.0f});
    const SXform b = scaledTransform(1.5f, CVector{-1.0f, 0.0f, 4.0f}, CVector{-0.5f, 0.7f, 0.2f});
    SXform elsewhere;
    // The reference result goes to a place that is neither operand, so no input can be overwritten
    // while it is still needed.
    concatTransformsDistinct(elsewhere, a, b);
    EXPECT_TRUE(transformNear(concatTransforms(a, b), elsewhere, 0.0f));

    SXform overA = a;
    // Here and below the result replaces an operand. A product written straight into it would read
    // elements that were already changed, so equal numbers show that the inputs are kept until
    // they are used.
    overA = concatTransforms(overA, b);
    EXPECT_TRUE(transformNear(overA, elsewhere, 0.0f));
    SXform overB = b;
    overB = concatTransforms(a, overB);
    EXPECT_TRUE(transformNear(overB, elsewhere, 0.0f));
    SXform inPlace = a;
    concatTransformsInPlace(inPlace, b);
    EXPECT_TRUE(transformNear(inPlace, elsewhere, 0.0f));
}

TEST(TransformTest, InverseOfFromAnglesIsTheViewTransform) {
    const CVector pos{5.0f, -1.0f, 2.0f};
    const CVector angles{0.3f, -2.0f, 1.0f};
    SXform view;
    // The view transform takes the world into the object's own space, undoing first the move and
    // then the rotation. It is built straight from position and angles, without a general
    // inversion.
    inverseTransformFromAngles(view, pos, angles);
    EXPECT_TRUE(transformNear(inverse(transformOf(pos, angles)), view));
    SXform fromMatrix;
    inverseTransformFromMatrix(fromMatrix, pos, matrixFromAngles(angles));
    // No difference is allowed between building from a matrix and from the angles that made that
    // matrix.
    EXPECT_TRUE(transformNear(fromMatrix, view, 0.0f));
    // The object's own position is the view's origin.
    EXPECT_TRUE(vectorNear(apply(view, pos), CVector{0.0f, 0.0f, 0.0f}));
}

class InverseTest : public ::testing::TestWithParam<SXform> {};

TEST_P(InverseTest, UndoesTheTransform) {
    const SXform xf = GetParam();
    SXform inverted = xf;
    invertTransformInPlace(inverted);
    EXPECT_TRUE(transformNear(inverted, inverse(xf), 0.0f));
    // Both orders are tried. The tolerance is wider because rounding errors of the inversion and
    // of the product add up.
    EXPECT_TRUE(transformNear(concatTransforms(xf, inverted), identity(), 2e-5f));
    EXPECT_TRUE(transformNear(concatTransforms(inverted, xf), identity(), 2e-5f));
    CVector t;
    CVector expected;
    // The short form gives only the translation of the inverse, and must equal the one from the
    // full inversion.
    EXPECT_TRUE(vectorNear(getInverseTranslation(xf, t), getTranslation(inverted, expected), 0.0f));
}

// The rows go beyond rotations on purpose. Transposing the rotation part inverts only a pure
// rotation: with the scale of 3 it would give 9 times the identity. Uneven scale, a mirror and a
// plane with a normal of other than unit length need a true inverse as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, InverseTest,
    ::testing::Values(identity(), transformOf(CVector{1.0f, 2.0f, 3.0f}, CVector{0.3f, -2.0f, 1.0f}),
                      scaledTransform(3.0f, CVector{-2.0f, 0.5f, 1.0f}, CVector{1.0f, 0.2f, -0.4f}),
                      concatTransforms(scaleTransform(CVector{2.0f, 0.5f, 1.0f}), mirrorXTransform(1.0f)),
                      planeMirrorTransform(CVector{1.0f, 2.0f, 3.0f}, 4.0f)));

TEST(TransformTest, InverseOfASingularTransformIsFatal) {
    TestFolder folder;
    // Declared after the folder, so it is destroyed first and the folder object outlives the
    // change of directory.
    ScopedCurrentDir inFolder(folder.path());
    // A y scale of 0 flattens space, so the determinant is 0 and no inverse exists.
    const SXform flat = scaleTransform(CVector{1.0f, 0.0f, 1.0f});
    EXPECT_EXIT(inverse(flat), ExitedWithCode(1), HasSubstr("Veltmoor: inverse() - Singular matrix"));
    CVector t;
    // The translation-only form has to stop on the same condition and with the same message.
    EXPECT_EXIT(getInverseTranslation(flat, t), ExitedWithCode(1), HasSubstr("Veltmoor: inverse() - Singular matrix"));
}

TEST(TransformTest, InterpolationKeepsTheEndsExactly) {
    const SXform a = scaledTransform(2.0f, CVector{1.0f, 2.0f, 3.0f}, CVector{0.3f, -2.0f, 1.0f});
    const SXform b = transformOf(CVector{-1.0f, 0.0f, 5.0f}, CVector{0.1f, 0.4f, 0.0f});
    EXPECT_TRUE(transformNear(interpolateTransforms(a, b, 0.0f), a, 0.0f));
    // Fractions outside 0 to 1 give the nearer end and do not extrapolate. The ends must be equal
    // in every number, which taking a transform apart and rebuilding it could not promise because
    // of rounding.
    EXPECT_TRUE(transformNear(interpolateTransforms(a, b, -1.0f), a, 0.0f));
    EXPECT_TRUE(transformNear(interpolateTransforms(a, b, 1.0f), b, 0.0f));
    EXPECT_TRUE(transformNear(interpolateTransforms(a, b, 2.0f), b, 0.0f));
}

TEST(TransformTest, InterpolationHalfwayTurnsHalfwayAndMovesHalfway) {
    const SXform a = transformOf(CVector{0.0f, 0.0f, 0.0f}, CVector{0.0f, 0.2f, 0.0f});
    const SXform b = transformOf(CVector{2.0f, 4.0f, -6.0f}, CVector{0.0f, 1.2f, 0.0f});
    // Yaw goes from 0.2 to 1.2, so halfway is 0.7. The position is halved separately and moves
    // along a straight line.
    EXPECT_TRUE(transformNear(interpolateTransforms(a, b, 0.5f),
                              transformOf(CVector{1.0f, 2.0f, -3.0f}, CVector{0.0f, 0.7f, 0.0f})));
}

// ---- angles, checks and repair

class TransformAnglesTest : public ::testing::TestWithParam<CVector> {};

TEST_P(TransformAnglesTest, AnglesComeBackWithAndWithoutScale) {
    const CVector angles = GetParam();
    const CVector pos{1.0f, 2.0f, 3.0f};
    CVector back;
    EXPECT_TRUE(vectorNear(transformToAngles(transformOf(pos, angles), back), angles, 2e-5f));
    // The scale of 3 has to be taken out before the angles are read, since its rows are three
    // times as long as those of a rotation.
    EXPECT_TRUE(vectorNear(transformToAngles(scaledTransform(3.0f, pos, angles), back), angles, 2e-5f));
}

TEST_P(TransformAnglesTest, TransposedAnglesAreThoseOfTheInverseRotation) {
    const CVector angles = GetParam();
    const SXform xf = scaledTransform(3.0f, CVector{0.0f, 0.0f, 0.0f}, angles);
    CVector fromTransposed;
    transformToAnglesTransposed(xf, fromTransposed);
    CVector ofInverse;
    // The expected angles come from a matrix without scale, whose transpose is its inverse. The
    // function under test gets the scaled transform and must still give the same angles.
    CMatrix transposed = matrixFromAngles(angles);
    transposed.transpose();
    transposed.getAngles(ofInverse);
    EXPECT_TRUE(vectorNear(fromTransposed, ofInverse, 2e-5f));
}

// Pitch stays within a quarter turn and yaw and roll within a half turn either way. Outside those
// ranges the same rotation would come back as a different triple, and comparing angles would fail.
INSTANTIATE_TEST_SUITE_P(Cases, TransformAnglesTest,
                         ::testing::Values(CVector{0.0f, 0.0f, 0.0f}, CVector{0.3f, -2.0f, 1.0f},
                                           CVector{-1.2f, 3.0f, -3.0f}, CVector{1.0f, 0.5f, 0.25f}));

TEST(TransformTest, TransformAnglesAtThePoleHaveNoRoll) {
    CVector back;
    // With pitch at a quarter turn, yaw and roll turn about the same line, so only their combined
    // effect can be recovered. Roll is reported as 0 and yaw carries the whole turn.
    transformToAngles(scaledTransform(2.0f, CVector{0.0f, 0.0f, 0.0f}, CVector{-kHalfPi, 0.5f, 0.0f}), back);
    EXPECT_EQ(back.x, -kHalfPi);
    EXPECT_EQ(back.z, 0.0f);
    EXPECT_NEAR(back.y, 0.5f, 1e-5f);
}

TEST(TransformTest, DeterminantTellsScaleAndMirroring) {
    // Scaling by 2 multiplies volume by 2 * 2 * 2 = 8; rotation and translation add nothing to
    // that.
    EXPECT_FLOAT_EQ(transformDeterminant(scaledTransform(2.0f, CVector{1.0f, 1.0f, 1.0f}, CVector{0.3f, 0.2f, 0.1f})),
                    8.0f);
    EXPECT_FALSE(isMirrorTransform(transformOf(CVector{1.0f, 1.0f, 1.0f}, CVector{0.3f, 0.2f, 0.1f})));
    // One negative axis makes the determinant negative, here -0.5, and so counts as a mirror.
    EXPECT_TRUE(isMirrorTransform(scaleTransform(CVector{1.0f, 1.0f, -0.5f})));
}

SXform skewed() {
    SXform xf = scaledTransform(2.0f, CVector{1.0f, 2.0f, 3.0f}, CVector{0.3f, -2.0f, 1.0f});
    // Changing single elements of two rows leaves the rows no longer at right angles. The fourth
    // column is not touched, so the translation stays (1, 2, 3), which a later test relies on.
    xf.m[0][1] += 0.3f;
    xf.m[2][0] -= 0.2f;
    return xf;
}

TEST(TransformTest, SkewIsZeroOnlyForOrthogonalRows) {
    EXPECT_NEAR(transformSkew(scaledTransform(3.0f, CVector{0.0f, 0.0f, 0.0f}, CVector{0.3f, -2.0f, 1.0f})), 0.0f, 1e-10f);
    EXPECT_GT(transformSkew(skewed()), 1e-3f);
    // A row of zeros has no direction, so it must count as no skew and not lead to a division by
    // its length.
    EXPECT_FLOAT_EQ(transformSkew(scaleTransform(CVector{0.0f, 1.0f, 1.0f})), 0.0f);
}

TEST(TransformTest, NormalizeRowsMakesEachRowUnitAndLeavesZeroRows) {
    SXform xf = scaleTransform(CVector{3.0f, 0.0f, 1.0f});
    // Makes the first row (3, 4, 0), of length 5, which becomes (0.6, 0.8, 0). The 7 in the fourth
    // column is translation and must not be divided, and the middle row of zeros must stay as it
    // is.
    xf.m[0][1] = 4.0f;
    xf.m[0][3] = 7.0f;
    normalizeTransformRows(xf);
    EXPECT_TRUE(transformNear(xf, SXform{{{0.6f, 0.8f, 0.0f, 7.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}}));
}

TEST(TransformTest, OrthonormalizingAnExactRotationChangesNothing) {
    const SXform rotation = transformOf(CVector{1.0f, 2.0f, 3.0f}, CVector{0.3f, -2.0f, 1.0f});
    SXform xf = rotation;
    // Repairing a rotation that is already right may shift it by rounding only, so repeated repair
    // does not make an object drift.
    EXPECT_TRUE(transformNear(orthonormalizeTransform(xf, 0), rotation, 1e-6f));
}

TEST(TransformTest, OrthonormalizingRepairsSkewAndCanKeepTheScale) {
    SXform plain = skewed();
    orthonormalizeTransform(plain, 0);
    EXPECT_NEAR(transformSkew(plain), 0.0f, 1e-10f);
    // With the flag at 0 the scale goes too: a determinant of 1 means unit rows and no mirroring.
    EXPECT_NEAR(transformDeterminant(plain), 1.0f, 1e-5f);
    EXPECT_TRUE(vectorNear(CVector{plain.m[0][3], plain.m[1][3], plain.m[2][3]}, CVector{1.0f, 2.0f, 3.0f}, 0.0f));

    const SXform before = skewed();
    SXform scaled = before;
    // With the flag at 1 each row gets back the length it had before the repair, so the lengths
    // are compared with an untouched copy.
    orthonormalizeTransform(scaled, 1);
    for (int i = 0; i < 3; ++i) {
        const CVector was{before.m[i][0], before.m[i][1], before.m[i][2]};
        const CVector now{scaled.m[i][0], scaled.m[i][1], scaled.m[i][2]};
        EXPECT_NEAR(now.length(), was.length(), 1e-5f) << "row " << i;
    }
}

// ---- quaternions

SQuat quatOf(const CVector& angles) {
    return quatFromAngles(angles);
}

// The triples stay inside the ranges in which angles can be recovered, because a later test
// expects the very same numbers back.
const CVector kSomeAngles[] = {{0.0f, 0.0f, 0.0f}, {0.3f, -2.0f, 1.0f}, {-1.2f, 3.0f, -3.0f}, {1.0f, 0.5f, 0.25f}};

TEST(QuatTest, FromAnglesGivesTheRotationOfSetAngles) {
    for (const CVector& angles : kSomeAngles) {
        EXPECT_TRUE(transformNear(transformFromQuat(quatOf(angles)), transformOf(CVector{0.0f, 0.0f, 0.0f}, angles)))
            << describe(angles);
    }
}

TEST(QuatTest, ToTransformKeepsTheTranslationAndHandlesNonUnitQuaternions) {
    SXform xf = translationTransform(CVector{1.0f, 2.0f, 3.0f});
    const SQuat q = quatOf(CVector{0.3f, -2.0f, 1.0f});
    // Three times a unit quaternion is the same rotation. The conversion has to divide by the
    // squared length, or the products of its parts would come out 9 times too large. Only the
    // rotation part is written, so the translation set above has to survive.
    quatToTransform(xf, SQuat{3.0f * q.w, 3.0f * q.x, 3.0f * q.y, 3.0f * q.z});
    EXPECT_TRUE(transformNear(xf, transformOf(CVector{1.0f, 2.0f, 3.0f}, CVector{0.3f, -2.0f, 1.0f})));
}

// One case for each branch of the extraction: positive trace, then the largest diagonal element.
class QuatFromTransformTest : public ::testing::TestWithParam<SQuat> {};

TEST_P(QuatFromTransformTest, GivesBackTheQuaternionOfTheRotation) {
    SQuat q = GetParam();
    // The rows are only roughly of unit length; the first has a squared length of 0.81 + 0.01 +
    // 0.09 + 0.04 = 0.95.
    quatNormalize(q);
    // Compared as rotations, because a quaternion and its negative are the same turn and the
    // extraction may give either.
    EXPECT_TRUE(sameRotation(quatFromTransform(transformFromQuat(q)), q));
}

// For a unit quaternion the trace is 4 * w * w - 1. The first row has a large w and a positive
// trace; in the others w is 0.1 in size or zero, which makes the trace negative, and x, y or z is
// the largest part in turn.
INSTANTIATE_TEST_SUITE_P(Cases, QuatFromTransformTest,
                         ::testing::Values(SQuat{0.9f, 0.1f, -0.3f, 0.2f}, SQuat{0.1f, 0.9f, 0.3f, -0.2f},
                                           SQuat{0.1f, 0.3f, -0.9f, 0.2f}, SQuat{-0.1f, 0.2f, 0.3f, 0.9f},
                                           SQuat{0.0f, 0.0f, 0.0f, 1.0f}));

TEST(QuatTest, HalfTurnAboutXTakesTheR00Branch) {
    // A half turn about X has the diagonal 1, -1, -1, so the trace is -1 and the first element is
    // the largest.
    EXPECT_TRUE(sameRotation(quatFromTransform(rotationXTransform(kPi)), SQuat{0.0f, 1.0f, 0.0f, 0.0f}));
}

TEST(QuatTest, MultiplyComposesInTheOrderOfConcat) {
    const SQuat a = quatOf(CVector{0.3f, -2.0f, 1.0f});
    const SQuat b = quatOf(CVector{-0.5f, 0.7f, 0.2f});
    EXPECT_TRUE(transformNear(transformFromQuat(quatMultiply(a, b)),
                              concatTransforms(transformFromQuat(a), transformFromQuat(b))));
    SQuat premultiplied = a;
    // Stores the product over its first argument, which is the left operand: b's turn comes after
    // the one already held.
    quatPremultiply(premultiplied, b);
    EXPECT_TRUE(quatNear(premultiplied, quatMultiply(a, b), 0.0f));
}

TEST(QuatTest, FromAnglesIsYawAfterPitchAfterRoll) {
    // Three different non-zero angles, so that any other order of the three turns gives a
    // different quaternion.
    const CVector angles{0.4f, -1.1f, 2.2f};
    const SQuat composed = quatMultiply(quatMultiply(quatRotationZ(angles.z), quatRotationX(angles.x)),
                                        quatRotationY(angles.y));
    EXPECT_TRUE(quatNear(quatOf(angles), composed));
}

TEST(QuatTest, AxisRotationsMatchTheAxisTransforms) {
    EXPECT_TRUE(transformNear(transformFromQuat(quatRotationX(0.7f)), rotationXTransform(0.7f)));
    EXPECT_TRUE(transformNear(transformFromQuat(quatRotationY(0.7f)), rotationYTransform(0.7f)));
    EXPECT_TRUE(transformNear(transformFromQuat(quatRotationZ(0.7f)), rotationZTransform(0.7f)));
    // The general axis form must agree exactly with the fixed-axis form when given a unit axis.
    EXPECT_TRUE(quatNear(quatFromAxisAngle(0.7f, CVector{0.0f, 1.0f, 0.0f}), quatRotationY(0.7f), 0.0f));
}

TEST(QuatTest, InvertAndTheInverseAnglesUndoTheRotation) {
    const CVector angles{0.3f, -2.0f, 1.0f};
    const SQuat q = quatOf(angles);
    const SQuat none = quatMultiply(q, quatInvert(q));
    SQuat identityQuat;
    setIdentityQuat(identityQuat);
    EXPECT_TRUE(sameRotation(none, identityQuat));
    // The inverse of a triple is not the triple negated, since the order of the turns has to be
    // reversed too. The direct builder is therefore compared with a true inversion.
    EXPECT_TRUE(transformNear(transformFromQuat(quatFromAnglesInverse(angles)),
                              inverse(transformOf(CVector{0.0f, 0.0f, 0.0f}, angles))));
}

TEST(QuatTest, NormalizeGivesUnitLengthAndLeavesZeroAlone) {
    SQuat q{2.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(quatNear(quatNormalize(q), SQuat{1.0f, 0.0f, 0.0f, 0.0f}, 0.0f));
    // Zero has no direction, so it is left as it is; dividing by its length would fill it with
    // NaN.
    SQuat zero{0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(quatNear(quatNormalize(zero), SQuat{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f));
}

TEST(QuatTest, TurningTowardATargetStopsAtTheLimit) {
    const CVector up = {0.0f, 1.0f, 0.0f};
    const SQuat quarter = quatFromAxisAngle(kPi / 2.0f, up);
    const SQuat identity = {1.0f, 0.0f, 0.0f, 0.0f};
    // The limit is the largest turn in radians that one call may make. From a quarter turn back to
    // none, a limit of pi / 4 leaves pi / 2 - pi / 4 = pi / 4. A target within the limit is
    // reached and not overshot, a negated target is the same orientation and causes no turn, and a
    // limit of 0 holds the start in place.
    const struct {
        const char* what;
        SQuat from;
        SQuat to;
        float limit;
        SQuat expected;
    } cases[] = {
        {"a third of the way", identity, quarter, kPi / 6.0f, quatFromAxisAngle(kPi / 6.0f, up)},
        {"all the way", identity, quarter, kPi, quarter},
        {"back the other way", quarter, identity, kPi / 4.0f, quatFromAxisAngle(kPi / 4.0f, up)},
        {"no turn", identity, identity, 1.0f, identity},
        {"the same turn of the other sign", quarter, SQuat{-quarter.w, -quarter.x, -quarter.y, -quarter.z}, 1.0f,
         quarter},
        {"no limit", identity, quarter, 0.0f, identity},
    };
    for (const auto& c : cases) {
        SQuat q = c.from;
        // The quaternion is changed in place and returned by reference, so calls can be chained.
        EXPECT_EQ(&quatTurnToward(q, c.to, c.limit), &q);
        EXPECT_TRUE(quatNear(q, c.expected, 1e-5f)) << c.what;
    }
}

TEST(QuatTest, AnglesComeBackFromTheQuaternion) {
    for (const CVector& angles : kSomeAngles) {
        CVector back;
        EXPECT_TRUE(vectorNear(quatToAngles(back, quatOf(angles)), angles, 2e-5f)) << describe(angles);
        CVector inverseAngles;
        quatToAnglesInverse(inverseAngles, quatOf(angles));
        // The inverse angles are judged by the rotation they make, as there is no simple expected
        // triple to compare them with.
        EXPECT_TRUE(transformNear(transformOf(CVector{0.0f, 0.0f, 0.0f}, inverseAngles),
                                  inverse(transformOf(CVector{0.0f, 0.0f, 0.0f}, angles))))
            << describe(angles);
    }
}

TEST(QuatTest, AnglesAtThePoleHaveNoRoll) {
    CVector back;
    quatToAngles(back, quatOf(CVector{kHalfPi, 0.5f, 0.3f}));
    // Pitch must be the exact constant and roll exactly 0. The yaw that comes back is not the 0.5
    // put in, because it also takes up the roll of 0.3; so the check below compares whole
    // rotations.
    EXPECT_EQ(back.x, kHalfPi);
    EXPECT_EQ(back.z, 0.0f);
    EXPECT_TRUE(transformNear(transformOf(CVector{0.0f, 0.0f, 0.0f}, back),
                              transformOf(CVector{0.0f, 0.0f, 0.0f}, CVector{kHalfPi, 0.5f, 0.3f})));
}

struct AxisAngleCase {
    SQuat q;
    float angle;
    CVector axis;
};

class QuatAxisAngleTest : public ::testing::TestWithParam<AxisAngleCase> {};

TEST_P(QuatAxisAngleTest, GivesTheSignedAngleAndUnitAxis) {
    const AxisAngleCase c = GetParam();
    // Preset to a value no case expects, so an output that is not written is noticed.
    float angle = -99.0f;
    CVector axis;
    quatToAxisAngle(c.q, &angle, &axis);
    EXPECT_NEAR(angle, c.angle, 1e-5f);
    EXPECT_TRUE(vectorNear(axis, c.axis));
    // Either output may be null when the caller does not want it.
    quatToAxisAngle(c.q, nullptr, nullptr);
}

// The parts hold the cosine and sine of half the angle, so the first row is a turn of 4 radians.
// That is more than pi, so it is reported as 4 - 2 * pi, about -2.28, about the same axis. Without
// any turn there is no axis, and the zero vector is given for both signs of w.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuatAxisAngleTest,
    ::testing::Values(AxisAngleCase{{std::cos(2.0f), std::sin(2.0f), 0.0f, 0.0f}, 4.0f - 2.0f * kPi, {1.0f, 0.0f, 0.0f}},
                      AxisAngleCase{{std::cos(0.5f), 0.0f, 0.0f, std::sin(0.5f)}, 1.0f, {0.0f, 0.0f, 1.0f}},
                      AxisAngleCase{{1.0f, 0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}},
                      AxisAngleCase{{-1.0f, 0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}}));

class QuatFromVectorsTest : public ::testing::TestWithParam<std::pair<CVector, CVector>> {};

TEST_P(QuatFromVectorsTest, TurnsTheFirstVectorOntoTheSecond) {
    const auto [u, v] = GetParam();
    CVector turned;
    // Judged by what the rotation does to the vector, because many rotations take one direction
    // onto another.
    rotateVector(transformFromQuat(quatFromVectors(u, v)), turned, u);
    EXPECT_TRUE(vectorNear(turned, v, 2e-5f));
}

// Each vector has unit length. Equal vectors need no turn, while exactly opposite ones have a zero
// cross product and need an axis from elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuatFromVectorsTest,
    ::testing::Values(std::pair{CVector{1.0f, 0.0f, 0.0f}, CVector{0.0f, 0.0f, 1.0f}},
                      std::pair{CVector{0.0f, 0.6f, 0.8f}, CVector{0.0f, 0.6f, 0.8f}},
                      std::pair{CVector{0.0f, 0.6f, 0.8f}, CVector{0.0f, -0.6f, -0.8f}},
                      std::pair{CVector{1.0f, 0.0f, 0.0f}, CVector{-1.0f, 0.0f, 0.0f}},
                      // nearly opposite: the axis still comes from u x v
                      std::pair{CVector{1.0f, 0.0f, 0.0f}, CVector{-std::cos(0.01f), std::sin(0.01f), 0.0f}}));

TEST(QuatTest, OppositeUpVectorsFallBackToTheXAxis) {
    // The expected value is a half turn about -Z, which is the cross product of (0, 1, 0) with the
    // X axis. Any axis at right angles to Y would do, so this fixes which one is taken.
    EXPECT_TRUE(quatNear(quatFromVectors(CVector{0.0f, 1.0f, 0.0f}, CVector{0.0f, -1.0f, 0.0f}),
                         SQuat{0.0f, 0.0f, 0.0f, -1.0f}, 0.0f));
}

TEST(QuatTest, SlerpKeepsItsEndsExactly) {
    const SQuat a = quatOf(CVector{0.3f, -2.0f, 1.0f});
    const SQuat b = quatOf(CVector{-0.5f, 0.7f, 0.2f});
    EXPECT_TRUE(quatNear(quatSlerp(a, b, 0.0f), a, 0.0f));
    // Fractions below 0 or above 1 give the nearer end unchanged.
    EXPECT_TRUE(quatNear(quatSlerp(a, b, -0.5f), a, 0.0f));
    EXPECT_TRUE(quatNear(quatSlerp(a, b, 1.0f), b, 0.0f));
    EXPECT_TRUE(quatNear(quatSlerp(a, b, 7.0f), b, 0.0f));
}

TEST(QuatTest, SlerpTakesTheShortArc) {
    const SQuat a = quatOf(CVector{0.3f, -2.0f, 1.0f});
    // A negated quaternion is the same rotation, so halfway between the two is still a. Blending
    // the numbers as they stand would cancel to zero.
    EXPECT_TRUE(quatNear(quatSlerp(a, SQuat{-a.w, -a.x, -a.y, -a.z}, 0.5f), a));
    // From a turn of 0.2 to one of 2.0 about Y, stored with opposite signs.
    const SQuat from = quatRotationY(0.2f);
    const SQuat to = quatRotationY(2.0f);
    // A quarter of the way from 0.2 to 2.0 is 0.2 + 0.25 * 1.8 = 0.65. The negated target must not
    // send the blend round the long way.
    EXPECT_TRUE(sameRotation(quatSlerp(from, SQuat{-to.w, -to.x, -to.y, -to.z}, 0.25f), quatRotationY(0.65f)));
}

TEST(QuatTest, SlerpMovesAtAnEvenAngularRate) {
    const SQuat from = quatRotationY(0.2f);
    const SQuat to = quatRotationY(2.0f);
    // A straight blend that is only normalised afterwards also passes at 0.5, by symmetry. The
    // fractions 0.1 and 0.9 are the ones that tell it from an even rate, where 0.1 gives 0.38.
    for (const float t : {0.1f, 0.5f, 0.9f}) {
        EXPECT_TRUE(quatNear(quatSlerp(from, to, t), quatRotationY(0.2f + 1.8f * t))) << t;
    }
}

}  // namespace
