#pragma once
#include <cstdint>

// Little-endian fixed-width values in byte buffers, as files and archives store them.

inline uint32_t readLE32(const uint8_t* const p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t readLE32Signed(const uint8_t* const p) {
    return static_cast<int32_t>(readLE32(p));
}

inline void writeLE32(uint8_t* const p, const uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}
