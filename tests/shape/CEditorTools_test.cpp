// The toolkit's frame: windows, the status line, the pointer, the clipboard and navigation keys.
#include "shape/CEditorTools.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    double value;
    const char* text;
};

class ByteSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ByteSizeTest, PicksTheUnitByMagnitude) {
    // Filled beforehand, so a call that writes nothing cannot pass by accident.
    char text[32] = "unchanged";
    gEditorTools->formatByteSize(GetParam().value, text, sizeof(text));
    EXPECT_STREQ(text, GetParam().text) << GetParam().value;
}

// The unit is chosen before rounding: 1048575 is one byte below the first MB value, so it stays in
// KB, and 1023.999 is then rounded to "1024.0KB".
INSTANTIATE_TEST_SUITE_P(Cases, ByteSizeTest,
                         ::testing::Values(SizeCase{0.5, "0"}, SizeCase{0.0, "0"}, SizeCase{1.0, "1b"},
                                           SizeCase{1023.0, "1023b"}, SizeCase{1024.0, "1.0KB"},
                                           SizeCase{1572864.0, "1.5MB"}, SizeCase{1073741824.0, "1.0GB"},
                                           SizeCase{1048575.0, "1024.0KB"}));

TEST(ByteSize, ShortBufferIsCutAndTerminated) {
    // Room for three characters and the terminator, so "1.5MB" loses its unit.
    char text[4];
    gEditorTools->formatByteSize(1572864.0, text, sizeof(text));
    EXPECT_STREQ(text, "1.5");
}

}  // namespace

// The frame: windows, status, pointer, clipboard and navigation keys.
#include "InputDriver.h"
#include "ToolkitFixture.h"
#include "platform/clipboard.h"
#include "platform/events.h"
#include "platform/video.h"
#include "support/fatal.h"
#include "wincore/CKeySource.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using ::testing::HasSubstr;

// Runs before any test here changes the pointer.
TEST(PointerDefaults, CrossOfNineBeforeAnyChoice) {
    // Nothing has chosen a pointer yet, so these are the built-in values. They differ from the 11
    // x 11 that a requested size of 0 gives at 640 x 480.
    EXPECT_EQ(gEditorTools->getMousePointerType(), kEdPointerCross);
    EXPECT_EQ(gEditorTools->getMousePointerWidth(), 9);
    EXPECT_EQ(gEditorTools->getMousePointerHeight(), 9);
}

class WindowTest : public ToolkitTest {};

// x0 to y1 are the requested corners. rect is the expected window as left, top, right and bottom,
// where right and bottom lie one past the last pixel.
struct ClampCase {
    int32_t x0, y0, x1, y1;
    int32_t rect[4];
};

class WindowClampTest : public ToolkitTest, public ::testing::WithParamInterface<ClampCase> {};

// Margins on 320 x 240: 2 pixels each way.
TEST_P(WindowClampTest, WindowGrowsByTheMarginsAndStaysOnTheScreen) {
    const ClampCase c = GetParam();
    gEditorTools->openWindow(c.x0, c.y0, c.x1, c.y1, nullptr, kEdNoBackground);
    const SEdWindow* const window = gEditorTools->getTopWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_THAT(window->rect, ::testing::ElementsAreArray(c.rect));
    // The clip is inclusive while the rectangle's right and bottom are not, hence + 2 on one side
    // and - 3 on the other. A request of 10..100 gives a rectangle of 8..102 and a clip of 10..99,
    // which is the area asked for.
    EXPECT_EQ(clipLeft, c.rect[0] + 2);
    EXPECT_EQ(clipTop, c.rect[1] + 2);
    EXPECT_EQ(clipRight, c.rect[2] - 3);
    EXPECT_EQ(clipBottom, c.rect[3] - 3);
}

