#pragma once
#include "support/CVector.h"

#include <cmath>

// Sine and cosine of one angle; the compiler joins the pair into one operation.
inline void sinCos(float& sinOut, float& cosOut, const float& angle) {
    sinOut = std::sin(angle);
    cosOut = std::cos(angle);
}

// A 3x3 rotation, row-major (row i = m[3i..3i+2]). Vectors are columns multiplied on the right,
// v' = M v. For a rotation built from angles the columns are the local X, Y and Z axes in world
// space, so M maps local directions to world directions and the transpose maps them back.
class CMatrix {
public:
    float m[9];

    CMatrix& setIdentity() {
        m[0] = 1.0f, m[1] = 0.0f, m[2] = 0.0f;
        m[3] = 0.0f, m[4] = 1.0f, m[5] = 0.0f;
        m[6] = 0.0f, m[7] = 0.0f, m[8] = 1.0f;
        return *this;
    }

    // M = Ry(yaw) Rx(pitch) Rz(roll): roll first, then pitch, then yaw.
    CMatrix& setAngles(const CVector& angles) {
        float sx, cx, sy, cy, sz, cz;
        sinCos(sx, cx, angles.x);
        sinCos(sy, cy, angles.y);
        sinCos(sz, cz, angles.z);
        m[0] = cy * cz + sy * sx * sz;
        m[1] = sy * sx * cz - cy * sz;
        m[2] = sy * cx;
        m[3] = cx * sz;
        m[4] = cx * cz;
        m[5] = -sx;
        m[6] = cy * sx * sz - sy * cz;
        m[7] = cy * sx * cz + sy * sz;
        m[8] = cy * cx;
        return *this;
    }

    // The angle triple of a rotation; yaw and roll in -pi..pi, and at pitch +-pi/2 the roll is 0.
    CVector& getAngles(CVector& out) const;

    CVector& transform(CVector& out, const CVector& v) const {
        const float x = m[0] * v.x + m[1] * v.y + m[2] * v.z;
        const float y = m[3] * v.x + m[4] * v.y + m[5] * v.z;
        const float z = m[6] * v.x + m[7] * v.y + m[8] * v.z;
        return out.set(x, y, z);
    }

    // M^T v: the inverse rotation of an orthonormal matrix.
    CVector& transformTransposed(CVector& out, const CVector& v) const {
        const float x = m[0] * v.x + m[3] * v.y + m[6] * v.z;
        const float y = m[1] * v.x + m[4] * v.y + m[7] * v.z;
        const float z = m[2] * v.x + m[5] * v.y + m[8] * v.z;
        return out.set(x, y, z);
    }

    // In place; a determinant of exactly zero is fatal.
    void invert();

    void transpose() {
        float t = m[1];
        m[1] = m[3], m[3] = t;
        t = m[2];
        m[2] = m[6], m[6] = t;
        t = m[5];
        m[5] = m[7], m[7] = t;
    }

    // M w = v x w.
    CMatrix& setCrossProduct(const CVector& v) {
        m[0] = 0.0f, m[1] = -v.z, m[2] = v.y;
        m[3] = v.z, m[4] = 0.0f, m[5] = -v.x;
        m[6] = -v.y, m[7] = v.x, m[8] = 0.0f;
        return *this;
    }

    // out = a b. Built in a temporary, so out may be a or b.
    static CMatrix& multiply(CMatrix& out, const CMatrix& a, const CMatrix& b) {
        CMatrix r;
        for (int i = 0; i < 3; ++i) {
            const float* const row = &a.m[3 * i];
            for (int j = 0; j < 3; ++j) {
                r.m[3 * i + j] = row[0] * b.m[j] + row[1] * b.m[3 + j] + row[2] * b.m[6 + j];
            }
        }
        out = r;
        return out;
    }

    // True when any element is above 1.01, below -1.01 or not a number.
    bool isInvalid() const;
};

// The steps that turn a rotation into an angle triple, shared by matrices, transforms and
// quaternions: s is the sine of the pitch; the pairs are the atan2 arguments (sine, cosine) of
// the yaw and the roll, and of the yaw at the poles, where the roll is 0.
CVector& anglesFromRotationTerms(CVector& out, float s, float yawS, float yawC, float rollS, float rollC,
                                 float poleYawS, float poleYawC);
