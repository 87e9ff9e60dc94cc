// The world pass: its order and state, fire passes, brightness, projection, parts and lighting.
#include "tests/core/world/LevelFixture.h"
#include "FireModels.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestFrame.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/anim/dmodel.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/portrender.h"
#include "core/world/set.h"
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
#include <functional>
#include <memory>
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
            if (call.rfind(prefix, 0) == 0) {
                // The copy keeps the recorded order, which the tests compare as a sequence.
                out.push_back(call);
                break;
            }
        }
    }
    return out;
}

// Gives the position of the first call at or after from that starts with the prefix, or -1. The
// prefix decides how much is matched: "polyList " with its space passes over "polyListD3DTL".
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
    // Binds the null back end at 64 x 48, the same size lookEast uses for the view, and saves the
    // frame step and the brightness that tests overwrite. Bump mapping starts off, so a test that
    // needs it switches it on itself.
    void SetUp() override {
        LevelTest::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        initScratchMemory();
        savedStep = gGame->frameStep;
        savedBrightness = gameBrightness;
        bumpMapFlag = 0;
    }
    void TearDown() override {
        // The sky, moon, aura mode, debug view and fog particles are globals that single tests
        // set, and a later world pass would draw from them.
        for (STextureRef& sky : gSkyTextures) {
            sky.name[0] = '\0';
            sky.index = 0;
        }
        gMoonTexture.index = 0;
        gGame->frameStep = savedStep;
        gGameView.mode = 0;
        gameBrightness = savedBrightness;
        bumpMapFlag = 0;
        gDebugRoomView = 0;
        // A test points this at a vector on its own stack, which is gone by the time TearDown
        // runs.
        gFogParticles = nullptr;
        // The pools are emptied before the models are released, because their chunks and shells
        // were made from those models.
        gFire->reset();
        gFire->polygonCount = 0;
        gFire->vertexCount = 0;
        releaseKeyFramedModels();
        gSet->reset();
        freeScratchMemory();
        // The base class tears down while the back end is still bound, and the binding goes after
        // it.
        LevelTest::TearDown();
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
            // The names sky0.tif to sky4.tif are the ones the sky test writes into the sky texture
            // table.
            addColourTexture("sky" + std::to_string(i) + ".tif", 0xFF0000FFu);
        }
        addColourTexture("moonface.tif", 0xFFFFFFFFu);
        addColourTexture("VOLFOG.TIF", 0xFFFFFFFFu);
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        for (int32_t i = 0; i < 16; ++i) {
            addColourTexture(gAuraTextures[i].name, 0xFF00FF00u);
        }
    }

    // By default the eye is in the middle of room 0 with the doorway straight ahead. The yaw of a
    // quarter circle in radians turns it to +x.
    void lookEast(const CVector& from = CVector{32.0f, 16.0f, 32.0f}) {
        gSet->setViewRect(0.0f, 0.0f, 64.0f, 48.0f);
        gSet->setCamera(from, CMatrix().setAngles(CVector{0.0f, 1.5707964f, 0.0f}), 1.0f, nullptr);
    }

    float savedStep = 0.0f;
    float savedBrightness = 0.0f;
};

TEST_F(WorldRenderTest, WorldPassRunsInOrderAndRestoresTheState) {
    levelwriter::SLevelDesc level = twoRooms();
    // Divided by 255 these give 0.2, 0.4 and 0.6, the values the fog call is searched for below.
    level.header.fogColour = {51, 102, 153};
    level.header.fogNear = 20.0f;
    level.header.fogFar = 300.0f;
    load(level);
    lookEast();
    vyxnull::clearCalls();
    gSet->render();

    const std::vector<std::string> calls = vyxnull::calls();
    const int32_t begin = indexOf(calls, "beginScene");
    const int32_t fog = indexOf(calls, "setFog 0.2 0.4 0.6 20 300");
    const int32_t depth = indexOf(calls, "clear 2");
    const int32_t rooms = indexOf(calls, "polyList ");
    const int32_t brightness = indexOf(calls, "polyListD3DTL");
    // Only the first position is checked against 0. Each later one must be greater than the one
    // before it, so a missing call, being -1, fails its own comparison.
    ASSERT_GE(begin, 0);
    EXPECT_GT(fog, begin) << "the set's fog goes to the 3D layer after the scene begins";
    EXPECT_GT(depth, fog) << "no mirror: the depth buffer is cleared";
    EXPECT_GT(rooms, depth);
    EXPECT_GT(brightness, rooms) << "the brightness pass comes last";
    // The search starts again just after the brightness quad, so a second one would be found.
    EXPECT_EQ(indexOf(calls, "polyListD3DTL", brightness + 1), -1);
    EXPECT_EQ(gPortalSet.roomSeen[0], 1);
    EXPECT_EQ(gPortalSet.roomSeen[1], 1);
    // Each of the two rooms has one floor part, and both rooms are in view.
    EXPECT_EQ(gPortalSet.statPartsDrawn, 2);

    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(CMini3D::destBlend, 0);
    EXPECT_EQ(gMultiTextureBlendMode, 0);
    // The blend mode is checked in the layer's variable and in the back end's state, as the two
    // could drift apart if only one were reset.
    EXPECT_EQ(vyxnull::renderState().multiTextureBlend, 0);
    EXPECT_EQ(vyxnull::renderState().destBlend, 0);
    EXPECT_EQ(CMini3D::fogEnabled, 0) << "the world pass ends with fog off";
}

