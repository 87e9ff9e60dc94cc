// The toolkit drawn through the OpenGL back end and read back from the window.
#include "../renderers/GLWindow.h"
#include "InputDriver.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestRenderers.h"
#include "ToolkitFixture.h"
#include "engine/SWorkVertex.h"
#include "shape/CEdButton.h"
#include "support/CMatrix.h"
#include "shape/CEdScrollBar.h"
#include "shape/CInputString.h"
#include "shape/CPickList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// The toolkit drawn through the OpenGL back end without a display, read back from the window.

namespace {

// The window, the viewport and the read-back all use this size, and pixel() takes the width as its
// row stride, so they must change together.
constexpr int32_t kGLWidth = 320;
constexpr int32_t kGLHeight = 240;

// Each test draws through the real renderer, reads the window back and compares single pixels with
// kStartupColors. The window is opened once for the suite, while the renderer binding, font,
// colours and input state are set up again for each test.
class ToolkitGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { openToolkitGLWindow(kGLWidth, kGLHeight); }

    // The renderer is bound before the font is loaded, and the font's two files are written before
    // that. The members have already made the test folder current, so the relative name given to
    // load() resolves there.
    void SetUp() override {
        resetRendererBinding();
        CMini3D::init();
        ASSERT_TRUE(bindOpenGLRendererAt(kGLWidth, kGLHeight)) << "OpenGL through Mesa's EGL is needed";
        initTextureCache(64);
        folder.write("data/known.fnt", knownDescriptor());
        folder.write("art/known.tif", blockPage());
        font.load("known.fnt");
        gEdFont = &font;
        gEdColors = kStartupColors;
        CMini3D::alpha = 1.0f;
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kGLWidth), static_cast<float>(kGLHeight));
        // Drawn boxes belong to full-screen mode; the window keeps its size.
        windowModeFlag = 0;
        quitRequested = 0;
        mouseButtons = 0;
        // The result of edLeftButtonWentDown() is dropped; it is called for the state it keeps.
        // With no button held and a frame number that counting up from 0 does not meet, a press
        // from an earlier test is not carried over.
        CMini3D::frameCount = -12345;
        edLeftButtonWentDown();
        CMini3D::frameCount = 0;
        // Otherwise dialogs would take their defaults without showing a window, and there would be
        // nothing to read back.
        plat::ui::forceInteractive(true);
    }

    void TearDown() override {
        closeToolkitGL(font);
    }

    static std::vector<uint32_t> read() {
        return readWindowPixels(kGLWidth, kGLHeight);
    }
    // Pictures are stored row by row. There is no range check, so a test must make sure that its
    // picture was really captured before it looks at a pixel.
    static uint32_t pixel(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
        return picture[static_cast<size_t>(y) * kGLWidth + x];
    }
    // Red changes with the position and wraps at 256, while green and blue stay at 0x40 and 0x20.
    // At (2, 2) red is 10 + 6 = 16, giving 0x104020. A picture restored at the wrong offset
    // therefore shows different reds.
    static uint32_t pattern(const int32_t x, const int32_t y) {
        return static_cast<uint32_t>((x * 5 + y * 3) & 0xFF) << 16 | 0x4020;
    }
    // Writes the pixels straight into the frame rows, which is done between begin2D() and end2D(),
    // and then shows them as the background that a window must later give back.
    static void presentPattern() {
        ASSERT_EQ(CMini3D::begin2D(), 1);
        for (int32_t y = 0; y < kGLHeight; ++y) {
            for (int32_t x = 0; x < kGLWidth; ++x) {
                reinterpret_cast<uint32_t*>(frameRows[y])[x] = pattern(x, y);
            }
        }
        CMini3D::end2D();
        CMini3D::present();
    }
    // One frame of 2D drawing, shown and read back.
    template <typename Draw>
    static std::vector<uint32_t> drawFrame(const Draw& draw) {
        // The order matters: text is flushed after the 2D pass has ended and before present(), so
        // that the letters are part of the picture read back.
        EXPECT_EQ(CMini3D::begin2D(), 1);
        draw();
        CMini3D::end2D();
        CBitFont::flushAll();
        CMini3D::present();
        return read();
    }

    // Members are initialised in this order, so the folder exists before it becomes current and
    // before the white texture is written into it. All three are ready when SetUp() starts.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    const std::string white = folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    CBitFont font;
};

