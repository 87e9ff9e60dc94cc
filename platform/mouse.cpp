// The mouse as a device of relative motion.
#include "platform/mouse.h"

#include <SDL.h>

namespace plat::mouse {

namespace {

// Motion gathered by addMotion until readRelative takes it. The sums are 64 bits wide so that many
// events between two reads do not overflow.
int64_t gMotionX = 0;
int64_t gMotionY = 0;
bool gRelativeMode = false;

// Clamps to the int32_t range and empties the sum; motion beyond the limit is dropped, not carried
// over.
int32_t takeSum(int64_t& sum) {
    const int64_t value = sum < INT32_MIN ? INT32_MIN : (sum > INT32_MAX ? INT32_MAX : sum);
    sum = 0;
    return static_cast<int32_t>(value);
}

}  // namespace

bool readRelative(int32_t& dx, int32_t& dy) {
    dx = 0;
    dy = 0;
    // Returns before the sums are touched, so pending motion is kept.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    dx = takeSum(gMotionX);
    dy = takeSum(gMotionY);
    return true;
}

void addMotion(const int32_t dx, const int32_t dy) {
    gMotionX += dx;
    gMotionY += dy;
}

bool setRelativeMode(const bool on) {
    gRelativeMode = on;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
}

bool relativeMode() {
    return gRelativeMode;
}

}  // namespace plat::mouse
