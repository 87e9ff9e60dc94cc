// An out-stream that only counts.
#include "support/COutStreamCount.h"

#include "support/seekTarget.h"

#include <algorithm>
#include <climits>

// Measures output size without storing it: putChar and write go through advance, which raises the
// maximum with the position, while seek moves the position alone. After 10 bytes, a seek to 4 and
// 3 more bytes, the position is 7 and the maximum still 10.
int32_t COutStreamCount::advance(const int64_t n) {
    if (mPosition + n > INT32_MAX) {
        return -1;
    }
    mPosition += static_cast<int32_t>(n);
    mMaximum = std::max(mMaximum, mPosition);
    return 0;
}

int32_t COutStreamCount::putChar(const int32_t c) {
    (void)c;
    return advance(1);
}

int32_t COutStreamCount::write(const void* const buffer, const int32_t n) {
    (void)buffer;
    if (n <= 0) {
        return 0;
    }
    return advance(n) == 0 ? n : -1;
}

int32_t COutStreamCount::seek(const int32_t offset, const int32_t whence) {
    // The target is kept in 64 bits until the range check, so the cast below loses nothing.
    const int64_t target = seekTarget(offset, whence, mPosition, mMaximum);
    if (target < 0 || target > INT32_MAX) {
        return 0;
    }
    mPosition = static_cast<int32_t>(target);
    return 1;
}

int32_t COutStreamCount::tell() {
    return mPosition;
}

void COutStreamCount::reset() {
    mPosition = 0;
    mMaximum = 0;
}
