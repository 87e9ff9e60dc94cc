/*
 * Runs the world renderer against the null renderer, which logs the calls and vertex lists it
 * gets, and checks their order, their colours and the state left behind. The fixture binds that
 * renderer, writes a generated level to a temporary folder, loads it, then adds the textures and
 * aims the camera. A test clears the log just before the call it is about and reads the log
 * straight afterwards, so setup calls don't count. The set, the portal set, the 3D layer and many
 * switches are globals shared between tests, so the teardown has to put back what a test changed.
 */
#include "LevelFixture.h"
#include "Mini3DDefaults.h"
#include "TestFrame.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actor.h"
#include "core/game.h"
#include "core/portal.h"
#include "core/portalDrawLinks.h"
#include "core/portrender.h"
#include "core/set.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// Calls whose name starts with one of the prefixes, in order.
std::vector<std::string> callsNamed(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& call : vyxnull::calls()) {
        for (const std::string& prefix : prefixes) {
            // Searching backwards from position 0 can only match at the very start, so this is a
            // starts-with test.
            if (call.rfind(prefix, 0) == 0) {
                out.push_back(call);
                // One match is enough: without the break, a call that fits two prefixes would be
                // listed twice.
                break;
            }
        }
    }
    return out;
}

// Gives the position of the first call at or after `from` that starts with the prefix, or -1. As
// -1 is below any real position, a chain of "later than" checks also fails when the later call is
// missing, provided the first link is checked against 0.
int32_t indexOf(const std::vector<std::string>& calls, const std::string& prefix, int32_t from = 0) {
    for (int32_t i = from; i < static_cast<int32_t>(calls.size()); ++i) {
        if (calls[static_cast<size_t>(i)].rfind(prefix, 0) == 0) {
            return i;
        }
    }
    return -1;
}

// Two rooms side by side along x (room 0 at x 0..64, room 1 at 64..128); the camera stands in room 0
// looking along +x through the doorway.
class WorldRenderTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        // The mode has the same 64 by 48 size as the view rectangle set in lookEast.
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        initScratchMemory();
        // Kept because tests overwrite both globals; the teardown writes them back.
        savedStep = gGame->frameStep;
        savedBrightness = gameBrightness;
        bumpMapFlag = 0;
    }
    void TearDown() override {
        // The sky test fills in these names and the moon's index; left set, they would carry over
        // into the next test.
        for (STextureRef& sky : skyTextures) {
            sky.name[0] = '\0';
            sky.index = 0;
        }
        moonTexture.index = 0;
        gGame->frameStep = savedStep;
        gGame->viewMode = 0;
        gameBrightness = savedBrightness;
        bumpMapFlag = 0;
        debugRoomView = 0;
        // The fog test points this at a vector local to its body, which is gone by the time the
        // teardown runs, so the pointer is dropped before the set and the level are taken down.
        fogParticles = nullptr;
        gSet->reset();
        freeScratchMemory();
        LevelTest::TearDown();
        // Comes after the base teardown, so the level and the texture cache are released while the
        // renderer is still bound.
        resetRendererBinding();
        restoreLayerDefaults();
    }

    static levelwriter::SLevelDesc twoRooms() { return grid(2); }

    // The level load empties the texture cache, so the textures go in afterwards.
    void load(const levelwriter::SLevelDesc& level) {
        loadLevel(level);
        addColourTexture("floor.tga", 0xFF808080u);
        addColourTexture("bump.tga", 0xFF8080FFu);
        for (int32_t i = 0; i < 5; ++i) {
            addColourTexture("sky" + std::to_string(i) + ".tif", 0xFF0000FFu);
        }
        addColourTexture("moonface.tif", 0xFFFFFFFFu);
        addColourTexture("VOLFOG.TIF", 0xFFFFFFFFu);
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        // The names come from the renderer's own table, so the aura drawing finds a texture for
        // each entry.
        for (int32_t i = 0; i < 16; ++i) {
            addColourTexture(auraTextures[i].name, 0xFF00FF00u);
        }
    }

    // Angles of zero look along +z; a turn of pi/2 about y points the view along +x, at room 1.
    // The default eye has x 32, the middle of room 0.
    void lookEast(const CVector& from = CVector{32.0f, 16.0f, 32.0f}) {
        gSet->setViewRect(0.0f, 0.0f, 64.0f, 48.0f);
        gSet->setCamera(from, CMatrix().setAngles(CVector{0.0f, 1.5707964f, 0.0f}), 1.0f, nullptr);
    }

    float savedStep = 0.0f;
    float savedBrightness = 0.0f;
};

