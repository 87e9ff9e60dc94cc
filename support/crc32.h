#pragma once
#include <cstdint>
#include <cstdio>

class CInStream;

// A CRC-32 register: polynomial 0x04C11DB7, most significant bit first, no reflection and no
// final inversion. The value of the CRC is the register itself.
struct SCrc32 {
    uint32_t value = 0;

    void clear();
    // One register step.
    void addByte(uint8_t b);
    void addBytes(const void* data, int64_t n);
    // The characters and then the terminating zero.
    void addString(const char* s);
    // The same with a..z fed as A..Z.
    void addStringUpper(const char* s);
    // Every byte of directory\name, found through the look-up hooks; 1 when the whole file was read.
    int32_t addFile(const char* directory, const char* name);
    // n bytes of an open file (all of them when n < 0, none when n = 0); 1 when n bytes were fed,
    // or, for n < 0, when the file ended without an error.
    int32_t addFileHandle(FILE* file, int64_t n);
    // The same over an in-stream; for n < 0, 1 only when the stream ended with its end mark.
    int32_t addStream(CInStream& in, int64_t n);
    // The 4 bytes of a value, least significant first.
    void addInt(int32_t v);
    // The 8 bytes of a value in memory order.
    void addDouble(double v);
};
