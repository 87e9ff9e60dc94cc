// Icon text drawn through the OpenGL back end and read back from the window.
#include "tests/renderers/GLWindow.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestRenderers.h"
#include "core/actors/iconText.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Icon text drawn through the OpenGL back end without a display, read back from the window.

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

class IconTextGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(openMainWindowAt(kWidth, kHeight));
    }

    void SetUp() override {
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRendererAt(kWidth, kHeight)) << "OpenGL through Mesa's EGL is needed";
        restoreLayerDefaults();
        CMini3D::init();
        initTextureCache(64);
        folder.write("data/known.fnt", knownDescriptor());
        folder.write("art/known.tif", blockPage());
        font.load("known.fnt");
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    }
    void TearDown() override {
        font.release();
        killTextureCache();
        CMini3D::kill();
        restoreLayerDefaults();
        resetRendererBinding();
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CBitFont font;
};

TEST_F(IconTextGLTest, ACentredTwoLineTextLiesInsideItsBox) {
    // "ab cd" in 16 pixels: "ab" and "cd" are 11 wide each, on two lines of 8.
    constexpr int32_t kBox[4] = {20, 10, 44, 38};
    SIconTextLayout layout;
    layout.setFont(&font);
    layout.shadowColour = -1;
    layout.setColour(0xFF00FF00u);
    const int32_t count = layout.layout("ab cd", 16, gIconTextRuns, kIconTextStaticRuns, nullptr, 0);
    ASSERT_EQ(count, 2);
    alignIconTextRuns(layout, gIconTextRuns, count, kBox[0], kBox[1], kBox[2], kBox[3], 0, 0);

    CMini3D::beginScene();
    CMini3D::setRGB(0);
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    for (int32_t i = 0; i < count; ++i) {
        gIconTextRuns[i].draw();
    }
    CBitFont::flushAll();
    CMini3D::endScene();
    CMini3D::present();
    const std::vector<uint32_t> picture = readWindowPixels(kWidth, kHeight);

    int32_t left = kWidth;
    int32_t right = -1;
    int32_t top = kHeight;
    int32_t bottom = -1;
    int32_t lit = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t pixel = picture[static_cast<size_t>(y) * kWidth + x];
            if (pixel == 0) {
                continue;
            }
            EXPECT_GT(pixel >> 8 & 255, 200u) << "green text at " << x << ", " << y;
            ++lit;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_GT(lit, 4 * 20) << "four letters";
    EXPECT_GE(left, kBox[0]);
    EXPECT_LE(right, kBox[2]);
    EXPECT_GE(top, kBox[1]);
    EXPECT_LE(bottom, kBox[3]);
    // Lines of 11 x 8 centred in 24 x 28: x from 26, the first line's top at 16 and the second at 24;
    // the glyphs sit one row below each top and are 7 high.
    EXPECT_NEAR(left, 26, 1);
    EXPECT_NEAR(right, 36, 1);
    EXPECT_NEAR(top, 17, 1);
    EXPECT_NEAR(bottom, 31, 1);
    // Nothing between the lines' glyph rows: row 24 is the second line's empty top row.
    for (int32_t x = kBox[0]; x < kBox[2]; ++x) {
        EXPECT_EQ(picture[static_cast<size_t>(24) * kWidth + x], 0u) << "gap between the lines at " << x;
    }
}

}  // namespace