TEST_F(WorldRenderTest, WorldPassRunsInOrderAndRestoresTheState) {
    levelwriter::SLevelDesc level = twoRooms();
    // As fractions of 255 these are 0.2, 0.4 and 0.6, the numbers expected in the setFog call
    // below.
    level.header.fogColour = {51, 102, 153};
    level.header.fogNear = 20.0f;
    level.header.fogFar = 300.0f;
    load(level);
    lookEast();
    vyxnull::clearCalls();
    gSet->render();

    const std::vector<std::string> calls = vyxnull::calls();
    // Each position is compared with the one before it, so only this first one needs its own check
    // for -1.
    const int32_t begin = indexOf(calls, "beginScene");
    const int32_t fog = indexOf(calls, "setFog 0.2 0.4 0.6 20 300");
    const int32_t depth = indexOf(calls, "clear 2");
    // The space at the end matters: without it the prefix would also match polyListD3DTL, the
    // brightness quad.
    const int32_t rooms = indexOf(calls, "polyList ");
    const int32_t brightness = indexOf(calls, "polyListD3DTL");
    ASSERT_GE(begin, 0);
    EXPECT_GT(fog, begin) << "the set's fog goes to the 3D layer after the scene begins";
    EXPECT_GT(depth, fog) << "no mirror: the depth buffer is cleared";
    EXPECT_GT(rooms, depth);
    EXPECT_GT(brightness, rooms) << "the brightness pass comes last";
    // Searching on from just past the first hit shows that the brightness quad is drawn only once.
    EXPECT_EQ(indexOf(calls, "polyListD3DTL", brightness + 1), -1);
    EXPECT_EQ(gPortalSet.roomSeen[0], 1);
    EXPECT_EQ(gPortalSet.roomSeen[1], 1);
    EXPECT_EQ(gPortalSet.statPartsDrawn, 2);

    // The blend state is checked twice, in the 3D layer's own variables and in what reached the
    // renderer, because agreement in one does not prove the other was reset.
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(CMini3D::destBlend, 0);
    EXPECT_EQ(multiTextureBlendMode, 0);
    EXPECT_EQ(vyxnull::renderState().multiTextureBlend, 0);
    EXPECT_EQ(vyxnull::renderState().destBlend, 0);
    EXPECT_EQ(CMini3D::fogEnabled, 0) << "the world pass ends with fog off";
}

