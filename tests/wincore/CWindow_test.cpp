// The main window: its client area, full screen, row tables, depth buffers and resolution changes.
#include "TestFolder.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "platform/events.h"
#include "platform/video.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"
#include "ThreadsafeDeathTests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Makes real windows and checks what CWindow keeps in step when the size, depth or mode changes:
// the platform window, the frame and depth buffers, the row tables and the global screen values.
// Tests go through make(), and the fixture destroys the windows and resets the globals they touch,
// since these outlive a single test. Two kinds of frame are covered: the window's own bitmap, and
// a plain block used when a back end is bound and window mode is off. Fatal errors end the
// program, so they are tested in child processes by exit code and message.
SWindowCreateRecord recordOf(const int32_t width, const int32_t height) {
    return SWindowCreateRecord{kWindowExStyleAppWindow, kWindowStyleSystemMenu | kWindowStyleMinimiseBox,
                               "Veltmoor", "test", 0, 0, width, height, nullptr, nullptr, nullptr, 1};
}

// Under AddressSanitizer an allocation beyond what the system gives is reported and ends the
// process instead of answering null. Death tests made while this lives start their child afresh,
// with the allocator option that makes it answer null.
class AllocatorMayReturnNull {
public:
    AllocatorMayReturnNull() {
        const char* const options = std::getenv("ASAN_OPTIONS");
        // Remembers whether the variable was set at all, because an empty value and a missing one
        // have to be restored differently.
        hadOptions = options != nullptr;
        // Copied into a string, since the pointer from getenv may no longer be good after setenv.
        savedOptions = hadOptions ? options : "";
        // Keeps the options already there and adds one: "a=1" becomes
        // "a=1:allocator_may_return_null=1", while an empty value gets no leading colon.
        const std::string wanted = savedOptions + (savedOptions.empty() ? "" : ":") + "allocator_may_return_null=1";
        setenv("ASAN_OPTIONS", wanted.c_str(), 1);
    }
    ~AllocatorMayReturnNull() {
        if (hadOptions) {
            setenv("ASAN_OPTIONS", savedOptions.c_str(), 1);
        } else {
            unsetenv("ASAN_OPTIONS");
        }
    }
    // A copy would restore the environment a second time, at a moment of its own.
    AllocatorMayReturnNull(const AllocatorMayReturnNull&) = delete;
    AllocatorMayReturnNull& operator=(const AllocatorMayReturnNull&) = delete;

private:
    const ThreadsafeDeathTests threadsafe;
    bool hadOptions = false;
    std::string savedOptions;
};

// Windows made here are destroyed again; the globals they write are put back.
class CWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        windowModeFlag = 1;
        // Starts without a back end, whatever ran before; tests that need one bind it themselves.
        resetRendererBinding();
        savedBitsPerPixel = bitsPerPixel;
        bitsPerPixel = 32;
    }
    void TearDown() override {
        for (CWindow* const window : windows) {
            // A test may have destroyed a window already, so destroy() has to accept a second call
            // on the same object.
            window->destroy();
            delete window;
        }
        resetRendererBinding();
        windowModeFlag = 1;
        // Tests set other depths; the programs' later tests make bitmaps at the depth left here.
        bitsPerPixel = savedBitsPerPixel;
    }

    CWindow& make(const int32_t width, const int32_t height) {
        CWindow* const window = new CWindow(1024, 768);
        // Entered in the list before create() runs, so TearDown also frees a window whose creation
        // failed. 1024 by 768 stands for the desktop, while the client size comes from the record.
        windows.push_back(window);
        EXPECT_NE(window->create(recordOf(width, height)), nullptr);
        return *window;
    }

    // What the window's events do once they are handled.
    static void pump() {
        appActive = -1;
        pumpMessages();
    }

    std::vector<CWindow*> windows;
    int32_t savedBitsPerPixel = 0;
    // Fatal errors write their log here, also in a death-test child that runs the test afresh.
    DeathTestFolder folder;
};

