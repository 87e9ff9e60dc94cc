// The looked creatures' motions drawn through the OpenGL back end without a display and read back
// from the window: a soldier at the end of his fall lies low on the ground where he stood tall.
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestRenderers.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/skeleton.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "tests/renderers/GLWindow.h"
#include "tools/creatures/creaturelook.h"
#include "tools/gamedata/creatureArt.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kW = 120;
constexpr int32_t kH = 160;
constexpr uint32_t kBackdrop = 0x203040u;

class CreatureLookMotionGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openMainWindowAt(kW, kH)); }

    void SetUp() override {
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRendererAt(kW, kH)) << "OpenGL through Mesa's EGL is needed";
        restoreLayerDefaults();
        initTextureCache(32);
        initScratchMemory();
        inFolder = std::make_unique<ScopedCurrentDir>(folder.path());
    }

    void TearDown() override {
        resetSkeletonAndModelManagers();
        freeScratchMemory();
        inFolder.reset();
        killTextureCache();
        restoreLayerDefaults();
        resetRendererBinding();
    }

    // The look's model at a frame of a motion, seen from ahead and a little above.
    std::vector<uint32_t> draw(const std::string& base, const int32_t motion, const float frame) {
        std::string error;
        for (const auto& [path, bytes] : creatureLookFiles(base, error)) {
            folder.write(path, bytes);
        }
        EXPECT_TRUE(error.empty()) << error;
        CDeformableModelInstance instance;
        instance.setModelName((base + ".dfm").c_str());
        instance.preCache();
        instance.setMotion(motion, frame);
        // The body alone: no kit, no stumps.
        const CDeformableModel* const model = instance.getModelPtr();
        static const std::vector<std::string> body = {"larm",  "lforearm", "rarm",  "rforearm", "lthigh", "lshin",
                                                      "rthigh", "rshin",   "waist", "head1",    "lhand",  "rhand",
                                                      "head2",  "torso1",  "torso2", "torso3"};
        for (int32_t part = 0; part < model->partCount; ++part) {
            bool shown = false;
            for (const std::string& name : body) {
                shown = shown || name == model->getPartName(part);
            }
            instance.setPartStatus(part, shown ? 1 : 0);
        }
        instance.updatePose();
        CMini3D::setDepthRange(1.0f, 100.0f);
        CMini3D::setProjectionScale(4.0f);
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kW), static_cast<float>(kH));
        CMini3D::setCameraPosition(CVector{0.0f, 3.0f, 14.0f});
        CMini3D::setCameraAngles(CVector{0.0f, 3.14159265f, 0.0f});
        CMini3D::beginScene();
        CMini3D::setRGB(kBackdrop);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        CMini3D::setAmbientLight(0.45f);
        CMini3D::setLightVector(CVector{0.27f, -0.36f, -0.89f}, 0.8f, 0);
        CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        instance.render(-1);
        CMini3D::endScene();
        CMini3D::present();
        std::vector<uint32_t> picture = readWindowPixels(kW, kH);
        resetSkeletonAndModelManagers();
        return picture;
    }

    TestFolder folder;
    std::unique_ptr<ScopedCurrentDir> inFolder;
};

// The rows the drawn body covers, top and bottom (the picture's first row is its top).
std::pair<int32_t, int32_t> coveredRows(const std::vector<uint32_t>& picture) {
    int32_t top = kH;
    int32_t bottom = -1;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            if (picture[static_cast<size_t>(y) * kW + x] != kBackdrop) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return {top, bottom};
}

TEST_F(CreatureLookMotionGLTest, AFallenSoldierLiesLowWhereHeStoodTall) {
    // Struck from the front: the fall onto his back, ten frames.
    const int32_t fall = 234;
    const auto [standTop, standBottom] = coveredRows(draw("soldier", fall, 0.0f));
    const auto [lieTop, lieBottom] = coveredRows(draw("soldier", fall, 10.0f));
    ASSERT_LT(standTop, standBottom) << "the standing soldier is drawn";
    ASSERT_LT(lieTop, lieBottom) << "the fallen soldier is drawn";
    const int32_t standing = standBottom - standTop;
    EXPECT_GT(standing, kH / 4);
    EXPECT_LT(lieBottom - lieTop, standing / 2) << "he lies low";
    // His head came down: the top of the drawn body is well below where it stood.
    EXPECT_GT(lieTop, standTop + standing / 2);
}

}  // namespace
