// Tagged block data files: reading and writing their elements.
#include "engine/CDataFile.h"

#include "support/CInStreamFile.h"
#include "support/COutStreamFile.h"
#include "support/CVector.h"
#include "support/dosio.h"
#include "support/endian.h"
#include "support/fatal.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Reads and writes a tree of tagged elements through a stream, with one set of methods for both
// directions; the mode set on opening picks the branch. Opening enters the root block, and each
// open block is pushed on a small stack whose top bounds the searches while reading and remembers
// where the size word goes while writing. Typed elements pass through a header and a run of
// little-endian words. Each openBlock needs its closeBlock, and a written file needs close with
// finish set, or its root block keeps an unfinished size.
constexpr uint32_t kBlockBit = 0x80000000u;
constexpr uint32_t kRawBit = 0x40000000u;
constexpr uint32_t kBlockTooBigBits = 0x60000000u;
constexpr uint32_t kBlockUnits = 0x1FFFFFFFu;
constexpr uint32_t kRawLength = 0x3FFFFFFFu;
constexpr int32_t kHeaderSize = 8;
constexpr int32_t kMaxCount = 0xFFFFFF;
constexpr int32_t kMaxDeclaredSize = 0xFFF;
// Words are converted in portions of this many, which holds the stack buffer to 4096 bytes.
constexpr int32_t kCopyWords = 1024;

