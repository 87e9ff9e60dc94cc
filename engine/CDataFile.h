#pragma once
#include <cstdint>

class CInStream;
class COutStream;
class CVector;

// A tree of tagged elements in one binary file: the root block "data" holds elements, blocks
// hold further elements, leaves hold integers, floats, strings, vectors or raw bytes. Readers
// find elements by tag inside the current block in any order.
//
// Element: tag (4 bytes, most significant byte first, so "data" reads as the characters d, a, t,
// a), a little-endian size word, the data, zero bytes up to a multiple of 4. Size word: bit 31
// a block (bits 0..28: length in 4-byte units); bit 30 raw bytes (bits 0..29: exact length);
// otherwise bits 24..29 the type and bits 0..23 the count.
//
// Every I/O failure or corrupt header is fatal; a missing element (or one of another type) is -1.
class CDataFile {
public:
    enum EMode : int32_t { kClosed = 0, kReading = 1, kWriting = 2 };
    enum EType : int32_t { kTypeBytes = 0, kTypeInts = 1, kTypeFloats = 4, kTypeText = 12, kTypeString = 13, kTypeVectors = 16 };

    static constexpr uint32_t kRootTag = 0x64617461;  // "data"
    static constexpr int32_t kMaxDepth = 8;

    CDataFile() = default;
    // Closes without finishing: a file being written must be closed with finish set.
    ~CDataFile();
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

    // Opens directory\name (archives first) and enters the root block "data". A file that does
    // not exist or cannot be opened gives 0, or is fatal with mustExist set; a file whose "data"
    // element is no block gives 0; a file without a readable "data" element is corrupt (fatal).
    int32_t openRead(const char* directory, const char* name, int32_t mustExist);
    // The same for a full path, without asking the look-up hooks first.
    int32_t openRead(const char* path, int32_t mustExist);
    // Reads an open stream (deleted on close when owned) from offset 0.
    int32_t openRead(CInStream* stream, int32_t owns);
    // Creates directory\name ("wb") and opens the root block; with mustCreate set, failing is fatal.
    int32_t openWrite(const char* directory, const char* name, int32_t mustCreate);
    // Writes into an open stream, which must stand at offset 0.
    int32_t openWrite(COutStream* stream, int32_t owns);
    // With finish set, a file being written gets its root block closed (blocks left open are fatal).
    void close(int32_t finish);

    bool isReading() const { return mMode == kReading; }
    bool isWriting() const { return mMode == kWriting; }
    CInStream* getInStream() const { return mMode == kReading ? mInStream : nullptr; }
    COutStream* getOutStream() const { return mMode == kWriting ? mOutStream : nullptr; }

    // Reading: enters a block of that tag and returns its data length, -1 when there is none (or
    // the element is no block). Writing: starts a block and returns 1. -1 inside raw data.
    int32_t openBlock(uint32_t tag);
    // The same for a raw-data element, whose bytes then go through the stream directly.
    int32_t openRawBlock(uint32_t tag);
    // Leaves the innermost block; writing fills in its size word. 1.
    int32_t closeBlock();

    // Each reads (returning the number stored, at most n; -1 when the block holds no element of
    // that tag and type) or writes (returning the number written), by the file's mode.
    int32_t ioInts(uint32_t tag, int32_t* data, int32_t n);
    int32_t ioFloats(uint32_t tag, float* data, int32_t n);
    int32_t ioVectors(uint32_t tag, CVector* data, int32_t n);
    // One integer, 1 for true.
    int32_t ioBool(uint32_t tag, bool& flag);
    // Writing: size <= 0 writes the whole text; size 1..4095 writes at most size - 1 characters and
    // records size. Reading: at most size - 1 characters (size must be positive) and a terminator.
    int32_t ioString(uint32_t tag, char* text, int32_t size);
    // Raw bytes of exact length n.
    int32_t ioBytes(uint32_t tag, void* data, int32_t n);

    // Finds an element of the current block by tag: its data position, with the stream there and
    // its size word in sizeWord; -1 when there is none.
    int32_t find(uint32_t tag, uint32_t& sizeWord);
    // The unpadded data length a size word describes, -1 for an unknown type.
    static int32_t elementSize(uint32_t word);
    static int32_t typeOf(uint32_t word) { return static_cast<int32_t>((word >> 24) & 0x3F); }
    static int32_t countOf(uint32_t word) { return static_cast<int32_t>(word & 0xFFFFFF); }
    // Writes zero bytes up to the next multiple of 4 after n bytes.
    void pad(int32_t n);
    [[noreturn]] static void ioError();

private:
    struct SBlock {
        uint32_t tag;
        int32_t position;  // of the block's data
        int32_t length;    // in bytes (0 while writing)
    };

    int32_t openBlockOfKind(uint32_t tag, bool raw);
    // Reading: finds an element of the tag that is typed with this type; -1 when there is none (the
    // stream then stands at the header of an element of another kind).
    int32_t findTyped(uint32_t tag, int32_t type, uint32_t& sizeWord);
    // Reads or writes an element of 32-bit words, wordsPerItem to an item; get and set reach word i
    // of the caller's items.
    template <typename Get, typename Set>
    int32_t ioWords(uint32_t tag, int32_t type, int32_t n, int32_t wordsPerItem, const Get& get, const Set& set);
    // Writes an element's header; false when nothing may be written here.
    bool writeHeader(uint32_t tag, uint32_t sizeWord);
    void readExact(void* buffer, int32_t n);
    void writeExact(const void* buffer, int32_t n);
    void seekTo(int64_t position);
    int32_t position();

    int32_t mMode = kClosed;
    CInStream* mInStream = nullptr;
    COutStream* mOutStream = nullptr;
    int32_t mOwns = 0;
    int32_t mDepth = 0;
    SBlock mStack[kMaxDepth] = {};
    int32_t mRaw = 0;  // the innermost block holds raw data
};

// (n + 3) with the two low bits cleared.
int32_t roundUp4(int32_t n);
// Reverse the bytes of a value in place and return it.
uint16_t swapBytes16(uint16_t& value);
uint32_t swapBytes32(uint32_t& value);
// Converts a value loaded from a little-endian file to the processor's order: nothing to do here.
void emptyPointerHook(void* value);
