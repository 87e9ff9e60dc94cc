#pragma once
#include "engine/vertexFormats.h"

#include <cstddef>
#include <cstdint>

// The interface between the program and a rendering back-end library: the records both sides
// read, and the type of every export. The program binds the exports by name; a back end exports
// them with C linkage. Integers are fixed-width; pointers and handles are pointer-sized on both
// sides.

namespace plat {
class RendererHost;
}

// Other records of the 3D layer that the back end reads; their layouts belong to the 3D layer.
struct SWorkVertex;
struct SMatrixStackEntry;
struct SXform;

// What APIDLLinit is given: where the back end writes the pixel format of its frame, the AGP
// flag it is handed, and one word it may fill that the program never reads.
struct SRendererInitRecord {
    int32_t* redShift;
    int32_t* redScale;
    int32_t* redLoss;
    int32_t* greenShift;
    int32_t* greenScale;
    int32_t* greenLoss;
    int32_t* blueShift;
    int32_t* blueScale;
    int32_t* blueLoss;
    int32_t* useAGPFlag;
    int32_t* backEndWord;
};
static_assert(sizeof(SRendererInitRecord) == 11 * sizeof(void*));
static_assert(offsetof(SRendererInitRecord, useAGPFlag) == 9 * sizeof(void*));
static_assert(offsetof(SRendererInitRecord, backEndWord) == 10 * sizeof(void*));

// Texture formats of STextureEntry::type.
constexpr int32_t kTextureTypeEmpty = 0;
constexpr int32_t kTextureTypePaletted = 1;     // 8-bit texels, 768-byte palette of r, g, b
constexpr int32_t kTextureTypeOpacityMap = 2;   // 8-bit texels and a byte of opacity per texel
constexpr int32_t kTextureTypeTrueColour = 3;   // 32-bit texels 0xAARRGGBB
constexpr int32_t kTextureTypePalette32 = 8;    // 8-bit texels, palette followed by 256 alpha bytes
// STextureEntry::flags: a 32-bit image whose alpha is 255 everywhere.
constexpr uint32_t kTextureFlagIgnoreAlpha = 4;

// One entry of the texture cache. The back end reads it when it allocates and uploads a card
// texture. Texels of all levels follow each other, top level first, level l being
// (width >> l) x (height >> l).
struct STextureEntry {
    int32_t type;
    int32_t width;
    int32_t height;
    uint32_t flags;
    int32_t mipLevels;        // levels below the top level
    int32_t padding0;         // keeps the pointers on their natural boundary
    uint8_t* pixels;
    uint8_t* opacity;         // type 2 only
    uint8_t* palette;         // types 1, 2, 8
    char name[64];
    int32_t lastUse;
    int32_t padding1;
    uintptr_t cardTexture;    // the back end's handle; 0 = none
    int32_t reserved;
    int32_t lastFrame;
    int32_t lastStage;
    int32_t padding2;
};
static_assert(offsetof(STextureEntry, mipLevels) == 16);
static_assert(offsetof(STextureEntry, pixels) == 24);
static_assert(offsetof(STextureEntry, opacity) == 32);
static_assert(offsetof(STextureEntry, palette) == 40);
static_assert(offsetof(STextureEntry, name) == 48);
static_assert(offsetof(STextureEntry, lastUse) == 112);
static_assert(offsetof(STextureEntry, cardTexture) == 120);
static_assert(offsetof(STextureEntry, lastStage) == 136);
static_assert(sizeof(STextureEntry) == 144);

// The key colour of APIDLLdrawPixels: magenta at 32 bits (0x00RRGGBB) and at 16 (5-6-5).
constexpr uint32_t kDrawPixelsKey32 = 0x00FF00FF;
constexpr uint16_t kDrawPixelsKey16 = 0xF81F;

// APIDLLclear flags.
constexpr int32_t kRendererClearColour = 1;
constexpr int32_t kRendererClearDepth = 2;

// The card list holds at most this many cards.
constexpr int32_t kMaxRendererCards = 16;

// The exports. Results are nonzero for success where the program relies on them.
using APIDLLinitProc = int32_t(plat::RendererHost* window, SRendererInitRecord* record);
using APIDLLkillProc = void();
using APIDLLtoggleProc = int32_t();
using APIDLLisInWindowModeProc = int32_t(int32_t value);
using APIDLLlockFrameForScreenshotProc = int32_t();
using APIDLLsetDirtyRectProc = void(int32_t left, int32_t top, int32_t right, int32_t bottom);
using APIDLLsetWindowModeProc = void(int32_t windowModeFlag);
// Returns the back end's window for a window of the program.
using APIDLLcreateWindowProc = void*(int32_t width, int32_t height, int32_t bitsPerPixel, uint8_t** rows,
                                     plat::RendererHost* window);
