#pragma once
#include "tests/core/world/LevelFixture.h"
#include "tests/renderers/GLWindow.h"
#include "Mini3DDefaults.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "support/random.h"
#include "tools/models/modelwriter.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The world drawn through the OpenGL back end without a display, read back from the window.

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr uint32_t kWallA = 0xFF00C000u;
constexpr uint32_t kWallB = 0xFFC00000u;

// A wall across x facing -x, wound as the level builder winds its faces: clockwise on the screen
// seen from its front.
inline levelwriter::SRenderPartDesc wallPart(int32_t material, float x, float z0, float z1, float y0, float y1) {
    levelwriter::SRenderPartDesc part;
    part.material = material;
    part.name = "wall";
    part.box = {{x, y0, z0}, {x, y1, z1}};
    part.packet.vertexBytes = modelwriter::plainVertexBytes({{x, y1, z0, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                                            {x, y1, z1, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
                                                            {x, y0, z1, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f},
                                                            {x, y0, z0, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f}});
    part.packet.faces = {{0, 2, 1}, {0, 3, 2}};
    return part;
}

// Room A (x 0..64) has an east wall with a window (z 28..36, y 8..24) into room B (x 64..128),
// whose far wall is another colour. No fog.
inline levelwriter::SLevelDesc windowLevel() {
    levelwriter::SGridOptions options;
    options.rooms = 2;
    levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
    level.header.fogEnabled = 0;
    level.rooms[1].outdoors = 0;
    level.materials.clear();
    modelwriter::SMaterialDesc a;
    a.baseTexture = "walla.tga";
    modelwriter::SMaterialDesc b;
    b.baseTexture = "wallb.tga";
    level.materials = {a, b};
    level.rooms[0].renderParts = {wallPart(0, 64.0f, 0.0f, 28.0f, 0.0f, 32.0f), wallPart(0, 64.0f, 36.0f, 64.0f, 0.0f, 32.0f),
                                  wallPart(0, 64.0f, 28.0f, 36.0f, 0.0f, 8.0f), wallPart(0, 64.0f, 28.0f, 36.0f, 24.0f, 32.0f)};
    // Room B's origin is (64, 0, 0): its far wall at x 128.
    level.rooms[1].renderParts = {wallPart(1, 64.0f, 0.0f, 64.0f, 0.0f, 32.0f)};
    for (levelwriter::SRoomDesc& room : level.rooms) {
        room.lightMap = "white.tga";
    }
    for (levelwriter::SDoorwayDesc& doorway : level.doorways) {
        doorway.polygon = {{64.0f, 8.0f, 28.0f}, {64.0f, 24.0f, 28.0f}, {64.0f, 24.0f, 36.0f}, {64.0f, 8.0f, 36.0f}};
    }
    return level;
}

class WorldGLTest : public LevelTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(openMainWindowAt(kWidth, kHeight));
    }

    void SetUp() override {
        LevelTest::SetUp();
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRendererAt(kWidth, kHeight)) << "OpenGL through Mesa's EGL is needed";
        restoreLayerDefaults();
        initScratchMemory();
        savedBrightness = gameBrightness;
        gameBrightness = 0.0f;
    }

    void TearDown() override {
        gameBrightness = savedBrightness;
        gGameView.mode = 0;
        gSet->reset();
        freeScratchMemory();
        setMultiTextureBlend(0);
        CMini3D::setDestBlend(0);
        LevelTest::TearDown();
        restoreLayerDefaults();
        resetRendererBinding();
    }

    void load(const levelwriter::SLevelDesc& level, const uint32_t wallA = kWallA, const uint32_t wallB = kWallB) {
        loadLevel(level);
        addColourTexture("walla.tga", wallA);
        addColourTexture("wallb.tga", wallB);
        addColourTexture("white.tga", 0xFFFFFFFFu);
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        for (int32_t i = 0; i < 16; ++i) {
            addColourTexture(gAuraTextures[i].name, 0xFF0000FFu);
        }
    }

    // One frame of the set on a black frame, by default from (40, 16, 32) looking along +x, at the
    // cull mode a freshly bound back end and the layer start with.
    std::vector<uint32_t> drawFrame(const CVector& camera = {40.0f, 16.0f, 32.0f},
                                    const CVector& angles = {0.0f, 1.5707964f, 0.0f}) {
        gSet->setViewRect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        gSet->setCamera(camera, CMatrix().setAngles(angles), 18.0f, nullptr);
        CMini3D::beginScene();
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        gSet->render();
        CMini3D::endScene();
        CMini3D::present();
        return readWindowPixels(kWidth, kHeight);
    }

    float savedBrightness = 0.0f;
};

inline uint32_t at(const std::vector<uint32_t>& picture, int32_t x, int32_t y) {
    return picture[static_cast<size_t>(y) * kWidth + x];
}

// One room without floor or walls, no fog, with or without the level water.
inline levelwriter::SLevelDesc emptyRoomLevel(const int32_t water) {
    levelwriter::SGridOptions options;
    options.rooms = 1;
    options.renderParts = false;
    levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
    level.header.fogEnabled = 0;
    level.header.waterPresent = water;
    return level;
}

// The level water at the height in the colour, opaque, lit from straight above.
inline void setUpLevelWater(const float height, const int32_t red, const int32_t green, const int32_t blue) {
    gPortalSet.sunDirection = CVector{0.0f, -1.0f, 0.0f};
    gWater->setLevel(height, 0.0f);
    gWater->waterR = red;
    gWater->waterG = green;
    gWater->waterB = blue;
    gWater->opacity = 1.0f;
    // Set-up scatters its first ripples from the shared generator: the same ones whatever ran before.
    seedRandom(1);
    gWater->setup();
}

// Puts the water back as a fresh program has it.
inline void resetLevelWater() {
    gWater->release();
    gWater->setLevel(-33.5f, 0.0f);
    gWater->opacity = 0.75f;
    gWater->waterR = 2;
    gWater->waterG = 136;
    gWater->waterB = 130;
}