// The margin is added first and the result is then held to the screen. 1 - 2 would be -1 and
// becomes 0, and 319 + 2 would be 321 and becomes 320, while 2 and 318 reach the edges exactly.
INSTANTIATE_TEST_SUITE_P(Cases, WindowClampTest,
                         ::testing::Values(ClampCase{10, 20, 100, 60, {8, 18, 102, 62}},
                                           ClampCase{-50, -40, 400, 300, {0, 0, 320, 240}},
                                           ClampCase{1, 1, 319, 239, {0, 0, 320, 240}},
                                           ClampCase{2, 2, 318, 238, {0, 0, 320, 240}}));

// Opens as many windows as the toolkit allows, each a little inside the one before, and closes
// them again. The viewport must match the values read at the start, and the clip must be the full
// screen.
TEST_F(WindowTest, FiveWindowsNestAndPopRestoresTheClipAndViewport) {
    float before[4];
    CMini3D::getViewport(&before[0], &before[1], &before[2], &before[3]);
    for (int32_t i = 0; i < kMaxEdWindows; ++i) {
        gEditorTools->openWindow(10 + i, 10 + i, 200 - i, 200 - i, "Nested", 0);
    }
    EXPECT_EQ(gEditorTools->getWindowCount(), 5);
    for (int32_t i = 0; i < kMaxEdWindows; ++i) {
        gEditorTools->popWindow();
    }
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
    float after[4];
    CMini3D::getViewport(&after[0], &after[1], &after[2], &after[3]);
    EXPECT_THAT(after, ::testing::ElementsAreArray(before));
    EXPECT_EQ(clipLeft, 0);
    EXPECT_EQ(clipBottom, kHeight - 1);
}

// One wrong use of the toolkit and the text it must end with. misuse is a plain function pointer,
// so the lambdas below capture nothing.
struct FatalCase {
    const char* name;
    void (*misuse)();
    const char* message;
};

