#pragma once
#include <cstdint>

class CInStream;
class COutStream;

// Values of a few bits at a time over byte streams, least significant bit first: the first bit of
// a stream is bit 0 of its first byte, and a value spanning bytes has its low bits in the earlier
// byte. The pending bits are right-aligned in the word; one buffer serves one direction.
struct SBitBuffer {
    int32_t count = 0;  // pending bits
    // At most 31 bits are pending in normal use; after an output error a write keeps every bit
    // it could not emit, up to 62.
    uint64_t bits = 0;

    void clear();

    // The next n bits (n < 32) as a value. On an input failure the bits gathered so far stay
    // pending and the stream's negative result is returned, so a later call loses nothing.
    int32_t readBits(int32_t n, CInStream& in);
    // Puts n bits back so that they are read again first; the value must fit in n bits and the
    // buffer must have room for them.
    void ungetBits(int32_t n, uint32_t value);
    // The pending bits; their count goes to count, and the buffer is cleared.
    uint32_t takeBits(int32_t& takenCount);

    // Appends the n bits (n < 32) of value. 0 on success; -2 when the output refused a byte and
    // every unwritten bit was kept pending for a later attempt; -1 when it refused one and the
    // new bits could not be kept (more than 31 pending); -3 when the output failed otherwise
    // (every unwritten bit, the new ones included, stays pending).
    int32_t writeBits(int32_t n, uint32_t value, COutStream& out);
    // Emits whole bytes while 8 bits are pending; 0, or the first negative result of putChar.
    int32_t flushBytes(COutStream& out);
    // flushBytes, then the last 1..7 bits as one byte padded with zero bits.
    int32_t flushAll(COutStream& out);
};
