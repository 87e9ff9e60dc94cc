// Whether a soldier throws a grenade, and the check of its arc.
#include "core/creatures/soldier/soldier.h"

#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/effects/grenade.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <cmath>

namespace {

// Decides whether a soldier throws a grenade and, if so, sets the throw up. decideGrenadeThrow
// goes from plain refusals (hand, stock, stance, gun, cooldown) to range, allies and a random
// roll, and calls checkGrenadeArc last. That check solves a launch velocity, leaves it in
// grenadeVelocity and traces the arc through the set. Only after it succeeds is the throw button
// pressed and the soldier sent to cover. Both methods need a victim in victimInfo.
constexpr float kFarthestThrow = 60.0f;
constexpr float kNearestThrow = 15.0f;
constexpr float kTargetJitter = 1.5f;
constexpr float kMinThrowSpeed = 2.0f;
constexpr float kMaxThrowSpeed = 30.0f;
constexpr float kMinFlightTime = 1.0f;
constexpr float kMaxFlightTime = 4.0f;
constexpr float kMaxThrowPitch = 1.3962634f;
// Squared: a blocked arc still serves when it stops within 2 of the target, but not within 10
// of the thrower.
constexpr float kShortOfTargetSq = 4.0f;
constexpr float kNearThrowerSq = 100.0f;
constexpr int32_t kAlliesNearVictim = 7;

bool warnsWithGasMaskLine(const int32_t type) {
    return type == 3 || type == 9 || type == 2 || type == 6;
}

}  // namespace

bool CSoldier::decideGrenadeThrow(float bias, const bool force) {
    const bool controlled = whoIsControllingMe != nullptr;
    if (!hasPart(kPartLHand)) {
        return false;
    }
    // A controlled soldier who still has his pouch may throw with a count of zero.
    if (grenadeCount < 1 && !(controlled && hasPart(kPartGrenadePouch))) {
        return false;
    }
    // A slot of -1 passes, so this refuses only a soldier whose pouch slot is filled but whose
    // pouch is gone.
    if (soldierParts[kPartGrenadePouch] != -1 && !hasPart(kPartGrenadePouch) && !force) {
        return false;
    }
    if (stance != 2) {
        return false;
    }
    const CGun* const gun = heldGun();
    if (gun != nullptr && CGun::isExplosiveType(gun->gunType)) {
        return false;
    }
    if (grenadeCooldown > 0.0f && !force) {
        return false;
    }
    // Set before the victim, range, roll and arc tests, so a failed try also costs a new wait.
    grenadeCooldown = controlled && aggression > 1.0f ? 0.0f : randomFloat(2.0f, 5.0f);

    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return false;
    }
    const float range = (victim->position - position).length();
    if (!(range <= kFarthestThrow)) {
        return false;
    }
    if (range < kNearestThrow && soldierType != kTypeDiseased) {
        return false;
    }
    if (!controlled && !force && soldierType != kTypeDiseased && checkAllies(kAlliesNearVictim, "CSoldier") != 0) {
        return false;
    }
    // With aggression 0.25 the roll stays within 0 to 0.75, so a bias of 0.2 can never lift it
    // above 1.
    const float roll = randomFloat(0.0f, aggression + 0.5f);
    if (aggression >= 1.0f && controlled) {
        bias = 1.0f;
    }
    // A roll that is not a number never passes.
    if (!(roll + bias > 1.0f) && !force) {
        return false;
    }
    // Even a forced throw must pass here, since force skips the roll but not the arc.
    if (!checkGrenadeArc()) {
        return false;
    }

    buttonStatePress(controls.buttons[kButtonThrow]);
    if (goal == kGoalAttackExplosive) {
        explosiveThrowPending = 1;
    }
    dangerPoint = victim->position;
    destination = nonePoint();
    if (soldierType != kTypeDiseased && !controlled) {
        checkAllies(kAllyPurposeTakeCover, "CSoldier");
        gSound.killSfx(voiceHandle);
        voiceHandle = playSound(warnsWithGasMaskLine(soldierType) ? "soldier-ggrenade-?.wav @ 3"
                                                                  : "soldier-grenade-?.wav @ 3");
    }
    goal = kGoalTakeCover;
    coverTimer = randomFloat(5.0f, 6.0f);
    return true;
}

// Solves and traces one throw. grenadeVelocity is overwritten as soon as a launch is found, even
// when the trace then refuses the arc.
bool CSoldier::checkGrenadeArc() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr || gSet == nullptr) {
        return false;
    }
    CVector start;
    localToWorld(start, grenadeReleasePoint);
    // When attacking an explosive the aim is the last known position, although the range test used
    // the current one.
    CVector target = goal == kGoalAttackExplosive ? victimInfo.lastKnownPosition : victim->position;
    target.x += randomFloat(-kTargetJitter, kTargetJitter);
    target.z += randomFloat(-kTargetJitter, kTargetJitter);
    // No arc comes down without gravity pulling it down.
    const float gravity = gGame != nullptr ? gGame->gravity : 0.0f;
    if (!(gravity > 0.0f) || !std::isfinite(gravity) || !isFinite(start) || !isFinite(target)) {
        return false;
    }
    CVector launch;
    float flightTime = 0.0f;
    if (!solveBallisticAim(target - start, kMinThrowSpeed, kMaxThrowSpeed, kMinFlightTime, kMaxFlightTime, 0.0f,
                           kMaxThrowPitch, -gravity, &launch, &flightTime) ||
        !isFinite(launch) || !std::isfinite(flightTime)) {
        return false;
    }
    grenadeVelocity = launch;
    CCollisionInfo arc;
    arc.purpose = kPurposeProjectile;
    // The trace stops kArcShortening before the landing, so the last stretch into the target is
    // not tested.
    arc.setArc(start, launch, CVector{0.0f, -gravity, 0.0f}, flightTime - kArcShortening);
    arc.ignoreAllActors();
    if (!gSet->collide(arc) || soldierType == kTypeDiseased) {
        return true;
    }
    // A hit 1.5 from the target (2.25 squared) and 12 from the thrower (144) serves; the same hit
    // only 9 from the thrower (81) does not.
    return distanceSquared(arc.hitPoint, target) <= kShortOfTargetSq &&
           !(distanceSquared(arc.hitPoint, position) < kNearThrowerSq);
}
