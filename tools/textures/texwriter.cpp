// Optimised texture files built in memory.
#include "tools/textures/texwriter.h"

namespace texwriter {

namespace {

// Builds a texture file as a byte string: six little-endian header words, a palette for some
// types, then a counting byte pattern as long as the mip chain needs. The header takes its values
// unchecked, while type, sizes and level count decide how much data follows.
void appendLE32(std::string& out, const uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) {
        out += static_cast<char>(value >> (8 * i));
    }
}

}  // namespace

std::string texFile(const int32_t type, const int32_t width, const int32_t height, const uint32_t flags,
                    const int32_t mipLevels, const int32_t version) {
    std::string out;
    for (const int32_t word : {version, type, width, height}) {
        appendLE32(out, static_cast<uint32_t>(word));
    }
    appendLE32(out, flags);
    appendLE32(out, static_cast<uint32_t>(mipLevels));
    if (type == 1 || type == 2 || type == 8) {
        for (int32_t i = 0; i < 768; ++i) {
            out += static_cast<char>(i / 3);
        }
        if (type == 8) {
            for (int32_t i = 0; i < 256; ++i) {
                out += static_cast<char>(255 - i);
            }
        }
    }
    int64_t texels = 0;
    // The top level is not counted in mipLevels, hence <=: 4 x 4 with 2 levels gives 16 + 4 + 1 =
    // 21 texels. Stopping at 31 keeps the shift within the width of an int32_t.
    for (int32_t level = 0; level <= mipLevels && level < 31; ++level) {
        texels += static_cast<int64_t>(width >> level) * (height >> level);
    }
    const int64_t bytes = type == 3 ? texels * 4 : (type == 2 ? texels * 2 : texels);
    for (int64_t i = 0; i < bytes; ++i) {
        out += static_cast<char>(i & 255);
    }
    return out;
}

}  // namespace texwriter
