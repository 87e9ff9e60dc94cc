#pragma once
// Checks and distances on vectors beside CVector's own operations.

#include "support/CVector.h"

#include <cmath>

// No component is infinite or not a number.
inline bool isFinite(const CVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline float distanceSquared(const CVector& a, const CVector& b) {
    const CVector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
