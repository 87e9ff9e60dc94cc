// The 3D layer's view queries: outcodes, projection, fog depth, sphere and box visibility.
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Allowed difference for values that pass through divisions or roots. Results that must be exact,
// such as clamped ones, are compared without it.
constexpr float kTolerance = 1e-4f;

// A 640 x 480 screen (projX 1, projY 4/3), the camera at the origin looking along +z, near depth 1,
// fog from 100 to 200, the back end drawing.
class ViewQueryTest : public ::testing::Test {
protected:
    // All view state is set here by hand, since the expected numbers in the tests are worked out
    // from it. The transform is flushed after the last change, and the log is cleared after that.
    void SetUp() override {
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(640, 480, 32, nullptr), 1);
        // The matrix stack is emptied before and after each test, so a depth left behind can't
        // affect the model transform of another one.
        CMini3D::matrixDepth = 0;
        CMini3D::orthographic = 0;
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setDepthRange(1.0f, 1600.0f);
        CMini3D::setZoom(18.0f);
        CMini3D::setViewport(0.0f, 0.0f, 640.0f, 480.0f);
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        CMini3D::setFog(0, 0, 0, 100.0f, 200.0f);
        gMultiTextureBlendMode = 0;
        CMini3D::flushTransform();
        vyxnull::clearCalls();
    }
    void TearDown() override {
        resetRendererBinding();
        CMini3D::matrixDepth = 0;
    }

    TestFrame frame{640, 480, 32};
};

TEST_F(ViewQueryTest, OutcodesAtTheFrustumEdges) {
    // View x is world x; view y is world y times 4/3, so y = z at world y 7.5 for depth 10.
    const struct {
        const char* name;
        CVector point;
        // One bit for each side: 1 right, 2 left, 4 top, 8 bottom and 16 near. Bits add up, so a
        // point behind the eye and wide to the right gives 16 + 1 = 17.
        uint8_t outcode;
        // Clip codes differ in two ways: a point exactly at the near depth already counts as
        // outside, and 32 marks the fog end, which outcodes leave out.
        uint8_t clipCodes;
    } cases[] = {
        {"straight ahead", {0.0f, 0.0f, 10.0f}, 0, 0},
        {"on the right side", {10.0f, 0.0f, 10.0f}, 0, 0},
        {"past the right side", {10.01f, 0.0f, 10.0f}, 1, 1},
        {"past the left side", {-10.01f, 0.0f, 10.0f}, 2, 2},
        {"on the top side", {0.0f, 7.5f, 10.0f}, 0, 0},
        {"past the top side", {0.0f, 7.51f, 10.0f}, 4, 4},
        {"past the bottom side", {0.0f, -7.51f, 10.0f}, 8, 8},
        {"at the near depth", {0.0f, 0.0f, 1.0f}, 0, 16},
        {"in front of the near depth", {0.0f, 0.0f, 0.5f}, 16, 16},
        {"behind the eye, wide to the right", {10.0f, 0.0f, -5.0f}, 17, 17},
        {"at the fog end", {0.0f, 0.0f, 200.0f}, 0, 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CMini3D::getOutcode(c.point), c.outcode) << c.name;
        EXPECT_EQ(CMini3D::getClipCodes(c.point), c.clipCodes) << c.name;
    }
}

