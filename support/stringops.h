#pragma once
#include <cstdint>

// In-place text operations for the text parsers and wildcard searches. White space is blank,
// tab, line feed, vertical tab, form feed and carriage return.

// Removes trailing, then leading white space; the text moves to the start of its buffer.
void trimString(char* text);
// Cuts the text at its first "//"; the cut position, or null when there is none.
char* cutComment(char* text);
// The first character that is not white space (the terminator when there is none).
char* skipWhiteSpace(char* text);
const char* skipWhiteSpaceConst(const char* text);
// 1 when the whole name matches the pattern: "*" is any run of characters (also none), "?" any
// one character. Without exactCase, letters are compared in lower case.
int32_t matchWildcard(const char* pattern, const char* name, int32_t exactCase);
// Removes one double quote at the start and one at the end, when present.
void stripQuotes(char* text);

// Reads a decimal number as "%d" does (blanks, a sign, at least one digit) and moves the text past
// it. Values beyond the int32 range are clamped. False, text unchanged, when no number starts there.
bool scanDecimal(const char*& text, int32_t& value);
