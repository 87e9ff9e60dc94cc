#pragma once
#include "support/SBitBuffer.h"

#include <cstdint>

class CInStream;
class COutStream;

// One dictionary entry: a parent's string extended by one symbol. Literals have no parent; the
// children of an entry form a list, newest first.
struct SLZWEntry {
    int32_t symbol;
    int32_t parent;       // -1 for a literal
    int32_t firstChild;   // -1 none
    int32_t nextSibling;  // -1 none
};

// The string table shared by the LZW compressor and expander: a trie of fixed entries allocated
// once, searched through child lists. Entries 0 .. 2^literalWidth - 1 are the literals. Codes
// are sent with as few bits as the current count allows.
class CLZWDictionary {
public:
    CLZWDictionary() = default;
    ~CLZWDictionary();
    CLZWDictionary(const CLZWDictionary&) = delete;
    CLZWDictionary& operator=(const CLZWDictionary&) = delete;

    // (Re)allocates the table when the capacity changed or none exists, then resets.
    void init(int32_t capacity, int32_t literalWidth);
    // Back to the literals alone.
    void reset();
    bool isReady() const { return mEntries != nullptr; }

    // The child of entry with that symbol, or -1; for a negative entry, the literal's code.
    int32_t find(int32_t symbol, int32_t entry) const;
    // Adds (symbol, parent); 0, or 1 when the table was full and went back to the literals instead.
    int32_t add(int32_t symbol, int32_t parent);

    // Sends a code below the current count; the result of SBitBuffer::writeBits.
    int32_t writeCode(int32_t code, SBitBuffer& bits, COutStream& out) const;
    // The next code, or the stream's negative result when the input ends (or fails) inside one;
    // the bits of an incomplete code stay pending.
    int32_t readCode(SBitBuffer& bits, CInStream& in) const;

    // The length of a code's string.
    int32_t stringLength(int32_t code) const { return mLengths[code]; }
    // Copies the string of code, first symbol first, to stringLength(code) bytes, walking from the
    // entry through its parents; returns its first symbol.
    int32_t copyString(int32_t code, uint8_t* to) const;

    int32_t count() const { return mCount; }
    int32_t width() const { return mWidth; }

private:
    int32_t mCapacity = 0;
    int32_t mLiteralWidth = 0;
    int32_t mWidth = 0;  // always the bit length of count - 1
    int32_t mCount = 0;
    SLZWEntry* mEntries = nullptr;
    // Each entry's parent (kNoParent for a literal) above its symbol, packed into one word, and its
    // string's length: a quarter of the table's size each, so that a walk stays in the fast caches.
    uint32_t* mPaths = nullptr;
    int32_t* mLengths = nullptr;
};
