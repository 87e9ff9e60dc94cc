#pragma once
#include "support/CMatrix.h"
#include "support/CVector.h"

// Transforms and quaternions on the conventions of CMatrix: +Y up, angles (pitch, yaw, roll)
// about (X, Y, Z) in radians, rotation Ry(yaw) Rx(pitch) Rz(roll), column vectors on the right.

// A 3x4 affine transform: row i is the rotation row (r_i0, r_i1, r_i2) followed by the
// translation t_i. A point maps to R p + t, a direction to R d. The rotation may be scaled or
// mirrored.
struct SXform {
    float m[3][4];
};

// A quaternion, w first. A unit quaternion is the turn by angle a about the unit axis n:
// w = cos(a/2), (x, y, z) = sin(a/2) n. Products are Hamilton products.
struct SQuat {
    float w;
    float x;
    float y;
    float z;
};

// Building transforms.
SXform& setIdentityTransform(SXform& xf);
SXform& setIdentityRotation(SXform& xf);
SXform& clearTranslation(SXform& xf);
// The local-to-world transform of an object at pos.
SXform& transformFromAngles(SXform& out, const CVector& pos, const CVector& angles);
SXform& transformFromMatrix(SXform& out, const CVector& pos, const CMatrix& m);
// The world-to-local (view) transform of an object at pos: R^T and -(R^T pos).
SXform& inverseTransformFromAngles(SXform& out, const CVector& pos, const CVector& angles);
SXform& inverseTransformFromMatrix(SXform& out, const CVector& pos, const CMatrix& m);
SXform rotationXTransform(float a);
SXform rotationYTransform(float a);
SXform rotationZTransform(float a);
SXform translationTransform(const CVector& v);
SXform uniformScaleTransform(float s);
SXform scaleTransform(const CVector& v);
// Mirrors in the planes x = d, y = d and z = d.
SXform mirrorXTransform(float d);
SXform mirrorYTransform(float d);
SXform mirrorZTransform(float d);
// Mirror in the plane of the points p with p . n = k.
SXform planeMirrorTransform(const CVector& n, float k);
// Rotation part = the rotation of q (which need not be unit length); translation kept.
SXform& quatToTransform(SXform& xf, const SQuat& q);
SXform transformFromQuat(const SQuat& q);

// Applying and combining.
inline CVector& transformPoint(CVector& out, const CVector& p, const SXform& xf) {
    const float x = xf.m[0][0] * p.x + xf.m[0][1] * p.y + xf.m[0][2] * p.z + xf.m[0][3];
    const float y = xf.m[1][0] * p.x + xf.m[1][1] * p.y + xf.m[1][2] * p.z + xf.m[1][3];
    const float z = xf.m[2][0] * p.x + xf.m[2][1] * p.y + xf.m[2][2] * p.z + xf.m[2][3];
    return out.set(x, y, z);
}

inline CVector& transformPointInPlace(CVector& p, const SXform& xf) {
    return transformPoint(p, p, xf);
}

inline CVector& rotateVector(const SXform& xf, CVector& out, const CVector& v) {
    const float x = xf.m[0][0] * v.x + xf.m[0][1] * v.y + xf.m[0][2] * v.z;
    const float y = xf.m[1][0] * v.x + xf.m[1][1] * v.y + xf.m[1][2] * v.z;
    const float z = xf.m[2][0] * v.x + xf.m[2][1] * v.y + xf.m[2][2] * v.z;
    return out.set(x, y, z);
}

inline CVector& getTranslation(const SXform& xf, CVector& out) {
    return out.set(xf.m[0][3], xf.m[1][3], xf.m[2][3]);
}

// The translation of inverse(xf), -(R^-1 t); a singular rotation is fatal.
CVector& getInverseTranslation(const SXform& xf, CVector& out);

