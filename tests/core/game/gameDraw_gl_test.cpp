// The game's frame and a snapshot of it drawn through the OpenGL back end.
#include "BoxFilter.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "engine/CImageFile.h"
#include "tests/core/world/WorldGLFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The game's frame drawn through the OpenGL back end without a display, read back from the window.

namespace {

// Fixture that puts hero 0, view 0 and the capture globals into a known state on top of the GL
// world fixture. SetUp copies what it changes, and TearDown puts the copies back, so a test may
// alter them freely.
class GameFrameGLTest : public WorldGLTest {
protected:
    void SetUp() override {
        WorldGLTest::SetUp();
        CMini3D::init();
        savedGame = *gGame;
        savedView = gCameraViews[0];
        savedHero = gHeroes[0];
        gGame->resetPlayState();
        gGame->clearFrames = 0;
        gGame->insetWindowOpen = 0;
        gGame->letterboxMode = 0;
        gGame->messageTime = 0.0f;
        menuPage = 0;
        gHeroes[0] = &hero;
        SGameCameraView& view = gCameraViews[0];
        resetView(&view, nullptr);
        const float eye[3] = {40.0f, 16.0f, 32.0f};
        std::copy_n(eye, 3, view.position);
        std::copy_n(eye, 3, view.listener);
        // A quarter turn in radians, which aims the view along +x, towards room B.
        view.angles[1] = 1.5707964f;
        view.focalLength = 18.0f;
        gCapture = SCaptureState{};
    }
    void TearDown() override {
        gCaptureImage.freeImage();
        gCaptureImage.reset();
        gCapture = SCaptureState{};
        // The global points at this fixture's own member, so it must be put back before the
        // fixture is destroyed.
        gHeroes[0] = savedHero;
        gCameraViews[0] = savedView;
        *gGame = savedGame;
        CMini3D::kill();
        WorldGLTest::TearDown();
    }

    // The level, and the compass's picture: the hero's display draws it.
    void load(const levelwriter::SLevelDesc& level) {
        WorldGLTest::load(level);
        addColourTexture("Hud_compass_64.tif", 0xFF808080u);
    }

    // Draws one frame and returns the window's pixels. The window is first cleared to a colour
    // other than black, so a black pixel in the result was drawn by the frame and is not left over
    // from this clear.
    std::vector<uint32_t> gameFrame() {
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        CMini3D::setRGB(0x0000FF);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        gGame->drawFrame();
        CMini3D::present();
        return readWindowPixels(kWidth, kHeight);
    }

    CCharacter hero;
    CGame savedGame;
    SGameCameraView savedView;
    CBraskActor* savedHero = nullptr;
};

TEST_F(GameFrameGLTest, TheWorldFillsViewZeroInsideABlackFrame) {
    load(windowLevel());
    const std::vector<uint32_t> picture = gameFrame();
    // Read after the frame is drawn, so the rectangle belongs to the picture being checked. Its
    // centre is a point well inside the window.
    const float* const rect = gPortalSet.doorways[0].screenRect;
    const int32_t cx = static_cast<int32_t>((rect[0] + rect[2]) * 0.5f);
    const int32_t cy = static_cast<int32_t>((rect[1] + rect[3]) * 0.5f);
    EXPECT_EQ(at(picture, cx, cy), kWallB & 0xFFFFFFu) << "room B through the window";
    // Column 1 already shows the wall, so the black frame is just one pixel wide.
    EXPECT_EQ(at(picture, 1, 10), kWallA & 0xFFFFFFu);
    for (const int32_t x : {0, kWidth - 1}) {
        EXPECT_EQ(at(picture, x, 10), 0u) << "the view frame at column " << x;
    }
    for (const int32_t y : {0, kHeight - 1}) {
        EXPECT_EQ(at(picture, 10, y), 0u) << "the view frame at row " << y;
    }
}

TEST_F(GameFrameGLTest, ASnapshotHoldsTheDrawnFrameReducedByBoxes) {
    load(windowLevel());
    // This frame is drawn before capturing is armed and serves as the reference. The capture comes
    // from a second frame of the same unchanged state.
    const std::vector<uint32_t> picture = gameFrame();

    constexpr int32_t w = 24;
    constexpr int32_t h = 20;
    gCaptureImage.width = w;
    gCaptureImage.height = h;
    gCaptureImage.bitsPerPixel = 32;
    ASSERT_EQ(gCaptureImage.allocate(), 1);
    ASSERT_TRUE(setCapturePrefix("gl"));
    gCapture.movieArmed = 1;
    // State 1 is a fresh press. It takes a picture only because movieArmed was set first.
    hero.controls.buttons[13].state = 1;
    gameFrame();

    CImageFile saved;
    saved.setFileName("sshot\\gl00000.tga");
    char message[128] = {};
    ASSERT_EQ(saved.load(message, sizeof message), 1) << message;
    // Mismatches are counted, so a bad capture gives one failure instead of up to 480.
    int32_t wrong = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t expected = boxFilteredPixel(
                [&](const int32_t u, const int32_t v) { return at(picture, u, v); }, kWidth, kHeight, x, y, w, h);
            wrong += saved.getPixel(x, y) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "every capture pixel is the mean of its box of the frame";
}

}  // namespace
