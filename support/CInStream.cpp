// The in-stream base and its formatted reading.
#include "support/CInStream.h"

#include "support/COutStream.h"
#include "support/fatal.h"
#include "support/scanFormat.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr int32_t kSmallCopyBuffer = 256;
constexpr int32_t kLargeCopyBuffer = 131072;
// Longest number text scanFloat takes in one conversion; its buffer is one byte larger, for the
// terminator.
constexpr int32_t kMaxFloatText = 99;
// Digits beyond this magnitude cannot change a clamped 32-bit result.
constexpr uint64_t kMagnitudeCap = uint64_t{1} << 40;
// What a width-limited fetch answers when the field is full (nothing was read).
constexpr int32_t kFieldFull = -3;

// Takes an int32_t so the negative stream results can be passed in as well; they compare unequal
// to each blank and count as not blank.
bool isBlank(const int32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(const int32_t c) {
    return c >= '0' && c <= '9';
}

int32_t digitValue(const int32_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // 99 is above the largest base used here (16), so a single "digitValue(c) < base" test rejects
    // both non-digits and digits too large for the base, such as '8' in base 8.
    return 99;
}

// Going keeps run's loop alive. Stopped means a literal did not match, which still returns the
// count so far; End returns -1 only if nothing matched before it; Error returns -1 whatever was
// stored.
enum class EScanState { Going, Stopped, End, Error };

// How an integer conversion reads its text.
enum class EIntegerPrefix { None, Hex, Auto };

using SConversion = SScanConversion;

// One run of CInStream::vscanf over a format.
class CScanner {
public:
    // The list is held by pointer because several methods take arguments from it, and each va_arg
    // must move the one shared position on.
    CScanner(CInStream& stream, va_list* args) : mStream(stream), mArgs(args) {}

    int32_t run(const char* format);

private:
    int32_t next();
    void pushBack(int32_t c);
    void skipLine();
    void skipBlanks();
    void matchLiteral(int32_t expected);
    // A conversion that matched nothing stores nothing, but its argument is passed over so that
    // the rest of the format goes on with the right ones.
    void skipArgument(const SConversion& conversion);
    const char* convert(const char* format, const SConversion& conversion);
    void checkStringWidths(const char* format) const;

    void scanInteger(const SConversion& conversion, int32_t base, bool allowSign, EIntegerPrefix prefix, bool isSigned);
    void scanFloat(const SConversion& conversion);
    void scanString(const SConversion& conversion);
    void scanChars(const SConversion& conversion);
    const char* scanSet(const char* format, const SConversion& conversion);
    void storeInteger(const SConversion& conversion, int64_t value);
    void storeCount(const SConversion& conversion);
    void counted(const SConversion& conversion);

    CInStream& mStream;
    va_list* mArgs;
    const char* mFormat = "";
    EScanState mState = EScanState::Going;
    // Kept apart from mState so that a failed push-back is still reported by run even if the state
    // is changed afterwards.
    bool mPushBackFailed = false;
    // Counts conversions that matched, suppressed ones included, while mAssigned leaves those out.
    // With "%*d" on the input "5" this is 1 and mAssigned 0, so run returns 0 and not -1.
    int32_t mMatched = 0;
    int32_t mAssigned = 0;
    // What %n stores: characters taken by conversions and literals, plus one for each line feed
    // reached by skipLine. Blanks passed by skipBlanks and the text dropped by skipLine are not
    // added, so it is not a stream offset.
    int32_t mCharCount = 0;
};

// Reads through here record the end or a failure in mState as a side effect. A conversion can
// still store what it had gathered, since the state is only acted on once control is back in run's
// loop.
int32_t CScanner::next() {
    const int32_t c = mStream.getChar();
    if (c == kStreamEnd) {
        mState = EScanState::End;
    } else if (c < 0) {
        mState = EScanState::Error;
    }
    return c;
}

void CScanner::pushBack(const int32_t c) {
    // Negative values are results and not characters (end, error, field full), so there is nothing
    // to give back and callers may pass their last fetch without testing it.
    if (c >= 0 && mStream.ungetChar(c) == 0) {
        mPushBackFailed = true;
        mState = EScanState::Error;
    }
}

void CScanner::skipLine() {
    for (;;) {
        const int32_t c = next();
        if (c < 0) {
            return;
        }
        if (c == '\n') {
            ++mCharCount;
            return;
        }
    }
}

void CScanner::skipBlanks() {
    const int32_t result = mStream.skipBlanks();
    if (result == kStreamEnd) {
        mState = EScanState::End;
    } else if (result < 0) {
        mState = EScanState::Error;
    }
}

void CScanner::skipArgument(const SConversion& conversion) {
    // A suppressed conversion has no argument in the list, so taking one here would shift the
    // later ones.
    if (conversion.suppress) {
        return;
    }
    // The pointer type named in each case has to match what the caller passed, because va_arg with
    // another type is undefined. The cases therefore mirror the stores in storeInteger and
    // scanFloat and must change together with them. String, set and character conversions don't
    // come here: they take their argument before reading.
    switch (conversion.letter) {
        case 'p': case 'P':
            (void)va_arg(*mArgs, void**);
            break;
        case 'e': case 'f': case 'g': case 'E': case 'F': case 'G':
            if (conversion.size == 'l') {
                (void)va_arg(*mArgs, double*);
            } else if (conversion.size == 'L') {
                (void)va_arg(*mArgs, long double*);
            } else {
                (void)va_arg(*mArgs, float*);
            }
            break;
        default:
            switch (conversion.size) {
                case 'H':
                    (void)va_arg(*mArgs, signed char*);
                    break;
                case 'h':
                    (void)va_arg(*mArgs, short*);
                    break;
                case 'l':
                    (void)va_arg(*mArgs, long*);
                    break;
                case 'q':
                case 'L':
                    (void)va_arg(*mArgs, long long*);
                    break;
                default:
                    (void)va_arg(*mArgs, int*);
                    break;
            }
            break;
    }
}

void CScanner::matchLiteral(const int32_t expected) {
    const int32_t c = next();
    if (c < 0) {
        return;
    }
    if (c == expected) {
        ++mCharCount;
        return;
    }
    pushBack(c);
    // pushBack may just have set Error, which must not be replaced by the milder Stopped.
    if (mState == EScanState::Going) {
        mState = EScanState::Stopped;
    }
}

void CScanner::counted(const SConversion& conversion) {
    ++mMatched;
    if (!conversion.suppress) {
        ++mAssigned;
    }
}

// Takes the next argument at the width given by the size letter and narrows the value to it: 300
// stored with size 'H' keeps the low 8 bits, 44. The caller has already clamped the value to 32
// bits.
void CScanner::storeInteger(const SConversion& conversion, const int64_t value) {
    if (conversion.suppress) {
        return;
    }
    switch (conversion.size) {
        case 'H':
            *va_arg(*mArgs, signed char*) = static_cast<signed char>(value);
            break;
        case 'h':
            *va_arg(*mArgs, short*) = static_cast<short>(value);
            break;
        case 'l':
            *va_arg(*mArgs, long*) = static_cast<long>(value);
            break;
        case 'q':
        case 'L':
            *va_arg(*mArgs, long long*) = static_cast<long long>(value);
            break;
        default:
            *va_arg(*mArgs, int*) = static_cast<int>(value);
            break;
    }
}

void CScanner::storeCount(const SConversion& conversion) {
    // Storing a count is not a match, so counted is not called and %n does not add to the result
    // of the scan.
    if (!conversion.suppress) {
        storeInteger(conversion, mCharCount);
    }
}

// Integers accumulate in 64 bits: signed conversions clamp to the int32 range, the others to
// 32 bits (so "%x" of FFFFFFFF is the bit pattern 0xFFFFFFFF) with a minus sign negating.
void CScanner::scanInteger(const SConversion& conversion, int32_t base, const bool allowSign,
                           const EIntegerPrefix prefix, const bool isSigned) {
    // Without a width the field has no limit; the sign and the "0x" prefix use up width like
    // digits do.
    const int32_t limit = conversion.width > 0 ? conversion.width : INT32_MAX;
    int32_t taken = 0;
    // Once the field is full this answers kFieldFull without touching the stream, so the following
    // character stays unread. "%3d" on "12345" takes 123 and leaves "45" for the next conversion.
    auto fetch = [&]() { return taken < limit ? next() : kFieldFull; };
    bool negative = false;
    bool sawDigit = false;
    uint64_t magnitude = 0;

    int32_t c = fetch();
    if (allowSign && (c == '+' || c == '-')) {
        negative = c == '-';
        ++taken;
        c = fetch();
    }
    if (prefix != EIntegerPrefix::None) {
        if (c == '0') {
            ++taken;
            // The zero counts as a digit by itself, so "0", or "0x" with no hex digit after it,
            // gives the value 0 and not a failed match.
            sawDigit = true;
            c = fetch();
            if (c == 'x' || c == 'X') {
                ++taken;
                base = 16;
                c = fetch();
            } else if (prefix == EIntegerPrefix::Auto) {
                // A leading zero selects octal for %i: "017" gives 15, and "08" gives 0 with the
                // '8' pushed back. For %x the base stays 16 with or without the prefix.
                base = 8;
            }
        } else if (prefix == EIntegerPrefix::Auto) {
            base = 10;
        }
    }
    while (c >= 0 && digitValue(c) < base) {
        const uint64_t digit = static_cast<uint64_t>(digitValue(c));
        // The cap is applied at each digit, so the product stays near 2^44 at most and cannot wrap
        // 64 bits however long the digit run is. The capped value is still above both 32-bit
        // limits, so the clamps below give the same result.
        magnitude = std::min(magnitude * static_cast<uint64_t>(base) + digit, kMagnitudeCap);
        sawDigit = true;
        ++taken;
        c = fetch();
    }
    // Only the one character that ended the number goes back. A sign with no digit after it stays
    // consumed and is included in the count.
    pushBack(c);
    mCharCount += taken;
    if (!sawDigit) {
        skipArgument(conversion);
        return;
    }
    int64_t value = 0;
    if (isSigned) {
        const int64_t signedValue = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        // "4294967297" becomes 2147483647 here, and a large negative number becomes INT32_MIN.
        value = std::clamp<int64_t>(signedValue, INT32_MIN, INT32_MAX);
    } else {
        const uint32_t bits = static_cast<uint32_t>(std::min<uint64_t>(magnitude, UINT32_MAX));
        // Negation wraps in 32 bits: "-1" read by %x gives 0xFFFFFFFF. Being held in an int64_t,
        // that stays the positive 4294967295 when it is stored through a 64-bit type.
        value = negative ? static_cast<uint32_t>(0u - bits) : bits;
    }
    if (conversion.letter == 'p' || conversion.letter == 'P') {
        if (!conversion.suppress) {
            *va_arg(*mArgs, void**) = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
        }
    } else if (isSigned || conversion.size == 'l' || conversion.size == 'q' || conversion.size == 'L') {
        storeInteger(conversion, value);
    } else {
        // Narrow stores keep the low bits of the 32-bit pattern.
        storeInteger(conversion, static_cast<int32_t>(static_cast<uint32_t>(value)));
    }
    counted(conversion);
}

// Collects the longest number-like text into a local buffer and lets strtod convert it. On
// "-1.5e3x" it keeps "-1.5e3", pushes the 'x' back, counts 6 characters and stores -1500.
void CScanner::scanFloat(const SConversion& conversion) {
    // A missing width, or one above 99, becomes 99. Each kept character also raises taken, so
    // length cannot pass 99 and the terminator fits.
    const int32_t limit = conversion.width > 0 && conversion.width <= kMaxFloatText ? conversion.width : kMaxFloatText;
    int32_t taken = 0;
    auto fetch = [&]() { return taken < limit ? next() : kFieldFull; };
    char text[kMaxFloatText + 1];
    int32_t length = 0;
    bool sawDigit = false;
    auto keep = [&](const int32_t c) {
        text[length++] = static_cast<char>(c);
        ++taken;
    };

    int32_t c = fetch();
    if (c == '+' || c == '-') {
        if (c == '-') {
            keep(c);
        } else {
            // A plus sign uses up width but is left out of the text, as it does not change the
            // value.
            ++taken;
        }
        c = fetch();
    }
    for (; isDigit(c); c = fetch()) {
        keep(c);
        sawDigit = true;
    }
    if (c == '.') {
        keep(c);
        for (c = fetch(); isDigit(c); c = fetch()) {
            keep(c);
            sawDigit = true;
        }
    }
    // An exponent is accepted only after a digit, so for ".e5" the 'e' is pushed back and nothing
    // matches. An 'e' without digits behind it, as in "1e", stays consumed, and strtod converts
    // just the "1".
    if (sawDigit && (c == 'e' || c == 'E')) {
        keep(c);
        c = fetch();
        if (c == '+' || c == '-') {
            keep(c);
            c = fetch();
        }
        for (; isDigit(c); c = fetch()) {
            keep(c);
        }
    }
    pushBack(c);
    mCharCount += taken;
    text[length] = '\0';
    if (!sawDigit) {
        skipArgument(conversion);
        return;
    }
    const double value = std::strtod(text, nullptr);
    if (!conversion.suppress) {
        if (conversion.size == 'l') {
            *va_arg(*mArgs, double*) = value;
        } else if (conversion.size == 'L') {
            *va_arg(*mArgs, long double*) = value;
        } else {
            *va_arg(*mArgs, float*) = static_cast<float>(value);
        }
    }
    counted(conversion);
}

void CScanner::scanString(const SConversion& conversion) {
    // The argument is taken before any reading, so the list is already in step if nothing matches
    // and skipArgument is not needed.
    char* const out = conversion.suppress ? nullptr : va_arg(*mArgs, char*);
    const int32_t limit = conversion.width > 0 ? conversion.width : INT32_MAX;
    int32_t taken = 0;
    int32_t c = next();
    while (c >= 0 && !isBlank(c)) {
        if (out != nullptr) {
            out[taken] = static_cast<char>(c);
        }
        ++taken;
        // taken is tested after the increment, so at most limit characters are stored. The buffer
        // must hold one more than the width, for the terminator written below.
        c = taken < limit ? next() : kFieldFull;
    }
    pushBack(c);
    mCharCount += taken;
    // With no character read the caller's buffer is left as it was, without even a terminator.
    if (taken == 0) {
        return;
    }
    if (out != nullptr) {
        out[taken] = '\0';
    }
    counted(conversion);
}

void CScanner::scanChars(const SConversion& conversion) {
    char* const out = conversion.suppress ? nullptr : va_arg(*mArgs, char*);
    // The default width is 1. Blanks are taken as ordinary characters and no terminator is
    // written, so the buffer needs exactly the width.
    const int32_t limit = conversion.width > 0 ? conversion.width : 1;
    int32_t taken = 0;
    while (taken < limit) {
        const int32_t c = next();
        if (c < 0) {
            break;
        }
        if (out != nullptr) {
            out[taken] = static_cast<char>(c);
        }
        ++taken;
    }
    mCharCount += taken;
    // A field cut short by the end still counts as matched: "%4c" on "ab" stores two characters
    // and reports one value.
    if (taken > 0) {
        counted(conversion);
    }
}

// The set runs from after "[" to the closing "]"; returns the position after it.
const char* CScanner::scanSet(const char* format, const SConversion& conversion) {
    bool members[256] = {};
    bool invert = false;
    if (*format == '^') {
        invert = true;
        ++format;
    }
    int32_t previous = -1;
    // A ']' placed first, or right after '^', is a member and not the end of the set.
    if (*format == ']') {
        members[static_cast<unsigned char>(']')] = true;
        previous = ']';
        ++format;
    }
    while (*format != '\0' && *format != ']') {
        const int32_t c = static_cast<unsigned char>(*format);
        // A '-' forms a range only between two characters; placed first, last or straight after a
        // range it is a plain member. "a-c-e" thus gives a, b, c, '-' and e, but not d.
        if (c == '-' && previous >= 0 && format[1] != '\0' && format[1] != ']') {
            const int32_t last = static_cast<unsigned char>(format[1]);
            // The ends may come in either order, so "z-a" equals "a-z". The int32_t counter lets a
            // range end at 255 without wrapping.
            for (int32_t m = std::min(previous, last); m <= std::max(previous, last); ++m) {
                members[m] = true;
            }
            previous = -1;
            format += 2;
            continue;
        }
        members[c] = true;
        previous = c;
        ++format;
    }
    if (*format == ']') {
        ++format;
    }

    char* const out = conversion.suppress ? nullptr : va_arg(*mArgs, char*);
    const int32_t limit = conversion.width > 0 ? conversion.width : INT32_MAX;
    int32_t taken = 0;
    int32_t c = next();
    // The sign test must come first, because the negative results would index outside the table.
    // Comparing with invert serves both forms: a plain set goes on while c is a member, a '^' set
    // while it is not.
    while (c >= 0 && members[c] != invert) {
        if (out != nullptr) {
            out[taken] = static_cast<char>(c);
        }
        ++taken;
        c = taken < limit ? next() : kFieldFull;
    }
    pushBack(c);
    mCharCount += taken;
    // As in scanString, an empty match leaves the buffer untouched and is not counted; the scan
    // then goes on after the ']'.
    if (taken > 0) {
        if (out != nullptr) {
            out[taken] = '\0';
        }
        counted(conversion);
    }
    return format;
}

// Runs one conversion whose letter is at format; returns where the format goes on.
// A scan may end before it meets a string conversion, so the whole format is checked first.
void CScanner::checkStringWidths(const char* format) const {
    // Walks the format without reading input or arguments, so a storing string conversion lacking
    // a width is reported even when the input would have ended the scan earlier.
    while (*format != '\0') {
        if (*format != '%') {
            ++format;
            continue;
        }
        // "%%" is a literal percent sign; passing both characters keeps the second from being
        // parsed as the start of a conversion.
        if (format[1] == '%') {
            format += 2;
            continue;
        }
        SConversion conversion;
        format = parseScanConversion(format + 1, conversion);
        if (*format == '\0') {
            return;
        }
        if ((*format == 's' || *format == '[') && !conversion.suppress && conversion.width == 0) {
            FATAL_ERROR("CInStream::scanf - string conversion without a width in \"%s\"", mFormat);
        }
        if (*format == '[') {
            // Skip the set: a leading '^' and a leading ']' belong to it.
            ++format;
            if (*format == '^') {
                ++format;
            }
            if (*format == ']') {
                ++format;
            }
            while (*format != '\0' && *format != ']') {
                ++format;
            }
        }
        if (*format != '\0') {
            ++format;
        }
    }
}

const char* CScanner::convert(const char* format, const SConversion& conversion) {
    const char letter = conversion.letter;
    // With width 0 the scan functions would use INT32_MAX as the limit and write as much as the
    // input holds. Suppressed conversions store nothing and may go without a width.
    if ((letter == 's' || letter == '[') && !conversion.suppress && conversion.width == 0) {
        FATAL_ERROR("CInStream::scanf - string conversion without a width in \"%s\"", mFormat);
    }
    // %c and %[ must see blanks as data, and %n must not read the stream at all.
    const bool skipsBlanks = letter != 'c' && letter != '[' && letter != 'n';
    if (skipsBlanks) {
        skipBlanks();
        // The input ended or failed before the conversion began. Its argument is not passed over,
        // which does no harm because run's loop ends on this state.
        if (mState != EScanState::Going) {
            return format + 1;
        }
    }
    switch (letter) {
        case 'd': case 'D':
            scanInteger(conversion, 10, true, EIntegerPrefix::None, true);
            break;
        case 'i':
            scanInteger(conversion, 10, true, EIntegerPrefix::Auto, true);
            break;
        case 'u': case 'U':
            scanInteger(conversion, 10, false, EIntegerPrefix::None, false);
            break;
        case 'o': case 'O':
            // Octal and hex accept a sign although the result is unsigned, while %u and %p do not:
            // a '-' there matches nothing and is pushed back.
            scanInteger(conversion, 8, true, EIntegerPrefix::None, false);
            break;
        case 'x': case 'X':
            scanInteger(conversion, 16, true, EIntegerPrefix::Hex, false);
            break;
        case 'p': case 'P':
            scanInteger(conversion, 16, false, EIntegerPrefix::None, false);
            break;
        case 'e': case 'f': case 'g': case 'E': case 'F': case 'G':
            scanFloat(conversion);
            break;
        case 's':
            scanString(conversion);
            break;
        case 'c':
            scanChars(conversion);
            break;
        case '[':
            // The set's text is part of the format, so scanSet decides where the format goes on.
            return scanSet(format + 1, conversion);
        case 'n':
            storeCount(conversion);
            break;
        default:
            break;
    }
    return format + 1;
}

// Returns the number of values stored, or -1. Literals do not count as matches, so "x%d" on the
// input "x" gives -1, while a literal that differs from the input gives 0.
int32_t CScanner::run(const char* format) {
    mFormat = format;
    checkStringWidths(format);
    while (*format != '\0' && mState == EScanState::Going) {
        const char f = *format;
        // Must be tested before isBlank, which also accepts a line feed and would skip only white
        // space instead of the rest of the line.
        if (f == '\n') {
            ++format;
            skipLine();
        } else if (isBlank(static_cast<unsigned char>(f))) {
            ++format;
            skipBlanks();
        } else if (f == '%' && format[1] == '%') {
            format += 2;
            matchLiteral('%');
        } else if (f != '%') {
            ++format;
            matchLiteral(static_cast<unsigned char>(f));
        } else {
            SConversion conversion;
            format = parseScanConversion(format + 1, conversion);
            // The format ends inside a conversion, so there is no letter to run and the scan
            // finishes with what it has.
            if (*format == '\0') {
                break;
            }
            // A letter that is no conversion is matched as an ordinary character.
            if (isScanConversionLetter(*format)) {
                format = convert(format, conversion);
            }
        }
    }
    if (mPushBackFailed || mState == EScanState::Error) {
        return -1;
    }
    if (mState == EScanState::End && mMatched == 0 && mAssigned == 0) {
        return -1;
    }
    return mAssigned;
}

}  // namespace