using APIDLLdestroyWindowProc = void(void* backEndWindow);
// Nonzero when the window (null: the main window) is selected for drawing.
using APIDLLselectWindowProc = int32_t(void* backEndWindow, uint8_t** rows);
// rows: the program's frame-row table; the back end points it into its back buffer while locked.
using APIDLLsetVideoMode2Proc = int32_t(int32_t width, int32_t height, int32_t bitsPerPixel, uint8_t** rows,
                                        void* backEndWindow);
using APIDLLrestoreVideoModeProc = void();
using APIDLLbeginSceneProc = void();
using APIDLLendSceneProc = void();
using APIDLLlockFrameProc = int32_t();
using APIDLLunlockFrameProc = int32_t(int32_t flag);
// Returns the card texture's handle, 0 when the card has no room.
using APIDLLallocateTextureProc = uintptr_t(STextureEntry* entry);
using APIDLLselectTextureProc = void(uintptr_t texture, int32_t stage);
using APIDLLuploadTextureProc = void(uintptr_t texture, STextureEntry* entry);
using APIDLLfreeTextureProc = void(uintptr_t texture);
// colour: 0x00RRGGBB or 0xAARRGGBB.
using APIDLLclearProc = void(int32_t flags, uint32_t colour);
using APIDLLsetColorTable16Proc = void(const uint8_t* palette, const uint16_t* paletteTo16);
using APIDLLselectCardProc = void(int32_t card);
// Fills the card count, the card names (text in nameBuffer, one pointer per card in names) and two
// tables of the back end's own layout; every buffer comes with its capacity.
using APIDLLbuildCardListProc = int32_t(int32_t* cardCount, char* nameBuffer, int32_t nameBufferBytes,
                                        const char** names, int32_t nameCapacity, void* table3, int32_t table3Bytes,
                                        void* table4, int32_t table4Bytes);
using APIDLLgetTextureInfoProc = int32_t(int32_t value);

using APIDLLsetViewportProc = void(float left, float top, float right, float bottom, float nearDepth, float farDepth);
using APIDLLsetLightConstantsProc = void(float constant1, float constant2, float constant3, float alpha);
using APIDLLsetLightVectorProc = void(const float* direction, float intensity, int32_t light);
using APIDLLsetAmbientLightProc = void(float level);
using APIDLLsetAmbientLightColorProc = void(float red, float green, float blue);
using APIDLLsetLightColorProc = void(float red, float green, float blue, int32_t light);
using APIDLLsetTransformProc = void(const SMatrixStackEntry* entry, float projX, float projY);
// matrix: 4 x 4 floats, row-major.
using APIDLLsetTransformW2LProc = void(const float* objectToLight, float a, float b);
using APIDLLsetTransformO2WProc = void(const float* objectToWorld);
using APIDLLpolyListProc = void(const SVertex* vertices, int32_t count, const uint16_t* indices, int32_t triangles,
                                int32_t flags);
using APIDLLpolyListBasisProc = void(const SVertexBasis* vertices, int32_t count, const uint16_t* indices,
                                     int32_t triangles, int32_t flags);
// Nonzero when drawn; 0 asks the program to skin in software.
using APIDLLpolyListBoneProc = int32_t(const SVertexBone* vertices, int32_t count, const uint16_t* indices,
                                       int32_t triangles, const SXform* bones, int32_t boneCount, int32_t flags);
using APIDLLpolyListD3DLProc = void(const SVertexD3DL* vertices, int32_t count, const uint16_t* indices,
                                    int32_t triangles, int32_t flags);
using APIDLLpolyListD3DTLProc = void(const SVertexD3DTL* vertices, int32_t count, const uint16_t* indices,
                                     int32_t triangles, int32_t flags);
using APIDLLpolyListTLProc = void(const SWorkVertex* vertices, int32_t count, const uint16_t* indices,
                                  int32_t triangles, int32_t flags);
using APIDLLdotListD3DLProc = void(const SVertexD3DL* vertices, int32_t count, int32_t flags);
using APIDLLlineListD3DLProc = void(const SVertexD3DL* vertices, int32_t count, int32_t flags);
using APIDLLdotListD3DTLProc = void(const SVertexD3DTL* vertices, int32_t count, int32_t flags);
using APIDLLlineListD3DTLProc = void(const SVertexD3DTL* vertices, int32_t count, int32_t flags);
using APIDLLresetTextureCacheProc = void();
using APIDLLenableCullingProc = void(int32_t mode);
using APIDLLenableClippingProc = void(int32_t planeMask);
// Clamp (nonzero) or wrap (0) of the texture coordinates u, v and a third.
using APIDLLsetTextureClampProc = void(int32_t u, int32_t v, int32_t third);
using APIDLLsetFogProc = void(float red, float green, float blue, float start, float end);
using APIDLLenableLightingProc = void(int32_t enabled);
// The point light of APIDLLsetOmniLight: its position in the coordinates of the models drawn next,
// its range (the light falls off linearly to nothing there) and its colour 0x00RRGGBB.
struct SOmniLight {
    float position[3];
    float range;
    uint32_t colour;
};
static_assert(sizeof(SOmniLight) == 20);

