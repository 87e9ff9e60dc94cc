// Text drawn through the OpenGL back end: bitmap fonts as quads and in software, and system fonts.
#include "GLWindow.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestRenderers.h"
#include "core/actors/event.h"
#include "core/game/dfont.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "platform/video.h"
#include "wincore/CWinFont.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Text drawn through the OpenGL back end without a display and read back from the window: bitmap
// fonts as quads and in software on the lent back buffer, and system-font text.

namespace {

// The tests draw text into a 64 x 48 OpenGL window and judge the pixels read back from it. SetUp
// binds the renderer, loads a font from files it has just written and leaves a scene open on a
// black frame. A test draws into that scene, then show() ends it, presents it and returns the
// picture. Quad text waits in the font until flushAll, which must run before show(), while
// software text goes between begin2D and end2D.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
// The three channels differ (255, 128, 0), so a swap of red and blue cannot pass, and the top byte
// is zero so that pixels can be compared whole.
constexpr uint32_t kTextColour = 0x00FF8000;

// The window's own picture, top row first, as 0x00RRGGBB.
std::vector<uint32_t> readWindow() {
    return readWindowPixels(kWidth, kHeight);
}

// Compares blue, green and red in turn and ignores the top byte. The casts to signed let a
// difference go below zero before abs. With tolerance 3, a red of 0xFC matches 0xFF but 0xFB does
// not.
bool near(const uint32_t colour, const uint32_t expected, const int32_t tolerance = 3) {
    for (int32_t shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int32_t>(colour >> shift & 255) - static_cast<int32_t>(expected >> shift & 255)) > tolerance) {
            return false;
        }
    }
    return true;
}

class OpenGLTextTest : public ::testing::Test {
protected:
    // The window is opened once and shared by the suite; the renderer is bound again for each
    // test.
    static void SetUpTestSuite() {
        ASSERT_TRUE(openMainWindowAt(kWidth, kHeight));
    }

    void SetUp() override {
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRendererAt(kWidth, kHeight)) << "OpenGL through Mesa's EGL is needed";
        initTextureCache(64);
        // Both files must be in place before font.load, which gets only the bare name and depends
        // on inFolder having made the test folder current.
        folder.write("data/known.fnt", knownDescriptor());
        folder.write("art/known.tif", blockPage());
        font.load("known.fnt");
        CBitFont::setTrueColor(kTextColour);
        CMini3D::alpha = 1.0f;
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        // The scene stays open when SetUp returns, and show() closes it. Clearing to 0 makes any
        // other pixel value count as ink.
        CMini3D::beginScene();
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    }
    void TearDown() override {
        // The cache goes first, while the renderer its textures were made with is still bound.
        killTextureCache();
        resetRendererBinding();
    }

    static std::vector<uint32_t> show() {
        CMini3D::endScene();
        CMini3D::present();
        return readWindow();
    }

    // Rows lie one after another, so (14, 14) is element 14 * 64 + 14 = 910.
    static uint32_t at(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
        return picture[static_cast<size_t>(y) * kWidth + x];
    }

    // "AB" at (10, 10): the letters' 5 x 7 blocks cover columns 10..14 and 16..20, rows 11..17.
    // Quads may land half a pixel off that grid, so edge pixels are not judged.
    static void expectTwoLetters(const std::vector<uint32_t>& picture) {
        for (const int32_t x : {11, 13, 17, 19}) {
            for (const int32_t y : {12, 14, 16}) {
                EXPECT_TRUE(near(at(picture, x, y), kTextColour)) << x << ", " << y << ": " << std::hex << at(picture, x, y);
            }
        }
        // One point each to the left, right, above and below the letters, and one far away, so
        // stray or stretched quads show up.
        for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{7, 14}, {23, 14}, {12, 8}, {12, 20}, {40, 30}}) {
            EXPECT_EQ(at(picture, x, y), 0u) << "no ink at " << x << ", " << y;
        }
        // Column 15 is the gap. Quads that land half a pixel off may fill it, but then column 14
        // has to be empty.
        EXPECT_TRUE(at(picture, 14, 14) == 0 || at(picture, 15, 14) == 0) << "a free column keeps the letters apart";
    }

    // The same letters pixel for pixel: ink exactly on the two blocks, none around them. Filtered
    // texels may lend a glyph's edge pixels a trace of the page around it.
    static void expectExactBlocks(const std::vector<uint32_t>& picture) {
        // The scan reaches three pixels past the blocks on every side, and column 15 between them
        // must be empty too.
        for (int32_t y = 8; y <= 20; ++y) {
            for (int32_t x = 7; x <= 23; ++x) {
                const bool inBlock = y >= 11 && y <= 17 && ((x >= 10 && x <= 14) || (x >= 16 && x <= 20));
                if (inBlock) {
                    EXPECT_TRUE(near(at(picture, x, y), kTextColour, 8)) << x << ", " << y << ": " << std::hex << at(picture, x, y);
                } else {
                    EXPECT_EQ(at(picture, x, y), 0u) << "no ink at " << x << ", " << y;
                }
            }
        }
    }

    TestFolder folder;
    // Order matters: folder must exist before its path is used here, and as members are destroyed
    // in reverse, the current directory is put back before the folder goes.
    ScopedCurrentDir inFolder{folder.path()};
    CBitFont font;
};