class FrameFatalTest : public ToolkitTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FrameFatalTest, MisuseIsFatalWithItsOwnMessage) {
    // The misuse runs in a child process. Windows it opens and globals it changes are therefore
    // gone before the next case.
    EXPECT_EXIT(GetParam().misuse(), ::testing::ExitedWithCode(1), HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameFatalTest,
    ::testing::Values(
        FatalCase{"SixthWindow",
                  [] {
                      // Five windows are allowed, so the first five rounds succeed and the sixth
                      // is the fatal one.
                      for (int32_t i = 0; i < 6; ++i) {
                          gEditorTools->openWindow(10, 10, 100, 100, nullptr, kEdNoBackground);
                      }
                  },
                  "Can't open another window!"},
        FatalCase{"PaintWithoutWindow", [] { gEditorTools->paintWindow(); },
                  "CEditorTools::paintWindow() called but no window was opened!"},
        FatalCase{"SeparatorWithoutWindow", [] { gEditorTools->paintWindow(1); },
                  "CEditorTools::paintWindow() called but no window was opened!"},
        FatalCase{"BackgroundWithoutWindow", [] { paintWindowBackground(); },
                  "paintWindowBackground called but no window was opened!"},
        FatalCase{"PopWithoutWindow", [] { gEditorTools->popWindow(); },
                  "CEditorTools::popWindow() called but no window was opened!"},
        FatalCase{"PointerType", [] { gEditorTools->setMousePointerType(3, 0, 0); },
                  "CEditorTools::setMousePointerType - invalid type!"},
        FatalCase{"NoFont",
                  [] {
                      // Changes the child's pointer only; the fixture's font stays set in the
                      // parent process.
                      gEdFont = nullptr;
                      gEditorTools->openWindow(0, 0, 10, 10, nullptr, 0);
                  },
                  "gEdFont must be set by the application."}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, TextWindowIsOneLineHighAndFourFifthsWide) {
    gEditorTools->openTextWindow(nullptr);
    const SEdWindow* const window = gEditorTools->getTopWindow();
    // On a screen 320 wide, four fifths are 256, which leaves 32 on each side. The 2 pixel margin
    // makes the rectangle run from 30 to 290.
    EXPECT_EQ(window->rect[0], (kWidth - 4 * kWidth / 5) / 2 - 2);
    EXPECT_EQ(window->rect[2], kWidth - (kWidth - 4 * kWidth / 5) / 2 + 2);
    // The line is centred by halving the space left over. If that space is odd, the spare row goes
    // to the window, which is then one pixel higher than the line.
    EXPECT_EQ(clipBottom - clipTop + 1, font.getCharHeight('j') + (kHeight - font.getCharHeight('j')) % 2);
    gEditorTools->popWindow();
    const std::string wide(100, 'W');
    gEditorTools->openTextWindow(wide.c_str());
    EXPECT_EQ(gEditorTools->getTopWindow()->rect[0], 0) << "a title wider than the screen widens it to the edges";
    EXPECT_EQ(gEditorTools->getTopWindow()->rect[2], kWidth);
}

// Opens the same rectangle without a title, with a short one and with one that wraps, so that the
// height differences come from the title alone.
TEST_F(WindowTest, WrappedTitleAddsTheLineGapAndGrowsBothWays) {
    gEditorTools->openWindow(40, 100, 140, 120, nullptr, kEdNoBackground);
    const int32_t plainHeight = gEditorTools->getTopWindow()->rect[3] - gEditorTools->getTopWindow()->rect[1];
    gEditorTools->popWindow();
    gEditorTools->openWindow(40, 100, 140, 120, "Short", kEdNoBackground);
    const int32_t oneLine = gEditorTools->getTopWindow()->rect[3] - gEditorTools->getTopWindow()->rect[1];
    gEditorTools->popWindow();
    gEditorTools->openWindow(40, 100, 140, 120, "A title of many words that wraps", kEdNoBackground);
    const SEdWindow* const window = gEditorTools->getTopWindow();
    // Wrapping is stored in the record's own title as line breaks, so the height measured below is
    // that of the wrapped text.
    ASSERT_NE(std::strchr(window->title, '\n'), nullptr);
    const int32_t wrapped = window->rect[3] - window->rect[1];
    const int32_t lines = font.getStringHeight(window->title) + font.getCharHeight('j');
    EXPECT_GT(oneLine, plainHeight);
    // Half of the extra height is added above and half below. The integer division drops an odd
    // pixel: 27 extra rows would make the window 26 higher.
    EXPECT_EQ(wrapped - plainHeight, (lines + font.lineGap) / 2 * 2);
    // The clip starts below the title and is moved by the full amount, without the rounding
    // applied to the window's height.
    EXPECT_EQ(clipTop, window->rect[1] + 2 + lines + font.lineGap);
}

TEST_F(WindowTest, OverlongTitleStaysInsideItsRecord) {
    gEditorTools->openWindow(10, 10, 300, 200, "First", kEdNoBackground);
    // A copy by value, compared byte by byte at the end to show that the long title did not spill
    // into the neighbouring record.
    const SEdWindow first = *gEditorTools->getTopWindow();
    std::string title;
    // Builds 3890 characters, from "word0 " up to "word499 ".
    for (int32_t i = 0; i < 500; ++i) {
        title += "word" + std::to_string(i) + " ";
    }
    gEditorTools->openWindow(10, 10, 300, 200, title.c_str(), 0);
    gEditorTools->openWindow(20, 20, 100, 100, "Third", kEdNoBackground);
    // The records lie side by side in opening order, so with three windows open index -1 from the
    // top is the second and -2 the first.
    const SEdWindow* const second = &gEditorTools->getTopWindow()[-1];
    EXPECT_LT(std::strlen(second->title), static_cast<size_t>(kEdTitleSize));
    // Just the beginning is compared, because further on the title may be wrapped or cut.
    EXPECT_EQ(std::strncmp(second->title, "word0 word1", 11), 0);
    EXPECT_STREQ(gEditorTools->getTopWindow()->title, "Third");
    EXPECT_EQ(std::memcmp(&first, &gEditorTools->getTopWindow()[-2], sizeof(first)), 0) << "the record below is untouched";
    gEditorTools->popWindow();
    gEditorTools->popWindow();
    gEditorTools->popWindow();
}

TEST_F(WindowTest, ClosedWindowLeavesThePictureBehindIt) {
    presentPattern();
    // Forgets the calls made for the pattern, so the lock counts below belong to openWindow.
    vyxnull::clearCalls();
    gEditorTools->openWindow(50, 50, 150, 120, "Title", 0);
    EXPECT_EQ(callCount("lockFrame"), 1) << "the screen is saved inside a frame lock";
    EXPECT_EQ(callCount("unlockFrame"), 1);
    ASSERT_EQ(CMini3D::begin2D(), 1);
    gEditorTools->paintWindow();
    CMini3D::end2D();
    CMini3D::present();
    EXPECT_THAT(at(100, 100), NearColour(kStartupColors.windowBackground));
    // The saved picture hangs on the top window's record, so it has to be put back before
    // popWindow removes that record.
    restoreWindowBackground();
    gEditorTools->popWindow();
    CMini3D::present();
    // (48, 48) and (151, 121) are the outermost pixels of the requested area with its margin,
    // where a restore that is one pixel short would show. (0, 0) lies outside the window and must
    // never have changed.
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{100, 100}, {48, 48}, {151, 121}, {0, 0}}) {
        EXPECT_EQ(at(x, y), pattern(x, y)) << x << ", " << y;
    }
}

