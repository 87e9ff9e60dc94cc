#pragma once
#include <cstdint>
#include <string>

// Optimized ".tex" textures built in memory: the version word, type, width, height, flags and the
// levels below the top one (little-endian), then the palette (768 bytes; types 1, 2 and 8, with
// 256 alpha bytes after it for type 8) and the texels of every level, top level first (type 2
// follows them with as many opacity bytes, type 3 has four bytes a texel). Texel i of the chain
// is (i & 255) in every byte; any header values are written as given.
namespace texwriter {

constexpr int32_t kTexVersion = 2;

std::string texFile(int32_t type, int32_t width, int32_t height, uint32_t flags, int32_t mipLevels,
                    int32_t version = kTexVersion);

}  // namespace texwriter
