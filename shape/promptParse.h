#pragma once
#include <cstdint>

// The value prompts' reading of typed text. Each answers whether the text holds what the prompt
// asks for; a number outside its type's range, or not finite, does not count. Text after the
// last number is ignored.

// One integer.
bool parsePromptInt(const char* text, int32_t* value);
// One number that fits a float.
bool parsePromptFloat(const char* text, float* value);
// One number.
bool parsePromptDouble(const char* text, double* value);
// Three numbers that fit floats, separated by runs of spaces and commas ("1 2 3", "1, 2 ,3").
bool parsePromptTriple(const char* text, float values[3]);
// Three integers separated the same way, each 0 to 255.
bool parsePromptColor(const char* text, int32_t values[3]);
