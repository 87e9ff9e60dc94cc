#pragma once
#include "support/CInStream.h"
#include "support/COutStream.h"

#include <cstdint>

// Turns one byte stream into another, step by step. The base codec passes bytes through
// unchanged; derived codecs override reset, process and finish.
//
// Results of process and finish: 1 = all input consumed (finish: all output written); 2 = the
// output refused a byte, call again once it has room (nothing is lost); 0 = error.
class CCodec {
public:
    CCodec() = default;
    virtual ~CCodec() = default;
    CCodec(const CCodec&) = delete;
    CCodec& operator=(const CCodec&) = delete;

    // Prepares for a new stream.
    virtual void reset();
    // Feeds everything the input holds.
    virtual int32_t process(CInStream& in, COutStream& out);
    // Writes what is still held back, once after the last of the input.
    virtual int32_t finish(COutStream& out);

    // process into a buffer (and finish when finishFlag is set); 1 when both returned 1.
    // size becomes the space left in the buffer.
    int32_t processToMemory(CInStream& in, void* buffer, int32_t& size, int32_t finishFlag);
    // process from a buffer; 1 when it returned 1. size becomes the input not consumed.
    int32_t processFromMemory(const void* buffer, int32_t& size, COutStream& out);
    // Both at once: inSize becomes the input left, outSize the output space left.
    int32_t processMemory(const void* inBuffer, int32_t& inSize, void* outBuffer, int32_t& outSize,
                          int32_t finishFlag);
    // Reads a file through the look-up (archives first) and writes another ("wb"); 1 when
    // reset, process and finish all succeeded, 0 when either file does not open.
    int32_t processFile(const char* inPath, const char* outPath);
    // finish into a buffer; 1 when it returned 1. size becomes the space left.
    int32_t finishToMemory(void* buffer, int32_t& size);
};
