// ASCII armour: its alphabet, lengths, unarmouring, truncation and full outputs.
#include "support/CAsciiArmor.h"
#include "support/CAsciiUnarmor.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <set>
#include <string>

namespace {

// Drives the armouring codec and its inverse through memory streams and compares the text and
// bytes they give. A codec is reset, fed through process until the input is used up, then flushed
// with finish, which writes the bits still held back. Both calls return 1 when done and 2 when the
// output is full, in which case the same call is repeated with a fresh output. One helper runs a
// codec with ample room, the other with a single byte of room, and both must give the same result.
std::string run(CCodec& codec, const std::string& input) {
    codec.reset();
    CInStreamMemory in(input.data(), static_cast<int32_t>(input.size()));
    COutStreamMemory out;
    EXPECT_EQ(codec.process(in, out), 1);
    EXPECT_EQ(codec.finish(out), 1);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

// Drains through a one-byte buffer: every character or byte meets a full output once.
std::string runThroughTinyOutput(CCodec& codec, const std::string& input) {
    codec.reset();
    CInStreamMemory in(input.data(), static_cast<int32_t>(input.size()));
    std::string output;
    // Starts with process and switches to finish once the input is used up. Only a 1 from finish
    // ends the loop normally.
    for (bool finishing = false;;) {
        char one = 0;
        COutStreamMemory out(&one, 1);
        const int32_t result = finishing ? codec.finish(out) : codec.process(in, out);
        // The buffer may have stayed empty, so tell decides whether its byte counts.
        output.append(&one, static_cast<size_t>(out.tell()));
        if (result == 1 && finishing) {
            return output;
        }
        if (result == 1) {
            finishing = true;
        } else if (result != 2) {
            // Any result but 1 or 2 would otherwise keep the loop running for ever.
            ADD_FAILURE() << "result " << result;
            return output;
        }
    }
}

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform.
std::string randomBytes(const size_t n, const uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator());
    }
    return bytes;
}

TEST(CAsciiArmor, AlphabetIsSixtyFourPrintableCharactersWithoutLookAlikes) {
    std::set<char> seen;
    char previous = 0;
    for (int32_t value = 0; value < 64; ++value) {
        const char c = armourSymbol(value);
        EXPECT_TRUE(std::isprint(static_cast<unsigned char>(c)) && c != ' ') << value;
        // Strictly rising codes also rule out duplicates.
        EXPECT_GT(c, previous) << "sorted by character code";
        EXPECT_EQ(armourSymbolValue(c), value);
        previous = c;
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_TRUE(seen.count('0') == 1 && seen.count('1') == 1);
    EXPECT_TRUE(seen.count('I') == 0 && seen.count('l') == 0 && seen.count('O') == 0);
    // The letters left out of the alphabet are still read, as the digits they resemble.
    EXPECT_EQ(armourSymbolValue('I'), armourSymbolValue('1'));
    EXPECT_EQ(armourSymbolValue('l'), armourSymbolValue('1'));
    EXPECT_EQ(armourSymbolValue('O'), armourSymbolValue('0'));
    // Blanks, line breaks and values outside the character range give -1, which is no symbol
    // value.
    for (const int32_t skipped : {int32_t{' '}, int32_t{'\n'}, int32_t{'\r'}, int32_t{'\t'}, 0, 200, -1}) {
        EXPECT_EQ(armourSymbolValue(skipped), -1) << skipped;
    }
}

TEST(CAsciiArmor, LengthIsEightBitsPerByteInSixBitCharacters) {
    // Eight bits per byte over six per character, rounded up: 1 byte is 8 bits and needs 2
    // characters, 4 bytes are 32 bits and need 6.
    for (const auto& [bytes, characters] : {std::pair{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {300, 400}}) {
        EXPECT_EQ(armouredLength(bytes), characters) << bytes;
        CAsciiArmor armour;
        EXPECT_EQ(run(armour, randomBytes(static_cast<size_t>(bytes), 1)).size(), static_cast<size_t>(characters));
    }
}

TEST(CAsciiArmor, UnarmourRestoresTheBytes) {
    // Three bytes fill four characters exactly, so these lengths cover every remainder, and 0
    // covers empty input.
    for (size_t n = 0; n < 40; ++n) {
        const std::string bytes = randomBytes(n, static_cast<uint32_t>(n));
        CAsciiArmor armour;
        CAsciiUnarmor unarmour;
        const std::string text = run(armour, bytes);
        EXPECT_EQ(text.find_first_of("\r\n "), std::string::npos) << "no line breaks";
        EXPECT_EQ(run(unarmour, text), bytes) << n << " bytes";
    }
}

TEST(CAsciiArmor, UnarmourSkipsLineBreaksAndReadsLookAlikes) {
    const std::string bytes = randomBytes(90, 2);
    CAsciiArmor armour;
    const std::string text = run(armour, bytes);
    std::string wrapped;
    for (size_t i = 0; i < text.size(); ++i) {
        wrapped += text[i];
        // 90 bytes give 120 characters, so a break and two spaces follow each full 16, seven times
        // in all.
        if (i % 16 == 15) {
            wrapped += "\r\n  ";
        }
    }
    std::string lookAlikes = wrapped;
    for (char& c : lookAlikes) {
        // Both replacements are characters that armouring never writes but unarmouring accepts.
        c = c == '1' ? 'l' : c == '0' ? 'O' : c;
    }
    CAsciiUnarmor unarmour;
    EXPECT_EQ(run(unarmour, wrapped), bytes);
    EXPECT_EQ(run(unarmour, lookAlikes), bytes);
}

TEST(CAsciiArmor, TruncatedArmourGivesTheWholeBytesItHolds) {
    const std::string bytes = randomBytes(30, 3);
    CAsciiArmor armour;
    const std::string text = run(armour, bytes);
    for (size_t keep = 0; keep <= text.size(); ++keep) {
        CAsciiUnarmor unarmour;
        // Bits that do not fill a byte are dropped: 3 characters hold 18 bits and give 2 bytes, 5
        // hold 30 and give 3.
        EXPECT_EQ(run(unarmour, text.substr(0, keep)), bytes.substr(0, keep * 6 / 8)) << keep << " characters";
    }
}

TEST(CAsciiArmor, FullOutputLosesNothing) {
    const std::string bytes = randomBytes(50, 4);
    CAsciiArmor armour;
    const std::string text = run(armour, bytes);
    CAsciiArmor slowArmour;
    EXPECT_EQ(runThroughTinyOutput(slowArmour, bytes), text);
    CAsciiUnarmor slowUnarmour;
    EXPECT_EQ(runThroughTinyOutput(slowUnarmour, text), bytes);

    // finish right after a full output still writes every bit taken from the input (two bytes
    // by then: one character went out, the next was refused).
    CAsciiArmor early;
    early.reset();
    CInStreamMemory in(bytes.data(), 3);
    std::string characters;
    char one = 0;
    COutStreamMemory first(&one, 1);
    EXPECT_EQ(early.process(in, first), 2);
    characters += one;
    // Each finish gets one byte of room, so it is repeated for as long as it reports a full
    // output.
    for (int32_t result = 2; result == 2;) {
        COutStreamMemory next(&one, 1);
        result = early.finish(next);
        characters.append(&one, static_cast<size_t>(next.tell()));
    }
    // The third byte was never taken, so it must not appear in the text.
    EXPECT_EQ(in.tell(), 2);
    // The two bytes taken are 16 bits, or 3 characters: one from process and two from finish.
    EXPECT_EQ(characters, run(armour, bytes.substr(0, 2)));
}

}  // namespace