TEST_F(ViewQueryTest, ProjectsPointsToTheScreen) {
    const struct {
        const char* name;
        // Switches the projection for the case. Each pass sets it anew, so the orthographic cases
        // at the end don't affect the earlier ones.
        int32_t orthographic;
        CVector point;
        // At depth 1 this is 16, where getOutcode gives 0 for the same point: projecting needs a
        // depth greater than the near one.
        int32_t outcode;
        // For x = 5, y = 3 at depth 10 in perspective: 320 + 320 x 5 / 10 = 480 and 240 - 240 x 4
        // / 10 = 144, with 4 being y times 4/3. In orthographic mode the view units are pixels:
        // 320 + 5 and 240 - 4.
        float sx;  // -1: left as it was
        float sy;
    } cases[] = {
        {"straight ahead lands on the centre", 0, {0.0f, 0.0f, 10.0f}, 0, 320.0f, 240.0f},
        {"up and right", 0, {5.0f, 3.0f, 10.0f}, 0, 480.0f, 144.0f},
        {"past the right side, still projected", 0, {20.0f, 0.0f, 10.0f}, 1, 960.0f, 240.0f},
        {"at the near depth", 0, {0.0f, 0.0f, 1.0f}, 16, -1.0f, -1.0f},
        {"orthographic", 1, {5.0f, 3.0f, 10.0f}, 0, 325.0f, 236.0f},
        {"orthographic past the right side", 1, {330.0f, 0.0f, 10.0f}, 1, -1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        CMini3D::orthographic = c.orthographic;
        SWorkVertex out{};
        // The marker -1 shows whether a position was written. A perspective point past a side
        // still gets one, while a near or an orthographic outside point does not.
        out.sx = -1.0f;
        out.sy = -1.0f;
        CMini3D::projectPoint(c.point, &out);
        EXPECT_EQ(out.outcode, c.outcode) << c.name;
        EXPECT_NEAR(out.z, c.point.z, kTolerance) << c.name;
        EXPECT_NEAR(out.sx, c.sx, kTolerance) << c.name;
        EXPECT_NEAR(out.sy, c.sy, kTolerance) << c.name;
    }
}

// The input is already in view space, so y is not multiplied by 4/3 again: 240 - 240 x 3 / 10 =
// 168, where the world point with the same numbers lands on 144.
TEST_F(ViewQueryTest, ProjectsViewPointsAgainstTheirOwnDepth) {
    SWorkVertex inside{};
    inside.x = 5.0f;
    inside.y = 3.0f;
    inside.z = 10.0f;
    CMini3D::projectViewPoint(&inside);
    EXPECT_EQ(inside.outcode, 0);
    EXPECT_NEAR(inside.invZ, 0.1f, kTolerance);
    EXPECT_NEAR(inside.sx, 480.0f, kTolerance);
    EXPECT_NEAR(inside.sy, 168.0f, kTolerance);
    SWorkVertex beside{};
    beside.x = 11.0f;
    beside.z = 10.0f;
    beside.sx = -1.0f;
    CMini3D::projectViewPoint(&beside);
    EXPECT_EQ(beside.outcode, 1);
    EXPECT_EQ(beside.sx, -1.0f) << "an outside point keeps its screen position";
    // At depth 0 there is nothing to divide by; the near code 16 must come back.
    SWorkVertex atEye{};
    CMini3D::projectViewPoint(&atEye);
    EXPECT_EQ(atEye.outcode, 16);
}

TEST_F(ViewQueryTest, ProjectionsLandOnTheDrawingPathsPixels) {
    // View x -5.25 and y 3.5 at depth 7 fall exactly on pixel edges (320 x -5.25 / 7 = -240,
    // 240 x 3.5 / 7 = 120); scaled by a rounded 1/7 instead they fall a hair short of them.
    const CVector points[] = {{-5.25f, 2.625f, 7.0f}, {-6.125f, 1.3125f, 7.0f}, {2.0f, -3.0f, 16.0f}};
    for (const CVector& point : points) {
        const float position[3] = {point.x, point.y, point.z};
        SWorkVertex drawn{};
        // The transform used for drawing gives the reference position. Its outcode has to be 0, or
        // there would be no screen position to compare with.
        CMini3D::transformVertex(position, &drawn);
        ASSERT_EQ(drawn.outcode, 0) << point.x;
        SWorkVertex projected{};
        CMini3D::projectPoint(point, &projected);
        EXPECT_EQ(projected.sx, drawn.sx) << point.x;
        EXPECT_EQ(projected.sy, drawn.sy) << point.x;
        SWorkVertex view{};
        // The view position the drawing path computed is fed back in, so any difference can only
        // come from the projection itself. The comparison is exact, as even a tiny one could move
        // a point to the next pixel.
        view.x = drawn.x;
        view.y = drawn.y;
        view.z = drawn.z;
        CMini3D::projectViewPoint(&view);
        EXPECT_EQ(view.sx, drawn.sx) << point.x;
        EXPECT_EQ(view.sy, drawn.sy) << point.x;
    }
    SWorkVertex edge{};
    CMini3D::projectPoint(points[0], &edge);
    // 320 - 240 and 240 - 120, exact in float.
    EXPECT_EQ(edge.sx, 80.0f);
    EXPECT_EQ(edge.sy, 120.0f);
}

TEST_F(ViewQueryTest, OrthographicSidesUseTheHalfSizes) {
    // Without perspective the limits are fixed at 320 and 240 whatever the depth, and a point
    // right on the edge is still inside.
    CMini3D::orthographic = 1;
    EXPECT_EQ(CMini3D::getOutcode(CVector{320.0f, 0.0f, 5.0f}), 0) << "on the right edge";
    EXPECT_EQ(CMini3D::getOutcode(CVector{321.0f, 0.0f, 5.0f}), 1);
    EXPECT_EQ(CMini3D::getOutcode(CVector{0.0f, -200.0f, 5.0f}), 8) << "view y -266.7 is below -240";
    EXPECT_EQ(CMini3D::getOutcode(CVector{0.0f, 0.0f, 0.5f}), 16) << "depth below 1";
}

TEST_F(ViewQueryTest, DepthNearCodeAndFog) {
    EXPECT_FLOAT_EQ(CMini3D::getViewDepth(CVector{3.0f, 2.0f, 10.0f}), 10.0f);
    // The near code compares with depth 0 and not with the near depth of 1: 0.01 already counts as
    // in front.
    EXPECT_EQ(CMini3D::getNearCode(CVector{0.0f, 0.0f, 0.0f}), 16);
    EXPECT_EQ(CMini3D::getNearCode(CVector{0.0f, 0.0f, 0.01f}), 0);
    EXPECT_EQ(CMini3D::getFogAmount(CVector{0.0f, 0.0f, 50.0f}), 0.0f);
    // Fog grows linearly from 100 to 200: (150 - 100) / 100 = 0.5. Nearer and farther depths are
    // held at 0 and 1.
    EXPECT_NEAR(CMini3D::getFogAmount(CVector{0.0f, 0.0f, 150.0f}), 0.5f, kTolerance);
    EXPECT_EQ(CMini3D::getFogAmount(CVector{0.0f, 0.0f, 250.0f}), 1.0f);
}

TEST_F(ViewQueryTest, ProjectedRadius) {
    const CVector close{0.0f, 0.0f, 0.5f};
    const CVector far{0.0f, 0.0f, 240.0f};
    EXPECT_EQ(CMini3D::projectRadius(1.0f, &close), 480.0f) << "closer than depth 1: the viewport height";
    EXPECT_FLOAT_EQ(CMini3D::projectRadius(1.0f, &far), 1.0f);
    // A null position stands for the model's origin. Model and camera both lie at zero here, so
    // its depth is 0 and the near case applies.
    EXPECT_EQ(CMini3D::projectRadius(1.0f, nullptr), 480.0f) << "the model origin lies at the eye";
    // Twice the zoom of SetUp, hence twice the radius.
    CMini3D::setZoom(36.0f);
    EXPECT_FLOAT_EQ(CMini3D::projectRadius(1.0f, &far), 2.0f) << "scales with the projection";
}

TEST_F(ViewQueryTest, SphereVisibility) {
    const struct {
        const char* name;
        CVector centre;
        float radius;
        int32_t visible;
        // The fogged test uses the larger radius, 1.5 x 4/3 being 2 and 1.5 x 1.414 being 2.121.
        // The sphere at x = 12.1 and depth 10 lies 2.1 past the side, so only the fogged test
        // still accepts it. In return that test rejects what lies wholly beyond the fog end: 210 -
        // 7.07 is above 200.
        int32_t visibleFogged;
    } cases[] = {
        // radius 1.5 is r 2 after projY; fogged radius 1.5 is 2.121.
        {"ahead", {0.0f, 0.0f, 10.0f}, 1.5f, 1, 1},
        {"centre behind the eye, reaching past it", {0.0f, 0.0f, -1.0f}, 1.5f, 1, 1},
        {"wholly behind the eye", {0.0f, 0.0f, -3.0f}, 1.5f, 0, 0},
        {"beside the right side", {12.1f, 0.0f, 10.0f}, 1.5f, 0, 1},
        {"touching the right side", {11.9f, 0.0f, 10.0f}, 1.5f, 1, 1},
        {"beyond the fog end", {0.0f, 0.0f, 210.0f}, 5.0f, 1, 0},
        {"reaching back into the fog", {0.0f, 0.0f, 210.0f}, 10.0f, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CMini3D::isSphereVisible(c.centre, c.radius), c.visible) << c.name;
        EXPECT_EQ(CMini3D::isSphereVisibleFogged(c.centre, c.radius), c.visibleFogged) << c.name;
    }
}

TEST_F(ViewQueryTest, BoxClipping) {
    const struct {
        const char* name;
        CVector min;
        CVector max;
        // 1 when part of the box may be visible and 0 when it lies wholly outside one plane.
        int32_t result;
        // For a box that is kept, the planes that need clipping; for a rejected one, the plane
        // that ruled it out. Crossing a side is not enough for a bit: x = -30 stays within the
        // guard band and gives 0, while x = -100 gives 2.
        int32_t mask;
        // This query ignores the fog end, so the box at depth 300 is accepted here though clipBox
        // rejects it.
        int32_t nearSidesResult;
    } cases[] = {
        {"inside the frustum", {-1.0f, -1.0f, 9.0f}, {1.0f, 1.0f, 11.0f}, 1, 0, 1},
        {"wholly behind the eye", {-1.0f, -1.0f, -10.0f}, {1.0f, 1.0f, -5.0f}, 0, 16, 0},
        {"beyond the fog end", {-1.0f, -1.0f, 300.0f}, {1.0f, 1.0f, 310.0f}, 0, 32, 1},
        {"across the near plane", {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 5.0f}, 1, 16, 1},
        {"across the left side, inside the guard band", {-30.0f, -1.0f, 9.0f}, {1.0f, 1.0f, 11.0f}, 1, 0, 1},
        {"across the left side, past the guard band", {-100.0f, -1.0f, 9.0f}, {1.0f, 1.0f, 11.0f}, 1, 2, 1},
        {"wholly left", {-100.0f, -1.0f, 9.0f}, {-20.0f, 1.0f, 11.0f}, 0, 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CMini3D::clipBox(c.min, c.max), c.result) << c.name;
        // The mask is read before clipBoxNearSides is called, because that call writes the same
        // mask.
        EXPECT_EQ(CMini3D::getClipMask(), c.mask) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(vyxnull::renderState().clipping, c.mask) << c.name << ": the back end clips the crossed planes";
        }
        EXPECT_EQ(CMini3D::clipBoxNearSides(c.min, c.max), c.nearSidesResult) << c.name;
        EXPECT_EQ(CMini3D::getClipMask() & 32, 0) << c.name << ": no fog-end plane";
    }
}

