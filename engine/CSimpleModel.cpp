// Meshes: vertices, faces, loading, bounds and transforms.
#include "engine/CSimpleModel.h"

#include "engine/CRenderPacket.h"
#include "support/CInStream.h"
#include "support/binaryRead.h"
#include "support/endian.h"
#include "support/fatal.h"
#include "support/xform.h"
#include "wincore/rendererBinding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The box a mesh starts from before it grows over its vertices (99999.9 in single precision).
const float kBoxStart = std::bit_cast<float>(0x47C34FF3u);
// The largest corner starts below the smallest one, so the first vertex replaces both. A mesh
// without vertices keeps this inverted box.
const float kBoxStartNegative = std::bit_cast<float>(0xC7C34FF3u);

constexpr int32_t kVertexGrowth = 100;
constexpr int32_t kFaceGrowth = 100;

// 32-byte units of a face block.
int32_t faceUnits(const int32_t faces) {
    // A face is three 16-bit indices, 6 bytes. The + 1 covers the remainder the division drops: 10
    // faces take 60 bytes, 60 / 32 gives 1, and 2 units hold them. An exact fit gets a spare unit:
    // 16 faces take 96 bytes and get 4 units.
    return static_cast<int32_t>(static_cast<int64_t>(faces) * 6 / 32 + 1);
}

// Counts a file may give: what 16-bit indices and the vertex blocks can hold.
bool countsFit(const int32_t vertexCount, const int32_t frameCount, const int32_t faceCount) {
    // The product is taken in 64 bits because 65536 vertices in 65536 frames would wrap to 0 in 32
    // bits and pass the test.
    return vertexCount >= 0 && vertexCount <= kMaxMeshVertices && frameCount >= 0 && faceCount >= 0 &&
           faceCount <= kMaxMeshFaces &&
           static_cast<int64_t>(vertexCount) * static_cast<int64_t>(frameCount) <= kMaxBlockVertices;
}

// The comparison is exact, without a tolerance. A vertex holding a NaN matches nothing, not even
// itself, so the searches built on this treat it as new each time.
bool sameVertex(const SVertex& a, const SVertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz && a.u == b.u &&
           a.v == b.v;
}

float floatAt(const uint8_t* const bytes) {
    return std::bit_cast<float>(readLE32(bytes));
}

}  // namespace

CSimpleModel::~CSimpleModel() {
    freeArrays();
}

void CSimpleModel::releaseOptimizedMesh() {
    // The renderer's entry point can be null, in which case the handle is only forgotten.
    if (optimizedMesh != 0 && APIDLLfreeOptimizedMesh != nullptr) {
        // Going through uint32_t keeps a handle with its top bit set from being sign-extended when
        // it widens to a 64-bit uintptr_t.
        APIDLLfreeOptimizedMesh(static_cast<uintptr_t>(static_cast<uint32_t>(optimizedMesh)));
    }
    optimizedMesh = 0;
    optimizedState = 0;
}

void CSimpleModel::freeBasis() {
    // The basis comes from std::realloc in allocMemory, so it goes back through std::free and not
    // through the 3D layer's free32.
    std::free(basis);
    basis = nullptr;
}

// Drops the storage but leaves vertexCount, frameCount and faceCount alone; reallocate relies on
// that to size the new blocks.
void CSimpleModel::freeArrays() {
    CMini3D::free32(vertices);
    CMini3D::free32(faces);
    vertices = nullptr;
    faces = nullptr;
    freeBasis();
    // allocMemory does not go below the current capacities, so they must be zero here for the next
    // allocation to fit the counts and not the old size.
    vertexCapacity = 0;
    faceCapacity = 0;
    releaseOptimizedMesh();
    delete renderPacket;
    renderPacket = nullptr;
}