TEST_F(WindowTest, WithoutSavedBackgroundTheWindowStays) {
    presentPattern();
    gEditorTools->openWindow(50, 50, 150, 120, nullptr, kEdNoBackground);
    // kEdNoBackground saves nothing. The restore further down therefore has nothing to copy back,
    // and the painted window stays visible after it is popped.
    EXPECT_EQ(gEditorTools->getTopWindow()->background, nullptr);
    ASSERT_EQ(CMini3D::begin2D(), 1);
    gEditorTools->paintWindow();
    CMini3D::end2D();
    restoreWindowBackground();
    gEditorTools->popWindow();
    CMini3D::present();
    EXPECT_THAT(at(100, 100), NearColour(kStartupColors.windowBackground));
}

TEST_F(WindowTest, PaintDrawsFrameTitleBandAndReportsTheDirtyRectangle) {
    gEditorTools->openWindow(40, 60, 280, 180, "Title", 0);
    // Copied so that the edges remain at hand for the pixel checks. rect[2] and rect[3] lie one
    // past the window, so its last column is x1 - 1 and its last row y1 - 1.
    const SEdWindow window = *gEditorTools->getTopWindow();
    vyxnull::clearCalls();
    ASSERT_EQ(CMini3D::begin2D(), 1);
    gEditorTools->paintWindow();
    gEditorTools->paintWindow(1);
    CMini3D::end2D();
    CMini3D::present();
    const int32_t x0 = window.rect[0];
    const int32_t y0 = window.rect[1];
    const int32_t x1 = window.rect[2];
    const int32_t y1 = window.rect[3];
    EXPECT_THAT(at(x0, (y0 + y1) / 2), NearColour(kStartupColors.windowLight)) << "outline";
    EXPECT_THAT(at(x1 - 1, (y0 + y1) / 2), NearColour(kStartupColors.windowShadow)) << "right edge";
    EXPECT_THAT(at((x0 + x1) / 2, y1 - 1), NearColour(kStartupColors.windowShadow)) << "bottom edge";
    EXPECT_THAT(at(x0 + 1, y1 - 10), NearColour(kStartupColors.windowBackground));
    // The band begins in the window's top part, at a height that depends on the font. The samples
    // at x0 + 1 and x0 + 3 on this row show that it starts inside the left margin.
    const int32_t bandTop = y0 + font.getCharHeight('j') / 2 - 1;
    EXPECT_THAT(at(x0 + 3, bandTop), NearColour(kStartupColors.titleBackground)) << "title band";
    EXPECT_THAT(at(x0 + 1, bandTop), NearColour(kStartupColors.windowBackground)) << "the band keeps the margin";
    int32_t titleInk = 0;
    // Counts title-coloured pixels along one row across the window. A count does not depend on
    // where the title is placed or on the exact letter shapes.
    for (int32_t x = x0; x < x1; ++x) {
        titleInk += near(at(x, y0 + font.getCharHeight('j') / 2 + 3), kStartupColors.titleText) ? 1 : 0;
    }
    EXPECT_GT(titleInk, 5) << "the title is drawn in its colour";
    // The call takes a position and a size, not two corners, so the width and height are computed
    // from the exclusive edges.
    EXPECT_THAT(vyxnull::calls(), ::testing::Contains("setDirtyRect " + std::to_string(x0) + " " + std::to_string(y0) +
                                                      " " + std::to_string(x1 - x0) + " " + std::to_string(y1 - y0)));
}

