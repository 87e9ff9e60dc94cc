// Skinned meshes and a spot light drawn through the set and the OpenGL back end.
#include "tests/renderers/GLWindow.h"
#include "Mini3DDefaults.h"
#include "tests/core/anim/RigFixture.h"
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/skeleton.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Skinned meshes drawn through the set and the OpenGL back end without a display, read back from
// the window.

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

class SetMeshGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(openMainWindowAt(kWidth, kHeight));
    }

    void SetUp() override {
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRendererAt(kWidth, kHeight)) << "OpenGL through Mesa's EGL is needed";
        restoreLayerDefaults();
        initTextureCache(16);
        // The rig's material names "white": drawn red here.
        addColourTexture("white", 0xFFFF0000u);
        initScratchMemory();
        RigFixture::writeRigFiles(folder);
        inFolder = std::make_unique<ScopedCurrentDir>(folder.path());
    }

    void TearDown() override {
        bumpMapFlag = 0;
        resetSkeletonAndModelManagers();
        freeScratchMemory();
        inFolder.reset();
        killTextureCache();
        restoreLayerDefaults();
        resetRendererBinding();
    }

    // The rig 12 in front of the test camera with its feet 4 below the eye, fully lit, on black.
    static std::vector<uint32_t> drawRig(CDeformableModelInstance& instance) {
        useTestCamera();
        CMini3D::beginScene();
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        CMini3D::setAmbientLight(1.0f);
        CMini3D::setModelPosition(CVector{0.0f, -4.0f, 12.0f});
        instance.render(-1);
        CMini3D::endScene();
        CMini3D::present();
        return readWindowPixels(kWidth, kHeight);
    }

    TestFolder folder;
    std::unique_ptr<ScopedCurrentDir> inFolder;
};

uint32_t red(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
    return (picture[static_cast<size_t>(y) * kWidth + x] >> 16) & 0xFF;
}

TEST_F(SetMeshGLTest, TheHeadMovesWithItsBoneInSoftwareAndThroughTheBones) {
    // At rest the head (model y 5..7) covers screen row 17 above the neck; bent forward a quarter
    // turn it lies along z at y 4..6 and leaves that row; the torso (y 1..5) stays.
    const float half = std::sqrt(0.5f);
    for (const int32_t bump : {0, 1}) {
        bumpMapFlag = bump;
        CDeformableModelInstance instance;
        instance.setModelName("rig");
        instance.preCache();
        const std::vector<uint32_t> rest = drawRig(instance);
        instance.setBoneRotation(2, {half, half, 0, 0});
        const std::vector<uint32_t> bent = drawRig(instance);
        EXPECT_GT(red(rest, 32, 17), 0x40u) << "bump " << bump;
        EXPECT_EQ(red(bent, 32, 17), 0u) << "bump " << bump;
        EXPECT_GT(red(rest, 32, 30), 0x40u) << "bump " << bump;
        EXPECT_GT(red(bent, 32, 30), 0x40u) << "the torso stays, bump " << bump;
        resetSkeletonAndModelManagers();
    }
}

TEST_F(SetMeshGLTest, ASpotLightsTextureLandsWhereItsProjectorPoints) {
    // A dark wall 10 ahead filling the view; the spot light from (2, 1, 0) looking along +z with
    // projection scale 2 covers x -3..7 and y -4..6 on it: screen x 22.4..54.4, y 4.8..36.8.
    addColourTexture("wall.tga", 0xFF202020u);
    addColourTexture("spot.tga", 0xFFFFFFFFu);
    STextureRef wall{kTextureRefTag, 0, "wall.tga"};
    STextureRef spotTexture{kTextureRefTag, 0, "spot.tga"};
    SVertex vertices[4] = {{-20, 15, 10, 0, 0, -1, 0, 0},
                           {20, 15, 10, 0, 0, -1, 1, 0},
                           {20, -15, 10, 0, 0, -1, 1, 1},
                           {-20, -15, 10, 0, 0, -1, 0, 1}};
    uint16_t faces[6] = {0, 1, 2, 0, 2, 3};
    CPortalLight spot;
    spot.position = CVector{2.0f, 1.0f, 0.0f};
    spot.angles = CVector{0.0f, 0.0f, 0.0f};
    spot.orientation.setAngles(spot.angles);
    spot.fieldOfView = 36.0f;
    spot.range = 1024.0f;
    spot.nearLimit = 1.0f;
    spot.intensity = 1.0f;
    const auto draw = [&](const int32_t spots) {
        gLightSetCount = spots;
        gLightSetLights[0] = &spot;
        gLightSetTextures[0] = &spotTexture;
        gLightSetWords[0] = 1;
        useTestCamera();
        CMini3D::beginScene();
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        CMini3D::setAmbientLight(1.0f);
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        gSet->renderMesh(&wall, vertices, 4, faces, 2);
        CMini3D::endScene();
        CMini3D::present();
        gLightSetCount = 0;
        return readWindowPixels(kWidth, kHeight);
    };
    const std::vector<uint32_t> plain = draw(0);
    const std::vector<uint32_t> lit = draw(1);
    EXPECT_EQ(red(plain, 38, 20), 0x20u);
    EXPECT_GT(red(lit, 38, 20), 0x80u) << "inside the projector's frustum";
    EXPECT_GT(red(lit, 50, 33), 0x80u);
    EXPECT_EQ(red(lit, 15, 20), 0x20u) << "left of the frustum";
    EXPECT_EQ(red(lit, 38, 42), 0x20u) << "below the frustum";
}

}  // namespace
