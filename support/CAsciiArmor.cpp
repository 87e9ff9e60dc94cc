// Armouring bytes as printable text.
#include "support/CAsciiArmor.h"

#include "support/CInStream.h"
#include "support/COutStream.h"

#include <algorithm>
#include <cstring>

namespace {

// 64 characters sorted by code, with the digits 0 and 1 but without their look-alikes I, l and O.
constexpr char kAlphabet[] = "+-0123456789=@ABCDEFGHJKLMNPQRSTUVWXYZ_abcdefghijkmnopqrstuvwxyz";
static_assert(sizeof(kAlphabet) == 64 + 1);

constexpr bool isSorted() {
    for (int32_t i = 1; i < 64; ++i) {
        if (kAlphabet[i - 1] >= kAlphabet[i]) {
            return false;
        }
    }
    return true;
}
static_assert(isSorted());

constexpr int32_t kSymbolBits = 6;

}  // namespace

int32_t armouredLength(const int32_t n) {
    return static_cast<int32_t>((int64_t{n} * 8 + 5) / 6);
}

int32_t armourSymbolValue(const int32_t c) {
    const char* const end = kAlphabet + 64;
    const char* const found = std::lower_bound(kAlphabet, end, static_cast<char>(c));
    if (c >= 0 && c < 128 && found != end && *found == c) {
        return static_cast<int32_t>(found - kAlphabet);
    }
    if (c == 'I' || c == 'l') {
        return armourSymbolValue('1');
    }
    if (c == 'O') {
        return armourSymbolValue('0');
    }
    return -1;
}

char armourSymbol(const int32_t value) {
    return kAlphabet[value & 63];
}

void CAsciiArmor::reset() {
    mBits.clear();
}

int32_t CAsciiArmor::process(CInStream& in, COutStream& out) {
    for (;;) {
        const int32_t value = mBits.readBits(kSymbolBits, in);
        if (value == kStreamEnd) {
            return 1;
        }
        if (value < 0) {
            return 0;
        }
        const int32_t written = out.putChar(armourSymbol(value));
        if (written < 0) {
            // The value goes back so that a later call writes it; nothing is lost.
            mBits.ungetBits(kSymbolBits, static_cast<uint32_t>(value));
            return written == -1 ? 2 : 0;
        }
    }
}

int32_t CAsciiArmor::finish(COutStream& out) {
    // Whole values a full output held back go first; the last 1..5 bits make one more character.
    while (mBits.count > 0) {
        const int32_t written = out.putChar(armourSymbol(static_cast<int32_t>(mBits.bits)));
        if (written < 0) {
            return written == -1 ? 2 : 0;
        }
        mBits.bits >>= kSymbolBits;
        mBits.count = mBits.count > kSymbolBits ? mBits.count - kSymbolBits : 0;
    }
    mBits.clear();
    return 1;
}
