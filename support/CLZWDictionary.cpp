#include "support/CLZWDictionary.h"

#include "core/fatal.h"
#include "support/CInStream.h"
#include "support/COutStream.h"

#include <new>

namespace {

// Codes of up to 24 bits keep a code and the unfinished byte before it within 31 pending bits.
constexpr int32_t kMaxCodeBits = 24;
constexpr int32_t kMaxLiteralWidth = 8;

}  // namespace

CLZWDictionary::~CLZWDictionary() {
    delete[] mEntries;
    delete[] mString;
}

void CLZWDictionary::init(const int32_t capacity, const int32_t literalWidth) {
    if (literalWidth < 1 || literalWidth > kMaxLiteralWidth || capacity < (1 << literalWidth) ||
        capacity > (1 << kMaxCodeBits)) {
        FATAL_ERROR("CLZWDictionary::init - invalid capacity %d for %d-bit literals", capacity, literalWidth);
    }
    if (mEntries == nullptr || capacity != mCapacity) {
        delete[] mEntries;
        delete[] mString;
        mEntries = new (std::nothrow) SLZWEntry[static_cast<size_t>(capacity)];
        mString = new (std::nothrow) uint8_t[static_cast<size_t>(capacity)];
        if (mEntries == nullptr || mString == nullptr) {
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
    uint32_t code = 0;
    int32_t used = 0;
    bool tight = true;
    for (uint32_t position = 1u << (mWidth - 1); position != 0; position >>= 1) {
        if (tight && (highest & position) == 0) {
            continue;
        }
        if (used == bits.count) {
            return last < 0 ? last : kStreamError;
        }
        if (((bits.bits >> used) & 1) != 0) {
            code |= position;
        } else if ((highest & position) != 0) {
            tight = false;
        }
        ++used;
    }
    bits.bits = used >= 32 ? 0 : bits.bits >> used;
    bits.count -= used;
    return static_cast<int32_t>(code);
}

int32_t CLZWDictionary::outputString(const int32_t code, COutStream& out, int32_t& firstSymbol) {
    return writeChain(code, -1, out, &firstSymbol);
}

int32_t CLZWDictionary::outputStringFrom(const int32_t code, const int32_t from, COutStream& out) {
    return writeChain(code, from, out, nullptr);
}

int32_t CLZWDictionary::writeChain(const int32_t code, const int32_t stop, COutStream& out, int32_t* const firstSymbol) {
    // Parents always have lower numbers than their children, so the walk ends within the table.
    uint8_t* const end = mString + mCapacity;
    uint8_t* start = end;
    int32_t entry = code;
    for (;;) {
        *--start = static_cast<uint8_t>(mEntries[entry].symbol);
        if (entry == stop || mEntries[entry].parent < 0) {
            break;
        }
        entry = mEntries[entry].parent;
    }
    if (firstSymbol != nullptr) {
        *firstSymbol = mEntries[entry].symbol;
    }
    const int32_t length = static_cast<int32_t>(end - start);
    const int32_t written = out.write(start, length);
    if (written == length) {
        return kStringWritten;
    }
    if (written < -1) {
        return kStringFailed;
    }
    // A full output took only part of it: find the entry of the first symbol not written.
    int32_t resume = code;
    for (int32_t left = length - (written > 0 ? written : 0) - 1; left > 0; --left) {
        resume = mEntries[resume].parent;
    }
    return resume;
}