TEST_F(WorldRenderTest, BrightnessPassAddsUpTo63PerChannel) {
    load(twoRooms());
    lookEast();
    struct Case {
        float brightness;
        uint32_t colour;
    };
    // The channel value is brightness times 63, cut to a whole number: 0.5 gives 31.5, so 31 or
    // 0x1F. Brightness is first limited to 0..1, so 7.0 gives the same 0x3F as 1.0 and -2.0 the
    // same black as 0. Alpha stays 0xFF throughout.
    for (const Case& c : {Case{0.0f, 0xFF000000u}, Case{1.0f, 0xFF3F3F3Fu}, Case{0.5f, 0xFF1F1F1Fu},
                          Case{7.0f, 0xFF3F3F3Fu}, Case{-2.0f, 0xFF000000u}}) {
        gameBrightness = c.brightness;
        vyxnull::clearCalls();
        gSet->renderBrightnessPass();
        ASSERT_FALSE(vyxnull::lists().empty());
        const vyxnull::SListCall& quad = vyxnull::lists().back();
        EXPECT_EQ(quad.name, "polyListD3DTL");
        for (int32_t v = 0; v < 4; ++v) {
            EXPECT_EQ(quad.vertex<SVertexD3DTL>(v).color, c.colour) << c.brightness;
        }
        // Vertex 2 lies on the right edge, so the quad reaches across the whole screen and not
        // just the view rectangle.
        EXPECT_EQ(quad.vertex<SVertexD3DTL>(2).sx, static_cast<float>(screenWidth));
        // The list must match exactly: the blend goes on once and off once for each pass.
        EXPECT_THAT(callsNamed({"setDestBlend"}), ElementsAre("setDestBlend 1", "setDestBlend 0"));
        EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    }
}


// Room 0 gets a second floor part drawn without the room texture (0x2000) and one of material -1;
// room 1 is seen only through a narrow window in the wall between the rooms.
levelwriter::SLevelDesc partsLevel() {
    levelwriter::SGridOptions options;
    options.rooms = 2;
    levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
    // Copied while part 0 still has its original material; the switch to the bumped one comes
    // further down, so this copy stays unbumped.
    levelwriter::SRenderPartDesc plain = level.rooms[0].renderParts[0];
    plain.flags = kPartNoLightMap;
    level.rooms[0].renderParts.push_back(plain);
    levelwriter::SRenderPartDesc none = level.rooms[0].renderParts[0];
    none.material = -1;
    level.rooms[0].renderParts.push_back(none);
    modelwriter::SMaterialDesc bumped;
    bumped.baseTexture = "floor.tga";
    bumped.bumpTexture = "bump.tga";
    level.materials.push_back(bumped);
    // Index 1 is the material just pushed, as the generated level brings one of its own at index
    // 0.
    level.rooms[0].renderParts[0].material = 1;
    // Every doorway record gets the same opening at x 64: y 8..24 and z 28..36, centred on the
    // camera's line of sight.
    for (levelwriter::SDoorwayDesc& doorway : level.doorways) {
        doorway.polygon = {{64.0f, 8.0f, 28.0f}, {64.0f, 24.0f, 28.0f}, {64.0f, 24.0f, 36.0f}, {64.0f, 8.0f, 36.0f}};
    }
    // Room 1's parts, relative to its origin: a column in front of the window and one in the far
    // corner, beside the window's side planes.
    levelwriter::SRenderPartDesc inside = level.rooms[1].renderParts[0];
    levelwriter::SRenderPartDesc beside = inside;
    const levelwriter::Vec3 origin = level.rooms[1].origin;
    const auto relative = [&](levelwriter::Vec3 a, levelwriter::Vec3 b) {
        return levelwriter::SBox{{a[0] - origin[0], a[1] - origin[1], a[2] - origin[2]},
                                 {b[0] - origin[0], b[1] - origin[1], b[2] - origin[2]}};
    };
    // Seen from x 32, the window is 32 away and this column 68, so the opening widens by 68 / 32
    // to about z 23.5..40.5 there. The column at z 30..34 is inside it; the other one, at z 2..6,
    // is outside and must be culled.
    inside.box = relative({100.0f, 12.0f, 30.0f}, {104.0f, 20.0f, 34.0f});
    beside.box = relative({100.0f, 12.0f, 2.0f}, {104.0f, 20.0f, 6.0f});
    level.rooms[1].renderParts = {inside, beside};
    return level;
}

