#pragma once
#include "support/CInStream.h"

// An in-stream over a block of memory, either the caller's or one it owns (allocated with
// malloc; freed on close).
class CInStreamMemory : public CInStream {
public:
    CInStreamMemory() = default;
    // Reads the caller's block; it is not freed.
    CInStreamMemory(const void* data, int32_t size);
    ~CInStreamMemory() override;

    int32_t ungetChar(int32_t c) override;
    int32_t peekChar() override;
    int32_t read(void* buffer, int32_t n) override;
    int32_t seek(int32_t offset, int32_t whence) override;
    int32_t tell() override;
    int32_t isOpen() override;
    int32_t eof() override;

    // Frees owned data and forgets the block.
    virtual void close();
    // Close, then read the block from its start; both return the size.
    virtual int32_t attach(const void* data, int32_t size);
    virtual int32_t attachOwned(void* data, int32_t size);

protected:
    int32_t nextChar() override;

private:
    const uint8_t* mData = nullptr;
    int32_t mSize = 0;
    int32_t mPosition = 0;
    int32_t mOwnsData = 0;
};
