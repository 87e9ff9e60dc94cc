/*
 * Guards property values around the exchange. The require checks report numbers that are infinite
 * or not a number and, for sizes, negative ones; they look at a value as it stands, so callers run
 * them after loading it. The two text helpers load into a local buffer first, so that the text can
 * be compared or cut before it reaches its field.
 */
#include "core/propProperties.h"

#include "core/actor.h"
#include "core/actorProperty.h"
#include "engine/CConsole.h"
#include "engine/texture.h"
#include "support/fatal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

void requireFiniteVector(const CVector& value, const char* const description) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) {
        reportPropertyError("3D vector", description);
    }
}

void requireSizeVector(const CVector& value, const char* const description) {
    // Has to run first, because a value that is not a number passes the tests for less than 0. A
    // size of 0 is accepted.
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
    // Loading the name already held leaves the index as it is.
    if (propertyLoading() && std::strcmp(name, texture->name) != 0) {
        std::snprintf(texture->name, sizeof(texture->name), "%s", name);
        texture->index = 0;
    }
}

void propertyTruncatedString(char* const value, const int32_t size, const char* const description) {
    if (!propertyLoading()) {
        propertyString(value, size, description);
        return;
    }
    char text[kLongPropertyTextSize] = {};
    propertyString(text, sizeof(text), description);
    // The text has been exchanged by now, but a field without room for the terminator is left
    // alone.
    if (size < 1) {
        return;
    }
    const size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(size)) {
        const CBraskActor* const actor = propertyState().actor;
        const char* const owner = actor != nullptr ? actor->name : "(unknown)";
        const char* const key = description != nullptr ? description : "(unknown)";
        debugPrintf("%s: property %s cut to %d characters\n", owner, key, size - 1);
        if (gConsole != nullptr) {
            gConsole->printf("%s: property %s cut to %d characters\n", owner, key, size - 1);
        }
    }
    // With size 8, a text of 10 characters keeps 7 and one of 5 stays whole.
    const size_t kept = std::min(length, static_cast<size_t>(size - 1));
    std::memcpy(value, text, kept);
    value[kept] = '\0';
}
