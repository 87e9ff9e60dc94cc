// The monotonic clock and sleeping.
#include "platform/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace plat::clock {

// Reads CLOCK_MONOTONIC and sleeps with nanosleep; millis() divides the nanosecond reading and
// keeps the low 32 bits, so intervals across the wrap need unsigned subtraction.
uint64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

uint32_t millis() {
    return static_cast<uint32_t>(monotonicNs() / 1000000ull);
}

void sleepFor(const double seconds) {
    if (seconds <= 0.0) {
        sched_yield();
        return;
    }
    timespec request{};
    request.tv_sec = static_cast<time_t>(seconds);
    request.tv_nsec = static_cast<long>((seconds - static_cast<double>(request.tv_sec)) * 1e9);
    timespec remaining{};
    // A signal ends nanosleep early with EINTR, and the loop then sleeps only the time left.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) {
        request = remaining;
    }
}

}  // namespace plat::clock
