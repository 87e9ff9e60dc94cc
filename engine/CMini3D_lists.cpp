// The primitive lists of the 3D layer: statistics, transform and flags, then the back end or the
// software path.

#include "engine/CMini3D.h"
#include "engine/CMini3D_software.h"
#include "engine/boneSkinning.h"
#include "support/fatal.h"
#include "wincore/rendererBinding.h"

namespace {

void countList(const int32_t count, const int32_t triangles) {
    ++CMini3D::statCalls;
    CMini3D::statTriangles += triangles;
    CMini3D::statVertices += count;
}

// The transform reaches the back end when it changed; the list's flags are composed.
int32_t composeListFlags() {
    CMini3D::flushTransform();
    return CMini3D::composeFlags();
}

// The steps before a model-space triangle list: statistics, transform, flags, object-to-world.
int32_t beginModelList(const int32_t count, const int32_t triangles) {
    countList(count, triangles);
    const int32_t flags = composeListFlags();
    CMini3D::updateObjectToWorld(0);
    return flags;
}

// A list of pre-lit or screen-space vertices: statistics, transform and flags (no object-to-world),
// then the back end's export or the software path.
template <typename Vertex, typename Export>
void preparedPolyList(const Export exported, Vertex* const vertices, const int32_t count, uint16_t* const indices,
                      const int32_t triangles) {
    if (CMini3D::bufferMode != 0) {
        CMini3D::bufferPolyList(vertices, count, indices, triangles);
        return;
    }
    countList(count, triangles);
    const int32_t flags = composeListFlags();
    if (isActive(exported)) {
        exported(vertices, count, indices, triangles, flags);
        return;
    }
    mini3dSoftware::polyList(vertices, count, indices, triangles);
}

}  // namespace

void CMini3D::polyList(SVertex* const vertices, const int32_t count, uint16_t* const indices, const int32_t triangles) {
    if (bufferMode != 0) {
        bufferPolyList(vertices, count, indices, triangles);
        return;
    }
    const int32_t flags = beginModelList(count, triangles);
    if (isActive(APIDLLpolyList)) {
        APIDLLpolyList(vertices, count, indices, triangles, flags);
        return;
    }
    mini3dSoftware::polyList(vertices, count, indices, triangles);
}

void CMini3D::polyListOptimized(int32_t* const handle, int32_t* const state, SVertex* const vertices,
                                const int32_t count, uint16_t* const indices, const int32_t triangles,
                                void* const basis) {
    if (bufferMode != 0) {
        bufferPolyList(vertices, count, indices, triangles);
        return;
    }
    if (handle == nullptr || *handle == 0 || APIDLLrenderOptimizedMesh == nullptr) {
        polyList(vertices, count, indices, triangles);
        return;
    }
    const int32_t flags = beginModelList(count, triangles);
    // The interface's handles are pointer-sized; the caller's word is widened for the call and
    // takes back a handle the back end changes only while it fits.
    uintptr_t mesh = static_cast<uint32_t>(*handle);
    APIDLLrenderOptimizedMesh(&mesh, state, vertices, count, indices, triangles, static_cast<const float*>(basis),
                              flags);
    if (mesh <= static_cast<uintptr_t>(INT32_MAX)) {
        *handle = static_cast<int32_t>(mesh);
    }
}

void CMini3D::polyList(SVertexD3DL* const vertices, const int32_t count, uint16_t* const indices,
                       const int32_t triangles) {
    preparedPolyList(APIDLLpolyListD3DL, vertices, count, indices, triangles);
}

void CMini3D::polyList(SVertexD3DTL* const vertices, const int32_t count, uint16_t* const indices,
                       const int32_t triangles) {
    preparedPolyList(APIDLLpolyListD3DTL, vertices, count, indices, triangles);
}

void CMini3D::polyList(SVertexBasis* const vertices, const int32_t count, uint16_t* const indices,
                       const int32_t triangles) {
    const int32_t flags = beginModelList(count, triangles);
    if (!isActive(APIDLLpolyListBasis)) {
        FATAL_ERROR("CMini3D::polyList(SVertexBasis*) - No hardware support found");
    }
    APIDLLpolyListBasis(vertices, count, indices, triangles, flags);
}

void CMini3D::polyListBone(SVertexBone* const vertices, const int32_t count, uint16_t* const indices,
                           const int32_t triangles, const float* const bones, int32_t boneCount) {
    const int32_t flags = beginModelList(count, triangles);
    if (bones == nullptr) {
        boneCount = 0;
    }
    if (isActive(APIDLLpolyListBone) &&
        APIDLLpolyListBone(vertices, count, indices, triangles, reinterpret_cast<const SXform*>(bones), boneCount,
                           flags) != 0) {
        return;
    }
    mini3dSoftware::checkListSize(count);
    allocVertexList();
    // The skinned vertices take the working list's room, packed at their own stride.
    SVertex* const skinned = reinterpret_cast<SVertex*>(workingList);
    for (int32_t i = 0; i < count; ++i) {
        // A bone outside the matrices given would be read past them: the list is not drawn.
        if (!boneIndicesWithin(vertices[i], boneCount)) {
            debugPrintf("CMini3D::polyListBone - vertex %d uses a bone outside the %d given\n", i, boneCount);
            return;
        }
        skinBoneVertex(vertices[i], bones, skinned[i]);
    }
    if (APIDLLpolyList == nullptr) {
        FATAL_ERROR("CMini3D::polyListBone - Don't call me without hardware transform render");
    }
    APIDLLpolyList(skinned, count, indices, triangles, flags);
}

void CMini3D::lineList(SVertexD3DL* const vertices, const int32_t count) {
    const int32_t flags = composeListFlags();
    if (isActive(APIDLLlineListD3DL)) {
        APIDLLlineListD3DL(vertices, count, flags);
        return;
    }
    mini3dSoftware::lineList(vertices, count, flags);
}

void CMini3D::lineList(SVertexD3DTL* const vertices, const int32_t count) {
    const int32_t flags = composeListFlags();
    if (isActive(APIDLLlineListD3DTL)) {
        APIDLLlineListD3DTL(vertices, count, flags);
        return;
    }
    mini3dSoftware::lineList(vertices, count);
}

void CMini3D::dotList(SVertexD3DL* const vertices, const int32_t count) {
    const int32_t flags = composeListFlags();
    if (isActive(APIDLLdotListD3DL)) {
        APIDLLdotListD3DL(vertices, count, flags);
        return;
    }
    mini3dSoftware::dotList(vertices, count, flags);
}

void CMini3D::dotList(SVertexD3DTL* const vertices, const int32_t count) {
    const int32_t flags = composeListFlags();
    if (isActive(APIDLLdotListD3DTL)) {
        APIDLLdotListD3DTL(vertices, count, flags);
        return;
    }
    mini3dSoftware::dotList(vertices, count);
}
