#include "platform/video.h"

#include <SDL.h>

#include <cstdlib>

namespace plat::video {

namespace {

bool gStarted = false;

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
    return gStarted;
}

void shutdown() {
    if (gStarted) {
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

}  // namespace plat::video
