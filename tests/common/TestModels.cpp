// Textures of one colour or of given texels put into the texture cache for test models.
#include "TestModels.h"

#include "engine/texture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Fills a heap buffer with square 32-bit texels and hands it to the texture cache under a name,
// cut to fit the reference's name field. The buffer is not freed here after the hand-over. The
// last argument tells whether some texel has an alpha byte below 0xFF.
void addColourTexture(const std::string& name, const uint32_t colour, const int32_t size) {
    STextureRef ref{kTextureRefTag, 0, {}};
    std::snprintf(ref.name, sizeof(ref.name), "%s", name.c_str());
    const size_t count = static_cast<size_t>(size) * static_cast<size_t>(size);
    uint32_t* const pixels = static_cast<uint32_t*>(std::malloc(count * 4));
    for (size_t i = 0; i < count; ++i) {
        pixels[i] = colour;
    }
    setMemoryTexture32(&ref, size, reinterpret_cast<uint8_t*>(pixels), (colour >> 24) != 0xFF);
}

void addTexelTexture(const std::string& name, const std::vector<uint32_t>& texels, const int32_t size) {
    STextureRef ref{kTextureRefTag, 0, {}};
    std::snprintf(ref.name, sizeof(ref.name), "%s", name.c_str());
    const size_t count = static_cast<size_t>(size) * static_cast<size_t>(size);
    uint32_t* const pixels = static_cast<uint32_t*>(std::malloc(count * 4));
    bool opaque = true;
    for (size_t i = 0; i < count; ++i) {
        // Too short a list is filled up with opaque black: two texels at size 2 leave the last two
        // 0xFF000000. Surplus texels are ignored.
        pixels[i] = i < texels.size() ? texels[i] : 0xFF000000u;
        opaque = opaque && (pixels[i] >> 24) == 0xFF;
    }
    setMemoryTexture32(&ref, size, reinterpret_cast<uint8_t*>(pixels), !opaque);
}