TEST_F(CWindowTest, ClientAreaIsExactlyTheRecordSize) {
    CWindow& window = make(800, 600);
    const plat::video::Rect client = window.window->clientRect();
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    EXPECT_EQ(window.windowClientWidth, 800);
    EXPECT_EQ(window.windowClientHeight, 600);
    EXPECT_EQ(window.windowOuterWidth, window.window->outerRect().width);
    EXPECT_EQ(screenWidth, 800);
    EXPECT_EQ(screenHeight, 600);
    EXPECT_EQ(window.fullScreenWidth, 800) << "window mode takes the record's size as the full-screen size too";
    EXPECT_NE(window.bitmap, nullptr);
    EXPECT_EQ(window.frameBuffer, window.bitmap) << "in window mode the frame is the window's own bitmap";
}

TEST_F(CWindowTest, FullScreenSizeStaysTheDesktopOutsideWindowMode) {
    // Set before the window is made, because create() decides by this flag whether the record's
    // size replaces the full-screen size.
    windowModeFlag = 0;
    CWindow& window = make(400, 300);
    EXPECT_EQ(window.fullScreenWidth, 1024);
    EXPECT_EQ(window.fullScreenHeight, 768);
    EXPECT_EQ(windowModeFlag, 1) << "without a back end the picture can only be the window's bitmap";
}

struct RowCase {
    int32_t width;
    int32_t height;
    int32_t bits;
};

class RowTableTest : public CWindowTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowTableTest, RowsPointIntoTheBuffers) {
    const RowCase c = GetParam();
    CWindow& window = make(320, 240);
    window.setResolution(c.width, c.height, c.bits);
    const size_t bytes = static_cast<size_t>(c.bits / 8);
    // Stops before the loop when the tables are too short, since the loop would read past their
    // end.
    ASSERT_GE(frameRowCapacity, c.height);
    for (int32_t y = 0; y < c.height; ++y) {
        // At 800x600 and 16 bits a pixel takes 2 bytes, so row 1 starts 1600 bytes into the frame.
        // The depth buffer is counted in elements, one a pixel, so its row 1 starts at element 800
        // whatever the frame's depth.
        ASSERT_EQ(frameRows[y], window.frameBuffer + static_cast<size_t>(y) * c.width * bytes) << "row " << y;
        ASSERT_EQ(depthRows[y], reinterpret_cast<uint8_t*>(window.depthBuffer + static_cast<size_t>(y) * c.width))
            << "row " << y;
    }
    EXPECT_EQ(window.bitmapDescription.width, c.width);
    EXPECT_EQ(window.bitmapDescription.height, -c.height) << "rows run top-down";
    EXPECT_EQ(window.bitmapDescription.bitCount, c.bits);
    // The size has no padding at the row ends: 800 x 600 x 2 gives 960000 bytes.
    EXPECT_EQ(window.bitmapDescription.imageSize, static_cast<uint32_t>(c.width * c.height) * bytes);
    // The last pixel of the frame and of the depth buffer can be written.
    frameRows[c.height - 1][c.width * bytes - 1] = 0x5A;
    reinterpret_cast<uint32_t*>(depthRows[c.height - 1])[c.width - 1] = 0xDEADBEEF;
}

INSTANTIATE_TEST_SUITE_P(Modes, RowTableTest,
                         ::testing::Values(RowCase{640, 480, 32}, RowCase{800, 600, 16}, RowCase{1, 1, 32},
                                           RowCase{1280, 1440, 16},
                                           // taller than the original row tables: they grow
                                           RowCase{2560, 1600, 32}, RowCase{1920, 2160, 16}));

TEST_F(CWindowTest, DepthBufferStartsOnASixteenByteBoundaryInsideItsBlock) {
    CWindow& window = make(320, 240);
    // Odd widths change the size of the block, so the alignment is not tried on round sizes alone.
    for (const int32_t width : {320, 321, 333, 17}) {
        window.setResolution(width, 7, 32);
        const auto block = reinterpret_cast<uintptr_t>(window.depthBlock);
        const auto buffer = reinterpret_cast<uintptr_t>(window.depthBuffer);
        EXPECT_EQ(buffer % 16, 0u);
        // The buffer lies 1 to 16 bytes past the block, not 0 to 15. A block at 0x1008 gives
        // 0x1010, 8 further on, and one already aligned at 0x1010 gives 0x1020, 16 further on. The
        // block is the pointer to free, so the two must not be mixed up.
        EXPECT_GE(buffer - block, 1u);
        EXPECT_LE(buffer - block, 16u);
    }
}

