#pragma once
#include "support/CCodec.h"
#include "support/CLZWDictionary.h"
#include "support/SBitBuffer.h"

// LZW compression with a dictionary of a fixed capacity that starts over when full. There is no
// clear code and no end code: the stream ends with the data, its last byte padded with zero bits.
class CLZWCompress : public CCodec {
public:
    // Only stores the parameters; reset allocates the table. Input bytes are masked to
    // literalWidth bits (1..8); the capacity lies between 2^literalWidth and 2^24 entries.
    CLZWCompress(int32_t capacity, int32_t literalWidth);
    ~CLZWCompress() override = default;

    void reset() override;
    int32_t process(CInStream& in, COutStream& out) override;
    // Emits the current code (once, also when called again after returning 2) and the last bits.
    int32_t finish(COutStream& out) override;

private:
    // Sends the current code and adds the entry the expander will add on reading it.
    int32_t emitCurrent(COutStream& out);

    CLZWDictionary mDictionary;
    SBitBuffer mBits;
    int32_t mCapacity;
    int32_t mLiteralWidth;
    int32_t mLiteralMask = 0;
    int32_t mFirstSymbol = -1;  // of the current string
    int32_t mCurrent = -1;      // code of the current string, -1 none
    int32_t mPrevious = -1;     // the code emitted last, -1 none
};
