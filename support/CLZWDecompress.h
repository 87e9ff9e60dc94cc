#pragma once
#include "support/CCodec.h"
#include "support/CLZWDictionary.h"
#include "support/SBitBuffer.h"

// Expands what CLZWCompress made with the same capacity and literal width. Any input expands to
// something: every code read is one the dictionary holds.
class CLZWDecompress : public CCodec {
public:
    // Only stores the parameters; reset allocates the table.
    CLZWDecompress(int32_t capacity, int32_t literalWidth);
    ~CLZWDecompress() override;

    void reset() override;
    // Returns 1 at the end of the input, also inside a code: its bits wait for more input.
    int32_t process(CInStream& in, COutStream& out) override;
    // Writes what a full output held back; leftover bits are padding.
    int32_t finish(COutStream& out) override;

private:
    // Writes the expanded bytes not written yet: 1 all written, 2 the output is full, 0 failed.
    int32_t flushOutput(COutStream& out);
    // Appends the string of a code: copied from where it was expanded before while that is still
    // in the history, else built from the table.
    int32_t expand(int32_t code);

    CLZWDictionary mDictionary;
    SBitBuffer mBits;
    int32_t mCapacity;
    int32_t mLiteralWidth;
    int32_t mPrevious = -1;  // the code read last, -1 none
    // Strings are expanded into this buffer, which also keeps the latest output as history, and
    // written a block at a time. Positions count output bytes from the start of the stream.
    uint8_t* mOutput = nullptr;
    int32_t mOutputSize = 0;
    int32_t mOutputFill = 0;
    int32_t mOutputSent = 0;     // the output has taken everything before this
    int64_t mOutputBase = 0;     // the stream position of mOutput[0]
    int64_t mPreviousPlace = 0;  // where the previous code's string was expanded
    // Where each entry's string was expanded (its parent's string and the next symbol lie there).
    int64_t* mPlaces = nullptr;
};
