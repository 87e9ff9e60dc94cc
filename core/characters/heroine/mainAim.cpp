// The heroine's aim limits: the angle box a hand may aim through and the test of a point against it;
// the choice of each gun hand's target, the arm's aim toward it and the nearest hostile character.
#include "core/actors/actorType.h"
#include "core/actors/actorTypeHashes.h"
#include "core/characters/gun.h"
#include "core/characters/layerAction.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <algorithm>
#include <cmath>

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

// Farther than any listed candidate.
constexpr float kNoTargetDistance = 99980000.0f;
// The aim-point choice: at this squared distance and beyond the nearest share of the points counts.
constexpr float kAimPointFarSq = 2500.0f;
constexpr float kAimPointMinShare = 0.2f;
// The two rocket launchers aim at the corner of their target's box, except at a mech.
constexpr int32_t kRocketLauncherTypes[] = {11, 32};
// Free aim: this far ahead of the bone, the look pitch held within a quarter turn.
constexpr float kFreeAimReach = 40.0f;
constexpr float kFreeAimPitchLimit = kPi / 4.0f;
constexpr int32_t kZoomViewMode = 2;
// The heavy weapons' carry type: they keep their aim while she strafes.
constexpr int32_t kCarryTypeHeavy = 4;
constexpr float kHostileRadius = 60.0f;
constexpr float kHostileRangeSq = 3600.0f;

// The list may still name an actor destroyed, pooled or removed since it was built.
bool isUsableTarget(const CBraskActor* const actor) {
    return actor != nullptr && isLiveActor(actor) && actor->createStatus == CREATE_LIVE;
}

bool isCharacterClass(const CBraskActor* const actor) {
    return isActorOfType(actor, CCharacter::actorType.hash);
}

bool isRocketLauncher(const CGun* const gun) {
    return gun != nullptr && std::find(std::begin(kRocketLauncherTypes), std::end(kRocketLauncherTypes), gun->gunType) !=
                                 std::end(kRocketLauncherTypes);
}

// Room for the characters around her, so that a query allocates nothing.
CBraskActor* gHostileCandidates[kTargetListSize];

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

void CMainCharacter::chooseHandTargets() {
    SWeaponHand* const hands[2] = {&leftWeaponHand, &rightWeaponHand};
    CBoundingBox3D limits[2];
    CBraskActor* best[2] = {nullptr, nullptr};
    float bestDistance[2] = {kNoTargetDistance, kNoTargetDistance};
    for (int32_t i = 0; i < 2; ++i) {
        hands[i]->target = nullptr;
        hands[i]->aimMode = 0;
        getAimLimits(*hands[i], 2, limits[i], 0.0f);
    }
    const int32_t count = std::clamp(targetCount, 0, kTargetListSize);
    for (int32_t e = 0; e < count; ++e) {
        const STargetEntry& entry = targetList[e];
        if (entry.visible == 0 || !isUsableTarget(entry.actor)) {
            continue;
        }
        for (int32_t i = 0; i < 2; ++i) {
            if (entry.distanceSq < bestDistance[i] &&
                !isOutsideAimLimits(kAimRangeSq, entry.actor->worldCenter, limits[i])) {
                best[i] = entry.actor;
                bestDistance[i] = entry.distanceSq;
            }
        }
    }
    // A hand without its own candidate takes the other hand's (mode 2); strafing toward the hand's
    // side holds it out sideways (mode 3).
    for (int32_t i = 0; i < 2; ++i) {
        SWeaponHand& hand = *hands[i];
        CWeapon* const weapon = castActor<CWeapon>(handItem(hand.carryHand));
        if (weapon == nullptr) {
            continue;
        }
        if (best[i] != nullptr) {
            hand.target = best[i];
            hand.aimMode = 1;
        } else if (best[1 - i] != nullptr) {
            hand.target = best[1 - i];
            hand.aimMode = 2;
        }
        const bool strafesToward =
            i == 0 ? controls.strafe < 0.0f : controls.strafe > 0.0f && weapon->getCarryType() != kCarryTypeHeavy;
        if (strafesToward) {
            hand.aimMode = 3;
        }
    }
}