// The fire pools draw inside the world pass and add what they drew to the pools' counts: a chunk
// and a shell are drawn by the solid pass, a spark by the see-through pass, and nothing else here
// draws for the fire.
TEST_F(WorldRenderTest, FirePassesDrawTheirEffectsInsideTheWorldPass) {
    // The model files have to be in the folder before getKeyFramedModel asks for them. The large
    // chunk is written as bigchunk.smb and requested as bigchunk.smf.
    writeFireModels(folder);
    // A chunk big enough to cover pixels at this distance.
    modelwriter::SModelDesc chunk;
    chunk.parts.push_back({"body", 1, modelwriter::boxMesh(5.0f, "BBWHITE.RAW")});
    folder.write("models/bigchunk.smb", modelwriter::smbBinary(chunk));
    load(twoRooms());
    lookEast();
    // The sprite batch fills the layer's vertex buffer.
    CMini3D::init();
    C3DModel* const bullet = getKeyFramedModel("bullet.smf");
    C3DModel* const big = getKeyFramedModel("bigchunk.smf");
    ASSERT_NE(bullet, nullptr);
    ASSERT_NE(big, nullptr);
    // The pools learn where the camera is from a drawn frame.
    gSet->render();
    // Twelve units in front of the eye on its line of sight, well inside room 0. With no velocity
    // the effect stays there.
    const CVector ahead{44.0f, 16.0f, 32.0f};
    const CVector still{0.0f, 0.0f, 0.0f};
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // Each maker runs only when its case is reached, so a single kind of effect is in the pools
    // for each frame.
    const Case cases[] = {
        {"a chunk, in the solid pass",
         [&] { gFire->createChunk(ahead, still, big->parts[0], still, 0.0f, kNoDebris, 0, 0xFFFFFFFFu); }},
        {"a shell, in the solid pass", [&] { gFire->createShell(ahead, still, still, bullet); }},
        {"a spark, in the see-through pass",
         [&] { gFire->createDebris(&ahead, &still, 11, 1.0f, 0, 2.0f, 0xFFFFFFFFu, 1.0f, 0); }},
    };
    for (const Case& c : cases) {
        gFire->reset();
        // The pools add to these counts on every frame, so they start at zero for each case; what
        // is read afterwards comes from this effect alone.
        gFire->polygonCount = 0;
        gFire->vertexCount = 0;
        c.make();
        // The layer's triangle count runs on across frames, so the frame's share is taken as a
        // difference.
        const int32_t trianglesBefore = CMini3D::statTriangles;
        gSet->render();
        EXPECT_GT(gFire->polygonCount, 0) << c.what;
        EXPECT_GT(gFire->vertexCount, 0) << c.what;
        // The frame has to draw more than the fire did: the rest is the rooms, which shows that
        // the effect came on top of the world pass.
        EXPECT_GT(CMini3D::statTriangles - trianglesBefore, gFire->polygonCount) << c.what << ": rooms and fire";
    }
    gFire->reset();
    releaseKeyFramedModels();
    // Undoes the init above, after the pools and models are finished with.
    CMini3D::kill();
}

TEST_F(WorldRenderTest, BrightnessPassAddsUpTo63PerChannel) {
    load(twoRooms());
    lookEast();
    struct Case {
        float brightness;
        uint32_t colour;
    };
    // The setting is held to the range 0 to 1 and multiplied by 63, dropping the fraction: 0.5
    // gives 31.5 and so 31, or 0x1F, while 7 gives the same 0x3F as 1 and -2 the same black as 0.
    for (const Case& c : {Case{0.0f, 0xFF000000u}, Case{1.0f, 0xFF3F3F3Fu}, Case{0.5f, 0xFF1F1F1Fu},
                          Case{7.0f, 0xFF3F3F3Fu}, Case{-2.0f, 0xFF000000u}}) {
        gameBrightness = c.brightness;
        vyxnull::clearCalls();
        gSet->renderBrightnessPass();
        ASSERT_FALSE(vyxnull::lists().empty());
        // The quad is drawn even at brightness 0, where it is black and adds nothing.
        const vyxnull::SListCall& quad = vyxnull::lists().back();
        EXPECT_EQ(quad.name, "polyListD3DTL");
        for (int32_t v = 0; v < 4; ++v) {
            EXPECT_EQ(quad.vertex<SVertexD3DTL>(v).color, c.colour) << c.brightness;
        }
        // Vertex 2 is on the far side of the quad, so its x shows that the quad spans the whole
        // screen.
        EXPECT_EQ(quad.vertex<SVertexD3DTL>(2).sx, static_cast<float>(screenWidth));
        // The destination blend is raised so that the quad is added to the picture, then put back
        // to 0 for whatever draws next.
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
    // Both extra parts are copied from the first one before it gets the bumped material further
    // down, so this one keeps the plain material.
    levelwriter::SRenderPartDesc plain = level.rooms[0].renderParts[0];
    plain.flags = kPartNoLightMap;
    level.rooms[0].renderParts.push_back(plain);
    // Copied by value after the push_back, which may have moved the vector's storage.
    levelwriter::SRenderPartDesc none = level.rooms[0].renderParts[0];
    none.material = -1;
    level.rooms[0].renderParts.push_back(none);
    modelwriter::SMaterialDesc bumped;
    bumped.baseTexture = "floor.tga";
    bumped.bumpTexture = "bump.tga";
    level.materials.push_back(bumped);
    // The generated level already has a material at index 0, so the one just added is number 1.
    level.rooms[0].renderParts[0].material = 1;
    // The window is 8 wide in z and 16 high. Each doorway in the level gets it, so the opening is
    // the same from both rooms.
    for (levelwriter::SDoorwayDesc& doorway : level.doorways) {
        doorway.polygon = {{64.0f, 8.0f, 28.0f}, {64.0f, 24.0f, 28.0f}, {64.0f, 24.0f, 36.0f}, {64.0f, 8.0f, 36.0f}};
    }
    // Room 1's parts, relative to its origin: a column in front of the window and one in the far
    // corner, beside the window's side planes.
    levelwriter::SRenderPartDesc inside = level.rooms[1].renderParts[0];
    levelwriter::SRenderPartDesc beside = inside;
    const levelwriter::Vec3 origin = level.rooms[1].origin;
    // Takes two corners in world coordinates and subtracts the room's origin, as part boxes are
    // stored relative to their room.
    const auto relative = [&](levelwriter::Vec3 a, levelwriter::Vec3 b) {
        return levelwriter::SBox{{a[0] - origin[0], a[1] - origin[1], a[2] - origin[2]},
                                 {b[0] - origin[0], b[1] - origin[1], b[2] - origin[2]}};
    };
    // Seen from z = 32 at 32 units distance, the window reaches 4 to each side. At x = 100, 68
    // units away, that has widened to 8.5, or z from 23.5 to 40.5. The box at 30 to 34 is inside
    // and the one at 2 to 6 is outside.
    inside.box = relative({100.0f, 12.0f, 30.0f}, {104.0f, 20.0f, 34.0f});
    beside.box = relative({100.0f, 12.0f, 2.0f}, {104.0f, 20.0f, 6.0f});
    level.rooms[1].renderParts = {inside, beside};
    return level;
}

TEST_F(WorldRenderTest, ProjectionModeIsTheWideScreenSettingDoubledUnderTheCinematicCamera) {
    load(twoRooms());
    lookEast();
    const int32_t savedWide = gameWideScreenFlag;
    struct Case {
        int32_t wide;
        int32_t cinematic;
        int32_t mode;
    };
    // The cinematic camera doubles the setting and adds nothing of its own, so with wide screen
    // off the mode stays 0.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{1, 1, 2}, Case{0, 1, 0}}) {
        gameWideScreenFlag = c.wide;
        gGame->cinematicCameraFlag = c.cinematic;
        // None of the cases expects -1, so a pass that left the mode alone would be noticed.
        CMini3D::setProjectionMode(-1);
        gSet->render();
        EXPECT_EQ(CMini3D::getProjectionMode(), c.mode) << c.wide << " " << c.cinematic;
    }
    gameWideScreenFlag = savedWide;
    gGame->cinematicCameraFlag = 0;
    CMini3D::setProjectionMode(0);
}