TEST_F(WindowTest, StatusWithQuitSetDrawsNothing) {
    // With a quit pending, status still opens and closes its window, which accounts for the one
    // frame lock, but it must not present anything.
    quitRequested = 1;
    vyxnull::clearCalls();
    gEditorTools->status("Checking %s", "pods");
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
    EXPECT_EQ(callCount("toggle"), 0);
    EXPECT_EQ(callCount("lockFrame"), 1) << "only the background save";
}

TEST_F(WindowTest, StatusShowsOneFrameAndLeavesNoWindow) {
    presentPattern();
    uint32_t shown = 0;
    int32_t x = 0;
    int32_t y = 0;
    {
        InputDriver driver({});
        // Runs while status is showing its frame, the one moment at which its window exists. The
        // position and colour are kept in outer variables for the checks after the call.
        driver.onFrame([&](int32_t) {
            const SEdWindow* const window = gEditorTools->getTopWindow();
            ASSERT_NE(window, nullptr);
            // A point near the lower left corner, inside the outline and clear of the title and
            // the text, so it shows the plain window background.
            x = window->rect[0] + 1;
            y = window->rect[3] - 2;
            shown = at(x, y);
        });
        gEditorTools->status("%s", "Computing CRC over entire pod: a.pod...");
        // status has to present exactly once; a second frame would also run the callback again and
        // overwrite the sample.
        EXPECT_EQ(driver.frames(), 1);
    }
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
    EXPECT_THAT(shown, NearColour(kStartupColors.windowBackground)) << "the frame shown holds the window";
    // The picture is put back in the frame buffer but is visible only after another present.
    CMini3D::present();
    EXPECT_EQ(at(x, y), pattern(x, y)) << "and the next one the picture";
}

// height stands before width, in the order of setMousePointerType's arguments. A size of 0 asks
// for the default.
struct PointerCase {
    int32_t screenWidth, screenHeight, type, height, width;
    int32_t expectedHeight, expectedWidth;
};

class PointerSizeTest : public ::testing::TestWithParam<PointerCase> {
protected:
    // The pointer's type and size outlive a test, so the defaults are put back for the tests that
    // follow.
    void TearDown() override { restoreDefaultPointer(); }
};

TEST_P(PointerSizeTest, DefaultsAndOddSizes) {
    const PointerCase c = GetParam();
    const int32_t savedWidth = screenWidth;
    const int32_t savedHeight = screenHeight;
    // Must be set before the pointer is chosen, because the default size follows the screen: at
    // 480 lines, a width of 640 gives 11 and a width of 800 gives 13.
    screenWidth = c.screenWidth;
    screenHeight = c.screenHeight;
    gEditorTools->setMousePointerType(c.type, c.height, c.width);
    EXPECT_EQ(gEditorTools->getMousePointerType(), c.type);
    EXPECT_EQ(gEditorTools->getMousePointerHeight(), c.expectedHeight);
    EXPECT_EQ(gEditorTools->getMousePointerWidth(), c.expectedWidth);
    screenWidth = savedWidth;
    screenHeight = savedHeight;
}