// Grows the blocks, and does not shrink them: each size is the largest of the request, the count
// and the capacity. Passing 0 for one side therefore keeps its size, as addVertex and addFace do.
// Both indices and vertices may move, so pointers into the old blocks must not be kept across a
// call.
void CSimpleModel::allocMemory(int32_t v, int32_t f) {
    v = std::max({v, vertexCount, vertexCapacity});
    f = std::max({f, faceCount, faceCapacity});
    const int64_t total = static_cast<int64_t>(frameCount) * v;
    if (total > kMaxBlockVertices) {
        FATAL_ERROR("CMini3D::alloc32 - vertexCount=%lld", static_cast<long long>(total));
    }
    // With no frames the total is 0, and neither the vertex block nor vertexCapacity changes,
    // whatever was asked for.
    if (total > 0) {
        vertices = static_cast<SVertex*>(CMini3D::realloc32(vertices, static_cast<int32_t>(total)));
        // The basis has one entry for each vertex slot and exists only while a bump texture is
        // named, so the material must be set before this runs. New entries hold no values until
        // computeBasis fills them.
        if (hasBumpTexture()) {
            SBasis* const grown =
                static_cast<SBasis*>(std::realloc(basis, static_cast<size_t>(total) * sizeof(SBasis)));
            if (grown == nullptr) {
                FATAL_ERROR("%s", "CSimpleModel::allocMemory - out of memory for basis vectors");
            }
            basis = grown;
        }
        vertexCapacity = v;
    }
    if (f > 0) {
        faces = static_cast<uint16_t*>(CMini3D::realloc32(faces, faceUnits(f)));
        faceCapacity = f;
    }
    releaseOptimizedMesh();
}

void CSimpleModel::reallocate() {
    // Freeing first zeroes the capacities, so the blocks come out exactly as large as the counts
    // ask. The render packet goes too.
    freeArrays();
    allocMemory(vertexCount, faceCount);
}

void CSimpleModel::resize(const int32_t newVertices, const int32_t newFrames, const int32_t newFaces) {
    if (newVertices >= 0) {
        vertexCount = newVertices;
    }
    if (newFrames >= 0) {
        frameCount = newFrames;
    }
    if (newFaces >= 0) {
        faceCount = newFaces;
    }
    reallocate();
}

CSimpleModel& CSimpleModel::operator=(const CSimpleModel& other) {
    // Without this test, freeArrays would destroy the very data about to be copied.
    if (this == &other) {
        return *this;
    }
    freeArrays();
    vertexCount = other.vertexCount;
    frameCount = other.frameCount;
    faceCount = other.faceCount;
    // The material goes first because its bump texture name decides whether allocMemory makes a
    // basis.
    material = other.material;
    allocMemory(vertexCount, faceCount);
    if (other.vertices != nullptr) {
        for (int32_t frame = 0; frame < frameCount; ++frame) {
            // The two meshes may space their frames differently. A source with 150 vertices and
            // room for 200 keeps frame 1 at entry 200, while the copy, sized to its count, keeps
            // it at entry 150, so each frame is copied on its own.
            std::memcpy(&vertexAt(frame, 0), &other.vertices[frame * other.vertexCapacity],
                        sizeof(SVertex) * static_cast<size_t>(vertexCount));
        }
    }
    if (other.faces != nullptr && faceCount > 0) {
        std::memcpy(faces, other.faces, 6 * static_cast<size_t>(faceCount));
    }
    std::copy(other.boundsMin, other.boundsMin + 3, boundsMin);
    std::copy(other.boundsMax, other.boundsMax + 3, boundsMax);
    isCollision = other.isCollision;
    // The basis is worked out again from the copied vertices and faces, not copied from the other
    // mesh.
    computeBasis();
    return *this;
}

SVertex* CSimpleModel::getVertexList(const int32_t frame) {
    if (frame < 0 || frame >= frameCount) {
        FATAL_ERROR("CSimpleModel::getVertexList - frame %d is invalid", frame);
    }
    // Frames lie vertexCapacity apart, not vertexCount. The pointer holds only until the next
    // allocation.
    return vertices + frame * vertexCapacity;
}

int32_t CSimpleModel::findVertex(const SVertex& vertex) const {
    if (frameCount > 1) {
        FATAL_ERROR("%s", "CSimpleModel::findVertex - must be single frame");
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        // The first match wins, and each search walks the list from the start, so building a mesh
        // with findOrAddVertex costs time in the square of its vertices.
        if (sameVertex(vertices[i], vertex)) {
            return i;
        }
    }
    return -1;
}

int32_t CSimpleModel::addVertex(const SVertex& vertex) {
    // One frame only: growing the capacity changes the spacing between frames, and allocMemory
    // does not move later frames to their new places.
    if (frameCount > 1) {
        FATAL_ERROR("%s", "CSimpleModel::addVertex - must be single frame");
    }
    // allocMemory multiplies by frameCount, so with no frames it would make no room for the vertex
    // written below.
    if (frameCount == 0) {
        frameCount = 1;
    }
    if (vertexCount >= vertexCapacity) {
        // Growing in steps of 100 spares a reallocation for each vertex. The block may move here,
        // so the argument must not refer to a vertex of this mesh's own list.
        allocMemory(vertexCapacity + kVertexGrowth, 0);
    }
    vertices[vertexCount] = vertex;
    clearOptimizedState();
    return vertexCount++;
}