TEST_F(WorldRenderTest, PartsTakeTheirBlendModesAndTheDoorwayCullsBesideIt) {
    load(partsLevel());
    lookEast();
    struct Case {
        // With bump mapping off, a part lit by the room texture uses blend mode 9 with lighting
        // switched off around it. With it on, the bumped part uses 17, and no lighting calls
        // appear.
        int32_t bump;
        std::vector<std::string> calls;
    };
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
        // The rooms are drawn here without the world pass, so its preparations are made by hand:
        // find the visible rooms, give the layer its camera and viewport, and set the viewpoint
        // used for culling.
        gPortalSet.findVisibleRooms(&gSet->listenerPoint);
        CMini3D::setCameraPosition(gSet->cameraPosition);
        CMini3D::setCameraMatrix(gSet->cameraOrientation);
        CMini3D::setViewport(0.0f, 0.0f, 64.0f, 48.0f);
        gPortalSet.setViewpoint(&gSet->cameraPosition);
        ASSERT_EQ(gPortalSet.visibleRoomCount, 2);
        // Room 1 is clipped by doorway 0, the window; the culling of the side column depends on
        // it.
        ASSERT_EQ(gPortalSet.rooms[1]->clipDoorway, 0);
        vyxnull::clearCalls();
        gPortalSet.renderRooms();
        std::vector<std::string> seen;
        for (std::string call : callsNamed({"enableLighting", "setMultiTextureBlend", "polyList "})) {
            // The arguments of the draw calls are dropped, so only their place between the state
            // changes is compared.
            seen.push_back(call.rfind("polyList", 0) == 0 ? "polyList" : call);
        }
        EXPECT_EQ(seen, c.calls) << "bump " << c.bump;
        // Three parts in room 0 and one in room 1. The same 4 in both cases shows that the count
        // starts afresh for each call.
        EXPECT_EQ(gPortalSet.statPartsDrawn, 4);
        EXPECT_EQ(gPortalSet.rooms[1]->holdFrames, 3);
        EXPECT_GT(gPortalSet.statTriangles, 0);
        if (c.bump != 0) {
            EXPECT_FLOAT_EQ(CMini3D::alpha, gBumpStrength) << "the bump strength is the opacity";
        }
        EXPECT_EQ(vyxnull::renderState().textureClamp[0], 0);
    }
}

TEST_F(WorldRenderTest, DebugRoomViewDrawsCollisionTintedPerRoom) {
    load(twoRooms());
    lookEast();
    CMini3D::setCameraPosition(gSet->cameraPosition);
    CMini3D::setCameraMatrix(gSet->cameraOrientation);
    CMini3D::setViewport(0.0f, 0.0f, 64.0f, 48.0f);
    gPortalSet.setViewpoint(&gSet->cameraPosition);
    ASSERT_EQ(gPortalSet.visibleRoomCount, 2);
    // A colour unlike either room's tint, so that giving it back after each room can be told from
    // leaving the tint in place.
    CMini3D::setLightColor(0.5f, 0.5f, 0.5f, 0);
    gDebugRoomView = 2;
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
    // The rooms are still drawn although the part count is 0: these lists come from the collision
    // geometry.
    EXPECT_FALSE(callsNamed({"polyList "}).empty());
}