TEST_F(ViewQueryTest, ScreenPositionsBackToTheWorld) {
    CMini3D::setCameraPosition(CVector{5.0f, 0.0f, 0.0f});
    float out[3];
    // The first two values are the screen position and the third is the view depth at which to
    // place the point.
    const float screen[3] = {100.0f, 50.0f, 20.0f};
    CMini3D::unproject(screen, out);
    // View x = -220 * 20 / 320, view y = 190 * 20 / 240; world y undoes the 4/3.
    EXPECT_NEAR(out[0], 5.0f - 13.75f, kTolerance);
    EXPECT_NEAR(out[1], 11.875f, kTolerance);
    EXPECT_NEAR(out[2], 20.0f, kTolerance);
    // The same way back with the depth fixed at 1: the right edge is 1 unit from the axis, and the
    // camera's x of 5 makes it 6.
    CMini3D::screenToWorld(640.0f, 0.0f, out);
    EXPECT_NEAR(out[0], 6.0f, kTolerance) << "the right edge at depth 1";
    EXPECT_NEAR(out[1], 0.75f, kTolerance) << "the top edge at depth 1";
    EXPECT_NEAR(out[2], 1.0f, kTolerance);
    // The ray is a direction, so the camera position does not enter: (1, 0, 1) at the right edge
    // is scaled to length 1, about 0.707 each. The function also returns the array it filled.
    EXPECT_EQ(CMini3D::screenRay(out, 640.0f, 240.0f), out);
    EXPECT_NEAR(out[0], std::numbers::sqrt2_v<float> / 2.0f, kTolerance);
    EXPECT_NEAR(out[1], 0.0f, kTolerance);
    EXPECT_NEAR(out[2], std::numbers::sqrt2_v<float> / 2.0f, kTolerance);
}

