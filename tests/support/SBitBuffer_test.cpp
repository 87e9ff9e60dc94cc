// The bit buffer: bit order, unfinished reads, ungot bits and failing outputs.
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/SBitBuffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Fails every byte with the given result.
class CFailingOut : public COutStream {
public:
    // The chosen result comes back from putChar and write alike, so it does not matter which of
    // them the bit buffer uses.
    explicit CFailingOut(const int32_t result) : mResult(result) {}
    int32_t putChar(int32_t) override { return mResult; }
    int32_t write(const void*, int32_t) override { return mResult; }

private:
    int32_t mResult;
};

std::string written(const COutStreamMemory& out) {
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

// The values are packed upwards: 1 + (2 << 6) + (3 << 12) = 0x3081, sent low byte first. That
// makes 18 bits, so flushAll adds a third byte for the last two, which are zero.
TEST(SBitBuffer, WritesLeastSignificantBitFirst) {
    COutStreamMemory out;
    SBitBuffer bits;
    EXPECT_EQ(bits.writeBits(6, 1, out), 0);
    EXPECT_EQ(bits.writeBits(6, 2, out), 0);
    EXPECT_EQ(bits.writeBits(6, 3, out), 0);
    EXPECT_EQ(bits.flushAll(out), 0);
    EXPECT_EQ(written(out), std::string("\x81\x30\x00", 3));
    EXPECT_EQ(bits.count, 0);
}

// The low six bits of 0xB5 are 0x35, and the upper two, value 2, stay behind. They become the
// lowest bits of the next value, with four bits of 0x0F placed above them; the other four wait.
TEST(SBitBuffer, KeepsWhatAReadCannotFinish) {
    const char one = static_cast<char>(0xB5);  // 10 110101
    CInStreamMemory in(&one, 1);
    SBitBuffer bits;
    EXPECT_EQ(bits.readBits(6, in), 0x35);
    EXPECT_EQ(bits.count, 2);
    EXPECT_EQ(bits.readBits(6, in), kStreamEnd);
    EXPECT_EQ(bits.count, 2) << "the two bits stay pending";
    EXPECT_EQ(bits.bits, 2u);

    const char more = static_cast<char>(0x0F);
    CInStreamMemory rest(&more, 1);
    EXPECT_EQ(bits.readBits(6, rest), 2 | (0xF << 2)) << "a later read with more input loses nothing";
    EXPECT_EQ(bits.count, 4);
}

// After three of the eight one bits are read, the ungot pair goes in front of the remaining five.
// takeBits hands over everything pending and leaves the buffer empty.
TEST(SBitBuffer, UngotBitsComeBackFirst) {
    const std::string data = "\xFF";
    CInStreamMemory in(data.data(), 1);
    SBitBuffer bits;
    EXPECT_EQ(bits.readBits(3, in), 7);
    bits.ungetBits(2, 0x1);
    EXPECT_EQ(bits.readBits(2, in), 1);
    EXPECT_EQ(bits.readBits(5, in), 0x1F);

    bits.ungetBits(3, 5);
    int32_t count = 0;
    EXPECT_EQ(bits.takeBits(count), 5u);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(bits.count, 0);
}

// Widths run from 1 to 31, so each value fits a non-negative int32_t. The stream stores no widths:
// the reader has to ask for the same ones in the same order. The fixed seed makes a failure
// repeatable.
TEST(SBitBuffer, ValuesOfAnyWidthComeBackAsWritten) {
    std::mt19937 generator(5);
    std::vector<std::pair<int32_t, uint32_t>> values;
    COutStreamMemory out;
    SBitBuffer writer;
    for (int i = 0; i < 2000; ++i) {
        const int32_t width = static_cast<int32_t>(generator() % 31) + 1;
        const uint32_t value = static_cast<uint32_t>(generator()) & ((1u << width) - 1);
        values.emplace_back(width, value);
        ASSERT_EQ(writer.writeBits(width, value, out), 0);
    }
    ASSERT_EQ(writer.flushAll(out), 0);
    CInStreamMemory in(out.data(), out.length());
    SBitBuffer reader;
    for (const auto& [width, value] : values) {
        ASSERT_EQ(reader.readBits(width, in), static_cast<int32_t>(value)) << width << " bits";
    }
}

// The low byte 0xBC fills the output and 0xA waits. Adding 0x123 above it makes 0x123A, 16 bits,
// which later come out as 0x3A and 0x12. Another 16 would make 32 bits, so they are refused and
// not taken in.
TEST(SBitBuffer, FullOutputKeepsTheBitsForLater) {
    uint8_t small[1];
    COutStreamMemory out(small, 1);
    SBitBuffer bits;
    EXPECT_EQ(bits.writeBits(12, 0xABC, out), 0);
    EXPECT_EQ(bits.count, 4);
    EXPECT_EQ(bits.writeBits(12, 0x123, out), -2) << "the output refused a byte, the bits wait";
    EXPECT_EQ(bits.count, 16);
    EXPECT_EQ(bits.writeBits(16, 0xFFFF, out), -1) << "more than 31 bits cannot wait";
    EXPECT_EQ(bits.count, 16) << "what was pending before stays";

    uint8_t room[4];
    COutStreamMemory more(room, 4);
    EXPECT_EQ(bits.flushAll(more), 0);
    EXPECT_EQ(small[0], 0xBC);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(room), 2), std::string("\x3A\x12", 2));
}

// writeBits returns -3 for a failed output, as distinct from the -2 for a full one, while the two
// flush calls pass on the output's own result.
TEST(SBitBuffer, FailingOutputIsAnError) {
    CFailingOut broken(-2);
    SBitBuffer bits;
    EXPECT_EQ(bits.writeBits(10, 0x3FF, broken), -3);
    EXPECT_EQ(bits.count, 10) << "the bits stay pending";
    EXPECT_EQ(bits.flushBytes(broken), -2);
    EXPECT_EQ(bits.flushAll(broken), -2);
}

// The 37 bits are more than a 32-bit word holds, so the buffer needs a wider one. Both values
// alternate ones and zeros and join without a break, giving four bytes of 0x55 and the last five
// bits as 0x15; a lost bit would break the pattern.
TEST(SBitBuffer, FailingOutputKeepsEveryUnwrittenBit) {
    COutStreamMemory out;
    SBitBuffer bits;
    ASSERT_EQ(bits.writeBits(7, 0x55, out), 0);
    CFailingOut broken(-2);
    EXPECT_EQ(bits.writeBits(30, 0x2AAAAAAA, broken), -3);
    EXPECT_EQ(bits.count, 37) << "the old 7 bits and the new 30 stay pending";
    EXPECT_EQ(bits.flushAll(out), 0);
    EXPECT_EQ(written(out), std::string("\x55\x55\x55\x55\x15", 5));
}

}  // namespace
