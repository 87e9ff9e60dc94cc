#pragma once
#include <cstdint>

// The position a stream seek asks for: offset from the start (whence 0), from the current position
// (1) or from the end (2), in 64 bits so that no sum overflows before the stream checks its range.
inline int64_t seekTarget(const int32_t offset, const int32_t whence, const int64_t position, const int64_t end) {
    int64_t target = offset;
    if (whence == 1) {
        target += position;
    } else if (whence == 2) {
        target += end;
    }
    return target;
}
