#include "platform/video.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat::video {

namespace {

constexpr const char* kWindowDataKey = "plat.window";

bool gStarted = false;
std::vector<Window*> gWindows;

SDL_Window* native(void* const handle) {
    return static_cast<SDL_Window*>(handle);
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
        return Borders{};
    }
    return borders;
}

// The largest area of the frame's proportions that fits the client area, centred.
Rect fitFrame(const int clientWidth, const int clientHeight, const int frameWidth, const int frameHeight) {
    Rect area;
    if (static_cast<int64_t>(clientWidth) * frameHeight <= static_cast<int64_t>(clientHeight) * frameWidth) {
        area.width = clientWidth;
        area.height = static_cast<int>(static_cast<int64_t>(frameHeight) * clientWidth / frameWidth);
    } else {
        area.height = clientHeight;
        area.width = static_cast<int>(static_cast<int64_t>(frameWidth) * clientHeight / frameHeight);
    }
    area.width = std::max(area.width, 1);
    area.height = std::max(area.height, 1);
    area.x = (clientWidth - area.width) / 2;
    area.y = (clientHeight - area.height) / 2;
    return area;
}

}  // namespace

bool hasDisplay() {
    const char* const x11 = std::getenv("DISPLAY");
    const char* const wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

bool init() {
    if (gStarted) {
        return true;
    }
    const char* const driver = std::getenv("SDL_VIDEODRIVER");
    if ((driver == nullptr || driver[0] == '\0') && !hasDisplay()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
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
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
        return result;
    }
    result.width = mode.w;
    result.height = mode.h;
    result.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8;
    return result;
}

Rect usableBounds() {
    const Desktop whole = desktop();
    Rect result{0, 0, whole.width, whole.height};
    SDL_Rect bounds{};
    if (gStarted && SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        result = Rect{bounds.x, bounds.y, bounds.w, bounds.h};
    }
    return result;
}

Window::Window(void* const handle) : mNative(handle), mId(SDL_GetWindowID(native(handle))) {
    SDL_SetWindowData(native(mNative), kWindowDataKey, this);
}

Window::~Window() {
    SDL_FreeSurface(static_cast<SDL_Surface*>(mSource));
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
    if (fullscreen != isFullscreen()) {
        SDL_SetWindowFullscreen(native(mNative), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

bool Window::isFullscreen() const {
    return (SDL_GetWindowFlags(native(mNative)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::setClientSize(const int width, const int height) {
    SDL_SetWindowSize(native(mNative), std::max(width, 1), std::max(height, 1));
}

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
    Uint32 format = 0;
    if (bitsPerPixel == 32) {
        format = SDL_PIXELFORMAT_RGB888;
    } else if (bitsPerPixel == 16) {
        format = SDL_PIXELFORMAT_RGB565;
    } else {
        return false;
    }
    if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width * (bitsPerPixel / 8)) {
        return false;
    }
    SDL_Surface* const target = SDL_GetWindowSurface(native(mNative));
    if (target == nullptr || target->w <= 0 || target->h <= 0) {
        return false;
    }
    // The surface over the frame is kept while the frame stays where it is.
    auto* source = static_cast<SDL_Surface*>(mSource);
    if (source == nullptr || source->pixels != pixels || source->pitch != pitch || source->w != width ||
        source->h != height || source->format->format != format) {
        SDL_FreeSurface(source);
        source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), width, height, bitsPerPixel, pitch,
                                                    format);
        mSource = source;
        if (source == nullptr) {
            return false;
        }
    }

    const Rect area = fitFrame(target->w, target->h, width, height);
    if (area.width != target->w || area.height != target->h) {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    }
    SDL_Rect destination{area.x, area.y, area.width, area.height};
    const int blitted = (area.width == width && area.height == height)
                            ? SDL_BlitSurface(source, nullptr, target, &destination)
                            : SDL_BlitScaled(source, nullptr, target, &destination);
    mFrameArea = area;
    mFrameWidth = width;
    mFrameHeight = height;
    return blitted == 0 && SDL_UpdateWindowSurface(native(mNative)) == 0;
}

void Window::clientToFrame(int& x, int& y) const {
    if (mFrameWidth <= 0 || mFrameArea.width <= 0 || mFrameArea.height <= 0) {
        return;
    }
    const int64_t frameX = static_cast<int64_t>(x - mFrameArea.x) * mFrameWidth / mFrameArea.width;
    const int64_t frameY = static_cast<int64_t>(y - mFrameArea.y) * mFrameHeight / mFrameArea.height;
    x = static_cast<int>(std::clamp<int64_t>(frameX, 0, mFrameWidth - 1));
    y = static_cast<int>(std::clamp<int64_t>(frameY, 0, mFrameHeight - 1));
}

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
    Window* const window = new Window(created);
    gWindows.push_back(window);
    return window;
}

void destroyWindow(Window* const window) {
    if (window == nullptr) {
        return;
    }
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), window), gWindows.end());
    delete window;
}

Window* windowFromId(const uint32_t id) {
    if (!gStarted || id == 0) {
        return nullptr;
    }
    SDL_Window* const window = SDL_GetWindowFromID(id);
    return window != nullptr ? static_cast<Window*>(SDL_GetWindowData(window, kWindowDataKey)) : nullptr;
}

Window* takeInvalidatedWindow() {
    for (Window* const window : gWindows) {
        if (window->mInvalid) {
            window->mInvalid = false;
            return window;
        }
    }
    return nullptr;
}

void showCursor(const bool show) {
    if (init()) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

}  // namespace plat::video
