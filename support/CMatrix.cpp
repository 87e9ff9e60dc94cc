// 3x3 rotations: angles and inversion.
#include "support/CMatrix.h"

#include "support/angles.h"
#include "support/fatal.h"

#include <bit>
#include <cstdint>

namespace {

// Angles are recovered from single terms of the product that setAngles builds: the pitch from one
// sine, yaw and roll from atan2 of pairs. getAngles picks the elements and anglesFromRotationTerms
// does the arithmetic. Inversion divides the cofactors by the determinant, so it is not limited to
// rotations.
constexpr float kPoleLimit = 0.99999f;
constexpr float kMinPitchCosine = 1e-7f;
constexpr float kValidLimit = 1.01f;

}  // namespace

CVector& anglesFromRotationTerms(CVector& out, const float s, const float yawS, const float yawC, const float rollS,
                                 const float rollC, const float poleYawS, const float poleYawC) {
    // Near the poles yaw and roll turn about the same axis, so the yaw takes both and the roll
    // becomes 0. The limit snaps pitches within about 0.26 degrees of a pole, and keeps a sine
    // rounded above 1 away from asin.
    if (s < -kPoleLimit) {
        return out.set(-kHalfPi, std::atan2(poleYawS, poleYawC), 0.0f);
    }
    if (s > kPoleLimit) {
        return out.set(kHalfPi, std::atan2(poleYawS, poleYawC), 0.0f);
    }
    const float pitch = std::asin(s);
    if (std::sqrt(1.0f - s * s) > kMinPitchCosine) {
        return out.set(pitch, std::atan2(yawS, yawC), std::atan2(rollS, rollC));
    }
    return out.set(pitch, std::atan2(poleYawS, poleYawC), 0.0f);
}

CVector& CMatrix::getAngles(CVector& out) const {
    // m[2] and m[8] share the factor cos(pitch), as do m[3] and m[4]; it is positive between the
    // poles and cancels in atan2.
    return anglesFromRotationTerms(out, -m[5], m[2], m[8], m[3], m[4], -m[6], m[0]);
}

void CMatrix::invert() {
    const float c00 = m[4] * m[8] - m[5] * m[7];
    const float c01 = m[3] * m[8] - m[5] * m[6];
    const float c02 = m[3] * m[7] - m[4] * m[6];
    const float det = m[0] * c00 - m[1] * c01 + m[2] * c02;
    if (det == 0.0f) {
        FATAL_ERROR("CMatrix::invert - Singular matrix");
    }
    const float k = 1.0f / det;
    // The copy is needed because elements are overwritten while later ones still read the old
    // values.
    const CMatrix a = *this;
    m[0] = c00 * k;
    m[1] = (a.m[2] * a.m[7] - a.m[1] * a.m[8]) * k;
    m[2] = (a.m[1] * a.m[5] - a.m[2] * a.m[4]) * k;
    m[3] = -c01 * k;
    m[4] = (a.m[0] * a.m[8] - a.m[2] * a.m[6]) * k;
    m[5] = (a.m[2] * a.m[3] - a.m[0] * a.m[5]) * k;
    m[6] = c02 * k;
    m[7] = (a.m[1] * a.m[6] - a.m[0] * a.m[7]) * k;
    m[8] = (a.m[0] * a.m[4] - a.m[1] * a.m[3]) * k;
}

bool CMatrix::isInvalid() const {
    // As integers, the bits of every float above 1.01 (+infinity and positive NaNs too) are
    // greater; negative floats have negative bits and fall to the float comparison.
    const int32_t limitBits = std::bit_cast<int32_t>(kValidLimit);
    bool invalid = false;
    for (const float e : m) {
        if (std::bit_cast<int32_t>(e) > limitBits) {
            invalid = true;
        } else if (!(e >= -kValidLimit)) {
            // The negated test also leads here for a NaN with its sign bit set, since comparing a
            // NaN yields false.
            invalid = true;
        }
    }
    return invalid;
}
