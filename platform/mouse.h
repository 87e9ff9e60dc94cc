#pragma once
#include <cstdint>

// The mouse as a device of relative motion.
namespace plat::mouse {

// The motion since the last call, in device counts; false when no mouse device is available
// (no video subsystem). The motion is what the mouse reported through events::pump.
bool readRelative(int32_t& dx, int32_t& dy);

// Adds motion that a mouse event reported (called by events::pump).
void addMotion(int32_t dx, int32_t dy);

// Relative mode holds and hides the pointer, so that motion goes on past the screen's edges.
// The request is remembered whether or not the system can take it (a system without a display
// cannot); false when it could not.
bool setRelativeMode(bool on);
// The mode last asked for.
bool relativeMode();

}  // namespace plat::mouse
