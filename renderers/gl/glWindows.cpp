// Windows of the OpenGL back end beyond the main one, and the exports around the shown frame.
//
// A back-end window is a window of the program (the editor tools draw into them) that draws with
// the main window's OpenGL context, so textures and render textures serve every window. It gets a
// frame of its own with its video mode; selecting it sends lists, clears, locks and shown frames
// there until another window, or the main window (null), is selected.

#include "renderers/common/backEnd.h"
#include "renderers/gl/glBackEnd.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct SGLWindow {
    // The window's frame while it is not selected; while it is, the main window's frame waits here.
    glbackend::SGLFrame frame;
};

struct SWindowState {
    std::vector<std::unique_ptr<SGLWindow>> windows;
    SGLWindow* selected = nullptr;
};

SWindowState gWindows;

SGLWindow* findWindow(const void* const handle) {
    for (const std::unique_ptr<SGLWindow>& window : gWindows.windows) {
        if (window.get() == handle) {
            return window.get();
        }
    }
    return nullptr;
}

// The context draws into the selected frame's window from now on.
void makeFrameCurrent() {
    plat::RendererHost* const host = glbackend::frame().host;
    if (host != nullptr) {
        host->makeGLContext();
    }
}

// The main window's frame is selected again.
void parkSelected() {
    if (gWindows.selected != nullptr) {
        std::swap(glbackend::frame(), gWindows.selected->frame);
        gWindows.selected = nullptr;
    }
}

}  // namespace

namespace glbackend {

bool selectFrameOf(void* const backEndWindow) {
    SGLWindow* const window = findWindow(backEndWindow);
    if (backEndWindow != nullptr && window == nullptr) {
        return false;
    }
    if (window != gWindows.selected) {
        parkSelected();
        if (window != nullptr) {
            std::swap(frame(), window->frame);
            gWindows.selected = window;
        }
    }
    makeFrameCurrent();
    return true;
}

void releaseWindows() {
    parkSelected();
    for (std::unique_ptr<SGLWindow>& window : gWindows.windows) {
        releaseFrame(window->frame);
    }
    gWindows = SWindowState{};
}

}  // namespace glbackend

VYX_RENDERER_EXPORTS_BEGIN

VYX_EXPORT int32_t APIDLLlockFrame();

// A window of the program that draws with the main window's context; its frame comes with the
// video mode set for it (APIDLLsetVideoMode2 with this window). Null when the system cannot share
// the context with the window or the size or depth cannot be drawn.
VYX_EXPORT void* APIDLLcreateWindow(const int32_t width, const int32_t height, const int32_t bitsPerPixel,
                                    uint8_t** const rows, plat::RendererHost* const window) {
    plat::RendererHost* const main = glbackend::mainHost();
    if (!glbackend::isInitialised() || main == nullptr || window == nullptr || width <= 0 || height <= 0 ||
        width > glbackend::maxTextureSize() || height > glbackend::maxTextureSize() ||
        (bitsPerPixel != 16 && bitsPerPixel != 32)) {
        return nullptr;
    }
    const bool shared = window->shareGLContext(*main);
    // The window drawn so far stays the one the context draws into.
    makeFrameCurrent();
    if (!shared) {
        return nullptr;
    }
    auto made = std::make_unique<SGLWindow>();
    made->frame.host = window;
    made->frame.rows = rows;
    gWindows.windows.push_back(std::move(made));
    return gWindows.windows.back().get();
}

// Handles the back end did not make are ignored.
VYX_EXPORT void APIDLLdestroyWindow(void* const backEndWindow) {
    SGLWindow* const window = findWindow(backEndWindow);
    if (window == nullptr) {
        return;
    }
    if (window == gWindows.selected) {
        glbackend::endTargetPass();
        parkSelected();
        glbackend::drawIntoFrame();
    }
    makeFrameCurrent();
    glbackend::releaseFrame(window->frame);
    glbackend::gl().bindFramebuffer(GL_FRAMEBUFFER, glbackend::surface().framebuffer);
    std::vector<std::unique_ptr<SGLWindow>>& windows = gWindows.windows;
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [window](const std::unique_ptr<SGLWindow>& held) { return held.get() == window; }),
                  windows.end());
}

// Draws into the window (null: the main window) from now on; rows, when given, are the program's
// rows for it. 0 for a handle the back end did not make, or while a frame is lent.
VYX_EXPORT int32_t APIDLLselectWindow(void* const backEndWindow, uint8_t** const rows) {
    if (!glbackend::isInitialised() || glbackend::frame().locked ||
        (backEndWindow != nullptr && findWindow(backEndWindow) == nullptr)) {
        return 0;
    }
    glbackend::endTargetPass();
    glbackend::selectFrameOf(backEndWindow);
    if (rows != nullptr) {
        glbackend::frame().rows = rows;
    }
    glbackend::drawIntoFrame();
    return 1;
}

// 1 in window mode (also before the program told), 0 in full screen; the value is not used.
VYX_EXPORT int32_t APIDLLisInWindowMode(const int32_t value) {
    (void)value;
    return glbackend::windowMode() == 0 ? 0 : 1;
}

// The whole frame is read back, as for any lock.
VYX_EXPORT int32_t APIDLLlockFrameForScreenshot() {
    return APIDLLlockFrame();
}

