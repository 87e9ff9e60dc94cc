#include "support/CLZWDecompress.h"

#include "support/CInStream.h"

CLZWDecompress::CLZWDecompress(const int32_t capacity, const int32_t literalWidth)
    : mCapacity(capacity), mLiteralWidth(literalWidth) {
}

void CLZWDecompress::reset() {
    mDictionary.init(mCapacity, mLiteralWidth);
    mBits.clear();
    mPrevious = -1;
    mOutputCode = -1;
    mResumeEntry = -1;
}

int32_t CLZWDecompress::completeOutput(COutStream& out) {
    if (mOutputCode < 0) {
        return 1;
    }
    const int32_t result = mDictionary.outputStringFrom(mOutputCode, mResumeEntry, out);
    if (result == CLZWDictionary::kStringFailed) {
        return 0;
    }
    if (result != CLZWDictionary::kStringWritten) {
        mResumeEntry = result;
        return 2;
    }
    mOutputCode = -1;
    mResumeEntry = -1;
    return 1;
}

int32_t CLZWDecompress::process(CInStream& in, COutStream& out) {
    if (!mDictionary.isReady()) {
        reset();
    }
    const int32_t completed = completeOutput(out);
    if (completed != 1) {
        return completed;
    }
    for (;;) {
        const int32_t code = mDictionary.readCode(mBits, in);
        if (code == kStreamEnd) {
            return 1;
        }
        if (code < 0) {
            return 0;
        }
        int32_t firstSymbol = 0;
        const int32_t written = mDictionary.outputString(code, out, firstSymbol);
        // The table moves on as the compressor's did, whatever the output took; a reset leaves
        // the entries of an interrupted string in place until it is complete.
        if (mPrevious >= 0 && mDictionary.add(firstSymbol, mPrevious) != 0) {
            mPrevious = -1;
        } else {
            mPrevious = code;
        }
        if (written == CLZWDictionary::kStringFailed) {
            return 0;
        }
        if (written != CLZWDictionary::kStringWritten) {
            mOutputCode = code;
            mResumeEntry = written;
            return 2;
        }
    }
}

int32_t CLZWDecompress::finish(COutStream& out) {
    if (!mDictionary.isReady()) {
        return 1;
    }
    return completeOutput(out);
}