TEST_F(WorldRenderTest, PartsTakeTheirBlendModesAndTheDoorwayCullsBesideIt) {
    load(partsLevel());
    lookEast();
    struct Case {
        int32_t bump;
        std::vector<std::string> calls;
    };
    // Both lists hold four draws, three in room 0 and one in room 1. With bump mapping on, the
    // bumped part takes mode 17 instead of 9 and no lighting switches are expected. Each room ends
    // by setting the blend mode back to 0.
    const std::vector<Case> cases = {
        {0,
         {// room 0: the bumped material, lighting off around each lit part
          "enableLighting 0", "setMultiTextureBlend 9", "polyList", "enableLighting 1",
          // the part without the room texture
          "setMultiTextureBlend 0", "polyList",
          // material -1: no texture, drawn lit by the room texture
          "enableLighting 0", "setMultiTextureBlend 9", "polyList", "enableLighting 1", "setMultiTextureBlend 0",
          // room 1: only the part in front of the window
          "enableLighting 0", "setMultiTextureBlend 9", "polyList", "enableLighting 1", "setMultiTextureBlend 0"}},
        {1,
         {"setMultiTextureBlend 17", "polyList", "setMultiTextureBlend 0", "polyList", "setMultiTextureBlend 9",
          "polyList", "setMultiTextureBlend 0", "setMultiTextureBlend 9", "polyList", "setMultiTextureBlend 0"}},
    };
    for (const Case& c : cases) {
        bumpMapFlag = c.bump;
        // renderRooms is called directly here, so the visible rooms, the camera and the viewpoint
        // have to be set up by hand first.
        gPortalSet.findVisibleRooms(&gSet->listenerPoint);
        CMini3D::setCameraPosition(gSet->cameraPosition);
        CMini3D::setCameraMatrix(gSet->cameraOrientation);
        CMini3D::setViewport(0.0f, 0.0f, 64.0f, 48.0f);
        gPortalSet.setViewpoint(&gSet->cameraPosition);
        // Checked before drawing, so that the corner part's absence can't simply come from room 1
        // not being visible.
        ASSERT_EQ(gPortalSet.visibleRoomCount, 2);
        ASSERT_EQ(gPortalSet.rooms[1]->clipDoorway, 0);
        vyxnull::clearCalls();
        gPortalSet.renderRooms();
        std::vector<std::string> seen;
        for (std::string call : callsNamed({"enableLighting", "setMultiTextureBlend", "polyList "})) {
            // The arguments of a draw are cut off, since only its place among the state changes is
            // compared.
            seen.push_back(call.rfind("polyList", 0) == 0 ? "polyList" : call);
        }
        EXPECT_EQ(seen, c.calls) << "bump " << c.bump;
        EXPECT_EQ(gPortalSet.statPartsDrawn, 4);
        EXPECT_EQ(gPortalSet.rooms[1]->holdFrames, 3);
        EXPECT_GT(gPortalSet.statTriangles, 0);
        if (c.bump != 0) {
            EXPECT_FLOAT_EQ(CMini3D::alpha, bumpStrength) << "the bump strength is the opacity";
        }
        EXPECT_EQ(vyxnull::renderState().textureClamp[0], 0);
    }
}

TEST_F(WorldRenderTest, DebugRoomViewDrawsCollisionTintedPerRoom) {
    load(twoRooms());
    lookEast();
    CMini3D::setCameraPosition(gSet->cameraPosition);
    CMini3D::setCameraMatrix(gSet->cameraOrientation);
    gPortalSet.setViewpoint(&gSet->cameraPosition);
    // A grey that neither room's tint equals, so the log shows clearly when the old colour comes
    // back.
    CMini3D::setLightColor(0.5f, 0.5f, 0.5f, 0);
    debugRoomView = 2;
    vyxnull::clearCalls();
    gPortalSet.renderRooms();
    EXPECT_EQ(gPortalSet.statPartsDrawn, 0) << "no render part is drawn";
    // Room 0: (0, 45, 110) / 255; room 1: (35, 90, 165 & 127 = 37) / 255; each time the previous
    // colour comes back.
    EXPECT_THAT(callsNamed({"setLightColor"}),
                ElementsAre("setLightColor 0 0.176471 0.431373 0", "setLightColor 0.5 0.5 0.5 0",
                            "setLightColor 0.137255 0.352941 0.145098 0", "setLightColor 0.5 0.5 0.5 0"));
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    CMini3D::getLightColor(&r, &g, &b, 0);
    EXPECT_FLOAT_EQ(r, 0.5f) << "the light's colour is given back";
    EXPECT_FALSE(callsNamed({"polyList "}).empty());
}

