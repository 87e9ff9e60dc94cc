#pragma once
#include <cstdint>

namespace plat::clock {

// Nanoseconds of a clock that never goes back.
uint64_t monotonicNs();
// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t millis();
// Sleeps for the given seconds; zero or less yields the processor.
void sleepFor(double seconds);

}  // namespace plat::clock