int32_t CSimpleModel::findOrAddVertex(const SVertex& vertex) {
    const int32_t found = findVertex(vertex);
    return found >= 0 ? found : addVertex(vertex);
}

void CSimpleModel::addFace(const int32_t a, const int32_t b, const int32_t c) {
    // The corners must already be in the vertex list, so vertices are added before the faces that
    // use them.
    if (a < 0 || a >= vertexCount || b < 0 || b >= vertexCount || c < 0 || c >= vertexCount) {
        FATAL_ERROR("%s", "CSimpleModel::addFace - bogus indices");
    }
    if (faceCount >= faceCapacity) {
        // The 0 leaves the vertex capacity as it is; only the face block grows.
        allocMemory(0, faceCapacity + kFaceGrowth);
    }
    uint16_t* const face = faces + faceCount * 3;
    face[0] = static_cast<uint16_t>(a);
    face[1] = static_cast<uint16_t>(b);
    face[2] = static_cast<uint16_t>(c);
    ++faceCount;
    clearOptimizedState();
}

int32_t CSimpleModel::logVertex(const SVertex& vertex) {
    // The search comes before the room check, so a vertex already in the list still gets its index
    // when the list is full. Unlike addVertex, this makes no room itself; the caller allocates
    // beforehand.
    for (int32_t i = 0; i < vertexCount; ++i) {
        if (sameVertex(vertices[i], vertex)) {
            return i;
        }
    }
    // Past the room the caller made, the vertex would land outside the block.
    if (vertexCount >= kMaxLoggedVertices || vertexCount >= vertexCapacity) {
        FATAL_ERROR("%s", "CSimpleModel::logVertex - too many");
    }
    vertices[vertexCount] = vertex;
    return vertexCount++;
}

void shrinkLists(CSimpleModel* const mesh) {
    const int32_t total = mesh->vertexCount * mesh->frameCount;
    if (total > 0 && mesh->vertexCapacity != mesh->vertexCount) {
        // Frames move down to the new capacity before the block shrinks.
        for (int32_t frame = 1; frame < mesh->frameCount; ++frame) {
            // With 3 vertices and room for 5, frame 1 moves from entries 5-7 to entries 3-5. The
            // ranges overlap at 5, hence memmove. Going upwards through the frames is safe for the
            // later ones, since a frame's new place ends before the next frame's old place begins.
            std::memmove(&mesh->vertices[frame * mesh->vertexCount], &mesh->vertices[frame * mesh->vertexCapacity],
                         sizeof(SVertex) * static_cast<size_t>(mesh->vertexCount));
        }
    }
    mesh->vertices = static_cast<SVertex*>(CMini3D::realloc32(mesh->vertices, total));
    mesh->vertexCapacity = mesh->vertexCount;
    if (mesh->faceCount > 0) {
        mesh->faces = static_cast<uint16_t*>(CMini3D::realloc32(mesh->faces, faceUnits(mesh->faceCount)));
        if (mesh->faces == nullptr) {
            FATAL_ERROR("%s", "shrinkLists - realloc failed?");
        }
    } else {
        // faceUnits gives 1 even for no faces, so an empty list is freed outright instead of
        // keeping a block.
        CMini3D::free32(mesh->faces);
        mesh->faces = nullptr;
    }
    mesh->faceCapacity = mesh->faceCount;
    mesh->clearOptimizedState();
}

