// The global operator new and delete, counting the calling thread's allocations while asked.
#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

// Replaces the global new and delete operators with malloc and free, sending each new through one
// helper that keeps the tally. Switch and tally are per thread, so a start and its stop must run
// on the same thread.
thread_local bool tCounting = false;
thread_local int32_t tAllocations = 0;

// The tally rises before malloc runs, so a failed request counts too. A size of 0 asks for 1 byte,
// because malloc(0) may return null and plain new would then throw.
void* countedAllocation(const std::size_t size) noexcept {
    if (tCounting) {
        ++tAllocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void startCountingAllocations() {
    tAllocations = 0;
    tCounting = true;
}

int32_t stopCountingAllocations() {
    // The tally stays, so a second stop returns the same number.
    tCounting = false;
    return tAllocations;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(const std::size_t size) {
    if (void* const p = countedAllocation(size)) {
        return p;
    }
    // Plain new may not return null, unlike the nothrow forms below.
    throw std::bad_alloc();
}
void* operator new[](const std::size_t size) {
    if (void* const p = countedAllocation(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new(const std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new[](const std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void operator delete(void* const p) noexcept { std::free(p); }
void operator delete[](void* const p) noexcept { std::free(p); }
void operator delete(void* const p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* const p, std::size_t) noexcept { std::free(p); }
void operator delete(void* const p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* const p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