TEST_F(OpenGLTextTest, BitmapTextDrawsAsQuadsWhenFlushed) {
    font.drawString("AB", 10, 10, kFontTrueColour, kFontNoShadow);
    // Four vertices for each of the two letters.
    EXPECT_EQ(font.vertexCount, 8) << "queued until the flush";
    CBitFont::flushAll();
    const std::vector<uint32_t> picture = show();
    expectTwoLetters(picture);
    expectExactBlocks(picture);
}

TEST_F(OpenGLTextTest, BitmapTextDrawsInSoftwareOnTheLentBackBuffer) {
    // No flush is needed on this path, but end2D has to hand the buffer back before show()
    // presents the frame.
    ASSERT_EQ(CMini3D::begin2D(), 1);
    font.drawString("AB", 10, 10, kFontTrueColour, kFontNoShadow);
    CMini3D::end2D();
    const std::vector<uint32_t> picture = show();
    expectTwoLetters(picture);
    expectExactBlocks(picture);
}

TEST_F(OpenGLTextTest, SystemFontTextReachesTheWindow) {
    auto* const system = new CWinFont("DejaVu Sans", 14, 0, 0);
    font.osFont = system;
    font.osFontMode = 1;
    font.drawString("MW", 4, 20, kFontTrueColour, kFontNoShadow);
    const std::vector<uint32_t> picture = show();
    const int32_t width = system->getTextWidth("MW");
    const int32_t height = system->getTextHeight("MW");
    int32_t ink = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t pixel = at(picture, x, y);
            if (pixel == 0) {
                continue;
            }
            ++ink;
            // An exact match, without near(): a pixel is either black or the full text colour, so
            // blended edges would fail.
            EXPECT_EQ(pixel, kTextColour) << x << ", " << y;
            EXPECT_TRUE(x >= 4 && x < 4 + width && y >= 20 && y < 20 + height) << "ink outside the text at " << x << ", " << y;
        }
    }
    // The loop above would also pass on a blank picture, so a minimum of ink is asked for.
    EXPECT_GT(ink, 20);
}

TEST_F(OpenGLTextTest, EventListDebugTextIsWhiteAtTheViewportCorner) {
    *gEventList = CEventList();
    gEventList->raiseEvent("AB");
    gEventList->update();
    // Moving the viewport's corner to (10, 10) puts the text on the same blocks as in the bitmap
    // tests, so the same sample points serve.
    CMini3D::setViewport(10.0f, 10.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    // The global points at a member of this fixture, so it is cleared again before the font is
    // destroyed.
    gDebugFont = &font;
    gEventList->drawDebug();
    gDebugFont = nullptr;
    CBitFont::flushAll();
    const std::vector<uint32_t> picture = show();
    // SetUp chose orange as the font's true colour, so white here shows that the debug text brings
    // its own.
    for (const int32_t x : {11, 13, 17, 19}) {
        for (const int32_t y : {12, 14, 16}) {
            EXPECT_TRUE(near(at(picture, x, y), 0xFFFFFF)) << x << ", " << y << ": " << std::hex << at(picture, x, y);
        }
    }
    EXPECT_EQ(at(picture, 40, 30), 0u);
    *gEventList = CEventList();
}

}  // namespace
