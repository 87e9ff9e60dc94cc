// Mirrors and the water reflection drawn through the OpenGL back end.
#include "core/actors/mission.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "tests/core/world/MirrorScene.h"
#include "tests/core/world/WorldGLFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// Mirrors and the water reflection drawn through the OpenGL back end and read back.

namespace {

using namespace mirrorscene;

constexpr uint32_t kBackground = 0xFF202020u;
constexpr float kQuarterTurn = 1.5707964f;

uint32_t rgb(const uint32_t colour) {
    return colour & 0xFFFFFFu;
}

class MirrorGLTest : public WorldGLTest {
protected:
    void SetUp() override {
        WorldGLTest::SetUp();
        savedReflection = reflectionFlag;
        savedLevel = gWater->level;
    }
    void TearDown() override {
        reflectionFlag = savedReflection;
        gWater->level = savedLevel;
        gMission.setCurrentSetName("");
        WorldGLTest::TearDown();
    }
    void load(const levelwriter::SLevelDesc& level = room()) {
        loadLevel(level);
        addTextures();
    }
    // A frame cleared to kBackground from a point looking along a heading, with the pass drawn
    // where the world pass draws its mirrors.
    static std::vector<uint32_t> drawFrom(const CVector& at, const float yaw, const std::function<void()>& pass) {
        beginView(at, yaw, kWidth, kHeight);
        CMini3D::setARGB(kBackground);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        pass();
        CMini3D::endScene();
        CMini3D::present();
        return readWindowPixels(kWidth, kHeight);
    }
    // The texture on stage 0 stretched over the whole frame.
    static std::vector<uint32_t> showStageTexture() {
        CMini3D::disableFog();
        CMini3D::disableAlphaBlend();
        const float w = static_cast<float>(kWidth);
        const float h = static_cast<float>(kHeight);
        SVertexD3DTL quad[4] = {
            {0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0u, 0.0f, 0.0f},
            {w, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0u, 1.0f, 0.0f},
            {w, h, 1.0f, 1.0f, 0xFFFFFFFFu, 0u, 1.0f, 1.0f},
            {0.0f, h, 1.0f, 1.0f, 0xFFFFFFFFu, 0u, 0.0f, 1.0f},
        };
        uint16_t faces[12] = {0, 1, 2, 0, 2, 3, 2, 1, 0, 3, 2, 0};
        CMini3D::clear(kClearDepth);
        CMini3D::polyList(quad, 4, faces, 4);
        CMini3D::endScene();
        CMini3D::present();
        return readWindowPixels(kWidth, kHeight);
    }

    int32_t savedReflection = 0;
    float savedLevel = 0.0f;
};

uint32_t at(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
    return picture[static_cast<size_t>(y) * kWidth + x];
}

// From (16, 16, 32) the pane (x 56, 16 x 16, centred ahead) covers about x 26..38, y 18..30 of
// the 64 x 48 frame; the actor stands at x 46, between the camera and the pane.
TEST_F(MirrorGLTest, APaneShowsTheActorInFrontOfItAndNothingOutsideItsOutline) {
    load();
    TestMirror mirror;
    TestBoard board(CVector{46.0f, 16.0f, 32.0f});
    bool drawn = false;
    const std::vector<uint32_t> picture =
        drawFrom(CVector{16.0f, 16.0f, 32.0f}, kQuarterTurn, [&] { drawn = gSet->renderMirror(&mirror); });
    ASSERT_TRUE(drawn);
    EXPECT_EQ(at(picture, 32, 24), rgb(kActorColour)) << "the actor, mirrored";
    EXPECT_EQ(at(picture, 27, 24), rgb(kWestColour)) << "the far wall behind the actor, seen in the glass";
    int32_t actor = 0;
    int32_t east = 0;
    int32_t outside = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t pixel = at(picture, x, y);
            actor += pixel == rgb(kActorColour) ? 1 : 0;
            east += pixel == rgb(kEastColour) ? 1 : 0;
            if ((x <= 24 || x >= 40 || y <= 16 || y >= 32) && pixel != rgb(kBackground)) {
                ++outside;
            }
        }
    }
    EXPECT_GT(actor, 20);
    EXPECT_EQ(east, 0) << "the wall behind the glass faces away from the mirrored camera";
    EXPECT_EQ(outside, 0) << "pixels drawn outside the pane";
}

TEST_F(MirrorGLTest, NothingShowsFromBehindThePaneOrInItsPlane) {
    load();
    TestBoard board(CVector{46.0f, 16.0f, 32.0f});
    struct Case {
        const char* what;
        CVector camera;
        float yaw;
    };
    for (const Case& c : {Case{"behind", {62.0f, 16.0f, 32.0f}, -kQuarterTurn},
                          Case{"in its plane", {56.0f, 16.0f, 4.0f}, 0.0f}}) {
        TestMirror mirror;
        // Exactly turned to face -x, so that the plane test meets an exact zero.
        const float facing[9] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        std::memcpy(mirror.rotation.m, facing, sizeof(facing));
        bool drawn = true;
        const std::vector<uint32_t> picture = drawFrom(c.camera, c.yaw, [&] { drawn = gSet->renderMirror(&mirror); });
        EXPECT_FALSE(drawn) << c.what;
        int32_t other = 0;
        for (const uint32_t pixel : picture) {
            other += pixel != rgb(kBackground) ? 1 : 0;
        }
        EXPECT_EQ(other, 0) << c.what;
    }
}

// Quality 1 leaves only the fog colour (and the volumetric fog, none in this level); quality 2
// adds the rooms.
TEST_F(MirrorGLTest, TheWaterReflectionAtQualityOneHoldsOnlyTheFogColour) {
    levelwriter::SLevelDesc level = room();
    level.header.fogEnabled = 1;
    level.header.fogColour = {40, 80, 200};
    level.header.fogNear = 200.0f;
    level.header.fogFar = 400.0f;
    load(level);
    gWater->level = 4.0f;
    gMission.setCurrentSetName("LA_SWAMP");
    TestBoard board(CVector{46.0f, 16.0f, 32.0f});
    const uint32_t fog = 0x2850C8u;
    for (const int32_t quality : {1, 2}) {
        reflectionFlag = quality;
        drawFrom(CVector{16.0f, 16.0f, 32.0f}, kQuarterTurn, [] {
            gSet->getVisibleActors();
            gSet->renderWaterReflection();
        });
        beginView(CVector{16.0f, 16.0f, 32.0f}, kQuarterTurn, kWidth, kHeight);
        gSet->renderWaterReflection();
        const std::vector<uint32_t> picture = showStageTexture();
        int32_t fogged = 0;
        int32_t wall = 0;
        int32_t actor = 0;
        for (const uint32_t pixel : picture) {
            fogged += pixel == fog ? 1 : 0;
            // The swamp's own fog range tints both a little.
            wall += (pixel >> 16) < 0x20 && (pixel & 0xFF) > 0x80 && pixel != fog ? 1 : 0;
            actor += (pixel >> 16) > 0x80 ? 1 : 0;
        }
        if (quality == 1) {
            EXPECT_EQ(fogged, kWidth * kHeight);
        } else {
            EXPECT_GT(wall, 0) << "the rooms are in the texture";
            EXPECT_GT(actor, 0) << "and in the swamp the actors";
        }
    }
}

}  // namespace
