// Turning armoured text back into bytes.
#include "support/CAsciiUnarmor.h"

#include "support/CAsciiArmor.h"
#include "support/CInStream.h"

namespace {
// Maps each character to a 6-bit value and collects the values in mBits, from which whole bytes go
// to the output, so four characters give three bytes. After a full output, process or finish can
// be called again, since undelivered bits stay in mBits.
constexpr int32_t kSymbolBits = 6;
}

void CAsciiUnarmor::reset() {
    mBits.clear();
}

int32_t CAsciiUnarmor::process(CInStream& in, COutStream& out) {
    const int32_t flushed = mBits.flushBytes(out);
    if (flushed < 0) {
        return flushed == -1 ? 2 : 0;
    }
    for (;;) {
        const int32_t c = in.getChar();
        if (c == kStreamEnd) {
            return 1;
        }
        if (c < 0) {
            return 0;
        }
        const int32_t value = armourSymbolValue(c);
        if (value < 0) {
            continue;
        }
        const int32_t written = mBits.writeBits(kSymbolBits, static_cast<uint32_t>(value), out);
        if (written == -2) {
            return 2;  // the bits wait in the buffer
        }
        if (written < 0) {
            return 0;
        }
    }
}

int32_t CAsciiUnarmor::finish(COutStream& out) {
    const int32_t flushed = mBits.flushBytes(out);
    if (flushed < 0) {
        return flushed == -1 ? 2 : 0;
    }
    // One byte armours to two characters, 12 bits, so 4 padding bits are discarded here.
    mBits.clear();
    return 1;
}