// light: the caller's SOmniLight, read at once; null switches the omni light off. The two words
// are the caller's and not read.
using APIDLLsetOmniLightProc = void(const void* light, int32_t a, int32_t b);
// Draws a block of pixels in the frame's format at (x, y) of the back buffer, rows top first;
// pixels of the key colour (magenta: kDrawPixelsKey32, kDrawPixelsKey16) are left out.
using APIDLLdrawPixelsProc = void(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* pixels,
                                  int32_t pitch, int32_t bitsPerPixel);
using APIDLLvideoSaveProc = void();
using APIDLLvideoRestoreProc = void();
using APIDLLsetMultiTextureBlendProc = void(int32_t mode);
// Render targets: nonzero on success, 0 for a target, cube, face or stage the back end cannot make
// or use (nothing changes then).
using APIDLLbeginCubeMapRenderProc = int32_t(int32_t cube, int32_t face);
using APIDLLendCubeMapRenderProc = void();
using APIDLLselectCubeTextureProc = int32_t(int32_t cube, int32_t stage);
using APIDLLbeginRenderToTextureProc = int32_t(int32_t target);
using APIDLLendRenderToTextureProc = void();
using APIDLLselectRenderTextureProc = int32_t(int32_t target);
using APIDLLcopyBackBufferToRenderTextureProc = int32_t(int32_t target);
// Makes a mesh on the card; the handle is filled in.
using APIDLLallocOptimizedMeshProc = int32_t(const SVertex* vertices, int32_t count, const uint16_t* indices,
                                             int32_t triangles, uintptr_t* mesh);
using APIDLLfreeOptimizedMeshProc = void(uintptr_t mesh);
// basis: a tangent and a binormal (2 x 3 floats) per vertex, or null.
using APIDLLrenderOptimizedMeshProc = void(uintptr_t* mesh, int32_t* state, const SVertex* vertices, int32_t count,
                                           const uint16_t* indices, int32_t triangles, const float* basis,
                                           int32_t flags);
// Copies vertices of the given size to the card; the handle is filled in.
using APIDLLallocVertexBufferProc = int32_t(const void* vertices, int32_t count, int32_t vertexSize,
                                            uintptr_t* buffer);
using APIDLLfreeVertexBufferProc = void(uintptr_t buffer);
using APIDLLrenderVertexBufferProc = void(uintptr_t buffer, int32_t vertexCount, const uint16_t* faces,
                                          int32_t faceCount, int32_t flags);
using APIDLLrenderVertexBufferPrelitProc = void(uintptr_t buffer, int32_t vertexCount, const uint16_t* faces,
                                                int32_t faceCount, int32_t flags);
using APIDLLrenderVertexBufferBasisProc = void(uintptr_t buffer, int32_t vertexCount, const uint16_t* faces,
                                               int32_t faceCount, int32_t flags);
// bones: the palette's matrices, three rows of four floats each.
using APIDLLrenderVertexBufferBoneProc = void(uintptr_t buffer, int32_t vertexCount, const uint16_t* faces,
                                              int32_t faceCount, const float* bones, int32_t paletteCount,
                                              int32_t flags);
using APIDLLsetAlphaRefProc = void(int32_t reference);
using APIDLLsetStencilEnableProc = void(int32_t value);
using APIDLLsetStencilPassProc = void(int32_t value);
using APIDLLsetStencilFuncProc = void(int32_t value);
using APIDLLsetSrcBlendProc = void(int32_t mode);
using APIDLLsetDestBlendProc = void(int32_t mode);
using APIDLLsetGlossProc = void(float gloss);
using APIDLLhasShaderSupportProc = int32_t();

