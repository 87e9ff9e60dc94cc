// The spline basis: weights, points and tangents over four control points, and angle unwrapping.
#include "MathsExpect.h"
#include "core/props/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const CVector kP0 = {0.0f, 0.0f, 0.0f};
const CVector kP1 = {2.0f, 1.0f, 0.0f};
const CVector kP2 = {6.0f, -1.0f, 4.0f};
const CVector kP3 = {7.0f, 3.0f, 8.0f};

TEST(SplineBasisTest, WeightsAtTheSegmentEndsAndMiddle) {
    const struct {
        float u;
        float tension;
        float pos[4];
        float deriv[4];
    } rows[] = {
        // Catmull-Rom: at the ends the curve sits on P1 or P2 with half the neighbours' chord as tangent.
        {0.0f, 0.0f, {0.0f, 1.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.5f, 0.0f}},
        {1.0f, 0.0f, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, -0.5f, 0.0f, 0.5f}},
        {0.5f, 0.0f, {-0.0625f, 0.5625f, 0.5625f, -0.0625f}, {0.125f, -1.375f, 1.375f, -0.125f}},
        // Tension 1: zero-length tangents at the control points.
        {0.0f, 1.0f, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {1.0f, 1.0f, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {0.5f, 1.0f, {0.0f, 0.5f, 0.5f, 0.0f}, {0.0f, -1.5f, 1.5f, 0.0f}},
        // Tension -1 (s = 1): doubled tangents.
        {0.0f, -1.0f, {0.0f, 1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 1.0f, 0.0f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("u " + std::to_string(row.u) + " tension " + std::to_string(row.tension));
        SSplineBasis basis;
        basis.set(row.u, row.tension);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(basis.pos[k], row.pos[k], 1e-6f) << "pos " << k;
            EXPECT_NEAR(basis.deriv[k], row.deriv[k], 1e-6f) << "deriv " << k;
        }
    }
}

TEST(SplineBasisTest, PointsAndTangentsOverFourControlPoints) {
    const struct {
        float u;
        float tension;
        CVector point;
        CVector tangent;
    } rows[] = {
        {0.0f, 0.0f, kP1, (kP2 - kP0) * 0.5f},
        {1.0f, 0.0f, kP2, (kP3 - kP1) * 0.5f},
        {0.0f, 0.7f, kP1, (kP2 - kP0) * 0.15f},
        {1.0f, 2.0f, kP2, (kP3 - kP1) * -0.5f},
        // The middle of a Catmull-Rom segment: (-P0 + 9 P1 + 9 P2 - P3) / 16.
        {0.5f, 0.0f, (kP1 * 9.0f + kP2 * 9.0f - kP0 - kP3) * 0.0625f,
         (kP0 * 0.125f + kP1 * -1.375f + kP2 * 1.375f + kP3 * -0.125f)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("u " + std::to_string(row.u) + " tension " + std::to_string(row.tension));
        SSplineBasis basis;
        basis.set(row.u, row.tension);
        CVector point;
        CVector tangent;
        EXPECT_EQ(&basis.point(point, kP0, kP1, kP2, kP3), &point);
        EXPECT_EQ(&basis.tangent(tangent, kP0, kP1, kP2, kP3), &tangent);
        EXPECT_TRUE(vectorNear(point, row.point, 1e-5f));
        EXPECT_TRUE(vectorNear(tangent, row.tangent, 1e-5f));
        EXPECT_NEAR(basis.scalar(kP0.y, kP1.y, kP2.y, kP3.y), row.point.y, 1e-5f);
    }
}

TEST(SplineBasisTest, TangentIsTheDerivativeOfThePoint) {
    for (const float tension : {0.0f, 0.4f, 1.0f}) {
        for (const float u : {0.1f, 0.5f, 0.9f}) {
            SSplineBasis before;
            SSplineBasis after;
            SSplineBasis at;
            const float h = 1e-3f;
            before.set(u - h, tension);
            after.set(u + h, tension);
            at.set(u, tension);
            CVector a;
            CVector b;
            CVector tangent;
            before.point(a, kP0, kP1, kP2, kP3);
            after.point(b, kP0, kP1, kP2, kP3);
            at.tangent(tangent, kP0, kP1, kP2, kP3);
            EXPECT_TRUE(vectorNear(tangent, (b - a) * (0.5f / h), 2e-2f)) << "u " << u << " tension " << tension;
        }
    }
}

TEST(SplineBasisTest, AnglesUnwrapAcrossTheSeam) {
    const float turn = 6.28318531f;
    const struct {
        float keys[4];
        // The keys as the weights see them.
        float unwrapped[4];
    } rows[] = {
        // The first against the second, the third against the second, the last against the third.
        {{3.0f, -3.1f, -3.0f, 3.1f}, {3.0f - turn, -3.1f, -3.0f, 3.1f - turn}},
        {{-3.0f, 3.0f, 3.1f, -3.1f}, {-3.0f + turn, 3.0f, 3.1f, -3.1f + turn}},
        // A third key moved up pulls the last one up with it.
        {{0.0f, 0.5f, -3.0f, 3.0f}, {0.0f, 0.5f, -3.0f + turn, 3.0f}},
        // No step above half a turn: unchanged.
        {{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const auto& row : rows) {
        for (const float u : {0.0f, 0.25f, 0.5f, 1.0f}) {
            SSplineBasis basis;
            basis.set(u, 0.0f);
            const float expected = basis.scalar(row.unwrapped[0], row.unwrapped[1], row.unwrapped[2], row.unwrapped[3]);
            EXPECT_NEAR(basis.angle(row.keys[0], row.keys[1], row.keys[2], row.keys[3]), expected, 1e-4f)
                << row.keys[0] << ' ' << row.keys[1] << ' ' << row.keys[2] << ' ' << row.keys[3] << " at " << u;
        }
    }
    // Keys 3.0, -3.1, -3.0, 3.1 pass through pi, not through 0, and the result is not wrapped back.
    SSplineBasis middle;
    middle.set(0.5f, 0.0f);
    EXPECT_LT(middle.angle(3.0f, -3.1f, -3.0f, 3.1f), -3.0f);
    middle.set(0.5f, 0.0f);
    EXPECT_GT(middle.angle(-3.0f, 3.0f, 3.1f, -3.1f), 3.0f);
}

}  // namespace
