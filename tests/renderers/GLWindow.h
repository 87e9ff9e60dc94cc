#pragma once
#include "platform/video.h"
#include "wincore/CWindow.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// OpenGL as the main window's context serves it to the tests (the tests never link OpenGL).
template <typename Function>
Function glFunction(const char* const name) {
    return reinterpret_cast<Function>(gMainWindow.window->rendererHost()->glProc(name));
}

// The window's own picture, top row first, as 0x00RRGGBB; its size must be width x height.
inline std::vector<uint32_t> readWindowPixels(const int32_t expectedWidth, const int32_t expectedHeight) {
    int32_t width = 0;
    int32_t height = 0;
    gMainWindow.window->drawableSize(width, height);
    EXPECT_EQ(width, expectedWidth);
    EXPECT_EQ(height, expectedHeight);
    const auto bindFramebuffer = glFunction<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    const auto pixelStore = glFunction<decltype(&glPixelStorei)>("glPixelStorei");
    const auto readPixels = glFunction<decltype(&glReadPixels)>("glReadPixels");
    std::vector<uint32_t> bottomUp(static_cast<size_t>(width) * height);
    bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    pixelStore(GL_PACK_ALIGNMENT, 4);
    readPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint32_t> picture(bottomUp.size());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            picture[static_cast<size_t>(y) * width + x] =
                bottomUp[static_cast<size_t>(height - 1 - y) * width + x] & 0x00FFFFFF;
        }
    }
    return picture;
}