TEST_F(ToolkitGLTest, MessageBoxFrameTitleAndOkInTheStartupColoursAndThePictureComesBack) {
    presentPattern();
    std::vector<uint32_t> shown;
    SEdWindow window = {};
    int32_t client[4] = {};
    {
        // Two empty steps keep the box up, and the typed letter then closes it. The picture is
        // taken on frame 1, in between.
        InputDriver driver({{}, {}, InputDriver::type('x')});
        driver.onFrame([&](const int32_t frame) {
            if (frame == 1) {
                shown = read();
                // The window record and the clip rectangle describe the box only while it is open,
                // so both are copied here for the checks made after message() has returned.
                window = *gEditorTools->getTopWindow();
                client[0] = clipLeft;
                client[1] = clipTop;
                client[2] = clipRight;
                client[3] = clipBottom;
            }
        });
        gEditorTools->message("%s", "Archive checked");
        EXPECT_FALSE(driver.quitSent());
    }
    ASSERT_FALSE(shown.empty());
    const int32_t midY = (window.rect[1] + window.rect[3]) / 2;
    EXPECT_THAT(pixel(shown, window.rect[0], midY), NearColour(kStartupColors.windowLight)) << "frame";
    // The right edge is one past the last column, so the shadow is read at rect[2] - 1.
    EXPECT_THAT(pixel(shown, window.rect[2] - 1, midY), NearColour(kStartupColors.windowShadow));
    EXPECT_THAT(pixel(shown, window.rect[0] + 1, window.rect[3] - 2), NearColour(kStartupColors.windowBackground));
    EXPECT_THAT(pixel(shown, window.rect[0] + 3, window.rect[1] + font.getCharHeight('j') / 2),
                NearColour(kStartupColors.titleBackground))
        << "title band";
    // Works out where the OK button should be, centred in the client area and resting on its
    // bottom. Its top edge must be light, its right edge dark, and two pixels inside the corner
    // the plain face shows.
    const int32_t bw = edButtonWidth();
    const int32_t okLeft = (client[0] + client[2] - bw) / 2 + 1;
    const int32_t okTop = client[3] - edButtonHeight() + 1;
    EXPECT_THAT(pixel(shown, okLeft + 2, okTop + 2), NearColour(kStartupColors.buttonFace)) << "OK";
    EXPECT_THAT(pixel(shown, okLeft + bw / 2, okTop), NearColour(kStartupColors.bevelLight));
    EXPECT_THAT(pixel(shown, okLeft + bw - 1, okTop + 3), NearColour(kStartupColors.bevelShadow));
    EXPECT_THAT(pixel(shown, 2, 2), NearColour(pattern(2, 2))) << "outside the box the picture stays";

    // Shows the frame once more after the box has closed. The three points below were covered by
    // the box, so they must have the pattern's colour for their own position again.
    CMini3D::present();
    const std::vector<uint32_t> after = read();
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{
             {kGLWidth / 2, kGLHeight / 2}, {window.rect[0], midY}, {okLeft + 2, okTop + 2}}) {
        EXPECT_THAT(pixel(after, x, y), NearColour(pattern(x, y))) << "restored at " << x << ", " << y;
    }
}

// A button's right coordinate belongs to it: with setRect(40, 40, 99, 69) the shadow is read at x
// = 99. Pressing swaps the light and dark edges and leaves the face colour alone.
TEST_F(ToolkitGLTest, ButtonIsDrawnSunkWhilePressed) {
    CEdButton button;
    button.setRect(40, 40, 99, 69, "OK");
    const std::vector<uint32_t> raised = drawFrame([&button] { button.draw(false); });
    EXPECT_THAT(pixel(raised, 40, 50), NearColour(kStartupColors.bevelLight));
    EXPECT_THAT(pixel(raised, 99, 50), NearColour(kStartupColors.bevelShadow));
    mouseX = 50;
    mouseY = 50;
    mouseButtons = kMouseButtonLeft;
    // The frame number moves on with the mouse button already down, so process() meets the press
    // in a new frame.
    ++CMini3D::frameCount;
    button.process();
    ASSERT_EQ(button.pressed, 1);
    const std::vector<uint32_t> sunk = drawFrame([&button] { button.draw(false); });
    EXPECT_THAT(pixel(sunk, 40, 50), NearColour(kStartupColors.bevelShadow));
    EXPECT_THAT(pixel(sunk, 99, 50), NearColour(kStartupColors.bevelLight));
    EXPECT_THAT(pixel(sunk, 45, 45), NearColour(kStartupColors.buttonFace));
}

