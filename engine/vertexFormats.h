#pragma once
#include <cstddef>
#include <cstdint>

// The vertex formats of the 3D layer's lists. Back ends read them as laid out here, so every size
// and offset is fixed; colours are 0xAARRGGBB.

// Opaque white as a vertex colour.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Model vertex, lit by the layer or the back end.
struct SVertex {
    float x;
    float y;
    float z;
    float nx;
    float ny;
    float nz;
    float u;
    float v;
};

// Pre-lit model vertex.
struct SVertexD3DL {
    float x;
    float y;
    float z;
    uint32_t reserved;
    uint32_t color;
    uint32_t specular;
    float u;
    float v;
};

// Screen-space vertex: pixels, view depth and its inverse.
struct SVertexD3DTL {
    float sx;
    float sy;
    float z;
    float rhw;
    uint32_t color;
    uint32_t specular;
    float u;
    float v;
};

// Model vertex with a tangent basis and a second set of texture coordinates.
struct SVertexBasis {
    float x;
    float y;
    float z;
    float nx;
    float ny;
    float nz;
    float u;
    float v;
    float tangent[3];
    float binormal[3];
    float u2;
    float v2;
};

// Skinned vertex: up to four bones (count 1, 2 or 3; any other value means 4), the position in
// each bone's frame, their weights and indices into the list's bone matrices.
struct SVertexBone {
    int32_t count;
    float position[4][3];
    float weight[4];
    float nx;
    float ny;
    float nz;
    int32_t bone[4];
    float u;
    float v;
    uint8_t unused[24];
};

static_assert(sizeof(SVertex) == 32 && offsetof(SVertex, nx) == 12 && offsetof(SVertex, u) == 24);
static_assert(sizeof(SVertexD3DL) == 32 && offsetof(SVertexD3DL, color) == 16 && offsetof(SVertexD3DL, specular) == 20 &&
              offsetof(SVertexD3DL, u) == 24);
static_assert(sizeof(SVertexD3DTL) == 32 && offsetof(SVertexD3DTL, rhw) == 12 && offsetof(SVertexD3DTL, color) == 16 &&
              offsetof(SVertexD3DTL, u) == 24);
static_assert(sizeof(SVertexBasis) == 64 && offsetof(SVertexBasis, u) == 24 && offsetof(SVertexBasis, tangent) == 32 &&
              offsetof(SVertexBasis, binormal) == 44 && offsetof(SVertexBasis, u2) == 56);
static_assert(sizeof(SVertexBone) == 128 && offsetof(SVertexBone, position) == 4 && offsetof(SVertexBone, weight) == 52 &&
              offsetof(SVertexBone, nx) == 68 && offsetof(SVertexBone, bone) == 80 && offsetof(SVertexBone, u) == 96);

// Every index of the triangle list names one of the count vertices.
inline bool triangleIndicesWithin(const uint16_t* const indices, const int32_t triangles, const int32_t count) {
    const int64_t total = static_cast<int64_t>(triangles) * 3;
    for (int64_t i = 0; i < total; ++i) {
        if (indices[i] >= count) {
            return false;
        }
    }
    return true;
}
