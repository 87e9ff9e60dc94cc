// The point a soldier heads for by his goal, and his victim's aim point.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/actorType.h"
#include "core/anim/skeleton.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/props/weapon.h"
#include "support/random.h"

namespace {

// Evading in the flying stance searches these cells instead of the mask taken from the path
// request.
constexpr int32_t kFlyingCells = 8;
// How near the victim must be for an area search to head straight for him. The wandering points
// themselves are picked 5 to 60 units away, whatever this radius.
constexpr float kSearchAreaRadius = 30.0f;
constexpr float kMutantSearchAreaRadius = 15.0f;
constexpr float kBoxLift = 0.4f;

CVector raised(const CVector& point, const float by) {
    return CVector{point.x, point.y + by, point.z};
}

}  // namespace

// Falls back in steps: his own position without a victim, the victim's spine bone when the model
// has one, otherwise a point 5 units above the victim's position.
CVector CSoldier::victimAimPoint() const {
    const CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return position;
    }
    const CSkeleton* const skeleton = victim->hasModel() ? victim->motion.getSkeletonPtr() : nullptr;
    const int32_t bone = skeleton != nullptr ? skeleton->findBone("Bip01 Spine", 0) : -1;
    // The index comes from the skeleton by name but is used on the motion, so it must also fit the
    // motion's bone count.
    if (bone >= 0 && bone < victim->motion.boneCount) {
        return const_cast<CCharacter*>(victim)->getBoneWorldPos(bone);
    }
    return raised(victim->position, 5.0f);
}

// Fills out and returns a reference to it. The stalker's chase goes before holding a place, and
// holding goes before the goal, so a later rule counts only when the earlier ones do not apply.
CVector& CSoldier::chooseDestination(CVector& out, const float) {
    // The stalker goes for the heroine while its stalk time runs.
    if (stalkerDropTimer > 0.0f && soldierType == kTypeStalker) {
        return stalkerDestination(out);
    }
    // Holding a place.
    if ((holdPosFlag != 0 && goal != kGoalReturnToPost && goal != kGoalFlee && goal != kGoalRetreat) ||
        holdingHeavyGun != 0) {
        // Each call while he holds rolls a new time, so the timer carries a fresh 30 to 60 and not
        // what was left of it.
        ambushTimer = randomFloat(30.0f, 60.0f);
        out = position;
        return out;
    }
    // The goal handlers rely on this copy: one that returns out untouched keeps him on his present
    // way.
    out = destination;
    return destinationForGoal(out);
}

bool CSoldier::reachedDestination() {
    return isAtDestination(arrivalTolerance(), 3.0f);
}

// Writes found even when it fails, so callers put another point in out after a false. Only a
// success stores his present position in dangerPoint, which kGoalUnEvading later uses as the way
// back.
bool CSoldier::pointAway(const int32_t kind, const float nearest, const float farthest, const int32_t cells,
                         CVector& found) {
    found = choosePatrolPoint(kind, "CSoldier", nearest, farthest, cells);
    if (!isSetPoint(found)) {
        return false;
    }
    dangerPoint = position;
    return true;
}

// Being hit or seeing her sets the stalk timer to zero, so the next call of chooseDestination goes
// by holding or goal again. Until he sees her he stays where he is and only turns toward her.
CVector& CSoldier::stalkerDestination(CVector& out) {
    if (recentlyHit != 0) {
        stalkerDropTimer = 0.0f;
    }
    CCharacter* const her = gNumHeroes > 0 ? castActor<CCharacter>(gHeroes[0]) : nullptr;
    victimInfo.victim = her;
    victimInfo.sightState = 0;
    out = position;
    if (her != nullptr) {
        if (canSee(her, 360.0f)) {
            victimInfo.sightState = 1;
            stalkerDropTimer = 0.0f;
            out = her->position;
        } else {
            turnTowardPoint(&her->position);
        }
    }
    return out;
}