// Position 90 is the end of the range, since 90 + a page of 10 = 100. The thumb covers rows 168 to
// 184: thumbEnd is 185, one past the last row, and the shadow is read at 184. Row 160, above the
// thumb, still shows the trough.
TEST_F(ToolkitGLTest, ScrollBarThumbAtItsComputedPlace) {
    CEdScrollBar bar;
    bar.setPosition(100, 0, 115, 199);
    bar.total = 100;
    bar.page = 10;
    bar.position = 90;
    const std::vector<uint32_t> picture = drawFrame([&bar] { bar.draw(); });
    EXPECT_EQ(bar.thumbStart, 168);
    EXPECT_EQ(bar.thumbEnd, 185);
    EXPECT_THAT(pixel(picture, 101, 168), NearColour(kStartupColors.bevelLight));
    EXPECT_THAT(pixel(picture, 108, 175), NearColour(kStartupColors.buttonFace));
    EXPECT_THAT(pixel(picture, 108, 160), NearColour(kStartupColors.scrollTrough));
    EXPECT_THAT(pixel(picture, 114, 184), NearColour(kStartupColors.bevelShadow));
}

// Banana is selected and Cherry disabled, so one picture holds a normal, a selected and a disabled
// row. Bar and background are read near the right end of a row, where no letter gets in the way.
TEST_F(ToolkitGLTest, PickListSelectionBarAndDisabledRow) {
    CPickList list;
    list.add("Apple");
    list.add("Banana");
    list.add("Cherry");
    list.enableItem(2, 0);
    list.open("Pick", 1, 0);
    // The clip rectangle is the list's client area only after open(), so the origin is taken here
    // and not earlier.
    const int32_t x = clipLeft;
    const int32_t y = clipTop;
    const std::vector<uint32_t> picture = drawFrame([&list] { list.draw(); });
    const int32_t selectedTop = y + list.rowHeight;
    EXPECT_THAT(pixel(picture, x + list.itemWidth - 3, selectedTop + 2), NearColour(kStartupColors.listSelection))
        << "the selection bar";
    EXPECT_THAT(pixel(picture, x + list.itemWidth - 3, y + 2), NearColour(kStartupColors.windowBackground));
    // The test font's letters are solid blocks from one row below the pen.
    EXPECT_THAT(pixel(picture, x + list.cellMargin + 1, y + 2 * list.rowHeight + 3),
                NearColour(kStartupColors.listDisabledText))
        << "the disabled row's text";
    EXPECT_THAT(pixel(picture, x + list.cellMargin + 1, y + 3), NearColour(kStartupColors.listText));
    // The list was opened without running it to an answer, so nothing else closes it. The test
    // gives back the background and pops the window itself.
    restoreWindowBackground();
    gEditorTools->popWindow();
}

// The 200 items, r100 to r299, are too many for one column of this window, so the list must lay
// them out side by side and scroll sideways. The two assertions guard the pixel checks, which need
// a second column and a bar.
TEST_F(ToolkitGLTest, PickListItemColumnsWithTheHorizontalBar) {
    CPickList list;
    for (int32_t i = 0; i < 200; ++i) {
        list.addf("r%d", 100 + i);
    }
    list.open("Pick", 0, 0);
    ASSERT_EQ(list.scrollMode, kPickScrollHorizontal);
    ASSERT_GT(list.itemColumns, 1);
    const std::vector<uint32_t> picture = drawFrame([&list] { list.draw(); });
    EXPECT_THAT(pixel(picture, clipLeft + list.itemWidth, clipTop + 2), NearColour(kStartupColors.listSeparator))
        << "the separator left of the second item column";
    const int32_t barY = (list.scrollBar.top + list.scrollBar.bottom) / 2;
    EXPECT_THAT(pixel(picture, list.scrollBar.left, barY), NearColour(kStartupColors.scrollFrame)) << "the bar";
    EXPECT_THAT(pixel(picture, list.scrollBar.right - 1, barY), NearColour(kStartupColors.scrollFrame));
    restoreWindowBackground();
    gEditorTools->popWindow();
}

