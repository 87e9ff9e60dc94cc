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
    ~CLZWDecompress() override = default;

    void reset() override;
    // Returns 1 at the end of the input, also inside a code: its bits wait for more input.
    int32_t process(CInStream& in, COutStream& out) override;
    // Completes a string that a full output interrupted; leftover bits are padding.
    int32_t finish(COutStream& out) override;

private:
    // Writes the rest of an interrupted string: 1 done, 2 refused again, 0 failed.
    int32_t completeOutput(COutStream& out);

    CLZWDictionary mDictionary;
    SBitBuffer mBits;
    int32_t mCapacity;
    int32_t mLiteralWidth;
    int32_t mPrevious = -1;     // the code read last, -1 none
    int32_t mOutputCode = -1;   // the code whose string is being written, -1 none
    int32_t mResumeEntry = -1;  // where that string resumes
};
