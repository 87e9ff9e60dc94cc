#pragma once
#include "support/CVector.h"

#include <cstdint>

struct STextureRef;

// The model a prop shows when its properties name none.
constexpr const char* kDefaultModel = "question.smf";

// Checks of loaded prop properties: a value that would give a broken box or a position that is
// not a number is a property error (fatal, naming the actor and the property).
void requireSizeVector(const CVector& value, const char* description);
void requireFiniteVector(const CVector& value, const char* description);
void requireFiniteFloat(float value, const char* description);

// A warning about a prop's data, printf-style: "**WARNING** " and the text go to the debug output
// and the console.
void propWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A texture reference's name as a string property; a newly loaded name is resolved again.
void propertyTextureName(STextureRef* texture, const char* description);

// A string property that nothing keeps: read whatever its length, saved as the empty string.
void propertyDroppedString(const char* description);
