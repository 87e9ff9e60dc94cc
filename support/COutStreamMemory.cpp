// Writing into memory.
#include "support/COutStreamMemory.h"

#include "support/CInStreamMemory.h"
#include "support/seekTarget.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
// Spare room added past the needed end whenever the buffer grows, so a run of small writes
// reallocates once per 16384 bytes.
constexpr int64_t kGrowthStep = 0x4000;
}

COutStreamMemory::COutStreamMemory(void* const buffer, const int32_t size) {
    attach(buffer, size);
}

COutStreamMemory::~COutStreamMemory() {
    reset();
}

// Callers pass a capacity above the present one. On failure nothing has changed: realloc leaves
// the old buffer valid, so what was written survives.
bool COutStreamMemory::grow(const int64_t capacity) {
    if (capacity > INT32_MAX) {
        return false;
    }
    void* const grown = std::realloc(mBuffer, static_cast<size_t>(capacity));
    if (grown == nullptr) {
        return false;
    }
    mBuffer = static_cast<uint8_t*>(grown);
    // realloc leaves the new part unset; zeroing it is what makes a gap left by a seek read as
    // zeros.
    std::memset(mBuffer + mCapacity, 0, static_cast<size_t>(capacity - mCapacity));
    mCapacity = static_cast<int32_t>(capacity);
    return true;
}

int32_t COutStreamMemory::putChar(const int32_t c) {
    // A full fixed buffer gives -1 and a failed growth -2; SBitBuffer::writeBits treats the two
    // differently.
    if (mPosition >= mCapacity) {
        if (mGrowable == 0) {
            return -1;
        }
        if (!grow(int64_t{mPosition} + kGrowthStep)) {
            return -2;
        }
    }
    mBuffer[mPosition++] = static_cast<uint8_t>(c);
    mLength = std::max(mLength, mPosition);
    return 0;
}

int32_t COutStreamMemory::write(const void* const buffer, const int32_t n) {
    if (n <= 0) {
        return 0;
    }
    int32_t count = n;
    // In 64 bits because the position may lie beyond the capacity. A fixed buffer takes what fits:
    // with capacity 10 and position 8, a write of 5 copies 2 and returns 2, and the next write
    // returns -1.
    if (int64_t{mCapacity} - mPosition < n) {
        if (mGrowable != 0) {
            if (!grow(int64_t{mPosition} + n + kGrowthStep)) {
                return -2;
            }
        } else if (mPosition >= mCapacity) {
            return -1;
        } else {
            count = mCapacity - mPosition;
        }
    }
    std::memcpy(mBuffer + mPosition, buffer, static_cast<size_t>(count));
    mPosition += count;
    mLength = std::max(mLength, mPosition);
    return count;
}

int32_t COutStreamMemory::seek(const int32_t offset, const int32_t whence) {
    const int64_t target = seekTarget(offset, whence, mPosition, mCapacity);
    // A refused seek returns 0 and leaves the position alone. Stopping kGrowthStep short of
    // INT32_MAX means the capacity putChar asks for at the new position still fits in an int32.
    if (target < 0 || target > INT32_MAX - kGrowthStep || (mGrowable == 0 && target > mCapacity)) {
        return 0;
    }
    mPosition = static_cast<int32_t>(target);
    return 1;
}

int32_t COutStreamMemory::tell() {
    return mPosition;
}

void COutStreamMemory::reset() {
    // mGrowable also marks ownership: only a growable stream's buffer is freed here, never a
    // caller's.
    if (mGrowable != 0) {
        std::free(mBuffer);
    }
    mBuffer = nullptr;
    mCapacity = 0;
    mPosition = 0;
    mLength = 0;
    mGrowable = 1;
}

void COutStreamMemory::attach(void* const buffer, const int32_t size) {
    // Must come first, while mGrowable still tells whether the old buffer is to be freed.
    reset();
    mBuffer = static_cast<uint8_t*>(buffer);
    mCapacity = buffer != nullptr ? std::max(size, 0) : 0;
    mGrowable = 0;
}

void* COutStreamMemory::detach(int32_t* const length) {
    void* const buffer = mBuffer;
    if (length != nullptr) {
        *length = mLength;
    }
    mGrowable = 0;  // the caller owns it now
    reset();
    return buffer;
}

void COutStreamMemory::transferTo(CInStreamMemory& in) {
    if (mBuffer == nullptr) {
        in.close();
    } else if (mGrowable != 0) {
        in.attachOwned(mBuffer, mLength);
        // The in-stream owns the buffer now; without this the reset below would free it.
        mGrowable = 0;
    } else {
        // A caller's fixed buffer stays the caller's.
        in.attach(mBuffer, mLength);
    }
    reset();
}
