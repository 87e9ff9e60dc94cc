// The set-up dialog drawn through the OpenGL back end.
#include "tests/renderers/GLWindow.h"
#include "tests/shape/ToolkitFixture.h"
#include "InputDriver.h"
#include "core/game/game.h"
#include "core/game/setupdlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// The set-up dialog drawn through the OpenGL back end without a display, read back from the window.

namespace {

constexpr int32_t kGLWidth = 640;
constexpr int32_t kGLHeight = 480;
constexpr int32_t kEscape = 1;
constexpr int32_t kRows = 10;
constexpr int32_t kPlayRow = 9;

int32_t gFrontEndRuns = 0;

class SetupDialogGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { openToolkitGLWindow(kGLWidth, kGLHeight); }

    void SetUp() override {
        resetRendererBinding();
        CMini3D::init();
        // Both names of the renderer table load the OpenGL back end.
        ASSERT_TRUE(registerGameFolderRenderer("vyxgl.dll", "libvyxgl.so"));
        ASSERT_TRUE(registerGameFolderRenderer("vyxdx8tl.dll", "libvyxgl.so"));
        std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", "vyxgl.dll");
        useDirect3D = 1;
        // The window the dialog's binding draws on.
        ASSERT_EQ(bindRenderer(gMainWindow.window), 1) << "OpenGL through Mesa's EGL is needed";
        setDisplayMode(kGLWidth, kGLHeight, 32);
        initTextureCache(64);
        folder.write("data/known.fnt", knownDescriptor());
        folder.write("art/known.tif", blockPage());
        font.load("known.fnt");
        gEdFont = &font;
        gEdColors = kStartupColors;
        CMini3D::alpha = 1.0f;
        windowModeFlag = 0;
        quitRequested = 0;
        mouseButtons = 0;
        plat::ui::forceInteractive(true);
        saved = *gGame;
        gGame->gamePIXX = 640;
        gGame->gamePIXY = 480;
        gFrontEndRuns = 0;
        setFrontEndLoop([] { ++gFrontEndRuns; });
    }

    void TearDown() override {
        setFrontEndLoop(nullptr);
        *gGame = saved;
        closeToolkitGL(font);
    }

    static uint32_t pixel(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
        return picture[static_cast<size_t>(y) * kGLWidth + x];
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    const std::string white = folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    CBitFont font;
    CGame saved;
};

TEST_F(SetupDialogGLTest, SelectionBarStartsOnPlay) {
    std::vector<uint32_t> shown;
    int32_t clientLeft = 0;
    int32_t clientTop = 0;
    int32_t clientRight = 0;
    InputDriver driver({{}, {}, {}, InputDriver::press(kEscape)});
    driver.onFrame([&](const int32_t frame) {
        if (frame == 0) {
            // The dialog binds the back end without a display mode of its own; from the next
            // frame on the window's mode is the back end's, so the list is drawn through OpenGL.
            // The window keeps its size, so that its picture is the frame's.
            windowModeFlag = 1;
            applyDisplayMode();
            windowModeFlag = 0;
            ASSERT_EQ(hardwareActive, 1);
        }
        if (frame == 2) {
            shown = readWindowPixels(kGLWidth, kGLHeight);
            clientLeft = clipLeft;
            clientTop = clipTop;
            clientRight = clipRight;
        }
    });
    runSetupOptions();
    EXPECT_FALSE(driver.quitSent());
    EXPECT_EQ(gFrontEndRuns, 0) << "Escape leaves without playing";
    ASSERT_EQ(shown.size(), static_cast<size_t>(kGLWidth * kGLHeight));

    // The list's rows are the font's height and one pixel; the bar covers the tenth row.
    const int32_t rowHeight = gEdTextHeight + 1;
    int32_t barTop = kGLHeight;
    int32_t barBottom = -1;
    int32_t barPixels = 0;
    for (int32_t y = 0; y < kGLHeight; ++y) {
        for (int32_t x = 0; x < kGLWidth; ++x) {
            if (near(pixel(shown, x, y), kStartupColors.listSelection)) {
                ++barPixels;
                barTop = std::min(barTop, y);
                barBottom = std::max(barBottom, y);
            }
        }
    }
    EXPECT_GT(barPixels, 100) << "the selection bar";
    EXPECT_EQ(barTop, clientTop + kPlayRow * rowHeight);
    EXPECT_EQ(barBottom, clientTop + kRows * rowHeight - 1);
    // The nine rows above it show their text in the list colour.
    int32_t textAbove = 0;
    for (int32_t y = clientTop; y < barTop; ++y) {
        for (int32_t x = clientLeft; x <= clientRight; ++x) {
            textAbove += near(pixel(shown, x, y), kStartupColors.listText) ? 1 : 0;
        }
    }
    EXPECT_GT(textAbove, 9 * 4);
}

}  // namespace
