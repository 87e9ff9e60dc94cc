// The out-stream base and its formatted writing.
#include "support/COutStream.h"

#include <cstdio>
#include <vector>

namespace {
// Most texts fit here; longer ones get a buffer of their own size.
constexpr size_t kFormatBuffer = 2048;
}

// Streams without a position inherit the refusing seek and tell; formatted text goes from printf
// through vprintf to the derived class's write, in a single call.
int32_t COutStream::seek(const int32_t offset, const int32_t whence) {
    (void)offset;
    (void)whence;
    return 0;
}

int32_t COutStream::tell() {
    return -1;
}

int32_t COutStream::printf(const char* const format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t result = vprintf(format, args);
    va_end(args);
    return result;
}

int32_t COutStream::vprintf(const char* const format, va_list args) {
    char text[kFormatBuffer];
    va_list again;
    // The first vsnprintf uses up args, so a second pass for a long text needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    if (length < 0) {
        va_end(again);
        return -1;
    }
    const char* output = text;
    std::vector<char> large;
    // The length excludes the terminator: 2047 characters still fit, 2048 need the larger buffer.
    if (static_cast<size_t>(length) >= sizeof(text)) {
        large.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        output = large.data();
    }
    va_end(again);
    if (length == 0) {
        return 0;
    }
    const int32_t written = write(output, length);
    if (written < 0) {
        return written;
    }
    return written < length ? -1 : written;
}
