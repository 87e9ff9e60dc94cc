// Reading a stream through a codec.
#include "support/CInStreamPipe.h"

#include "support/CCodec.h"
#include "support/COutStreamMemory.h"
#include "support/fatal.h"

#include <algorithm>
#include <cstring>
#include <new>

// Delivers the output of a codec as a stream, holding one buffer of it at a time. nextChar,
// peekChar and read hand out the bytes between mPosition and mFill, and call refill when none are
// left. refill lets the codec pull from the source into the buffer, and once the source has ended
// asks the codec for its remaining output until that is finished too. open must supply a codec, a
// source and a positive buffer size before anything can be read.
CInStreamPipe::CInStreamPipe(CCodec* const codec, CInStream* const source, const int32_t owns,
                             const int32_t bufferSize) {
    open(codec, source, owns, bufferSize);
}

CInStreamPipe::~CInStreamPipe() {
    close();
}

void CInStreamPipe::open(CCodec* const codec, CInStream* const source, const int32_t owns,
                         const int32_t bufferSize) {
    // Releases the former codec, source and buffer first; with ownership set, the same codec or
    // source must not be passed in again.
    close();
    mCodec = codec;
    mSource = source;
    mOwns = owns;
    mBufferSize = bufferSize;
    mBuffer = bufferSize > 0 ? new (std::nothrow) uint8_t[static_cast<size_t>(bufferSize)] : nullptr;
    if (mBuffer == nullptr) {
        FATAL_ERROR("CInStreamPipe::open - out of memory for %d byte buffer", bufferSize);
    }
    mFill = 0;
    mPosition = 0;
    mEnded = 0;
    // The codec may have been used before, so its state is reset before the first refill.
    if (mCodec != nullptr) {
        mCodec->reset();
    }
}

void CInStreamPipe::close() {
    if (mOwns != 0) {
        delete mCodec;
        delete mSource;
    }
    mCodec = nullptr;
    mSource = nullptr;
    mOwns = 0;
    delete[] mBuffer;
    mBuffer = nullptr;
    mBufferSize = 0;
    mFill = 0;
    mPosition = 0;
    mEnded = 0;
}

int32_t CInStreamPipe::refill() {
    // Both are zeroed before anything can fail, so after an error the buffer counts as empty and
    // no old byte is handed out again.
    mPosition = 0;
    mFill = 0;
    if (mEnded != 0) {
        return kStreamEnd;
    }
    COutStreamMemory out(mBuffer, mBufferSize);
    const int32_t processed = mCodec->process(*mSource, out);
    if (processed == 0) {
        return kStreamError;
    }
    // A result of 0 from process is an error and 1 means the source is exhausted. Unless finish
    // returns 1, mEnded stays 0 and the next refill calls process and then finish again.
    if (processed == 1) {
        // The source has ended: what the codec still holds goes out too, maybe over several refills.
        const int32_t finished = mCodec->finish(out);
        if (finished == 0) {
            return kStreamError;
        }
        if (finished == 1) {
            mEnded = 1;
        }
    }
    // The amount written by process and finish together is the new fill. mEnded may already be set
    // while these last bytes wait to be read.
    mFill = out.tell();
    return mFill > 0 ? 0 : kStreamEnd;
}

int32_t CInStreamPipe::nextChar() {
    if (isOpen() == 0) {
        return kStreamError;
    }
    if (mPosition >= mFill) {
        const int32_t result = refill();
        if (result < 0) {
            return result;
        }
    }
    return mBuffer[mPosition++];
}

int32_t CInStreamPipe::ungetChar(const int32_t c) {
    (void)c;
    // A refill puts mPosition back to 0, so the last byte of the previous buffer cannot be
    // returned to, not even after a peekChar that refilled.
    if (isOpen() == 0 || mPosition <= 0) {
        return 0;
    }
    --mPosition;
    return 1;
}

int32_t CInStreamPipe::peekChar() {
    if (isOpen() == 0) {
        return kStreamError;
    }
    if (mPosition >= mFill) {
        const int32_t result = refill();
        if (result < 0) {
            return result;
        }
    }
    return mBuffer[mPosition];
}

int32_t CInStreamPipe::read(void* const buffer, const int32_t n) {
    if (isOpen() == 0) {
        return kStreamError;
    }
    if (n <= 0) {
        return 0;
    }
    auto* const out = static_cast<uint8_t*>(buffer);
    int32_t copied = 0;
    while (copied < n) {
        if (mPosition >= mFill) {
            const int32_t result = refill();
            // The end after some bytes gives a short count, while an error returns its code at
            // once, even if bytes were already copied to the caller.
            if (result == kStreamEnd) {
                break;
            }
            if (result < 0) {
                return result;
            }
        }
        const int32_t chunk = std::min(n - copied, mFill - mPosition);
        std::memcpy(out + copied, mBuffer + mPosition, static_cast<size_t>(chunk));
        mPosition += chunk;
        copied += chunk;
    }
    return copied > 0 ? copied : kStreamEnd;
}

int32_t CInStreamPipe::seek(const int32_t offset, const int32_t whence) {
    (void)offset;
    (void)whence;
    // No value is returned after FATAL_ERROR here or in tell, so both rely on it not coming back.
    FATAL_ERROR("CInStreamPipe::seek - not allowed");
}

int32_t CInStreamPipe::tell() {
    FATAL_ERROR("CInStreamPipe::tell - not allowed");
}

int32_t CInStreamPipe::isOpen() {
    // A pipe is open only as long as its source is: closing the source also makes buffered bytes
    // unreachable.
    return mBuffer != nullptr && mCodec != nullptr && mSource != nullptr ? mSource->isOpen() : 0;
}

int32_t CInStreamPipe::eof() {
    if (isOpen() == 0) {
        return -1;
    }
    // Buffered bytes come before mEnded, which may be set while they are unread. Since only refill
    // sets mEnded, a 0 with an empty buffer does not promise another byte.
    if (mPosition < mFill) {
        return 0;
    }
    return mEnded;
}
