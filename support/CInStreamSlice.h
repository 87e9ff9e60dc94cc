#pragma once
#include "support/CInStream.h"

// A byte range of another in-stream, read as a stream of its own: offsets count from the range's
// start and nothing past its end can be read. The source must stand at the range's start when
// the slice is made, and is read only through the slice while the slice is in use.
class CInStreamSlice : public CInStream {
public:
    CInStreamSlice(CInStream* source, int32_t start, int32_t size);
    ~CInStreamSlice() override = default;

    int32_t ungetChar(int32_t c) override;
    int32_t peekChar() override;
    int32_t read(void* buffer, int32_t n) override;
    int32_t seek(int32_t offset, int32_t whence) override;
    int32_t tell() override;
    int32_t isOpen() override;
    int32_t eof() override;

protected:
    int32_t nextChar() override;

private:
    CInStream* mSource;
    int32_t mStart;
    int32_t mSize;
    int32_t mPosition = 0;
};