TEST_F(CWindowTest, ResolutionChangeInWindowModeResizesAndCentres) {
    CWindow& window = make(320, 240);
    const int32_t outerWidth = window.windowOuterWidth;
    const int32_t outerHeight = window.windowOuterHeight;
    window.setResolution(640, 480, 32);
    // The border and title bar keep their size, so the outer size grows by as much as the client
    // area: 640 - 320 and 480 - 240.
    EXPECT_EQ(window.windowOuterWidth - outerWidth, 320);
    EXPECT_EQ(window.windowOuterHeight - outerHeight, 240);
    const plat::video::Rect area = plat::video::usableBounds();
    // Centred by the client size, without the border. In a usable area 1920 wide that starts at 0,
    // x becomes (1920 - 640) / 2 = 640.
    EXPECT_EQ(window.windowX, area.x + (area.width - 640) / 2);
    EXPECT_EQ(window.windowY, area.y + (area.height - 480) / 2);
    const plat::video::Rect client = window.window->clientRect();
    EXPECT_EQ(client.width, 640);
    EXPECT_EQ(client.height, 480);
    EXPECT_FALSE(window.window->isFullscreen());
}

TEST_F(CWindowTest, SameSizeKeepsThePlacement) {
    CWindow& window = make(320, 240);
    // Marks put in by hand: placing the window again would overwrite them.
    window.windowX = 5;
    window.windowY = 6;
    // The size stays but the depth changes, so the buffers are made anew while the window stays
    // put.
    window.setResolution(320, 240, 16);
    EXPECT_EQ(window.windowX, 5);
    EXPECT_EQ(window.windowY, 6);
    EXPECT_EQ(bitsPerPixel, 16);
}

TEST_F(CWindowTest, WindowModeRefusesDepthsOtherThanSixteenAndThirtyTwo) {
    CWindow& window = make(320, 240);
    EXPECT_EXIT(window.setResolution(640, 480, 24), ExitedWithCode(1),
                HasSubstr("Invalid bitsPerPixel in createBitmap(): bitsPerPixel=24"));
}

TEST_F(CWindowTest, BitmapTooLargeForMemoryIsFatal) {
    // Must be alive when the death test starts its child, because the child reads the option at
    // its start.
    const AllocatorMayReturnNull allocator;
    CWindow& window = make(320, 240);
    // 100000 x 100000 pixels of 4 bytes are 40,000,000,000 bytes, a size that does not fit 32 bits
    // either.
    EXPECT_EXIT(window.setResolution(100000, 100000, 32), ExitedWithCode(1),
                HasSubstr("Rederu failed to create bitmap.  (100000x100000 x 32bpp)"));
}

TEST_F(CWindowTest, FrameTallerThanTheRowTablesIsFatal) {
    CWindow& window = make(320, 240);
    // The expected text pins the capacity at 8192: one row more, 8193, has to be refused.
    EXPECT_EXIT(window.setResolution(16, frameRowCapacity + 1, 32), ExitedWithCode(1),
                HasSubstr("Rederu failed to create bitmap.  (16x8193 x 32bpp)"));
}

TEST_F(CWindowTest, FrameBlockTooLargeForMemoryIsFatal) {
    const AllocatorMayReturnNull allocator;
    CWindow& window = make(320, 240);
    // With a back end bound and window mode off, the frame is a plain block instead of a bitmap,
    // which leads to the other out-of-memory message.
    ASSERT_EQ(bindNullRenderer(), 1);
    windowModeFlag = 0;
    // (2^31 - 1) squared times 4 bytes is a little under 2^64: the product still fits 64 unsigned
    // bits, but no system can supply it.
    EXPECT_EXIT(window.setResolution(INT32_MAX, INT32_MAX, 32), ExitedWithCode(1),
                HasSubstr("CWindow::setResolution Fatal error - out of frame buffer memory"));
}

TEST_F(CWindowTest, PaletteRefusesOtherDepths) {
    CWindow& window = make(320, 240);
    // Changed after the window exists, because making one needs a depth of 16 or 32. TearDown puts
    // the saved depth back.
    bitsPerPixel = 8;
    EXPECT_EXIT(window.createPalette(), ExitedWithCode(1),
                HasSubstr("Invalid bitsPerPixel in CWindow::createPalette(): bitsPerPixel=8"));
}