// The colour runs from red to blue with the percentage. At 1 percent, 255 / 100 is cut to 2, so
// blue is 2 and red 255 - 2 = 253, which is 0xfffd0002. At 100 percent it is pure blue.
TEST_F(ToolkitGLTest, ProgressBarAlmostRedAtOnePercentAndEndingTwoPixelsEarlyAtHundred) {
    presentPattern();
    gEditorTools->openPercentageWindow("Checking", 0);
    const int32_t h = font.getCharHeight('j');
    const int32_t left = clipLeft;
    const int32_t right = clipRight;
    const int32_t midY = clipTop + 3 * h;
    gEditorTools->updatePercentageWindow(1, 100, nullptr);
    // Read without a present() in the test: updatePercentageWindow() has to show its own drawing.
    const std::vector<uint32_t> one = read();
    EXPECT_THAT(pixel(one, left + 1, midY), NearColour(0xfffd0002));
    EXPECT_THAT(pixel(one, left + 20, midY), NearColour(kStartupColors.progressBarBackground));
    gEditorTools->updatePercentageWindow(100, 100, nullptr);
    const std::vector<uint32_t> full = read();
    // The fill ends at right - 2, one background column follows at right - 1, and the frame lies
    // on the column clipRight itself.
    EXPECT_THAT(pixel(full, right - 2, midY), NearColour(0xff0000ff));
    EXPECT_THAT(pixel(full, right - 1, midY), NearColour(kStartupColors.progressBarBackground));
    EXPECT_THAT(pixel(full, right, midY), NearColour(kStartupColors.progressBarFrame));
    gEditorTools->closePercentageWindow();
}

// Fixed clocks put in place of gEdClock make the blinking repeatable: the caret is drawn at 1 <<
// 18 = 262144 and not at 0.
int64_t caretShownClock() {
    return int64_t{1} << 18;
}
int64_t caretHiddenClock() {
    return 0;
}

// Anchor 1 and caret 3 select "bc". The selection is read on row y, above the letters, which start
// one row lower. With the caret off, its column shows the selection colour, so the selection
// reaches that far.
TEST_F(ToolkitGLTest, TextFieldSelectionAndBlinkingCaret) {
    CInputString field;
    field.setText("abcdef", 20, 0);
    field.anchor = 1;
    field.caret = 3;
    const int32_t x = 40;
    const int32_t y = 50;
    gEdClock = &caretShownClock;
    refreshEdFontMetrics();
    const std::vector<uint32_t> shown = drawFrame([&field] { field.draw(x, y); });
    const int32_t selStart = x + field.calcX(1);
    const int32_t caretX = x + field.calcX(3);
    EXPECT_THAT(pixel(shown, selStart + 1, y), NearColour(kStartupColors.editSelection)) << "selection";
    EXPECT_THAT(pixel(shown, caretX, y + 1), NearColour(kStartupColors.editCaret)) << "caret";
    EXPECT_THAT(pixel(shown, x + field.calcX(4) + 1, y), ::testing::Not(NearColour(kStartupColors.editSelection)));
    gEdClock = &caretHiddenClock;
    const std::vector<uint32_t> hidden = drawFrame([&field] { field.draw(x, y); });
    EXPECT_THAT(pixel(hidden, caretX, y), NearColour(kStartupColors.editSelection)) << "caret off: the selection";
    // Puts the real clock back, so that later tests do not run with a caret frozen in one state.
    gEdClock = &getTicks;
}

// Red, green or blue: that channel high, the others low.
MATCHER_P(Dominantly, channel, "") {
    *result_listener << "colour " << std::hex << arg;
    // The channel is given as its shift: 0 for blue, 8 for green, 16 for red. That one must be at
    // least 200 and the other two at most 60; the top byte is ignored.
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t value = arg >> shift & 255;
        if (shift == channel ? value < 200 : value > 60) {
            return false;
        }
    }
    return true;
}

