#pragma once
#include "support/CCodec.h"
#include "support/SBitBuffer.h"

// Turns armoured text back into bytes; characters outside the armour alphabet (line breaks,
// blanks) are skipped, look-alikes of 0 and 1 read as those digits.
class CAsciiUnarmor : public CCodec {
public:
    CAsciiUnarmor() = default;
    ~CAsciiUnarmor() override = default;

    void reset() override;
    int32_t process(CInStream& in, COutStream& out) override;
    // Writes bytes still held back by a full output; leftover bits (fewer than 8) are dropped.
    int32_t finish(COutStream& out) override;

private:
    SBitBuffer mBits;
};
