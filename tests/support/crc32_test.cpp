// CRC-32: the published check values, zlib on mirrored input and every feeding path.
#include "TestFolder.h"
#include "support/CInStreamMemory.h"
#include "support/CInStreamPipe.h"
#include "support/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The start value goes straight into the register and the register comes back as it is, with no
// inversion at either end. Tests that compare with zlib must therefore do the inversion
// themselves.
uint32_t crcOf(const uint32_t start, const std::string& bytes) {
    SCrc32 crc;
    crc.value = start;
    crc.addBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    return crc.value;
}

// Moves bit i to bit 7 - i, so 0x01 becomes 0x80, while 0xC3 reads the same both ways and stays.
uint8_t reflect8(const uint8_t b) {
    uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit) {
        out = static_cast<uint8_t>(out | (((b >> bit) & 1) << (7 - bit)));
    }
    return out;
}

uint32_t reflect32(const uint32_t v) {
    uint32_t out = 0;
    for (int bit = 0; bit < 32; ++bit) {
        out |= ((v >> bit) & 1u) << (31 - bit);
    }
    return out;
}

// The standard fixes the sequence of mt19937 for a given seed, so a failing length can be
// reproduced. Each byte keeps the low eight bits of one generated number.
std::string randomBytes(const size_t n, const uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator());
    }
    return bytes;
}

TEST(SCrc32, GivesThePublishedCheckValues) {
    // The same nine bytes from two start values: the result depends on the start, which a caller
    // has to set in value before feeding, as the default is 0.
    EXPECT_EQ(crcOf(0, "123456789"), 0x89A1897Fu);
    EXPECT_EQ(crcOf(0xFFFFFFFF, "123456789"), 0x0376E6E7u) << "the check value of CRC-32/MPEG-2";
    EXPECT_EQ(crcOf(0xFFFFFFFF, ""), 0xFFFFFFFFu) << "an empty range leaves the start value";
}

// zlib's CRC-32 is the same polynomial with reflected bytes and result and a final inversion:
// feeding the mirrored bytes from 0xFFFFFFFF and mirroring and inverting the register must give
// zlib's value, for every length around the 16-byte steps and for bytes of every value.
TEST(SCrc32, AgreesWithZlibOnMirroredInput) {
    // The length doubles as the seed, so each size gets its own bytes. The sizes sit on both sides
    // of 16 and 32, and 100003 ends in a tail of 3 after its whole 16-byte steps.
    for (const size_t length : {1u, 7u, 15u, 16u, 17u, 31u, 33u, 255u, 4096u, 100003u}) {
        const std::string bytes = randomBytes(length, static_cast<uint32_t>(length));
        std::string mirrored = bytes;
        for (char& c : mirrored) {
            c = static_cast<char>(reflect8(static_cast<uint8_t>(c)));
        }
        // zlib does its own inversion before and after, so its start argument is 0 where the
        // register here starts from 0xFFFFFFFF.
        const uint32_t expected =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        EXPECT_EQ(reflect32(crcOf(0xFFFFFFFF, mirrored)) ^ 0xFFFFFFFFu, expected) << length << " bytes";
    }
}

// The register step exactly as defined: eight shift-and-conditional-XOR steps a byte.
uint32_t bitwiseCrc(uint32_t r, const uint8_t* const p, const size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // The byte enters at the top of the register, since bits are taken from the most
        // significant end. The loop then tests the top bit before the shift pushes it out, and
        // XORs the polynomial in when it was set.
        r ^= static_cast<uint32_t>(p[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
        }
    }
    return r;
}

// Long ranges take a folding path on processors that have carry-less multiplication: every
// length around its 16- and 64-byte steps, every alignment and several start values must give
// the bitwise register's value, and so must the table path.
TEST(SCrc32, EveryPathGivesTheBitwiseValue) {
    const std::string bytes = randomBytes(1200, 7);
    const auto* const base = reinterpret_cast<const uint8_t*>(bytes.data());
    for (const uint32_t start : {0u, 0xFFFFFFFFu, 0x12345678u}) {
        for (size_t offset = 0; offset < 16; offset += 5) {
            // Steps by 1 up to length 300, to meet each remainder around the block sizes, then by
            // 37 up to what the offset leaves, to reach long ranges without a slow run. Length 0
            // is included and must return the start value.
            for (size_t length = 0; length + offset <= bytes.size(); length += length < 300 ? 1 : 37) {
                const uint32_t expected = bitwiseCrc(start, base + offset, length);
                SCrc32 crc;
                crc.value = start;
                crc.addBytes(base + offset, static_cast<int64_t>(length));
                // Stops at the first mismatch; with an expectation, one broken path would report
                // thousands of failures.
                ASSERT_EQ(crc.value, expected) << length << " bytes at offset " << offset << " from " << start;
                ASSERT_EQ(crc32WithTables(start, base + offset, length), expected)
                    << length << " bytes at offset " << offset << " through the tables";
            }
        }
    }
}

// Where char is signed, 0x80 would widen to 0xFFFFFF80 and disturb the whole register. Feeding
// byte by byte through uint8_t gives the reference for addBytes, and zlib on the mirrored bytes 01
// FF C3 confirms it from outside.
TEST(SCrc32, BytesFromTheHighHalfCountAsUnsigned) {
    const std::string high = "\x80\xFF\xC3";
    SCrc32 byByte;
    for (const char c : high) {
        byByte.addByte(static_cast<uint8_t>(c));
    }
    EXPECT_EQ(byByte.value, crcOf(0, high));
    const uint32_t zlibValue = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("\x01\xFF\xC3"), 3));
    std::string mirrored = "\x80\xFF\xC3";
    EXPECT_EQ(reflect32(crcOf(0xFFFFFFFF, mirrored)) ^ 0xFFFFFFFFu, zlibValue);
}

