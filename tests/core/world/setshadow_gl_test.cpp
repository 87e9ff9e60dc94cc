// Shadows and spot lights drawn through the OpenGL back end.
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

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Shadows and spot lights drawn through the OpenGL back end, read back from the window.

namespace {

constexpr uint32_t kFloor = 0xFFC0C0C0u;
// The character stands in the middle of a 128-unit room, 10 units below the room's light.
const CVector kStand{64.0f, 6.0f, 64.0f};
// A floor point inside the character's shadow, and one well away from it.
const CVector kUnderneath{64.0f, 0.0f, 65.0f};
const CVector kBeside{84.0f, 0.0f, 64.0f};

// A box drawn through the set, by default a 4-unit cube, each face with its own normal.
class BoxCharacter : public CCharacter {
public:
    BoxCharacter() {
        position = kStand;
        shape(CVector{2.0f, 2.0f, 2.0f});
    }
    // The box from -half to half about its position.
    void shape(const CVector& half) {
        const float extent[3] = {half.x, half.y, half.z};
        for (int32_t face = 0; face < 6; ++face) {
            const int32_t axis = face / 2;
            const float side = face % 2 == 0 ? 1.0f : -1.0f;
            for (int32_t corner = 0; corner < 4; ++corner) {
                float p[3];
                const int32_t second = (axis + 1) % 3;
                const int32_t third = (axis + 2) % 3;
                p[axis] = extent[axis] * side;
                p[second] = corner == 0 || corner == 3 ? -extent[second] : extent[second];
                p[third] = corner < 2 ? -extent[third] : extent[third];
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
        box = {{-half.x, -half.y, -half.z}, {half.x, half.y, half.z}};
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
    ASSERT_EQ(gSpotLightCount, 1);
    const std::vector<uint32_t> lit = drawFrame(0);
    const CVector aimed{56.0f, 0.0f, 70.0f};
    const CVector outside{80.0f, 0.0f, 70.0f};
    const uint32_t before = pixelAt(plain, aimed);
    const uint32_t after = pixelAt(lit, aimed);
    EXPECT_GT((after >> 16) & 0xFF, ((before >> 16) & 0xFF) + 32) << "red added where the spot light points";
    EXPECT_EQ(after & 0xFFFF, before & 0xFFFF) << "the red texture adds no green or blue";
    EXPECT_EQ(pixelAt(lit, outside), pixelAt(plain, outside)) << "outside the cone nothing changes";
}


// Two lights either side of a box that floats above the floor of a 128-unit room, drawn with the
// level's fog as the game draws it. Each casts its own shadow, on the floor on the side away from
// it; around the shadow the floor is as lit as without shadows, also when the caster's outline has
// changed since its last shadow (a character's next pose).
class TwoLightShadowGLTest : public WorldGLTest {
protected:
    static constexpr float kLightX[2] = {44.0f, 84.0f};
    static constexpr float kLightY = 12.0f;
    // The box's centre: its 4-unit cube spans y 2..6.
    static constexpr CVector kCaster{64.0f, 4.0f, 64.0f};

    void SetUp() override {
        WorldGLTest::SetUp();
        levelwriter::SGridOptions options;
        options.rooms = 1;
        options.roomSize = 128.0f;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
        level.rooms[0].lightMap = "white.tga";
        levelwriter::SLightDesc second = level.lights[0];
        second.name = "light001";
        level.lights.push_back(second);
        level.rooms[0].lights.push_back(1);
        for (int32_t i = 0; i < 2; ++i) {
            level.lights[i].position = {kLightX[i], kLightY, kCaster.z};
        }
        addParts(level);
        loadLevel(level);
        addColourTexture("floor.tga", kFloor);
        addColourTexture("white.tga", 0xFFFFFFFFu);
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        savedShadows = gameRenderShadows;
        gPortalSet.linkActor(&caster);
        // Above and in front of the box, looking down at the floor around it.
        const CVector eye{64.0f, 30.0f, 40.0f};
        CVector angles;
        directionToAngles(angles, CVector{64.0f, 0.0f, 66.0f} - eye);
        gSet->setViewRect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        gSet->setCamera(eye, CMatrix().setAngles(angles), 18.0f, nullptr);
    }
    void TearDown() override {
        caster.unlinkFromWorld();
        gameRenderShadows = savedShadows;
        WorldGLTest::TearDown();
    }

    virtual void addParts(levelwriter::SLevelDesc& level) { (void)level; }

    void placeCaster(const CVector& at) {
        caster.unlinkFromWorld();
        caster.setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        caster.updateBounds();
        gPortalSet.linkActor(&caster);
    }

    // A frame with only the light of the index among the lights that light actors.
    std::vector<uint32_t> drawFrame(const int32_t light, const int32_t shadows) {
        gPortalSet.activeLightCount = 1;
        gPortalSet.activeLights[0] = light;
        gameRenderShadows = shadows;
        CMini3D::beginScene();
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        gSet->render();
        CMini3D::endScene();
        CMini3D::present();
        return readWindowPixels(kWidth, kHeight);
    }

    // The pixel showing a floor point, or -1 off the frame.
    int64_t pixelAt(const std::vector<uint32_t>& picture, const float x, const float z) {
        return pixelOf(picture, CVector{x, 0.0f, z});
    }

    int64_t pixelOf(const std::vector<uint32_t>& picture, const CVector& point) {
        applyFrameView(*gSet);
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        SWorkVertex projected;
        CMini3D::projectPoint(point, &projected);
        const int32_t px = static_cast<int32_t>(projected.sx);
        const int32_t py = static_cast<int32_t>(projected.sy);
        if (px < 0 || px >= kWidth || py < 0 || py >= kHeight) {
            return -1;
        }
        return picture[static_cast<size_t>(py) * kWidth + px];
    }

    // Where the light throws the box's corners on the floor: x from, x to, z from, z to.
    static std::array<float, 4> shadowBounds(const int32_t light) {
        std::array<float, 4> bounds = {1.0e9f, -1.0e9f, 1.0e9f, -1.0e9f};
        const CVector from{kLightX[light], kLightY, kCaster.z};
        for (int32_t i = 0; i < 8; ++i) {
            const CVector corner = kCaster + CVector{(i & 1) != 0 ? 2.0f : -2.0f, (i & 2) != 0 ? 2.0f : -2.0f,
                                                     (i & 4) != 0 ? 2.0f : -2.0f};
            const float t = from.y / (from.y - corner.y);
            const CVector floor = from + (corner - from) * t;
            bounds = {std::min(bounds[0], floor.x), std::max(bounds[1], floor.x), std::min(bounds[2], floor.z),
                      std::max(bounds[3], floor.z)};
        }
        return bounds;
    }

    static int32_t green(const int64_t pixel) { return static_cast<int32_t>((pixel >> 8) & 0xFF); }

    BoxCharacter caster;
    int32_t savedShadows = 0;
};

TEST_F(TwoLightShadowGLTest, EachLightThrowsItsOwnShadowAwayFromItAndNothingOutsideIt) {
    std::vector<uint32_t> shadowed[2];
    for (int32_t light = 0; light < 2; ++light) {
        SCOPED_TRACE(light == 0 ? "the light at the west" : "the light at the east");
        // The last shadow was a tall post's.
        caster.shape(CVector{0.5f, 3.5f, 0.5f});
        placeCaster(kCaster);
        drawFrame(light, 1);
        caster.shape(CVector{2.0f, 2.0f, 2.0f});
        placeCaster(kCaster);
        const std::vector<uint32_t> plain = drawFrame(light, 0);
        shadowed[light] = drawFrame(light, 1);
        const std::array<float, 4> bounds = shadowBounds(light);
        const float awayX = (bounds[0] + bounds[1]) * 0.5f;
        // The middle of the shadow lies away from the light; the same distance toward it is lit.
        const float towardX = 2.0f * kCaster.x - awayX;
        ASSERT_GT(green(pixelAt(plain, awayX, kCaster.z)), 16) << "the floor is lit";
        EXPECT_LT(green(pixelAt(shadowed[light], awayX, kCaster.z)), green(pixelAt(plain, awayX, kCaster.z)) - 16)
            << "the floor is darker on the side away from the light";
        EXPECT_EQ(pixelAt(shadowed[light], towardX, kCaster.z), pixelAt(plain, towardX, kCaster.z))
            << "the floor toward the light is as lit";
        // Around the shadow, a unit and a half clear of the box's outline thrown on the floor.
        int32_t streaks = 0;
        int32_t looked = 0;
        for (float x = 30.0f; x <= 98.0f; x += 1.0f) {
            for (float z = 48.0f; z <= 92.0f; z += 1.0f) {
                const bool near = x > bounds[0] - 1.5f && x < bounds[1] + 1.5f && z > bounds[2] - 1.5f &&
                                  z < bounds[3] + 1.5f;
                const int64_t before = pixelAt(plain, x, z);
                if (near || before < 0) {
                    continue;
                }
                ++looked;
                streaks += pixelAt(shadowed[light], x, z) != before ? 1 : 0;
            }
        }
        EXPECT_GT(looked, 500);
        EXPECT_EQ(streaks, 0) << "floor points outside the shadow that are darkened";
    }
    EXPECT_NE(shadowed[0], shadowed[1]) << "the two lights throw different shadows";
}

// A wall beyond the box from the west light, its front turned away from that light (toward +x) and
// seen from the east.
class AwayWallShadowGLTest : public TwoLightShadowGLTest {
protected:
    static constexpr float kWallX = 70.0f;

    void addParts(levelwriter::SLevelDesc& level) override {
        levelwriter::SRenderPartDesc part;
        part.material = 0;
        part.name = "wall";
        part.box = {{kWallX, 0.0f, 50.0f}, {kWallX, 10.0f, 78.0f}};
        part.packet.vertexBytes = modelwriter::plainVertexBytes({{kWallX, 10.0f, 50.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                                                {kWallX, 10.0f, 78.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
                                                                {kWallX, 0.0f, 78.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f},
                                                                {kWallX, 0.0f, 50.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}});
        // Clockwise on the screen seen from +x.
        part.packet.faces = {{0, 1, 2}, {0, 2, 3}};
        level.rooms[0].renderParts.push_back(part);
    }
};

TEST_F(AwayWallShadowGLTest, AFaceTurnedAwayFromTheLightIsNotDarkened) {
    placeCaster(kCaster);
    const CVector eye{100.0f, 20.0f, 64.0f};
    const CVector onWall{kWallX, 3.0f, 64.0f};
    CVector angles;
    directionToAngles(angles, onWall - eye);
    gSet->setCamera(eye, CMatrix().setAngles(angles), 18.0f, nullptr);
    const std::vector<uint32_t> plain = drawFrame(0, 0);
    const std::vector<uint32_t> shadowed = drawFrame(0, 1);
    ASSERT_GT(green(pixelOf(plain, onWall)), 16) << "the wall is lit";
    // The light's rays through the box reach the wall there, from behind.
    EXPECT_EQ(pixelOf(shadowed, onWall), pixelOf(plain, onWall)) << "the wall's front is not darkened";
}

// A character whose draw answers that it drew, though nothing reaches the 3D layer (as the heroine
// answers when her box is out of the light's view).
class UnseenCharacter : public BoxCharacter {
public:
    int32_t render() override { return 1; }
};

TEST_F(TwoLightShadowGLTest, ACharacterThatDrawsNothingIntoItsSilhouetteIsNotProjected) {
    UnseenCharacter unseen;
    unseen.setPositionAndOrientation(kCaster, CVector{0.0f, 0.0f, 0.0f});
    unseen.updateBounds();
    placeCaster(kCaster);
    drawFrame(0, 0);
    CRoom& room = *gPortalSet.rooms[0];
    struct Case {
        CBraskActor* actor;
        int32_t holdFrames;
    };
    for (const Case c : {Case{&caster, 3}, Case{&unseen, 0}}) {
        room.holdFrames = 0;
        gSet->renderShadow(c.actor, &gPortalSet.lights[0]);
        EXPECT_EQ(room.holdFrames, c.holdFrames) << (c.holdFrames != 0 ? "the shadow is projected onto the room"
                                                                        : "nothing is projected");
    }
}

}  // namespace