TEST_F(WorldRenderTest, AuraFramesAdvanceTenASecondThroughFourteen) {
    load(twoRooms());
    lookEast();
    // At ten frames a second, a step of 0.1 moves the animation on by one frame per renderRooms
    // call. Starting from 0, the first call shows frame 1, the fourteenth frame 14, the fifteenth
    // wraps to 0 and the sixteenth is back at 1.
    gGame->frameStep = 0.1f;
    auraAnimation = 0.0f;
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 16; ++i) {
        gPortalSet.renderRooms();
        frames.push_back(currentAuraFrame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1}));
}

TEST_F(WorldRenderTest, SkyShowsOnlyWhileAnOutdoorRoomIsVisible) {
    for (int32_t outdoors : {0, 1}) {
        levelwriter::SLevelDesc level = twoRooms();
        // The camera stands in room 0, so the sky has to appear because an outdoor room is in
        // view, not because the camera is in one.
        level.rooms[1].outdoors = outdoors;
        load(level);
        for (int32_t i = 0; i < 5; ++i) {
            std::snprintf(skyTextures[i].name, sizeof(skyTextures[i].name), "sky%d.tif", i);
            // The level load has emptied the texture cache, so an index kept from the first round
            // would no longer be valid in the second.
            skyTextures[i].index = 0;
        }
        moonTexture.index = 0;
        lookEast();
        vyxnull::clearCalls();
        gSet->renderWorldPass();
        int32_t skyQuads = 0;
        int32_t moons = 0;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            if (list.name == "polyListD3DL" && list.count == 4) {
                // Sky and moon quads share a list type and a vertex count, so their colour tells
                // them apart: opaque dark grey for the five sky sides, half-transparent white for
                // the moon.
                skyQuads += list.vertex<SVertexD3DL>(0).color == 0xFF3F3F3Fu ? 1 : 0;
                moons += list.vertex<SVertexD3DL>(0).color == 0x7FFFFFFFu ? 1 : 0;
            }
        }
        EXPECT_EQ(skyQuads, outdoors != 0 ? 5 : 0);
        EXPECT_EQ(moons, outdoors != 0 ? 1 : 0);
        EXPECT_EQ(CMini3D::destBlend, 0);
    }
}

