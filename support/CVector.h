#pragma once
#include <cmath>

// Three floats: a position, a direction, or an angle triple in radians (x pitch about X, y yaw
// about Y, z roll about Z). +Y is up; all angles 0 face +Z, yaw +pi/2 faces +X and positive pitch
// looks down. Default construction leaves the components unset.
class CVector {
public:
    float x;
    float y;
    float z;

    CVector& set(const float newX, const float newY, const float newZ) {
        x = newX;
        y = newY;
        z = newZ;
        return *this;
    }

    // The script interpreter's argument order: x, z, y.
    CVector& setXZY(const float a, const float b, const float c) {
        x = a;
        z = b;
        y = c;
        return *this;
    }

    CVector& zero() {
        x = 0.0f;
        y = 0.0f;
        z = 0.0f;
        return *this;
    }

    CVector operator+(const CVector& b) const { return CVector{x + b.x, y + b.y, z + b.z}; }
    CVector operator-(const CVector& b) const { return CVector{x - b.x, y - b.y, z - b.z}; }
    CVector operator*(const float& s) const { return CVector{x * s, y * s, z * s}; }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline CVector scaleVector(const CVector& v, const float& s) {
    return v * s;
}

// No checks: a negative value gives NaN.
inline float squareRoot(const float& f) {
    return std::sqrt(f);
}

inline float dot(const CVector& a, const CVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