TEST(SCrc32, FeedsInStepsAsAtOnce) {
    // The pieces 3 + 500 + 1 + 496 make up the 1000 bytes. The second one starts off any 16-byte
    // boundary of the data and is no multiple of 16, so a step that kept state outside value would
    // show here.
    const std::string bytes = randomBytes(1000, 7);
    SCrc32 steps;
    steps.value = 0xFFFFFFFF;
    steps.addBytes(bytes.data(), 3);
    steps.addBytes(bytes.data() + 3, 500);
    steps.addByte(static_cast<uint8_t>(bytes[503]));
    steps.addBytes(bytes.data() + 504, 496);
    EXPECT_EQ(steps.value, crcOf(0xFFFFFFFF, bytes));
}

TEST(SCrc32, StringsIncludeTheirTerminator) {
    SCrc32 text;
    text.addString("abc");
    // The length 4 is needed: built from the pointer alone, the string would end before the zero
    // byte that addString feeds as well.
    EXPECT_EQ(text.value, crcOf(0, std::string("abc\0", 4)));
    EXPECT_EQ(text.value, 0xBA16A184u);

    SCrc32 upper;
    upper.addStringUpper("abc");
    SCrc32 capitals;
    capitals.addString("ABC");
    EXPECT_EQ(upper.value, capitals.value);
    EXPECT_EQ(upper.value, 0x4B4941B3u);

    SCrc32 mixed;
    // The brace follows z directly in ASCII, so '{' catches an upper limit that is one too high;
    // '-' and the capital Z must pass unchanged.
    mixed.addStringUpper("a-Z{z}");
    SCrc32 expected;
    expected.addString("A-Z{Z}");
    EXPECT_EQ(mixed.value, expected.value) << "only the letters a to z change";

    text.clear();
    EXPECT_EQ(text.value, 0u);
}

TEST(SCrc32, NumbersGoLeastSignificantByteFirst) {
    SCrc32 number;
    number.addInt(0x04030201);
    EXPECT_EQ(number.value, crcOf(0, std::string("\x01\x02\x03\x04", 4)));

    // The expected bytes are the double's memory image, copied with memcpy because reading it
    // through another pointer type is not allowed for general types. They are least significant
    // first on a little-endian machine.
    const double value = 1.5;
    std::string bytes(sizeof(value), '\0');
    std::memcpy(bytes.data(), &value, sizeof(value));
    SCrc32 real;
    real.addDouble(value);
    EXPECT_EQ(real.value, crcOf(0, bytes));
}

TEST(SCrc32, FileHandleFeedsAsManyBytesAsAsked) {
    TestFolder folder;
    const std::string path = folder.write("five.bin", "12345");
    // A count of -1 means up to the end of the file. Asking for 10 of 5 bytes returns 0, yet the
    // five bytes are already in the register, so a caller can't take a failed call as one without
    // effect.
    struct Case {
        int64_t n;
        int32_t result;
        std::string fed;
    };
    for (const Case& c : {Case{10, 0, "12345"}, Case{-1, 1, "12345"}, Case{3, 1, "123"}, Case{0, 1, ""}}) {
        // Opened anew for each case, because the previous one left the read position somewhere
        // inside the file.
        FILE* const file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        SCrc32 crc;
        EXPECT_EQ(crc.addFileHandle(file, c.n), c.result) << "n = " << c.n;
        EXPECT_EQ(crc.value, crcOf(0, c.fed)) << "n = " << c.n;
        std::fclose(file);
    }
}

TEST(SCrc32, StreamFeedsAsManyBytesAsAsked) {
    const std::string bytes = randomBytes(70000, 3);
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SCrc32 crc;
    // The first call takes 40000 bytes and leaves the stream there; -1 then takes the remaining
    // 30000. Both go into one register, which must equal the checksum of the whole.
    EXPECT_EQ(crc.addStream(in, 40000), 1);
    EXPECT_EQ(crc.addStream(in, -1), 1) << "the rest, to the end";
    EXPECT_EQ(crc.value, crcOf(0, bytes));
    EXPECT_EQ(crc.addStream(in, 1), 0) << "nothing left";

    // This pipe has not been opened, so reading from it fails. With -1 the end of data counts as
    // success, and the test keeps a failed read from passing for that end.
    CInStreamPipe closed;
    SCrc32 failed;
    EXPECT_EQ(failed.addStream(closed, -1), 0) << "a stream that fails is no end";
}

TEST(SCrc32, FileIsFoundThroughTheLookUp) {
    TestFolder folder;
    // Declared after folder and so destroyed before it. The file is then asked for in lower case,
    // though it lies on disk as Data/Stamp.BIN.
    const ScopedCurrentDir inFolder(folder.path());
    const std::string bytes = randomBytes(5000, 11);
    folder.write("Data/Stamp.BIN", bytes);
    SCrc32 crc;
    crc.value = 0xFFFFFFFF;
    EXPECT_EQ(crc.addFile("data", "stamp.bin"), 1);
    EXPECT_EQ(crc.value, crcOf(0xFFFFFFFF, bytes));
    SCrc32 missing;
    EXPECT_EQ(missing.addFile("data", "missing.bin"), 0);
    EXPECT_EQ(missing.value, 0u);
}

}  // namespace
