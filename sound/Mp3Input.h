#pragma once
#include "support/dosio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

constexpr int32_t kMp3BitBufferSize = 65536;
constexpr int32_t kMp3ReadBufferSize = 65536;

// to[i] = fromLast[-i] for count bytes, eight at a time through a byte swap.
inline void copyBytesReversed(uint8_t* const to, const uint8_t* const fromLast, const int32_t count) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, fromLast - i - 7, sizeof(word));
        word = __builtin_bswap64(word);
        std::memcpy(to + i, &word, sizeof(word));
    }
    for (; i < count; ++i) {
        to[i] = fromLast[-i];
    }
}

// The byte reader of one MPEG audio stream: the file arrives through asynchronous reads into two
// read buffers, is copied into the bit buffer and taken from there bit by bit, the bit buffer
// being consumed from the top down.
struct Mp3Input {
    // Decides whether a 32-bit word that starts with a sync word is a frame header to stop on.
    using HeaderCheck = bool (*)(uint32_t header, const void* context);

    uint8_t bitBuffer[kMp3BitBufferSize];
    int64_t bitsTaken = 0;     // since the last restart
    int32_t byteIndex = 0;     // the byte being taken; counts down
    int32_t bitIndex = 0;      // bits left in that byte, most significant first
    int32_t endMark = -1;      // index of the file's last byte in the bit buffer, -1 while more follow
    int32_t endOfStream = 0;   // set once a bit past the end mark was asked for
    int32_t pastEnd = 0;       // bits past the end were handed out (as zeros) since the last restart
    int64_t filePosition = 0;  // next file byte to move into the bit buffer

    uint8_t readBuffers[2][kMp3ReadBufferSize];
    int32_t readCount[2] = {0, 0};   // valid bytes
    int64_t readOffset[2] = {0, 0};  // file offset of the first byte
    int32_t pendingSize = 0;
    int32_t pendingRead = 0;  // request slot, 0 when none
    int32_t fillIndex = 0;    // buffer the next read fills

    SFileInfo file;
    uint32_t syncWord = 0;  // the 32 bits ending with the header findSync stopped on

    // No pending read, no file, empty buffers.
    void clear();
    // Back to file offset 0 with empty buffers and the first read started.
    void restart();

    bool startRead(int64_t offset);
    void cancelRead();
    bool startNextRead();
    // Takes the result of the pending read: 1 done, -1 failed, 0 none or still pending.
    int32_t pollRead();
    bool isReady();
    void refill();
    uint32_t takeBit();
    uint32_t takeBits(int32_t count);
    // takeBits(8), without the calls while the byte is whole and well inside the bit buffer.
    uint32_t takeByte() {
        if (bitIndex == 0 && byteIndex > 4 && byteIndex > endMark && !endOfStream) {
            --byteIndex;
            bitsTaken += 8;
            return bitBuffer[byteIndex];
        }
        return takeBits(8);
    }
    // How many whole bytes takeByte would hand out from the bit buffer before it needs more.
    int32_t wholeBytesAhead() const {
        if (bitIndex != 0 || endOfStream) {
            return 0;
        }
        return std::max(0, byteIndex - std::max(4, endMark));
    }
    // Takes count of those bytes (bitBuffer[byteIndex - 1] down) at once.
    void skipWholeBytes(const int32_t count) {
        byteIndex -= count;
        bitsTaken += 8 * static_cast<int64_t>(count);
    }
    // Searches byte-aligned for twelve 1 bits followed by a header the check accepts; the header is
    // taken and kept in syncWord. False at the end of the stream.
    bool findSync(HeaderCheck check, const void* context);
    // Skips an ID3v2 tag when the stream starts with one; only at the very start.
    void skipId3v2();

private:
    // Moves to the next byte, refilling the bit buffer or reaching the end; false past the end.
    bool nextByte();
};
