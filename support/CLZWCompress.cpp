// LZW compression.
#include "support/CLZWCompress.h"

#include "support/CInStream.h"

// Longest-match compression: process extends the current string symbol by symbol through the
// dictionary's children, and emitCurrent sends its code once no child continues it. With 8-bit
// literals ABABAB gives 65, 66, 256, 256, where 256 is AB, added when 66 was sent. The current
// string and the pending bits outlive a call, so input may come in pieces; finish sends what is
// left.
CLZWCompress::CLZWCompress(const int32_t capacity, const int32_t literalWidth)
    : mCapacity(capacity), mLiteralWidth(literalWidth) {
}

void CLZWCompress::reset() {
    mDictionary.init(mCapacity, mLiteralWidth);
    mLiteralMask = (1 << mLiteralWidth) - 1;
    mBits.clear();
    mFirstSymbol = -1;
    mCurrent = -1;
    mPrevious = -1;
}

int32_t CLZWCompress::emitCurrent(COutStream& out) {
    // The code goes out before the add, because its bit count depends on the entry count, and the
    // expander also reads a code before adding an entry.
    const int32_t written = mDictionary.writeCode(mCurrent, mBits, out);
    // Each entry is made one code later than in textbook LZW, exactly when the expander can.
    if (mPrevious >= 0 && mDictionary.add(mFirstSymbol, mPrevious) != 0) {
        mPrevious = -1;
    } else {
        mPrevious = mCurrent;
    }
    return written;
}

int32_t CLZWCompress::process(CInStream& in, COutStream& out) {
    if (!mDictionary.isReady()) {
        reset();
    }
    // Bits held back by a full output go first, so that one more code always fits the buffer.
    const int32_t flushed = mBits.flushBytes(out);
    if (flushed < 0) {
        return flushed == -1 ? 2 : 0;
    }
    for (;;) {
        const int32_t c = in.getChar();
        if (c == kStreamEnd) {
            return 1;
        }
        if (c < 0) {
            return 0;
        }
        const int32_t symbol = c & mLiteralMask;
        if (mCurrent < 0) {
            mCurrent = symbol;
            mFirstSymbol = symbol;
            continue;
        }
        const int32_t child = mDictionary.find(symbol, mCurrent);
        if (child >= 0) {
            mCurrent = child;
            continue;
        }
        const int32_t written = emitCurrent(out);
        // The symbol is already taken from the input, so it has to start the next string even when
        // the output is full.
        mCurrent = symbol;
        mFirstSymbol = symbol;
        if (written == -2) {
            return 2;  // the code waits in the bit buffer
        }
        if (written < 0) {
            return 0;
        }
    }
}

int32_t CLZWCompress::finish(COutStream& out) {
    if (!mDictionary.isReady()) {
        reset();
    }
    const int32_t flushed = mBits.flushBytes(out);
    if (flushed < 0) {
        return flushed == -1 ? 2 : 0;
    }
    if (mCurrent >= 0) {
        const int32_t written = emitCurrent(out);
        mCurrent = -1;
        // A full output (-2) is no failure here: the code is pending, and the flush below tries
        // again.
        if (written < 0 && written != -2) {
            return 0;
        }
    }
    const int32_t last = mBits.flushAll(out);
    if (last < 0) {
        return last == -1 ? 2 : 0;
    }
    return 1;
}
