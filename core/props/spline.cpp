// Cardinal-spline segments: points, tangents, scalars and angles.
#include "core/props/spline.h"

#include "support/angles.h"

namespace {

// The angle moved by a whole turn when it lies more than half a turn from the reference.
float unwrapAgainst(const float value, const float reference) {
    // One turn at most is added or taken away, so the two angles should start less than a turn and
    // a half apart. With reference 3.0, the value -3.0 becomes about 3.28.
    if (value < reference - kPi) {
        return value + kTwoPi;
    }
    if (value > reference + kPi) {
        return value - kTwoPi;
    }
    return value;
}

}  // namespace

void SSplineBasis::set(const float u, const float tension) {
    // At u = 0 the position weights are 0, 1, 0, 0 and at u = 1 they are 0, 0, 1, 0. They sum to
    // one for any u; with tension 0 the middle gives -0.0625, 0.5625, 0.5625, -0.0625.
    const float s = (1.0f - tension) * 0.5f;
    const float u2 = u * u;
    const float u3 = u2 * u;
    pos[0] = -s * u3 + 2.0f * s * u2 - s * u;
    pos[1] = (2.0f - s) * u3 + (s - 3.0f) * u2 + 1.0f;
    pos[2] = (s - 2.0f) * u3 + (3.0f - 2.0f * s) * u2 + s * u;
    pos[3] = s * u3 - s * u2;
    // The derivative is s * (p2 - p0) at the start and s * (p3 - p1) at the end, so neighbouring
    // segments with the same tension meet with equal tangents.
    deriv[0] = -3.0f * s * u2 + 4.0f * s * u - s;
    deriv[1] = 3.0f * (2.0f - s) * u2 + 2.0f * (s - 3.0f) * u;
    deriv[2] = 3.0f * (s - 2.0f) * u2 + 2.0f * (3.0f - 2.0f * s) * u + s;
    deriv[3] = 3.0f * s * u2 - 2.0f * s * u;
}

CVector& SSplineBasis::point(CVector& out, const CVector& p0, const CVector& p1, const CVector& p2,
                             const CVector& p3) const {
    // The weights come from the last call of set, which must come first.
    return out.set(pos[0] * p0.x + pos[1] * p1.x + pos[2] * p2.x + pos[3] * p3.x,
                   pos[0] * p0.y + pos[1] * p1.y + pos[2] * p2.y + pos[3] * p3.y,
                   pos[0] * p0.z + pos[1] * p1.z + pos[2] * p2.z + pos[3] * p3.z);
}

CVector& SSplineBasis::tangent(CVector& out, const CVector& p0, const CVector& p1, const CVector& p2,
                               const CVector& p3) const {
    return out.set(deriv[0] * p0.x + deriv[1] * p1.x + deriv[2] * p2.x + deriv[3] * p3.x,
                   deriv[0] * p0.y + deriv[1] * p1.y + deriv[2] * p2.y + deriv[3] * p3.y,
                   deriv[0] * p0.z + deriv[1] * p1.z + deriv[2] * p2.z + deriv[3] * p3.z);
}

float SSplineBasis::scalar(const float a, const float b, const float c, const float d) const {
    return pos[0] * a + pos[1] * b + pos[2] * c + pos[3] * d;
}

float SSplineBasis::angle(const float a, const float b, const float c, const float d) const {
    const float a2 = unwrapAgainst(a, b);
    const float c2 = unwrapAgainst(c, b);
    // The last angle is unwrapped against the already moved c2, not c. For b = 3.0, c = -3.0 and d
    // = -2.9 this gives 3.28 and 3.38, a continuous run.
    const float d2 = unwrapAgainst(d, c2);
    return scalar(a2, b, c2, d2);
}
