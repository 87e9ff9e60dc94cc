// Reading a byte range of another stream as a stream of its own.
#include "support/CInStreamSlice.h"

#include "support/seekTarget.h"

#include <algorithm>

// Forwards reads to the source while counting its own mPosition from 0 to mSize, which keeps them
// inside the range. mStart is used only by seek, to turn a slice offset into a source offset. The
// two positions must move in step, so they advance only by what the source delivered. The source
// is not deleted here and must outlive the slice's use.
CInStreamSlice::CInStreamSlice(CInStream* const source, const int32_t start, const int32_t size)
    : mSource(source), mStart(start), mSize(std::max(size, 0)) {
}

int32_t CInStreamSlice::nextChar() {
    if (isOpen() == 0) {
        return kStreamError;
    }
    if (mPosition >= mSize) {
        return kStreamEnd;
    }
    const int32_t c = mSource->getChar();
    if (c >= 0) {
        ++mPosition;
    }
    return c;
}

int32_t CInStreamSlice::ungetChar(const int32_t c) {
    // The position test comes first, so the source is not asked to step back before the range; if
    // the source refuses, neither position moves.
    if (isOpen() == 0 || mPosition <= 0 || mSource->ungetChar(c) == 0) {
        return 0;
    }
    --mPosition;
    return 1;
}

int32_t CInStreamSlice::peekChar() {
    if (isOpen() == 0) {
        return kStreamError;
    }
    if (mPosition >= mSize) {
        return kStreamEnd;
    }
    return mSource->peekChar();
}

int32_t CInStreamSlice::read(void* const buffer, const int32_t n) {
    if (isOpen() == 0) {
        return kStreamError;
    }
    if (mPosition >= mSize) {
        return kStreamEnd;
    }
    if (n <= 0) {
        return 0;
    }
    const int32_t result = mSource->read(buffer, std::min(n, mSize - mPosition));
    if (result > 0) {
        mPosition += result;
    }
    return result;
}

int32_t CInStreamSlice::seek(const int32_t offset, const int32_t whence) {
    if (isOpen() == 0) {
        return 0;
    }
    const int64_t target = seekTarget(offset, whence, mPosition, mSize);
    // The source moves first, and mPosition follows only on success. With mStart 1000, a target of
    // 50 seeks the source to 1050 from its own start.
    if (target < 0 || target > mSize || mSource->seek(static_cast<int32_t>(mStart + target), 0) != 1) {
        return 0;
    }
    mPosition = static_cast<int32_t>(target);
    return 1;
}

int32_t CInStreamSlice::tell() {
    return isOpen() == 0 ? -1 : mPosition;
}

int32_t CInStreamSlice::isOpen() {
    return mSource != nullptr ? mSource->isOpen() : 0;
}

int32_t CInStreamSlice::eof() {
    if (isOpen() == 0) {
        return -1;
    }
    // A source that ends before the range does also ends the slice.
    return mPosition >= mSize ? 1 : mSource->eof();
}
