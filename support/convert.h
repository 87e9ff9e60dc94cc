#pragma once
#include <cmath>
#include <cstdint>

// Float to integer conversions that stay defined for every input: the value is truncated toward
// zero and held inside the int32 range; not-a-number gives 0.
inline int32_t truncateToInt32(const double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// A colour channel of 0..1 as a byte: times 255, truncated, held in 0..255 (not-a-number is 0).
inline uint32_t unitToByte(const float value) {
    const int32_t byte = truncateToInt32(static_cast<double>(value * 255.0f));
    return static_cast<uint32_t>(byte < 0 ? 0 : (byte > 255 ? 255 : byte));
}