// Works in two passes: corners that share position and texture coordinates become one vertex, then
// a face using the same three vertices as one already kept, in any order, is dropped. The earlier
// of two such faces stays, whichever way it is wound.
void CSimpleModel::removeBackFaces() {
    if (frameCount > 1) {
        FATAL_ERROR("%s", "CSimpleModel::removeBackFaces - Model has more than one frame");
    }
    // A packet mesh keeps no vertex arrays to weld.
    if (renderPacket != nullptr) {
        return;
    }
    std::vector<SVertex> welded;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> kept;
    // Reserved up front: the lists never grow past these sizes.
    try {
        welded.reserve(static_cast<size_t>(vertexCount));
        indices.reserve(static_cast<size_t>(faceCount) * 3);
        kept.reserve(static_cast<size_t>(faceCount) * 3);
    } catch (const std::bad_alloc&) {
        FATAL_ERROR("%s", "CSimpleModel::removeBackFaces - Out of memory");
    }
    // Walking the face corners instead of the vertex list leaves out vertices that no face uses.
    for (int32_t i = 0; i < faceCount * 3; ++i) {
        const SVertex& vertex = vertices[faces[i]];
        size_t found = 0;
        while (found < welded.size() &&
               !(welded[found].x == vertex.x && welded[found].y == vertex.y && welded[found].z == vertex.z &&
                 welded[found].u == vertex.u && welded[found].v == vertex.v)) {
            ++found;
        }
        if (found == welded.size()) {
            // Normals take no part in the match, so merged corners may disagree on them; the
            // welded vertex gets a zero normal.
            welded.push_back(SVertex{vertex.x, vertex.y, vertex.z, 0.0f, 0.0f, 0.0f, vertex.u, vertex.v});
        }
        indices.push_back(static_cast<uint16_t>(found));
    }
    for (size_t face = 0; face < indices.size(); face += 3) {
        std::array<uint16_t, 3> sorted = {indices[face], indices[face + 1], indices[face + 2]};
        // Sorting removes winding and starting corner from the comparison: faces 0,1,2 and 2,1,0
        // both become 0,1,2, so the second counts as a duplicate.
        std::sort(sorted.begin(), sorted.end());
        bool duplicate = false;
        for (size_t other = 0; other < kept.size() && !duplicate; other += 3) {
            std::array<uint16_t, 3> keptSorted = {kept[other], kept[other + 1], kept[other + 2]};
            std::sort(keptSorted.begin(), keptSorted.end());
            duplicate = keptSorted == sorted;
        }
        if (!duplicate) {
            // The unsorted indices are kept, so a surviving face keeps its winding.
            kept.insert(kept.end(), indices.begin() + static_cast<std::ptrdiff_t>(face),
                        indices.begin() + static_cast<std::ptrdiff_t>(face) + 3);
        }
    }
    // The old arrays can go only now that the lists hold copies of all that is needed. The new
    // counts must be set before allocMemory, which would otherwise size the blocks by the old
    // ones.
    freeArrays();
    frameCount = 1;
    vertexCount = static_cast<int32_t>(welded.size());
    faceCount = static_cast<int32_t>(kept.size() / 3);
    allocMemory(vertexCount, faceCount);
    if (vertexCount > 0) {
        std::memcpy(vertices, welded.data(), sizeof(SVertex) * welded.size());
    }
    if (faceCount > 0) {
        std::memcpy(faces, kept.data(), sizeof(uint16_t) * kept.size());
    }
    computeBasis();
}

void CSimpleModel::load(CInStream* const in) {
    freeArrays();
    int32_t version = 0;
    if (in->scanf("%d\n", &version) != 1) {
        FATAL_ERROR("%s", "CSimpleModel::load - corrupt");
    }
    if (version != kSimpleModelVersion) {
        FATAL_ERROR("CSimpleModel::load - Bad version : %d", version);
    }
    if (in->scanf("%d,%d,%d,%d\n", &vertexCount, &frameCount, &faceCount, &isCollision) != 4 ||
        !countsFit(vertexCount, frameCount, faceCount)) {
        // The counts are cleared so that they do not describe arrays that were not allocated.
        vertexCount = frameCount = faceCount = 0;
        FATAL_ERROR("%s", "CSimpleModel::load - corrupt");
    }
    // The material is read before allocMemory because its bump texture name decides whether a
    // basis is made.
    material.load(in);
    allocMemory(vertexCount, faceCount);
    // freeArrays zeroed the capacity, so it now equals vertexCount. The frames lie without gaps,
    // and one flat index runs through them all.
    for (int32_t i = 0; i < vertexCount * frameCount; ++i) {
        SVertex& v = vertices[i];
        if (in->scanf("%f,%f,%f,%f,%f,%f,%f,%f\n", &v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.u, &v.v) != 8) {
            FATAL_ERROR("%s", "CSimpleModel::load - corrupt");
        }
    }
    for (int32_t i = 0; i < faceCount; ++i) {
        int32_t a = 0;
        int32_t b = 0;
        int32_t c = 0;
        // An index past the vertices would make every draw read outside them.
        if (in->scanf("%d,%d,%d\n", &a, &b, &c) != 3 || a < 0 || a >= vertexCount || b < 0 || b >= vertexCount ||
            c < 0 || c >= vertexCount) {
            FATAL_ERROR("%s", "CSimpleModel::load - corrupt");
        }
        faces[i * 3] = static_cast<uint16_t>(a);
        faces[i * 3 + 1] = static_cast<uint16_t>(b);
        faces[i * 3 + 2] = static_cast<uint16_t>(c);
    }
    // expandBounds only widens a box, so it has to start from the inverted one. It is then given
    // the mesh's own corners to grow.
    resetBounds();
    expandBounds(boundsMin, boundsMax);
    computeBasis();
}