TEST_F(ToolkitGLTest, ColourBoxCornersAreRedGreenAndBlue) {
    CMini3D::matrixDepth = 0;
    CMini3D::orthographic = 0;
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setDepthRange(1.0f, 1600.0f);
    CMini3D::setZoom(18.0f);
    CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
    // Moves the box 20 units away from a camera at the origin. The first near face is then at 20 -
    // 1 = 19 and the second at 20 - 2 = 18, both within the depth range of 1 to 1600.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 20.0f});
    CMini3D::flushTransform();
    CMini3D::alpha = 1.0f;
    // A point just inside a corner of the near face, on the screen.
    const auto screenNear = [](const CVector& p) {
        // Projects with the same transform as the box, so the sample follows the drawing without
        // fixed screen numbers. An outcode of 0 means that the point is in view. Points 0.3 inside
        // a corner land on the face, where its colour still dominates.
        SWorkVertex v{};
        CMini3D::projectPoint(p, &v);
        EXPECT_EQ(v.outcode, 0);
        return std::pair<int32_t, int32_t>{static_cast<int32_t>(v.sx), static_cast<int32_t>(v.sy)};
    };
    // Near face z = -1 holds corners 0 (black), 1 (x: red), 2 (y: green), 3 (yellow).
    const std::vector<uint32_t> front = drawFrame(
        [] { gEditorTools->drawColorBox(CVector{-4.0f, -3.0f, -1.0f}, CVector{4.0f, 3.0f, 1.0f}, 255, 0); });
    const auto red = screenNear(CVector{3.7f, -2.7f, -1.0f});
    const auto green = screenNear(CVector{-3.7f, 2.7f, -1.0f});
    EXPECT_THAT(pixel(front, red.first, red.second), Dominantly(16)) << "red corner";
    EXPECT_THAT(pixel(front, green.first, green.second), Dominantly(8)) << "green corner";
    // With the x and z sides swapped (the triangles keep their turn) the near face holds corner 4:
    // blue. The box comes nearer than the first one, whose depths the frame still holds.
    const std::vector<uint32_t> back = drawFrame(
        [] { gEditorTools->drawColorBox(CVector{4.0f, -3.0f, 1.0f}, CVector{-4.0f, 3.0f, -2.0f}, 255, 0); });
    const auto blue = screenNear(CVector{3.7f, -2.7f, -2.0f});
    EXPECT_THAT(pixel(back, blue.first, blue.second), Dominantly(0)) << "blue corner";
    // Leaves the matrix stack empty for the tests that follow.
    CMini3D::matrixDepth = 0;
}

// The start name selects beta.msn, the second row, whatever its case. Escape comes only in the
// fourth step, after the picture of frame 2, and must give 0 with the buffer left as it was.
TEST_F(ToolkitGLTest, FileChooserShowsItsRowsWithTheSelectionBar) {
    folder.write("world/alpha.msn", "a");
    folder.write("world/beta.msn", "b");
    presentPattern();
    std::vector<uint32_t> shown;
    InputDriver driver({{}, {}, {}, InputDriver::press(1)});
    driver.onFrame([&shown](const int32_t frame) {
        if (frame == 2) {
            shown = read();
        }
    });
    char name[kEdPathSize] = "BETA.MSN";
    EXPECT_EQ(gEditorTools->chooseFile("Select mission to play", "world", "*.msn", name, 1), 0);
    // Stops here if frame 2 was not captured, because the loops below index the whole picture.
    ASSERT_EQ(shown.size(), static_cast<size_t>(kGLWidth * kGLHeight));
    int32_t bar = 0;
    int32_t text = 0;
    // Starts below the last row, so the first matching pixel replaces it and the minimum ends up
    // as the top row of the bar.
    int32_t barTop = kGLHeight;
    for (int32_t y = 0; y < kGLHeight; ++y) {
        for (int32_t x = 0; x < kGLWidth; ++x) {
            if (near(pixel(shown, x, y), kStartupColors.listSelection)) {
                ++bar;
                barTop = std::min(barTop, y);
            }
            text += near(pixel(shown, x, y), kStartupColors.listText) ? 1 : 0;
        }
    }
    EXPECT_GT(bar, 100) << "the selection bar";
    EXPECT_GT(text, 20) << "the rows' text";
    // The bar is on the second row: above it, the first row's text is drawn in the list colour.
    int32_t textAbove = 0;
    for (int32_t y = 0; y < barTop; ++y) {
        for (int32_t x = 0; x < kGLWidth; ++x) {
            textAbove += near(pixel(shown, x, y), kStartupColors.listText) ? 1 : 0;
        }
    }
    EXPECT_GT(textAbove, 0);
    EXPECT_STREQ(name, "BETA.MSN");
}

}  // namespace
