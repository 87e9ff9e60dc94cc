// Parsing numbers, triples and colours typed into prompts.
#include "shape/promptParse.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// One integer from the cursor on, which then points after it.
bool readInt(const char*& cursor, int32_t* const value) {
    char* end = nullptr;
    errno = 0;
    // Reading into 64 bits lets 2147483648 be seen whole and refused by the range test instead of
    // wrapping. errno is cleared first because strtoll sets it on overflow but never resets it.
    const long long read = std::strtoll(cursor, &end, 10);
    if (end == cursor || errno == ERANGE || read < INT32_MIN || read > INT32_MAX) {
        return false;
    }
    *value = static_cast<int32_t>(read);
    cursor = end;
    return true;
}

bool readDouble(const char*& cursor, double* const value) {
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(cursor, &end);
    // Underflow gives a value near 0, which is kept; overflow and NaN are no number.
    if (end == cursor || !std::isfinite(read)) {
        return false;
    }
    *value = read;
    cursor = end;
    return true;
}

bool readFloat(const char*& cursor, float* const value) {
    double read = 0.0;
    // The copy of the cursor keeps the caller's place when a number parses as a double but is too
    // large for a float.
    const char* at = cursor;
    // The range is tested before the cast, as converting an out-of-range double to float is
    // undefined: 1e39 is a finite double but lies above FLT_MAX, about 3.4e38.
    if (!readDouble(at, &read) || std::fabs(read) > static_cast<double>(FLT_MAX)) {
        return false;
    }
    *value = static_cast<float>(read);
    cursor = at;
    return true;
}

// At least one space or comma, and all that follow.
bool skipSeparators(const char*& cursor) {
    const size_t run = std::strspn(cursor, " ,");
    cursor += run;
    return run > 0;
}

}  // namespace

bool parsePromptInt(const char* text, int32_t* const value) {
    return text != nullptr && readInt(text, value);
}

bool parsePromptFloat(const char* text, float* const value) {
    return text != nullptr && readFloat(text, value);
}

bool parsePromptDouble(const char* text, double* const value) {
    return text != nullptr && readDouble(text, value);
}

bool parsePromptTriple(const char* text, float values[3]) {
    if (text == nullptr) {
        return false;
    }
    // Numbers collect here first, so the caller's values stay untouched unless all three are read.
    float read[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        if ((i > 0 && !skipSeparators(text)) || !readFloat(text, &read[i])) {
            return false;
        }
    }
    std::memcpy(values, read, sizeof(read));
    return true;
}

bool parsePromptColor(const char* text, int32_t values[3]) {
    if (text == nullptr) {
        return false;
    }
    int32_t read[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        // The first number needs no separator before it. "10 20" fails at i = 2, where no
        // separator is left, and "10 20 256" fails the range test.
        if ((i > 0 && !skipSeparators(text)) || !readInt(text, &read[i]) || read[i] < 0 || read[i] > 255) {
            return false;
        }
    }
    std::memcpy(values, read, sizeof(read));
    return true;
}
