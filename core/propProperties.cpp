#include "core/propProperties.h"

#include "core/actorProperty.h"
#include "engine/texture.h"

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