// Expects out to hold the present destination. A case that changes the goal still returns a point
// for this call; the new goal's own case is first used on the next one.
CVector& CSoldier::destinationForGoal(CVector& out) {
    const int32_t mask = pathRequest.getCellMask();
    switch (goal) {
        case kGoalSearch:
            return searchDestination(out);
        case kGoalRetreat:
            // A retreat point is kept as long as destination is set, even after he arrives.
            // Fleeing differs: it also picks a new point on arrival.
            if (!isSetPoint(destination)) {
                // The wider second search runs only when the first finds nothing; when both fail
                // he stays put.
                if (!pointAway(2, 5.0f, 300.0f, mask, out) && !pointAway(0, 30.0f, 400.0f, mask, out)) {
                    out = position;
                }
            }
            return out;
        case kGoalRelaxed:
        case kGoalAttackExplosive:
        case kGoalPickupWeapon:
        case kGoalAmbushing:
        case kGoalDrawingKnife:
        case kGoalSheathingKnife:
            out = position;
            return out;
        case kGoalPatrol:
            if (reachedDestination() || !isSetPoint(destination)) {
                out = nextPatrolPoint();
                if (!isSetPoint(out)) {
                    out = position;
                }
            }
            return out;
        case kGoalSearchArea:
            return searchAreaDestination(out);
        case kGoalChase:
        case kGoalAttack:
            return chaseDestination(out);
        case kGoalFallBack:
            out = rememberedPoint;
            return out;
        case kGoalEvading:
            return evadeDestination(out);
        case kGoalFlee:
            if (reachedDestination() || !isSetPoint(destination)) {
                if (!pointAway(2, 5.0f, 300.0f, mask, out) && !pointAway(0, 30.0f, 400.0f, mask, out)) {
                    // Nowhere to run: he dies where he stands.
                    hitPoints = 0.0f;
                    dieOfWounds();
                    out = position;
                }
            }
            return out;
        case kGoalPanic:
            if (cowering != 0) {
                // Morale recovers by this amount on every call while he cowers, so the rate
                // depends on how often a destination is asked for.
                recoverMorale(0.075f);
                out = position;
            } else {
                // Worked out from his present position each time, so the point stays 2 units ahead
                // of him along negative z and he does not arrive at it.
                out = CVector{position.x, position.y, position.z - 2.0f};
            }
            return out;
        case kGoalUnEvading:
            out = dangerPoint;
            return out;
        case kGoalFindWeapon:
            if (targetObject != nullptr) {
                // The box is in the object's own space, so the centre in x and y, lifted a little
                // from the lowest z, has to go through localToWorld before he can walk to it.
                const CBoundingBox3D& box = targetObject->box;
                const CVector base = {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                                      box.min.z + kBoxLift};
                targetObject->localToWorld(out, base);
            } else {
                out = position;
            }
            return out;
        case kGoalComeToAssistance:
            if (fallCounted != 0) {
                out = fallenAlly != nullptr ? fallenAlly->position : position;
            } else {
                out = alertInfo.point;
            }
            return out;
        case kGoalReturnToPost:
            out = ourPost != nullptr ? ourPost->position : position;
            return out;
        case kGoalTakeCover:
            // With no cover in reach he relaxes, and the evade timer is set to 4 to 6.
            if (!isSetPoint(destination) && !pointAway(0, 5.0f, 30.0f, mask, out)) {
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                goal = kGoalRelaxed;
                out = position;
            }
            return out;
        default:
            return out;
    }
}