// The base supports neither push-back nor seeking. A stream that keeps this version makes
// skipBlanks and CScanner::pushBack fail as soon as they have a character to return, so formatted
// reading needs an override.
int32_t CInStream::ungetChar(const int32_t c) {
    (void)c;
    return 0;
}

int32_t CInStream::seek(const int32_t offset, const int32_t whence) {
    (void)offset;
    (void)whence;
    return 0;
}

int32_t CInStream::tell() {
    return -1;
}

int32_t CInStream::readLine(char* const buffer, const int32_t size) {
    if (buffer == nullptr || size <= 0) {
        return kStreamError;
    }
    int32_t stored = 0;
    for (;;) {
        const int32_t c = getChar();
        // An empty line returns 0 and so differs from the end, which returns kStreamEnd if no
        // character was stored. After a read failure the result is kStreamError, though the buffer
        // holds the terminated text read so far.
        if (c == '\n' || c < 0) {
            buffer[stored] = '\0';
            if (c == kStreamEnd) {
                return stored > 0 ? stored : kStreamEnd;
            }
            return c < 0 ? kStreamError : stored;
        }
        // Characters that do not fit are still read, so the next call starts on a new line. With
        // size 1 the whole line is dropped and the buffer is an empty string.
        if (c != '\r' && stored < size - 1) {
            buffer[stored++] = static_cast<char>(c);
        }
    }
}

