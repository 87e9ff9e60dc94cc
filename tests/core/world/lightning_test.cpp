// Lightning bolts: the flat quad turned to the camera, its random brightness and flips, and its
// life.
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "tests/core/effects/FireEffectsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class LightningTest : public FireEffectsFixture {
protected:
    CLightning& bolt(const CVector& start, const CVector& end, const float w0, const float w1) {
        fire.addLightningBolt(start, end, 0, w0, w1);
        return CFire::lightning[(CFire::lightningCursor + kMaxLightning - 1) % kMaxLightning];
    }
};

// The side axis is the unit of (camera to middle) x (start to end): a bolt up the y axis seen from
// +x lies across z; degenerate bolts and a camera on the middle give a zero axis, never NaN.
TEST_F(LightningTest, TheSideAxisFacesTheCamera) {
    struct Case {
        CVector start;
        CVector end;
        CVector camera;
        CVector side;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 10, 0}, {10, 5, 0}, {0, 0, -1}},
        {{0, 0, 0}, {0, 10, 0}, {-10, 5, 0}, {0, 0, 1}},
        {{0, 0, 0}, {10, 0, 0}, {5, 0, -10}, {0, 1, 0}},
        {{3, 3, 3}, {3, 3, 3}, {10, 5, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 10, 0}, {0, 5, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 10, 0}, {0, 20, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CMini3D::setCameraPosition(c.camera);
        CLightning& b = bolt(c.start, c.end, 1.0f, 0.5f);
        b.update();
        EXPECT_NEAR(b.side.x, c.side.x, 1e-5f);
        EXPECT_NEAR(b.side.y, c.side.y, 1e-5f);
        EXPECT_NEAR(b.side.z, c.side.z, 1e-5f);
        EXPECT_NEAR(b.middle.y, (c.start.y + c.end.y) * 0.5f, 1e-5f);
    }
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
}

// A bolt lives 0.5 to 1.0 seconds.
TEST_F(LightningTest, ABoltIsActiveForHalfASecondToASecond) {
    for (int32_t i = 0; i < 30; ++i) {
        CLightning& b = bolt(CVector{0, 0, 10}, CVector{0, 10, 10}, 1.0f, 1.0f);
        EXPECT_EQ(b.active, 1);
        int32_t frames = 0;
        while (b.active != 0 && frames < 100) {
            b.update();
            ++frames;
        }
        const float seconds = static_cast<float>(frames) * kStep;
        EXPECT_GE(seconds, 0.5f - 1e-4f);
        EXPECT_LE(seconds, 1.0f + kStep);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int32_t cursor = CFire::lightningCursor;
    fire.addLightningBolt(CVector{nan, 0, 0}, CVector{0, 1, 0}, 0, 1.0f, 1.0f);
    fire.addLightningBolt(CVector{0, 0, 0}, CVector{0, 1, 0}, 0, nan, 1.0f);
    EXPECT_EQ(CFire::lightningCursor, cursor) << "no bolt of numbers that are not finite";
}

// Drawn as one additive quad from the end (half-width w1) to the start (half-width w0) with
// LBOLT2's texture; each draw picks a grey level for alpha, red and green with blue full, and
// flips u and v by chance. Fog and blending are back afterwards.
TEST_F(LightningTest, DrawsOneQuadOfRandomBrightnessAndFlips) {
    CMini3D::setCameraPosition(CVector{10.0f, 5.0f, 0.0f});
    CLightning& b = bolt(CVector{0, 0, 0}, CVector{0, 10, 0}, 1.0f, 0.5f);
    b.update();
    bool flippedU = false;
    bool flippedV = false;
    bool plainU = false;
    uint32_t firstGrey = 0;
    bool greyChanged = false;
    for (int32_t draw = 0; draw < 40; ++draw) {
        vyxnull::clearCalls();
        b.render();
        ASSERT_EQ(vyxnull::lists().size(), 1u);
        const vyxnull::SListCall& list = vyxnull::lists()[0];
        ASSERT_EQ(list.name, "polyListD3DL");
        ASSERT_EQ(list.count, 4);
        ASSERT_EQ(list.triangles, 2);
        EXPECT_EQ(list.indices, (std::vector<uint16_t>{0, 3, 2, 0, 2, 1}));
        const SVertexD3DL v0 = list.vertex<SVertexD3DL>(0);
        const SVertexD3DL v1 = list.vertex<SVertexD3DL>(1);
        const SVertexD3DL v2 = list.vertex<SVertexD3DL>(2);
        const SVertexD3DL v3 = list.vertex<SVertexD3DL>(3);
        EXPECT_NEAR(v0.y, 10.0f, 1e-5f);
        EXPECT_NEAR(v0.z, -0.5f, 1e-5f);
        EXPECT_NEAR(v3.z, 0.5f, 1e-5f);
        EXPECT_NEAR(v1.y, 0.0f, 1e-5f);
        EXPECT_NEAR(v1.z - v2.z, -2.0f, 1e-5f) << "2 x w0 wide at the start";
        EXPECT_NEAR(v3.z - v0.z, 1.0f, 1e-5f) << "2 x w1 wide at the end";
        const uint32_t g = v0.color >> 24;
        EXPECT_GE(g, 1u);
        EXPECT_LE(g, 255u);
        EXPECT_EQ(v0.color, g << 24 | g << 16 | g << 8 | 0xFFu);
        EXPECT_EQ(v0.specular, 0u);
        flippedU = flippedU || v0.u == 1.0f;
        plainU = plainU || v0.u == 0.0f;
        flippedV = flippedV || v0.v == 1.0f;
        EXPECT_EQ(v2.u, 1.0f - v0.u);
        EXPECT_EQ(v1.v, 1.0f - v0.v);
        greyChanged = greyChanged || (draw > 0 && g != firstGrey);
        firstGrey = draw == 0 ? g : firstGrey;
    }
    EXPECT_TRUE(flippedU && plainU && flippedV);
    EXPECT_TRUE(greyChanged);
    EXPECT_EQ(CMini3D::destBlend, 0);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(CMini3D::fogEnabled, 1);
    CMini3D::fogEnabled = 0;
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
}

}  // namespace