// Every export in binding order as X(name, required): the program looks them up in this order,
// and a back end lacking a required one is not used.
#define VYX_RENDERER_EXPORTS(X)              \
    X(APIDLLinit, 1)                         \
    X(APIDLLkill, 1)                         \
    X(APIDLLtoggle, 1)                       \
    X(APIDLLisInWindowMode, 0)               \
    X(APIDLLlockFrameForScreenshot, 0)       \
    X(APIDLLsetDirtyRect, 0)                 \
    X(APIDLLsetWindowMode, 0)                \
    X(APIDLLcreateWindow, 0)                 \
    X(APIDLLdestroyWindow, 0)                \
    X(APIDLLselectWindow, 0)                 \
    X(APIDLLsetVideoMode2, 1)                \
    X(APIDLLrestoreVideoMode, 1)             \
    X(APIDLLbeginScene, 1)                   \
    X(APIDLLendScene, 1)                     \
    X(APIDLLlockFrame, 1)                    \
    X(APIDLLunlockFrame, 1)                  \
    X(APIDLLallocateTexture, 1)              \
    X(APIDLLselectTexture, 1)                \
    X(APIDLLuploadTexture, 1)                \
    X(APIDLLfreeTexture, 1)                  \
    X(APIDLLclear, 1)                        \
    X(APIDLLsetColorTable16, 1)              \
    X(APIDLLselectCard, 1)                   \
    X(APIDLLbuildCardList, 1)                \
    X(APIDLLgetTextureInfo, 1)               \
    X(APIDLLsetViewport, 0)                  \
    X(APIDLLsetLightConstants, 0)            \
    X(APIDLLsetLightVector, 0)               \
    X(APIDLLsetAmbientLight, 0)              \
    X(APIDLLsetAmbientLightColor, 0)         \
    X(APIDLLsetLightColor, 0)                \
    X(APIDLLsetTransform, 0)                 \
    X(APIDLLsetTransformW2L, 0)              \
    X(APIDLLsetTransformO2W, 0)              \
    X(APIDLLpolyList, 0)                     \
    X(APIDLLpolyListBasis, 0)                \
    X(APIDLLpolyListBone, 0)                 \
    X(APIDLLpolyListD3DL, 0)                 \
    X(APIDLLpolyListD3DTL, 0)                \
    X(APIDLLpolyListTL, 0)                   \
    X(APIDLLdotListD3DL, 0)                  \
    X(APIDLLlineListD3DL, 0)                 \
    X(APIDLLdotListD3DTL, 0)                 \
    X(APIDLLlineListD3DTL, 0)                \
    X(APIDLLresetTextureCache, 0)            \
    X(APIDLLenableCulling, 0)                \
    X(APIDLLenableClipping, 0)               \
    X(APIDLLsetTextureClamp, 0)              \
    X(APIDLLsetFog, 0)                       \
    X(APIDLLenableLighting, 0)               \
    X(APIDLLsetOmniLight, 0)                 \
    X(APIDLLdrawPixels, 0)                   \
    X(APIDLLvideoSave, 0)                    \
    X(APIDLLvideoRestore, 0)                 \
    X(APIDLLsetMultiTextureBlend, 0)         \
    X(APIDLLbeginCubeMapRender, 0)           \
    X(APIDLLendCubeMapRender, 0)             \
    X(APIDLLselectCubeTexture, 0)            \
    X(APIDLLbeginRenderToTexture, 0)         \
    X(APIDLLendRenderToTexture, 0)           \
    X(APIDLLselectRenderTexture, 0)          \
    X(APIDLLcopyBackBufferToRenderTexture, 0) \
    X(APIDLLallocOptimizedMesh, 0)           \
    X(APIDLLfreeOptimizedMesh, 0)            \
    X(APIDLLrenderOptimizedMesh, 0)          \
    X(APIDLLallocVertexBuffer, 0)            \
    X(APIDLLfreeVertexBuffer, 0)             \
    X(APIDLLrenderVertexBuffer, 0)           \
    X(APIDLLrenderVertexBufferPrelit, 0)     \
    X(APIDLLrenderVertexBufferBasis, 0)      \
    X(APIDLLrenderVertexBufferBone, 0)       \
    X(APIDLLsetAlphaRef, 0)                  \
    X(APIDLLsetStencilEnable, 0)             \
    X(APIDLLsetStencilPass, 0)               \
    X(APIDLLsetStencilFunc, 0)               \
    X(APIDLLsetSrcBlend, 0)                  \
    X(APIDLLsetDestBlend, 0)                 \
    X(APIDLLsetGloss, 0)                     \
    X(APIDLLhasShaderSupport, 0)

#define VYX_COUNT_RENDERER_EXPORT(name, required) +1
#define VYX_COUNT_REQUIRED_EXPORT(name, required) +required
constexpr int32_t kRendererExportCount = 0 VYX_RENDERER_EXPORTS(VYX_COUNT_RENDERER_EXPORT);
constexpr int32_t kRequiredRendererExportCount = 0 VYX_RENDERER_EXPORTS(VYX_COUNT_REQUIRED_EXPORT);
#undef VYX_COUNT_RENDERER_EXPORT
#undef VYX_COUNT_REQUIRED_EXPORT
static_assert(kRendererExportCount == 79);
static_assert(kRequiredRendererExportCount == 18);