TEST_F(WorldRenderTest, FogParticleAlphaPeaksHalfwayToTheFogEnd) {
    levelwriter::SLevelDesc level = twoRooms();
    level.header.volumetricFog = 1;
    level.header.fogParticleDensity = 100.0f;
    level.header.fogFar = 100.0f;
    load(level);
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setCameraAngles(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setFog(0, 0, 0, 0.0f, 100.0f);
    // Turned off so that the fog batch is the only list recorded, and turned on again right after
    // the draw: a failing ASSERT returns at once and would otherwise leave it off for later tests.
    starsEnabled = 0;
    // With the camera at the origin looking along +z and the fog ending at 100, these lie halfway,
    // a quarter of the way, at the eye, at the fog end and behind.
    std::vector<CVector> particles = {{0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 25.0f}, {0.0f, 0.0f, 0.0f},
                                      {0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, -50.0f}};
    fogParticles = particles.data();
    gPortalSet.fogParticleCount = static_cast<int32_t>(particles.size());
    gPortalSet.volumetricFogOff = 0;
    vyxnull::clearCalls();
    gPortalSet.renderVolumetricFog();
    starsEnabled = 1;
    ASSERT_EQ(vyxnull::lists().size(), 1u) << "one batch";
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    // Two particles are left, with four vertices each, so the second one starts at vertex 4.
    ASSERT_EQ(list.count, 8) << "the camera's own point, the fog end and the one behind are skipped";
    EXPECT_EQ(list.vertex<SVertexD3DL>(0).color, 0x64FFFFFFu) << "halfway: the full density";
    // A quarter of the way is half the distance to the peak, so the alpha is half the density of
    // 100: 50, or 0x32.
    EXPECT_EQ(list.vertex<SVertexD3DL>(4).color, 0x32FFFFFFu);
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
}

TEST_F(WorldRenderTest, GlowVerticesFadeFromTheCentreToTheRadius) {
    levelwriter::SLevelDesc level = twoRooms();
    // Room 0's floor as pre-lit vertices, so the glow builds its own.
    modelwriter::SPacketDesc& packet = level.rooms[0].renderParts[0].packet;
    packet.vertexType = kPacketPrelit;
    std::string bytes;
    // Distances from the glow's centre at (32, 0.5, 32) are 0, 10, 20 and 5, against a radius of
    // 10.
    const float corners[4][3] = {{32.0f, 0.5f, 32.0f}, {42.0f, 0.5f, 32.0f}, {52.0f, 0.5f, 32.0f}, {32.0f, 0.5f, 37.0f}};
    for (const auto& c : corners) {
        SVertexD3DL v{c[0], c[1], c[2], 0u, 0xFFFFFFFFu, 0u, 0.5f, 0.5f};
        bytes.append(reinterpret_cast<const char*>(&v), sizeof(v));
    }
    packet.vertexBytes = bytes;
    packet.faces = {{0, 1, 2}, {0, 2, 3}};
    packet.dataSize = -1;
    packet.vertexCount = -1;
    packet.faceCount = -1;
    // Drops any other parts of the room, so the glow has just this floor to work on there.
    level.rooms[0].renderParts.resize(1);
    level.rooms[0].renderParts[0].box = {{0.0f, 0.0f, 0.0f}, {64.0f, 1.0f, 64.0f}};
    load(level);
    CMini3D::setCameraPosition(CVector{32.0f, 16.0f, 0.0f});
    CMini3D::setCameraAngles(CVector{0.6f, 0.0f, 0.0f});
    CMini3D::setViewport(0.0f, 0.0f, 64.0f, 48.0f);
    gPortalSet.setViewpoint(nullptr);
    // Without shader support the fade has to be worked out per vertex, which is what the colours
    // below show.
    vyxnull::options().shaderSupport = 0;
    vyxnull::clearCalls();
    gPortalSet.renderGlow(CVector{32.0f, 0.5f, 32.0f}, 10.0f, 0x00FF8000u);
    const vyxnull::SListCall* glow = nullptr;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        if (list.name == "polyListD3DL") {
            glow = &list;
        }
    }
    ASSERT_NE(glow, nullptr);
    // Alpha is 255 * (1 - distance / radius), replacing the zero top byte of the colour passed in.
    // At distance 5 that is 127.5, cut to 127; at 20 it would be negative and is held at 0.
    EXPECT_EQ(glow->vertex<SVertexD3DL>(0).color, 0xFFFF8000u) << "at the centre";
    EXPECT_EQ(glow->vertex<SVertexD3DL>(1).color, 0x00FF8000u) << "at the radius";
    EXPECT_EQ(glow->vertex<SVertexD3DL>(2).color, 0x00FF8000u) << "beyond it";
    EXPECT_EQ(glow->vertex<SVertexD3DL>(3).color >> 24, 127u) << "halfway";
    EXPECT_EQ(CMini3D::destBlend, 0);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(multiTextureBlendMode, 0);
}

}  // namespace
