// The soldier's steering, attack choice, aim and fire, lead on the victim and jet thrust.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/actorType.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/game/game.h"
#include "core/props/weapon.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <cmath>

namespace {

// A victim at exactly this distance still qualifies: decideAttack compares with <= and tries a
// grenade before the gun.
constexpr float kGrenadeReach = 60.0f;
constexpr float kStrikeReach = 6.0f;
// With all 20 points in use, aimAndFire gives each a slice of 9 degrees of the half circle.
constexpr int32_t kMostAimPoints = 20;
// Room for what any class writes; only the first kMostAimPoints are used.
constexpr int32_t kTargetPointRoom = 64;

// The bearing of the point in the frame of the actor: 0 ahead, positive to the right.
float bearingIn(const CBraskActor& frame, const CVector& point) {
    // The offset is turned into the frame's own axes, where z runs ahead and x to the right.
    // Height plays no part, and the result lies between -pi and pi: local (1, 0, 1) gives 45
    // degrees, and (-1, 0, 0) gives -90. A point with no offset in x or z counts as dead ahead.
    CVector local;
    frame.rotation.transformTransposed(local, point - frame.position);
    return std::atan2(local.x, local.z);
}

// A full load again; an explosive weapon is ready 3 s later.
void reloadWeapon(CWeapon& weapon, float& explosiveReady) {
    weapon.applyWeaponType();
    const CGun* const gun = castActor<CGun>(&weapon);
    if (gun != nullptr && CGun::isExplosiveType(gun->gunType)) {
        explosiveReady = 3.0f;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Steering

void CSoldier::steer(const float dt) {
    // 1. Without the hunting switch only a script victim is chased.
    if (!isHuntingOn() && scriptVictim == nullptr) {
        // Victim and sight state are dropped together, so the attack and facing steps below find
        // nobody to act on.
        victimInfo.sightState = 0;
        victimInfo.victim = nullptr;
        if (goal != kGoalRelaxed && goal != kGoalPatrol && goal != kGoalPanic && goal != kGoalNone &&
            goal <= kGoalReturnToPost) {
            if (hasPatrolPattern()) {
                goal = kGoalPatrol;
            } else {
                // Relaxing at his own position leaves no earlier destination for a later frame to
                // walk to.
                goal = kGoalRelaxed;
                destination = position;
            }
        }
    }

    // 2. A clean block.
    clearControls();
    SButtonState* const buttons = controls.buttons;
    // Read after the hunting step, so a victim dropped there already counts as none here.
    CCharacter* const victim = victimInfo.victim;
    CWeapon* const weapon = getHeldWeapon(this);
    const bool controlled = whoIsControllingMe != nullptr;
    const bool flying = stance == kStanceFlying;
    const auto faceVictim = [&] {
        turnTowardPoint(&victim->position);
        // A turn inside the dead zone is dropped, so he does not twitch around a heading that is
        // already close enough.
        if (controls.turn > -kTurnDeadZone && controls.turn < kTurnDeadZone) {
            controls.turn = 0.0f;
        }
    };

    // 3. Goals that only press.
    if (goal == kGoalRelaxed) {
        // A relaxed soldier turns to his victim while the ambush timer runs, unless he holds a
        // heavy gun, which makes him crouch instead. The return then keeps him from attacking or
        // walking.
        if (ambushTimer > 0.0f && holdingHeavyGun == 0 && victim != nullptr) {
            faceVictim();
        }
        if (holdingHeavyGun != 0) {
            buttonStatePress(buttons[kButtonCrouch]);
        }
        return;
    }
    if (goal == kGoalPickupWeapon) {
        buttonStatePress(buttons[kButtonPickUp]);
        // Fire is released as well, so reaching for a weapon and shooting are not asked for in the
        // same frame.
        buttonStateClear(buttons[kButtonFire]);
        return;
    }
    if (goal == kGoalDrawingKnife || goal == kGoalSheathingKnife) {
        buttonStatePress(buttons[kButtonKnife]);
        return;
    }

    // 4. A throw the grenade decision asked for.
    if (explosiveThrowPending != 0) {
        buttonStatePress(buttons[kButtonThrow]);
        // The flag is spent with the press, so one decision gives one throw; the return keeps
        // attack and path buttons out of that frame.
        explosiveThrowPending = 0;
        return;
    }

    // 5. Nothing to lead.
    if (weapon == nullptr || victim == nullptr) {
        // With the count at zero, predictLead refills its history from where the next victim
        // stands, so old positions cannot produce a false lead.
        historyCount = 0;
    }

    // 6. The attack.
    const bool seen = victim != nullptr && victimInfo.sightState == 1;
    if (!controlled) {
        // Body states 1 and 2 are what updateWounds returns for a lost arm part and a lost leg
        // part. Either keeps an uncontrolled soldier from attacking, while a controlled one is
        // stopped just by 2, and then just when his weapon is empty.
        if (goal != kGoalPanic && seen && bodyState != 1 && bodyState != 2) {
            decideAttack();
        }
    } else if (weapon != nullptr && weapon->ammoCount <= 0) {
        // The roll runs from 0 to intelligence + 0.5. At intelligence 0.5 it tops out at 1, so
        // roughly three frames in ten reload; at 0.1 it tops out at 0.6 and never does. A failed
        // roll goes on to decideAttack, which can throw or reload by its own rules.
        if (randomFloat(0.0f, intelligence + 0.5f) >= 0.7f) {
            reloadWeapon(*weapon, explosiveReadyTimer);
            buttonStatePress(buttons[kButtonReload]);
        } else if (seen && bodyState != 2) {
            decideAttack();
        }
    } else if (seen) {
        decideAttack();
    }

    // 7. A hurt jetpack soldier keeps his jet on.
    if (soldierType == kTypeJetpack && bodyState != 0) {
        buttonStatePress(buttons[kButtonJet]);
    }

    // 8. Along the path.
    pathRequest.destination = destination;
    // checkAllies(12) is asked when there is no unreached destination, and a nonzero answer runs
    // the path step even for a soldier who has arrived.
    if ((isSetPoint(destination) && !isAtDestination(arrivalTolerance(), 3.0f)) || checkAllies(12, "CSoldier") != 0) {
        const bool strafe = !controlled && (goal == kGoalEvading || goal == kGoalUnEvading || flying ||
                                            (goal == kGoalTakeCover && weapon != nullptr));
        if (strafe) {
            buttonStatePress(buttons[kButtonRun]);
        }
        // A negative result is taken as a failed path. A chaser or attacker without weapon or
        // victim then retreats; the others relax, with morale set back to courage plus loyalty.
        const int32_t result = steerAlongPath(strafe, 0.1f);
        if (soldierType == kTypeJetpack) {
            wantJetThrust(dt);
        }
        if (result < 0) {
            if ((goal == kGoalChase || goal == kGoalAttack) && (weapon == nullptr || victimInfo.victim == nullptr)) {
                goal = kGoalRetreat;
                destination = nonePoint();
            } else {
                goal = kGoalRelaxed;
                morale = courage + loyalty;
            }
        }
    }

    // 9. Facing the victim.
    CCharacter* const target = victimInfo.victim;
    // The victim is read again because the attack and path steps ran in between. A soldier on his
    // way to cover faces along his path and turns to the victim once he has arrived.
    if (target != nullptr && !inClassMotionRange() &&
        !isOneOf(goal, {kGoalRetreat, kGoalSearchArea, kGoalFlee, kGoalPickupWeapon, kGoalFindWeapon,
                        kGoalDrawingKnife, kGoalSheathingKnife}) &&
        (goal != kGoalTakeCover || isAtDestination(arrivalTolerance(), 3.0f))) {
        bool turn = true;
        if ((goal == kGoalEvading || goal == kGoalUnEvading) && !controlled && soldierType != kTypeDiseased) {
            // While evading he keeps his heading until the victim is well behind him: at 90
            // degrees he does not turn, at 150 he does.
            turn = std::fabs(bearingIn(*this, target->position)) > 135.0f * kDegreesToRadians;
        }
        // A turn already set by the path step wins; the victim gets the turn when that is still
        // zero.
        if (turn && currentState() != kStateThrow && controls.turn == 0.0f) {
            turnTowardPoint(&target->position);
            if (controls.turn > -kTurnDeadZone && controls.turn < kTurnDeadZone) {
                controls.turn = 0.0f;
            }
        }
    }

    // 10. The allies' bookkeeping.
    checkAllies(13, "CSoldier");
}

// ---------------------------------------------------------------------------------------------
// The attack

bool CSoldier::decideAttack() {
    CCharacter* const victim = victimInfo.victim;
    // True means a throw, a shot or a strike was chosen. False can still leave reload, crouch or
    // fire pressed, or the goal changed to evading or retreat.
    if (victim == nullptr || victimInfo.sightState != 1) {
        return false;
    }
    SButtonState* const buttons = controls.buttons;
    const bool controlled = whoIsControllingMe != nullptr;
    CWeapon* const weapon = getHeldWeapon(this);
    const bool handFull =
        rightHand >= 0 && rightHand < numCarryHands && carryHands != nullptr && carryHands[rightHand].carried != nullptr;
    const float d = victimInfo.distance;

    // 2. Grenades within 60.
    if (d <= kGrenadeReach) {
        if (decideGrenadeThrow()) {
            return true;
        }
        // A controlled soldier who is not holding his post may throw when his weapon is empty;
        // this must come before the gun section, which would reload and return.
        if (controlled && handFull && holdPosFlag == 0 && weapon != nullptr && weapon->ammoCount <= 0) {
            buttonStatePress(buttons[kButtonHostThrow]);
            return true;
        }
    }

    // 3. The gun.
    float tolerance = 5.0f * kDegreesToRadians;
    bool facing = false;
    if (weapon != nullptr) {
        if (weapon->ammoCount <= 0) {
            if (goal == kGoalEvading) {
                return false;
            }
            // An uncontrolled soldier, or one holding his post, reloads at once. A controlled one
            // reloads on a roll below 0.7, about seven times in ten at intelligence 0.5. Either
            // way an empty weapon ends the decision, without hand-to-hand.
            if (!controlled || holdPosFlag != 0 || randomFloat(0.0f, intelligence + 0.5f) < 0.7f) {
                reloadWeapon(*weapon, explosiveReadyTimer);
                buttonStatePress(buttons[kButtonReload]);
            }
            return false;
        }
        // Measured from the weapon, not the body, since the two can point different ways.
        const float yaw = bearingIn(*weapon, victim->position);
        if (isOneOf(currentState(), {152, 153, 154, 167, 169})) {
            // A tolerance of pi takes in the whole circle, so in these states he counts as facing
            // wherever the victim is. The firing arc below still applies.
            tolerance = kPi;
        }
        facing = std::fabs(yaw) <= tolerance;
        bool allowed = facing;
        if (!facing) {
            aimReady = 0;
        }
        // The arc is uneven: 70 degrees to the right, 80 to the left. Outside it there is no shot,
        // and a victim more than 5 higher makes him evade to find another angle.
        if (yaw > 70.0f * kDegreesToRadians || yaw < -80.0f * kDegreesToRadians) {
            if (victim->position.y - position.y > 5.0f && goal != kGoalRetreat && goal != kGoalEvading &&
                goal != kGoalFlee) {
                goal = kGoalEvading;
                destination = nonePoint();
            }
            allowed = false;
        }
        if (goal != kGoalPanic && !controlled) {
            // Answer 4 forbids the shot and sends him evading; answer 3 is asked when 4 is zero
            // and merely makes him crouch. Panicking and controlled soldiers skip both.
            if (checkAllies(4, "CSoldier") != 0) {
                if (goal != kGoalRetreat && goal != kGoalEvading && goal != kGoalFlee) {
                    goal = kGoalEvading;
                    destination = nonePoint();
                }
                allowed = false;
            } else if (checkAllies(3, "CSoldier") != 0) {
                buttonStatePress(buttons[kButtonCrouch]);
            }
        }
        const CGun* const gun = castActor<CGun>(weapon);
        if (allowed && gun != nullptr && CGun::isExplosiveType(gun->gunType)) {
            // An explosive gun waits for the timer set by reloadWeapon. A soldier neither
            // panicking nor controlled must also pass canFireAtVictim.
            allowed = !(explosiveReadyTimer > 0.0f) && (goal == kGoalPanic || controlled || canFireAtVictim());
        }
        if (holdingHeavyGun != 0) {
            buttonStatePress(buttons[kButtonCrouch]);
        }
        if (allowed) {
            // Fire stays pressed even when aimAndFire returns false, as it does while the motion
            // is not an aiming one.
            buttonStatePress(buttons[kButtonFire]);
            const float t = gGame != nullptr ? gGame->gameplayTime : 0.0f;
            if (aimAndFire(t)) {
                aimReady = 1;
                alertInfo.shoutState = 1;
                alertInfo.shoutTimer = randomFloat(0.5f, 2.0f);
                return true;
            }
        }
    } else {
        facing = std::fabs(bearingIn(*this, victim->position)) <= tolerance;
    }

    // 4. Hand-to-hand.
    attackRange = kStrikeReach;
    // A loaded gun that did not fire also ends up here, so an armed soldier can still strike at
    // close range.
    if (d > kStrikeReach) {
        return false;
    }
    if (facing && stance == kStanceStanding) {
        // At aggression 0.5 the random fraction must exceed 0.8; at 0.3 or less it would have to
        // exceed 1, so he does not strike.
        if (randomFraction() + aggression > 1.3f && goal != kGoalEvading && (hasPart(kPartLHand) || controlled)) {
            buttonStatePress(buttons[kButtonStrike]);
            return true;
        }
    }
    if (aggression < 0.5f && goal != kGoalEvading && goal != kGoalRetreat) {
        goal = kGoalRetreat;
        destination = nonePoint();
    }
    return false;
}

// The aim point is built up in stages: target point, lead, rise, then the close-range correction.
// The lead history advances even when the motion then forbids the shot.
bool CSoldier::aimAndFire(const float) {
    CWeapon* const weapon = getHeldWeapon(this);
    CCharacter* const victim = victimInfo.victim;
    if (inClassMotionRange() || weapon == nullptr || victim == nullptr) {
        return false;
    }
    // A zero time step brings the weapon to the hand's present pose before anything is measured
    // from it.
    updateCarriedActors(0.0f);

    // 1-2. The target point by the victim's bearing; its centre without one.
    CVector points[kTargetPointRoom];
    int32_t n = victim->getTargetPoints(points);
    n = n < 0 ? 0 : n > kMostAimPoints ? kMostAimPoints : n;
    CVector aim;
    victim->getCenter(aim);
    if (n > 0) {
        const float y = std::fabs(bearingIn(*this, victim->position));
        // The half circle is split into n slices, and the points run from behind to ahead. With 4
        // points and a bearing of 90 degrees, k is 4 - 2 = 2 and index 2 is taken; at 180 degrees
        // k is 0 and index 0 is taken. At exactly 0 no index passes and the centre stays.
        const float k = static_cast<float>(n) - y / (kPi / static_cast<float>(n));
        for (int32_t i = 0; i < n; ++i) {
            if (static_cast<float>(i + 1) > k) {
                victim->localToWorld(aim, points[i]);
                break;
            }
        }
    }

    // 3. Lead and rise.
    updateAttackRange();
    const CGun* const gun = castActor<CGun>(weapon);
    if (gun == nullptr || !CGun::isExplosiveType(gun->gunType)) {
        CVector lead;
        aim = aim + predictLead(lead);
    }
    aim.y += std::fabs(velocity.x + velocity.z);

    // 4. Close in or off the facing: from the muzzle, raised in the soldier's frame.
    const CVector gap = victim->position - position;
    // Squared distance is compared with 36, so 6 units or more counts as far.
    const bool farAndAhead = gap.x * gap.x + gap.y * gap.y + gap.z * gap.z >= 36.0f &&
                             std::fabs(bearingIn(*this, aim)) <= 10.0f * kDegreesToRadians;
    if (!farAndAhead) {
        CVector muzzleLocal;
        weapon->getMuzzleOffset(muzzleLocal);
        CVector muzzle;
        weapon->localToWorld(muzzle, muzzleLocal);
        CVector local;
        rotation.transformTransposed(local, aim - muzzle);
        local.y += 4.0f;
        CVector back;
        rotation.transform(back, local);
        aim = muzzle + back;
    }

    // 5. Only the aiming states fire; the gun turns for the shot and back.
    if (!isAimingMotionState(currentState())) {
        return false;
    }
    // The weapon's angles are saved and put back after the shot, so aiming does not disturb how it
    // sits in the hand.
    const CVector kept = weapon->angles;
    CVector toward;
    directionToAngles(toward, aim - weapon->position);
    weapon->setPositionAndOrientation(weapon->position, toward);
    const bool fired = weapon->fire();
    weapon->setPositionAndOrientation(weapon->position, kept);
    return fired;
}

CVector& CSoldier::predictLead(CVector& out) {
    out = CVector{0.0f, 0.0f, 0.0f};
    const CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return out;
    }
    // An empty history starts from where the victim stands, not from the origin.
    if (historyCount == 0) {
        for (CVector& seen : victimHistory) {
            seen = victim->position;
        }
    }
    // Shifted from the oldest end, since the other order would copy the newest position into both
    // older slots.
    victimHistory[2] = victimHistory[1];
    victimHistory[1] = victimHistory[0];
    victimHistory[0] = victim->position;
    historyCount = historyCount < 3 ? historyCount + 1 : 3;
    const float step = victimHistory[0].x - victimHistory[1].x;
    const float twoSteps = victimHistory[0].x - victimHistory[2].x;
    // The larger movement wins: x values 10, 8, 7 from newest to oldest give 2 and 3, so the lead
    // is 3. If the victim doubled back, as in 10, 8, 9.5, the last step of 2 wins over 0.5.
    float lead = std::fabs(step) > std::fabs(twoSteps) ? step : twoSteps;
    const float d = (victim->position - position).length();
    if (marksmanship > 1.0f || d > 60.0f) {
        // At distance 90 a lead of 3 grows by 1.5 times itself to 7.5.
        lead += d / 60.0f * lead;
    }
    out.x = std::isfinite(lead) ? lead : 0.0f;
    return out;
}

// The jet button carries the decision; steer ignores the return value. True can go with a released
// button, when he is in the air and should sink.
bool CSoldier::wantJetThrust(const float) {
    SButtonState& jet = controls.buttons[kButtonJet];
    if (stance != kStanceFlying) {
        if (gSet != nullptr) {
            CCollisionInfo query;
            // Take-off needs 6 units free overhead. He is left out of the query so that his own
            // body does not count as a ceiling.
            query.setSegment(position, CVector{position.x, position.y + 6.0f, position.z});
            query.ignoreActor(this);
            if (gSet->collide(query)) {
                return false;
            }
        }
        buttonStatePress(jet);
        return true;
    }
    const float waypointHeight = pathRequest.nextWaypoint.y;
    if (isAtDestination(arrivalTolerance(), 5.0f)) {
        if (groundHeight == position.y) {
            groundHeight = testWorldCollision();
        }
        const float above = position.y - groundHeight;
        // With a victim, or 3 or more above the ground, he hovers: for a waypoint at 10 the jet is
        // released above 13 and pressed otherwise. Low and without a victim he lets go and comes
        // down.
        if (above >= 3.0f || above < 0.0f || victimInfo.victim != nullptr) {
            if (position.y > waypointHeight + 3.0f) {
                buttonStateClear(jet);
            } else {
                buttonStatePress(jet);
            }
            return true;
        }
        buttonStateClear(jet);
        return false;
    }
    // On the way, flag 8 of the next cell is ignored but any other flag releases the jet, as does
    // being above the waypoint.
    if (position.y > waypointHeight || (pathRequest.nextCellFlags & ~8) != 0) {
        buttonStateClear(jet);
    } else {
        buttonStatePress(jet);
    }
    return true;
}
