// The codec base and running a codec over memory and files.
#include "support/CCodec.h"

#include "support/CInStreamFile.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamFile.h"
#include "support/COutStreamMemory.h"

#include <algorithm>

// Copies bytes from a stream to another in the base codec and wraps the virtual process and finish
// for memory buffers and files. The base codec holds nothing back, so its reset and finish have no
// work. The memory wrappers turn result 2, a full output, into 0 and do not call reset, so that a
// stream can continue over several calls; the caller resets before a new stream.
void CCodec::reset() {
}

int32_t CCodec::process(CInStream& in, COutStream& out) {
    for (;;) {
        const int32_t c = in.getChar();
        if (c == kStreamEnd) {
            return 1;
        }
        if (c < 0) {
            return 0;
        }
        const int32_t written = out.putChar(c);
        if (written == 0) {
            continue;
        }
        // A full output: the byte goes back to the input for the next call.
        if (written == -1 && in.ungetChar(c) != 0) {
            return 2;
        }
        // An input that cannot take the byte back also ends here, since result 2 promises that
        // nothing is lost.
        return 0;
    }
}

int32_t CCodec::finish(COutStream& out) {
    (void)out;
    return 1;
}

int32_t CCodec::processToMemory(CInStream& in, void* const buffer, int32_t& size, const int32_t finishFlag) {
    COutStreamMemory out(buffer, size);
    int32_t result = process(in, out);
    // Finishing waits until all input is consumed, as leftover data would otherwise be written too
    // early.
    if (result == 1 && finishFlag != 0) {
        result = finish(out);
    }
    size -= out.tell();
    return result == 1 ? 1 : 0;
}

int32_t CCodec::processFromMemory(const void* const buffer, int32_t& size, COutStream& out) {
    CInStreamMemory in(buffer, size);
    const int32_t result = process(in, out);
    // A negative position counts as nothing consumed. The size is updated on failure too, so the
    // caller can see where to resume.
    size -= std::max(in.tell(), 0);
    return result == 1 ? 1 : 0;
}

int32_t CCodec::processMemory(const void* const inBuffer, int32_t& inSize, void* const outBuffer, int32_t& outSize,
                              const int32_t finishFlag) {
    CInStreamMemory in(inBuffer, inSize);
    const int32_t result = processToMemory(in, outBuffer, outSize, finishFlag);
    inSize -= std::max(in.tell(), 0);
    return result;
}

int32_t CCodec::processFile(const char* const inPath, const char* const outPath) {
    CInStreamFile in;
    if (in.openPath(inPath, 1) == 0) {
        return 0;
    }
    // Opened after the input, because "wb" empties an existing file and a missing input should not
    // cost the old output.
    COutStreamFile out;
    if (out.openPath(outPath, "wb") == 0) {
        return 0;
    }
    reset();
    if (process(in, out) != 1) {
        return 0;
    }
    return finish(out) == 1 && out.close() == 1 ? 1 : 0;
}

int32_t CCodec::finishToMemory(void* const buffer, int32_t& size) {
    COutStreamMemory out(buffer, size);
    const int32_t result = finish(out);
    size -= out.tell();
    return result == 1 ? 1 : 0;
}