// Every shown frame is copied whole to the window, so a changed part needs nothing more.
VYX_EXPORT void APIDLLsetDirtyRect(const int32_t left, const int32_t top, const int32_t right,
                                   const int32_t bottom) {
    (void)left;
    (void)top;
    (void)right;
    (void)bottom;
}

// In the background a full-screen window gives the desktop back; the frame and the textures stay.
VYX_EXPORT void APIDLLvideoSave() {
    plat::RendererHost* const main = glbackend::mainHost();
    if (glbackend::isInitialised() && main != nullptr && glbackend::windowMode() == 0) {
        main->restoreDesktop();
    }
}

VYX_EXPORT void APIDLLvideoRestore() {
    plat::RendererHost* const main = glbackend::mainHost();
    if (glbackend::isInitialised() && main != nullptr && glbackend::windowMode() == 0 &&
        glbackend::frame().modeSet) {
        main->setFullscreen(true);
    }
}

// A block of width x height pixels in the frame's format (0x00RRGGBB at 32 bits, 5-6-5 at 16),
// rows pitch bytes apart, top row first, drawn into the frame at (x, y) except where it holds the
// key colour; what falls outside the frame is left out. Nothing happens while the frame is lent.
VYX_EXPORT void APIDLLdrawPixels(const int32_t x, const int32_t y, const int32_t width, const int32_t height,
                                 const uint8_t* const pixels, const int32_t pitch, const int32_t bitsPerPixel) {
    glbackend::SGLFrame& frame = glbackend::frame();
    const int32_t bytes = bitsPerPixel / 8;
    if (!glbackend::isInitialised() || !frame.modeSet || frame.locked || pixels == nullptr || width <= 0 ||
        height <= 0 || (bitsPerPixel != 16 && bitsPerPixel != 32) || pitch < width * bytes) {
        return;
    }
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    const int32_t right = std::min(x + width, frame.width);
    const int32_t bottom = std::min(y + height, frame.height);
    if (left >= right || top >= bottom) {
        return;
    }
    const int32_t columns = right - left;
    const int32_t rowCount = bottom - top;
    const GLint glY = frame.height - bottom;
    const GLenum format = bitsPerPixel == 32 ? GL_BGRA : GL_RGB;
    const GLenum type = bitsPerPixel == 32 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5;
    const SGLFunctions& gl = glbackend::gl();
    // The frame under the block, so that key pixels keep it; OpenGL's rows run bottom first.
    std::vector<uint8_t> block(static_cast<size_t>(columns) * static_cast<size_t>(rowCount) * bytes);
    for (const GLenum store : {GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT}) {
        gl.pixelStorei(store, 1);
    }
    for (const GLenum store : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_UNPACK_ROW_LENGTH,
                               GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS}) {
        gl.pixelStorei(store, 0);
    }
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer);
    gl.readPixels(left, glY, columns, rowCount, format, type, block.data());
    gl.bindFramebuffer(GL_FRAMEBUFFER, glbackend::surface().framebuffer);
    for (int32_t row = 0; row < rowCount; ++row) {
        const uint8_t* const source = pixels + static_cast<size_t>(top - y + row) * static_cast<size_t>(pitch) +
                                      static_cast<size_t>(left - x) * static_cast<size_t>(bytes);
        uint8_t* const target = block.data() + static_cast<size_t>(rowCount - 1 - row) * columns * bytes;
        for (int32_t column = 0; column < columns; ++column) {
            const uint8_t* const pixel = source + static_cast<size_t>(column) * bytes;
            bool key = false;
            if (bitsPerPixel == 32) {
                uint32_t value = 0;
                std::memcpy(&value, pixel, 4);
                key = (value & 0x00FFFFFF) == kDrawPixelsKey32;
            } else {
                uint16_t value = 0;
                std::memcpy(&value, pixel, 2);
                key = value == kDrawPixelsKey16;
            }
            if (!key) {
                std::memcpy(target + static_cast<size_t>(column) * bytes, pixel, static_cast<size_t>(bytes));
            }
        }
    }
    glbackend::useUnitZero();
    gl.bindTexture(GL_TEXTURE_2D, frame.colour);
    gl.texSubImage2D(GL_TEXTURE_2D, 0, left, glY, columns, rowCount, format, type, block.data());
    glbackend::restoreStageZeroTexture();
}

VYX_RENDERER_EXPORTS_END

VYX_CHECK_RENDERER_EXPORT(APIDLLcreateWindow)
VYX_CHECK_RENDERER_EXPORT(APIDLLdestroyWindow)
VYX_CHECK_RENDERER_EXPORT(APIDLLselectWindow)
VYX_CHECK_RENDERER_EXPORT(APIDLLisInWindowMode)
VYX_CHECK_RENDERER_EXPORT(APIDLLlockFrameForScreenshot)
VYX_CHECK_RENDERER_EXPORT(APIDLLsetDirtyRect)
VYX_CHECK_RENDERER_EXPORT(APIDLLvideoSave)
VYX_CHECK_RENDERER_EXPORT(APIDLLvideoRestore)
VYX_CHECK_RENDERER_EXPORT(APIDLLdrawPixels)
