#pragma once
#include "engine/vertexFormats.h"

#include <cstdint>

// Skinning of SVertexBone vertices with bone matrices of three rows of four floats (rotation and
// translation). Shared by the 3D layer's software skinning and the back ends that skin themselves.

constexpr int32_t kBoneMatrixFloats = 12;

// Bones a vertex uses: its count when 1, 2 or 3, otherwise 4.
inline int32_t bonesUsed(const SVertexBone& vertex) {
    return vertex.count >= 1 && vertex.count <= 3 ? vertex.count : 4;
}

// Every bone the vertex uses indexes one of the boneCount matrices.
inline bool boneIndicesWithin(const SVertexBone& vertex, const int32_t boneCount) {
    const int32_t used = bonesUsed(vertex);
    for (int32_t k = 0; k < used; ++k) {
        if (vertex.bone[k] < 0 || vertex.bone[k] >= boneCount) {
            return false;
        }
    }
    return true;
}

// The model vertex of a skinned one: the weighted sum of its positions carried by its bones, the
// normal turned by the same bones (not renormalised); one bone is applied without its weight. The
// bone indices must have been checked.
inline void skinBoneVertex(const SVertexBone& in, const float* const bones, SVertex& out) {
    const int32_t used = bonesUsed(in);
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
    const float n[3] = {in.nx, in.ny, in.nz};
    for (int32_t k = 0; k < used; ++k) {
        const float* const m = bones + static_cast<size_t>(in.bone[k]) * kBoneMatrixFloats;
        const float* const p = in.position[k];
        const float w = used == 1 ? 1.0f : in.weight[k];
        for (int32_t row = 0; row < 3; ++row) {
            const float* const r = m + row * 4;
            position[row] += w * (r[0] * p[0] + r[1] * p[1] + r[2] * p[2] + r[3]);
            normal[row] += w * (r[0] * n[0] + r[1] * n[1] + r[2] * n[2]);
        }
    }
    out.x = position[0];
    out.y = position[1];
    out.z = position[2];
    out.nx = normal[0];
    out.ny = normal[1];
    out.nz = normal[2];
    out.u = in.u;
    out.v = in.v;
}
