#pragma once
#include "support/COutStream.h"

class CInStreamMemory;

// An out-stream into memory: a buffer of its own that grows (allocated with malloc), or a
// caller's fixed buffer that is never overrun.
class COutStreamMemory : public COutStream {
public:
    // Empty and growable.
    COutStreamMemory() = default;
    // Writes into the caller's fixed buffer.
    COutStreamMemory(void* buffer, int32_t size);
    ~COutStreamMemory() override;

    int32_t putChar(int32_t c) override;
    int32_t write(const void* buffer, int32_t n) override;
    // whence 2 counts from the capacity. A growable stream may seek past it; the next write
    // grows the buffer (the gap reads as zeros).
    int32_t seek(int32_t offset, int32_t whence) override;
    int32_t tell() override;

    // Frees an own buffer; afterwards empty and growable.
    virtual void reset();
    // Resets, then writes into the caller's fixed buffer.
    virtual void attach(void* buffer, int32_t size);

    // Hands the buffer and the length written to the caller and resets.
    void* detach(int32_t* length);
    // Gives what was written to an in-stream (which then owns an own buffer) and resets.
    void transferTo(CInStreamMemory& in);

    const uint8_t* data() const { return mBuffer; }
    int32_t length() const { return mLength; }

private:
    bool grow(int64_t capacity);

    uint8_t* mBuffer = nullptr;
    int32_t mCapacity = 0;
    int32_t mPosition = 0;
    int32_t mLength = 0;  // the highest position written
    int32_t mGrowable = 1;
};