// out = a followed by b: R = Rb Ra, t = Rb ta + tb. Written straight into out, so out must be
// neither a nor b (the per-bone composition of skinned models).
inline SXform& concatTransformsDistinct(SXform& out, const SXform& a, const SXform& b) {
    for (int i = 0; i < 3; ++i) {
        const float* const row = b.m[i];
        for (int j = 0; j < 4; ++j) {
            out.m[i][j] = row[0] * a.m[0][j] + row[1] * a.m[1][j] + row[2] * a.m[2][j];
        }
        out.m[i][3] += row[3];
    }
    return out;
}

// a followed by b, built in a temporary: the result may be stored over a or b.
inline SXform concatTransforms(const SXform& a, const SXform& b) {
    SXform r;
    return concatTransformsDistinct(r, a, b);
}

inline SXform& concatTransformsInPlace(SXform& a, const SXform& b) {
    a = concatTransforms(a, b);
    return a;
}

// The general inverse (scaled and mirrored transforms too); a singular rotation is fatal.
SXform inverse(const SXform& xf);
SXform& invertTransformInPlace(SXform& xf);
// Rotations blended through quaternions, translations linearly; t <= 0 gives a, t >= 1 gives b.
SXform interpolateTransforms(const SXform& a, const SXform& b, float t);

// Angles, checks and repair.
// The angle triple of the rotation part, with each row's scale divided out.
CVector& transformToAngles(const SXform& xf, CVector& out);
// The same for the transposed rotation.
CVector& transformToAnglesTransposed(const SXform& xf, CVector& out);
float transformDeterminant(const SXform& xf);
bool isMirrorTransform(const SXform& xf);
// The squared dot products of the normalised rotation rows, summed: 0 when orthogonal.
float transformSkew(const SXform& xf);
SXform& normalizeTransformRows(SXform& xf);
// Makes the rotation rows orthonormal; with keepScale their lengths are restored.
SXform& orthonormalizeTransform(SXform& xf, int keepScale);

// Quaternions.
SQuat& setIdentityQuat(SQuat& q);
// The quaternion of the rotation part, used as it is (not normalised first).
SQuat quatFromTransform(const SXform& xf);
// (-w, x, y, z): the inverse rotation of a unit quaternion.
SQuat quatInvert(const SQuat& q);

// The Hamilton product b a: the rotation a followed by b, as with concatTransforms.
inline SQuat quatMultiply(const SQuat& a, const SQuat& b) {
    return SQuat{
        b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z,
        b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
        b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
        b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
    };
}

// q = r q: q followed by r.
inline SQuat& quatPremultiply(SQuat& q, const SQuat& r) {
    q = quatMultiply(q, r);
    return q;
}

// Scales to unit length; a quaternion of no length is left alone.
SQuat& quatNormalize(SQuat& q);
SQuat quatRotationX(float a);
SQuat quatRotationY(float a);
SQuat quatRotationZ(float a);
// n must be a unit vector.
SQuat quatFromAxisAngle(float a, const CVector& n);
// The angle in -pi..pi and the unit axis; either output may be null.
void quatToAxisAngle(const SQuat& q, float* angleOut, CVector* axisOut);
// The shortest-arc rotation taking the unit vector u onto the unit vector v.
SQuat quatFromVectors(const CVector& u, const CVector& v);
// qY(yaw) qX(pitch) qZ(roll): the rotation of CMatrix::setAngles.
SQuat quatFromAngles(const CVector& angles);
SQuat quatFromAnglesInverse(const CVector& angles);
CVector& quatToAngles(CVector& out, const SQuat& q);
CVector& quatToAnglesInverse(CVector& out, const SQuat& q);
// Spherical interpolation along the short arc, not renormalised; t <= 0 gives a, t >= 1 gives b.
SQuat quatSlerp(const SQuat& a, const SQuat& b, float t);
// Turns current toward target by at most maxAngle radians, then normalises it. No turn (or one
// that is not finite) leaves the rotation as it is.
SQuat& quatTurnToward(SQuat& current, const SQuat& target, float maxAngle);