TEST_F(ViewQueryTest, TurnedCameraAndModelDirections) {
    // A quarter turn swaps the axes, so a wrong sign or a transposed matrix shows at once:
    // straight ahead must become +x, and the view's right must become -z.
    CMini3D::setCameraAngles(CVector{0.0f, std::numbers::pi_v<float> / 2.0f, 0.0f});
    CMini3D::flushTransform();
    EXPECT_NEAR(CMini3D::getViewDepth(CVector{10.0f, 0.0f, 0.0f}), 10.0f, kTolerance) << "yaw +90 degrees faces +x";
    float out[3];
    const float ahead[3] = {0.0f, 0.0f, 1.0f};
    CMini3D::viewToWorldDirection(ahead, out);
    EXPECT_NEAR(out[0], 1.0f, kTolerance);
    EXPECT_NEAR(out[2], 0.0f, kTolerance);
    const float right[3] = {1.0f, 0.0f, 0.0f};
    // The model is not rotated, so its axes agree with the world's and the result depends on the
    // camera's turn alone.
    CMini3D::rotateToModel(right, out);
    EXPECT_NEAR(out[0], 0.0f, kTolerance);
    EXPECT_NEAR(out[2], -1.0f, kTolerance) << "facing +x, the view's right is the model's -z";
}

}  // namespace
