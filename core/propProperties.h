#pragma once
#include "support/CVector.h"

struct STextureRef;

// Checks of loaded prop properties: a value that would give a broken box or a position that is
// not a number is a property error (fatal, naming the actor and the property).
void requireSizeVector(const CVector& value, const char* description);
void requireFiniteVector(const CVector& value, const char* description);
void requireFiniteFloat(float value, const char* description);

// A texture reference's name as a string property; a newly loaded name is resolved again.
void propertyTextureName(STextureRef* texture, const char* description);

// A string property read into a field that may be shorter than the text in the file: a longer
// text is cut to the field (always terminated) with a console warning. Texts of up to
// kLongPropertyTextSize - 1 characters are accepted; saving writes what the field holds.
constexpr int32_t kLongPropertyTextSize = 512;
void propertyTruncatedString(char* value, int32_t size, const char* description);
