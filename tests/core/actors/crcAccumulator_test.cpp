// The CRC accumulator against the bitwise register, for bytes, values and strings.
#include "core/actors/crcAccumulator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The register step written out bit by bit.
uint32_t referenceByte(uint32_t crc, const uint8_t byte) {
    // The byte enters at the top of the register, so its highest bit is handled first.
    crc ^= static_cast<uint32_t>(byte) << 24;
    for (int32_t bit = 0; bit < 8; ++bit) {
        // The top bit is tested before the shift drops it. From a register of 0, byte 1 becomes
        // 0x01000000; seven plain shifts bring it to 0x80000000, and the eighth leaves 0x04C11DB7.
        crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

uint32_t reference(uint32_t crc, const std::vector<uint8_t>& bytes) {
    for (const uint8_t b : bytes) {
        crc = referenceByte(crc, b);
    }
    return crc;
}

TEST(CrcAccumulatorTest, BytesMatchTheBitwiseRegister) {
    // The fixed seed gives the same bytes and start values on each run, so a failure can be
    // repeated.
    std::mt19937 random(29);
    for (const int32_t length : {1, 2, 7, 64, 1000}) {
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(random());
        }
        const uint32_t start = static_cast<uint32_t>(random());
        SCrc32 whole{start};
        crcAddBytes(whole, bytes.data(), length);
        SCrc32 single{start};
        for (const uint8_t b : bytes) {
            crcAddByte(single, b);
        }
        // Comparing the block with the reference, and the single bytes with the block, ties all
        // three together from the same random start.
        EXPECT_EQ(whole.value, reference(start, bytes)) << length;
        EXPECT_EQ(single.value, whole.value) << length;
    }
}

TEST(CrcAccumulatorTest, ValuesGoInAsTheirLittleEndianBytes) {
    SCrc32 crc{0x12345678u};
    crcAddInt(crc, -2);
    // -2 is 0xFFFFFFFE, so its low byte 0xFE goes in first.
    EXPECT_EQ(crc.value, reference(0x12345678u, {0xFE, 0xFF, 0xFF, 0xFF}));

    crc.value = 1;
    crcAddFloat(crc, 1.0f);  // 0x3F800000
    EXPECT_EQ(crc.value, reference(1, {0x00, 0x00, 0x80, 0x3F}));

    crc.value = 2;
    crcAddVector(crc, CVector{1.0f, -2.0f, 0.5f});  // 0x3F800000, 0xC0000000, 0x3F000000
    EXPECT_EQ(crc.value, reference(2, {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F}));
}

TEST(CrcAccumulatorTest, StringsLeaveOutTheTerminatingZero) {
    SCrc32 crc{5};
    // 0xE9 is negative where char is signed; it must still go in as that one byte.
    crcAddString(crc, "Ab\xE9");
    EXPECT_EQ(crc.value, reference(5, {'A', 'b', 0xE9}));
    SCrc32 withZero{5};
    withZero.addString("Ab\xE9");
    EXPECT_EQ(withZero.value, referenceByte(crc.value, 0)) << "the register's own string adds the zero";
}

TEST(CrcAccumulatorTest, NothingToAddLeavesTheValue) {
    SCrc32 crc{0xCAFEF00Du};
    // The byte isn't zero and the pointer is valid, so the lengths 0 and -5 alone must keep it
    // out.
    const uint8_t byte = 1;
    crcAddBytes(crc, &byte, 0);
    crcAddBytes(crc, &byte, -5);
    crcAddString(crc, "");
    // A null string counts as an empty one.
    crcAddString(crc, nullptr);
    EXPECT_EQ(crc.value, 0xCAFEF00Du);
}

}  // namespace
