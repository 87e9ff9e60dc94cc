// The global transform: points, loaded matrices and transposes.
#include "MathsExpect.h"
#include "support/globalxform.h"

#include <gtest/gtest.h>

namespace {

// Loads a global rotation and translation and compares transformed points with the same work done
// by CMatrix. The loaded transform outlives a test, so each test loads its own first.
const CVector kAngles{0.3f, -2.0f, 1.0f};
const CVector kPoint{1.0f, -2.0f, 0.5f};

TEST(GlobalTransformTest, TransformPointRotatesThenTranslates) {
    const CMatrix m = matrixFromAngles(kAngles);
    const CVector t{4.0f, 5.0f, 6.0f};
    loadGlobalTransform(m, t);
    CVector out;
    CVector rotated;
    m.transform(rotated, kPoint);
    EXPECT_TRUE(vectorNear(globalTransformPoint(out, kPoint), rotated + t));
    EXPECT_TRUE(vectorNear(globalRotateVector(out, kPoint), rotated));
}

TEST(GlobalTransformTest, LoadingAMatrixClearsTheTranslation) {
    // Loads a translation first, so that one left behind by loadGlobalMatrix would show.
    loadGlobalTransform(matrixFromAngles(kAngles), CVector{4.0f, 5.0f, 6.0f});
    loadGlobalMatrix(matrixFromAngles(kAngles));
    CVector out;
    CVector rotated;
    EXPECT_TRUE(vectorNear(globalTransformPoint(out, kPoint), matrixFromAngles(kAngles).transform(rotated, kPoint)));
}

TEST(GlobalTransformTest, TransposedMatrixRotatesBack) {
    // The transpose of a rotation is its inverse, so the rotated point must come back.
    loadGlobalMatrixTransposed(matrixFromAngles(kAngles));
    CVector world;
    matrixFromAngles(kAngles).transform(world, kPoint);
    CVector out;
    EXPECT_TRUE(vectorNear(globalTransformPoint(out, world), kPoint));
}

}  // namespace
