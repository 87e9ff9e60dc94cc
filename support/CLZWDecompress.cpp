#include "support/CLZWDecompress.h"

#include "core/fatal.h"
#include "support/CInStream.h"
#include "support/COutStream.h"

#include <new>

namespace {
constexpr int32_t kOutputBlock = 16384;
}

CLZWDecompress::CLZWDecompress(const int32_t capacity, const int32_t literalWidth)
    : mCapacity(capacity), mLiteralWidth(literalWidth) {
}

CLZWDecompress::~CLZWDecompress() {
    delete[] mOutput;
}

void CLZWDecompress::reset() {
    mDictionary.init(mCapacity, mLiteralWidth);
    if (mOutput == nullptr || mOutputSize != kOutputBlock + mCapacity) {
        delete[] mOutput;
        mOutputSize = kOutputBlock + mCapacity;
        mOutput = new (std::nothrow) uint8_t[static_cast<size_t>(mOutputSize)];
        if (mOutput == nullptr) {
            FATAL_ERROR("CLZWDictionary::init - out of memory");
        }
    }
    mBits.clear();
    mPrevious = -1;
    mOutputFill = 0;
    mOutputSent = 0;
}

int32_t CLZWDecompress::flushOutput(COutStream& out) {
    const int32_t left = mOutputFill - mOutputSent;
    if (left > 0) {
        const int32_t written = out.write(mOutput + mOutputSent, left);
        if (written < -1) {
            return 0;
        }
        if (written < left) {
            mOutputSent += written > 0 ? written : 0;
            return 2;
        }
    }
    mOutputFill = 0;
    mOutputSent = 0;
    return 1;
}

int32_t CLZWDecompress::process(CInStream& in, COutStream& out) {
    if (!mDictionary.isReady()) {
        reset();
    }
    for (;;) {
        // A string of any length fits once the block part has been written.
        if (mOutputFill >= kOutputBlock) {
            const int32_t flushed = flushOutput(out);
            if (flushed != 1) {
                return flushed;
            }
        }
        const int32_t code = mDictionary.readCode(mBits, in);
        if (code == kStreamEnd) {
            return flushOutput(out);
        }
        if (code < 0) {
            return 0;
        }
        const int32_t firstSymbol = mDictionary.copyString(code, mOutput + mOutputFill);
        mOutputFill += mDictionary.stringLength(code);
        if (mPrevious >= 0 && mDictionary.add(firstSymbol, mPrevious) != 0) {
            mPrevious = -1;
        } else {
            mPrevious = code;
        }
    }
}

int32_t CLZWDecompress::finish(COutStream& out) {
    if (!mDictionary.isReady()) {
        return 1;
    }
    return flushOutput(out);
}
