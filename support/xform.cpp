// 3x4 affine transforms.
#include "support/xform.h"

#include "support/angles.h"
#include "support/fatal.h"

#include <cmath>

namespace {

// Builds, inverts, blends and repairs 3x4 affine transforms, and converts their rotations to and
// from angle triples and quaternions. The functions keep no shared state and work on the transform
// or quaternion they are handed. Blending takes each rotation through quatFromTransform, quatSlerp
// and quatToTransform, while translations are mixed separately. Both routes back to angles end in
// anglesFromRotationTerms, fed with the same sine and cosine terms taken from a matrix or from a
// quaternion. Quaternion extraction expects a pure rotation, so scaled or skewed rows have to be
// cleaned up first.
constexpr float kSlerpLinearLimit = 0.99999f;
// Smallest cosine of the half angle for which quatFromVectors still divides by it: 0.02 stands for
// a turn of about 177.7 degrees.
constexpr float kMinArcW = 0.02f;
// The pass count is fixed; orthonormalizeTransform makes no test for convergence.
constexpr int kOrthonormalPasses = 10;

// Arguments run row by row, so each translation component is the fourth value of its row, not one
// of the last three arguments.
SXform transformFromRows(const float r00, const float r01, const float r02, const float tx, const float r10,
                         const float r11, const float r12, const float ty, const float r20, const float r21,
                         const float r22, const float tz) {
    return SXform{{{r00, r01, r02, tx}, {r10, r11, r12, ty}, {r20, r21, r22, tz}}};
}

SXform diagonalTransform(const float sx, const float sy, const float sz) {
    return transformFromRows(sx, 0.0f, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 0.0f, sz, 0.0f);
}

float rowLength(const SXform& xf, const int row) {
    const float* const r = xf.m[row];
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

// 1 / length of each rotation row; a row of no length keeps 0.
void inverseRowLengths(const SXform& xf, float inverse[3]) {
    for (int i = 0; i < 3; ++i) {
        const float length = rowLength(xf, i);
        inverse[i] = length != 0.0f ? 1.0f / length : 0.0f;
    }
}

// Rows are held in double so that rounding stays small through the repeated products of the
// repair; results are narrowed to float at the end.
struct SRow {
    double x;
    double y;
    double z;
};

SRow cross(const SRow& a, const SRow& b) {
    return SRow{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double lengthOf(const SRow& r) {
    return std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
}

// Divided by its length; a row of no length is divided by 1.
SRow normalised(const SRow& r) {
    const double length = lengthOf(r);
    const double k = length != 0.0 ? 1.0 / length : 1.0;
    return SRow{r.x * k, r.y * k, r.z * k};
}

// One repair step before normalising. For right-handed orthonormal rows c equals r, so the sum is
// 1.5 r and normalising gives r back: a finished rotation stays put.
SRow halfPlus(const SRow& r, const SRow& c) {
    return SRow{0.5 * r.x + c.x, 0.5 * r.y + c.y, 0.5 * r.z + c.z};
}

SRow rotationRow(const SXform& xf, const int i) {
    return SRow{xf.m[i][0], xf.m[i][1], xf.m[i][2]};
}

double dot(const SRow& a, const SRow& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float quatDot(const SQuat& a, const SQuat& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

SXform& setIdentityTransform(SXform& xf) {
    xf = diagonalTransform(1.0f, 1.0f, 1.0f);
    return xf;
}

// Writes the nine rotation terms only; the translation column keeps its values.
SXform& setIdentityRotation(SXform& xf) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            xf.m[i][j] = i == j ? 1.0f : 0.0f;
        }
    }
    return xf;
}

SXform& clearTranslation(SXform& xf) {
    xf.m[0][3] = 0.0f;
    xf.m[1][3] = 0.0f;
    xf.m[2][3] = 0.0f;
    return xf;
}

SXform& transformFromAngles(SXform& out, const CVector& pos, const CVector& angles) {
    CMatrix m;
    m.setAngles(angles);
    return transformFromMatrix(out, pos, m);
}

SXform& transformFromMatrix(SXform& out, const CVector& pos, const CMatrix& m) {
    out = transformFromRows(m.m[0], m.m[1], m.m[2], pos.x, m.m[3], m.m[4], m.m[5], pos.y, m.m[6], m.m[7], m.m[8],
                            pos.z);
    return out;
}

SXform& inverseTransformFromAngles(SXform& out, const CVector& pos, const CVector& angles) {
    CMatrix m;
    m.setAngles(angles);
    return inverseTransformFromMatrix(out, pos, m);
}

// The columns of m become the rows of the result. The transpose is the inverse only for a pure
// rotation, so a scaled matrix needs inverse() instead.
SXform& inverseTransformFromMatrix(SXform& out, const CVector& pos, const CMatrix& m) {
    CVector t;
    m.transformTransposed(t, pos);
    out = transformFromRows(m.m[0], m.m[3], m.m[6], -t.x, m.m[1], m.m[4], m.m[7], -t.y, m.m[2], m.m[5], m.m[8],
                            -t.z);
    return out;
}

// A positive angle turns +Y toward +Z; the Y version turns +Z toward +X and the Z version +X
// toward +Y.
SXform rotationXTransform(const float a) {
    const float s = std::sin(a);
    const float c = std::cos(a);
    return transformFromRows(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, 0.0f, s, c, 0.0f);
}

SXform rotationYTransform(const float a) {
    const float s = std::sin(a);
    const float c = std::cos(a);
    return transformFromRows(c, 0.0f, s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -s, 0.0f, c, 0.0f);
}

SXform rotationZTransform(const float a) {
    const float s = std::sin(a);
    const float c = std::cos(a);
    return transformFromRows(c, -s, 0.0f, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
}

SXform translationTransform(const CVector& v) {
    SXform xf = diagonalTransform(1.0f, 1.0f, 1.0f);
    xf.m[0][3] = v.x;
    xf.m[1][3] = v.y;
    xf.m[2][3] = v.z;
    return xf;
}

SXform uniformScaleTransform(const float s) {
    return diagonalTransform(s, s, s);
}

SXform scaleTransform(const CVector& v) {
    return diagonalTransform(v.x, v.y, v.z);
}

// Maps x to 2d - x: with d = 3 the point x = 1 lands on 5, and x = 3 stays where it is.
SXform mirrorXTransform(const float d) {
    SXform xf = diagonalTransform(-1.0f, 1.0f, 1.0f);
    xf.m[0][3] = 2.0f * d;
    return xf;
}

SXform mirrorYTransform(const float d) {
    SXform xf = diagonalTransform(1.0f, -1.0f, 1.0f);
    xf.m[1][3] = 2.0f * d;
    return xf;
}

SXform mirrorZTransform(const float d) {
    SXform xf = diagonalTransform(1.0f, 1.0f, -1.0f);
    xf.m[2][3] = 2.0f * d;
    return xf;
}

SXform planeMirrorTransform(const CVector& n, const float k) {
    // In the plane's own frame its normal is the local Z axis, which the mirror flips.
    const CVector nearest = n * (k / (n.x * n.x + n.y * n.y + n.z * n.z));
    CVector angles;
    directionToAngles(angles, n);
    SXform toPlane;
    inverseTransformFromAngles(toPlane, nearest, angles);
    const SXform flip = diagonalTransform(1.0f, 1.0f, -1.0f);
    // World to plane frame, flip, then back to world. The frame's origin lies on the plane, so
    // points of the plane have local z = 0 and do not move.
    return concatTransforms(concatTransforms(toPlane, flip), inverse(toPlane));
}

SXform& quatToTransform(SXform& xf, const SQuat& q) {
    // Dividing by the squared length cancels the scale of q. For (1, 0, 0, 1) s is 1, which gives
    // m[0][0] = 0, m[0][1] = -1 and m[1][0] = 1, a quarter turn about Z. At least one component
    // must be non-zero.
    const float s = 2.0f / (q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    xf.m[0][0] = 1.0f - s * (q.y * q.y + q.z * q.z);
    xf.m[0][1] = s * (q.x * q.y - q.w * q.z);
    xf.m[0][2] = s * (q.x * q.z + q.w * q.y);
    xf.m[1][0] = s * (q.x * q.y + q.w * q.z);
    xf.m[1][1] = 1.0f - s * (q.x * q.x + q.z * q.z);
    xf.m[1][2] = s * (q.y * q.z - q.w * q.x);
    xf.m[2][0] = s * (q.x * q.z - q.w * q.y);
    xf.m[2][1] = s * (q.y * q.z + q.w * q.x);
    xf.m[2][2] = 1.0f - s * (q.x * q.x + q.y * q.y);
    return xf;
}

SXform transformFromQuat(const SQuat& q) {
    SXform xf;
    // quatToTransform writes only the rotation, so the translation of this fresh transform has to
    // be set here.
    clearTranslation(xf);
    return quatToTransform(xf, q);
}

CVector& getInverseTranslation(const SXform& xf, CVector& out) {
    return getTranslation(inverse(xf), out);
}

SXform inverse(const SXform& xf) {
    const float(&r)[3][4] = xf.m;
    // Cofactors of the first row serve twice, for the determinant and for the first column of the
    // inverse. A uniform scale of 2 gives c00 = 4, det = 8 and out.m[0][0] = 0.5.
    const float c00 = r[1][1] * r[2][2] - r[1][2] * r[2][1];
    const float c01 = r[1][0] * r[2][2] - r[1][2] * r[2][0];
    const float c02 = r[1][0] * r[2][1] - r[1][1] * r[2][0];
    const float det = r[0][0] * c00 - r[0][1] * c01 + r[0][2] * c02;
    // Only a determinant of exactly zero is stopped; a tiny one goes on and yields very large
    // terms.
    if (det == 0.0f) {
        FATAL_ERROR("inverse() - Singular matrix");
    }
    const float k = 1.0f / det;
    SXform out;
    out.m[0][0] = c00 * k;
    out.m[0][1] = (r[0][2] * r[2][1] - r[0][1] * r[2][2]) * k;
    out.m[0][2] = (r[0][1] * r[1][2] - r[0][2] * r[1][1]) * k;
    out.m[1][0] = -c01 * k;
    out.m[1][1] = (r[0][0] * r[2][2] - r[0][2] * r[2][0]) * k;
    out.m[1][2] = (r[0][2] * r[1][0] - r[0][0] * r[1][2]) * k;
    out.m[2][0] = c02 * k;
    out.m[2][1] = (r[0][1] * r[2][0] - r[0][0] * r[2][1]) * k;
    out.m[2][2] = (r[0][0] * r[1][1] - r[0][1] * r[1][0]) * k;
    // Needs the finished inverse rotation: the new translation is -(R^-1 t). With scale 2 and t =
    // (4, 0, 0) it becomes (-2, 0, 0).
    for (int i = 0; i < 3; ++i) {
        out.m[i][3] = -(out.m[i][0] * r[0][3] + out.m[i][1] * r[1][3] + out.m[i][2] * r[2][3]);
    }
    return out;
}

SXform& invertTransformInPlace(SXform& xf) {
    xf = inverse(xf);
    return xf;
}

// Between the ends the rotation is rebuilt from a quaternion and so carries no scale or mirroring.
// Those of a or b appear only when t reaches an end and the input is returned unchanged.
SXform interpolateTransforms(const SXform& a, const SXform& b, const float t) {
    if (t <= 0.0f) {
        return a;
    }
    if (t >= 1.0f) {
        return b;
    }
    SXform out;
    // quatToTransform divides by the squared length, so the blend needs no normalising.
    quatToTransform(out, quatSlerp(quatFromTransform(a), quatFromTransform(b), t));
    for (int i = 0; i < 3; ++i) {
        out.m[i][3] = (1.0f - t) * a.m[i][3] + t * b.m[i][3];
    }
    return out;
}

CVector& transformToAngles(const SXform& xf, CVector& out) {
    float inv[3];
    inverseRowLengths(xf, inv);
    const float(&r)[3][4] = xf.m;
    // The first term is the sine of the pitch and needs its true size. Terms paired from different
    // rows each lose their own row's scale, while r[1][0] and r[1][1] share a row, so a common
    // scale leaves their ratio alone. The last two equal the sine and cosine of the yaw when the
    // roll is zero.
    return anglesFromRotationTerms(out, -r[1][2] * inv[1], r[0][2] * inv[0], r[2][2] * inv[2], r[1][0], r[1][1],
                              -r[2][0] * inv[2], r[0][0] * inv[0]);
}

CVector& transformToAnglesTransposed(const SXform& xf, CVector& out) {
    float inv[3];
    inverseRowLengths(xf, inv);
    const float(&r)[3][4] = xf.m;
    // Swapping rows and columns changes which pairs share a row: here r[2][0] with r[2][2], and
    // r[0][2] with r[0][0], can stay unscaled.
    return anglesFromRotationTerms(out, -r[2][1] * inv[2], r[2][0], r[2][2], r[0][1] * inv[0], r[1][1] * inv[1],
                              -r[0][2], r[0][0]);
}

// Expansion along the first row. It is the signed volume factor, so a uniform scale of 2 gives 8
// and a mirrored transform gives a negative value.
float transformDeterminant(const SXform& xf) {
    const float(&r)[3][4] = xf.m;
    return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
           r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

bool isMirrorTransform(const SXform& xf) {
    return transformDeterminant(xf) < 0.0f;
}

// Squaring stops products of opposite sign from cancelling. Rows (1, 0, 0), (1, 1, 0) and (0, 0,
// 1) give 0.5, and a zero row adds nothing.
float transformSkew(const SXform& xf) {
    const SRow r0 = normalised(rotationRow(xf, 0));
    const SRow r1 = normalised(rotationRow(xf, 1));
    const SRow r2 = normalised(rotationRow(xf, 2));
    const double d01 = dot(r0, r1);
    const double d02 = dot(r0, r2);
    const double d12 = dot(r1, r2);
    return static_cast<float>(d01 * d01 + d02 * d02 + d12 * d12);
}

// Corrects lengths only: rows that are not perpendicular stay so. Zero rows and rows already of
// unit length are left untouched.
SXform& normalizeTransformRows(SXform& xf) {
    for (float* const r : xf.m) {
        const float squared = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
        if (squared <= 0.0f || squared == 1.0f) {
            continue;
        }
        const float k = 1.0f / std::sqrt(squared);
        r[0] *= k;
        r[1] *= k;
        r[2] *= k;
    }
    return xf;
}

SXform& orthonormalizeTransform(SXform& xf, const int keepScale) {
    double lengths[3];
    SRow rows[3];
    for (int i = 0; i < 3; ++i) {
        const SRow row = rotationRow(xf, i);
        const double length = lengthOf(row);
        // A zero row counts as length 1 to avoid dividing by zero. The passes can then rebuild it
        // from the cross product of the other two, if those are not parallel.
        lengths[i] = length != 0.0 ? length : 1.0;
        rows[i] = SRow{row.x / lengths[i], row.y / lengths[i], row.z / lengths[i]};
    }
    // Each pass pulls every row toward the cross product of the other two. The outcome is
    // right-handed: diag(1, 1, -1) becomes diag(-1, -1, 1) in the first pass and then stays, so
    // mirroring is not kept, even with keepScale.
    for (int pass = 0; pass < kOrthonormalPasses; ++pass) {
        // All three new rows come from the old ones before any is stored; storing them one at a
        // time would make the result depend on row order.
        const SRow r0 = normalised(halfPlus(rows[0], cross(rows[1], rows[2])));
        const SRow r1 = normalised(halfPlus(rows[1], cross(rows[2], rows[0])));
        const SRow r2 = normalised(halfPlus(rows[2], cross(rows[0], rows[1])));
        rows[0] = r0;
        rows[1] = r1;
        rows[2] = r2;
    }
    // Makes row 0 perpendicular to both other rows, whatever error the passes left.
    rows[0] = cross(rows[1], rows[2]);
    for (int i = 0; i < 3; ++i) {
        const double k = keepScale != 0 ? lengths[i] : 1.0;
        xf.m[i][0] = static_cast<float>(rows[i].x * k);
        xf.m[i][1] = static_cast<float>(rows[i].y * k);
        xf.m[i][2] = static_cast<float>(rows[i].z * k);
    }
    return xf;
}

SQuat& setIdentityQuat(SQuat& q) {
    q = SQuat{1.0f, 0.0f, 0.0f, 0.0f};
    return q;
}

SQuat quatFromTransform(const SXform& xf) {
    const float(&r)[3][4] = xf.m;
    const float trace = r[0][0] + r[1][1] + r[2][2];
    // For a pure rotation trace + 1 is 4w², so s is 2w and the differences across the diagonal are
    // 4wx, 4wy and 4wz. With a positive trace s exceeds 1, which keeps the division accurate.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        const float k = 0.5f / s;
        return SQuat{0.5f * s, k * (r[2][1] - r[1][2]), k * (r[0][2] - r[2][0]), k * (r[1][0] - r[0][1])};
    }
    // Otherwise w may be near zero, so the largest diagonal term picks the component to take the
    // root of. A half turn about X, diag(1, -1, -1), gives s = 2 and the quaternion (0, 1, 0, 0).
    if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float s = std::sqrt(r[0][0] - (r[1][1] + r[2][2]) + 1.0f);
        const float k = 0.5f / s;
        return SQuat{k * (r[2][1] - r[1][2]), 0.5f * s, k * (r[1][0] + r[0][1]), k * (r[0][2] + r[2][0])};
    }
    // The >= catches a tie of the first two terms. A half turn about the diagonal between X and Y
    // has diagonal 0, 0, -1: here s is the root of 2, while the last case would take the root of 0
    // and divide by it.
    if (r[1][1] >= r[0][0] && r[1][1] > r[2][2]) {
        const float s = std::sqrt(r[1][1] - (r[0][0] + r[2][2]) + 1.0f);
        const float k = 0.5f / s;
        return SQuat{k * (r[0][2] - r[2][0]), k * (r[1][0] + r[0][1]), 0.5f * s, k * (r[2][1] + r[1][2])};
    }
    const float s = std::sqrt(r[2][2] - (r[0][0] + r[1][1]) + 1.0f);
    const float k = 0.5f / s;
    return SQuat{k * (r[1][0] - r[0][1]), k * (r[0][2] + r[2][0]), k * (r[2][1] + r[1][2]), 0.5f * s};
}

// This is the conjugate with all signs flipped, which is the same rotation. Combining a quaternion
// with its own inverse therefore gives w = -1 rather than 1, which quatToAxisAngle also reads as
// no turn.
SQuat quatInvert(const SQuat& q) {
    return SQuat{-q.w, q.x, q.y, q.z};
}

SQuat& quatNormalize(SQuat& q) {
    const float squared = quatDot(q, q);
    if (squared <= 0.0f) {
        return q;
    }
    const float k = 1.0f / std::sqrt(squared);
    q = SQuat{q.w * k, q.x * k, q.y * k, q.z * k};
    return q;
}

SQuat quatRotationX(const float a) {
    return SQuat{std::cos(0.5f * a), std::sin(0.5f * a), 0.0f, 0.0f};
}

SQuat quatRotationY(const float a) {
    return SQuat{std::cos(0.5f * a), 0.0f, std::sin(0.5f * a), 0.0f};
}

SQuat quatRotationZ(const float a) {
    return SQuat{std::cos(0.5f * a), 0.0f, 0.0f, std::sin(0.5f * a)};
}

SQuat quatFromAxisAngle(const float a, const CVector& n) {
    const float s = std::sin(0.5f * a);
    return SQuat{std::cos(0.5f * a), s * n.x, s * n.y, s * n.z};
}

void quatToAxisAngle(const SQuat& q, float* const angleOut, CVector* const axisOut) {
    if (angleOut != nullptr) {
        float angle = 0.0f;
        // Expects a unit quaternion. Rounding can push w just past 1, where acos has no result, so
        // such values count as no turn.
        if (q.w > -1.0f && q.w < 1.0f) {
            angle = 2.0f * std::acos(q.w);
            if (angle > kPi) {
                angle -= kTwoPi;
            }
        }
        *angleOut = angle;
    }
    if (axisOut != nullptr) {
        const float k = 1.0f - q.w * q.w;
        // 1 - w² is the squared sine of the half angle. Without a turn there is no axis to
        // recover, and the zero vector is returned.
        if (k <= 0.0f) {
            axisOut->zero();
        } else {
            const float inv = 1.0f / std::sqrt(k);
            axisOut->set(q.x * inv, q.y * inv, q.z * inv);
        }
    }
}

SQuat& quatTurnToward(SQuat& current, const SQuat& target, const float maxAngle) {
    // The turn that, applied after current, gives target. Because quatInvert negates w, a target
    // 90 degrees about +Z from identity has w = -0.707 here, read as 270 and wrapped to -90
    // degrees about -Z, the same turn.
    const SQuat difference = quatMultiply(quatInvert(current), target);
    float angle = 0.0f;
    CVector axis = {0.0f, 0.0f, 1.0f};
    quatToAxisAngle(difference, &angle, &axis);
    if (angle > kPi) {
        angle -= kTwoPi;
    }
    if (std::isfinite(angle) && std::fabs(angle) > 0.0f && axis.length() > 0.0f) {
        // The angle can have either sign, so both ends are clamped; maxAngle must not be negative.
        // The sign stays paired with the axis, which keeps the direction of the turn.
        angle = angle < -maxAngle ? -maxAngle : (angle > maxAngle ? maxAngle : angle);
        current = quatMultiply(current, quatFromAxisAngle(angle, axis));
    }
    return quatNormalize(current);
}

SQuat quatFromVectors(const CVector& u, const CVector& v) {
    float d = u.x * v.x + u.y * v.y + u.z * v.z;
    // Rounding can take the product of unit vectors just outside -1..1, and below -1 the root for
    // w would fail.
    d = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
    // The squared cosine of the half angle, so no trigonometric call is needed.
    const float c = (d + 1.0f) * 0.5f;
    const float w = std::sqrt(c);
    const auto crossWith = [&u](const float x, const float y, const float z) {
        return CVector{u.y * z - u.z * y, u.z * x - u.x * z, u.x * y - u.y * x};
    };
    CVector a = crossWith(v.x, v.y, v.z);
    if (w >= kMinArcW) {
        // The length of u x v is 2 sin(h) cos(h) for half angle h, so 0.5 / w scales it to sin(h).
        // Perpendicular vectors give w = 0.707 and a vector part of length 0.707.
        const float k = 0.5f / w;
        return SQuat{w, k * a.x, k * a.y, k * a.z};
    }
    // Nearly opposite: the axis comes from u and a fixed axis when u x v vanishes.
    float length = a.length();
    if (length < 1e-6f) {
        // The Y axis fails when u lies along it, hence the second try with X. For u = (0, 1, 0)
        // and v = (0, -1, 0) this ends in (0, 0, 0, -1), a half turn about Z.
        a = crossWith(0.0f, 1.0f, 0.0f);
        length = a.length();
        if (length < 0.01f) {
            a = crossWith(1.0f, 0.0f, 0.0f);
            length = a.length();
        }
    }
    // The axis is scaled by its measured length to the sine of the half angle, since w is too
    // small to divide by.
    const float k = std::sqrt(1.0f - c) / length;
    return SQuat{w, k * a.x, k * a.y, k * a.z};
}

// The three half-angle quaternions multiplied out by hand; changing the rotation order means
// deriving all four terms again.
SQuat quatFromAngles(const CVector& angles) {
    float sx, cx, sy, cy, sz, cz;
    sinCos(sx, cx, 0.5f * angles.x);
    sinCos(sy, cy, 0.5f * angles.y);
    sinCos(sz, cz, 0.5f * angles.z);
    return SQuat{cz * cx * cy + sz * sx * sy, sx * cz * cy + sy * cx * sz, sy * cz * cx - sx * cy * sz,
                 sz * cx * cy - sy * cz * sx};
}

SQuat quatFromAnglesInverse(const CVector& angles) {
    const SQuat q = quatFromAngles(angles);
    return SQuat{q.w, -q.x, -q.y, -q.z};
}

CVector& quatToAngles(CVector& out, const SQuat& q) {
    // For a unit quaternion this is the sine of the pitch at full size. The remaining terms are
    // half the matching matrix entries, which does not alter the ratio within a pair.
    const float s = 2.0f * (q.w * q.x - q.y * q.z);
    const float poleYawS = q.w * q.y - q.x * q.z;
    const float poleYawC = 0.5f - q.y * q.y - q.z * q.z;
    return anglesFromRotationTerms(out, s, q.w * q.y + q.x * q.z, 0.5f - q.x * q.x - q.y * q.y, q.x * q.y + q.w * q.z,
                              0.5f - q.x * q.x - q.z * q.z, poleYawS, poleYawC);
}

CVector& quatToAnglesInverse(CVector& out, const SQuat& q) {
    return quatToAngles(out, SQuat{q.w, -q.x, -q.y, -q.z});
}

SQuat quatSlerp(const SQuat& a, const SQuat& b, const float t) {
    if (t <= 0.0f) {
        return a;
    }
    if (t >= 1.0f) {
        return b;
    }
    SQuat end = b;
    float d = quatDot(a, b);
    // q and -q are the same rotation, but blending toward the one with a negative product would go
    // the long way round.
    if (d < 0.0f) {
        end = SQuat{-b.w, -b.x, -b.y, -b.z};
        d = -d;
    }
    float k0 = 1.0f - t;
    float k1 = t;
    // For nearly equal inputs e approaches zero, and a product rounded above 1 would have no root,
    // so the linear weights stay. The limit is a turn of about half a degree. With d = 0 and t =
    // 0.5 both weights are 0.707.
    if (d <= kSlerpLinearLimit) {
        const float e = std::sqrt(1.0f - d * d);
        const float omega = std::atan2(e, d);
        k0 = std::sin((1.0f - t) * omega) / e;
        k1 = std::sin(t * omega) / e;
    }
    return SQuat{k0 * a.w + k1 * end.w, k0 * a.x + k1 * end.x, k0 * a.y + k1 * end.y, k0 * a.z + k1 * end.z};
}
