#include "tests/core/world/WorldGLFixture.h"
#include "TestModels.h"
#include "core/actors/actor.h"
#include "core/characters/character.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Shadows and spot lights drawn through the OpenGL back end, read back from the window.

namespace {

constexpr uint32_t kFloor = 0xFFC0C0C0u;
// The character stands in the middle of a 128-unit room, 10 units below the room's light.
const CVector kStand{64.0f, 6.0f, 64.0f};
// A floor point inside the character's shadow, and one well away from it.
const CVector kUnderneath{64.0f, 0.0f, 65.0f};
const CVector kBeside{84.0f, 0.0f, 64.0f};

// A 4-unit cube drawn through the set, each face with its own normal.
class BoxCharacter : public CCharacter {
public:
    BoxCharacter() {
        for (int32_t face = 0; face < 6; ++face) {
            const int32_t axis = face / 2;
            const float side = face % 2 == 0 ? 1.0f : -1.0f;
            for (int32_t corner = 0; corner < 4; ++corner) {
                float p[3];
                p[axis] = 2.0f * side;
                p[(axis + 1) % 3] = corner == 0 || corner == 3 ? -2.0f : 2.0f;
                p[(axis + 2) % 3] = corner < 2 ? -2.0f : 2.0f;
                SVertex& v = vertices[face * 4 + corner];
                v = SVertex{};
                v.x = p[0];
                v.y = p[1];
                v.z = p[2];
                (axis == 0 ? v.nx : axis == 1 ? v.ny : v.nz) = side;
            }
            // Clockwise on the screen seen from outside, as the game's models are wound.
            const uint16_t base = static_cast<uint16_t>(face * 4);
            const uint16_t first = static_cast<uint16_t>(base + (side > 0.0f ? 1 : 3));
            const uint16_t last = static_cast<uint16_t>(base + (side > 0.0f ? 3 : 1));
            const uint16_t quad[6] = {base, first, static_cast<uint16_t>(base + 2), base, static_cast<uint16_t>(base + 2),
                                      last};
            std::copy(quad, quad + 6, faces + face * 6);
        }
        position = kStand;
        box = {{-2.0f, -2.0f, -2.0f}, {2.0f, 2.0f, 2.0f}};
        updateBounds();
    }
    int32_t render() override {
        CMini3D::setModelPosition(position);
        gSet->renderMesh(nullptr, vertices, 24, faces, 12);
        return 1;
    }
    SVertex vertices[24];
    uint16_t faces[36];
};

class ShadowGLTest : public WorldGLTest {
protected:
    void SetUp() override {
        WorldGLTest::SetUp();
        levelwriter::SGridOptions options;
        options.rooms = 1;
        options.roomSize = 128.0f;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
        level.header.fogEnabled = 0;
        level.rooms[0].lightMap = "white.tga";
        loadLevel(level);
        addColourTexture("floor.tga", kFloor);
        addColourTexture("white.tga", 0xFFFFFFFFu);
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        addColourTexture("spot.tga", 0xFFFF0000u);
        gPortalSet.activeLightCount = 1;
        gPortalSet.activeLights[0] = 0;
        savedShadows = gameRenderShadows;
    }
    void TearDown() override {
        hero.unlinkFromWorld();
        gameRenderShadows = savedShadows;
        WorldGLTest::TearDown();
    }

    // The camera distance units beyond the character's bounding sphere, in front of it and a
    // little above, looking down at its feet.
    void placeCamera(const float distance) {
        const CVector away{0.0f, 0.3f, -0.953939f};
        const CVector eye = kStand + away * (distance + hero.boundRadius);
        CVector angles;
        directionToAngles(angles, CVector{64.0f, 0.0f, 66.0f} - eye);
        gSet->setViewRect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        gSet->setCamera(eye, CMatrix().setAngles(angles), 18.0f, nullptr);
    }

    std::vector<uint32_t> drawFrame(const int32_t shadows) {
        gameRenderShadows = shadows;
        CMini3D::beginScene();
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        gSet->render();
        CMini3D::endScene();
        CMini3D::present();
        return readWindowPixels(kWidth, kHeight);
    }

    // The frame's pixel showing a world point.
    uint32_t pixelAt(const std::vector<uint32_t>& picture, const CVector& point) {
        applyFrameView(*gSet);
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        SWorkVertex projected;
        CMini3D::projectPoint(point, &projected);
        const int32_t x = static_cast<int32_t>(projected.sx);
        const int32_t y = static_cast<int32_t>(projected.sy);
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << "the point is in view";
        if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) {
            return 0;
        }
        return picture[static_cast<size_t>(y) * kWidth + x];
    }

    static int32_t green(const uint32_t pixel) { return static_cast<int32_t>((pixel >> 8) & 0xFF); }

    BoxCharacter hero;
    int32_t savedShadows = 0;
};

TEST_F(ShadowGLTest, TheFloorIsDarkerUnderTheShadowWithinFiftyUnits) {
    gPortalSet.linkActor(&hero);
    struct Case {
        float distance;
        bool shadowed;
    };
    for (const Case c : {Case{25.0f, true}, Case{51.0f, false}}) {
        placeCamera(c.distance);
        const std::vector<uint32_t> plain = drawFrame(0);
        const std::vector<uint32_t> shadowed = drawFrame(1);
        const int32_t under = green(pixelAt(shadowed, kUnderneath));
        const int32_t underPlain = green(pixelAt(plain, kUnderneath));
        ASSERT_GT(underPlain, 16) << "the floor is lit";
        if (c.shadowed) {
            EXPECT_LT(under, underPlain - 16) << "the shadow darkens the floor under the character";
        } else {
            EXPECT_EQ(under, underPlain) << "no shadow beyond 50 units";
        }
        EXPECT_EQ(pixelAt(shadowed, kBeside), pixelAt(plain, kBeside)) << "beside the character the floor is as lit";
    }
}

TEST_F(ShadowGLTest, ASpotLightsTextureLandsWhereItsProjectorPoints) {
    placeCamera(25.0f);
    const std::vector<uint32_t> plain = drawFrame(0);
    gSet->update();
    gPortalSet.wantedRoomCount = 1;
    gPortalSet.wantedRooms[0] = 0;
    STextureRef spot{kTextureRefTag, 0, "spot.tga"};
    CVector down;
    directionToAngles(down, CVector{0.0f, -1.0f, 0.0f});
    // Spread 36: a cone of radius 10 on the floor 20 units below.
    gSet->addSpotLight(CVector{56.0f, 20.0f, 70.0f}, down, 36.0f, &spot, 1, nullptr);
    ASSERT_EQ(spotLightCount, 1);
    const std::vector<uint32_t> lit = drawFrame(0);
    const CVector aimed{56.0f, 0.0f, 70.0f};
    const CVector outside{80.0f, 0.0f, 70.0f};
    const uint32_t before = pixelAt(plain, aimed);
    const uint32_t after = pixelAt(lit, aimed);
    EXPECT_GT((after >> 16) & 0xFF, ((before >> 16) & 0xFF) + 32) << "red added where the spot light points";
    EXPECT_EQ(after & 0xFFFF, before & 0xFFFF) << "the red texture adds no green or blue";
    EXPECT_EQ(pixelAt(lit, outside), pixelAt(plain, outside)) << "outside the cone nothing changes";
}

}  // namespace