// Type 0 needs a middle pixel, so an even size goes up by one: 8 x 6 becomes 9 x 7. Type 1 keeps
// its 8, and the 0 beside it is replaced by the default width of 5, so each dimension is decided
// separately.
INSTANTIATE_TEST_SUITE_P(Cases, PointerSizeTest,
                         ::testing::Values(PointerCase{640, 480, 0, 0, 0, 11, 11}, PointerCase{800, 480, 0, 0, 0, 11, 13},
                                           PointerCase{640, 480, 1, 0, 0, 11, 5}, PointerCase{640, 480, 0, 8, 6, 9, 7},
                                           PointerCase{640, 480, 2, 0, 0, 11, 11},
                                           PointerCase{640, 480, 1, 8, 0, 8, 5}));

TEST_F(WindowTest, PointerIsDrawnOnlyInFullScreenMode) {
    mouseX = 100;
    mouseY = 100;
    gEditorTools->setMousePointerType(kEdPointerCross, 5, 5);
    ASSERT_EQ(CMini3D::begin2D(), 1);
    // Windowed mode comes first, while the frame is still black, so any pixel set at the pointer's
    // position would be noticed.
    windowModeFlag = 1;
    gEditorTools->drawMousePointer();
    CMini3D::end2D();
    CMini3D::present();
    EXPECT_EQ(at(100, 100), 0u);
    ASSERT_EQ(CMini3D::begin2D(), 1);
    windowModeFlag = 0;
    gEditorTools->drawMousePointer();
    CMini3D::end2D();
    CMini3D::present();
    const uint32_t colour = at(100, 100);
    // The test does not fix the colour: one of four is accepted, and the arms of the cross must
    // then match the centre.
    EXPECT_THAT(colour, ::testing::AnyOf(NearColour(0x000000u), NearColour(0xFFFFFFu), NearColour(0x00FF00u),
                                         NearColour(0xFF00FFu)));
    // A size of 5 reaches 2 pixels from the centre in each direction. The diagonal neighbour
    // checked afterwards must stay black, which tells a cross from a filled square.
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{98, 100}, {102, 100}, {100, 98}, {100, 102}}) {
        EXPECT_TRUE(at(x, y) == colour) << x << ", " << y;
    }
    EXPECT_EQ(at(101, 101), 0u);
}

TEST_F(WindowTest, DottedRectangleStartsWithTheSecondPixel) {
    ASSERT_EQ(CMini3D::begin2D(), 1);
    CMini3D::setARGB(0xFFFFFFFF);
    // The x corners are passed in reverse, 20 before 10, and the rectangle must still cover
    // columns 10 to 20, both included.
    drawDottedRect(20, 10, 10, 14, 1);
    CMini3D::end2D();
    CMini3D::present();
    std::string top;
    std::string right;
    for (int32_t x = 10; x <= 20; ++x) {
        top += at(x, 10) != 0 ? '#' : '.';
    }
    for (int32_t y = 10; y <= 14; ++y) {
        right += at(20, y) != 0 ? '#' : '.';
    }
    // Dots fall on every second pixel after a gap at the corner: columns 11, 13, 15, 17 and 19
    // along the top, rows 11 and 13 down the right side.
    EXPECT_EQ(top, ".#.#.#.#.#.");
    EXPECT_EQ(right, ".#.#.");
}

// Each test starts and ends with an empty clipboard that can be reached.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { clearClipboard(); }
    void TearDown() override { clearClipboard(); }
};

