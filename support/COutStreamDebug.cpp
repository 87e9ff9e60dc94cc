// An out-stream to the debug output.
#include "support/COutStreamDebug.h"

#include "support/fatal.h"

#include <mutex>

// Text gathers in the shared line buffer until putChar gets a newline or the buffer is full, then
// goes to debugPrint. write feeds putChar byte by byte, and text without a newline waits for later
// output to complete its line.
COutStreamDebug gDebugOutStream;

namespace {

constexpr int32_t kDebugLineLength = 256;

std::mutex gDebugLineLock;
char gDebugLine[kDebugLineLength + 1];
int32_t gDebugLineFill = 0;

}  // namespace

int32_t COutStreamDebug::putChar(const int32_t c) {
    const std::lock_guard<std::mutex> guard(gDebugLineLock);
    gDebugLine[gDebugLineFill++] = static_cast<char>(c);
    if (c == '\n' || gDebugLineFill >= kDebugLineLength) {
        gDebugLine[gDebugLineFill] = '\0';
        debugPrint(gDebugLine);
        gDebugLineFill = 0;
    }
    return 0;
}

int32_t COutStreamDebug::write(const void* const buffer, const int32_t n) {
    const auto* const bytes = static_cast<const uint8_t*>(buffer);
    for (int32_t i = 0; i < n; ++i) {
        // putChar takes the lock for each byte; holding it here as well would deadlock, since
        // std::mutex is not recursive.
        putChar(bytes[i]);
    }
    return n > 0 ? n : 0;
}

int32_t COutStreamDebug::seek(const int32_t offset, const int32_t whence) {
    (void)offset;
    (void)whence;
    return 0;
}

int32_t COutStreamDebug::tell() {
    return -1;
}
