// The keyed byte scrambler.
#include "support/CCheesyCipher.h"

#include "support/CInStream.h"
#include "support/COutStream.h"
#include "support/fatal.h"

#include <array>

namespace {

// Scrambles bytes with a 24-bit running state: each byte steps the state once, is XORed with one
// byte of it, goes through a fixed substitution table and is XORed with another byte of it. Mode 1
// undoes these steps in reverse with the inverse table, so both sides need the same key and the
// same position in the stream. The state carries over between process calls, so a stream may be
// fed in pieces.
constexpr uint32_t kStateMask = 0xFFFFFF;
constexpr uint32_t kStateMultiplier = 0x43FD43FD;
constexpr uint32_t kStateIncrement = 0xC39EC3;

using SubstitutionTable = std::array<uint8_t, 256>;

// A fixed shuffle of the 256 byte values.
constexpr SubstitutionTable makeScrambleTable() {
    SubstitutionTable table{};
    for (int32_t i = 0; i < 256; ++i) {
        table[i] = static_cast<uint8_t>(i);
    }
    uint32_t seed = 0x2F6E1D;
    for (int32_t i = 255; i > 0; --i) {
        seed = seed * 1664525u + 1013904223u;
        const int32_t j = static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(i + 1));
        const uint8_t swapped = table[i];
        // Swapping keeps each value present exactly once, which is what lets makeUnscrambleTable
        // invert the table.
        table[i] = table[j];
        table[j] = swapped;
    }
    return table;
}

constexpr SubstitutionTable makeUnscrambleTable(const SubstitutionTable& scramble) {
    SubstitutionTable table{};
    for (int32_t i = 0; i < 256; ++i) {
        table[scramble[i]] = static_cast<uint8_t>(i);
    }
    return table;
}

constexpr SubstitutionTable kScramble = makeScrambleTable();
constexpr SubstitutionTable kUnscramble = makeUnscrambleTable(kScramble);

[[noreturn]] void invalidMode() {
    FATAL_ERROR("Invalid mode.");
}

}  // namespace

CCheesyCipher::CCheesyCipher(const int32_t mode, const uint32_t key) : mMode(mode) {
    setKey(key);
}

void CCheesyCipher::setKey(const uint32_t key) {
    // Folds the top key byte into the three lower ones, since the mask would otherwise drop it:
    // key 0x01000000 gives state 0x010101.
    mState = (key ^ ((key >> 24) * 0x010101u)) & kStateMask;
    mPending = -1;
}

uint32_t CCheesyCipher::nextState() {
    mState = (mState * kStateMultiplier + kStateIncrement) & kStateMask;
    return mState;
}

uint8_t CCheesyCipher::processByte(const uint8_t b) {
    if (mMode != 0 && mMode != 1) {
        invalidMode();
    }
    // Both modes step the state before use and in the same way; an extra step on one side would
    // garble everything after it.
    const uint32_t state = nextState();
    const uint8_t before = static_cast<uint8_t>(state >> 16);
    const uint8_t after = static_cast<uint8_t>(state >> 8);
    if (mMode == 0) {
        return static_cast<uint8_t>(kScramble[b ^ before] ^ after);
    }
    // XOR with after leaves the table output, the inverse table turns that into b ^ before, and
    // the last XOR restores the byte.
    return static_cast<uint8_t>(kUnscramble[b ^ after] ^ before);
}

int32_t CCheesyCipher::process(CInStream& in, COutStream& out) {
    if (mMode != 0 && mMode != 1) {
        invalidMode();
    }
    // A byte the output refused was already transformed: the retry writes that same byte.
    if (mPending >= 0) {
        const int32_t written = out.putChar(mPending);
        if (written < 0) {
            return written == -1 ? 2 : 0;
        }
        mPending = -1;
    }
    for (;;) {
        const int32_t c = in.getChar();
        if (c == kStreamEnd) {
            return 1;
        }
        if (c < 0) {
            return 0;
        }
        const uint8_t transformed = processByte(static_cast<uint8_t>(c));
        const int32_t written = out.putChar(transformed);
        if (written < 0) {
            if (written != -1) {
                return 0;
            }
            mPending = transformed;
            return 2;
        }
    }
}
