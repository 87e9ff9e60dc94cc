// The byte and bit reader of an MPEG audio stream.
#include "sound/Mp3Input.h"

#include "support/fatal.h"
#include "wincore/wasyncio.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Turns a file read asynchronously into a stream of bits. Bytes land in two read buffers that take
// turns, refill copies them reversed into the bit buffer, and the take functions consume that
// buffer downwards. The file must be set before restart, which starts the first read. isReady
// polls without waiting and asks for more than kReadyBytes ahead, while refill, reached through
// nextByte, waits until the bit buffer is full or the input ends.
constexpr int32_t kReadyBytes = 1152;

// The range is half open: offset 0 with 65536 bytes holds position 65535 but not 65536, which
// belongs to the buffer that follows.
bool holds(const int64_t offset, const int32_t count, const int64_t position) {
    return count > 0 && offset <= position && position < offset + count;
}

}  // namespace

void Mp3Input::clear() {
    // Must come first: the request is released through pendingRead, which is zeroed below.
    cancelRead();
    bitsTaken = 0;
    byteIndex = 0;
    bitIndex = 0;
    endMark = -1;
    endOfStream = 0;
    pastEnd = 0;
    filePosition = 0;
    readCount[0] = readCount[1] = 0;
    readOffset[0] = readOffset[1] = 0;
    pendingSize = 0;
    pendingRead = 0;
    fillIndex = 0;
    file = SFileInfo{};
    syncWord = 0;
}

void Mp3Input::restart() {
    bitsTaken = 0;
    byteIndex = 0;
    bitIndex = 0;
    endMark = -1;
    endOfStream = 0;
    pastEnd = 0;
    filePosition = 0;
    // Zero counts are enough to void both buffers, since holds rejects an empty one whatever its
    // offset.
    readCount[0] = readCount[1] = 0;
    syncWord = 0;
    startRead(0);
}

bool Mp3Input::startRead(const int64_t offset) {
    cancelRead();
    // The last read is shortened to what the file has left: 100000 bytes read from offset 65536
    // gives 34464.
    const int64_t size = std::clamp<int64_t>(file.size - offset, 0, kMp3ReadBufferSize);
    // The buffer is about to be overwritten, so its old bytes stop counting now. The new size
    // waits in pendingSize until pollRead sees the read done.
    readCount[fillIndex] = 0;
    pendingRead = submitAsyncRead(&file, offset, size, readBuffers[fillIndex]);
    if (pendingRead == 0) {
        debugPrintf("MP3: **ERROR** Async read of %s failed.\n", file.path);
        return false;
    }
    readOffset[fillIndex] = offset;
    pendingSize = static_cast<int32_t>(size);
    return true;
}

void Mp3Input::cancelRead() {
    if (pendingRead != 0) {
        releaseAsyncRead(pendingRead);
        pendingRead = 0;
        pendingSize = 0;
        // The next read then goes to the other buffer, not the one the released request was aimed
        // at.
        fillIndex ^= 1;
    }
}

// True means that nothing failed, not that a read was started.
bool Mp3Input::startNextRead() {
    if (pendingRead != 0 || filePosition >= file.size) {
        return true;
    }
    const int32_t fill = fillIndex;
    const int32_t other = fill ^ 1;
    // The buffer due to be filled still has bytes refill has not copied, so it may not be
    // overwritten yet.
    if (readCount[fill] > 0 && readOffset[fill] + readCount[fill] > filePosition) {
        return true;
    }
    int64_t offset = filePosition;
    // Read on from where the other buffer ends: if it holds 0 to 65535 and filePosition is 1000,
    // the next read starts at 65536.
    if (holds(readOffset[other], readCount[other], filePosition)) {
        offset = readOffset[other] + readCount[other];
    }
    if (offset >= file.size) {
        return true;
    }
    return startRead(offset);
}

int32_t Mp3Input::pollRead() {
    if (pendingRead == 0) {
        return 0;
    }
    const int32_t state = getAsyncReadState(pendingRead);
    if (state == kAsyncDone) {
        readCount[fillIndex] = pendingSize;
    } else if (state < 1) {
        debugPrintf("MP3: **ERROR** Async read of %s failed.\n", file.path);
        readCount[fillIndex] = 0;
    } else {
        return 0;
    }
    releaseAsyncRead(pendingRead);
    pendingRead = 0;
    pendingSize = 0;
    // A failed read switches buffers too.
    fillIndex ^= 1;
    return state == kAsyncDone ? 1 : -1;
}

bool Mp3Input::isReady() {
    if (endMark >= 0) {
        return true;
    }
    pollRead();
    // byteIndex counts down to 0, so it is also the number of untouched bytes below the current
    // one.
    int64_t available = std::max(byteIndex, 0);
    int64_t position = filePosition;
    bool extended = true;
    // Follows the run across both buffers in either order. From position 70000, with buffer 1
    // holding 65536 to 131071 and buffer 0 the next 65536 bytes, the first pass ends at 131072 and
    // the second adds buffer 0.
    while (extended && position < file.size) {
        extended = false;
        for (int32_t b = 0; b < 2; ++b) {
            if (holds(readOffset[b], readCount[b], position)) {
                const int64_t end = readOffset[b] + readCount[b];
                available += end - position;
                position = end;
                extended = true;
            }
        }
    }
    startNextRead();
    // A run that reaches the file's end is all there is: waiting longer would never help.
    return available > kReadyBytes || position >= file.size;
}

