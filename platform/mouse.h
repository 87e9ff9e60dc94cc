#pragma once
#include <cstdint>

// The mouse as a device of relative motion.
namespace plat::mouse {

// The motion since the last call, in device counts; false when no mouse device is available
// (no video subsystem).
bool readRelative(int32_t& dx, int32_t& dy);

}  // namespace plat::mouse
