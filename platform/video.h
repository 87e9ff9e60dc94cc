#pragma once
#include "platform/rendererHost.h"

#include <cstdint>
#include <memory>

namespace plat::video {

// True when the environment names an X11 or Wayland display.
bool hasDisplay();

// Starts the display side of the platform once. Without a display (no DISPLAY or
// WAYLAND_DISPLAY) and without SDL_VIDEODRIVER set, the dummy driver is chosen.
bool init();
void shutdown();

struct Desktop {
    int width = 640;
    int height = 480;
    int bitsPerPixel = 32;
};
// The desktop's mode; 640 by 480 at 32 bits when no display answers.
Desktop desktop();

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// The part of the desktop that windows may use (without panels and task bars).
Rect usableBounds();

struct WindowOptions {
    const char* title = "";
    int x = 0;
    int y = 0;
    int width = 640;   // client area
    int height = 480;
    bool borderless = false;
    bool resizable = false;
    bool topmost = false;
};

struct GLFrameBlit;

// A top-level window of the program. The picture is either a software frame presented through
// the window's surface, or drawn by a rendering back end through the window's OpenGL context;
// once that context exists, software frames are drawn through it as well.
class Window final : public RendererHost {
public:
    explicit Window(void* native);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The identifier events carry for this window (never 0).
    uint32_t id() const { return mId; }

    void show();
    void setTitle(const char* title);
    void setTopmost(bool topmost);
    // Full screen covers the desktop in its own mode; the frame is scaled to it.
    void setFullscreen(bool fullscreen) override;
    bool isFullscreen() const;
    void setClientSize(int width, int height);
    void setPosition(int x, int y);
    // Centres the window in the usable part of the desktop.
    void centre();
    void minimise();
    void raiseAndFocus();
    void warpMouse(int x, int y);

    // The window with its frame, in desktop coordinates.
    Rect outerRect() const;
    // The client area's size (x and y are 0).
    Rect clientRect() const;

    // Shows a software frame of 16 (5-6-5) or 32 (0x00RRGGBB) bits per pixel, rows `pitch` bytes
    // apart, scaled to the client area with its proportions kept. False for any other depth or
    // when the window has no surface.
    bool presentSoftware(const uint8_t* pixels, int pitch, int width, int height, int bitsPerPixel);
    // Maps a frame point onto the client area (the inverse of clientToFrame).
    void frameToClient(int& x, int& y) const;
    // Asks for a repaint: the next events::pump reports Expose for this window once.
    void invalidate() { mInvalid = true; }
    // Maps a client-area point onto the last presented frame (unchanged before the first frame).
    void clientToFrame(int& x, int& y) const;

    // The window as a rendering back end sees it.
    RendererHost* rendererHost() { return this; }
    // The first context re-creates the window as an OpenGL window (same place, size and state);
    // the window keeps its identity for the program, its id() changes.
    bool makeGLContext() override;
    // Another window's context drawing into this window (re-created as an OpenGL window too).
    bool shareGLContext(RendererHost& owner) override;
    bool hasGLContext() const { return mGLContext != nullptr; }
    void swap() override;
    void* glProc(const char* name) override;
    void drawableSize(int32_t& width, int32_t& height) override;
    void frameShown(int32_t frameWidth, int32_t frameHeight) override;
    void restoreDesktop() override;

private:
    friend Window* takeInvalidatedWindow();

    // Fits the frame into the client area and remembers where it went.
    void placeFrame(int clientWidth, int clientHeight, int width, int height);
    bool presentThroughSurface(const uint8_t* pixels, int pitch, int width, int height, int bitsPerPixel);
    bool presentThroughGL(const uint8_t* pixels, int pitch, int width, int height, int bitsPerPixel);
    // A window like this one made for OpenGL, or null.
    void* remakeForGL();
    // The OpenGL window replaces this one's native window, with its context and blitter.
    void takeGLWindow(void* replacement, std::shared_ptr<void> context, GLFrameBlit* blit);

    void* mNative;
    void* mGLContext = nullptr;
    std::shared_ptr<void> mContext;  // owns mGLContext, shared by the windows drawing with it
    GLFrameBlit* mBlit = nullptr;
    uint32_t mId;
    bool mInvalid = false;
    void* mSource = nullptr;  // a surface over the last presented frame's pixels
    Rect mFrameArea;            // where the last frame went in the client area
    int mFrameWidth = 0;
    int mFrameHeight = 0;
};

// Creates a shown window; null when the system refuses.
Window* createWindow(const WindowOptions& options);
void destroyWindow(Window* window);
// The live window with this identifier, or null.
Window* windowFromId(uint32_t id);
// A window with a pending repaint request (taking it), or null when none is left.
Window* takeInvalidatedWindow();

// Shows or hides the mouse pointer over every window of the program.
void showCursor(bool show);

}  // namespace plat::video
