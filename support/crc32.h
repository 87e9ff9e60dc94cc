#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

class CInStream;

// A CRC-32 register: polynomial 0x04C11DB7, most significant bit first, no reflection and no
// final inversion. The value of the CRC is the register itself; each user starts it from its own
// value (clear gives 0). Every byte is taken as unsigned.
struct SCrc32 {
    uint32_t value = 0;

    void clear();
    // One register step.
    void addByte(uint8_t b);
    void addBytes(const void* data, int64_t n);
    // The characters and then the terminating zero.
    void addString(const char* s);
    // The same with a..z fed as A..Z (nothing else changes).
    void addStringUpper(const char* s);
    // Every byte of directory\name, found through the look-up hooks (archives first); 1 when the
    // whole file was read, 0 when it cannot be opened or a read fails.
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

// The register stepped over n bytes with the lookup tables only, whatever the processor offers;
// the faster paths must agree with it.
uint32_t crc32WithTables(uint32_t start, const void* data, size_t n);