// Goes for a single target first, and turns to searching the area once the target has no way to
// it, or is reached with searchTimer run out.
CVector& CSoldier::searchDestination(CVector& out) {
    const CCharacter* const victim = victimInfo.victim;
    CVector target;
    if (alertInfo.heardState == 2 || victimInfo.sightState == 2) {
        if (!isSetPoint(victimInfo.lastKnownPosition)) {
            target = position;
        } else if (victim != nullptr && searchTimer > 0.0f) {
            // While searchTimer runs he is led to where the victim really is; afterwards only to
            // the last known position.
            target = victim->position;
        } else {
            target = victimInfo.lastKnownPosition;
        }
    } else {
        target = alertInfo.point;
    }
    pathRequest.start = position;
    pathRequest.destination = target;
    if (pathRequest.getNextWaypoint() >= 0) {
        // Stored before reachedDestination, which takes no point of its own.
        destination = target;
        if (!reachedDestination() || searchTimer > 0.0f) {
            out = target;
            return out;
        }
    }
    // One roll serves all three timers. searchAreaStart keeps the full length, so that
    // searchAreaDestination can tell when half of it has passed.
    const float search = randomFloat(30.0f, 60.0f);
    searchAreaTimer = search;
    searchAreaStart = search;
    alertTimer = search;
    clearRecentPoints();
    goal = kGoalSearchArea;
    return out;
}

CVector& CSoldier::searchAreaDestination(CVector& out) {
    const CCharacter* const victim = victimInfo.victim;
    // When the time is up he forgets the victim altogether, not just the search.
    if (!(searchAreaTimer > 0.0f)) {
        victimInfo.sightState = 0;
        victimInfo.victim = nullptr;
        goal = kGoalRelaxed;
        out = position;
        return out;
    }
    if (isSetPoint(destination) && !reachedDestination()) {
        return out;
    }
    const float radius = soldierType == kTypeDiseased ? kMutantSearchAreaRadius : kSearchAreaRadius;
    // Only in the second half of the search does he home in on a near victim. With a start of 40
    // this begins when the timer is down to 20.
    if (victim != nullptr && searchAreaStart * 0.5f >= searchAreaTimer &&
        (victim->position - position).length() <= radius) {
        out = victim->position;
    } else if (!pointAway(0, 5.0f, 60.0f, pathRequest.getCellMask(), out)) {
        out = position;
    }
    return out;
}

// Without a victim the distance is taken as 1e20, so he counts as out of range and out keeps the
// destination it came with.
CVector& CSoldier::chaseDestination(CVector& out) {
    const CCharacter* const victim = victimInfo.victim;
    const bool flying = stance == kStanceFlying;
    const float d = victim != nullptr ? victimInfo.distance : 1e20f;
    updateAttackRange();
    if (getHeldWeapon(this) != nullptr) {
        // This halves the member itself, not a copy, so it must follow updateAttackRange, and
        // later readers see the halved range.
        attackRange *= 0.5f;
    }
    if (coverTimer > 0.0f || countAlliesOnVictim(3)) {
        out = position;
    } else if (d > attackRange) {
        if (flying) {
            if (victim != nullptr) {
                out = raised(victimAimPoint(), 5.0f);
            }
        } else if (victim != nullptr) {
            out = victim->position;
        }
    } else if (flying) {
        out = victimAimPoint();
    } else if (soldierType == kTypeJetpack && victim != nullptr && victim->position.y - position.y > 10.0f) {
        // A victim at height 25 above a soldier at 12 is 13 higher, more than 10, so he heads for
        // height 30.
        out = raised(victim->position, 5.0f);
    } else {
        out = position;
    }
    return out;
}

CVector& CSoldier::evadeDestination(CVector& out) {
    const bool flying = stance == kStanceFlying;
    const int32_t mask = pathRequest.getCellMask();
    // The dodge is tried on every call, before a point already chosen is considered.
    if (dodge() || whoIsControllingMe != nullptr) {
        out = position;
        return out;
    }
    if (isSetPoint(destination)) {
        return out;
    }
    if (!(flying ? pointAway(1, 30.0f, 120.0f, kFlyingCells, out) : pointAway(1, 5.0f, 30.0f, mask, out))) {
        wantToEvadeTimer = randomFloat(4.0f, 6.0f);
        goal = kGoalRelaxed;
        out = position;
    }
    return out;
}