TEST_F(Clipboard, PrivateCopyServesWhenTheClipboardIsUnavailable) {
    // Acts as if the system clipboard could not be opened, so that the toolkit's own copy has to
    // serve both set and get.
    plat::clipboard::setCutOff(true);
    EXPECT_STREQ(gEditorTools->getClipboardText(), "");
    // The result counts the terminator: "kept" gives 5, and a null text is stored as an empty one
    // and gives 1.
    EXPECT_EQ(gEditorTools->setClipboardText("kept"), 5);
    EXPECT_STREQ(gEditorTools->getClipboardText(), "kept");
    EXPECT_EQ(gEditorTools->setClipboardText(nullptr), 1);
    EXPECT_STREQ(gEditorTools->getClipboardText(), "");
    // A megabyte of text shows that the private copy grows with its content and is not cut to a
    // fixed buffer.
    const std::string big(1 << 20, 'b');
    EXPECT_EQ(gEditorTools->setClipboardText(big.c_str()), (1 << 20) + 1);
    EXPECT_EQ(std::strlen(gEditorTools->getClipboardText()), big.size());
}

TEST_F(Clipboard, SystemClipboardCarriesWindows1252Text) {
    ASSERT_TRUE(plat::video::init());
    // In Windows-1252 0xe9 is an accented e and 0x80 the euro sign, whose code there differs from
    // its Unicode number. The text survives only if both directions convert it properly.
    gEditorTools->setClipboardText("caf\xe9 \x80");
    // While cut off, "other" reaches the private copy alone. Once the system clipboard is back,
    // the older text in it must win, which proves that the read really goes there.
    plat::clipboard::setCutOff(true);
    gEditorTools->setClipboardText("other");
    plat::clipboard::setCutOff(false);
    EXPECT_STREQ(gEditorTools->getClipboardText(), "caf\xe9 \x80") << "the system's text replaces the copy";
}

// plainDown is the keypad's own entry, extendedDown the grey key 256 above it, and taken the
// expected answer.
struct NavigationCase {
    bool numLock;
    bool plainDown;
    bool extendedDown;
    bool taken;
};

class NavigationKeyTest : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationKeyTest, GreyKeysAlwaysKeypadOnlyWithoutNumLock) {
    const NavigationCase c = GetParam();
    constexpr int32_t kKeypadUp = 72;
    plat::events::setNumLock(c.numLock);
    keyDownTable[kKeypadUp] = c.plainDown ? 1 : 0;
    keyDownTable[kKeypadUp + 256] = c.extendedDown ? 1 : 0;
    EXPECT_EQ(takeNavigationKey(kKeypadUp), c.taken);
    // Both entries are cleared even when the answer is false. With Num Lock on, a keypad press is
    // a digit, and leaving it set would let it count as navigation once Num Lock goes off.
    EXPECT_EQ(keyDownTable[kKeypadUp], 0) << "both entries are taken";
    EXPECT_EQ(keyDownTable[kKeypadUp + 256], 0);
    // The Num Lock state is shared by the whole program, so it is switched off again for the tests
    // that follow.
    plat::events::setNumLock(false);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigationKeyTest,
                         ::testing::Values(NavigationCase{false, true, false, true}, NavigationCase{true, true, false, false},
                                           NavigationCase{true, false, true, true}, NavigationCase{false, false, true, true},
                                           NavigationCase{false, false, false, false}));

// Collects the debug output. It is global because the sink lambda below captures nothing.
std::string gDebugText;

TEST(NonInteractive, StatusAndPrintsGoToTheDebugOutputCutToTheBuffer) {
    gDebugText.clear();
    plat::ui::setDebugSink([](const char* const text) { gDebugText += text; });
    // Longer than the format buffer, so the percentage at the end of the status text is cut off as
    // well.
    const std::string name(5000, 'n');
    gEditorTools->status("Checking %s %d%%", name.c_str(), 50);
    gEditorTools->printInWindow("%s", "line");
    // Removed before the checks, so output printed from here on is not added to the collected
    // text.
    plat::ui::setDebugSink(nullptr);
    EXPECT_EQ(gDebugText.rfind("Status: Checking nnn", 0), 0u);
    EXPECT_NE(gDebugText.find("nnn...\nline\n"), std::string::npos) << gDebugText.size();
    // The cut text fills the buffer up to its terminator, kEdFormatSize - 1 characters with the
    // three dots counted in. Around it stand "Status: " and a line break, followed by the separate
    // "line" output.
    EXPECT_EQ(gDebugText.size(), std::string("Status: \n").size() + kEdFormatSize - 1 + std::string("line\n").size());
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
}

}  // namespace