TEST_F(CWindowTest, PaintRefusesOtherDepths) {
    CWindow& window = make(320, 240);
    bitsPerPixel = 24;
    // 24 bits is a common depth elsewhere, but painting takes just the two depths that a window
    // bitmap can have.
    EXPECT_EXIT(videoPaint2(window), ExitedWithCode(1),
                HasSubstr("Invalid bitsPerPixel in videoPaint2(): bitsPerPixel=24"));
}

// What one depth must yield; the arrays are in the order red, green, blue. A loss is the number of
// bits a channel has fewer than 8, and a scale is 2 to the power of that loss.
struct ChannelCase {
    int32_t bits;
    uint32_t redMask;
    int32_t shifts[3];
    int32_t scales[3];
    int32_t losses[3];
};

class ChannelTest : public CWindowTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelTest, BitmapChannelsSetThePixelFormat) {
    const ChannelCase c = GetParam();
    CWindow& window = make(64, 64);
    window.setResolution(64, 64, c.bits);
    EXPECT_EQ(window.bitmapDescription.redMask, c.redMask);
    EXPECT_EQ(window.bitmapDescription.compression, kBitmapBitFields);
    // Compared as whole lists, so a failure prints the three channels together.
    EXPECT_EQ((std::vector<int32_t>{redShift, greenShift, blueShift}),
              std::vector<int32_t>(c.shifts, c.shifts + 3));
    EXPECT_EQ((std::vector<int32_t>{redScale, greenScale, blueScale}),
              std::vector<int32_t>(c.scales, c.scales + 3));
    EXPECT_EQ((std::vector<int32_t>{redLoss, greenLoss, blueLoss}), std::vector<int32_t>(c.losses, c.losses + 3));
}

// At 16 bits, red and blue have 5 bits and green has 6, so the losses are 3, 2, 3 and the scales
// 8, 4, 8. Red sits above 6 + 5 bits, hence the shift of 11. At 32 bits each channel has its full
// 8 bits and nothing is lost.
INSTANTIATE_TEST_SUITE_P(Depths, ChannelTest,
                         ::testing::Values(ChannelCase{16, 0xF800, {11, 5, 0}, {8, 4, 8}, {3, 2, 3}},
                                           ChannelCase{32, 0xFF0000, {16, 8, 0}, {1, 1, 1}, {0, 0, 0}}));

// With a bound back end outside window mode the frame is a plain block and the back end shows it.
TEST_F(CWindowTest, FullScreenBackEndModeUsesAPlainFrameBlock) {
    CWindow& window = make(320, 240);
    // Bound before the mode changes, since without a back end setWindowMode(0) falls back to the
    // window bitmap.
    ASSERT_EQ(bindNullRenderer(), 1);
    window.setFullScreenMode(640, 480, 16);
    window.setWindowMode(0);
    EXPECT_EQ(windowModeFlag, 0);
    EXPECT_EQ(window.bitmap, nullptr) << "no window bitmap outside window mode";
    ASSERT_NE(window.frameBuffer, nullptr);
    EXPECT_EQ(screenWidth, 640);
    EXPECT_EQ(screenHeight, 480);
    // The last row starts 479 x 640 x 2 = 613120 bytes into the block.
    EXPECT_EQ(frameRows[479], window.frameBuffer + 479 * 640 * 2);
    EXPECT_TRUE(window.window->isFullscreen());
    videoPaint2(window);  // paints nothing and does not fail

    window.setWindowMode(1);
    EXPECT_EQ(windowModeFlag, 1);
    EXPECT_EQ(screenWidth, 320) << "back to the window's client size";
    // Full screen ran at 16 bits; going back brings the window's own depth back along with its
    // size.
    EXPECT_EQ(bitsPerPixel, 32);
    EXPECT_EQ(window.frameBuffer, window.bitmap);
    EXPECT_FALSE(window.window->isFullscreen());
}

TEST_F(CWindowTest, WithoutABackEndFullScreenFallsBackToTheWindowBitmap) {
    CWindow& window = make(320, 240);
    window.setFullScreenMode(640, 480, 32);
    window.setWindowMode(0);
    EXPECT_EQ(windowModeFlag, 1);
    // The mode falls back but the requested size does not: the window's bitmap is made at 640 by
    // 480.
    EXPECT_EQ(screenWidth, 640);
    EXPECT_NE(window.bitmap, nullptr);
}