uint32_t readTag(const uint8_t* const p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

void writeTag(uint8_t* const p, const uint32_t tag) {
    p[0] = static_cast<uint8_t>(tag >> 24);
    p[1] = static_cast<uint8_t>(tag >> 16);
    p[2] = static_cast<uint8_t>(tag >> 8);
    p[3] = static_cast<uint8_t>(tag);
}

bool isBlock(const uint32_t word) {
    return (word & kBlockBit) != 0;
}

bool isRaw(const uint32_t word) {
    // Both bits are tested because bit 30 means raw data only while bit 31 is clear.
    return (word & (kBlockBit | kRawBit)) == kRawBit;
}

// The data length of an element plus its padding, as a skip over it; -1 when the header is corrupt.
int64_t paddedLength(const uint32_t word) {
    // A block's length is already in units of 4 and needs no rounding, while a leaf of 5 bytes is
    // skipped as 8. The 64-bit result lets the caller add a file position without overflow.
    if (isBlock(word)) {
        return (word & 0x20000000u) != 0 ? -1 : int64_t{word & kBlockUnits} * 4;
    }
    const int32_t length = CDataFile::elementSize(word);
    return length < 0 ? -1 : (int64_t{length} + 3) & ~int64_t{3};
}

// Component i % 3 of vector i / 3.
float& vectorComponent(CVector* const data, const int32_t word) {
    // Word 4 is vector 1, axis 1, which is its y.
    CVector& v = data[word / 3];
    const int32_t axis = word % 3;
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

}  // namespace

int32_t roundUp4(const int32_t n) {
    return (n + 3) & ~3;
}

uint16_t swapBytes16(uint16_t& value) {
    // The shifts work on a promoted int, so the cast has to drop the bits above 16: 0x1234 becomes
    // 0x123412 and then 0x3412.
    value = static_cast<uint16_t>((value >> 8) | (value << 8));
    return value;
}

uint32_t swapBytes32(uint32_t& value) {
    value = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
    return value;
}

void emptyPointerHook(void* const value) {
    (void)value;
}

CDataFile::~CDataFile() {
    close(0);
}

void CDataFile::ioError() {
    FATAL_ERROR("CDataFile::ioError - I/O error - or file is corrupt");
}

int32_t CDataFile::elementSize(const uint32_t word) {
    if (isBlock(word)) {
        // The largest block, 0x1FFFFFFF units, is 0x7FFFFFFC bytes and still fits an int32_t.
        return static_cast<int32_t>((word & kBlockUnits) * 4);
    }
    if ((word & kRawBit) != 0) {
        return static_cast<int32_t>(word & kRawLength);
    }
    const int32_t count = countOf(word);
    switch (typeOf(word)) {
        case kTypeBytes:
        case kTypeText:
            return count;
        case kTypeInts:
        case kTypeFloats:
            return count * 4;
        case kTypeString:
            // The count of this type holds two 12-bit fields, the declared buffer size above the
            // text length. For a size of 32 and 5 characters it is 0x20005, and the mask leaves 5.
            return count & 0xFFF;
        case kTypeVectors:
            return count * 12;
        default:
            // find treats this as a corrupt header, because the element cannot be skipped without
            // knowing its length.
            return -1;
    }
}

// ---- opening and closing

int32_t CDataFile::openRead(const char* const directory, const char* const name, const int32_t mustExist) {
    close(0);
    SFileInfo info;
    combinePath(info.path, directory, name);
    if (getFileInfo(&info) == 0) {
        if (mustExist != 0) {
            FATAL_ERROR("Can't open %s\n", info.path);
        }
        return 0;
    }
    return openRead(info.path, mustExist);
}

int32_t CDataFile::openRead(const char* const path, const int32_t mustExist) {
    close(0);
    CInStreamFile* const stream = new (std::nothrow) CInStreamFile;
    if (stream == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    if (stream->openPath(path, 1) == 0) {
        delete stream;
        if (mustExist != 0) {
            FATAL_ERROR("Can't open %s\n", path);
        }
        return 0;
    }
    // Ownership passes to this object here, so close deletes the stream.
    return openRead(stream, 1);
}

int32_t CDataFile::openRead(CInStream* const stream, const int32_t owns) {
    close(0);
    // The fields are set before the checks so that close can delete an owned stream when one of
    // them fails. openBlock comes last in the condition because it needs the mode and a stream
    // standing at offset 0.
    mMode = kReading;
    mInStream = stream;
    mOwns = owns;
    if (stream == nullptr || stream->isOpen() == 0 || stream->seek(0, 0) != 1 || openBlock(kRootTag) < 0) {
        close(0);
        return 0;
    }
    return 1;
}

int32_t CDataFile::openWrite(const char* const directory, const char* const name, const int32_t mustCreate) {
    close(0);
    char path[kMaxPath];
    combinePath(path, directory, name);
    COutStreamFile* const stream = new (std::nothrow) COutStreamFile;
    if (stream == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    if (stream->openPath(path, "wb") == 0) {
        delete stream;
        if (mustCreate != 0) {
            FATAL_ERROR("Can't create %s\n", path);
        }
        return 0;
    }
    return openWrite(stream, 1);
}

int32_t CDataFile::openWrite(COutStream* const stream, const int32_t owns) {
    close(0);
    mMode = kWriting;
    mOutStream = stream;
    mOwns = owns;
    if (stream == nullptr || stream->tell() != 0) {
        FATAL_ERROR("CDataFile::openWrite - must start at offset 0");
    }
    // Writes the root header with a size of 0, which close fills in later when finish is set.
    openBlock(kRootTag);
    return 1;
}

// Without finish, the root of a written file keeps the size word 0. A later openRead finds "data",
// sees that it is no block, and returns 0.
void CDataFile::close(const int32_t finish) {
    if (finish != 0 && mMode == kWriting) {
        if (mDepth > 1) {
            FATAL_ERROR("CDataFile::close - you left blocks open");
        }
        if (mDepth == 1) {
            closeBlock();
        }
    }
    // At most one of the two streams is set, and deleting a null pointer does nothing. The fields
    // are reset afterwards, so a second close has nothing left to delete.
    if (mOwns != 0) {
        delete mInStream;
        delete mOutStream;
    }
    mMode = kClosed;
    mInStream = nullptr;
    mOutStream = nullptr;
    mOwns = 0;
    mDepth = 0;
    mRaw = 0;
}

// ---- stream helpers

void CDataFile::readExact(void* const buffer, const int32_t n) {
    int32_t done = 0;
    // A stream may deliver less than was asked for, so reading goes on until n bytes are there; a
    // result of 0 or below before that is fatal.
    while (done < n) {
        const int32_t got = mInStream->read(static_cast<uint8_t*>(buffer) + done, n - done);
        if (got <= 0) {
            ioError();
        }
        done += got;
    }
}

void CDataFile::writeExact(const void* const buffer, const int32_t n) {
    if (n > 0 && mOutStream->write(buffer, n) != n) {
        ioError();
    }
}

void CDataFile::seekTo(const int64_t target) {
    // Targets are computed in 64 bits from sizes found in the file, but the streams take 32-bit
    // offsets. The test stops a large sum from being cut to a wrong position.
    if (target < 0 || target > INT32_MAX) {
        ioError();
    }
    const int32_t result = mMode == kReading ? mInStream->seek(static_cast<int32_t>(target), 0)
                                             : mOutStream->seek(static_cast<int32_t>(target), 0);
    if (result != 1) {
        ioError();
    }
}

int32_t CDataFile::position() {
    const int32_t at = mMode == kReading ? mInStream->tell() : mOutStream->tell();
    if (at < 0) {
        ioError();
    }
    return at;
}

void CDataFile::pad(const int32_t n) {
    static constexpr uint8_t kZeros[4] = {};
    // After 5 bytes three zeros follow; after a multiple of 4, none.
    if (n % 4 != 0) {
        writeExact(kZeros, 4 - n % 4);
    }
}

// ---- search

int32_t CDataFile::find(const uint32_t tag, uint32_t& sizeWord) {
    // Raw data has no element headers to walk through, so nothing can be searched while such a
    // block is open.
    if (mMode != kReading || mRaw != 0) {
        return -1;
    }
    // The search runs in a circle: from the current position to the end of the block, then from
    // its start back to here. Elements read in the order they were written are therefore found at
    // once, and asking again for a repeated tag gives the next one. When a search of the block
    // finds nothing, the stream is put back at this position.
    const int32_t start = position();
    const bool bounded = mDepth > 0;
    const int64_t begin = bounded ? mStack[mDepth - 1].position : 0;
    // Before the root block is entered there is no known end, so the search runs until a match,
    // and running out of file is fatal in readExact.
    const int64_t end = bounded ? begin + mStack[mDepth - 1].length : INT64_MAX;
    int64_t at = start;
    int32_t wraps = 0;
    for (;;) {
        // Fewer than 4 bytes left is the end of the block: go round from its start. 4 to 7 bytes
        // cannot hold a header, and reading one is the corrupt-file error.
        if (end - at < 4) {
            // A second arrival at the end means the walk from the block's start never landed on
            // the starting position, which happens when the stream did not stand at an element.
            // Without this count the loop would not end.
            if (++wraps == 2) {
                seekTo(start);
                return -1;
            }
            at = begin;
            seekTo(at);
            if (at == start) {
                return -1;
            }
            continue;
        }
        uint8_t header[kHeaderSize];
        readExact(header, kHeaderSize);
        const uint32_t word = readLE32(header + 4);
        const int64_t skip = paddedLength(word);
        // The whole element, padding included, must end inside the current block; otherwise the
        // skip would carry the search into data that belongs to someone else.
        if (skip < 0 || at + kHeaderSize + skip > end) {
            ioError();
        }
        if (readTag(header) == tag) {
            sizeWord = word;
            return static_cast<int32_t>(at + kHeaderSize);
        }
        at += kHeaderSize + skip;
        seekTo(at);
        // at only grows until it goes round, so meeting start again means the circle is complete.
        if (at == start) {
            return -1;
        }
    }
}

int32_t CDataFile::findTyped(const uint32_t tag, const int32_t type, uint32_t& sizeWord) {
    const int32_t dataPosition = find(tag, sizeWord);
    if (dataPosition < 0) {
        return -1;
    }
    // The two top bits are tested first because typeOf masks them out, and the length bits of a
    // block or raw element could look like a type. Stepping back to the header lets the next
    // search, perhaps for another kind, meet this element first.
    if ((sizeWord & (kBlockBit | kRawBit)) != 0 || typeOf(sizeWord) != type) {
        seekTo(dataPosition - kHeaderSize);
        return -1;
    }
    return dataPosition;
}

// ---- blocks

int32_t CDataFile::openBlock(const uint32_t tag) {
    return openBlockOfKind(tag, false);
}

int32_t CDataFile::openRawBlock(const uint32_t tag) {
    return openBlockOfKind(tag, true);
}

int32_t CDataFile::openBlockOfKind(const uint32_t tag, const bool raw) {
    // The root block takes one of the kMaxDepth places.
    if (mDepth >= kMaxDepth) {
        FATAL_ERROR("CDataFile::openBlock - stack full");
    }
    if (tag == 0) {
        FATAL_ERROR("CDataFile::openBlock - 0 is a reserved tag.");
    }
    if (mRaw != 0 || mMode == kClosed) {
        return -1;
    }
    if (mMode == kWriting) {
        uint8_t header[kHeaderSize] = {};
        writeTag(header, tag);
        writeExact(header, kHeaderSize);
        // The position is taken after the header, so it marks the first data byte, and the size
        // word to fill in lies 4 bytes before it.
        mStack[mDepth++] = SBlock{tag, position(), 0};
        mRaw = raw ? 1 : 0;
        return 1;
    }
    uint32_t word = 0;
    const int32_t dataPosition = find(tag, word);
    if (dataPosition < 0) {
        return -1;
    }
    int32_t length = 0;
    if (!raw && isBlock(word)) {
        if ((word & kBlockTooBigBits) != 0) {
            FATAL_ERROR("CDataFile::openBlock - block is too big");
        }
        length = static_cast<int32_t>((word & kBlockUnits) * 4);
    } else if (raw && isRaw(word)) {
        length = static_cast<int32_t>(word & kRawLength);
    } else {
        seekTo(dataPosition - kHeaderSize);
        return -1;
    }
    // A block must lie inside the one around it.
    if (mDepth > 0 && int64_t{dataPosition} + roundUp4(length) > int64_t{mStack[mDepth - 1].position} + mStack[mDepth - 1].length) {
        ioError();
    }
    mStack[mDepth++] = SBlock{tag, dataPosition, length};
    mRaw = raw ? 1 : 0;
    // An empty block gives 0, so callers must test for a negative value and not for zero.
    return length;
}

int32_t CDataFile::closeBlock() {
    if (mDepth == 0) {
        FATAL_ERROR("CDataFile::closeBlock - stack empty");
    }
    const SBlock block = mStack[--mDepth];
    const bool raw = mRaw != 0;
    // Nothing can be opened inside a raw block, so the block around this one is not raw.
    mRaw = 0;
    if (mMode == kReading) {
        // Jumps to the padded end however much was read, so a reader may leave a block early.
        seekTo(int64_t{block.position} + ((int64_t{block.length} + 3) & ~int64_t{3}));
        return 1;
    }
    const int32_t end = position();
    // The length is measured from where the stream stands, so it must be at the end of the data
    // when a written block is closed.
    const int32_t length = end - block.position;
    pad(length);
    const int32_t paddedEnd = position();
    if (raw && static_cast<uint32_t>(length) > kRawLength) {
        ioError();
    }
    // A raw block of 5 bytes gets 0x40000005. A block holding one integer element has 8 bytes of
    // header and 4 of data, which makes 3 units and 0x80000003.
    const uint32_t word = raw ? kRawBit | static_cast<uint32_t>(length)
                              : kBlockBit | static_cast<uint32_t>(roundUp4(length) / 4);
    uint8_t sizeBytes[4];
    writeLE32(sizeBytes, word);
    seekTo(block.position - 4);
    writeExact(sizeBytes, 4);
    // Back behind the padding, so that the next element is appended and does not overwrite this
    // block's data.
    seekTo(paddedEnd);
    return 1;
}

// ---- elements

template <typename Get, typename Set>
int32_t CDataFile::ioWords(const uint32_t tag, const int32_t type, const int32_t n, const int32_t wordsPerItem,
                           const Get& get, const Set& set) {
    if (mMode == kWriting) {
        if (n < 0 || n > kMaxCount) {
            FATAL_ERROR("CDataFile - %d items do not fit one element", n);
        }
        if (!writeHeader(tag, static_cast<uint32_t>(type) << 24 | static_cast<uint32_t>(n))) {
            return -1;
        }
        const int32_t total = n * wordsPerItem;
        // 1500 words go out as runs of 1024 and 476. No padding follows, since whole words end on
        // a multiple of 4.
        for (int32_t first = 0; first < total; first += kCopyWords) {
            const int32_t run = std::min(total - first, kCopyWords);
            uint8_t bytes[kCopyWords * 4];
            for (int32_t k = 0; k < run; ++k) {
                writeLE32(bytes + 4 * k, get(first + k));
            }
            writeExact(bytes, run * 4);
        }
        return n;
    }
    uint32_t word = 0;
    const int32_t dataPosition = findTyped(tag, type, word);
    if (dataPosition < 0) {
        return -1;
    }
    const int32_t count = countOf(word);
    // The caller's array limits what is stored, and a negative n stores nothing. A return of 0
    // therefore still means that the element was found, unlike -1.
    const int32_t stored = std::clamp(n, 0, count);
    const int32_t total = stored * wordsPerItem;
    for (int32_t first = 0; first < total; first += kCopyWords) {
        const int32_t run = std::min(total - first, kCopyWords);
        uint8_t bytes[kCopyWords * 4];
        readExact(bytes, run * 4);
        for (int32_t k = 0; k < run; ++k) {
            set(first + k, readLE32(bytes + 4 * k));
        }
    }
    // Items that did not fit are passed over: with 3 integers stored and n at 2, 8 bytes are read
    // and the stream moves to 12, the next header.
    seekTo(int64_t{dataPosition} + int64_t{count} * wordsPerItem * 4);
    return stored;
}

bool CDataFile::writeHeader(const uint32_t tag, const uint32_t sizeWord) {
    // Inside a raw block a header would become part of the data, so it is refused.
    if (mMode != kWriting || mRaw != 0) {
        return false;
    }
    uint8_t header[kHeaderSize];
    writeTag(header, tag);
    writeLE32(header + 4, sizeWord);
    writeExact(header, kHeaderSize);
    return true;
}

int32_t CDataFile::ioInts(const uint32_t tag, int32_t* const data, const int32_t n) {
    return ioWords(
        tag, kTypeInts, n, 1, [data](const int32_t i) { return static_cast<uint32_t>(data[i]); },
        [data](const int32_t i, const uint32_t w) { data[i] = static_cast<int32_t>(w); });
}

int32_t CDataFile::ioFloats(const uint32_t tag, float* const data, const int32_t n) {
    return ioWords(
        tag, kTypeFloats, n, 1, [data](const int32_t i) { return std::bit_cast<uint32_t>(data[i]); },
        [data](const int32_t i, const uint32_t w) { data[i] = std::bit_cast<float>(w); });
}

int32_t CDataFile::ioVectors(const uint32_t tag, CVector* const data, const int32_t n) {
    // A vector is three words in the order x, y, z, but n and the stored count are in vectors.
    return ioWords(
        tag, kTypeVectors, n, 3, [data](const int32_t i) { return std::bit_cast<uint32_t>(vectorComponent(data, i)); },
        [data](const int32_t i, const uint32_t w) { vectorComponent(data, i) = std::bit_cast<float>(w); });
}

int32_t CDataFile::ioBool(const uint32_t tag, bool& flag) {
    int32_t value = flag ? 1 : 0;
    const int32_t result = ioInts(tag, &value, 1);
    // flag keeps its old value when the element is missing or holds no item, so a caller can set a
    // default first. Any nonzero integer reads as true.
    if (mMode == kReading && result == 1) {
        flag = value != 0;
    }
    return result;
}

int32_t CDataFile::ioString(const uint32_t tag, char* const text, const int32_t size) {
    if (mMode == kWriting) {
        const size_t whole = std::strlen(text);
        // The declared size must fit its 12-bit field, so this is fatal even when the text itself
        // is short.
        if (size > kMaxDeclaredSize) {
            FATAL_ERROR("CDataFile::ioString - a buffer of %d characters is above %d", size, kMaxDeclaredSize);
        }
        if (whole > static_cast<size_t>(kMaxCount)) {
            FATAL_ERROR("CDataFile - %d items do not fit one element", static_cast<int32_t>(std::min<size_t>(whole, INT32_MAX)));
        }
        // The terminator is not stored. With a size of 8, a text of 10 characters is cut to 7 and
        // the size word becomes 0x0D008007: type 13, size 8, length 7.
        const int32_t length = size <= 0 ? static_cast<int32_t>(whole) : std::min(static_cast<int32_t>(whole), size - 1);
        const uint32_t word = size <= 0 ? static_cast<uint32_t>(kTypeText) << 24 | static_cast<uint32_t>(length)
                                        : static_cast<uint32_t>(kTypeString) << 24 | static_cast<uint32_t>(size) << 12 |
                                              static_cast<uint32_t>(length);
        if (!writeHeader(tag, word)) {
            return -1;
        }
        writeExact(text, length);
        pad(length);
        return length;
    }
    if (size <= 0) {
        FATAL_ERROR("CDataFile::ioString - the buffer size must be positive, not %d", size);
    }
    uint32_t word = 0;
    const int32_t dataPosition = find(tag, word);
    if (dataPosition < 0) {
        return -1;
    }
    // Both text forms are accepted, so a reader need not know whether the writer declared a buffer
    // size.
    if ((word & (kBlockBit | kRawBit)) != 0 || (typeOf(word) != kTypeText && typeOf(word) != kTypeString)) {
        seekTo(dataPosition - kHeaderSize);
        return -1;
    }
    const int32_t stored = elementSize(word);
    const int32_t length = std::min(stored, size - 1);
    readExact(text, length);
    text[length] = '\0';
    // Moves by the stored length and not the copied one, so a text cut to a small buffer still
    // leaves the stream at the next element.
    seekTo(int64_t{dataPosition} + roundUp4(stored));
    return length;
}

int32_t CDataFile::ioBytes(const uint32_t tag, void* const data, const int32_t n) {
    if (mMode == kWriting) {
        if (n < 0 || static_cast<uint32_t>(n) > kRawLength) {
            FATAL_ERROR("CDataFile - %d items do not fit one element", n);
        }
        // The same size word closeBlock gives a raw block, so bytes written here can also be read
        // through openRawBlock, and the other way round.
        if (!writeHeader(tag, kRawBit | static_cast<uint32_t>(n))) {
            return -1;
        }
        writeExact(data, n);
        pad(n);
        return n;
    }
    uint32_t word = 0;
    const int32_t dataPosition = find(tag, word);
    if (dataPosition < 0) {
        return -1;
    }
    if (!isRaw(word)) {
        seekTo(dataPosition - kHeaderSize);
        return -1;
    }
    const int32_t length = static_cast<int32_t>(word & kRawLength);
    const int32_t stored = std::clamp(n, 0, length);
    readExact(data, stored);
    // With 5 bytes stored and n at 3, three are read and the stream moves 8 bytes past the start
    // of the data, over the rest and the padding.
    seekTo(int64_t{dataPosition} + roundUp4(length));
    return stored;
}
