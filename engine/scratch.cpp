// Scratch memory: a stack pushed and popped by the frame's work.
#include "engine/scratch.h"

#include "support/fatal.h"

#include <cstdlib>

namespace {

constexpr uintptr_t kScratchAlignment = 16;

void* gScratchBlock = nullptr;
uintptr_t gScratchBase = 0;
uintptr_t gScratchEnd = 0;
uintptr_t gScratchTop = 0;

uintptr_t roundedScratchSize(const int64_t size) {
    return (static_cast<uintptr_t>(size) + kScratchAlignment - 1) & ~(kScratchAlignment - 1);
}

}  // namespace

void initScratchMemory() {
    gScratchBlock = std::malloc(kScratchMemorySize + kScratchAlignment);
    if (gScratchBlock == nullptr) {
        FATAL_ERROR("out of memory");
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(gScratchBlock);
    gScratchBase = (address + kScratchAlignment - 1) & ~(kScratchAlignment - 1);
    gScratchEnd = gScratchBase + kScratchMemorySize;
    gScratchTop = gScratchBase;
}

void freeScratchMemory() {
    std::free(gScratchBlock);
    gScratchBlock = nullptr;
    gScratchBase = 0;
    gScratchEnd = 0;
    gScratchTop = 0;
}

void* pushScratchMemory(const int64_t size) {
    // Checked as byte counts before the top moves, so a negative or huge size cannot wrap it.
    // The room left is a multiple of 16, so a size that fits still fits once rounded up.
    const int64_t remaining = static_cast<int64_t>(gScratchEnd - gScratchTop);
    if (size < 0 || size > remaining) {
        FATAL_ERROR("pushScratchMemory - stack overflow");
    }
    void* const block = reinterpret_cast<void*>(gScratchTop);
    gScratchTop += roundedScratchSize(size);
    return block;
}

void popScratchMemory(const int64_t size) {
    const int64_t used = static_cast<int64_t>(gScratchTop - gScratchBase);
    if (size < 0 || size > used) {
        FATAL_ERROR("popScratchMemory - stack imbalance");
    }
    gScratchTop -= roundedScratchSize(size);
}
