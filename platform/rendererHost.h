#pragma once
#include <cstdint>

namespace plat {

// Where a frame is shown in a drawing area: the largest area of the frame's proportions, centred.
struct FrameArea {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

inline FrameArea fitFrame(const int32_t areaWidth, const int32_t areaHeight, const int32_t frameWidth,
                          const int32_t frameHeight) {
    FrameArea area{0, 0, areaWidth, areaHeight};
    if (static_cast<int64_t>(areaWidth) * frameHeight <= static_cast<int64_t>(areaHeight) * frameWidth) {
        area.height = static_cast<int32_t>(static_cast<int64_t>(frameHeight) * areaWidth / frameWidth);
    } else {
        area.width = static_cast<int32_t>(static_cast<int64_t>(frameWidth) * areaHeight / frameHeight);
    }
    area.width = area.width > 1 ? area.width : 1;
    area.height = area.height > 1 ? area.height : 1;
    area.x = (areaWidth - area.width) / 2;
    area.y = (areaHeight - area.height) / 2;
    return area;
}

// What a rendering back end gets in place of a window: the window's OpenGL context and display
// state. Back ends are shared libraries that never link the platform's libraries themselves; every
// operation goes through this table of virtual calls.
class RendererHost {
public:
    // Makes an OpenGL context (compatibility profile, double buffered, 24-bit depth, 8-bit
    // stencil, swap interval 0) on the window and makes it current; a context made before (or
    // shared) is made current again. False when the system offers no OpenGL for the window.
    virtual bool makeGLContext() = 0;
    // Makes the window draw with the context of another window's host (made there by
    // makeGLContext), so that both see the same textures and frame buffer objects, and makes it
    // current on this window. False when the other has no context or the system cannot share it.
    virtual bool shareGLContext(RendererHost& owner) = 0;
    // Shows the back buffer of the window's OpenGL context.
    virtual void swap() = 0;
    // The address of an OpenGL function of the current context, or null.
    virtual void* glProc(const char* name) = 0;
    // The size of the window's OpenGL drawing area in pixels.
    virtual void drawableSize(int32_t& width, int32_t& height) = 0;
    // A frame of this size was shown fitted into the drawing area (fitFrame): pointer positions
    // map between the window and the frame through it.
    virtual void frameShown(int32_t frameWidth, int32_t frameHeight) = 0;
    // Full screen covers the desktop in its own mode; the picture is scaled to it.
    virtual void setFullscreen(bool fullscreen) = 0;
    // Gives the desktop back: the window leaves full screen.
    virtual void restoreDesktop() = 0;

protected:
    ~RendererHost() = default;
};

}  // namespace plat
