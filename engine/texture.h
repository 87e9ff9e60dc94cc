#pragma once
#include "wincore/rendererApi.h"

#include <cstddef>
#include <cstdint>

class CImageFile;
class CInStream;

// A texture named by a reference: the name, and the cache slot last found for it.
struct STextureRef {
    int32_t tag;        // 13 in every reference the program builds; never read here
    int32_t index;      // 0 = not yet resolved, -1 = released by freeTexture
    char name[64];      // empty = no texture
};
static_assert(sizeof(STextureRef) == 72);
static_assert(offsetof(STextureRef, name) == 8);

constexpr int32_t kTextureRefTag = 13;
constexpr int32_t kTextureNameSize = 64;
constexpr int32_t kTextureStages = 5;
constexpr int32_t kTexFileVersion = 2;
// Largest width or height of a texture, in any form.
constexpr int32_t kMaxTextureSize = 2048;
// The tag of texture chunks in packages ("1tex").
constexpr uint32_t kTexturePackageTag = 0x31746578;

// The software rasteriser's texture state, set at each selection on stage 0 without hardware.
struct SSoftwareTexture {
    const uint8_t* texels;
    const uint8_t* opacity;
    const uint8_t* palette;
    int32_t trueColour;
    uint32_t palette32[256];
    uint16_t palette16[256];
    int32_t uShift;
    int32_t vShift;
    uint32_t uMask;
    uint32_t vMask;
    // Nonzero when every texel is 0xFFFFFFFF (opaque white): the texture draws as none.
    int32_t opaqueWhite;
};
extern SSoftwareTexture gSoftwareTexture;

// Size of the texture last selected.
extern int32_t gCurrentTextureWidth;
extern int32_t gCurrentTextureHeight;
extern int32_t gMultiTextureBlendMode;
extern int32_t renderingToTexture;
extern int32_t renderingCubeMap;

// The cache.
void initTextureCache(int32_t entryCount);
void killTextureCache();
void resetTextureCache();
void purgeTextureCache();
void reloadTexturesToCard();
void selectTexture(STextureRef* ref, int32_t stage);
void deselectTexture(int32_t stage);
void freeTexture(STextureRef* ref);
bool isTextureCached(STextureRef* ref);
// Takes ownership of the buffers, which must come from malloc.
void setMemoryTexture8(STextureRef* ref, int32_t size, uint8_t* pixels, uint8_t* palette, uint8_t* opacity);
void setMemoryTexture32(STextureRef* ref, int32_t size, uint8_t* pixels, bool hasAlpha);
void makeCheckerTexture(STextureRef* ref);
void refreshTexture(STextureRef* ref);
STextureRef* getStageTexture(int32_t stage);
void findFirstCachedTexture(STextureRef* iterator);
void findNextCachedTexture(STextureRef* iterator);
void reportTextureMemory(char* buffer, size_t size);
uint32_t packColor16(int32_t r, int32_t g, int32_t b);

// Entry access for the tools and tests: the entry of an index, null outside the cache.
STextureEntry* getTextureEntry(int32_t index);
int32_t findTextureEntry(STextureRef* ref);
int32_t allocTextureEntry();
int32_t getTextureCacheCount();

// Back-end pass-throughs; each does nothing when the back end lacks the export.
void setMultiTextureBlend(int32_t mode);
void setTextureClamp(int32_t a, int32_t b, int32_t c);
void beginRenderToTexture(int32_t target);
void endRenderToTexture();
void selectRenderTexture(int32_t target);
void copyBackBufferToRenderTexture(int32_t target);
void beginCubeMapRender(int32_t a, int32_t b);
void endCubeMapRender();
void selectCubeTexture(int32_t a, int32_t b);

// Optimized ".tex" textures.
bool loadOptimizedTexture(STextureEntry* entry, const char* name, CInStream* in);
bool loadTexFile(STextureEntry* entry, const char* name);
// The five words after the version, into header[0..4].
bool readTexHeader(int32_t header[5], CInStream* in);
bool loadTextureFromPackage(const char* name, CInStream* in);
int packageHandler_tex(uint32_t tag, const char* name, CInStream* stream);
void cacheTextureAtFullSize(STextureRef* ref, const char* fileName);
bool isValidTextureImage(const CImageFile& image);
bool checkTextureDimensions(int32_t width, int32_t height, char* message, size_t messageSize);
