// Displays and windows: modes, the OpenGL surface, sizing and presenting.
#include "platform/video.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat::video {

namespace {

// Runs SDL's video part and the program's windows, and shows frames in them. A Window starts as a
// plain SDL window that draws software frames through its surface; makeGLContext or shareGLContext
// replaces the SDL window by one made for OpenGL, and frames then go through the context. The
// Window object stays the same while its SDL handle and id change. Showing a frame records where
// it lies, and the pointer conversions use that record. The start flag and the window list are
// shared without a lock. This key ties an SDL window to its Window object.
constexpr const char* kWindowDataKey = "plat.window";

bool gStarted = false;
// The windows that exist, in the order they were made. createWindow adds to it, destroyWindow
// takes out, and shutdown empties it.
std::vector<Window*> gWindows;

SDL_Window* native(void* const handle) {
    return static_cast<SDL_Window*>(handle);
}

// SDL's offscreen driver gives an OpenGL window a drawing surface of the size it was made at, and
// keeps it when the window changes size.
bool hasFixedGLSurface() {
    const char* const driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") == 0;
}

struct Borders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// Window managers that do not report their frames count as frameless.
Borders bordersOf(SDL_Window* const window) {
    Borders borders;
    if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0) {
        // A fresh value, so that a failed query cannot leave some sides filled in.
        return Borders{};
    }
    return borders;
}

// Works for client units and for drawing pixels alike. A 640x480 frame in a 1920x1080 area becomes
// 1440x1080 at x 240, y 0. The frame's sizes must be above 0, since the fit divides by them.
Rect fitFrame(const int clientWidth, const int clientHeight, const int frameWidth, const int frameHeight) {
    const FrameArea area = plat::fitFrame(clientWidth, clientHeight, frameWidth, frameHeight);
    return Rect{area.x, area.y, area.width, area.height};
}

template <typename Function>
bool loadGL(Function& function, const char* const name) {
    // The target's own type gives the type to cast to, so a member cannot be filled with a pointer
    // of another signature.
    function = reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
    return function != nullptr;
}

}  // namespace

// The OpenGL calls that draw a software frame into a window whose picture OpenGL owns.
struct GLFrameBlit {
    decltype(&glGetIntegerv) getIntegerv = nullptr;
    decltype(&glViewport) viewport = nullptr;
    decltype(&glDisable) disable = nullptr;
    decltype(&glColorMask) colorMask = nullptr;
    decltype(&glClearColor) clearColor = nullptr;
    decltype(&glClear) clear = nullptr;
    decltype(&glPixelStorei) pixelStorei = nullptr;
    decltype(&glPixelZoom) pixelZoom = nullptr;
    decltype(&glDrawPixels) drawPixels = nullptr;
    decltype(&glPushAttrib) pushAttrib = nullptr;
    decltype(&glPopAttrib) popAttrib = nullptr;
    decltype(&glPushClientAttrib) pushClientAttrib = nullptr;
    decltype(&glPopClientAttrib) popClientAttrib = nullptr;
    PFNGLWINDOWPOS2IPROC windowPos2i = nullptr;
    // Only where the context has them.
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;

    // Needs the context to be current. The two optional functions are looked up first and their
    // results ignored; they stay null where missing and are tested before use. The rest are
    // required, and the first one missing ends the look-up with false.
    bool load() {
        loadGL(bindFramebuffer, "glBindFramebuffer");
        loadGL(bindBuffer, "glBindBuffer");
        return loadGL(getIntegerv, "glGetIntegerv") && loadGL(viewport, "glViewport") &&
               loadGL(disable, "glDisable") && loadGL(colorMask, "glColorMask") &&
               loadGL(clearColor, "glClearColor") && loadGL(clear, "glClear") &&
               loadGL(pixelStorei, "glPixelStorei") && loadGL(pixelZoom, "glPixelZoom") &&
               loadGL(drawPixels, "glDrawPixels") && loadGL(pushAttrib, "glPushAttrib") &&
               loadGL(popAttrib, "glPopAttrib") && loadGL(pushClientAttrib, "glPushClientAttrib") &&
               loadGL(popClientAttrib, "glPopClientAttrib") && loadGL(windowPos2i, "glWindowPos2i");
    }
};

