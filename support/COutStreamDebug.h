#pragma once
#include "support/COutStream.h"

// An out-stream that sends whole lines to the debug output. All debug streams share one line
// buffer of 256 characters; a full buffer goes out as a line of its own.
class COutStreamDebug : public COutStream {
public:
    int32_t putChar(int32_t c) override;
    int32_t write(const void* buffer, int32_t n) override;
    int32_t seek(int32_t offset, int32_t whence) override;
    int32_t tell() override;
};

// The game loop's debug listings.
extern COutStreamDebug gDebugOutStream;