void CSimpleModel::loadBinary(CInStream* const in) {
    freeArrays();
    if (!readInt32(*in, vertexCount) || !readInt32(*in, frameCount) || !readInt32(*in, faceCount) ||
        !readInt32(*in, isCollision) || !countsFit(vertexCount, frameCount, faceCount)) {
        vertexCount = frameCount = faceCount = 0;
        FATAL_ERROR("%s", "CSimpleModel::loadBinary - corrupt");
    }
    material.readBinary(in);
    // Whatever index the read left is dropped, the same reset setBaseTextureName makes.
    material.baseTexture.index = 0;
    // A single-frame mesh with geometry that is not for collision goes into a render packet. From
    // then on the counts are above zero while vertices and faces stay null, so code must test the
    // pointers, not the counts, before touching the arrays.
    if (frameCount == 1 && vertexCount >= 1 && faceCount >= 1 && isCollision == 0) {
        renderPacket = new (std::nothrow) CRenderPacket;
        if (renderPacket == nullptr) {
            FATAL_ERROR("%s", "CSimpleModel::loadBinary - Out of memory creating render packet");
        }
        // The flag is shared by all packets, so it must be lowered again once this one is read.
        CRenderPacket::setReadingSimpleMesh(1);
        renderPacket->load(in);
        CRenderPacket::setReadingSimpleMesh(0);
        // The box follows the packet in the stream, since there are no vertex arrays here to
        // compute it from.
        if (!readFloats(*in, boundsMin, 3) || !readFloats(*in, boundsMax, 3)) {
            FATAL_ERROR("%s", "CSimpleModel::loadBinary - corrupt");
        }
        return;
    }
    allocMemory(vertexCount, faceCount);
    const size_t total = static_cast<size_t>(vertexCount) * static_cast<size_t>(frameCount);
    // One buffer serves both reads and is sized for the larger. One frame of 100 vertices takes
    // 3200 bytes and 200 faces take 1200, so 3200 are reserved.
    std::vector<uint8_t> bytes(std::max(total * sizeof(SVertex), static_cast<size_t>(faceCount) * 6));
    if (!readBytes(*in, bytes.data(), static_cast<int32_t>(total * sizeof(SVertex)))) {
        FATAL_ERROR("%s", "CSimpleModel::loadBinary - corrupt");
    }
    for (size_t i = 0; i < total; ++i) {
        const uint8_t* const p = &bytes[i * sizeof(SVertex)];
        vertices[i] = SVertex{floatAt(p),      floatAt(p + 4),  floatAt(p + 8),  floatAt(p + 12),
                              floatAt(p + 16), floatAt(p + 20), floatAt(p + 24), floatAt(p + 28)};
    }
    if (!readBytes(*in, bytes.data(), faceCount * 6)) {
        FATAL_ERROR("%s", "CSimpleModel::loadBinary - corrupt");
    }
    for (int32_t i = 0; i < faceCount * 3; ++i) {
        // The low byte comes first: bytes 0x34, 0x12 give index 0x1234.
        faces[i] = static_cast<uint16_t>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
        if (faces[i] >= vertexCount) {
            FATAL_ERROR("%s", "CSimpleModel::loadBinary - corrupt");
        }
    }
    resetBounds();
    expandBounds(boundsMin, boundsMax);
    computeBasis();
}

void CSimpleModel::resetBounds() {
    std::fill(boundsMin, boundsMin + 3, kBoxStart);
    std::fill(boundsMax, boundsMax + 3, kBoxStartNegative);
}

