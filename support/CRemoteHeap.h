#pragma once
#include <cstdint>

// One entry of the block table: where the block starts, as an offset from the range's base,
// and its size, with kRemoteBlockFree set while it is free.
struct SRemoteHeapBlock {
    uint32_t offset;
    uint32_t size;
};

constexpr uint32_t kRemoteBlockFree = 0x80000000u;

// Best-fit bookkeeping of address ranges inside one block owned elsewhere; it never touches the
// managed memory. The table is sorted by address and covers the range without gaps, and a free
// never leaves two free blocks side by side. Main thread only.
class CRemoteHeap {
public:
    CRemoteHeap() = default;
    ~CRemoteHeap();
    CRemoteHeap(const CRemoteHeap&) = delete;
    CRemoteHeap& operator=(const CRemoteHeap&) = delete;

    // Starts over with one free block covering size bytes from base; block sizes are rounded to
    // the alignment and the table holds at most capacity blocks.
    void init(uintptr_t base, int32_t size, int32_t alignment, int32_t capacity);
    void release();
    // Makes the whole range one free block again.
    void reset();
    // The address of a block of at least size bytes, or 0 when nothing fits.
    uintptr_t alloc(int32_t size);
    // Gives back the block in use that starts at the address; any other address is ignored.
    void free(uintptr_t address);

    int32_t blockCount() const { return count; }
    const SRemoteHeapBlock& block(const int32_t index) const { return blocks[index]; }

private:
    void insertBlock(int32_t index, SRemoteHeapBlock block);
    void removeBlock(int32_t index);
    // The index of the block that starts at the offset, or -1.
    int32_t findBlock(uint32_t offset) const;

    int32_t alignment = 1;
    int32_t capacity = 0;
    int32_t count = 0;
    uintptr_t base = 0;
    int32_t size = 0;
    SRemoteHeapBlock* blocks = nullptr;
};
