// A heap over a range of memory it does not own.
#include "support/CRemoteHeap.h"

#include "support/fatal.h"

#include <cstdlib>
#include <cstring>

namespace {

bool isFree(const SRemoteHeapBlock& block) {
    return (block.size & kRemoteBlockFree) != 0;
}

uint32_t sizeOf(const SRemoteHeapBlock& block) {
    return block.size & ~kRemoteBlockFree;
}

}  // namespace

CRemoteHeap::~CRemoteHeap() {
    std::free(blocks);
}

// May be called again: the old table is dropped first, and addresses handed out before mean
// nothing to the new one. An alignment or capacity below 1 becomes 1, and a negative size becomes
// 0.
void CRemoteHeap::init(const uintptr_t newBase, const int32_t newSize, const int32_t newAlignment,
                       const int32_t newCapacity) {
    std::free(blocks);
    // The whole range is one block, so the table needs room for it.
    capacity = newCapacity > 1 ? newCapacity : 1;
    blocks = static_cast<SRemoteHeapBlock*>(std::malloc(sizeof(SRemoteHeapBlock) * static_cast<size_t>(capacity)));
    if (blocks == nullptr) {
        FATAL_ERROR("out of memory");
    }
    alignment = newAlignment > 1 ? newAlignment : 1;
    base = newBase;
    size = newSize > 0 ? newSize : 0;
    reset();
}

void CRemoteHeap::release() {
    std::free(blocks);
    blocks = nullptr;
    alignment = 1;
    capacity = 0;
    count = 0;
    base = 0;
    size = 0;
}

void CRemoteHeap::reset() {
    // Before init and after release there is no table to fill.
    if (blocks == nullptr) {
        return;
    }
    blocks[0] = SRemoteHeapBlock{0, static_cast<uint32_t>(size) | kRemoteBlockFree};
    count = 1;
}

uintptr_t CRemoteHeap::alloc(const int32_t wanted) {
    if (wanted <= 0 || wanted > size) {
        return 0;
    }
    // Rounds up to a multiple of the alignment: 10 bytes at alignment 16 give 25 / 16 * 16 = 16.
    // The sum is done in 64 bits so that it cannot overflow. Only offsets are multiples of the
    // alignment; an address is aligned only if base is.
    const int64_t rounded = (static_cast<int64_t>(wanted) + alignment - 1) / alignment * alignment;

    // Best fit; the first block of exactly the size is taken at once.
    int32_t best = -1;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t blockSize = sizeOf(blocks[i]);
        if (!isFree(blocks[i]) || blockSize < rounded) {
            continue;
        }
        // The strict comparison keeps the lowest block among those of equal size.
        if (best < 0 || blockSize < sizeOf(blocks[best])) {
            best = i;
        }
        if (blockSize == rounded) {
            break;
        }
    }
    if (best < 0) {
        return 0;
    }

    const uint32_t used = static_cast<uint32_t>(rounded);
    const uint32_t surplus = sizeOf(blocks[best]) - used;
    // Clears the free flag, so the block counts as used whether or not it is split below.
    blocks[best].size = sizeOf(blocks[best]);
    if (surplus > 0) {
        if (best + 1 < count && isFree(blocks[best + 1])) {
            blocks[best + 1].offset -= surplus;
            blocks[best + 1].size += surplus;
            blocks[best].size = used;
        } else if (count < capacity) {
            // The front is handed out and the rest becomes a new free block behind it: taking 16
            // from a free block of 100 at offset 0 leaves 84 free at offset 16. insertBlock has no
            // bounds check, so the test against capacity has to come before it.
            insertBlock(best + 1, SRemoteHeapBlock{blocks[best].offset + used, surplus | kRemoteBlockFree});
            blocks[best].size = used;
        }
        // With the table full the block keeps its whole size.
    }
    return base + blocks[best].offset;
}

void CRemoteHeap::free(const uintptr_t address) {
    // An address too far above base is dropped here, since the cast below would cut it down to an
    // offset that might match a block.
    if (address < base || address - base > UINT32_MAX) {
        return;
    }
    const int32_t index = findBlock(static_cast<uint32_t>(address - base));
    if (index < 0 || isFree(blocks[index])) {
        return;
    }
    // The following block is merged first, because removing it leaves index valid. With 0..16
    // free, 16..48 in use and 48..100 free, freeing offset 16 ends in one free block 0..100.
    if (index + 1 < count && isFree(blocks[index + 1])) {
        blocks[index].size += sizeOf(blocks[index + 1]);
        removeBlock(index + 1);
    }
    if (index > 0 && isFree(blocks[index - 1])) {
        // The previous block already carries the free flag and sizeOf strips it from the added
        // size; the sum stays below the flag bit because the whole range fits in an int32.
        blocks[index - 1].size += sizeOf(blocks[index]);
        removeBlock(index);
    } else {
        blocks[index].size |= kRemoteBlockFree;
    }
}

void CRemoteHeap::insertBlock(const int32_t index, const SRemoteHeapBlock block) {
    std::memmove(&blocks[index + 1], &blocks[index], sizeof(SRemoteHeapBlock) * static_cast<size_t>(count - index));
    blocks[index] = block;
    ++count;
}

void CRemoteHeap::removeBlock(const int32_t index) {
    std::memmove(&blocks[index], &blocks[index + 1],
                 sizeof(SRemoteHeapBlock) * static_cast<size_t>(count - index - 1));
    --count;
}

// Binary search, which relies on the table staying sorted by offset. An offset inside a block
// matches nothing, so free ignores it.
int32_t CRemoteHeap::findBlock(const uint32_t offset) const {
    int32_t low = 0;
    int32_t high = count - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        if (blocks[middle].offset == offset) {
            return middle;
        }
        if (blocks[middle].offset < offset) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}
