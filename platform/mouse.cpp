#include "platform/mouse.h"

#include <SDL.h>

namespace plat::mouse {

bool readRelative(int32_t& dx, int32_t& dy) {
    dx = 0;
    dy = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    int x = 0;
    int y = 0;
    SDL_GetRelativeMouseState(&x, &y);
    dx = x;
    dy = y;
    return true;
}

}  // namespace plat::mouse
