#pragma once
#include "support/CCodec.h"
#include "support/SBitBuffer.h"

// Bytes as printable text, 6 bits a character, least significant bits first. No line breaks.
class CAsciiArmor : public CCodec {
public:
    CAsciiArmor() = default;
    ~CAsciiArmor() override = default;

    void reset() override;
    int32_t process(CInStream& in, COutStream& out) override;
    // Writes the 1..5 leftover bits, if any, as one more character (after any value a full
    // output held back).
    int32_t finish(COutStream& out) override;

private:
    SBitBuffer mBits;
};

// The number of characters that n bytes become.
int32_t armouredLength(int32_t n);
// The 6-bit value of an armour character; look-alikes I, l and O read as 1, 1 and 0; -1 for any
// other character (blanks, line breaks), which the reader skips.
int32_t armourSymbolValue(int32_t c);
// The character of a 6-bit value.
char armourSymbol(int32_t value);