int32_t CInStream::skipLines(const int32_t n) {
    for (int32_t line = 0; line < n; ++line) {
        int32_t c;
        do {
            c = getChar();
            // A last line without a line feed does not count as skipped: the end is reported even
            // if text was passed on the way.
            if (c == kStreamEnd) {
                return kStreamEnd;
            }
            if (c < 0) {
                return kStreamError;
            }
        } while (c != '\n');
    }
    return n;
}

int32_t CInStream::skipBlanks() {
    bool skipped = false;
    for (;;) {
        const int32_t c = getChar();
        if (c == kStreamEnd) {
            return skipped ? 0 : kStreamEnd;
        }
        if (c < 0) {
            return kStreamError;
        }
        if (!isBlank(c)) {
            // The first non-blank has already been read and has to go back for the caller; if the
            // stream cannot take it, the character is lost and that is reported as an error.
            return ungetChar(c) != 0 ? 0 : kStreamError;
        }
        skipped = true;
    }
}

int32_t CInStream::scanChecked(const char* const format, ...) {
    // The arguments are pointers, which pass through "..." unchanged, so the types checked by
    // CScanFormat are those va_arg later asks for.
    va_list args;
    va_start(args, format);
    const int32_t result = vscanf(format, args);
    va_end(args);
    return result;
}

