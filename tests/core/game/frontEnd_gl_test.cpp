// The title page and a credits frame drawn through the OpenGL back end.
#include "tests/core/game/GLScreenFixture.h"
#include "InputDriver.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestRenderers.h"
#include "core/game/credits.h"
#include "core/game/dfont.h"
#include "core/game/filmEffects.h"
#include "core/game/frontEnd.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "support/random.h"
#include "tools/hud/hudart.h"
#include "wincore/keyboard.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// The title page and a credits frame drawn through the OpenGL back end, read back from the window.

namespace {

// Tall enough that the credits' first rows, which start 480 pixels down, are on the screen.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 512;
constexpr uint32_t kCreditsRgb = 0x654321u;

// A clock that moves 1/1024 s a read: frames are as short as the menus allow, so the film's
// chances of flicker and shake are all but nil (and the seeded generator makes them repeatable).
int64_t gNow = 0;
int64_t shortStepClock() {
    gNow += 1179648 / 1024;
    return gNow;
}

int32_t gMenuFrames = 0;
int32_t quitOnSecondFrame() {
    if (gMenuFrames++ == 0) {
        menuPageFade = 0.0f;  // the page-change flash would cover the picture on the next frame
        return 0;
    }
    return 6;
}

uint32_t pictureColour(const char* const name) {
    for (const hudart::SPicture& picture : hudart::menuPictures()) {
        if (picture.name == name) {
            return picture.background;
        }
    }
    ADD_FAILURE() << name << " is no menu picture";
    return 0;
}

// Each channel of the texel scaled by the vertex colour's level (0..255), as the texture stage does.
float channel(const uint32_t argb, const int32_t shift) {
    return static_cast<float>((argb >> shift) & 255u);
}

// The expected colour as three float channels, red first.
struct SColour {
    float r, g, b;
};

SColour modulated(const uint32_t texel, const float level) {
    return {channel(texel, 16) * level / 255.0f, channel(texel, 8) * level / 255.0f, channel(texel, 0) * level / 255.0f};
}

SColour blended(const SColour& source, const float alpha, const SColour& below) {
    return {source.r * alpha + below.r * (1.0f - alpha), source.g * alpha + below.g * (1.0f - alpha),
            source.b * alpha + below.b * (1.0f - alpha)};
}

::testing::AssertionResult colourNear(const uint32_t actual, const SColour& expected) {
    const float channels[3] = {expected.r, expected.g, expected.b};
    for (int32_t i = 0; i < 3; ++i) {
        const float a = channel(actual, 16 - 8 * i);
        if (std::fabs(a - channels[i]) > 4.0f) {
            char text[96];
            std::snprintf(text, sizeof text, "0x%06x is not (%.1f, %.1f, %.1f)", actual & 0xFFFFFFu,
                          static_cast<double>(expected.r), static_cast<double>(expected.g),
                          static_cast<double>(expected.b));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

class FrontEndGLTest : public GLScreenFixture<kWidth, kHeight> {
protected:
    void SetUp() override {
        GLScreenFixture::SetUp();
        // The menus' placeholder pictures and the white picture, as the build writes them.
        folder.write(std::string("art/") + hudart::kWhiteName, hudart::whiteRaw());
        const std::string art = folder.file("art");
        for (const hudart::SPicture& picture : hudart::menuPictures()) {
            char message[256] = {};
            ASSERT_TRUE(hudart::writePicture(picture, art.c_str(), message, sizeof message)) << message;
        }
        // The test font: its glyphs are opaque white blocks, so text shows its colour unchanged.
        folder.write("data/known.fnt", knownDescriptor());
        folder.write("art/known.tif", blockPage());
        font.load("known.fnt");
        savedTitle = gTitleFont;
        gTitleFont = &font;
        std::memcpy(savedPalette, vgaPalette, sizeof savedPalette);
        std::fill(std::begin(gFilmSpecks), std::end(gFilmSpecks), SFilmSpeck{});
        std::fill(std::begin(gFilmScratches), std::end(gFilmScratches), SFilmScratch{});
        seedRandom(1);
        gNow = 0;
        setGameClock(shortStepClock);
        quitRequested = 0;
    }
    void TearDown() override {
        setMenuFrameFunction(nullptr);
        setGameClock(nullptr);
        setMenuPage(0);
        quitRequested = 0;
        std::memcpy(vgaPalette, savedPalette, sizeof savedPalette);
        gTitleFont = savedTitle;
        font.release();
        GLScreenFixture::TearDown();
    }

    static uint32_t at(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
        return picture[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] & 0xFFFFFFu;
    }
    // The pixels of rows top..bottom (inclusive) near the colour.
    static int32_t countNear(const std::vector<uint32_t>& picture, const int32_t top, const int32_t bottom,
                             const SColour& colour) {
        int32_t count = 0;
        for (int32_t y = top; y <= bottom; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                count += colourNear(at(picture, x, y), colour) ? 1 : 0;
            }
        }
        return count;
    }

    CBitFont font;
    CBitFont* savedTitle = nullptr;
    uint8_t savedPalette[256 * 3] = {};
};

TEST_F(FrontEndGLTest, TheTitlePageShowsItsDimmedBackdropTheLogoAndItsRows) {
    gMenuFrames = 0;
    setMenuFrameFunction(quitOnSecondFrame);
    gFrontEndAttractRequest = 0;
    frontEndLoop();
    gFrontEndAttractRequest = 1;
    ASSERT_EQ(gMenuFrames, 2);
    const std::vector<uint32_t> picture = readWindowPixels(kWidth, kHeight);

    // The backdrop at brightness 160, opaque; the logo (overlay texels, alpha and level 250 of 255,
    // centred at (108.75, 149), 435 x 134 pixels) blended over it; the rows at y = 418.
    const SColour backdrop = modulated(pictureColour("menu_background_title_pc.tif"), 160.0f);
    const uint32_t overlay = pictureColour("menu_overlay_title.tif");
    const SColour logo = blended(modulated(overlay, 250.0f), channel(overlay, 24) * 250.0f / (255.0f * 255.0f), backdrop);
    EXPECT_TRUE(colourNear(at(picture, 160, 300), backdrop)) << "between the logo and the rows";
    EXPECT_TRUE(colourNear(at(picture, 10, 30), backdrop)) << "above the logo";
    EXPECT_TRUE(colourNear(at(picture, 160, 149), logo)) << "the logo's middle";
    EXPECT_TRUE(colourNear(at(picture, 5, 100), logo)) << "the logo reaches past the left edge";
    const SColour unselected{240.0f, 230.0f, 230.0f};
    EXPECT_GT(countNear(picture, 416, 430, unselected), 0) << "the rows not selected";
    EXPECT_EQ(countNear(picture, 0, 400, unselected), 0) << "no row text above the row line";
}

TEST_F(FrontEndGLTest, ACreditsFrameShowsTheRowsOnTheClearedBackdrop) {
    vgaPalette[kCreditsTextColour * 3] = static_cast<uint8_t>(kCreditsRgb >> 16);
    vgaPalette[kCreditsTextColour * 3 + 1] = static_cast<uint8_t>(kCreditsRgb >> 8);
    vgaPalette[kCreditsTextColour * 3 + 2] = static_cast<uint8_t>(kCreditsRgb);
    folder.write("data/credits.txt", "Line one\nLine two\n");
    // A white frame first, so the credits' own clear shows.
    CMini3D::beginScene();
    CMini3D::setRGB(0xFFFFFF);
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    CMini3D::endScene();
    CMini3D::present();
    // Queued before the roll, the Escape arrives with the first frame's messages and ends it there.
    ASSERT_TRUE(plat::events::inject(InputDriver::key(kKeyEscape, true)));
    gGame->rollCredits();
    const std::vector<uint32_t> picture = readWindowPixels(kWidth, kHeight);
    pumpMessages();
    std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);

    // The first row's pen is at y = 480, the second one 'X' height (8) lower; the logo as on the
    // title page but over black.
    const SColour black{0.0f, 0.0f, 0.0f};
    const SColour text = modulated(0xFF000000u | kCreditsRgb, 255.0f);
    const uint32_t overlay = pictureColour("menu_overlay_title.tif");
    const SColour logo = blended(modulated(overlay, 250.0f), channel(overlay, 24) * 250.0f / (255.0f * 255.0f), black);
    EXPECT_TRUE(colourNear(at(picture, 160, 300), black)) << "cleared to black below the logo";
    EXPECT_TRUE(colourNear(at(picture, 160, 149), logo)) << "the logo's middle";
    EXPECT_GT(countNear(picture, 480, 487, text), 0) << "the first row";
    EXPECT_GT(countNear(picture, 488, 495, text), 0) << "the second row";
    EXPECT_EQ(countNear(picture, 0, 479, text), 0) << "nothing above the first row";
}

}  // namespace