TEST_F(WorldRenderTest, AuraFramesAdvanceTenASecondThroughFourteen) {
    load(twoRooms());
    lookEast();
    // At ten frames a second a step of 0.1 moves the animation on by exactly one frame per call.
    gGame->frameStep = 0.1f;
    // The animation time is a global that carries over from earlier drawing, so it is set back to
    // the start.
    gAuraAnimation = 0.0f;
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 16; ++i) {
        gPortalSet.renderRooms();
        frames.push_back(gCurrentAuraFrame);
    }
    // The first call already shows frame 1. Fifteen frames, 0 to 14, are used before the count
    // returns to 0, although sixteen textures are loaded.
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1}));
}

TEST_F(WorldRenderTest, SkyShowsOnlyWhileAnOutdoorRoomIsVisible) {
    for (int32_t outdoors : {0, 1}) {
        levelwriter::SLevelDesc level = twoRooms();
        // Room 1 is the outdoor one while the camera stands in room 0, so seeing it through the
        // doorway has to be enough.
        level.rooms[1].outdoors = outdoors;
        load(level);
        for (int32_t i = 0; i < 5; ++i) {
            std::snprintf(gSkyTextures[i].name, sizeof(gSkyTextures[i].name), "sky%d.tif", i);
            // An index from the previous round would refer to a cache that the new level load has
            // emptied; 0 makes the texture be looked up again by name.
            gSkyTextures[i].index = 0;
        }
        gMoonTexture.index = 0;
        lookEast();
        vyxnull::clearCalls();
        gSet->renderWorldPass();
        int32_t skyQuads = 0;
        int32_t moons = 0;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            if (list.name == "polyListD3DL" && list.count == 4) {
                // Sky and moon go out as the same kind of quad and are told apart by colour: the
                // sky is an opaque dark grey, the moon a half-transparent white.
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
    // The density becomes the peak opacity, 100 or 0x64, reached at half of the fog end of 100. At
    // depth 25 the opacity is half of that, 50 or 0x32, and at depths 0 and 100 it is zero.
    level.header.fogParticleDensity = 100.0f;
    level.header.fogFar = 100.0f;
    load(level);
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setCameraAngles(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setFog(0, 0, 0, 0.0f, 100.0f);
    // The stars are switched off so that the lists hold the fog particles and nothing else.
    gStarsEnabled = 0;
    std::vector<CVector> particles = {{0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 25.0f}, {0.0f, 0.0f, 0.0f},
                                      {0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, -50.0f}};
    // The global points into the local vector, which therefore must not grow while the fog is
    // drawn.
    gFogParticles = particles.data();
    gPortalSet.fogParticleCount = static_cast<int32_t>(particles.size());
    gPortalSet.volumetricFogOff = 0;
    vyxnull::clearCalls();
    gPortalSet.renderVolumetricFog();
    gStarsEnabled = 1;
    ASSERT_EQ(vyxnull::lists().size(), 1u) << "one batch";
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    // Two particles remain with four vertices each, so vertex 4 is the first corner of the second
    // one.
    ASSERT_EQ(list.count, 8) << "the camera's own point, the fog end and the one behind are skipped";
    EXPECT_EQ(list.vertex<SVertexD3DL>(0).color, 0x64FFFFFFu) << "halfway: the full density";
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
    // Measured from the light at the first corner, the others lie 10, 20 and 5 away: on the radius
    // of 10, beyond it and halfway.
    const float corners[4][3] = {{32.0f, 0.5f, 32.0f}, {42.0f, 0.5f, 32.0f}, {52.0f, 0.5f, 32.0f}, {32.0f, 0.5f, 37.0f}};
    for (const auto& c : corners) {
        SVertexD3DL v{c[0], c[1], c[2], 0u, 0xFFFFFFFFu, 0u, 0.5f, 0.5f};
        bytes.append(reinterpret_cast<const char*>(&v), sizeof(v));
    }
    packet.vertexBytes = bytes;
    packet.faces = {{0, 1, 2}, {0, 2, 3}};
    // The generated sizes no longer fit the replaced vertices and faces, so they are set to -1 and
    // not kept.
    packet.dataSize = -1;
    packet.vertexCount = -1;
    packet.faceCount = -1;
    // One part is left, so the glow has a single surface to fall on.
    level.rooms[0].renderParts.resize(1);
    level.rooms[0].renderParts[0].box = {{0.0f, 0.0f, 0.0f}, {64.0f, 1.0f, 64.0f}};
    load(level);
    CMini3D::setCameraPosition(CVector{32.0f, 16.0f, 0.0f});
    CMini3D::setCameraAngles(CVector{0.6f, 0.0f, 0.0f});
    CMini3D::setViewport(0.0f, 0.0f, 64.0f, 48.0f);
    gPortalSet.setViewpoint(nullptr);
    // With shader support off, the fade is read from the colours of the vertices drawn.
    vyxnull::options().shaderSupport = 0;
    vyxnull::clearCalls();
    gPortalSet.renderGlow(CVector{32.0f, 0.5f, 32.0f}, 10.0f, 0x00FF8000u);
    const vyxnull::SListCall* glow = nullptr;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        // The loop does not stop at the first match, so the last list of this kind is the one
        // examined.
        if (list.name == "polyListD3DL") {
            glow = &list;
        }
    }
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->vertex<SVertexD3DL>(0).color, 0xFFFF8000u) << "at the centre";
    EXPECT_EQ(glow->vertex<SVertexD3DL>(1).color, 0x00FF8000u) << "at the radius";
    EXPECT_EQ(glow->vertex<SVertexD3DL>(2).color, 0x00FF8000u) << "beyond it";
    // The fade is stored in the alpha byte over an unchanged colour: 1 - 5/10 of 255 is 127.5, cut
    // to 127.
    EXPECT_EQ(glow->vertex<SVertexD3DL>(3).color >> 24, 127u) << "halfway";
    EXPECT_EQ(CMini3D::destBlend, 0);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(gMultiTextureBlendMode, 0);
}



// Test class records with CBraskActor as parent; the first two carry the class names of characters
// and weapons, so a simple test actor is treated as one. They live as long as the program, because
// LitActor keeps only a pointer to its record.
const SActorType characterType = unregisteredTypeRecord("CCharacter", &CBraskActor::actorType);
const SActorType weaponType = unregisteredTypeRecord("CWeapon", &CBraskActor::actorType);
const SActorType propType = unregisteredTypeRecord("TestLitProp", &CBraskActor::actorType);

// Shared by all LitActors, so a test that reads it clears it just before drawing.
std::vector<std::string> drawLog;

// An actor of a given class record that logs its two drawing passes.
class LitActor : public CBraskActor {
public:
    LitActor(const SActorType* record, const char* label) : type(record) {
        std::strncpy(name, label, sizeof(name) - 1);
        boundRadius = 1.0f;
        box = {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
    }
    const SActorType* getActorType() const override { return type; }
    int32_t render() override {
        drawLog.push_back(std::string(name) + " main");
        // A fixed 10 triangles per draw makes the statistics predictable, and blending is left on
        // so that a test can see the caller turn it off.
        CMini3D::statTriangles += 10;
        CMini3D::enableAlphaBlend();
        return 1;
    }
    // Counts no triangles, so the figures in the statistics come from the main pass alone.
    int32_t renderSecondPass() override {
        drawLog.push_back(std::string(name) + " second");
        return 1;
    }
    // An actor that is not linked into the world has nothing to work out its centre and room, and
    // the light search needs both.
    void placeAt(const CVector& at) {
        position = at;
        worldCenter = at;
        room = gPortalSet.findRoom(at);
    }
    const SActorType* type;
};

// Two rooms with only room 0 wanted, so dynamic lights in room 1 are refused. The cache cursor
// starts at 0, which lets tests name the entry that the first actor receives.
class LightingTest : public WorldRenderTest {
protected:
    void SetUp() override {
        WorldRenderTest::SetUp();
        load(twoRooms());
        gPortalSet.wantedRoomCount = 1;
        gPortalSet.wantedRooms[0] = 0;
        gLightCacheCursor = 0;
    }
    // Lights in room 0 at the given distances along x from (32, 16, 32), all of range 100.
    void placeLights(const std::vector<float>& distances, const std::vector<float>& sides = {}) {
        // A light's strength is the part of its range left over at the actor, so with a range of
        // 100 a distance of 80 gives 0.2. The sides move a light up or down in y, which makes a
        // second light with the same distance possible.
        gPortalSet.allocLightMemory(static_cast<int32_t>(distances.size()));
        gPortalSet.lightCount = static_cast<int32_t>(distances.size());
        gPortalSet.activeLightCount = 0;
        for (size_t i = 0; i < distances.size(); ++i) {
            CPortalLight& light = gPortalSet.lights[i];
            const float side = i < sides.size() ? sides[i] : 0.0f;
            light.position = CVector{32.0f + distances[i], 16.0f + side, 32.0f};
            light.range = 100.0f;
            light.roomCount = 1;
            light.rooms[0] = 0;
            light.colour = 0x00FF8040u + static_cast<uint32_t>(i);
            // The index goes into the active list as well, so each light placed is on it.
            gPortalSet.activeLights[gPortalSet.activeLightCount++] = static_cast<int32_t>(i);
        }
    }
    const CVector centre{32.0f, 16.0f, 32.0f};
};

TEST_F(LightingTest, FindLightsNearSortsByExchangeAndKeepsThree) {
    // Strengths 0.2, 0.1, 0.2 (the second two, below the point), 0.3.
    placeLights({80.0f, 90.0f, 0.0f, 70.0f}, {0.0f, 0.0f, -80.0f, 0.0f});
    SLightCacheEntry record{};
    gSet->findLightsNear(record, centre, 0.0f, 0);
    // The working list holds every light that reaches the point; the cut to three applies only to
    // the record.
    ASSERT_EQ(gLightListCount, 4);
    std::vector<CPortalLight*> order;
    for (int32_t i = 0; i < gLightListCount; ++i) {
        order.push_back(gLightList[i].light);
    }
    CPortalLight* const l = gPortalSet.lights;
    // Equal strengths do not keep their order under an exchange sort. Light 3 swaps with light 0,
    // giving 3, 1, 2, 0; then 2 passes 1, and 0 passes 1, which ends as 3, 2, 0, 1.
    EXPECT_EQ(order, (std::vector<CPortalLight*>{&l[3], &l[2], &l[0], &l[1]}))
        << "3, then the second 2 listed, then the first, then 1";
    EXPECT_EQ(record.lightCount, 3);
    EXPECT_EQ(record.lights[0], &l[3]);
    EXPECT_NEAR(record.strengths[0], 0.3f, 1e-5f);
    EXPECT_EQ(record.lights[2], &l[0]);

    struct Case {
        const char* what;
        std::function<void(CPortalLight&)> change;
        int32_t listed;
    };
    // Only light 0 is changed, so the count falls from 4 to 3 when it is rejected. At x = 132 the
    // distance is the full range and the strength 0, which is not enough; at 131 the strength is
    // 0.01 and the light counts.
    const std::vector<Case> cases = {
        {"exactly at range: strength 0", [](CPortalLight& x) { x.position.x = 132.0f; }, 3},
        {"disabled", [](CPortalLight& x) { x.enabled = 0; }, 3},
        {"not lighting actors", [](CPortalLight& x) { x.lightsActors = 0; }, 3},
        {"not reaching the room", [](CPortalLight& x) { x.rooms[0] = 1; }, 3},
        {"inside range", [](CPortalLight& x) { x.position.x = 131.0f; }, 4},
    };
    for (const Case& c : cases) {
        // The lights are placed again for each case, so that positions and rooms altered by one do
        // not reach the next.
        placeLights({80.0f, 90.0f, 0.0f, 70.0f}, {0.0f, 0.0f, -80.0f, 0.0f});
        c.change(gPortalSet.lights[0]);
        gSet->findLightsNear(record, centre, 0.0f, 0);
        EXPECT_EQ(gLightListCount, c.listed) << c.what;
    }
    // A radius widens the reach but not the strength.
    placeLights({101.0f});
    // At distance 101 the light is within 100 + 5, but its strength is (100 - 101) / 100, below
    // zero, and so it is still left out.
    gSet->findLightsNear(record, centre, 5.0f, 0);
    EXPECT_EQ(gLightListCount, 0);
}

TEST_F(LightingTest, DynamicLightsNeedARadiusAWantedRoomAndRoom) {
    // Starts from empty lists, since the counts below are absolute.
    gSet->update();
    gSet->addDynamicLight(centre, 0.005f, 0x123456u, 0, 0);
    EXPECT_EQ(gDynamicLightCount, 0) << "radius below 0.01";
    gSet->addDynamicLight(CVector{96.0f, 16.0f, 32.0f}, 10.0f, 0x123456u, 0, 0);
    EXPECT_EQ(gDynamicLightCount, 0) << "room 1 is not wanted";
    for (int32_t i = 0; i < 11; ++i) {
        // The ranges run from 10 to 20, so the one in slot 9 tells which light was dropped: 19
        // means that the first ten were kept and the last refused.
        gSet->addDynamicLight(centre, 10.0f + static_cast<float>(i), 0x123456u, 1, 2);
    }
    ASSERT_EQ(gDynamicLightCount, 10) << "the eleventh is dropped";
    EXPECT_FLOAT_EQ(gDynamicLights[9].range, 19.0f);
    EXPECT_EQ(gDynamicLights[0].lightsActors, 0);
    EXPECT_EQ(gDynamicLights[0].enabled, 1);
    EXPECT_EQ(gDynamicLightFlags[0][0], 1);
    EXPECT_EQ(gDynamicLightFlags[0][1], 2);
    for (int32_t i = 0; i < 11; ++i) {
        // The loop number is stored with each light, so a 9 in the last slot shows that number 10
        // was refused and did not overwrite it.
        gSet->addSpotLight(centre, CVector{0.0f, 0.5f, 0.0f}, 36.0f, nullptr, i, nullptr);
    }
    ASSERT_EQ(gSpotLightCount, 10);
    EXPECT_FLOAT_EQ(gSpotLights[0].range, 255.0f);
    EXPECT_FLOAT_EQ(gSpotLights[0].intensity, 1.0f);
    EXPECT_FLOAT_EQ(gSpotLights[0].fieldOfView, 36.0f);
    EXPECT_EQ(gSpotLightWords[9], 9);
    // Both lists last for one update only, so lights have to be added again after each one.
    gSet->update();
    EXPECT_EQ(gDynamicLightCount, 0);
    EXPECT_EQ(gSpotLightCount, 0);
}

TEST_F(LightingTest, StaticActorsKeepTheirCacheEntryUntilTheyMove) {
    placeLights({50.0f});
    LitActor prop(&propType, "prop");
    prop.placeAt(centre);
    gSet->setupActorLighting(&prop);
    // The first actor gets entry 0, because the fixture has put the cursor there.
    ASSERT_EQ(prop.lightCacheIndex, 0);
    EXPECT_EQ(gLightCache[0].lightCount, 1);
    EXPECT_EQ(gLightCacheCursor, 1);
    CVector direction;
    float intensity = 0.0f;
    CMini3D::getLightVector(&direction, &intensity, 0);
    // The light is 50 away with a range of 100, which leaves a strength of 0.5.
    EXPECT_NEAR(intensity, 0.5f, 1e-5f);
    EXPECT_NEAR(direction.x, -1.0f, 1e-5f) << "from the light to the actor";

    // Unmoved: the entry is kept even though the light went out.
    gPortalSet.lights[0].enabled = 0;
    gSet->setupActorLighting(&prop);
    EXPECT_EQ(prop.lightCacheIndex, 0);
    EXPECT_EQ(gLightCache[0].lightCount, 1);
    // Moved: recomputed.
    prop.placeAt(CVector{33.0f, 16.0f, 32.0f});
    gSet->setupActorLighting(&prop);
    EXPECT_EQ(gLightCache[0].lightCount, 0);

    // 499 other actors take entries 1..499, then the cursor goes back to 1: entry 0 is handed
    // out once only.
    std::vector<std::unique_ptr<LitActor>> others;
    for (int32_t i = 0; i < 500; ++i) {
        // The actors are held by pointer so that they stay where they are while the vector grows;
        // cache entries refer to their owner.
        others.push_back(std::make_unique<LitActor>(&propType, "other"));
        others.back()->placeAt(centre);
        gSet->setupActorLighting(others.back().get());
    }
    EXPECT_EQ(others[498]->lightCacheIndex, 499);
    // The cache has 500 entries, so the last actor takes over entry 1 from the first of the
    // others. The entry of prop is not touched, and it keeps the light data it had.
    EXPECT_EQ(others[499]->lightCacheIndex, 1);
    EXPECT_EQ(prop.lightCacheIndex, 0);
    EXPECT_EQ(gLightCache[0].owner, &prop);
}

TEST_F(LightingTest, ANewEntryIsComputedForAnActorAtTheOrigin) {
    placeLights({50.0f});
    LitActor first(&propType, "first");
    first.placeAt(centre);
    gSet->setupActorLighting(&first);
    ASSERT_EQ(gLightCache[0].lightCount, 1);
    // Gives the used entry the same position as the new actor and then moves the cursor back to
    // it. A check for movement alone would find no difference and keep the old light.
    gLightCache[0].position = CVector{0.0f, 0.0f, 0.0f};
    gLightCacheCursor = 0;
    // With the light out a fresh calculation finds none, so a count of 1 could only be left over
    // from the first actor.
    gPortalSet.lights[0].enabled = 0;
    LitActor atOrigin(&propType, "origin");
    atOrigin.placeAt(CVector{0.0f, 0.0f, 0.0f});
    gSet->setupActorLighting(&atOrigin);
    EXPECT_EQ(atOrigin.lightCacheIndex, 0);
    EXPECT_EQ(gLightCache[0].lightCount, 0) << "not the previous owner's light";
}

TEST_F(LightingTest, SunIsLightTwoAndSelfIlluminatedActorsAreFullyLit) {
    gPortalSet.sunColour[0] = 255;
    gPortalSet.sunColour[1] = 128;
    gPortalSet.sunColour[2] = 0;
    // No level lights, so what is measured comes from the sun and the ambient light.
    placeLights({});
    LitActor prop(&propType, "prop");
    prop.placeAt(centre);
    gSet->setupActorLighting(&prop);
    CVector direction;
    float intensity = 0.0f;
    CMini3D::getLightVector(&direction, &intensity, 2);
    EXPECT_NEAR(intensity, 0.85f, 1e-5f);
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // The sun's colour is kept as bytes and reaches the layer divided by 255, so 128 becomes about
    // 0.502.
    CMini3D::getLightColor(&r, &g, &b, 2);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_NEAR(g, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(CMini3D::getAmbientLight(), gPortalSet.ambient, 1e-6f);

    // The actor has not moved since the last call, so the change must take effect even where its
    // cached lights could be reused.
    prop.selfIlluminated = 1;
    gSet->setupActorLighting(&prop);
    EXPECT_NEAR(CMini3D::getAmbientLight(), 1.0f, 1e-6f);
    CMini3D::getLightVector(&direction, &intensity, 1);
    EXPECT_EQ(intensity, 0.0f);
    EXPECT_EQ(gLastLitActor, &prop);
}

TEST_F(LightingTest, CharactersTakeDynamicLightsByFlagAndLoseBlockedOnes) {
    placeLights({30.0f});
    gSet->update();
    // The last two arguments are the light's flags. This light has 0 and 1, the next has 1 and 0,
    // so one of the two fits in each mode asked for below.
    gSet->addDynamicLight(CVector{22.0f, 16.0f, 32.0f}, 20.0f, 0x00FF0000u, 0, 1);
    gSet->addDynamicLight(CVector{42.0f, 16.0f, 32.0f}, 20.0f, 0x0000FF00u, 1, 0);
    LitActor hero(&characterType, "hero");
    hero.placeAt(centre);

    gSet->collectCharacterLights(&hero, false, 3);
    ASSERT_EQ(gLightListCount, 2) << "the level light and the dynamic light with first flag 0";
    // The level light is 30 away in a range of 100, which leaves 0.7; the dynamic one is 10 away
    // in a range of 20, which leaves 0.5.
    EXPECT_EQ(gLightList[0].light, &gPortalSet.lights[0]) << "strength 0.7 before 0.5";
    EXPECT_EQ(gLightList[1].light, &gDynamicLights[0]);

    // In this mode the second flag must be set, whereas without shadows the first must be clear.
    // Both rules admit the first dynamic light and refuse the second.
    gSet->collectCharacterLights(&hero, true, 3);
    EXPECT_EQ(gLightListCount, 2) << "shadows: the dynamic light with its second flag";

    // The sun stands 200 units up the sky, above the ceiling: with shadows on, it is blocked.
    gPortalSet.sunColour[0] = 200;
    gPortalSet.sunDirection = CVector{0.0f, -1.0f, 0.0f};
    const int32_t savedShadows = gameRenderShadows;
    // The shadow setting decides whether lines of sight are tested at all, so the same call is
    // made with it off and on.
    gameRenderShadows = 0;
    gSet->collectCharacterLights(&hero, true, 3);
    EXPECT_EQ(gLightListCount, 3) << "no line-of-sight test without shadows";
    gameRenderShadows = 1;
    gSet->collectCharacterLights(&hero, true, 3);
    EXPECT_EQ(gLightListCount, 2) << "the ceiling hides the sun";
    // The last argument limits how many lights are kept; with 1, only one remains of the two found
    // above.
    gSet->collectCharacterLights(&hero, true, 1);
    EXPECT_EQ(gLightListCount, 1);
    gameRenderShadows = savedShadows;
    gPortalSet.sunColour[0] = 0;
}

TEST_F(LightingTest, VisibleActorsDrawFarthestFirstWithTheirWeapons) {
    LitActor near(&characterType, "near");
    LitActor far(&propType, "far");
    LitActor weapon(&weaponType, "weapon");
    weapon.renderSecond = 1;
    // The link runs both ways: the weapon knows its carrier and the carrier its first carried
    // actor.
    weapon.carrier = &near;
    near.firstCarried = &weapon;
    near.placeAt(centre);
    far.placeAt(centre);
    // The list is filled by hand, nearest first, and drawn from its end. All positions given are
    // the same, so the order can only come from the list.
    gSet->visibleActorCount = 3;
    gSet->visibleActors[0] = &near;
    gSet->visibleActors[1] = &weapon;
    gSet->visibleActors[2] = &far;
    gSet->clearStatistics();
    drawLog.clear();
    gSet->renderVisibleActors();
    // The weapon is in the list itself and also hangs on its holder, yet it appears just once,
    // straight after the holder. Only it has renderSecond set, so only it gets a second pass.
    EXPECT_THAT(drawLog, ElementsAre("far main", "near main", "weapon main", "weapon second"));
    EXPECT_EQ(near.drawStats[0], 20) << "the holder counts its weapon";
    EXPECT_EQ(far.drawStats[0], 10);
    EXPECT_EQ(gSet->statistics[kStatActors].primitives, 30);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    // The weapon is declared last and so destroyed first; the link is cut so that the holder does
    // not keep a pointer to it.
    near.firstCarried = nullptr;
}

// The world pass drawn in software, without a back end, at the render state the game leaves it:
// what the fire pools draw shows in the frame.
class WorldSoftwareTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // With no back end bound the layer draws in software, into the frame created next.
        resetRendererBinding();
        frame = std::make_unique<TestFrame>(kFrameWidth, kFrameHeight, 32);
        restoreLayerDefaults();
        CMini3D::init();
        initScratchMemory();
        savedBrightness = gameBrightness;
        // At brightness 0 the last pass adds nothing, so the pixels keep the colours of the scene.
        gameBrightness = 0.0f;
        gFire->reset();
    }
    void TearDown() override {
        gFire->reset();
        gFire->polygonCount = 0;
        gFire->vertexCount = 0;
        releaseKeyFramedModels();
        gameBrightness = savedBrightness;
        gSet->reset();
        freeScratchMemory();
        LevelTest::TearDown();
        // The layer is shut down before the frame is destroyed, as it is the frame that it draws
        // into.
        CMini3D::kill();
        restoreLayerDefaults();
        frame.reset();
    }

    // A frame of the set from (32, 16, 32) looking along +x, over a black one.
    std::vector<uint32_t> drawFrame() {
        // The frame is blackened pixel by pixel, because the world pass clears only depth; without
        // this the previous picture would remain wherever nothing is drawn.
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                frame->setPixel(x, y, 0u);
            }
        }
        gSet->setViewRect(0.0f, 0.0f, static_cast<float>(kFrameWidth), static_cast<float>(kFrameHeight));
        gSet->setCamera(CVector{32.0f, 16.0f, 32.0f}, CMatrix().setAngles(CVector{0.0f, 1.5707964f, 0.0f}), 18.0f,
                        nullptr);
        CMini3D::beginScene();
        gSet->render();
        CMini3D::endScene();
        std::vector<uint32_t> picture;
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                // The top byte is dropped, so that frames are compared by colour alone.
                picture.push_back(frame->pixel(x, y) & 0xFFFFFFu);
            }
        }
        return picture;
    }

    static constexpr int32_t kFrameWidth = 64;
    static constexpr int32_t kFrameHeight = 48;
    std::unique_ptr<TestFrame> frame;
    float savedBrightness = 0.0f;
};

