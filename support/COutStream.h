#pragma once
#include <cstdarg>
#include <cstdint>

// A byte sink with formatted writing.
class COutStream {
public:
    COutStream() = default;
    virtual ~COutStream() = default;
    COutStream(const COutStream&) = delete;
    COutStream& operator=(const COutStream&) = delete;

    // Writes one byte; 0 on success, a negative value on failure.
    virtual int32_t putChar(int32_t c) = 0;
    // Writes n bytes; the number written or a negative value.
    virtual int32_t write(const void* buffer, int32_t n) = 0;
    // As for in-streams; 1 on success, 0 when not supported.
    virtual int32_t seek(int32_t offset, int32_t whence);
    // The current position, -1 when not supported.
    virtual int32_t tell();

    // Formats like the C library's printf and writes the text. The number of characters
    // written; a negative value when the stream failed or took less than the whole text.
    int32_t printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t vprintf(const char* format, va_list args);
};
