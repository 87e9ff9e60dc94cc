#pragma once
#include <cstdint>

// Heap allocations through the global operator new, counted on the calling thread only while
// counting is on. Every test program linking the test helpers uses these replacements, which pair
// malloc with free so that the sanitizer build sees one allocator throughout.
void startCountingAllocations();
// Stops counting; the allocations made since the start.
int32_t stopCountingAllocations();
