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

    CLZWDictionary mDictionary;
    SBitBuffer mBits;
    int32_t mCapacity;
    int32_t mLiteralWidth;
    int32_t mPrevious = -1;  // the code read last, -1 none
    // Strings are expanded into this block and written a block at a time; it has room for one
    // more string of any length once the block part is full.
    uint8_t* mOutput = nullptr;
    int32_t mOutputSize = 0;
    int32_t mOutputFill = 0;
    int32_t mOutputSent = 0;  // bytes of it the output has taken
};
