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
    if (propertyLoading() && std::strcmp(name, texture->name) != 0) {
        std::snprintf(texture->name, sizeof(texture->name), "%s", name);
        texture->index = 0;
    }
}

void propWarning(const char* const format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    debugPrintf("**WARNING** %s\n", text);
    if (gConsole != nullptr) {
        gConsole->printf("**WARNING** %s", text);
    }
}

namespace {

bool isBlank(const int32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void warnCutString(const char* const description, const int32_t kept) {
    const CBraskActor* const actor = propertyState().actor;
    const char* const owner = actor != nullptr ? actor->name : "(unknown)";
    const char* const key = description != nullptr ? description : "(unknown)";
    propWarning("%s: property %s cut to %d characters", owner, key, kept);
}

}  // namespace

void propertyBoundedString(char* const value, const int32_t size, const char* const description) {
    if (!propertyLoading()) {
        propertyString(value, size, description);
        return;
    }
    static constexpr const char* type = "String";
    CInStream& in = *propertyState().in;
    int32_t c = in.getChar();
    while (isBlank(c)) {
        c = in.getChar();
    }
    if (c != '"' || size < 1) {
        reportPropertyError(type, description);
    }
    int32_t length = 0;
    bool cut = false;
    for (;;) {
        c = in.getChar();
        if (c < 0) {
            reportPropertyError(type, description);
        }
        if (c == '"') {
            break;
        }
        if (length + 1 < size) {
            value[length++] = static_cast<char>(c);
        } else {
            cut = true;
        }
    }
    value[length] = '\0';
    if (cut) {
        warnCutString(description, length);
    }
    endPropertyLine(type, description);
}

void propertyBoundedTextureName(STextureRef* const texture, const char* const description) {
    char name[kTextureNameSize] = {};
    if (!propertyLoading()) {
        std::snprintf(name, sizeof(name), "%s", texture->name);
    }
    propertyBoundedString(name, sizeof(name), description);
    if (propertyLoading() && std::strcmp(name, texture->name) != 0) {
        std::snprintf(texture->name, sizeof(texture->name), "%s", name);
        texture->index = 0;
    }
}
