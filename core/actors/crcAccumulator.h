#pragma once
#include "support/CVector.h"
#include "support/crc32.h"

#include <cstdint>

// Checksums of state on the CRC-32 register: values go in as their little-endian bytes. The
// running value is the caller's, and so is its start value.
void crcAddByte(SCrc32& crc, uint8_t byte);
// Nothing for a length of 0 or less.
void crcAddBytes(SCrc32& crc, const void* data, int32_t length);
void crcAddInt(SCrc32& crc, int32_t value);
// The four bytes of the float's bit pattern, least significant first.
void crcAddFloat(SCrc32& crc, float value);
// x, y, z.
void crcAddVector(SCrc32& crc, const CVector& vector);
// The characters without the terminating zero; nothing for null.
void crcAddString(SCrc32& crc, const char* text);
