#pragma once
#include "support/scanFormat.h"

#include <cstdarg>
#include <cstdint>
#include <type_traits>

class COutStream;

// The targets an argument of type T can receive from a scanf conversion.
template <class T>
constexpr uint32_t scanTargetsOf() {
    using enum EScanTarget;
    if constexpr (std::is_same_v<T, signed char*> || std::is_same_v<T, unsigned char*>) {
        return scanTargetBit(SignedOrUnsignedChar) | scanTargetBit(Text);
    } else if constexpr (std::is_same_v<T, char*>) {
        return scanTargetBit(Text);
    } else if constexpr (std::is_same_v<T, short*> || std::is_same_v<T, unsigned short*>) {
        return scanTargetBit(Short);
    } else if constexpr (std::is_same_v<T, int*> || std::is_same_v<T, unsigned int*>) {
        return scanTargetBit(Int);
    } else if constexpr (std::is_same_v<T, long*> || std::is_same_v<T, unsigned long*>) {
        return scanTargetBit(Long);
    } else if constexpr (std::is_same_v<T, long long*> || std::is_same_v<T, unsigned long long*>) {
        return scanTargetBit(LongLong);
    } else if constexpr (std::is_same_v<T, float*>) {
        return scanTargetBit(Float);
    } else if constexpr (std::is_same_v<T, double*>) {
        return scanTargetBit(Double);
    } else if constexpr (std::is_same_v<T, long double*>) {
        return scanTargetBit(LongDouble);
    } else if constexpr (std::is_same_v<T, void**>) {
        return scanTargetBit(Pointer);
    } else {
        return 0;
    }
}

// What is wrong with a format for these arguments (EScanFormatError::None when nothing).
template <class... Args>
constexpr EScanFormatError scanFormatError(const char* const format) {
    const uint32_t accepted[] = {scanTargetsOf<Args>()..., 0};
    return checkScanFormat(format, accepted, sizeof...(Args));
}

// Called only while compiling a bad format, which makes the call fail to compile; the name
// says why.
inline void scanFormatStringConversionNeedsAWidth() {}
inline void scanFormatNeedsOneArgumentPerConversion() {}
inline void scanFormatArgumentOfTheWrongType() {}

// A CInStream::scanf format, checked while compiling: every string conversion ("%s", "%[")
// that stores has a width, and each argument has the type its conversion stores. Formats made
// while the program runs go through CInStream::vscanf, which checks widths when it runs.
template <class... Args>
class CScanFormat {
public:
    consteval CScanFormat(const char* const format) : mText(format) {
        switch (scanFormatError<Args...>(format)) {
            case EScanFormatError::None:
                break;
            case EScanFormatError::StringWithoutWidth:
                scanFormatStringConversionNeedsAWidth();
                break;
            case EScanFormatError::MissingArgument:
            case EScanFormatError::ExtraArgument:
                scanFormatNeedsOneArgumentPerConversion();
                break;
            case EScanFormatError::WrongArgument:
                scanFormatArgumentOfTheWrongType();
                break;
        }
    }
    const char* text() const { return mText; }

private:
    const char* mText;
};

// Results shared by every in-stream: a character is 0..255; these two mark the end and a failure.
constexpr int32_t kStreamEnd = -1;
constexpr int32_t kStreamError = -2;

// A byte source with look-ahead, push-back, random access and formatted reading. Offsets and
// counts are 32-bit and start at the stream's first byte.
class CInStream {
public:
    CInStream() = default;
    virtual ~CInStream() = default;
    CInStream(const CInStream&) = delete;
    CInStream& operator=(const CInStream&) = delete;

    // The next character, kStreamEnd at the end, kStreamError on a failure. Bytes the stream
    // has marked as plain come straight from its buffer; everything else asks nextChar.
    int32_t getChar() { return mPlainNext < mPlainEnd ? *mPlainNext++ : nextChar(); }
    // Steps back over the character just read; 1 on success, 0 when not possible.
    virtual int32_t ungetChar(int32_t c);
    // The next character without consuming it.
    virtual int32_t peekChar() = 0;
    // Copies up to n bytes; the number copied, kStreamEnd when already at the end.
    virtual int32_t read(void* buffer, int32_t n) = 0;
    // whence 0 from the start, 1 from the current position, 2 from the end; 1 on success.
    virtual int32_t seek(int32_t offset, int32_t whence);
    // The current offset, -1 when not open.
    virtual int32_t tell();
    virtual int32_t isOpen() = 0;
    // 1 at the end, 0 before it, -1 when not open.
    virtual int32_t eof() = 0;

    // Reads one line: carriage returns are dropped, the line feed ends it, at most size - 1
    // characters are stored (the rest of the line is read and dropped) and the buffer is always
    // terminated. The number stored; at the end, the number stored if any, else kStreamEnd.
    virtual int32_t readLine(char* buffer, int32_t size);
    // Reads past n line feeds; n, or kStreamEnd when the end comes first.
    int32_t skipLines(int32_t n);
    // Reads past white space; 0 when something else follows (or the end after some blanks),
    // kStreamEnd when the stream is at its end from the start.
    int32_t skipBlanks();

    // Formatted reading. A line feed in the format skips the rest of the input line, white space
    // skips blanks. String conversions ("%s", "%[") must give a field width and store at most
    // that many characters plus a terminator. A conversion that matches nothing stores nothing
    // and the scan goes on with the rest of the format. The number of values stored, or -1 when
    // the scan met an error or the end before anything matched.
    template <class... Args>
    int32_t scanf(std::type_identity_t<CScanFormat<Args...>> format, Args... args) {
        return scanChecked(format.text(), args...);
    }
    // The same for a format made at run time: a string conversion without a width is fatal
    // when it is met.
    int32_t vscanf(const char* format, va_list args);

protected:
    // The next character when no plain byte is ready: what getChar answers.
    virtual int32_t nextChar() = 0;

    // A run of buffered bytes that getChar may hand out as they are, each one moving the stream
    // on by one. A stream that sets it counts what was taken (mPlainNext moved) before anything else.
    const uint8_t* mPlainNext = nullptr;
    const uint8_t* mPlainEnd = nullptr;

private:
    int32_t scanChecked(const char* format, ...);
};

// Copies n bytes from an in-stream to an out-stream. The number copied; kStreamError when a
// write takes less than it was given; the read's result when nothing was copied.
int32_t copyStream(CInStream& in, COutStream& out, int32_t n);
