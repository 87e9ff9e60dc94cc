// The sky box drawn in software from outdoor and indoor rooms and a mirror.
#include "tests/core/world/LevelFixture.h"
#include "tests/core/world/MirrorScene.h"
#include "tests/core/world/SkyScene.h"
#include "Mini3DDefaults.h"
#include "TestFrame.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "support/angles.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

// The sky box drawn in software, without a back end, at the game's render state, read back from
// the frame.

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
// What the frame held before: the game clears no frame, so an undrawn sky shows the last one.
constexpr uint32_t kPreviousFrame = 0xFFFFFFu;

using namespace skyscene;

// From the middle of the room, 16 up: the upper half of the view is above the floor's edge.
const CVector kEye{32.0f, 16.0f, 32.0f};

class SkySoftwareTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        resetRendererBinding();
        frame = std::make_unique<TestFrame>(kWidth, kHeight, 32);
        restoreLayerDefaults();
        CMini3D::init();
        initScratchMemory();
        savedBrightness = gameBrightness;
        gameBrightness = 0.0f;
    }
    void TearDown() override {
        gameBrightness = savedBrightness;
        gPortalSet.setSky(nullptr);
        gSet->reset();
        freeScratchMemory();
        LevelTest::TearDown();
        CMini3D::kill();
        restoreLayerDefaults();
        frame.reset();
    }

    // The level with the sky named "sky"; the level load empties the texture cache, so the
    // textures go in afterwards.
    void load(const levelwriter::SLevelDesc& level) {
        loadLevel(level);
        addColourTexture("floor.tga", 0xFF808080u);
        addColourTexture("white.tga", 0xFFFFFFFFu);
        addColourTexture("moonface.tif", 0xFF000000u);
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        addColourTexture("HEADLITE.RAW", 0xFFFFFFFFu);
        addColourTexture("VOLFOG.TIF", 0xFFFFFFFFu);
        for (int32_t face = 0; face < 5; ++face) {
            addColourTexture("sky" + std::to_string(face) + ".tif", kSkyColours[face]);
        }
        gPortalSet.setSky("sky");
    }

    // Fills the frame with what the last one left there.
    void fillWithPreviousFrame() {
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                frame->setPixel(x, y, kPreviousFrame);
            }
        }
    }

    // The world set's frame over the previous one, at the cull mode the layer starts with.
    void drawFrame(const CVector& eye, const CVector& angles) {
        fillWithPreviousFrame();
        gSet->setViewRect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        gSet->setCamera(eye, CMatrix().setAngles(angles), 18.0f, nullptr);
        CMini3D::beginScene();
        gSet->render();
        CMini3D::endScene();
    }

    uint32_t at(const int32_t x, const int32_t y) const { return frame->pixel(x, y) & 0xFFFFFFu; }

    std::unique_ptr<TestFrame> frame;
    float savedBrightness = 0.0f;
};

TEST_F(SkySoftwareTest, AnOutdoorRoomShowsTheSkyPicturesAllRoundAndOverhead) {
    load(openRoom(1));
    ASSERT_EQ(CMini3D::cullMode, kCullCounterClockwise) << "the layer's starting cull mode";
    // The four sides, a quarter turn apart, follow each other round the box.
    int32_t first = -1;
    for (int32_t turn = 0; turn < 4; ++turn) {
        drawFrame(kEye, CVector{0.0f, turn * kQuarterTurn, 0.0f});
        const int32_t face = skyPicture(at(kWidth / 2, kHeight / 4));
        ASSERT_GE(face, 0) << "turn " << turn << ": " << std::hex << at(kWidth / 2, kHeight / 4);
        ASSERT_LT(face, 4) << "turn " << turn;
        if (turn == 0) {
            first = face;
        }
        EXPECT_EQ(face, (first + turn) % 4) << "turn " << turn;
        EXPECT_EQ(skyPicture(at(kWidth / 2, kHeight - 2)), -1) << "the floor below, turn " << turn;
        EXPECT_EQ(CMini3D::cullMode, kCullCounterClockwise) << "the frame leaves the cull mode as it found it";
    }
    // Straight up, the middle of the view is the overhead picture.
    CVector upward;
    directionToAngles(upward, CVector{0.0f, 1.0f, 0.0f});
    drawFrame(kEye, upward);
    for (const auto& [x, y] : {std::pair{kWidth / 2 - 4, kHeight / 2 - 4}, std::pair{kWidth / 2, kHeight / 2},
                               std::pair{kWidth / 2 + 4, kHeight / 2 + 4}}) {
        EXPECT_EQ(skyPicture(at(x, y)), 4) << x << ", " << y << ": " << std::hex << at(x, y);
    }
}

TEST_F(SkySoftwareTest, AnIndoorRoomDrawsNoSkyOverThePreviousFrame) {
    load(openRoom(0));
    drawFrame(kEye, CVector{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(at(kWidth / 2, kHeight / 4), kPreviousFrame) << std::hex << at(kWidth / 2, kHeight / 4);
}

// A mirror a few units ahead, facing the camera: the sky behind the camera shows in it, as it
// does looking back.
TEST_F(SkySoftwareTest, AMirrorShowsTheSkyBehindTheCamera) {
    load(openRoom(1));
    const CVector eye{50.0f, 16.0f, 32.0f};
    drawFrame(eye, CVector{0.0f, -kQuarterTurn, 0.0f});
    const int32_t behind = skyPicture(at(kWidth / 2, kHeight / 4));
    ASSERT_GE(behind, 0) << std::hex << at(kWidth / 2, kHeight / 4);

    fillWithPreviousFrame();
    mirrorscene::TestMirror mirror;
    mirrorscene::beginView(eye, kQuarterTurn, kWidth, kHeight);
    const bool drawn = gSet->renderMirror(&mirror);
    CMini3D::endScene();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(skyPicture(at(kWidth / 2, kHeight / 4)), behind) << std::hex << at(kWidth / 2, kHeight / 4);
    EXPECT_EQ(CMini3D::cullMode, kCullCounterClockwise) << "the mirror puts the cull mode back";
}

}  // namespace