void Mp3Input::refill() {
    // The slot below the bytes nextByte has just moved to the top. With byteIndex 3, four bytes
    // occupy 65532 to 65535 and filling starts at 65531.
    int32_t position = kMp3BitBufferSize - 2 - byteIndex;
    bool warned = false;
    while (position >= 0 && endMark < 0) {
        if (pollRead() < 0 || filePosition >= file.size) {
            // The lowest filled slot becomes the end. A failed read ends the stream in the same
            // way as the end of the file.
            endMark = position + 1;
            break;
        }
        int32_t copied = 0;
        for (int32_t b = 0; b < 2; ++b) {
            if (!holds(readOffset[b], readCount[b], filePosition)) {
                continue;
            }
            const int64_t end = readOffset[b] + readCount[b];
            const uint8_t* const source = readBuffers[b];
            // The bit buffer fills from the top down.
            const int32_t count = static_cast<int32_t>(std::min<int64_t>(position + 1, end - filePosition));
            // The run's last byte goes to the lowest slot, so that counting down gives file order.
            copyBytesReversed(bitBuffer + position - count + 1, source + (filePosition - readOffset[b]) + count - 1,
                              count);
            position -= count;
            filePosition += count;
            copied += count;
            if (filePosition >= file.size) {
                endMark = position + 1;
            }
            break;
        }
        if (copied == 0 && !warned) {
            warned = true;
            debugPrintf("MP3: **WARNING** Waiting on file operation syncronously for %s\n", file.path);
        }
        if (!startNextRead() && endMark < 0) {
            endMark = position + 1;
        }
        // Rather than wait for the worker to get to the read, do it here.
        if (copied == 0 && endMark < 0 && !finishAsyncReadHere(pendingRead)) {
            std::this_thread::yield();
        }
    }
}

bool Mp3Input::nextByte() {
    if (endOfStream) {
        return false;
    }
    bitIndex = 8;
    --byteIndex;
    // Refills while a few bytes remain, moving them to the top first. On the first call byteIndex
    // is -1 and there is nothing to keep.
    if (endMark < 0 && byteIndex < 4) {
        const int32_t keep = byteIndex + 1;
        if (keep > 0) {
            std::memmove(bitBuffer + kMp3BitBufferSize - keep, bitBuffer, static_cast<size_t>(keep));
        }
        refill();
        byteIndex = kMp3BitBufferSize - 1;
    }
    // For an empty file refill sets endMark to 65536, so even the top slot 65535 lies past the
    // end.
    if (endMark >= 0 && byteIndex < endMark) {
        // Past the file's last byte only stale bytes remain: hand out zeros instead.
        endOfStream = 1;
        bitIndex = 0;
        return false;
    }
    return true;
}

uint32_t Mp3Input::takeBit() {
    ++bitsTaken;
    if (bitIndex == 0 && !nextByte()) {
        pastEnd = 1;
        return 0;
    }
    --bitIndex;
    return (bitBuffer[byteIndex] >> bitIndex) & 1u;
}

uint32_t Mp3Input::takeBits(int32_t count) {
    if (count > 32) {
        FATAL_ERROR("Cannot read or write more than %d bits at a time.  File: %s", 32, file.path);
    }
    // 64 bits wide because the shift at the end of the stream can be by 32.
    uint64_t value = 0;
    while (count > 0) {
        if (bitIndex == 0 && !nextByte()) {
            pastEnd = 1;
            bitsTaken += count;
            value <<= count;
            break;
        }
        // Takes at most the rest of one byte per pass: 5 bits with 3 left are those 3, then the
        // top 2 of the next byte.
        const int32_t take = std::min(count, bitIndex);
        bitIndex -= take;
        value = (value << take) | ((bitBuffer[byteIndex] >> bitIndex) & ((1u << take) - 1u));
        bitsTaken += take;
        count -= take;
    }
    return static_cast<uint32_t>(value);
}

bool Mp3Input::findSync(const HeaderCheck check, const void* const context) {
    // After 13 bits, 3 more are dropped to reach the byte boundary.
    const int32_t misaligned = static_cast<int32_t>(bitsTaken % 8);
    if (misaligned != 0) {
        takeBits(8 - misaligned);
    }
    uint32_t word = takeBits(32);
    for (;;) {
        // endOfStream is set only by asking beyond the last byte, so a header that ends exactly
        // there is still checked.
        if (endOfStream) {
            return false;
        }
        if ((word >> 20) == 0xFFFu && check(word, context)) {
            syncWord = word;
            return true;
        }
        // Slides the window on by one byte; the oldest byte falls off the top.
        word = (word << 8) | takeBits(8);
    }
}

void Mp3Input::skipId3v2() {
    if (bitsTaken != 0) {
        return;
    }
    // Loads the first byte without taking a bit, so a stream with no tag is left at its start.
    if (bitIndex == 0 && !nextByte()) {
        return;
    }
    constexpr int32_t kHeaderSize = 10;
    const int32_t top = byteIndex;
    // All ten header bytes must be present; they lie at descending indices from top.
    if (top - (kHeaderSize - 1) < std::max(endMark, 0)) {
        return;
    }
    const uint8_t* const b = bitBuffer;
    if (b[top] != 'I' || b[top - 1] != 'D' || b[top - 2] != '3' || b[top - 3] == 0xFF || b[top - 4] == 0xFF) {
        return;
    }
    int64_t size = 0;
    for (int32_t i = 6; i < kHeaderSize; ++i) {
        if (b[top - i] & 0x80) {
            return;
        }
        // Each size byte carries 7 bits: 0, 0, 2, 1 gives 2 * 128 + 1 = 257, and without a footer
        // 267 bytes are skipped.
        size = (size << 7) | b[top - i];
    }
    const bool footer = (b[top - 5] & 0x10) != 0;
    int64_t skip = (kHeaderSize + size + (footer ? kHeaderSize : 0)) * 8;
    while (skip > 0 && !endOfStream) {
        const int32_t step = static_cast<int32_t>(std::min<int64_t>(skip, 32));
        takeBits(step);
        skip -= step;
    }
}