int32_t CInStream::vscanf(const char* const format, va_list args) {
    va_list own;
    // The copy gives the scanner a real va_list object to point to: where va_list is an array type
    // the parameter is only a pointer, and its address would have the wrong type. The caller still
    // has to end its own list.
    va_copy(own, args);
    CScanner scanner(*this, &own);
    const int32_t result = scanner.run(format);
    va_end(own);
    return result;
}

int32_t copyStream(CInStream& in, COutStream& out, const int32_t n) {
    if (n <= 0) {
        return 0;
    }
    char small[kSmallCopyBuffer];
    std::unique_ptr<char[]> large;
    char* buffer = small;
    int32_t bufferSize = kSmallCopyBuffer;
    // Small copies stay on the stack. For 300000 bytes the buffer is 131072, giving chunks of
    // 131072, 131072 and 37856.
    if (n > kSmallCopyBuffer) {
        const int32_t wanted = std::min(n, kLargeCopyBuffer);
        large.reset(new (std::nothrow) char[static_cast<size_t>(wanted)]);
        // If the allocation fails, the copy still goes ahead through the 256-byte stack buffer,
        // just in more steps.
        if (large != nullptr) {
            buffer = large.get();
            bufferSize = wanted;
        }
    }
    int32_t copied = 0;
    while (copied < n) {
        const int32_t asked = std::min(bufferSize, n - copied);
        const int32_t got = in.read(buffer, asked);
        if (got <= 0) {
            // Bytes already copied take priority over the end or an error, so a caller notices an
            // incomplete copy by a result below n.
            return copied > 0 ? copied : got;
        }
        // After a short write the result is kStreamError even if earlier chunks went through, and
        // the input has already moved past the bytes that were not written.
        if (out.write(buffer, got) < got) {
            return kStreamError;
        }
        copied += got;
        // A read that gives less than asked ends the copy without another call.
        if (got < asked) {
            break;
        }
    }
    return copied;
}
