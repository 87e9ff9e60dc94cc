// The heroine's aim limits: the angle box a hand may aim through and the test of a point against it.
#include "core/layerAction.h"
#include "core/mainchar.h"
#include "support/angles.h"
#include "support/fatal.h"

namespace {

// The right arm's two-handed gun actions.
constexpr int32_t kFirstGunAction = 14;
constexpr int32_t kLastGunAction = 19;
// The aim origin sits this far behind her centre.
constexpr float kAimOriginBack = -3.5f;

bool insideBox(const CVector& v, const CBoundingBox3D& box) {
    return v.x >= box.min.x && v.x <= box.max.x && v.y >= box.min.y && v.y <= box.max.y && v.z >= box.min.z &&
           v.z <= box.max.z;
}

}  // namespace

bool CMainCharacter::getAimLimits(const SWeaponHand& hand, const int32_t mode, CBoundingBox3D& out, const float scale) {
    if (hand.side != 1 && hand.side != 2) {
        FATAL_ERROR("CMainCharacter::getAimLimits: bad weapon hand side %d", hand.side);
    }
    const CBoundingBox3D& table = hand.side == 1 ? gArmAngleBoxB : gArmAngleBoxA;
    const float f = 1.0f + scale;
    out.min = {table.min.x * f + viewPitch, table.min.y * f, table.min.z * f};
    out.max = {table.max.x * f + viewPitch, table.max.y * f, table.max.z * f};
    return mode == 2;
}

bool CMainCharacter::isOutsideAimLimits(const float maxDistanceSq, const CVector& point, const CBoundingBox3D& box) {
    CVector local;
    rotation.transformTransposed(local, point - position);
    if (local.z < 0.0f) {
        return true;
    }
    const CVector fromCentre = point - worldCenter;
    const float distanceSq = fromCentre.x * fromCentre.x + fromCentre.y * fromCentre.y + fromCentre.z * fromCentre.z;
    // A point that is not a number is never inside.
    if (!(distanceSq <= maxDistanceSq)) {
        return true;
    }
    CVector back;
    rotation.transform(back, CVector{0.0f, 0.0f, kAimOriginBack});
    const CVector origin = worldCenter + back;
    CVector toPoint;
    rotation.transformTransposed(toPoint, point - origin);
    // Undo the upper body's turn: the root's body turn and the spine's yaw lean.
    const SQuat upperBody = quatMultiply(bodyTurn, spineLean[0]);
    SXform undo;
    quatToTransform(undo, quatInvert(upperBody));
    CVector turned;
    rotateVector(undo, turned, toPoint);

    float gunWeight = 0.0f;
    for (int32_t state = kFirstGunAction; state <= kLastGunAction; ++state) {
        gunWeight += layerStateWeight(rightArmLayer, state);
    }
    CVector angles;
    directionToAngles(angles, turned);
    return !insideBox(angles, gunWeight > 0.0f ? gArmAngleBoxC : box);
}