// Looks at the environment without connecting to a display, so it can be asked before init.
bool hasDisplay() {
    const char* const x11 = std::getenv("DISPLAY");
    const char* const wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

bool init() {
    // May be called again and again: desktop, createWindow and showCursor call it themselves.
    // After a failure the flag stays false and the next call tries again.
    if (gStarted) {
        return true;
    }
    const char* const driver = std::getenv("SDL_VIDEODRIVER");
    // With no display and no driver chosen by the user, the dummy driver lets the program run
    // without showing anything. A driver named in the environment is left to SDL.
    if ((driver == nullptr || driver[0] == '\0') && !hasDisplay()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
    // Otherwise SDL may minimise a full-screen window as soon as it loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    gStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (gStarted) {
        // No screen saver or display power-off while the program runs.
        SDL_DisableScreenSaver();
    }
    return gStarted;
}

void shutdown() {
    if (gStarted) {
        // The windows go before the video part they belong to. destroyWindow takes the window out
        // of the list, which is what ends this loop.
        while (!gWindows.empty()) {
            destroyWindow(gWindows.back());
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gStarted = false;
    }
}

Desktop desktop() {
    Desktop result;
    if (!init()) {
        return result;
    }
    SDL_DisplayMode mode{};
    // On failure the caller gets the Desktop as it was default-made.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
        return result;
    }
    result.width = mode.w;
    result.height = mode.h;
    // Counts the storage of a pixel, not its used bits: a format with 24 colour bits in 4 bytes
    // gives 32.
    result.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8;
    return result;
}

Rect usableBounds() {
    // Also starts the video part, which is why gStarted is tested after it. Without usable bounds
    // the whole desktop at 0, 0 is returned.
    const Desktop whole = desktop();
    Rect result{0, 0, whole.width, whole.height};
    SDL_Rect bounds{};
    if (gStarted && SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        result = Rect{bounds.x, bounds.y, bounds.w, bounds.h};
    }
    return result;
}

// Takes over the SDL window, which the destructor destroys. The stored pointer is how windowFromId
// finds its way back from an SDL id.
Window::Window(void* const handle) : mNative(handle), mId(SDL_GetWindowID(native(handle))) {
    SDL_SetWindowData(native(mNative), kWindowDataKey, this);
}

Window::~Window() {
    // The surface borrows the frame's pixels, so freeing it leaves the caller's memory alone. The
    // context reference is dropped while the window still exists, and the context itself goes with
    // the last window that shares it.
    SDL_FreeSurface(static_cast<SDL_Surface*>(mSource));
    mContext.reset();
    delete mBlit;
    SDL_DestroyWindow(native(mNative));
}

void Window::show() {
    SDL_ShowWindow(native(mNative));
}

void Window::setTitle(const char* const title) {
    SDL_SetWindowTitle(native(mNative), title != nullptr ? title : "");
}

void Window::setTopmost(const bool topmost) {
    SDL_SetWindowAlwaysOnTop(native(mNative), topmost ? SDL_TRUE : SDL_FALSE);
}

void Window::setFullscreen(const bool fullscreen) {
    // SDL is asked for a real change only, so repeating the present state does nothing.
    if (fullscreen != isFullscreen()) {
        SDL_SetWindowFullscreen(native(mNative), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

bool Window::isFullscreen() const {
    return (SDL_GetWindowFlags(native(mNative)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// Resizes the window, and for an OpenGL window whose drawing surface cannot follow, makes the SDL
// window again at the new size. The window's id changes in that case.
void Window::setClientSize(const int width, const int height) {
    SDL_Window* const window = native(mNative);
    int oldWidth = 0;
    int oldHeight = 0;
    SDL_GetWindowSize(window, &oldWidth, &oldHeight);
    SDL_SetWindowSize(window, std::max(width, 1), std::max(height, 1));
    int newWidth = 0;
    int newHeight = 0;
    // Read back because the system may grant another size than the one asked for. What counts is
    // whether the size really changed.
    SDL_GetWindowSize(window, &newWidth, &newHeight);
    if (mGLContext == nullptr || (newWidth == oldWidth && newHeight == oldHeight) || !hasFixedGLSurface()) {
        return;
    }
    // The window is made again at its new size around the same context.
    SDL_Window* const replacement = native(remakeForGL());
    if (replacement == nullptr) {
        return;
    }
    // The context is passed as a second reference, so it survives while the members are replaced.
    // The loaded functions belong to the same context and are handed on as they are.
    takeGLWindow(replacement, mContext, mBlit);
    // Destroying the old window has left no context current.
    SDL_GL_MakeCurrent(replacement, mGLContext);
}

// Takes the outer corner of the window, while SDL places the client area. With borders of 4 at the
// left and 30 at the top, 100, 100 puts the client area at 104, 130. outerRect does the reverse.
void Window::setPosition(const int x, const int y) {
    const Borders borders = bordersOf(native(mNative));
    SDL_SetWindowPosition(native(mNative), x + borders.left, y + borders.top);
}

void Window::centre() {
    SDL_SetWindowPosition(native(mNative), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void Window::minimise() {
    SDL_MinimizeWindow(native(mNative));
}

void Window::raiseAndFocus() {
    SDL_RaiseWindow(native(mNative));
    // Without a window manager raising gives no keyboard focus: it is asked for.
    SDL_SetWindowInputFocus(native(mNative));
}

void Window::warpMouse(const int x, const int y) {
    SDL_WarpMouseInWindow(native(mNative), x, y);
}

Rect Window::outerRect() const {
    Rect rect;
    SDL_GetWindowPosition(native(mNative), &rect.x, &rect.y);
    SDL_GetWindowSize(native(mNative), &rect.width, &rect.height);
    const Borders borders = bordersOf(native(mNative));
    rect.x -= borders.left;
    rect.y -= borders.top;
    // A 640x480 client area with borders of 4, 4 and 4 and a top of 30 gives 648x514.
    rect.width += borders.left + borders.right;
    rect.height += borders.top + borders.bottom;
    return rect;
}

Rect Window::clientRect() const {
    Rect rect;
    SDL_GetWindowSize(native(mNative), &rect.width, &rect.height);
    return rect;
}

bool Window::presentSoftware(const uint8_t* const pixels, const int pitch, const int width, const int height,
                             const int bitsPerPixel) {
    if (bitsPerPixel != 16 && bitsPerPixel != 32) {
        return false;
    }
    // The pitch is in bytes and may exceed the row but not fall short of it: 640 pixels at 32 bits
    // need at least 2560.
    if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width * (bitsPerPixel / 8)) {
        return false;
    }
    // A window remade for OpenGL is no longer drawn through its SDL surface, so the context
    // decides the path.
    return mGLContext != nullptr ? presentThroughGL(pixels, pitch, width, height, bitsPerPixel)
                                 : presentThroughSurface(pixels, pitch, width, height, bitsPerPixel);
}

// Records the frame's size and its place in client units. clientToFrame and frameToClient work
// from this record, so it has to follow each frame shown.
void Window::placeFrame(const int clientWidth, const int clientHeight, const int width, const int height) {
    mFrameArea = fitFrame(clientWidth, clientHeight, width, height);
    mFrameWidth = width;
    mFrameHeight = height;
}

bool Window::presentThroughSurface(const uint8_t* const pixels, const int pitch, const int width, const int height,
                                   const int bitsPerPixel) {
    // Both names give the channels from the high bits down. The first has 8 bits each in a 4-byte
    // pixel whose top byte is unused.
    const Uint32 format = bitsPerPixel == 32 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
    // Asked for anew at each frame, since a change of the window's size makes the earlier surface
    // invalid.
    SDL_Surface* const target = SDL_GetWindowSurface(native(mNative));
    if (target == nullptr || target->w <= 0 || target->h <= 0) {
        return false;
    }
    // The surface over the frame is kept while the frame stays where it is.
    auto* source = static_cast<SDL_Surface*>(mSource);
    // A surface is just a header over the caller's pixels, so new contents at the same address
    // need no new one. Another address, pitch, size or format does.
    if (source == nullptr || source->pixels != pixels || source->pitch != pitch || source->w != width ||
        source->h != height || source->format->format != format) {
        SDL_FreeSurface(source);
        source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), width, height, bitsPerPixel, pitch,
                                                    format);
        // Stored before the test, so after a failure the member is null and does not point at the
        // surface freed above.
        mSource = source;
        if (source == nullptr) {
            return false;
        }
    }

    placeFrame(target->w, target->h, width, height);
    const Rect area = mFrameArea;
    // Bars appear only where the frame leaves part of the window free, and they are painted black
    // so that nothing old shows there.
    if (area.width != target->w || area.height != target->h) {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    }
    SDL_Rect destination{area.x, area.y, area.width, area.height};
    // A frame of the same size is copied as it is; another size is scaled to the area.
    const int blitted = (area.width == width && area.height == height)
                            ? SDL_BlitSurface(source, nullptr, target, &destination)
                            : SDL_BlitScaled(source, nullptr, target, &destination);
    return blitted == 0 && SDL_UpdateWindowSurface(native(mNative)) == 0;
}

// Draws the frame with the context the rendering back end uses too. It saves the state it touches,
// draws into the window's own buffer, puts the state back and swaps. The context is left current
// on this window.
bool Window::presentThroughGL(const uint8_t* const pixels, const int pitch, const int width, const int height,
                              const int bitsPerPixel) {
    const int bytesPerPixel = bitsPerPixel / 8;
    SDL_Window* const window = native(mNative);
    // OpenGL takes the row length in pixels, so the pitch must be a whole number of them: 2560
    // bytes at 4 bytes each are 640.
    if (pitch % bytesPerPixel != 0 || SDL_GL_MakeCurrent(window, mGLContext) != 0) {
        return false;
    }
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    int clientWidth = 0;
    int clientHeight = 0;
    SDL_GetWindowSize(window, &clientWidth, &clientHeight);
    if (drawableWidth <= 0 || drawableHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) {
        return false;
    }
    // Two fits, because on a high-density display the two sizes differ: an 800x600 client area may
    // have 1600x1200 pixels. Pointer positions need the first, drawing the second.
    placeFrame(clientWidth, clientHeight, width, height);
    const Rect area = fitFrame(drawableWidth, drawableHeight, width, height);

    // The back end's state stays as it was: the frame goes to the window's own buffer.
    const GLFrameBlit& gl = *mBlit;
    GLint drawFramebuffer = 0;
    GLint unpackBuffer = 0;
    if (gl.bindFramebuffer != nullptr) {
        gl.getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        // 0 is the window's own buffer. The back end may have one of its frame buffer objects
        // bound, and the frame would then land there.
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
    if (gl.bindBuffer != nullptr) {
        gl.getIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
        // With an unpack buffer bound, glDrawPixels would read the pixel pointer as an offset into
        // that buffer.
        gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    gl.pushAttrib(GL_ALL_ATTRIB_BITS);
    gl.pushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // Each of these could cut, mix or recolour the drawn pixels, and the back end may have left it
    // on.
    for (const GLenum capability : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND, GL_FOG,
                                    GL_TEXTURE_2D, GL_LIGHTING, GL_COLOR_LOGIC_OP, GL_DITHER}) {
        gl.disable(capability);
    }
    // The mask applies to the clear as well, so it is opened before that.
    gl.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.viewport(0, 0, drawableWidth, drawableHeight);
    gl.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Gives the black bars around the frame and removes what the back end drew.
    gl.clear(GL_COLOR_BUFFER_BIT);

    // With alignment 1 no padding is added to a row, so the row length below gives exactly the
    // caller's pitch.
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.pixelStorei(GL_UNPACK_ROW_LENGTH, pitch / bytesPerPixel);
    gl.pixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    gl.pixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    gl.pixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    // Row 0 of the frame is the top row: drawn downwards from the area's top edge.
    gl.pixelZoom(static_cast<float>(area.width) / static_cast<float>(width),
                 -static_cast<float>(area.height) / static_cast<float>(height));
    // Window coordinates count from the bottom. A 640x480 frame in 1920x1080 pixels has its area
    // at 240, 0, so drawing starts at 240, 1080 with zooms of 2.25 and -2.25, and row 0 covers the
    // topmost lines. glWindowPos also passes by the back end's matrices.
    gl.windowPos2i(area.x, drawableHeight - area.y);
    if (bitsPerPixel == 32) {
        gl.drawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    } else {
        gl.drawPixels(width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
    }

    gl.popClientAttrib();
    gl.popAttrib();
    // Put back explicitly, under the same tests as the saving above, so the back end finds its
    // bindings again.
    if (gl.bindBuffer != nullptr) {
        gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
    }
    if (gl.bindFramebuffer != nullptr) {
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    }
    SDL_GL_SwapWindow(window);
    return true;
}

// Makes a second SDL window for OpenGL with the title, place, size and kept flags of the present
// one, which stays untouched. The caller then either hands the result to takeGLWindow or destroys
// it; null means that none could be made.
void* Window::remakeForGL() {
    SDL_Window* const current = native(mNative);
    // SDL reads these attributes when it creates the window and the context, so they are set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // SDL gives OpenGL contexts only to windows made for OpenGL: the window is made again.
    constexpr Uint32 kKeptFlags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                                  SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SHOWN | SDL_WINDOW_HIDDEN;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(current, &x, &y);
    SDL_GetWindowSize(current, &width, &height);
    return SDL_CreateWindow(SDL_GetWindowTitle(current), x, y, width, height,
                            (SDL_GetWindowFlags(current) & kKeptFlags) | SDL_WINDOW_OPENGL);
}

// Puts the replacement in the old window's place, and destroys the old one. It ends with no
// promise of a current context, so the callers make theirs current afterwards. The old function
// table is not freed: callers pass the one already held, or the first one.
void Window::takeGLWindow(void* const replacement, std::shared_ptr<void> context, GLFrameBlit* const blit) {
    SDL_SetWindowData(native(replacement), kWindowDataKey, this);
    SDL_Window* const previous = native(mNative);
    // Read while the old window still exists.
    const bool shown = (SDL_GetWindowFlags(previous) & SDL_WINDOW_SHOWN) != 0;
    // The new window takes the focus if the old one had it, or if it was shown and no window of
    // the program had it. A focus held by another of its windows is left there.
    const bool takesFocus = SDL_GetKeyboardFocus() == previous || (SDL_GetKeyboardFocus() == nullptr && shown);
    SDL_DestroyWindow(previous);
    mNative = replacement;
    // The focus, and the pointer grab that relative mode holds on the focused window, go with the
    // window: without a window manager nobody else would give them to the new one.
    if (takesFocus) {
        SDL_RaiseWindow(native(replacement));
        SDL_SetWindowInputFocus(native(replacement));
    }
    if (SDL_GetRelativeMouseMode() == SDL_TRUE) {
        // Switched off and on again, as asking for a mode that is already on would not move the
        // grab to the new window.
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_SetRelativeMouseMode(SDL_TRUE);
    }
    // The new SDL window has a new id, and events for this window carry it from now on.
    mId = SDL_GetWindowID(native(replacement));
    mContext = std::move(context);
    mGLContext = mContext.get();
    mBlit = blit;
}

// Does its work on a second window first. Until that has a context with the needed functions the
// present window is kept, so after a failure software frames still go through its surface.
bool Window::makeGLContext() {
    if (mGLContext != nullptr) {
        return SDL_GL_MakeCurrent(native(mNative), mGLContext) == 0;
    }
    SDL_Window* const replacement = native(remakeForGL());
    if (replacement == nullptr) {
        return false;
    }
    const SDL_GLContext context = SDL_GL_CreateContext(replacement);
    auto* const blit = new GLFrameBlit;
    // Creating the context has also made it current, which load needs for its look-ups.
    if (context == nullptr || !blit->load()) {
        if (context != nullptr) {
            SDL_GL_DeleteContext(context);
        }
        delete blit;
        SDL_DestroyWindow(replacement);
        return false;
    }
    // Swaps do not wait for the display's refresh. The interval belongs to the current context, so
    // it is set while the new one is current.
    SDL_GL_SetSwapInterval(0);
    // The context lives while a window draws with it.
    takeGLWindow(replacement, std::shared_ptr<void>(context, [](void* const made) { SDL_GL_DeleteContext(made); }),
                 blit);
    // Destroying the old window releases whatever context SDL showed its surface with, and leaves
    // no context current.
    return SDL_GL_MakeCurrent(replacement, context) == 0;
}

// Lets this window draw with the very context of another one, not with a second context that
// shares objects. Both windows then hold a reference, and either may be destroyed first.
bool Window::shareGLContext(RendererHost& owner) {
    // Only a host that is a Window of this kind has a context to give; another kind makes the cast
    // null.
    const auto* const source = dynamic_cast<const Window*>(&owner);
    if (source == nullptr || source->mGLContext == nullptr) {
        return false;
    }
    if (mGLContext != nullptr) {
        // A window keeps the context it has, so this succeeds only if it is the one asked for.
        return mGLContext == source->mGLContext && SDL_GL_MakeCurrent(native(mNative), mGLContext) == 0;
    }
    SDL_Window* const replacement = native(remakeForGL());
    if (replacement == nullptr) {
        return false;
    }
    auto* const blit = new GLFrameBlit;
    if (SDL_GL_MakeCurrent(replacement, source->mGLContext) != 0 || !blit->load()) {
        delete blit;
        SDL_DestroyWindow(replacement);
        // The attempt may have moved the context to the window just destroyed, so it goes back to
        // its owner.
        SDL_GL_MakeCurrent(native(source->mNative), source->mGLContext);
        return false;
    }
    takeGLWindow(replacement, source->mContext, blit);
    return SDL_GL_MakeCurrent(replacement, mGLContext) == 0;
}

void Window::swap() {
    if (mGLContext != nullptr) {
        SDL_GL_SwapWindow(native(mNative));
    }
}

void* Window::glProc(const char* const name) {
    return mGLContext != nullptr ? SDL_GL_GetProcAddress(name) : nullptr;
}

void Window::drawableSize(int32_t& width, int32_t& height) {
    int w = 0;
    int h = 0;
    // In pixels with a context, else in the window's own units. The two can differ on a
    // high-density display.
    if (mGLContext != nullptr) {
        SDL_GL_GetDrawableSize(native(mNative), &w, &h);
    } else {
        SDL_GetWindowSize(native(mNative), &w, &h);
    }
    width = w;
    height = h;
}

void Window::frameShown(const int32_t frameWidth, const int32_t frameHeight) {
    int clientWidth = 0;
    int clientHeight = 0;
    SDL_GetWindowSize(native(mNative), &clientWidth, &clientHeight);
    // A back end that presents its own pictures reports them here, so pointer positions map as for
    // software frames. A minimised or empty size is ignored: the last record stays, and the fit
    // does not divide by 0.
    if (clientWidth > 0 && clientHeight > 0 && frameWidth > 0 && frameHeight > 0) {
        placeFrame(clientWidth, clientHeight, frameWidth, frameHeight);
    }
}

void Window::restoreDesktop() {
    setFullscreen(false);
}

void Window::clientToFrame(int& x, int& y) const {
    // Without a recorded frame the position is left as it is.
    if (mFrameWidth <= 0 || mFrameArea.width <= 0 || mFrameArea.height <= 0) {
        return;
    }
    // For a 640x480 frame shown at 240, 0 in 1440x1080, x 960 gives 720 * 640 / 1440 = 320. An x
    // of 100 lies on the left bar, gives -62 and is clamped to 0. The 64-bit product cannot
    // overflow.
    const int64_t frameX = static_cast<int64_t>(x - mFrameArea.x) * mFrameWidth / mFrameArea.width;
    const int64_t frameY = static_cast<int64_t>(y - mFrameArea.y) * mFrameHeight / mFrameArea.height;
    x = static_cast<int>(std::clamp<int64_t>(frameX, 0, mFrameWidth - 1));
    y = static_cast<int>(std::clamp<int64_t>(frameY, 0, mFrameHeight - 1));
}

// The way back from clientToFrame, apart from rounding: in that example 320 becomes 240 + 720 =
// 960. Positions outside the frame are not clamped.
void Window::frameToClient(int& x, int& y) const {
    if (mFrameWidth <= 0 || mFrameHeight <= 0) {
        return;
    }
    x = mFrameArea.x + static_cast<int>(static_cast<int64_t>(x) * mFrameArea.width / mFrameWidth);
    y = mFrameArea.y + static_cast<int>(static_cast<int64_t>(y) * mFrameArea.height / mFrameHeight);
}

Window* createWindow(const WindowOptions& options) {
    if (!init()) {
        return nullptr;
    }
    // Made without the OpenGL flag, so a window starts on the surface path; makeGLContext makes it
    // again when a back end needs more.
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options.borderless) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (options.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (options.topmost) {
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    SDL_Window* const created = SDL_CreateWindow(options.title != nullptr ? options.title : "", options.x, options.y,
                                                 std::max(options.width, 1), std::max(options.height, 1), flags);
    if (created == nullptr) {
        return nullptr;
    }
    // Owned by the list from here on. The caller gives it back through destroyWindow, or shutdown
    // destroys it.
    Window* const window = new Window(created);
    gWindows.push_back(window);
    return window;
}

void destroyWindow(Window* const window) {
    if (window == nullptr) {
        return;
    }
    // Taken out before it is deleted, so the list holds no pointer to a window that is gone.
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), window), gWindows.end());
    delete window;
}

Window* windowFromId(const uint32_t id) {
    // Queued events can name a window that has been replaced or destroyed. Such an id is unknown
    // to SDL and gives null, as does an SDL window without a Window object.
    if (!gStarted || id == 0) {
        return nullptr;
    }
    SDL_Window* const window = SDL_GetWindowFromID(id);
    return window != nullptr ? static_cast<Window*>(SDL_GetWindowData(window, kWindowDataKey)) : nullptr;
}

Window* takeInvalidatedWindow() {
    for (Window* const window : gWindows) {
        // Hands out one marked window per call, oldest first, and clears its mark. Calling until
        // null comes back visits each marked window once.
        if (window->mInvalid) {
            window->mInvalid = false;
            return window;
        }
    }
    return nullptr;
}

void showCursor(const bool show) {
    // The cursor belongs to the video part, so that is started first; if it cannot start, the call
    // does nothing.
    if (init()) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

}  // namespace plat::video
