// LZW compression and expansion: code widths, table resets, small steps and damaged streams.
#include "TestFolder.h"
#include "support/CInStreamMemory.h"
#include "support/CInStreamPipe.h"
#include "support/CLZWCompress.h"
#include "support/CLZWDecompress.h"
#include "support/COutStreamMemory.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>

namespace {

std::string bytesOf(const COutStreamMemory& out) {
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

std::string runAtOnce(CCodec& codec, const std::string& input) {
    codec.reset();
    CInStreamMemory in(input.data(), static_cast<int32_t>(input.size()));
    COutStreamMemory out;
    EXPECT_EQ(codec.process(in, out), 1);
    EXPECT_EQ(codec.finish(out), 1);
    return bytesOf(out);
}

// Feeds the input a few bytes at a time and drains the output through a tiny buffer, so that
// the codec is interrupted inside codes on both sides.
std::string runInSteps(CCodec& codec, const std::string& input, const size_t inStep, const int32_t outStep) {
    codec.reset();
    std::string output;
    auto drain = [&](auto step) {
        for (;;) {
            std::string buffer(static_cast<size_t>(outStep), '\0');
            COutStreamMemory out(buffer.data(), outStep);
            const int32_t result = step(out);
            output.append(buffer.data(), static_cast<size_t>(out.tell()));
            if (result != 2) {
                EXPECT_EQ(result, 1);
                return;
            }
        }
    };
    for (size_t at = 0; at < input.size(); at += inStep) {
        const std::string slice = input.substr(at, inStep);
        CInStreamMemory in(slice.data(), static_cast<int32_t>(slice.size()));
        drain([&](COutStream& out) { return codec.process(in, out); });
        EXPECT_EQ(in.eof(), 1) << "the whole slice was consumed";
    }
    drain([&](COutStream& out) { return codec.finish(out); });
    return output;
}

std::string sampleText(const size_t n, const uint32_t seed) {
    static const char* const kWords[] = {"portal ", "room ", "kessa ", "light\n", "the ", "of ", "\x01\x02\x03", "aaaa"};
    std::mt19937 generator(seed);
    std::string text;
    while (text.size() < n) {
        text += kWords[generator() % 8];
    }
    text.resize(n);
    return text;
}

std::string randomBytes(const size_t n, const uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator());
    }
    return bytes;
}

// The first code takes 8 bits; after the first entry (count 257) the code 256 takes the single
// bit 1 and a literal 9 bits (a 0 and its 8 bits); codes go out most significant bit first into
// bytes filled from bit 0.
TEST(CLZWCompress, SendsCodesWithTheFewestBits) {
    struct Case {
        std::string input;
        std::string expected;
    };
    for (const Case& c : {Case{"A", "\x82"}, Case{"AAA", std::string("\x82\x82\x04\x01", 4)},
                          Case{"AAAA", std::string("\x82\x82\x01", 3)}, Case{"", ""}}) {
        CLZWCompress compress(4096, 8);
        EXPECT_EQ(runAtOnce(compress, c.input), c.expected) << "input " << c.input;
    }
}

// A table of 257 entries resets at every second add. "ABCABAB": A (8 bits), B (8; adds AB),
// C (9 bits as 0 then 8, count 257; the add resets), A (8), B (8; adds AB), AB = 256 (the single
// bit 1, count 257; the add resets).
TEST(CLZWCompress, ResetsAFullTableAtEverySecondAdd) {
    struct Case {
        std::string input;
        std::string expected;
    };
    for (const Case& c : {Case{"ABCABAB", "\x82\x42\x84\x05\x85\x02"}, Case{"ABABAB", std::string("\x82\x42\x05\x85\x00", 5)}}) {
        CLZWCompress compress(257, 8);
        EXPECT_EQ(runAtOnce(compress, c.input), c.expected) << "input " << c.input;
        CLZWDecompress expand(257, 8);
        EXPECT_EQ(runAtOnce(expand, c.expected), c.input) << "input " << c.input;
    }
}

// Packs a text of 0 and 1 characters, first bit first, into bytes filled from bit 0.
std::string packBits(const std::string& bits) {
    std::string bytes((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1') {
            bytes[i / 8] = static_cast<char>(bytes[i / 8] | (1 << (i % 8)));
        }
    }
    return bytes;
}

// Eight runs of all 256 byte values, run b stepping by 2b + 1, never repeat a pair of
// neighbours: every code is a literal, sent as its value in the current width, most significant
// bit first (a literal lies below 2^(width - 1), so the walk sends every position). Code i goes
// out with count 255 + i (256 for the first two): widths 8, 8, then 9 from code 2, 10 from code
// 258, 11 from code 770, 12 from code 1794 to code 2047. The tail 226 241 211 226 then sends the
// entry 226 241 = 2302 at count 2303 (its one-bits alone: 11111111) and the entry 211 226 = 2301
// at count 2304 (1, then the ones of 128 to 4, the 0 at 2, then bit 1: 111111101).
TEST(CLZWCompress, GrowsItsCodesToTwelveBits) {
    std::string input;
    std::string bits;
    for (int32_t i = 0; i < 2048; ++i) {
        const int32_t literal = (i % 256) * (2 * (i / 256) + 1) % 256;
        input += static_cast<char>(literal);
        const int32_t width = i == 0 ? 8 : std::bit_width(static_cast<uint32_t>(254 + i));
        for (int32_t bit = width - 1; bit >= 0; --bit) {
            bits += (literal >> bit) & 1 ? '1' : '0';
        }
    }
    input += std::string("\xe2\xf1\xd3\xe2", 4);
    bits += "11111111";
    bits += "111111101";
    const std::string expected = packBits(bits);
    ASSERT_EQ(expected.size(), 2722u);

    CLZWCompress compress(4096, 8);
    const std::string packed = runAtOnce(compress, input);
    ASSERT_EQ(packed.size(), expected.size());
    EXPECT_TRUE(packed == expected);
    // Worked by hand where each width begins, and at the end.
    struct Byte {
        size_t at;
        uint8_t value;
    };
    for (const Byte& b : {Byte{0, 0x00}, Byte{1, 0x80}, Byte{2, 0x80}, Byte{3, 0x00}, Byte{290, 0x80}, Byte{291, 0x01},
                          Byte{930, 0x80}, Byte{931, 0x03}, Byte{2338, 0x80}, Byte{2339, 0x07}, Byte{2716, 0x70},
                          Byte{2717, 0x04}, Byte{2718, 0x8F}, Byte{2719, 0xFF}, Byte{2720, 0x7F}, Byte{2721, 0x01}}) {
        EXPECT_EQ(static_cast<uint8_t>(packed[b.at]), b.value) << "byte " << b.at;
    }
    CLZWDecompress expand(4096, 8);
    EXPECT_TRUE(runAtOnce(expand, expected) == input);
}

