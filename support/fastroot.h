#pragma once
#include <bit>
#include <cstdint>

// Approximate roots on a positive float's bit pattern, for the length normalisations of model,
// render-packet and cloth loops: the root is within 6.1 per cent, the inverse root within 8.9,
// and both are exact for powers of four.
constexpr uint32_t kFastRootOne = std::bit_cast<uint32_t>(1.0f);  // 0x3F800000
constexpr uint32_t kFastRootHalf = kFastRootOne >> 1;              // 0x1FC00000
constexpr uint32_t kFastRootMagic = kFastRootOne + kFastRootHalf;  // 0x5F400000

inline float approximateSquareRoot(const float x) {
    return std::bit_cast<float>((std::bit_cast<uint32_t>(x) >> 1) + kFastRootHalf);
}

inline float approximateInverseSquareRoot(const float x) {
    return std::bit_cast<float>(kFastRootMagic - (std::bit_cast<uint32_t>(x) >> 1));
}
