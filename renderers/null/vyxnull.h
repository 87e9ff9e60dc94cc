#pragma once
#include "engine/SMatrixStackEntry.h"
#include "wincore/rendererApi.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The display-less back end: a 32-bit back buffer in memory, textures kept in memory, and a record
// of every call. Tests link it into their program and register vyxnull::lookup as a built-in
// library; it is also built as the shared library "vyxnull.dll".
namespace vyxnull {

// What the next calls answer.
struct SOptions {
    int32_t initResult = 1;
    int32_t videoModeResult = 1;
    int32_t lockResult = 1;
    // The card count buildCardList reports (it names one card).
    int32_t reportedCardCount = 1;
    // What hasShaderSupport answers, and whether allocVertexBuffer succeeds.
    int32_t shaderSupport = 0;
    int32_t vertexBufferResult = 1;
    // When set, every shown frame is written there as "frameNNNNN.tga".
    std::string dumpFolder;
    // What polyListBone answers: nonzero when it draws, 0 to ask for software skinning.
    int32_t polyListBoneResult = 1;
    // Whether render textures and cube maps can be made (their numbers are still checked).
    int32_t renderTargetResult = 1;
};

// One list the program handed over, copied: the export's name without "APIDLL", the vertices as
// bytes, the indices (three per triangle) and the numbers that came with them.
struct SListCall {
    std::string name;
    std::vector<uint8_t> vertices;
    int32_t count = 0;
    std::vector<uint16_t> indices;
    int32_t triangles = 0;
    int32_t flags = 0;
    // polyListBone: twelve floats a bone.
    std::vector<float> bones;
    int32_t boneCount = 0;
    // renderOptimizedMesh: the handle's and the state word's values, and whether basis records came.
    uintptr_t mesh = 0;
    int32_t state = 0;
    bool hasBasis = false;

    // Vertex i as the list's format; all zero past the list.
    template <typename Vertex>
    Vertex vertex(const int32_t i) const {
        Vertex v = {};
        const size_t offset = static_cast<size_t>(i) * sizeof(Vertex);
        if (i >= 0 && offset + sizeof(Vertex) <= vertices.size()) {
            std::memcpy(&v, vertices.data() + offset, sizeof(Vertex));
        }
        return v;
    }
};

// The drawing state the program handed over, as last set.
struct SRenderState {
    float viewport[6] = {};  // left, top, right, bottom, near, far
    SMatrixStackEntry transform = {};
    float projX = 0.0f;
    float projY = 0.0f;
    int32_t transformsSent = 0;
    float objectToWorld[16] = {};
    float objectToLight[16] = {};
    float lightProjector[2] = {};
    float lightConstants[4] = {};  // three constants, then the alpha
    float lightVectors[3][3] = {};
    float lightIntensities[3] = {};
    float lightColours[3][3] = {};
    float ambient[3] = {};
    int32_t lighting = 0;
    // A copy of the last omni light record; off after a null one.
    bool omniLightOn = false;
    SOmniLight omniLight = {};
    int32_t omniLightValues[2] = {};
    int32_t culling = 0;
    int32_t clipping = 0;
    float fog[5] = {};  // red, green, blue, start, end
    int32_t alphaRef = 0;
    int32_t srcBlend = 0;
    int32_t destBlend = 0;
    float gloss = 0.0f;
    int32_t stencilEnable = 0;
    int32_t stencilPass = 0;
    int32_t stencilFunc = 0;
    int32_t multiTextureBlend = 0;
    int32_t textureClamp[3] = {};  // u, v, third: clamp nonzero, wrap 0
    // The render texture (0..15) or cube map (0..3) and face (0..5) being drawn into, -1 for none.
    int32_t renderTexture = -1;
    int32_t cubeMap = -1;
    int32_t cubeFace = -1;
    // The render texture or cube map last selected on stage 0, -1 for none.
    int32_t selectedRenderTexture = -1;
    int32_t selectedCubeMap = -1;
};

SOptions& options();
const SRenderState& renderState();
// Back to a freshly loaded library: no mode, no textures, no calls, default options.
void reset();

// Every call so far: the export's name without "APIDLL", then its number arguments, e.g.
// "setVideoMode2 640 480 16" or "setFog 0.5 0 0 10 100" (floats as the shortest "%g"). A back-end
// window handle is recorded as its number (1 for the first window made, 0 for null, -1 for one
// this back end never made); what pointers lead to is kept in the render state, the lists and the
// textures.
const std::vector<std::string>& calls();
// Clears the lists too.
void clearCalls();
// Every triangle, line and point list so far, in order.
const std::vector<SListCall>& lists();

// The back buffer of the current mode: 0x00RRGGBB pixels, rows top-down.
const std::vector<uint32_t>& backBuffer();
int32_t modeWidth();
int32_t modeHeight();
int32_t modeBitsPerPixel();
// Frames shown since the library was loaded.
int32_t frameCount();
// Textures held, and the texels of one as uploaded (empty when there is none).
int32_t textureCount();
std::vector<uint8_t> textureTexels(uintptr_t texture);

// Vertex buffers and optimized meshes held, the bytes of one buffer as handed over (empty when
// there is none), and the bone block of the last bone-buffer draw (12 floats a slot).
int32_t vertexBufferCount();
std::vector<uint8_t> vertexBufferData(uintptr_t buffer);
int32_t optimizedMeshCount();
// Back-end windows held.
int32_t windowCount();
const std::vector<float>& lastBoneBlock();

// The address of an export by its name, null for one this back end lacks.
void* lookup(const char* exportName);

}  // namespace vyxnull