void CSimpleModel::computeBounds() {
    // A packet mesh keeps the box it was read with.
    if (vertices == nullptr) {
        return;
    }
    resetBounds();
    expandBounds(boundsMin, boundsMax);
}

// Widens the caller's box without resetting it, so one box can be grown over several meshes in
// turn. Without vertex arrays the stored box stands in for the vertices.
void CSimpleModel::expandBounds(float* const min, float* const max) const {
    if (vertices == nullptr) {
        for (int32_t axis = 0; axis < 3; ++axis) {
            min[axis] = std::min(min[axis], boundsMin[axis]);
            max[axis] = std::max(max[axis], boundsMax[axis]);
        }
        return;
    }
    // All frames count, so the one box holds whichever frame intersectSegment is asked to test.
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        for (int32_t i = 0; i < vertexCount; ++i) {
            const SVertex& v = vertices[frame * vertexCapacity + i];
            const float position[3] = {v.x, v.y, v.z};
            for (int32_t axis = 0; axis < 3; ++axis) {
                min[axis] = std::min(min[axis], position[axis]);
                max[axis] = std::max(max[axis], position[axis]);
            }
        }
    }
}

void CSimpleModel::afterGeometryChange() {
    computeBounds();
    clearOptimizedState();
}

void CSimpleModel::recentre(const float* const min, const float* const max) {
    // The box given need not be the mesh's own, so several meshes can be moved together by their
    // common box. With 2 to 10 on an axis the centre is 2 + 8 x 0.5 = 6, and moving by -6 leaves
    // -4 to 4.
    const CVector centre{min[0] + (max[0] - min[0]) * 0.5f, min[1] + (max[1] - min[1]) * 0.5f,
                         min[2] + (max[2] - min[2]) * 0.5f};
    translate(CVector{-centre.x, -centre.y, -centre.z});
}

void CSimpleModel::scale(const float factor) {
    scaleBy(CVector{factor, factor, factor});
}

void CSimpleModel::scaleBy(const CVector& factors) {
    // A packet mesh has no vertex arrays to change, so it is left as it is; translate and
    // transform do the same.
    if (vertices == nullptr) {
        return;
    }
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        for (int32_t i = 0; i < vertexCount; ++i) {
            SVertex& v = vertexAt(frame, i);
            v.x *= factors.x;
            v.y *= factors.y;
            v.z *= factors.z;
        }
    }
    // The box is rebuilt from the vertices because scaling its corners fails for negative factors:
    // 1 to 3 times -1 would put the smallest corner at -1 and the largest at -3.
    afterGeometryChange();
}

void CSimpleModel::translate(const CVector& offset) {
    if (vertices == nullptr) {
        return;
    }
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        for (int32_t i = 0; i < vertexCount; ++i) {
            SVertex& v = vertexAt(frame, i);
            v.x += offset.x;
            v.y += offset.y;
            v.z += offset.z;
        }
    }
    afterGeometryChange();
}

void CSimpleModel::transform(const SXform& xform) {
    if (vertices == nullptr) {
        return;
    }
    SXform rotation = xform;
    // Normals are directions, so the translation must not be added to them; positions use the full
    // transform.
    clearTranslation(rotation);
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        for (int32_t i = 0; i < vertexCount; ++i) {
            SVertex& v = vertexAt(frame, i);
            CVector position;
            transformPoint(position, CVector{v.x, v.y, v.z}, xform);
            CVector normal;
            transformPoint(normal, CVector{v.nx, v.ny, v.nz}, rotation);
            const float length = squareRoot(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            // A transform that scales also stretches the normal: length 2 is brought back to 1. A
            // zero normal stays zero instead of being divided by zero.
            if (length > 0.0f) {
                normal = normal * (1.0f / length);
            }
            v = SVertex{position.x, position.y, position.z, normal.x, normal.y, normal.z, v.u, v.v};
        }
    }
    afterGeometryChange();
}

void CSimpleModel::computeBasis() {
    // A mesh without a basis or vertex arrays is skipped, so callers need not check first.
    if (basis == nullptr || vertices == nullptr) {
        return;
    }
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        // Each frame gets its own basis from its own vertices, but the face list is shared. The
        // basis uses the same vertexCapacity spacing as the vertices.
        CMini3D::computeTangentBasis(&vertexAt(frame, 0), vertexCount, faces, faceCount,
                                     basis + frame * vertexCapacity);
    }
}

