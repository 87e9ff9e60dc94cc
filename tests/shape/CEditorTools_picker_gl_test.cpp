// The image picker's thumbnails drawn through the OpenGL back end.
#include "../renderers/GLWindow.h"
#include "InputDriver.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestRenderers.h"
#include "ToolkitFixture.h"
#include "engine/CImageFile.h"
#include "shape/CPickerItem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

// The image picker drawn through the OpenGL back end without a display, read back from the window.

namespace {

// The window, the renderer, the viewport and the read-back share this size, so they change
// together; at 320 wide a tile is 320 / 6 = 53 pixels.
constexpr int32_t kGLWidth = 320;
constexpr int32_t kGLHeight = 240;
constexpr int32_t kEscape = 1;
constexpr uint32_t kTop = 0xFFFF0000;
constexpr uint32_t kBottom = 0xFF0000FF;

// The outline's colour for this clock value is green.
int64_t greenPhaseClock() {
    // A constant clock keeps the outline's colour the same in whichever frame is read back.
    return int64_t{2} << 16;
}

class ImagePickerGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { openToolkitGLWindow(kGLWidth, kGLHeight); }

    void SetUp() override {
        resetRendererBinding();
        CMini3D::init();
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(bindOpenGLRendererAt(kGLWidth, kGLHeight)) << "OpenGL through Mesa's EGL is needed";
        initTextureCache(64);
        folder.write("data/known.fnt", knownDescriptor());
        folder.write("art/known.tif", blockPage());
        font.load("known.fnt");
        // The toolkit keeps a plain pointer to this fixture's member, so the font has to outlive
        // the toolkit's use of it.
        gEdFont = &font;
        gEdColors = kStartupColors;
        CMini3D::alpha = 1.0f;
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kGLWidth), static_cast<float>(kGLHeight));
        windowModeFlag = 0;
        quitRequested = 0;
        mouseButtons = 0;
        plat::ui::forceInteractive(true);
        // Headers stay cached by path, so one read by an earlier test would hide the file this
        // test writes.
        releaseImageInfoCache();
        gEdClock = &greenPhaseClock;
    }

    void TearDown() override {
        gEdClock = &getTicks;
        releaseImageInfoCache();
        closeToolkitGL(font);
    }

    static uint32_t pixel(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
        // Rows lie one after another from the top, so (10, 2) is index 2 * 320 + 10 = 650. There
        // is no range check; callers test the picture's size first.
        return picture[static_cast<size_t>(y) * kGLWidth + x];
    }

    TestFolder folder;
    // Members are built in the order declared: the folder must exist before it becomes the current
    // directory, and it is destroyed after this one.
    ScopedCurrentDir inFolder{folder.path()};
    const std::string white = folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    CBitFont font;
};

TEST_F(ImagePickerGLTest, ThumbnailOfA128PixelImageFillsItsTileTopSideUp) {
    // The engine's TGA writer: the upper half red, the lower half blue.
    CImageFile image;
    image.setFileName("art", "split.tga");
    image.width = 128;
    image.height = 128;
    image.bitsPerPixel = 32;
    ASSERT_EQ(image.allocate(), 1);
    for (int32_t y = 0; y < 128; ++y) {
        for (int32_t x = 0; x < 128; ++x) {
            image.setPixel(x, y, y < 64 ? kTop : kBottom);
        }
    }
    char message[256] = {};
    ASSERT_EQ(image.save(message, sizeof(message)), 1) << message;

    // The first tile's box by the layout rules: W / 6 square, centred in the window's client area.
    gEditorTools->openCenteredWindow(kGLWidth * 11 / 12, kGLHeight * 11 / 12, "Pick", 0);
    // The window was opened just to set the clip rectangle, which the sums below read; it is
    // popped before the picker opens its own.
    const int32_t F = gEdTextHeight;
    const int32_t tile = kGLWidth / 6;
    const int32_t tileHeight = F + tile + 4;
    const int32_t gridBottom = clipBottom - kGLWidth / 48;
    // The clip bounds are inclusive, hence the + 1.
    const int32_t columns = (clipRight - clipLeft + 1) / tile;
    const int32_t lines = (gridBottom - clipTop - 4) / tileHeight;
    const int32_t left = (clipLeft + clipRight - tile * columns + 1) / 2;
    const int32_t top = (gridBottom + clipTop - tileHeight * lines - 4) / 2;
    gEditorTools->popWindow();

    // Frame 1 reads the header, frame 2 loads the texture, frame 3 draws it.
    std::vector<uint32_t> shown;
    InputDriver driver({{}, {}, {}, {}, InputDriver::press(kEscape)});
    driver.onFrame([&shown](const int32_t frame) {
        if (frame == 3) {
            // The pixels have to be taken during the frame, since the picker's window is gone once
            // pickImage returns.
            shown = readWindowPixels(kGLWidth, kGLHeight);
        }
    });
    char name[64] = {};
    EXPECT_EQ(gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"), 0);
    EXPECT_FALSE(driver.quitSent());
    // Fatal on purpose: the checks below index the picture without a bounds test.
    ASSERT_EQ(shown.size(), static_cast<size_t>(kGLWidth * kGLHeight));

    const int32_t right = left + tile - 1;
    const int32_t bottom = top + tile - 1;
    const int32_t middle = (left + right) / 2;
    // A quarter of the tile is 53 / 4 = 13 rows, well clear of both the outline and the seam
    // between the colours.
    EXPECT_THAT(pixel(shown, middle, top + tile / 4), NearColour(kTop)) << "upper half";
    // Two pixels in from the corner is past the outline, so red here shows that the thumbnail
    // reaches the tile's edges.
    EXPECT_THAT(pixel(shown, left + 2, top + 2), NearColour(kTop));
    EXPECT_THAT(pixel(shown, right - 2, top + 2), NearColour(kTop));
    EXPECT_THAT(pixel(shown, middle, bottom - tile / 4), NearColour(kBottom)) << "lower half";
    EXPECT_THAT(pixel(shown, right - 2, bottom - 2), NearColour(kBottom));
    EXPECT_THAT(pixel(shown, left, (top + bottom) / 2), NearColour(0xFF00FF00)) << "the selected tile's outline";
    EXPECT_THAT(pixel(shown, right + 3, (top + bottom) / 2), NearColour(kStartupColors.windowBackground))
        << "beside the tile";
    int32_t nameText = 0;
    for (int32_t y = bottom + 2; y < bottom + 2 + F; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            // Counts pixels near the text colour in the F rows under the tile; one is enough, as
            // the letters' shapes are not compared.
            nameText += near(pixel(shown, x, y), kStartupColors.promptText) ? 1 : 0;
        }
    }
    EXPECT_GT(nameText, 0) << "the name under the tile";
}

}  // namespace
