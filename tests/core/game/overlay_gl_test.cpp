// The heads-up display drawn through the OpenGL back end and read back from the window.
#include "EventMission.h"
#include "tests/core/game/GLScreenFixture.h"
#include "HudPictures.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestRenderers.h"
#include "core/characters/character.h"
#include "core/game/overlay.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

// The display drawn through the OpenGL back end without a display, read back from the window.

namespace {

// Channels within a small tolerance of the software renderer's rounding.
::testing::AssertionResult colourNear(const uint32_t actual, const uint32_t expected) {
    // The shifts compare blue, green and red in turn and leave the top byte out, so alpha plays no
    // part. A read-back 0x00FEFE passes for 0x00FFFF, as each channel differs by at most 1.
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t a = static_cast<int32_t>((actual >> shift) & 255u);
        const int32_t e = static_cast<int32_t>((expected >> shift) & 255u);
        if (a - e > 3 || e - a > 3) {
            char text[64] = {};
            std::snprintf(text, sizeof text, "0x%06X is not 0x%06X", actual & 0xFFFFFFu, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

class OverlayGLTest : public GLScreenFixture<320, 240> {
protected:
    void SetUp() override {
        GLScreenFixture::SetUp();
        writeHudPictures();
        // The hero slot is emptied before the reset, because the reset gives a health bar to
        // whoever stands in it.
        savedHero = gHeroes[0];
        gHeroes[0] = nullptr;
        display.resetForMission();
    }
    // A heroine local to the test body is already destroyed here. The reset therefore runs with an
    // empty slot, and the saved hero goes back last so that no bar is made for it.
    void TearDown() override {
        gHeroes[0] = nullptr;
        display.resetForMission();
        gHeroes[0] = savedHero;
        GLScreenFixture::TearDown();
    }

    COverlay& display = *gOverlay;
    CBraskActor* savedHero = nullptr;
};

TEST_F(OverlayGLTest, QuadsShowTheirTexelRectanglesAndAddWhenAdditive) {
    // The yellow square covers 40 to 80 on both axes and the blue one 60 to 100, so they share 60
    // to 80. The samples at 50, 70 and 90 fall on yellow, the overlap and blue.
    const std::vector<uint32_t> picture = frame([this] {
        SHudQuad icon;
        icon.texture = &hud::gFixedTexture;
        icon.texLeft = 236.0f;  // inside the yellow Dorid Ored rectangle
        icon.texTop = 80.0f;
        icon.texRight = 253.0f;
        icon.texBottom = 95.0f;
        icon.x = 40.0f;
        icon.y = 40.0f;
        icon.w = 40.0f;
        icon.h = 40.0f;
        // The second argument picks the blending: 0 draws the texels as they are, 1 adds them to
        // what is there, giving 0xFFFF00 + 0x0000FF = 0xFFFFFF in the overlap.
        display.drawQuad(&icon, 0);
        SHudQuad blue;
        blue.texture = &hud::gObjectiveTexture;
        blue.textureSize = 128.0f;
        blue.texLeft = 4.0f;  // inside the blue third icon
        blue.texTop = 36.0f;
        blue.texRight = 28.0f;
        blue.texBottom = 58.0f;
        blue.x = 60.0f;
        blue.y = 60.0f;
        blue.w = 40.0f;
        blue.h = 40.0f;
        display.drawQuad(&blue, 1);
    });
    EXPECT_TRUE(colourNear(at(picture, 50, 50), 0xFFFF00u)) << "the yellow texels alone";
    EXPECT_TRUE(colourNear(at(picture, 70, 70), 0xFFFFFFu)) << "yellow plus blue, added";
    EXPECT_TRUE(colourNear(at(picture, 90, 90), 0x0000FFu)) << "the blue texels alone";
    EXPECT_TRUE(colourNear(at(picture, 20, 20), 0x000000u)) << "nothing outside the quads";
}

TEST_F(OverlayGLTest, AFrameShowsTheBarAndObjectiveFramesWhereTheyBelong) {
    TestHeroine heroine;
    gHeroes[0] = &heroine;
    // This has to follow the slot assignment, or the frame would hold no bar to sample.
    display.resetForMission();
    // The reset has just hidden the objectives with -1; state 0 brings the first one into the
    // picture.
    display.objectiveState[0] = 0;
    const std::vector<uint32_t> picture = frame([this] { display.draw(); });
    // s = 0.5: the bar's frame spans about (24, 185)-(56, 220), the objective's (278, 17)-(294, 34).
    EXPECT_TRUE(colourNear(at(picture, 40, 200), 0x0000FEu)) << "the bar's frame over the bar";
    EXPECT_TRUE(colourNear(at(picture, 286, 25), 0x00FEFEu)) << "the objective's frame over its icon";
    EXPECT_TRUE(colourNear(at(picture, 160, 120), 0x000000u)) << "the middle of the screen stays clear";
    // The slot must not keep the address of a local that is about to go out of scope.
    gHeroes[0] = nullptr;
}

}  // namespace