TEST(CLZWCompress, ExpandsToTheInput) {
    struct Case {
        const char* what;
        std::string input;
        int32_t capacity;
        bool shrinks;  // to less than half
    };
    const Case cases[] = {
        {"repeated pairs", "ABABABA", 4096, false},
        {"text", sampleText(100000, 1), 4096, true},
        {"text, big table", sampleText(200000, 2), 65536, true},
        {"random bytes", randomBytes(50000, 3), 4096, false},
        {"table resets at every second add", sampleText(5000, 4), 257, false},
        {"small table", sampleText(20000, 5), 300, false},
        {"one long run", std::string(100000, 'z'), 1024, true},
        {"strings older than the expander's history", sampleText(1500000, 11), 1 << 18, true},
        {"every byte value", randomBytes(256, 6), 256, false},
    };
    for (const Case& c : cases) {
        CLZWCompress compress(c.capacity, 8);
        CLZWDecompress expand(c.capacity, 8);
        const std::string packed = runAtOnce(compress, c.input);
        EXPECT_TRUE(runAtOnce(expand, packed) == c.input) << c.what;
        if (c.shrinks) {
            EXPECT_LT(packed.size(), c.input.size() / 2) << c.what;
        }
    }
}

TEST(CLZWCompress, SmallStepsOnEitherSideChangeNothing) {
    struct Case {
        size_t length;
        size_t inStep;
        int32_t outStep;
    };
    for (const Case& c : {Case{30000, 1, 1}, Case{30000, 3, 2}, Case{30000, 1000, 7}, Case{30000, 7, 5000},
                          Case{900000, 5000, 70000}}) {
        const std::string input = sampleText(c.length, 7);
        CLZWCompress compress(4096, 8);
        const std::string packed = runAtOnce(compress, input);
        CLZWCompress again(4096, 8);
        EXPECT_TRUE(runInSteps(again, input, c.inStep, c.outStep) == packed) << c.inStep << "/" << c.outStep;
        CLZWDecompress expand(4096, 8);
        EXPECT_TRUE(runInSteps(expand, packed, c.inStep, c.outStep) == input) << c.inStep << "/" << c.outStep;
    }
}

TEST(CLZWCompress, NarrowLiteralsKeepTheirLowBits) {
    const std::string input = sampleText(4000, 8);
    for (int32_t width = 1; width < 8; ++width) {
        std::string masked = input;
        for (char& c : masked) {
            c = static_cast<char>(c & ((1 << width) - 1));
        }
        CLZWCompress compress(1 << 12, width);
        CLZWDecompress expand(1 << 12, width);
        const std::string back = runAtOnce(expand, runAtOnce(compress, input));
        // Without an end code, the zero bits padding the last byte may complete one more code.
        EXPECT_EQ(back.substr(0, masked.size()), masked) << width << " bits";
    }
}

TEST(CLZWDecompress, DamagedStreamsExpandWithoutFault) {
    const std::string input = sampleText(20000, 9);
    CLZWCompress compress(512, 8);
    const std::string packed = runAtOnce(compress, input);
    std::mt19937 generator(10);
    for (int round = 0; round < 200; ++round) {
        std::string damaged = packed;
        damaged[generator() % damaged.size()] ^= static_cast<char>(1 << (generator() % 8));
        damaged.resize(generator() % (damaged.size() + 1));
        CLZWDecompress expand(512, 8);
        runAtOnce(expand, damaged);
    }
    CLZWDecompress expand(512, 8);
    const std::string cut = runAtOnce(expand, packed.substr(0, packed.size() / 2));
    EXPECT_EQ(cut, input.substr(0, cut.size())) << "a truncated stream gives a prefix";
    EXPECT_GT(cut.size(), 0u);
}

TEST(CLZWDecompress, InputErrorIsAnError) {
    CInStreamPipe closed;
    COutStreamMemory out;
    CLZWDecompress expand(4096, 8);
    expand.reset();
    EXPECT_EQ(expand.process(closed, out), 0);
    CLZWCompress compress(4096, 8);
    compress.reset();
    EXPECT_EQ(compress.process(closed, out), 0);
}

TEST(CLZWDictionaryDeathTest, RefusesATableThatCannotHoldTheLiterals) {
    const DeathTestFolder inFolder;
    EXPECT_EXIT(CLZWCompress(255, 8).reset(), ::testing::ExitedWithCode(1),
                "CLZWDictionary::init - invalid capacity 255 for 8-bit literals");
    EXPECT_EXIT(CLZWDecompress(4096, 9).reset(), ::testing::ExitedWithCode(1),
                "CLZWDictionary::init - invalid capacity 4096 for 9-bit literals");
}

}  // namespace
