// String helpers: trimming, comments, wildcards, quotes and decimals.
#include "support/stringops.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

// Trims, cuts, unquotes and matches zero-terminated text and reads numbers from it. The editing
// functions work in the caller's buffer and never lengthen the text, so they need no buffer size;
// the others only read. None of them accepts a null pointer.
bool isWhiteSpace(const char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool sameChar(const char a, const char b, const int32_t exactCase) {
    if (exactCase != 0) {
        return a == b;
    }
    // tolower is defined only for EOF and unsigned char values, so a negative char has to be
    // converted first.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

void trimString(char* const text) {
    size_t length = std::strlen(text);
    while (length > 0 && isWhiteSpace(text[length - 1])) {
        --length;
    }
    text[length] = '\0';
    const char* const start = skipWhiteSpaceConst(text);
    // The count includes the terminator. For all-blank text length is 0 and start equals text, so
    // only the terminator is copied, onto itself.
    std::memmove(text, start, length - static_cast<size_t>(start - text) + 1);
}

char* cutComment(char* const text) {
    char* const comment = std::strstr(text, "//");
    if (comment != nullptr) {
        *comment = '\0';
    }
    return comment;
}

char* skipWhiteSpace(char* text) {
    while (isWhiteSpace(*text)) {
        ++text;
    }
    return text;
}

const char* skipWhiteSpaceConst(const char* text) {
    while (isWhiteSpace(*text)) {
        ++text;
    }
    return text;
}

// Each "*" is tried at the shortest run first; on a mismatch only the most recent star takes
// one more character, which gives the same answers as trying every split but in linear passes.
int32_t matchWildcard(const char* pattern, const char* name, const int32_t exactCase) {
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    for (;;) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
            continue;
        }
        if (*name == '\0') {
            while (*pattern == '*') {
                ++pattern;
            }
            return *pattern == '\0' ? 1 : 0;
        }
        if (*pattern != '\0' && (*pattern == '?' || sameChar(*pattern, *name, exactCase))) {
            ++pattern;
            ++name;
            continue;
        }
        if (starPattern == nullptr) {
            return 0;
        }
        // The latest star takes one more character and matching restarts behind it. With "*ab"
        // against "aab", b fails on the second a, so the star takes the first a and "ab" then
        // matches.
        pattern = starPattern;
        name = ++starName;
    }
}

void stripQuotes(char* const text) {
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '"' ) {
        text[--length] = '\0';
        if (length == 0) {
            return;
        }
    }
    if (text[0] == '"') {
        // length still counts the opening quote, so it covers the characters after it plus the
        // terminator.
        std::memmove(text, text + 1, length);
    }
}

bool scanDecimal(const char*& text, int32_t& value) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
        return false;
    }
    int64_t accumulated = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Growth stops once the value has left the int32 range, so it stays at or below
        // 21474836479 and cannot overflow 64 bits. The remaining digits are still consumed, so
        // text ends up past the whole number.
        if (accumulated <= INT32_MAX) {
            accumulated = accumulated * 10 + (*p - '0');
        }
        ++p;
    }
    if (negative) {
        accumulated = -accumulated;
    }
    value = static_cast<int32_t>(accumulated < INT32_MIN ? INT32_MIN : (accumulated > INT32_MAX ? INT32_MAX : accumulated));
    text = p;
    return true;
}
