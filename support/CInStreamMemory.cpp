// Reading a block of memory as a stream.
#include "support/CInStreamMemory.h"

#include "support/seekTarget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Serves characters and blocks straight from memory, with mPosition moving between 0 and mSize.
// attach, which the constructor uses, closes the former block and starts at 0; attachOwned does
// the same and then marks the block to be freed by close. The block is not copied, so a caller's
// block must outlive its use here. Null data means a closed stream.
CInStreamMemory::CInStreamMemory(const void* const data, const int32_t size) {
    attach(data, size);
}

CInStreamMemory::~CInStreamMemory() {
    close();
}

int32_t CInStreamMemory::nextChar() {
    // After close the size is 0, so this gives kStreamEnd where peekChar and read give
    // kStreamError.
    if (mPosition >= mSize) {
        return kStreamEnd;
    }
    if (mData == nullptr) {
        return kStreamError;
    }
    return mData[mPosition++];
}

int32_t CInStreamMemory::ungetChar(const int32_t c) {
    // c is only checked for being a byte value; it is not compared with the byte stepped back
    // over.
    if (c < 0 || c > 255 || mData == nullptr || mPosition <= 0) {
        return 0;
    }
    --mPosition;
    return 1;
}

int32_t CInStreamMemory::peekChar() {
    if (mData == nullptr) {
        return kStreamError;
    }
    if (mPosition >= mSize) {
        return kStreamEnd;
    }
    return mData[mPosition];
}

int32_t CInStreamMemory::read(void* const buffer, const int32_t n) {
    if (mData == nullptr) {
        return kStreamError;
    }
    if (mPosition >= mSize) {
        return kStreamEnd;
    }
    if (n <= 0) {
        return 0;
    }
    const int32_t count = std::min(n, mSize - mPosition);
    std::memcpy(buffer, mData + mPosition, static_cast<size_t>(count));
    mPosition += count;
    return count;
}

int32_t CInStreamMemory::seek(const int32_t offset, const int32_t whence) {
    if (mData == nullptr) {
        return kStreamError;
    }
    const int64_t target = seekTarget(offset, whence, mPosition, mSize);
    // A target equal to mSize is allowed and puts the stream at its end; a refused one leaves the
    // position alone.
    if (target < 0 || target > mSize) {
        return 0;
    }
    mPosition = static_cast<int32_t>(target);
    return 1;
}

int32_t CInStreamMemory::tell() {
    return mData == nullptr ? -1 : mPosition;
}

int32_t CInStreamMemory::isOpen() {
    return mData != nullptr ? 1 : 0;
}

int32_t CInStreamMemory::eof() {
    if (mData == nullptr) {
        return -1;
    }
    return mPosition >= mSize ? 1 : 0;
}

void CInStreamMemory::close() {
    if (mOwnsData != 0) {
        std::free(const_cast<uint8_t*>(mData));
    }
    mData = nullptr;
    mSize = 0;
    mPosition = 0;
    mOwnsData = 0;
}

int32_t CInStreamMemory::attach(const void* const data, const int32_t size) {
    // This frees a block the stream already owns, so data must not point into that block.
    close();
    mData = static_cast<const uint8_t*>(data);
    mSize = std::max(size, 0);
    return mSize;
}

int32_t CInStreamMemory::attachOwned(void* const data, const int32_t size) {
    attach(data, size);
    // Ownership is set after attach, because the close inside attach clears the flag.
    mOwnsData = data != nullptr ? 1 : 0;
    return mSize;
}
