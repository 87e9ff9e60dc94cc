// Property checks and warnings shared by the props: finite values, sizes and texture names.
#include "core/props/propProperties.h"

#include "core/actors/actor.h"
#include "core/actors/actorProperty.h"
#include "engine/CConsole.h"
#include "engine/texture.h"
#include "support/fatal.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>

// Turns prop values that would break a box or a position into property errors, and moves strings
// between a prop and the property stream. The size check runs the finite check first, since NaN
// compares false with zero and would slip past the sign test. The two string helpers branch on
// propertyLoading(), so one call in a property list serves both loading and saving.
void requireFiniteVector(const CVector& value, const char* const description) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) {
        reportPropertyError("3D vector", description);
    }
}

void requireSizeVector(const CVector& value, const char* const description) {
    requireFiniteVector(value, description);
    if (value.x < 0.0f || value.y < 0.0f || value.z < 0.0f) {
        reportPropertyError("3D vector", description);
    }
}

void requireFiniteFloat(const float value, const char* const description) {
    if (!std::isfinite(value)) {
        reportPropertyError("Floating point value", description);
    }
}

void propertyTextureName(STextureRef* const texture, const char* const description) {
    char name[kTextureNameSize] = {};
    if (!propertyLoading()) {
        std::snprintf(name, sizeof(name), "%s", texture->name);
    }
    propertyString(name, sizeof(name), description);
    // An unchanged name keeps its index; a new one clears it to 0, so the texture is looked up
    // again under the new name.
    if (propertyLoading() && std::strcmp(name, texture->name) != 0) {
        std::snprintf(texture->name, sizeof(texture->name), "%s", name);
        texture->index = 0;
    }
}

void propWarning(const char* const format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters plus the terminator.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    debugPrintf("**WARNING** %s\n", text);
    if (gConsole != nullptr) {
        gConsole->printf("**WARNING** %s", text);
    }
}

void propertyDroppedString(const char* const description) {
    static constexpr const char* type = "String";
    if (!propertyLoading()) {
        char empty[1] = {};
        propertyString(empty, sizeof(empty), description);
        return;
    }
    // Reading character by character needs no buffer, so the string's length has no limit; the
    // first quote after the opening one ends it.
    CInStream& in = *propertyState().in;
    int32_t c = in.getChar();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
        c = in.getChar();
    }
    if (c != '"') {
        reportPropertyError(type, description);
    }
    do {
        c = in.getChar();
        if (c < 0) {
            reportPropertyError(type, description);
        }
    } while (c != '"');
    endPropertyLine(type, description);
}
