// The script's fade and letterbox overlay drawn through the OpenGL back end.
#include "tests/renderers/GLWindow.h"
#include "Mini3DDefaults.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/script.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

// The script's overlay drawn through the OpenGL back end without a display, read back from the
// window.

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
// Background colour as 0xRRGGBB, neither black nor the fade's red, so a pixel the overlay did not
// touch is recognised.
constexpr uint32_t kGrey = 0x808080u;

class ScriptOverlayGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The window is opened once and shared by the tests of this suite, while the renderer is
        // bound anew for each test.
        ASSERT_TRUE(openMainWindowAt(kWidth, kHeight));
    }

    void SetUp() override {
        initTextureCache(16);
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRendererAt(kWidth, kHeight)) << "OpenGL through Mesa's EGL is needed";
        restoreLayerDefaults();
        initScratchMemory();
        // The 3D layer may already be up from elsewhere in the process. ownsLayer records who
        // started it, so TearDown kills it just when this test did.
        if (CMini3D::vertexBuffer == nullptr) {
            CMini3D::init();
            ownsLayer = true;
        }
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        saved = *gGame;
        savedFont = gMediumFont;
        savedWide = gameWideScreenFlag;
        savedWidth = screenWidth;
        savedHeight = screenHeight;
        screenWidth = kWidth;
        screenHeight = kHeight;
        gameWideScreenFlag = 0;
        // The bars are sized by the height of the letter X in the medium font. Ten units give the
        // 3 x 10 x 48 / 480 = 3 rows used below.
        font.glyphs[static_cast<uint8_t>('X')].height = 10;
        gMediumFont = &font;
        gScript->restart();
    }

    void TearDown() override {
        gScript->restart();
        *gGame = saved;
        gMediumFont = savedFont;
        gameWideScreenFlag = savedWide;
        screenWidth = savedWidth;
        screenHeight = savedHeight;
        freeScratchMemory();
        if (ownsLayer) {
            CMini3D::kill();
        }
        killTextureCache();
        restoreLayerDefaults();
        resetRendererBinding();
    }

    // One frame cleared to grey with the script's overlay over it.
    static std::vector<uint32_t> drawFrame() {
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        CMini3D::beginScene();
        CMini3D::setRGB(kGrey);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        gScript->draw();
        CMini3D::endScene();
        CMini3D::present();
        // The pixels are read after present(), once the finished frame is in the window.
        return readWindowPixels(kWidth, kHeight);
    }

    // Rows lie one after another from the top, so column 63 of row 42 is at 42 x 64 + 63 = 2751.
    static uint32_t at(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
        return picture[static_cast<size_t>(y) * kWidth + x];
    }

    CGame saved;
    CBitFont* savedFont = nullptr;
    int32_t savedWide = 0;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
    bool ownsLayer = false;
    CBitFont font;
};

TEST_F(ScriptOverlayGLTest, AFullFadeCoversTheWholeFrame) {
    gScript->fadeTarget[0] = 200.0f / 255.0f;
    gScript->fadeTarget[3] = 1.0f;
    // No time left makes the fade jump to its target in this one draw. Red 200 of 255 is 0xC8, and
    // at full alpha no grey shows through, hence 0xC80000.
    gScript->fadeTimeLeft = 0.0f;
    const std::vector<uint32_t> picture = drawFrame();
    int32_t covered = 0;
    for (const uint32_t pixel : picture) {
        covered += pixel == 0xC80000u ? 1 : 0;
    }
    EXPECT_EQ(covered, kWidth * kHeight);
}

TEST_F(ScriptOverlayGLTest, BottomLetterboxDarkensOnlyTheBottomRows) {
    gGame->letterboxMode = 2;
    // The bar slides in over 0.35 s, so one frame of that length brings it fully in and a single
    // draw is enough.
    gGame->realFrameStep = 0.35f;
    const std::vector<uint32_t> picture = drawFrame();
    // 3 x 10 x 48 / 480 + the 8 % margin of 48: 6 rows.
    for (int32_t y = 0; y < kHeight; ++y) {
        // The margin is 3.84 cut to 3, which with 3 rows of text height gives 6. Rows 42 to 47 are
        // black and row 41 is still grey.
        const uint32_t expected = y >= kHeight - 6 ? 0u : kGrey;
        // Left edge, right edge and middle are sampled, so a bar that stops short of either side
        // is noticed.
        EXPECT_EQ(at(picture, 0, y), expected) << "row " << y;
        EXPECT_EQ(at(picture, kWidth - 1, y), expected) << "row " << y;
        EXPECT_EQ(at(picture, kWidth / 2, y), expected) << "row " << y;
    }
}

}  // namespace
