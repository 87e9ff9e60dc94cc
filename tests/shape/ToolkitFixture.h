#pragma once
#include "InputDriver.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "platform/clipboard.h"
#include "platform/ui.h"
#include "renderers/null/vyxnull.h"
#include "shape/CEditorTools.h"
#include "shape/edControls.h"
#include "wincore/CWindow.h"
#include "wincore/keyboard.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The game's start-up colours, which the drawn boxes are checked in.
constexpr SEdColorScheme kStartupColors = {
    0xFF323C64, 0xFF3C4678, 0xFF1E1E46, 0xFFDCFFDC, 0xFF180F19, 0xFFCDCDFF, 0xFFFFFF00, 0xFFFF7D00,
    0xFF000080, 0xFFCDCDFF, 0xFFFF1919, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF00FF00, 0xFF191996,
    0xFF370080, 0xFF2D2DDC, 0xFF050519, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFF321C78, 0xFF9605FF,
    0xFFC0C0C0, 0xFF000032, 0xFF5C5CFC, 0xFFAAA0AC, 0xFF0A0000, 0xFF0A0000, 0xFFBEAAC8, 0xFF645050,
};

inline uint32_t rgb(const uint32_t argb) {
    return argb & 0x00FFFFFF;
}

// The software spans keep colours to within a step per channel.
inline bool near(const uint32_t colour, const uint32_t argb) {
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t a = static_cast<int32_t>(colour >> shift & 255);
        const int32_t b = static_cast<int32_t>(argb >> shift & 255);
        if (a - b > 2 || b - a > 2) {
            return false;
        }
    }
    return true;
}

// The pointer a fresh program has: a cross of 9 x 9 pixels.
inline void restoreDefaultPointer() {
    gEditorTools->setMousePointerType(kEdPointerCross, 9, 9);
}

// The clipboard as a fresh program finds it: reachable, no text in the system's clipboard or in
// the toolkit's own copy.
inline void clearClipboard() {
    plat::clipboard::setCutOff(false);
    gEditorTools->setClipboardText(nullptr);
}

// The main window at the size, for fixtures drawing the toolkit through the OpenGL back end.
inline void openToolkitGLWindow(const int32_t width, const int32_t height) {
    ASSERT_TRUE(openMainWindowAt(width, height));
}

// Undoes what the OpenGL fixtures set up: the toolkit's windows, controls, font and colours, the
// texture cache and the back end.
inline void closeToolkitGL(CBitFont& font) {
    plat::ui::forceInteractive(false);
    while (gEditorTools->getWindowCount() > 0) {
        gEditorTools->popWindow();
    }
    gEdActiveControl = nullptr;
    gEdFont = nullptr;
    gEditorTools->resetColors();
    restoreDefaultPointer();
    clearClipboard();
    windowModeFlag = 1;
    quitRequested = 0;
    font.release();
    killTextureCache();
    resetRendererBinding();
    CMini3D::kill();
}

MATCHER_P(NearColour, argb, "") {
    *result_listener << "colour " << std::hex << arg;
    return near(arg, argb);
}

// The toolkit drawing through the display-less back end on a 320 x 240 screen with the test font,
// in full-screen mode, its boxes answered by the test.
class ToolkitTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 320;
    static constexpr int32_t kHeight = 240;

    void SetUp() override {
        restoreLayerDefaults();
        initTextureCache(1024);
        CMini3D::init();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(kWidth, kHeight, 32, nullptr), 1);
        folder.write("data/known.fnt", knownDescriptor());
        folder.write("art/known.tif", blockPage());
        font.load("known.fnt");
        gEdFont = &font;
        gEdColors = kStartupColors;
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        windowModeFlag = 0;
        quitRequested = 0;
        mouseX = 0;
        mouseY = 0;
        mouseButtons = 0;
        mouseWheel = 0;
        // The press edge is judged per presented frame: start from a frame without the button.
        CMini3D::frameCount = -12345;
        edLeftButtonWentDown();
        CMini3D::frameCount = 0;
        plat::ui::forceInteractive(true);
        vyxnull::clearCalls();
    }

    void TearDown() override {
        while (gEditorTools->getWindowCount() > 0) {
            gEditorTools->popWindow();
        }
        gEdActiveControl = nullptr;
        gEdFont = nullptr;
        gEditorTools->resetColors();
        restoreDefaultPointer();
        clearClipboard();
        plat::ui::forceInteractive(false);
        quitRequested = 0;
        // Keys and characters a test's boxes were sent and never took.
        dropWaitingInput();
        font.release();
        resetRendererBinding();
        CMini3D::kill();
        killTextureCache();
        restoreLayerDefaults();
    }

    // The back end's picture, 0x00RRGGBB.
    static uint32_t at(const int32_t x, const int32_t y) {
        return vyxnull::backBuffer()[static_cast<size_t>(y) * kWidth + x];
    }

    // Fills the back buffer with a pattern and shows it, as a game frame would be.
    static void presentPattern() {
        EXPECT_EQ(CMini3D::begin2D(), 1);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                reinterpret_cast<uint32_t*>(frameRows[y])[x] = pattern(x, y);
            }
        }
        CMini3D::end2D();
        CMini3D::present();
    }
    static uint32_t pattern(const int32_t x, const int32_t y) {
        return static_cast<uint32_t>((x * 7 + y * 13) & 0xFF) << 8 | 0x10;
    }

    static int32_t callCount(const std::string& name) {
        int32_t n = 0;
        for (const std::string& call : vyxnull::calls()) {
            n += call.rfind(name, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    const std::string white = folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    TestFrame frame{kWidth, kHeight, 32};
    CBitFont font;
};
