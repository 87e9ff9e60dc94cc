// Vertex blocks of the 3D layer: count x 32 bytes on a 32-byte boundary. The int32 just before a
// block holds its count and the byte 5 before it the distance back to the heap block.

#include "engine/CMini3D.h"
#include "support/fatal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Hands out 32-byte-aligned vertex storage from malloc and keeps its bookkeeping in the five bytes
// below each block. Allocation writes that header, and both freeing and resizing check alignment
// and header before relying on them. A block must therefore go back through free32 or realloc32,
// since its address need not be the one malloc returned.
constexpr size_t kVertexBytes = 32;
constexpr size_t kBlockSlack = 36;
constexpr uintptr_t kBlockAlignment = 32;
// The header needs five bytes, and rounding down from 36 bytes past the heap address leaves 5 to
// 36 in front, so the distance also fits in one byte.
constexpr int32_t kMinHeaderDistance = 5;
constexpr int32_t kMaxHeaderDistance = 36;

struct SBlockHeader {
    int32_t distance;
    int32_t count;
};

SBlockHeader readHeader(const uint8_t* const block) {
    SBlockHeader header;
    header.distance = block[-5];
    std::memcpy(&header.count, block - 4, sizeof(header.count));
    return header;
}

bool isSound(const SBlockHeader& header) {
    return header.distance >= kMinHeaderDistance && header.distance <= kMaxHeaderDistance && header.count > 0 &&
           header.count <= kMaxBlockVertices;
}

}  // namespace

void* CMini3D::alloc32(const int32_t count) {
    if (count <= 0 || count > kMaxBlockVertices) {
        FATAL_ERROR("CMini3D::alloc32 - vertexCount=%d", count);
    }
    uint8_t* const heapBlock = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(count) * kVertexBytes + kBlockSlack));
    if (heapBlock == nullptr) {
        FATAL_ERROR("CMini3D::allocVertexBuffer - Allocation of %d vertex failed", count);
    }
    // A heap address ending in 0x10 becomes 0x34 with the slack and rounds down to 0x20, a
    // distance of 16.
    const uintptr_t address = (reinterpret_cast<uintptr_t>(heapBlock) + kBlockSlack) & ~(kBlockAlignment - 1);
    uint8_t* const block = reinterpret_cast<uint8_t*>(address);
    block[-5] = static_cast<uint8_t>(block - heapBlock);
    std::memcpy(block - 4, &count, sizeof(count));
    return block;
}

void CMini3D::free32(void* const block) {
    if (block == nullptr) {
        return;
    }
    if (reinterpret_cast<uintptr_t>(block) % kBlockAlignment != 0) {
        FATAL_ERROR("CMini3D::free32 - pointer isn't aligned!");
    }
    uint8_t* const bytes = static_cast<uint8_t*>(block);
    const SBlockHeader header = readHeader(bytes);
    if (!isSound(header)) {
        FATAL_ERROR("CMini3D::free32 - memory corrupt (diff=%d, sz=%d)", header.distance, header.count);
    }
    std::free(bytes - header.distance);
}

// A count of zero frees the block and a null block allocates a new one. An unchanged count returns
// the same pointer; any other count moves the data, so old pointers into the block become invalid.
void* CMini3D::realloc32(void* const block, const int32_t count) {
    if (count == 0) {
        free32(block);
        return nullptr;
    }
    if (count < 0 || count > kMaxBlockVertices) {
        FATAL_ERROR("CMini3D::realloc32 - vertexCount=%d", count);
    }
    if (block == nullptr) {
        return alloc32(count);
    }
    if (reinterpret_cast<uintptr_t>(block) % kBlockAlignment != 0) {
        FATAL_ERROR("CMini3D::realloc32 - pointer isn't aligned!");
    }
    const SBlockHeader header = readHeader(static_cast<const uint8_t*>(block));
    if (!isSound(header)) {
        FATAL_ERROR("CMini3D::realloc32 - memory corrupt (diff=%d, sz=%d)", header.distance, header.count);
    }
    if (count == header.count) {
        return block;
    }
    void* const resized = alloc32(count);
    // Copies only what both blocks can hold; when growing, the added vertices stay uninitialised.
    std::memcpy(resized, block, static_cast<size_t>(std::min(count, header.count)) * kVertexBytes);
    free32(block);
    return resized;
}