void CMainCharacter::aimWeaponHand(SQuat& out, const int32_t bone, SWeaponHand& hand) {
    setIdentityQuat(out);
    CWeapon* const weapon = castActor<CWeapon>(handItem(hand.carryHand));
    if (weapon == nullptr) {
        return;
    }
    // A target that has gone since the hands chose is forgotten: she aims freely instead.
    if (hand.target != nullptr && !isUsableTarget(hand.target)) {
        hand.target = nullptr;
    }
    CBraskActor* const target = hand.target;
    if (target != nullptr) {
        const CVector centre = target->worldCenter;
        const CVector toCentre = centre - position;
        const float distanceSq = dot(toCentre, toCentre);
        // fmin and fmax drop a distance that is not a number: it counts as touching her.
        float f = 1.0f - std::fmin(std::fmax(distanceSq, 0.0f), kAimPointFarSq) / kAimPointFarSq;
        hand.aimPoint = centre;
        const CGun* const rightGun = castActor<CGun>(handItem(rightWeaponHand.carryHand));
        if (isRocketLauncher(rightGun) && !isActorOfType(target, kMechHash)) {
            target->localToWorld(hand.aimPoint, target->box.min);
        } else {
            CVector points[kMaxTargetPoints];
            const int32_t n = std::min(target->getTargetPoints(points), kMaxTargetPoints);
            if (n >= 1) {
                f = std::clamp(f, kAimPointMinShare, 1.0f);
                // The nearer the target, the later the point in its list.
                int32_t c = 0;
                while (c < n - 1 && static_cast<float>(c + 1) / static_cast<float>(n) < f) {
                    ++c;
                }
                target->localToWorld(hand.aimPoint, points[c]);
            }
        }
        out = aimBoneAtPoint(bone, weapon, hand.aimPoint);
        return;
    }
    const int32_t from = currentViewMode() == kZoomViewMode ? bodyBones[kBodyHead] : bone;
    CVector origin = {0.0f, 0.0f, 0.0f};
    if (hasModel() && from >= 0 && from < motion.boneCount) {
        motion.getBoneAbsolutePosition(origin, from);
    }
    const float pitch = std::clamp(viewPitch, -kFreeAimPitchLimit, kFreeAimPitchLimit);
    SXform turn;
    transformFromAngles(turn, CVector{0.0f, 0.0f, 0.0f}, CVector{pitch, 0.0f, 0.0f});
    CVector ahead;
    rotateVector(turn, ahead, CVector{0.0f, 0.0f, kFreeAimReach});
    localToWorld(hand.aimPoint, origin + ahead);
    hand.aimMode = 1;
    out = aimBoneAtPoint(bone, weapon, hand.aimPoint);
}

bool CMainCharacter::aimTargetBefore(const STargetEntry& a, const STargetEntry& b) {
    if (a.kind != b.kind) {
        return a.kind > b.kind;
    }
    return a.distanceSq < b.distanceSq;
}

CBraskActor* CMainCharacter::getCurrentAimTarget() {
    for (const SWeaponHand* const hand : {&rightWeaponHand, &leftWeaponHand}) {
        if (isPresentActor(hand->target)) {
            return hand->target;
        }
    }
    return nullptr;
}

CCharacter* CMainCharacter::findNearestHostile() {
    if (gSet == nullptr) {
        return nullptr;
    }
    const int32_t count =
        gSet->findActorsInSphere(position, kHostileRadius, gHostileCandidates, kTargetListSize, isCharacterClass);
    CCharacter* nearest = nullptr;
    float nearestDistance = kHostileRangeSq;
    for (int32_t i = 0; i < count; ++i) {
        CCharacter* const other = castActor<CCharacter>(gHostileCandidates[i]);
        if (other == nullptr || other == this || other->deathState() != 0 || other->dispositionToward(this) >= 0) {
            continue;
        }
        const CVector offset = other->position - position;
        const float distanceSq = dot(offset, offset);
        if (distanceSq < nearestDistance) {
            nearest = other;
            nearestDistance = distanceSq;
        }
    }
    return nearest;
}
