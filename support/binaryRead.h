/*
 * Builds integers, floats and names out of raw stream bytes, with every read going through
 * readBytes, which accepts only a full count. A failed read does not rewind the stream.
 */
#pragma once
#include "support/CInStream.h"

#include <bit>
#include <cstdint>

// Little-endian values read from a stream; each is false when the stream ends first.

inline bool readBytes(CInStream& in, void* const buffer, const int32_t count) {
    // A count of 0 succeeds without touching the stream; a negative one fails.
    return count == 0 || (count > 0 && in.read(buffer, count) == count);
}

inline bool readInt32(CInStream& in, int32_t& value) {
    uint8_t bytes[4];
    if (!readBytes(in, bytes, 4)) {
        return false;
    }
    // Assembled by shifts, so the host's byte order does not matter: bytes 1, 2, 0, 0 give 513.
    value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

inline bool readFloat(CInStream& in, float& value) {
    int32_t bits = 0;
    if (!readInt32(in, bits)) {
        return false;
    }
    value = std::bit_cast<float>(bits);
    return true;
}

inline bool readFloats(CInStream& in, float* const values, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // On failure the values read so far stay in the array.
        if (!readFloat(in, values[i])) {
            return false;
        }
    }
    return true;
}

// A fixed-size name field, always terminated within it.
inline bool readName(CInStream& in, char* const name, const int32_t size) {
    if (!readBytes(in, name, size)) {
        return false;
    }
    // Overwrites the last byte read, so at most size - 1 characters survive; size must be at least
    // 1.
    name[size - 1] = '\0';
    return true;
}