TEST_F(CWindowTest, SettingTheSameModeChangesNothing) {
    CWindow& window = make(320, 240);
    // An unchanged address shows that the frame was not freed and made again, so pointers into it
    // stay good.
    uint8_t* const frame = window.frameBuffer;
    window.setWindowMode(1);
    EXPECT_EQ(window.frameBuffer, frame);
}

TEST_F(CWindowTest, FrameFollowsThePlayersResize) {
    CWindow& window = make(320, 240);
    // Handles the events left from making the window first, so that they cannot mix with the
    // resize below.
    pump();
    window.window->setClientSize(500, 400);
    plat::events::Event resized;
    resized.type = plat::events::Type::Resized;
    // Ties the event to this window, as several windows may be open at once.
    resized.windowId = window.window->id();
    resized.x = 500;
    resized.y = 400;
    // Put into the queue by hand, so the test does not depend on the system reporting the new
    // size.
    plat::events::inject(resized);
    pump();
    EXPECT_EQ(window.windowClientWidth, 500);
    EXPECT_EQ(window.windowClientHeight, 400);
    EXPECT_EQ(screenWidth, 500);
    EXPECT_EQ(screenHeight, 400);
    EXPECT_EQ(window.bitmapDescription.width, 500);
}

TEST_F(CWindowTest, ResizeIsIgnoredOutsideWindowMode) {
    CWindow& window = make(320, 240);
    ASSERT_EQ(bindNullRenderer(), 1);
    window.setFullScreenMode(320, 240, 32);
    window.setWindowMode(0);
    // Called directly, as at the end of a move or resize. Outside window mode it must not take up
    // a new size or switch the mode back.
    window.onMoveOrSizeEnd();
    EXPECT_EQ(windowModeFlag, 0);
    EXPECT_EQ(window.windowClientWidth, 320);
}

TEST_F(CWindowTest, TableKeepsCreationOrderWhenAWindowGoes) {
    CWindow& first = make(64, 64);
    CWindow& second = make(64, 64);
    CWindow& third = make(64, 64);
    // Positions are taken from the end of the table, so windows already in it would not matter.
    // With a count of 3, first stays at 0 and third moves from 2 to 1.
    const int32_t count = gWindowTable.count;
    // Frees what the window holds but not the object, so its cleared pointers can be checked
    // below; TearDown deletes it.
    second.destroy();
    ASSERT_EQ(gWindowTable.count, count - 1);
    EXPECT_EQ(gWindowTable.windows[count - 3], &first);
    EXPECT_EQ(gWindowTable.windows[count - 2], &third);
    EXPECT_EQ(second.window, nullptr);
    EXPECT_EQ(second.frameBuffer, nullptr);
    EXPECT_EQ(second.depthBlock, nullptr);
}

TEST(WindowTableTest, ThirtyThirdWindowIsFatal) {
    const TestFolder folder;
    const ScopedCurrentDir inFolder(folder.path());
    // A table of its own, so filling it leaves gWindowTable alone.
    SWindowTable table{};
    // One object more than fits. They are not created as real windows, because the table just
    // stores their addresses.
    CWindow windows[kMaxWindows + 1];
    for (int32_t i = 0; i < kMaxWindows; ++i) {
        addWindowToTable(table, &windows[i]);
    }
    EXPECT_EQ(table.count, kMaxWindows);
    // The overflow happens in the child process, so the full table here can still be cleared and
    // checked.
    EXPECT_EXIT(addWindowToTable(table, &windows[kMaxWindows]), ExitedWithCode(1),
                HasSubstr("Too many windows max is 32"));
    clearWindowTable(table);
    EXPECT_EQ(table.count, 0);
}

TEST_F(CWindowTest, FreedBuffersLeaveNothingBehind) {
    CWindow& window = make(320, 240);
    window.freeBuffers();
    EXPECT_EQ(window.bitmap, nullptr);
    EXPECT_EQ(window.frameBuffer, nullptr);
    EXPECT_EQ(window.depthBlock, nullptr);
    EXPECT_EQ(window.depthBuffer, nullptr);
    // Takes no sizes: the window still knows its resolution after its buffers are freed, so they
    // can be made again from that.
    window.allocFrameBuffers();
    EXPECT_NE(window.frameBuffer, nullptr);
    EXPECT_NE(window.depthBuffer, nullptr);
}

}  // namespace
