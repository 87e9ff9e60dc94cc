// Adding bytes, numbers, vectors and strings to a running CRC.
#include "core/actors/crcAccumulator.h"

#include <cstring>

// Feeds values into a CRC register that the caller owns and starts. Larger values break down into
// smaller ones: a vector into floats, a float into its bits as an integer, an integer into bytes.
// Order matters to the result.
void crcAddByte(SCrc32& crc, const uint8_t byte) {
    crc.addByte(byte);
}

void crcAddBytes(SCrc32& crc, const void* const data, const int32_t length) {
    if (length <= 0) {
        return;
    }
    crc.addBytes(data, length);
}

void crcAddInt(SCrc32& crc, const int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int32_t shift = 0; shift < 32; shift += 8) {
        // Shifting makes the byte order independent of the platform: 0x11223344 goes in as 44, 33,
        // 22, 11.
        crc.addByte(static_cast<uint8_t>(bits >> shift));
    }
}

void crcAddFloat(SCrc32& crc, const float value) {
    int32_t bits = 0;
    // Copying keeps the bit pattern: 1.0f becomes 0x3F800000, where a cast would give 1.
    std::memcpy(&bits, &value, sizeof(bits));
    crcAddInt(crc, bits);
}

void crcAddVector(SCrc32& crc, const CVector& vector) {
    crcAddFloat(crc, vector.x);
    crcAddFloat(crc, vector.y);
    crcAddFloat(crc, vector.z);
}

void crcAddString(SCrc32& crc, const char* const text) {
    if (text == nullptr) {
        return;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        crc.addByte(static_cast<uint8_t>(*c));
    }
}