// Counts the positions where two pictures differ. Only the length they share is compared, so a
// shorter picture is not read past its end.
int32_t pixelsChanged(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int32_t changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        changed += a[i] != b[i] ? 1 : 0;
    }
    return changed;
}

// A chunk (the solid pass) and a spark (the see-through pass) twelve units ahead at eye height,
// each against the same frame without it.
TEST_F(WorldSoftwareTest, FireEffectsShowInTheFrame) {
    writeFireModels(folder);
    modelwriter::SModelDesc chunk;
    chunk.parts.push_back({"body", 1, modelwriter::boxMesh(5.0f, "BBWHITE.RAW")});
    folder.write("models/bigchunk.smb", modelwriter::smbBinary(chunk));
    loadLevel(grid(2));
    addColourTexture("floor.tga", 0xFF808080u);
    addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
    addColourTexture("VOLFOG.TIF", 0xFFFFFFFFu);
    for (const STextureRef& texture : CFire::debrisTextures) {
        // Empty entries in the debris table have no texture to load.
        if (texture.name[0] != '\0') {
            addColourTexture(texture.name, 0xFFFFFFFFu);
        }
    }
    C3DModel* const big = getKeyFramedModel("bigchunk.smf");
    ASSERT_NE(big, nullptr);
    // Triangles facing the wrong way are not drawn, so the frames compared here depend on the cull
    // mode they start from.
    ASSERT_EQ(CMini3D::cullMode, kCullCounterClockwise) << "the layer's starting cull mode";
    // The pools learn where the camera is from a drawn frame.
    const std::vector<uint32_t> without = drawFrame();
    const CVector ahead{44.0f, 16.0f, 32.0f};
    const CVector still{0.0f, 0.0f, 0.0f};
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a chunk, in the solid pass",
         [&] { gFire->createChunk(ahead, still, big->parts[0], still, 0.0f, kNoDebris, 0, 0xFFFFFFFFu); }},
        {"a spark, in the see-through pass",
         [&] { gFire->createDebris(&ahead, &still, 11, 1.0f, 0, 2.0f, 0xFFFFFFFFu, 1.0f, 0); }},
    };
    for (const Case& c : cases) {
        // Emptied first, so that the spark's frame does not still show the chunk.
        gFire->reset();
        c.make();
        const std::vector<uint32_t> with = drawFrame();
        EXPECT_GT(pixelsChanged(without, with), 4) << c.what;
    }
    gFire->reset();
    // No differing pixel at all means that a frame can be repeated exactly, so the changes counted
    // above come from the effects and not from drawing twice.
    EXPECT_EQ(pixelsChanged(without, drawFrame()), 0) << "the pools empty again";
}

}  // namespace
