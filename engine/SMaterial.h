#pragma once
#include "engine/texture.h"

#include <cstddef>
#include <cstdint>

class CInStream;

constexpr int32_t kMaterialVersion = 3;
constexpr int32_t kMaterialBinarySize = 248;

// The surface of a mesh: light constants for the back end, drawing marks and three textures.
// Files store it as its 248-byte little-endian image.
struct SMaterial {
    float lightConstants[3];
    int32_t transparentPass;   // drawn in a model's second, transparent pass
    int32_t alphaBlend;        // blended by the blend-aware draw; enables the surface effects
    int32_t reserved;
    int32_t shadingMode;
    STextureRef baseTexture;
    STextureRef bumpTexture;
    STextureRef glossTexture;
    int32_t clampFlags;

    SMaterial();
    void clear();
    // The text form; every field it lacks is zero. Format errors are fatal.
    void load(CInStream* in);
    // The binary image; a short read is fatal.
    void readBinary(CInStream* in);
    bool operator==(const SMaterial& other) const;
    void cacheTextures();
    void apply();
    void applyBumped();
};
static_assert(sizeof(SMaterial) == kMaterialBinarySize);
static_assert(offsetof(SMaterial, baseTexture) == 28 && offsetof(SMaterial, bumpTexture) == 100 &&
              offsetof(SMaterial, glossTexture) == 172 && offsetof(SMaterial, clampFlags) == 244);
