// Windows and the desktop: client sizes, presenting frames, mouse positions and full screen.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WindowTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use window
    // without checking it. TearDown still runs.
    void SetUp() override {
        plat::video::WindowOptions options;
        options.title = "test";
        options.width = 320;
        options.height = 200;
        window = plat::video::createWindow(options);
        ASSERT_NE(window, nullptr) << "the dummy driver makes windows without a display";
    }
    // Gets a null window after a failed SetUp or a test that destroyed its own, so destroyWindow
    // has to accept null.
    void TearDown() override { plat::video::destroyWindow(window); }

    plat::video::Window* window = nullptr;
};

TEST_F(WindowTest, ExistsWithItsClientSizeWithoutADisplay) {
    const plat::video::Rect client = window->clientRect();
    EXPECT_EQ(client.width, 320);
    EXPECT_EQ(client.height, 200);
    EXPECT_NE(window->id(), 0u);
    EXPECT_EQ(plat::video::windowFromId(window->id()), window);
    EXPECT_EQ(plat::video::windowFromId(0), nullptr);
}

TEST_F(WindowTest, DestroyedWindowIsNoLongerFound) {
    // The id is copied first, since window must not be used once it is destroyed.
    const uint32_t id = window->id();
    plat::video::destroyWindow(window);
    // Keeps TearDown from destroying the same window twice.
    window = nullptr;
    EXPECT_EQ(plat::video::windowFromId(id), nullptr);
}

TEST_F(WindowTest, ClientSizeFollowsRequests) {
    window->setClientSize(640, 480);
    const plat::video::Rect client = window->clientRect();
    EXPECT_EQ(client.width, 640);
    EXPECT_EQ(client.height, 480);
    const plat::video::Rect outer = window->outerRect();
    // The outer rectangle may add a border and title bar, so it is only bounded from below.
    EXPECT_GE(outer.width, 640);
    EXPECT_GE(outer.height, 480);
}

TEST_F(WindowTest, PresentsSixteenAndThirtyTwoBitFramesOnly) {
    // 256,000 bytes, enough for a 320 x 200 frame at 32 bits; the smaller frames below read from
    // the same buffer.
    std::vector<uint8_t> frame(320 * 200 * 4, 0x40);
    EXPECT_TRUE(window->presentSoftware(frame.data(), 320 * 4, 320, 200, 32));
    EXPECT_TRUE(window->presentSoftware(frame.data(), 320 * 2, 320, 200, 16));
    EXPECT_TRUE(window->presentSoftware(frame.data(), 160 * 4, 160, 100, 32)) << "a smaller frame is scaled";
    // The row lengths fit the depths here (960 bytes for 24 bits, 320 for 8), so it is the depth
    // that gets refused.
    EXPECT_FALSE(window->presentSoftware(frame.data(), 320 * 3, 320, 200, 24));
    EXPECT_FALSE(window->presentSoftware(frame.data(), 320, 320, 200, 8));
    EXPECT_FALSE(window->presentSoftware(nullptr, 320 * 4, 320, 200, 32));
    // A 32-bit row of 320 pixels needs 1280 bytes, and 100 are given.
    EXPECT_FALSE(window->presentSoftware(frame.data(), 100, 320, 200, 32)) << "rows shorter than the width";
}

TEST_F(WindowTest, MousePositionsMapOntoTheShownFrame) {
    int x = 100;
    int y = 50;
    // Converts in place: x and y go in as client coordinates and come out as frame coordinates.
    window->clientToFrame(x, y);
    EXPECT_EQ(x, 100) << "before any frame the client area is the frame";
    EXPECT_EQ(y, 50);

    // A square frame in a 320 x 200 client area: 200 x 200, 60 pixels of border left and right.
    std::vector<uint8_t> frame(100 * 100 * 4, 0);
    // The scale is the smaller of 320 / 100 and 200 / 100, so 2, which leaves (320 - 200) / 2 = 60
    // pixels on each side.
    ASSERT_TRUE(window->presentSoftware(frame.data(), 100 * 4, 100, 100, 32));
    struct Case {
        int clientX, clientY, frameX, frameY;
    };
    // Client (160, 100) gives (160 - 60) / 2 = 50 and 100 / 2 = 50. Client x 259 gives 199 / 2,
    // rounded down to 99. Points on the borders clamp to the nearest frame edge: x 0 to 0 and x
    // 319 to 99.
    for (const Case c : {Case{60, 0, 0, 0}, Case{160, 100, 50, 50}, Case{259, 199, 99, 99}, Case{0, 0, 0, 0},
                         Case{319, 199, 99, 99}}) {
        int px = c.clientX;
        int py = c.clientY;
        window->clientToFrame(px, py);
        EXPECT_EQ(px, c.frameX) << c.clientX << "," << c.clientY;
        EXPECT_EQ(py, c.frameY) << c.clientX << "," << c.clientY;
    }
    int fx = 50;
    int fy = 50;
    // The way back: 50 x 2 + 60 = 160 across and 50 x 2 = 100 down.
    window->frameToClient(fx, fy);
    EXPECT_EQ(fx, 160);
    EXPECT_EQ(fy, 100);
}

TEST_F(WindowTest, SwitchesToDesktopFullScreenAndBack) {
    window->setFullscreen(true);
    EXPECT_TRUE(window->isFullscreen());
    window->setFullscreen(false);
    EXPECT_FALSE(window->isFullscreen());
}

TEST(DesktopTest, UsableAreaLiesOnTheDesktop) {
    const plat::video::Desktop desktop = plat::video::desktop();
    const plat::video::Rect area = plat::video::usableBounds();
    EXPECT_GT(area.width, 0);
    EXPECT_GT(area.height, 0);
    EXPECT_LE(area.width, desktop.width);
    EXPECT_LE(area.height, desktop.height);
}


// A failed makeGLContext must leave the window as it was: same id, no context, and frames still
// presented in software.
TEST_F(WindowTest, WithoutOpenGLTheWindowStaysASoftwareWindow) {
    plat::RendererHost* const host = window->rendererHost();
    const uint32_t id = window->id();
    EXPECT_FALSE(host->makeGLContext()) << "the dummy driver has no OpenGL";
    EXPECT_FALSE(window->hasGLContext());
    EXPECT_EQ(window->id(), id);
    EXPECT_EQ(host->glProc("glClear"), nullptr);
    int32_t width = 0;
    int32_t height = 0;
    // Without a context the drawable size is the client size.
    host->drawableSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    std::vector<uint8_t> frame(320 * 200 * 4, 0);
    EXPECT_TRUE(window->presentSoftware(frame.data(), 320 * 4, 320, 200, 32));
}

TEST_F(WindowTest, NoContextIsSharedFromAWindowWithoutOne) {
    plat::video::WindowOptions options;
    // Never asked for a context, so it has none to share.
    plat::video::Window* const other = plat::video::createWindow(options);
    ASSERT_NE(other, nullptr);
    const uint32_t id = window->id();
    EXPECT_FALSE(window->rendererHost()->shareGLContext(*other->rendererHost()));
    EXPECT_FALSE(window->hasGLContext());
    EXPECT_EQ(window->id(), id) << "the window is not made again";
    // The fixture destroys only its own window, so this one is destroyed here.
    plat::video::destroyWindow(other);
}

}  // namespace
