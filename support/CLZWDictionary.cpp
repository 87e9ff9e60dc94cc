// The LZW dictionary and its codes.
#include "support/CLZWDictionary.h"

#include "support/CInStream.h"
#include "support/COutStream.h"
#include "support/fatal.h"

#include <array>
#include <bit>
#include <new>

namespace {

// Codes of up to 24 bits keep a code and the unfinished byte before it within 31 pending bits.
constexpr int32_t kMaxCodeBits = 24;
constexpr int32_t kMaxLiteralWidth = 8;

constexpr uint32_t kNoParent = 0xFFFFFF;

uint32_t packPath(const int32_t symbol, const int32_t parent) {
    return (parent < 0 ? kNoParent : static_cast<uint32_t>(parent)) << 8 | static_cast<uint32_t>(symbol);
}

constexpr std::array<uint8_t, 256> makeReversedBytes() {
    std::array<uint8_t, 256> table{};
    for (int32_t i = 0; i < 256; ++i) {
        for (int32_t bit = 0; bit < 8; ++bit) {
            table[i] = static_cast<uint8_t>(table[i] | (((i >> bit) & 1) << (7 - bit)));
        }
    }
    return table;
}

constexpr std::array<uint8_t, 256> kReversedBytes = makeReversedBytes();

uint32_t reverseBits(const uint32_t v) {
    return static_cast<uint32_t>(kReversedBytes[v & 0xFF]) << 24 | static_cast<uint32_t>(kReversedBytes[(v >> 8) & 0xFF]) << 16 |
           static_cast<uint32_t>(kReversedBytes[(v >> 16) & 0xFF]) << 8 | kReversedBytes[v >> 24];
}

}  // namespace

CLZWDictionary::~CLZWDictionary() {
    delete[] mEntries;
    delete[] mPaths;
    delete[] mLengths;
}

void CLZWDictionary::init(const int32_t capacity, const int32_t literalWidth) {
    if (literalWidth < 1 || literalWidth > kMaxLiteralWidth || capacity < (1 << literalWidth) ||
        capacity > (1 << kMaxCodeBits)) {
        FATAL_ERROR("CLZWDictionary::init - invalid capacity %d for %d-bit literals", capacity, literalWidth);
    }
    if (mEntries == nullptr || capacity != mCapacity) {
        delete[] mEntries;
        delete[] mPaths;
        delete[] mLengths;
        mEntries = new (std::nothrow) SLZWEntry[static_cast<size_t>(capacity)];
        mPaths = new (std::nothrow) uint32_t[static_cast<size_t>(capacity)];
        mLengths = new (std::nothrow) int32_t[static_cast<size_t>(capacity)];
        if (mEntries == nullptr || mPaths == nullptr || mLengths == nullptr) {
            FATAL_ERROR("CLZWDictionary::init - out of memory");
        }
        mCapacity = capacity;
    }
    mLiteralWidth = literalWidth;
    reset();
}

void CLZWDictionary::reset() {
    mCount = 1 << mLiteralWidth;
    for (int32_t i = 0; i < mCount; ++i) {
        mEntries[i] = SLZWEntry{i, -1, -1, -1};
        mPaths[i] = packPath(i, -1);
        mLengths[i] = 1;
    }
    mWidth = mLiteralWidth;
}

int32_t CLZWDictionary::find(const int32_t symbol, const int32_t entry) const {
    if (entry < 0) {
        return symbol;
    }
    for (int32_t child = mEntries[entry].firstChild; child >= 0; child = mEntries[child].nextSibling) {
        if (mEntries[child].symbol == symbol) {
            return child;
        }
    }
    return -1;
}

int32_t CLZWDictionary::add(const int32_t symbol, const int32_t parent) {
    if (mCount >= mCapacity) {
        reset();
        return 1;
    }
    if ((mCount & (mCount - 1)) == 0) {
        ++mWidth;
    }
    mEntries[mCount] = SLZWEntry{symbol, parent, -1, mEntries[parent].firstChild};
    mPaths[mCount] = packPath(symbol, parent);
    mLengths[mCount] = mLengths[parent] + 1;
    mEntries[parent].firstChild = mCount;
    ++mCount;
    return 0;
}

// Bit positions are walked from the top. While the bits sent equal those of count - 1, a position
// where count - 1 has a 0 must be 0 in the code and is not sent; after the first 0 sent where it
// has a 1, every lower bit is sent. The first bit sent is the first in the stream.
int32_t CLZWDictionary::writeCode(const int32_t code, SBitBuffer& bits, COutStream& out) const {
    const uint32_t highest = static_cast<uint32_t>(mCount - 1);
    uint32_t sent = 0;
    int32_t length = 0;
    bool tight = true;
    for (uint32_t position = 1u << (mWidth - 1); position != 0; position >>= 1) {
        if (tight && (highest & position) == 0) {
            continue;
        }
        const bool bit = (static_cast<uint32_t>(code) & position) != 0;
        sent |= static_cast<uint32_t>(bit) << length;
        ++length;
        if (!bit && (highest & position) != 0) {
            tight = false;
        }
    }
    return bits.writeBits(length, sent, out);
}

// The same walk in closed form: the bits sent while the code still equals count - 1 are ones at
// the one-bits of count - 1, until a zero marks the one-bit where the code falls below it; the
// code's lower bits follow, most significant first.
int32_t CLZWDictionary::readCode(SBitBuffer& bits, CInStream& in) const {
    // Read ahead as far as the word allows; what is not used stays pending for the next code.
    int32_t last = 0;
    while (bits.count <= 32 - 8) {
        last = in.getChar();
        if (last < 0) {
            break;
        }
        bits.bits |= static_cast<uint32_t>(last) << bits.count;
        bits.count += 8;
    }
    const uint32_t highest = static_cast<uint32_t>(mCount - 1);
    // Bits above the pending count are zero, so the run of ones never passes it.
    const int32_t run = std::countr_one(bits.bits);
    uint32_t rest = highest;
    int32_t matched = 0;
    while (matched < run && rest != 0) {
        rest &= ~std::bit_floor(rest);
        ++matched;
    }
    uint32_t code = highest;
    int32_t used = matched;
    if (rest != 0) {
        const int32_t low = std::bit_width(rest) - 1;  // the one-bit where the code has its zero
        used = run + 1 + low;
        const uint32_t sent = static_cast<uint32_t>(bits.bits >> (run + 1)) & ((1u << low) - 1);
        const uint32_t lower = low == 0 ? 0 : reverseBits(sent) >> (32 - low);
        code = (highest & ~((2u << low) - 1)) | lower;
    }
    if (used > bits.count) {
        return last < 0 ? last : kStreamError;
    }
    bits.bits = used >= 32 ? 0 : bits.bits >> used;
    bits.count -= used;
    return static_cast<int32_t>(code);
}

int32_t CLZWDictionary::copyString(const int32_t code, uint8_t* const to) const {
    // Parents always have lower numbers than their children, so the walk ends within the table.
    uint8_t* at = to + mLengths[code];
    uint32_t entry = static_cast<uint32_t>(code);
    for (;;) {
        const uint32_t path = mPaths[entry];
        *--at = static_cast<uint8_t>(path);
        entry = path >> 8;
        if (entry == kNoParent) {
            return to[0];
        }
    }
}
