#pragma once
#include "support/COutStream.h"

// An out-stream that only counts: it measures how much a writer would write.
class COutStreamCount : public COutStream {
public:
    int32_t putChar(int32_t c) override;
    int32_t write(const void* buffer, int32_t n) override;
    // whence 2 counts from the maximum.
    int32_t seek(int32_t offset, int32_t whence) override;
    int32_t tell() override;

    void reset();
    // The highest position reached.
    int32_t maximum() const { return mMaximum; }

private:
    int32_t advance(int64_t n);

    int32_t mPosition = 0;
    int32_t mMaximum = 0;
};
