#pragma once
#include <cstddef>
#include <cstdint>

// How CInStream::scanf reads its formats. The scanner and the compile-time check share these
// steps, so both see the same conversions.

struct SScanConversion {
    bool suppress = false;
    int32_t width = 0;  // 0: no limit
    char size = 0;      // 0, 'H' (hh), 'h', 'l', 'q' (ll), 'L'
    char letter = 0;
};

constexpr bool isScanConversionLetter(const char c) {
    switch (c) {
        case 'd': case 'D': case 'u': case 'U': case 'o': case 'O': case 'x': case 'X':
        case 'p': case 'P': case 'i': case 'e': case 'f': case 'g': case 'E': case 'F':
        case 'G': case 's': case 'c': case '[': case 'n':
            return true;
        default:
            return false;
    }
}

constexpr bool isScanSizeLetter(const char c) {
    return c == 'h' || c == 'l' || c == 'L' || c == 'F' || c == 'N';
}

// Reads "*", the width and the size letters after a "%"; returns the position of the
// conversion letter (the terminator when the format ends first).
constexpr const char* parseScanConversion(const char* format, SScanConversion& conversion) {
    if (*format == '*') {
        conversion.suppress = true;
        ++format;
    }
    while (*format >= '0' && *format <= '9') {
        // Widths beyond any input stop growing (and never overflow).
        conversion.width = conversion.width >= INT32_MAX / 100 ? INT32_MAX / 10 : conversion.width * 10 + (*format - '0');
        ++format;
    }
    while (isScanSizeLetter(*format)) {
        // "F" alone is the float conversion; as a size letter (far) it changes nothing here.
        if ((*format == 'F' || *format == 'N') && !isScanSizeLetter(format[1]) && !isScanConversionLetter(format[1])) {
            break;
        }
        if (*format == 'h') {
            conversion.size = conversion.size == 'h' ? 'H' : 'h';
        } else if (*format == 'l') {
            conversion.size = conversion.size == 'l' ? 'q' : 'l';
        } else if (*format == 'L') {
            conversion.size = 'L';
        }
        ++format;
    }
    conversion.letter = *format;
    return format;
}

// The position after a scan set that starts at format (just after its "["): an optional "^",
// a "]" right after the opening as a member, then everything up to the closing "]". A range
// never reaches past a "]", so the first one closes the set.
constexpr const char* skipScanSet(const char* format) {
    if (*format == '^') {
        ++format;
    }
    if (*format == ']') {
        ++format;
    }
    while (*format != '\0' && *format != ']') {
        ++format;
    }
    return *format == ']' ? format + 1 : format;
}

// What a conversion stores into.
enum class EScanTarget : uint8_t {
    None,  // nothing ("*" conversions)
    SignedOrUnsignedChar,
    Short,
    Int,
    Long,
    LongLong,
    Float,
    Double,
    LongDouble,
    Text,     // characters: "s", "c", "["
    Pointer,  // "p" without a size letter
};

constexpr EScanTarget scanTargetOf(const SScanConversion& conversion) {
    if (conversion.suppress) {
        return EScanTarget::None;
    }
    switch (conversion.letter) {
        case 's': case 'c': case '[':
            return EScanTarget::Text;
        case 'e': case 'f': case 'g': case 'E': case 'F': case 'G':
            return conversion.size == 'l' ? EScanTarget::Double
                   : conversion.size == 'L' ? EScanTarget::LongDouble
                                            : EScanTarget::Float;
        default:
            break;
    }
    switch (conversion.size) {
        case 'H':
            return EScanTarget::SignedOrUnsignedChar;
        case 'h':
            return EScanTarget::Short;
        case 'l':
            return EScanTarget::Long;
        case 'q':
        case 'L':
            return EScanTarget::LongLong;
        default:
            return conversion.letter == 'p' || conversion.letter == 'P' ? EScanTarget::Pointer : EScanTarget::Int;
    }
}

constexpr uint32_t scanTargetBit(const EScanTarget target) {
    return uint32_t{1} << static_cast<uint32_t>(target);
}

enum class EScanFormatError {
    None,
    StringWithoutWidth,  // "%s" or "%[" that stores without a width
    MissingArgument,
    ExtraArgument,
    WrongArgument,  // an argument of another type than its conversion stores
};

// Walks a format as the scanner does. Each argument is given as the set of targets its type
// can receive (scanTargetBit values).
constexpr EScanFormatError checkScanFormat(const char* format, const uint32_t* const accepted, const size_t count) {
    size_t argument = 0;
    while (*format != '\0') {
        if (*format != '%') {
            ++format;
            continue;
        }
        if (format[1] == '%') {
            format += 2;
            continue;
        }
        SScanConversion conversion;
        format = parseScanConversion(format + 1, conversion);
        if (*format == '\0') {
            break;
        }
        // A letter that is no conversion is matched as an ordinary character.
        if (!isScanConversionLetter(*format)) {
            continue;
        }
        if ((conversion.letter == 's' || conversion.letter == '[') && !conversion.suppress && conversion.width == 0) {
            return EScanFormatError::StringWithoutWidth;
        }
        format = conversion.letter == '[' ? skipScanSet(format + 1) : format + 1;
        const EScanTarget target = scanTargetOf(conversion);
        if (target == EScanTarget::None) {
            continue;
        }
        if (argument >= count) {
            return EScanFormatError::MissingArgument;
        }
        if ((accepted[argument] & scanTargetBit(target)) == 0) {
            return EScanFormatError::WrongArgument;
        }
        ++argument;
    }
    return argument < count ? EScanFormatError::ExtraArgument : EScanFormatError::None;
}