void CSimpleModel::findNearestVertex(const CVector& point, CVector& position, float& bestDistanceSquared) const {
    if (vertices == nullptr) {
        return;
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        const SVertex& v = vertices[i];
        const float dx = v.x - point.x;
        const float dy = v.y - point.y;
        const float dz = v.z - point.z;
        const float distanceSquared = dx * dx + dy * dy + dz * dz;
        // The best distance is both input and output. The caller sets the search limit as a
        // square, 25 for a radius of 5, and may pass the same value through several meshes;
        // position changes only when a nearer vertex is found. Only the first frame is searched.
        if (distanceSquared < bestDistanceSquared) {
            bestDistanceSquared = distanceSquared;
            position.set(v.x, v.y, v.z);
        }
    }
}

float CSimpleModel::intersectSegment(const CVector& start, const CVector& end, const float frame, SVertex* const hit,
                                     const float largest) {
    if (vertexCount == 0 || faceCount == 0 || frameCount == 0) {
        return kNoHit;
    }
    const float origin[3] = {start.x, start.y, start.z};
    // This is the offset from start to end, not the end point, and the packet's test below is
    // given the same offset.
    const float segment[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
    const float entry = CMini3D::intersectBox(origin, segment, boundsMin, boundsMax, nullptr);
    // The box is tested first, so a segment that misses it or enters beyond the limit costs no
    // triangle tests. The box must therefore be up to date.
    if (entry > largest) {
        return kNoHit;
    }
    if (renderPacket != nullptr) {
        return renderPacket->intersectSegment(origin, segment, reinterpret_cast<float*>(hit), largest);
    }
    const int32_t whole = static_cast<int32_t>(frame);
    // The frame is cut to a whole number, so 2.7 tests frame 2, and one outside the range falls
    // back to frame 0.
    const SVertex* const list = &vertexAt(whole >= 1 && whole < frameCount ? whole : 0, 0);
    float best = largest;
    bool found = false;
    for (int32_t face = 0; face < faceCount; ++face) {
        const uint16_t* const f = faces + face * 3;
        const float fraction = CMini3D::intersectTriangle(origin, segment, &list[f[0]], &list[f[1]], &list[f[2]], hit,
                                                          best);
        // Each hit lowers the limit for the faces after it. With a limit of 1 and results 0.6, 0.8
        // and 0.4, best goes 0.6, 0.6, 0.4. On a tie the earlier face stays.
        if (fraction < best) {
            best = fraction;
            found = true;
        }
    }
    return found ? best : kNoHit;
}

void CSimpleModel::cacheTextures() {
    material.cacheTextures();
    clearOptimizedState();
}

int32_t CSimpleModel::getMemoryUsed() const {
    if (renderPacket != nullptr) {
        return renderPacket->dataSize + 360;
    }
    // Counts the room allocated, not the part in use: 100 vertex slots in one frame and 50 face
    // slots give 300 + 3200 + 320 = 3820 bytes. The basis is not included.
    return faceCapacity * 6 + frameCount * vertexCapacity * 32 + 320;
}

void CSimpleModel::setMaterialValues(const float constant1, const float constant2, const float constant3,
                                     const int32_t transparentPass, const int32_t alphaBlend) {
    material.lightConstants[0] = constant1;
    material.lightConstants[1] = constant2;
    material.lightConstants[2] = constant3;
    material.transparentPass = transparentPass;
    material.alphaBlend = alphaBlend;
}

void CSimpleModel::setBaseTextureName(const char* const name) {
    // A name too long for the field is cut and still terminated.
    std::snprintf(material.baseTexture.name, sizeof(material.baseTexture.name), "%s", name);
    material.baseTexture.index = 0;
    clearOptimizedState();
}

void CSimpleModel::setBumpTextureName(const char* const name) {
    std::snprintf(material.bumpTexture.name, sizeof(material.bumpTexture.name), "%s", name);
    // The old index belonged to the previous name. No basis is made here; that takes a later
    // allocMemory, and computeBasis to fill it.
    material.bumpTexture.index = 0;
    clearOptimizedState();
}

void CSimpleModel::setShadingMode(const int32_t mode) {
    material.shadingMode = mode;
    if (mode == 1) {
        // Leaving mode 1 does not bring the basis back; it returns only when allocMemory next runs
        // with a bump texture named.
        freeBasis();
    }
}