namespace {

// Both windows are opened with flags 0 and so hold saved backgrounds, which gives the exit
// something to free after the renderer is gone.
TEST_F(WindowTest, FatalErrorWithWindowsOpenEndsWithoutTouchingTheStoppedDisplay) {
    EXPECT_EXIT(
        {
            gEditorTools->openWindow(10, 10, 100, 100, "Outer", 0);
            gEditorTools->openWindow(20, 20, 90, 90, "Inner", 0);
            // The fatal path stops the display before the program's exit frees the windows.
            resetRendererBinding();
            CMini3D::kill();
            FATAL_ERROR("Mission broken");
        },
        ::testing::ExitedWithCode(1), ::testing::AllOf(HasSubstr("Mission broken"), ::testing::Not(HasSubstr("Recursive"))));
}

// A frame taller than any fixed row table: every row of a closed window comes back.
class TallFrameTest : public ::testing::Test {
protected:
    static constexpr int32_t kTallWidth = 16;
    static constexpr int32_t kTallHeight = 2160;
    // The descriptor and its page must be on disk before the font is loaded by name, and the font
    // must be set before a window is opened.
    void SetUp() override {
        restoreLayerDefaults();
        initTextureCache(64);
        CMini3D::init();
        folder.write("data/known.fnt", knownDescriptor());
        folder.write("art/known.tif", blockPage());
        font.load("known.fnt");
        gEdFont = &font;
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kTallWidth), static_cast<float>(kTallHeight));
    }
    void TearDown() override {
        // Cleared before the font is released, so the toolkit's global pointer never refers to a
        // released font.
        gEdFont = nullptr;
        font.release();
        CMini3D::kill();
        killTextureCache();
        restoreLayerDefaults();
    }
    // The order of these members matters. The folder is created first, because the next two use
    // it, and destroyed last, after the current directory has been handed back. The white texture
    // is thus on disk before SetUp runs.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    const std::string white = folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    TestFrame frame{kTallWidth, kTallHeight, 32};
    CBitFont font;
};

TEST_F(TallFrameTest, EveryRowIsSavedAndRestored) {
    // The test reads and writes the frame's memory directly, which is meaningful only while the
    // software renderer draws into it.
    ASSERT_EQ(hardwareActive, 0) << "the software frame";
    for (int32_t y = 0; y < kTallHeight; ++y) {
        // Each row holds its own number, so a row that comes back in the wrong place is noticed as
        // well as one that is missing.
        frame.setPixel(3, y, static_cast<uint32_t>(y));
    }
    gEditorTools->openWindow(0, 0, kTallWidth, kTallHeight, nullptr, 0);
    ASSERT_EQ(CMini3D::begin2D(), 1);
    gEditorTools->paintWindow();
    CMini3D::end2D();
    // Shows that the window really covered a row near the bottom. Without this, a paint that
    // stopped early would let the restore pass without doing anything.
    EXPECT_NE(frame.pixel(3, kTallHeight - 5), static_cast<uint32_t>(kTallHeight - 5)) << "the window covers the rows";
    restoreWindowBackground();
    gEditorTools->popWindow();
    // Takes the first and last rows and the pair on both sides of row 1440, where a table of 1440
    // entries would run out.
    for (const int32_t y : {0, 1439, 1440, 2000, kTallHeight - 1}) {
        EXPECT_EQ(frame.pixel(3, y), static_cast<uint32_t>(y)) << "row " << y;
    }
    // Saving and restoring must also not write outside the frame's own pixels.
    EXPECT_TRUE(frame.guardsIntact());
}

}  // namespace
