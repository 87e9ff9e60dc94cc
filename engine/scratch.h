#pragma once
#include <cstdint>

// The scratch-memory stack: one fixed block for short-lived work buffers. A push returns the
// current top and moves it up by the size rounded to 16 bytes; the matching pop, of the same size
// and in reverse order, moves it back. Main thread only.
constexpr int64_t kScratchMemorySize = 0x3800;

// Allocates the block; failure is fatal.
void initScratchMemory();
void freeScratchMemory();

// A 16-byte aligned block of at least size bytes; running past the block is fatal.
void* pushScratchMemory(int64_t size);
// Gives back the last push of that size; popping below the base is fatal.
void popScratchMemory(int64_t size);
