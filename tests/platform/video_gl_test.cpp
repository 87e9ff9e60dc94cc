// Windows drawn through their OpenGL context: the drawing surface follows the client size.
#include "platform/video.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VYX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYX_LEAK_CHECKED 1
#endif
#endif
#ifdef VYX_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

// Windows drawn through their OpenGL context without a display (SDL's offscreen driver, Mesa).

namespace {

class GLWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef VYX_LEAK_CHECKED
        // Mesa's software driver keeps strings for the surfaces SDL's offscreen driver makes and
        // remakes here and never frees them; it is unloaded before the leak check, so no
        // suppression can name it.
        mesaSurfaceStrings = std::make_unique<__lsan::ScopedDisabler>();
#endif
        plat::video::WindowOptions options;
        options.title = "test";
        options.width = 64;
        options.height = 48;
        window = plat::video::createWindow(options);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->rendererHost()->makeGLContext()) << "OpenGL through Mesa's EGL is needed";
    }
    void TearDown() override {
        plat::video::destroyWindow(window);
#ifdef VYX_LEAK_CHECKED
        mesaSurfaceStrings.reset();
#endif
    }

    template <typename Function>
    Function gl(const char* const name) {
        return reinterpret_cast<Function>(window->rendererHost()->glProc(name));
    }

    // The window's own picture after clearing it to the colour, bottom row first, as 0xAABBGGRR.
    std::vector<uint32_t> clearedPicture(const int32_t width, const int32_t height, const float red) {
        gl<decltype(&glViewport)>("glViewport")(0, 0, width, height);
        gl<decltype(&glClearColor)>("glClearColor")(red, 0.0f, 0.0f, 1.0f);
        gl<decltype(&glClear)>("glClear")(GL_COLOR_BUFFER_BIT);
        std::vector<uint32_t> picture(static_cast<size_t>(width) * height, 0);
        gl<decltype(&glPixelStorei)>("glPixelStorei")(GL_PACK_ALIGNMENT, 4);
        gl<decltype(&glReadPixels)>("glReadPixels")(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        return picture;
    }

    plat::video::Window* window = nullptr;
#ifdef VYX_LEAK_CHECKED
    std::unique_ptr<__lsan::ScopedDisabler> mesaSurfaceStrings;
#endif
};

// A window made larger (as a new display mode does) draws over its whole new area, and a smaller
// one over its smaller area; the context and the window's identity in the table go along.
TEST_F(GLWindowTest, TheDrawingSurfaceFollowsTheClientSize) {
    struct Case {
        int32_t width;
        int32_t height;
    };
    for (const Case c : {Case{320, 256}, Case{96, 64}, Case{640, 480}}) {
        window->setClientSize(c.width, c.height);
        ASSERT_TRUE(window->rendererHost()->makeGLContext());
        int32_t width = 0;
        int32_t height = 0;
        window->rendererHost()->drawableSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(plat::video::windowFromId(window->id()), window);
        const std::vector<uint32_t> picture = clearedPicture(c.width, c.height, 1.0f);
        int32_t cleared = 0;
        for (const uint32_t pixel : picture) {
            cleared += (pixel & 0xFFFFFFu) == 0x0000FFu ? 1 : 0;
        }
        EXPECT_EQ(cleared, c.width * c.height) << c.width << " x " << c.height;
    }
}

}  // namespace
