// The save-file cipher: keys, its running state, retries and bytes pinned across builds.
#include "TestFolder.h"
#include "support/CCheesyCipher.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Scrambles bytes in mode 0 and restores them in mode 1, comparing whole runs with split, bytewise
// and retried ones. The cipher's state moves on with each byte and carries over from one call to
// the next, so two runs match only if they start from the same state. Setting a key is what starts
// it over; reset does not, so this helper continues wherever the cipher stands.
std::string run(CCheesyCipher& cipher, const std::string& input) {
    CInStreamMemory in(input.data(), static_cast<int32_t>(input.size()));
    COutStreamMemory out;
    EXPECT_EQ(cipher.process(in, out), 1);
    EXPECT_EQ(cipher.finish(out), 1);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

std::string randomBytes(const size_t n, const uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator());
    }
    return bytes;
}

TEST(CCheesyCipher, SameKeyRestoresTheBytes) {
    for (const uint32_t key : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        // The run of zeros at the end puts long repeated input through the cipher as well as
        // random bytes.
        const std::string bytes = randomBytes(5000, key) + std::string(300, '\0');
        CCheesyCipher scramble(0, key);
        CCheesyCipher unscramble(1, key);
        const std::string scrambled = run(scramble, bytes);
        EXPECT_NE(scrambled, bytes) << key;
        EXPECT_EQ(run(unscramble, scrambled), bytes) << key;
    }
}

TEST(CCheesyCipher, OtherKeyDoesNotRestoreThem) {
    const std::string bytes = randomBytes(1000, 9);
    CCheesyCipher scramble(0, 0xABCDEF01);
    const std::string scrambled = run(scramble, bytes);
    // The first key differs from the right one only in its lowest byte and the second only in its
    // highest, so both ends of the key must count.
    for (const uint32_t other : {0xABCDEF02u, 0x01CDEF01u, 0u}) {
        CCheesyCipher unscramble(1, other);
        EXPECT_NE(run(unscramble, scrambled), bytes) << other;
    }
}

TEST(CCheesyCipher, StateRunsOnAcrossCallsUntilANewKey) {
    const std::string bytes = randomBytes(64, 1);
    CCheesyCipher whole(0, 77);
    const std::string once = run(whole, bytes);

    CCheesyCipher split(0, 77);
    std::string parts = run(split, bytes.substr(0, 20));
    // Restarting here would scramble the last 44 bytes from the start state, and the joined parts
    // would differ from once.
    split.reset();
    parts += run(split, bytes.substr(20));
    EXPECT_EQ(parts, once) << "reset does not restart the stream";

    std::string byBytes;
    CCheesyCipher single(0, 77);
    for (const char c : bytes) {
        // Single bytes and whole streams share one state, so both ways must give the same bytes.
        byBytes += static_cast<char>(single.processByte(static_cast<uint8_t>(c)));
    }
    EXPECT_EQ(byBytes, once);

    single.setKey(77);
    EXPECT_EQ(run(single, bytes), once) << "a new key starts over";
    // Needed before unscrambling: the state has moved on by 64 bytes and must return to where
    // scrambling began.
    single.setKey(77);
    single.setMode(1);
    EXPECT_EQ(run(single, once), bytes);
}

TEST(CCheesyCipher, RefusedByteIsWrittenOnTheRetry) {
    const std::string bytes = randomBytes(100, 2);
    CCheesyCipher whole(0, 5);
    const std::string once = run(whole, bytes);

    CCheesyCipher slow(0, 5);
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    std::string output;
    for (;;) {
        char two[2];
        COutStreamMemory out(two, 2);
        // When the output refuses a byte, the state has already moved past it. The cipher must
        // keep the scrambled byte for the next call, since working it out again would use the
        // wrong state.
        const int32_t result = slow.process(in, out);
        output.append(two, static_cast<size_t>(out.tell()));
        if (result != 2) {
            EXPECT_EQ(result, 1);
            break;
        }
    }
    EXPECT_EQ(output, once);
}

// Save files written by earlier builds must stay readable: both directions are pinned for one
// key. Worked from the state step, the two byte shuffles and the key's start state.
TEST(CCheesyCipher, KeepsItsBytesFromBuildToBuild) {
    // The length is given because the text holds a zero byte, which would otherwise end it.
    const std::string plain("Kessa\x00\x01\xff", 8);
    struct Case {
        int32_t mode;
        std::string expected;
    };
    // Mode 1 runs on the same plain bytes, not on the output of mode 0, so each direction is
    // pinned by itself.
    for (const Case& c : {Case{0, std::string("\xdc\xdc\x34\xfc\xa2\x7e\x28\x38", 8)},
                          Case{1, std::string("\xa6\x45\x7e\x23\x30\xc2\x4d\x32", 8)}}) {
        CCheesyCipher cipher(c.mode, 0x12345678);
        EXPECT_EQ(run(cipher, plain), c.expected) << "mode " << c.mode;
    }
}

TEST(CCheesyCipherDeathTest, OtherModesAreFatal) {
    const DeathTestFolder inFolder;
    // The constructor takes any mode; the check comes with the first byte.
    CCheesyCipher cipher(2, 1);
    EXPECT_EXIT(cipher.processByte(1), ::testing::ExitedWithCode(1), "Invalid mode.");
    const std::string bytes = "x";
    CInStreamMemory in(bytes.data(), 1);
    COutStreamMemory out;
    // Each exit happens in a child process, so the cipher here is still unused.
    EXPECT_EXIT(cipher.process(in, out), ::testing::ExitedWithCode(1), "Invalid mode.");
}

}  // namespace
