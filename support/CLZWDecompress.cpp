// LZW decompression.
#include "support/CLZWDecompress.h"

#include "support/CInStream.h"
#include "support/COutStream.h"
#include "support/fatal.h"

#include <cstring>
#include <new>

namespace {

// Codes are expanded into a buffer that serves both as output and as history, by copying an
// earlier stretch of it where possible. process makes room, reads a code, expands it, adds the
// entry for the previous string and then advances the fill. For the codes 65, 66, 256 the entry
// 256 gets place 0 when 66 is read, so 256 copies the two bytes AB from there to position 2.
constexpr int32_t kHistory = 1 << 18;
constexpr int32_t kOutputBlock = 1 << 16;
// Short strings are copied 16 bytes at a time; the buffer has that much room past its end.
constexpr int32_t kCopyStep = 16;

}  // namespace

CLZWDecompress::CLZWDecompress(const int32_t capacity, const int32_t literalWidth)
    : mCapacity(capacity), mLiteralWidth(literalWidth) {
}

CLZWDecompress::~CLZWDecompress() {
    delete[] mOutput;
    delete[] mPlaces;
}

void CLZWDecompress::reset() {
    mDictionary.init(mCapacity, mLiteralWidth);
    // A string starts below 2^18 + 2^16 and is never longer than the capacity, and a short copy
    // may run up to 16 bytes on, so nothing is written past this sum.
    const int32_t size = kHistory + kOutputBlock + mCapacity + kCopyStep;
    if (mOutput == nullptr || mOutputSize != size) {
        delete[] mOutput;
        delete[] mPlaces;
        mOutputSize = size;
        mOutput = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
        mPlaces = new (std::nothrow) int64_t[static_cast<size_t>(mCapacity)];
        if (mOutput == nullptr || mPlaces == nullptr) {
            FATAL_ERROR("CLZWDictionary::init - out of memory");
        }
    }
    mBits.clear();
    mPrevious = -1;
    mOutputFill = 0;
    mOutputSent = 0;
    mOutputBase = 0;
    mPreviousPlace = 0;
}

int32_t CLZWDecompress::flushOutput(COutStream& out) {
    const int32_t left = mOutputFill - mOutputSent;
    if (left > 0) {
        const int32_t written = out.write(mOutput + mOutputSent, left);
        if (written < -1) {
            return 0;
        }
        // With 100 bytes left and 30 taken, the next flush starts 30 further on; -1 counts as a
        // full output that took nothing.
        if (written < left) {
            mOutputSent += written > 0 ? written : 0;
            return 2;
        }
    }
    mOutputSent = mOutputFill;
    return 1;
}

int32_t CLZWDecompress::expand(const int32_t code) {
    uint8_t* const to = mOutput + mOutputFill;
    if (code < (1 << mLiteralWidth)) {
        *to = static_cast<uint8_t>(code);
        return code;
    }
    const int32_t length = mDictionary.stringLength(code);
    const int64_t place = mPlaces[code];
    if (place < mOutputBase) {
        // The history has slid past the string's place, but the table can still spell it.
        return mDictionary.copyString(code, to);
    }
    // The string lies wholly before the place it goes to.
    const uint8_t* const from = mOutput + (place - mOutputBase);
    if (length <= kCopyStep) {
        // For strings shorter than 16 bytes source and target can overlap, hence the detour
        // through step.
        uint8_t step[kCopyStep];
        std::memcpy(step, from, kCopyStep);
        std::memcpy(to, step, kCopyStep);
    } else {
        std::memcpy(to, from, static_cast<size_t>(length));
    }
    return to[0];
}

int32_t CLZWDecompress::process(CInStream& in, COutStream& out) {
    if (!mDictionary.isReady()) {
        reset();
    }
    for (;;) {
        // Once a block has been expanded it is written, and all but the history is dropped, so
        // that a string of any length fits again.
        if (mOutputFill >= kHistory + kOutputBlock) {
            const int32_t flushed = flushOutput(out);
            if (flushed != 1) {
                return flushed;
            }
            // At a fill of 330000, 67856 bytes go; raising the base by as much keeps the stored
            // stream positions valid.
            const int32_t dropped = mOutputFill - kHistory;
            std::memmove(mOutput, mOutput + dropped, kHistory);
            mOutputBase += dropped;
            mOutputFill = kHistory;
            mOutputSent = kHistory;
        }
        const int32_t code = mDictionary.readCode(mBits, in);
        if (code == kStreamEnd) {
            return flushOutput(out);
        }
        if (code < 0) {
            return 0;
        }
        const int32_t firstSymbol = expand(code);
        // The new entry is the previous string and this one's first symbol, which follow each
        // other in the output.
        if (mPrevious >= 0) {
            const int32_t entry = mDictionary.count();
            if (mDictionary.add(firstSymbol, mPrevious) != 0) {
                // The table is back to the literals, so the code just read may name no entry now;
                // the compressor drops its previous code at the same point.
                mPrevious = -1;
            } else {
                mPlaces[entry] = mPreviousPlace;
                mPrevious = code;
            }
        } else {
            mPrevious = code;
        }
        mPreviousPlace = mOutputBase + mOutputFill;
        // This length holds even after add emptied the table: reset rewrites only the literals'
        // entries, so a longer string's length is still there.
        mOutputFill += mDictionary.stringLength(code);
    }
}

int32_t CLZWDecompress::finish(COutStream& out) {
    if (!mDictionary.isReady()) {
        return 1;
    }
    return flushOutput(out);
}
