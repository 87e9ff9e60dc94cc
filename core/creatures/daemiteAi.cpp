// The daemite's mind: goals and destinations, the buttons it presses, the motions those buttons
// choose, its bites and lashes, the latch jump onto a soldier and the pounce of the other models.
#include "core/creatures/daemite.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/creatureNames.h"
#include "core/creatures/soldier/soldier.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/stringops.h"
#include "support/valueChecks.h"

#include <cmath>
#include <strings.h>

namespace {

using D = CDaemite;

// Bounds on morale divided by courage plus loyalty. With courage 30 and loyalty 50, morale 40
// gives 0.5, between the two, so it retreats or falls back depending on its allies; morale 30
// gives 0.375, so it retreats whatever they do.
constexpr float kLowMorale = 0.4f;
constexpr float kHighMorale = 0.6f;
constexpr float kEvadeDistance = 2.0f;
// A lash needs the victim closer to dead ahead than a latch jump does, and a pounce closer still.
constexpr float kDaemiteAttackFacing = 5.0f;
constexpr float kLatchFacing = 20.0f;
constexpr float kPounceFacing = 2.5f;
constexpr float kMostAttackHeight = 2.0f;
constexpr float kUnarmedHostRange = 4.0f;
constexpr float kPlainRange = 20.0f;
constexpr float kBiteRadius = 1.0f;
constexpr float kLatchRadius = 2.0f;
constexpr int32_t kAllyMorale = 5;

bool isChasing(const int32_t goal) {
    return goal == kGoalChase || goal == kGoalAttack;
}

}  // namespace

// Splits the two leaps by model name, ignoring case: tryLatchJump refuses every other model and
// tryPounce refuses this one, so a daemite has one kind of leap or the other.
bool CDaemite::hasLatchModel() const {
    return strcasecmp(motion.modelName, "daemite.dfm") == 0;
}

// ---------------------------------------------------------------------------------------------
// Goals

int32_t CDaemite::decideAiState(const float dt) {
    // Wounds are checked before the goal is looked at, so woundLevel stays current even while
    // playing dead, a goal this method never leaves by itself.
    woundLevel() = checkWounds(dt);
    if (goal == kGoalPlayingDead) {
        return kGoalPlayingDead;
    }
    const float total = courage + loyalty;
    // Being wounded opens this test even at full morale, but a ratio above 0.6 still changes
    // nothing. While it rides a host, morale can't drive it off.
    if ((morale < total || woundLevel() != 0) && host.get() == nullptr) {
        // Persona values that add up to nothing leave no morale to speak of.
        const float m = total > 0.0f ? morale / total : 0.0f;
        if (m > kLowMorale && m <= kHighMorale) {
            const int32_t away = checkAllies(kAllyMorale, "CDaemite") == 0 ? kGoalRetreat : kGoalFallBack;
            // Clearing the destination makes chooseDestination pick a fresh one. If the goal is
            // already the same, the code falls through and the current route is kept.
            if (goal != away) {
                destination = nonePoint();
                return away;
            }
        } else if (m <= kLowMorale && goal != kGoalRetreat) {
            destination = nonePoint();
            return kGoalRetreat;
        }
    }
    CBraskActor* const hero = gHeroes[0];
    // A victim is chosen anew only while the first hero is within guardDistance. Otherwise the
    // last victim and sight state stand, so the goals below may work with old values.
    if (hero != nullptr && (hero->position - position).length() < guardDistance) {
        victimInfo.sightState = chooseVictim(dt);
    }
    CCharacter* victim = victimInfo.victim;
    const int32_t sight = victimInfo.sightState;
    const bool seen = victim != nullptr && sight == 1;
    if (seen) {
        checkAllies(kAllyPurposeVictim, "CDaemite");
        victimInfo.distance = (victim->position - position).length();
    }
    const auto alert = [&] {
        if (hasPart(kPartHead2) && deathState() != 2) {
            playSpeech(kSpeechAlert, "daemite", "CDaemite", 0);
        }
    };
    int32_t current = goal;
    // Calls from allies are heeded only without a victim of its own and when not already running
    // away.
    if (victim == nullptr && current != kGoalFallBack && current != kGoalRetreat) {
        if (alertInfo.heardState == kAllySignalSearch) {
            alert();
            forgetPatrolRoute();
            current = kGoalSearch;
        } else if (alertInfo.heardState == kAllySignalHelp) {
            // The cast yields null if the alert's actor isn't a character, so the victim can still
            // be null after this.
            victimInfo.victim = castActor<CCharacter>(alertInfo.actor);
            victim = victimInfo.victim;
            forgetPatrolRoute();
            alert();
            current = kGoalComeToAssistance;
        }
    }
    // Measured against the destination left by earlier calls, before this call's goal has had a
    // new one chosen.
    const bool arrived = isAtDestination(arrivalTolerance(), kArrivalHeight);
    // Sets attackRange, which writeControls reads before pressing attack. With an armed host the
    // weapon's range is scaled by the mean of three skills: range 30 with 0.5, 0.6 and 0.7 gives
    // 30 * 1.8 / 3 = 18.
    const auto attackRangeTest = [&] {
        attackRange = kPlainRange;
        if (CSoldier* const soldier = hostSoldier()) {
            attackRange = getHeldWeapon(soldier) == nullptr
                              ? kUnarmedHostRange
                              : getHeldWeaponRange(soldier) * (perception + marksmanship + aggression) / 3.0f;
        }
        // Tested before the attack range, so a victim nearer than 2 makes it back away even though
        // it could be struck.
        if (victimInfo.distance < kEvadeDistance) {
            destination = nonePoint();
            return kGoalEvading;
        }
        return victimInfo.distance < attackRange ? kGoalAttack : kGoalChase;
    };
    switch (current) {
        // Only a sighting ends a search here. Arrival, a missing path and the running out of the
        // timer are handled in chooseDestination, which changes the goal itself.
        case kGoalSearch:
        case kGoalSearchArea:
            return seen ? kGoalChase : current;
        case kGoalRetreat:
            // An unset destination counts as a finished retreat, so chooseDestination has to fill
            // it between the call that starts the retreat and the next one.
            if (isSetPoint(destination) && !arrived) {
                return kGoalRetreat;
            }
            recoverMorale(0.5f);
            return kGoalRelaxed;
        case kGoalRelaxed:
            if (seen) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            if (victim != nullptr && sight == 2) {
                return kGoalSearch;
            }
            if (ourPost != nullptr && postModeFlag != 0) {
                return (ourPost->position - position).length() > kPostReach ? kGoalReturnToPost : kGoalRelaxed;
            }
            // Patrol waits until the standing timer that selectMotion starts has nearly run out,
            // which gives a pause at each patrol point.
            if (hasPatrolPattern() && standAmbientTimer < 1.0f) {
                destination = nonePoint();
                return kGoalPatrol;
            }
            return kGoalRelaxed;
        case kGoalPatrol:
            // Any victim breaks off the patrol, seen or not. The chase case then sorts it out on
            // the next call: sight 2 leads to a search and sight 0 back to relaxed.
            if (victim != nullptr) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            if (arrived) {
                return kGoalRelaxed;
            }
            if (hasPart(kPartHead2) && deathState() != 2) {
                playSpeech(kSpeechAmbient, "daemite", "CDaemite", 0);
            }
            return kGoalPatrol;
        case kGoalChase:
            if (victim == nullptr) {
                if (gConsole != nullptr) {
                    gConsole->printf("%s is chasing, but he's got no victimInfo.victim!", name);
                }
                return kGoalRelaxed;
            }
            if (sight == 2) {
                return kGoalSearch;
            }
            if (sight == 0) {
                return kGoalRelaxed;
            }
            return attackRangeTest();
        case kGoalFallBack:
            if (isSetPoint(destination) && !arrived) {
                return kGoalFallBack;
            }
            recoverMorale(0.75f);
            clearRememberedPoint();
            return kGoalRelaxed;
        case kGoalAttack:
            if (victim == nullptr) {
                return kGoalRelaxed;
            }
            if (evadeRequest != 0) {
                // With evasiveness 0.5 the roll must exceed 0.7, roughly three times in ten; with
                // 0.1 it can't succeed at all. A failed roll keeps attacking and skips the range
                // test for this call.
                if (randomFloat(0.0f, 1.0f) + evasiveness > 1.2f) {
                    destination = nonePoint();
                    return kGoalEvading;
                }
                return kGoalAttack;
            }
            return seen ? attackRangeTest() : kGoalAttack;
        case kGoalEvading:
            if (!isSetPoint(destination)) {
                return kGoalRelaxed;
            }
            return arrived ? kGoalUnEvading : kGoalEvading;
        case kGoalUnEvading:
            if (!isSetPoint(destination)) {
                return kGoalRelaxed;
            }
            // The way back is cut short as soon as the victim can be seen in any direction,
            // without reaching evadeStart.
            if (!arrived && (victim == nullptr || !canSee(victim, 360.0f))) {
                return kGoalUnEvading;
            }
            return kGoalChase;
        case kGoalComeToAssistance:
            if (seen) {
                return kGoalChase;
            }
            return arrived ? kGoalRelaxed : kGoalComeToAssistance;
        case kGoalReturnToPost:
            if (sight != 0) {
                return kGoalChase;
            }
            return arrived ? kGoalRelaxed : kGoalReturnToPost;
        default:
            return current;
    }
}

// ---------------------------------------------------------------------------------------------
// Destinations

CVector CDaemite::chooseDestination() {
    const int32_t mask = pathRequest.getCellMask();
    const bool arrived = isAtDestination(arrivalTolerance(), kArrivalHeight);
    const auto giveUpVictim = [&] {
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
    };
    switch (goal) {
        case kGoalSearch: {
            // The alert's point is used unless either state is 2; then the victim's last known
            // position is.
            const bool signalled = alertInfo.heardState != 2 && victimInfo.sightState != 2;
            const CVector point = signalled ? alertInfo.point : victimInfo.lastKnownPosition;
            if (!isSetPoint(point)) {
                goal = kGoalRelaxed;
                return position;
            }
            // The start must be refreshed before asking for a waypoint. A negative answer means no
            // way there, and the victim is dropped with the goal so that the same search isn't
            // taken up again at once.
            pathRequest.start = position;
            pathRequest.destination = point;
            if (pathRequest.getNextWaypoint() < 0) {
                goal = kGoalRelaxed;
                giveUpVictim();
                return position;
            }
            // isAtDestination works on the stored destination, so the point has to be written
            // there before the test and not just returned.
            destination = point;
            if (isAtDestination(arrivalTolerance(), kArrivalHeight)) {
                searchAreaTimer = randomFloat(30.0f, 60.0f);
                // Keeps the full length of the search, so the area search can tell when half of it
                // has passed.
                searchAreaStart = searchAreaTimer;
                alertTimer = searchAreaTimer;
                clearRecentPoints();
                goal = kGoalSearchArea;
            }
            return point;
        }
        case kGoalRetreat: {
            if (isSetPoint(destination)) {
                return destination;
            }
            // A second kind of point with a larger upper limit is tried before it is taken as
            // cornered.
            CVector point = choosePatrolPoint(2, "CDaemite", 5.0f, 300.0f, mask);
            if (!isSetPoint(point)) {
                point = choosePatrolPoint(0, "CDaemite", 30.0f, 400.0f, mask);
            }
            if (!isSetPoint(point)) {
                // Cornered: it dies where it is.
                hitPoints = 0.0f;
                SDamageInfo end;
                end.position = position;
                die(end);
                return destination;
            }
            evadeStart = position;
            return point;
        }
        case kGoalRelaxed:
        case kGoalPlayingDead:
            return position;
        case kGoalPatrol: {
            if (isSetPoint(destination) && !arrived) {
                return destination;
            }
            const CVector point = nextPatrolPoint();
            return isSetPoint(point) ? point : position;
        }
        case kGoalSearchArea: {
            // Written as a negation so that a timer that isn't a number ends the search too.
            if (!(searchAreaTimer > 0.0f)) {
                goal = kGoalRelaxed;
                return position;
            }
            if (isSetPoint(destination) && !arrived) {
                return destination;
            }
            CCharacter* const victim = victimInfo.victim;
            // In the second half of the search it heads straight for a victim within reach. A
            // search begun at 40 does so once 20 or less is left; before that it wanders between
            // patrol points.
            if (victim != nullptr && searchAreaTimer <= searchAreaStart * 0.5f &&
                (victim->position - position).length() < kSearchAreaReach) {
                return victim->position;
            }
            const CVector point = choosePatrolPoint(0, "CDaemite", 5.0f, 30.0f, mask);
            if (!isSetPoint(point)) {
                giveUpVictim();
                searchAreaTimer = 0.0f;
                goal = kGoalRelaxed;
                return position;
            }
            evadeStart = position;
            return point;
        }
        case kGoalChase:
        case kGoalAttack:
            // Read again on each call, so the destination follows a moving victim. Without one it
            // stays where it stands.
            return victimInfo.victim != nullptr ? victimInfo.victim->position : position;
        case kGoalFallBack:
            return rememberedPoint;
        case kGoalEvading: {
            if (isSetPoint(destination)) {
                return destination;
            }
            // In move mode 3, the one used for leaps, it looks for a point farther off, with
            // limits of 30 and 60 in place of 5 and 30.
            const bool air = moveMode() == 3;
            const CVector point = choosePatrolPoint(1, "CDaemite", air ? 30.0f : 5.0f, air ? 60.0f : 30.0f, mask);
            if (!isSetPoint(point)) {
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                goal = kGoalRelaxed;
                return position;
            }
            // Remembered as the place kGoalUnEvading returns to once the evasion point is reached.
            evadeStart = position;
            return point;
        }
        case kGoalUnEvading:
            return evadeStart;
        case kGoalReturnToPost:
            return ourPost != nullptr ? ourPost->position : destination;
        default:
            return destination;
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons

void CDaemite::writeControls() {
    // With hunting off, no scripted victim and no host, goals in the listed ranges are dropped.
    // Setting the destination to its own position keeps a relaxed daemite from walking on to an
    // old target.
    if (!isHuntingOn() && scriptVictim == nullptr && host.get() == nullptr) {
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
        if (goal == 1 || goal == 2 || isStateIn(goal, 5, 10) || isStateIn(goal, 12, 18)) {
            if (hasPatrolPattern()) {
                goal = kGoalPatrol;
            } else {
                goal = kGoalRelaxed;
                destination = position;
            }
        }
    }
    // Buttons start empty on each call, so a leap or evasion lasts only as long as it is pressed
    // again. The relaxed goal returns right after this and so presses nothing.
    clearControls();
    if (goal == kGoalRelaxed) {
        return;
    }
    if (goal == kGoalPlayingDead) {
        buttonStatePress(controls.buttons[kButtonPlayDead]);
        return;
    }
    CCharacter* const victim = victimInfo.victim;
    const bool seen = isChasing(goal) && victim != nullptr && victimInfo.sightState == 1;
    bool attack = false;
    // The timer must have reached exactly zero; strike sets it again after a hit. The height test
    // keeps it from lashing when 2 or more above the ground.
    if (seen && isFacingPoint(victim->position, kDaemiteAttackFacing) && attackTimer == 0.0f &&
        (victim->position - position).length() < attackRange && position.y - groundHeight < kMostAttackHeight) {
        buttonStatePress(controls.buttons[kButtonAttack]);
        attack = true;
    }
    bool leap = false;
    // The latch jump gives way to an attack pressed in this same call, and the cool-down an attack
    // starts below holds it back for a while after.
    if (!attack && seen && actionCooldown == 0.0f) {
        leap = tryLatchJump();
    }
    if (!leap) {
        if (attack && actionCooldown == 0.0f) {
            actionCooldown = randomFloat(5.0f, 10.0f);
        }
        // Unlike the latch jump, a pounce may be tried in the same call as an attack. If both are
        // pressed, selectMotion takes the pounce and clears the attack button.
        if (isChasing(goal)) {
            leap = tryPounce();
        }
    }
    // A leap carries itself to its target, so path steering and turning are skipped while one is
    // under way.
    if (leap || !isSetPoint(destination)) {
        return;
    }
    pathRequest.destination = destination;
    // Even at its destination it keeps steering while checkAllies reports a crowd.
    if (!isAtDestination(arrivalTolerance(), kArrivalHeight) || checkAllies(kAllyPurposeCrowd, "CDaemite") > 0) {
        const bool evading = goal == kGoalEvading || goal == kGoalUnEvading;
        if (evading) {
            buttonStatePress(controls.buttons[kButtonStrafe]);
        }
        // A negative result means the path failed. A chaser forgets the victim and evades, with
        // the destination cleared so that a new point is chosen; any other goal ends in relaxed.
        if (steerAlongPath(evading, 0.1f) < 0) {
            if (isChasing(goal)) {
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                goal = kGoalEvading;
                destination = nonePoint();
            } else {
                goal = kGoalRelaxed;
            }
        }
    }
    // Read again because a failed path above may have dropped the victim. Searching the area,
    // retreating and evading are left out, since there it must look where it goes and not at the
    // victim.
    CCharacter* const still = victimInfo.victim;
    if (still != nullptr && goal != kGoalSearchArea && goal != kGoalRetreat && goal != kGoalEvading &&
        goal != kGoalUnEvading) {
        turnTowardPoint(&still->position);
    }
}

// ---------------------------------------------------------------------------------------------
// Motions

void CDaemite::selectMotion(float) {
    const int32_t s = currentState();
    CCharacter* const victim = victimInfo.victim;
    const auto sayAttack = [&] {
        if (hasPart(kPartHead2) && deathState() != 2) {
            playSpeech(kSpeechAttackSuccess, "daemite", "CDaemite", 0);
        }
    };
    // Reads a button and clears it at once, so one press starts one motion.
    const auto take = [&](const int32_t button) {
        const bool held = buttonStateIsHeld(controls.buttons[button]);
        buttonStateClear(controls.buttons[button]);
        return held;
    };
    const auto finish = [&] { requestState(desiredState); };

    // Playing dead outranks every other button. The button is only read, not taken, and states 40
    // to 51 keep their desired state so that a body already down doesn't start falling again.
    if (buttonStateIsHeld(controls.buttons[kButtonPlayDead])) {
        if (!isStateIn(s, 40, 51)) {
            if (victim == nullptr) {
                desiredState = s;
                playDeadTimer = 0.0f;
            } else {
                // In its own space positive z is ahead, so a victim at z = 3 picks one of the two
                // front motions at random and one at z = -3 one of the two back ones.
                CVector local;
                worldToLocal(local, victim->position);
                desiredState = local.z >= 0.0f ? kStateLieDownFront + randomInt(0, 1)
                                               : kStateLieDownBack + randomInt(0, 1);
            }
        }
        finish();
        return;
    }
    if (take(kButtonLatch)) {
        sayAttack();
        // While riding out, the latch button means letting go of the host instead of jumping.
        if (host.get() != nullptr && s == kStateRideOut) {
            leaveHost(false);
            return;
        }
        // A jump under way keeps its state and serial. Only a new one gets a fresh serial, which
        // lets a target such as the cluster tell a new blow from a repeat.
        if (s == kStateLatchJump) {
            desiredState = kStateLatchJump;
        } else {
            desiredState = kStateLatchStart;
            attackSerial = newDamageSerial();
        }
        finish();
        return;
    }
    if (take(kButtonPounce)) {
        if (s == kStatePounceFlight) {
            desiredState = kStatePounceFlight;
        } else {
            desiredState = kStatePounce;
            attackSerial = newDamageSerial();
        }
        buttonStateClear(controls.buttons[kButtonAttack]);
        finish();
        return;
    }
    // Reached with no leap button held, so the flight is over: a pounce lands, anything else falls
    // off, and move mode 2 allows a new leap. The start motions are exempt, as they may still be
    // on the ground side of the leap.
    if (moveMode() == 3 && s != kStateLatchStart && s != kStateApproachFront && s != kStatePounce) {
        desiredState = s == kStatePounceFlight ? kStatePounceLand : kStateFallOff;
        moveMode() = 2;
        finish();
        return;
    }
    if (s == kStateFallOff) {
        desiredState = kStateFallOff;
        finish();
        return;
    }

    int32_t next = -1;
    if (buttonStateIsHeld(controls.buttons[kButtonStrafe])) {
        static const int32_t kEightWays[] = {-1, 6, 6, 6, 10, 7, 13, 8, 11, 9, 12};
        const int32_t code = stickDirection(3);
        // Codes outside 1 to 10 give no movement, which also keeps the index inside the eleven
        // entries.
        next = code >= 1 && code <= 10 ? kEightWays[code] : -1;
    } else if (controls.forward > 0.1f || controls.forward <= -0.1f) {
        const int32_t code = stickDirection(1);
        next = code == 3 ? kStateCrawl : (code == 7 ? kStateCrawlBack : -1);
    }
    if (next < 0) {
        // Both timers restart together once both are spent. Drawn as 7 and 40, they become 7 and
        // 47: states 1 or 2 play while the first runs, then kStateStand until the second is gone.
        if (standAmbientTimer == 0.0f && standRegularTimer == 0.0f) {
            standAmbientTimer = randomFloat(5.0f, 10.0f);
            standRegularTimer = randomFloat(30.0f, 60.0f) + standAmbientTimer;
        }
        if (standAmbientTimer == 0.0f) {
            next = kStateStand;
        } else {
            // Keeps state 1 or 2 once chosen; a new draw on each call would make it flicker
            // between them.
            next = s == 1 || s == 2 ? s : randomInt(1, 2);
        }
    }
    desiredState = next;

    // Replaces the movement chosen above. A distance of 6 takes the middle lash; beyond 15 none
    // fits and the movement stands.
    if (take(kButtonAttack)) {
        if (victim == nullptr) {
            desiredState = kStateStand;
        } else {
            sayAttack();
            const float distance = victimInfo.distance;
            int32_t attack = -1;
            if (distance <= 5.0f) {
                attack = kStateAttackNear;
            } else if (distance <= 8.0f) {
                attack = kStateAttackMid;
            } else if (distance <= 15.0f) {
                attack = randomChance(0.5f) ? kStateAttackFar : kStateAttackFarAlt;
            }
            if (attack >= 0) {
                desiredState = attack;
                attackSerial = newDamageSerial();
            }
        }
    }
    finish();
}

// ---------------------------------------------------------------------------------------------
// Strikes and leaps

bool CDaemite::strike(const int32_t state) {
    // The latch does no damage of its own, so it leaves before the blow is set up.
    if (state == kStateLatchJump) {
        return tryLatch();
    }
    int32_t bone = kBoneTail4;
    float radius = kStrikeRadius;
    float least = 0.0f;
    float most = 0.0f;
    int32_t after = kStateStand;
    switch (state) {
        case kStateAttackNear:
            least = 10.0f;
            most = 20.0f;
            break;
        case kStateAttackMid:
        case kStateAttackFar:
            least = 20.0f;
            most = 30.0f;
            break;
        case kStateAttackFarAlt:
            least = 40.0f;
            most = 70.0f;
            break;
        // The pounce bites with the face in a smaller sphere, and a hit goes on to the landing
        // motion instead of standing.
        case kStatePounceFlight:
            bone = kBoneFace;
            radius = kBiteRadius;
            least = 40.0f;
            most = 70.0f;
            after = kStatePounceLand;
            break;
        default:
            return false;
    }
    if (gSet == nullptr) {
        return false;
    }
    if (attackSerial == 0) {
        attackSerial = newDamageSerial();
    }
    // The sphere sits on the bone's position at this moment, so whether it hits depends on the
    // frame of the motion. The daemite itself is left out, or it would strike its own body.
    CCollisionInfo query;
    query.setSphere(getBoneWorldPos(classBone[bone]), radius);
    query.purpose = kPurposeDamage;
    query.ignoreActor(this);
    SDamageInfo blow;
    blow.serial = attackSerial;
    blow.damageType = kDamageGeneric;
    blow.amount = randomFloat(least, most);
    blow.source = this;
    blow.owner = this;
    // A miss changes neither timer nor state, so the same swing can be tried again with the same
    // serial.
    if (gSet->damageActors(query, blow) <= 0) {
        return false;
    }
    attackTimer = randomFloat(1.0f, 2.0f);
    requestState(after);
    return true;
}

// Finds out whether the way ahead is blocked by really moving, reading the contact fields, then
// putting position and velocity back. The contact fields keep the result of the trial move.
bool CDaemite::probeLeap(const bool latch) {
    const CVector savedPosition = position;
    const CVector savedVelocity = velocity;
    const CVector ahead = {0.0f, 0.0f, 5.0f};
    moveWithCollision(&ahead);
    // The world stops either leap; of the actors only another daemite or a host already taken
    // stops a latch.
    bool touched = contactHit != 0 && contactActor == nullptr;
    if (contactActor != nullptr) {
        const CCharacter* const other = castActor<CCharacter>(contactActor);
        const bool takenHost = castActor<CEnemy>(contactActor) != nullptr && other->whoIsControllingMe != nullptr;
        touched = !latch || actorIsA(contactActor, "CDaemite") || takenHost;
    }
    setPositionAndOrientation(savedPosition, angles);
    velocity = savedVelocity;
    return touched;
}

bool CDaemite::tryLatchJump() {
    if (!hasLatchModel()) {
        return false;
    }
    CCharacter* const victim = victimInfo.victim;
    // The first hero can't be latched onto and is left to the other attacks.
    if (victim == nullptr || victim == gHeroes[0]) {
        return false;
    }
    const float distance = (victim->position - position).length();
    // Move mode 2 means no leap is under way. Take-off needs a distance above 5 and up to 20; the
    // mode then becomes 3, and later calls take the branches below.
    if (moveMode() == 2) {
        if (isFacingPoint(victim->position, kLatchFacing) && distance > 5.0f && distance <= 20.0f) {
            moveMode() = 3;
            buttonStatePress(controls.buttons[kButtonLatch]);
            destination = victim->position;
            latchTarget = victim->position;
            latchTimer = randomFloat(0.5f, 1.0f);
            return true;
        }
        return false;
    }
    // In the air the latch is tried first and the obstacle test second, so reaching the victim
    // counts even when something is also in the way.
    if (currentState() == kStateLatchJump) {
        if (strike(kStateLatchJump)) {
            return true;
        }
        if (probeLeap(true)) {
            buttonStateClear(controls.buttons[kButtonLatch]);
            return false;
        }
    }
    if (moveMode() == 3) {
        // The button is pressed again on each call until the timer, 0.5 to 1, runs out or somebody
        // else controls the victim. Once it is let go, selectMotion turns the jump into a fall.
        if (victim->whoIsControllingMe == nullptr && latchTimer > 0.0f) {
            buttonStatePress(controls.buttons[kButtonLatch]);
            return true;
        }
        if (victim->whoIsControllingMe != nullptr) {
            victimInfo.victim = nullptr;
            victimInfo.sightState = 0;
        }
        buttonStateClear(controls.buttons[kButtonLatch]);
    }
    return false;
}

// Needs a victim and no present host. The jaw must touch the victim, and the victim then has the
// last word through the request's accepted flag; a refusal makes the daemite fall off.
bool CDaemite::tryLatch() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr || host.get() != nullptr) {
        return false;
    }
    CCollisionInfo query;
    query.setSphere(getBoneWorldPos(classBone[kBoneJaw]), kLatchRadius);
    query.purpose = kPurposeDamage;
    query.ignoreActor(this);
    if (!victim->hitTest(query)) {
        return false;
    }
    SLatchRequest request;
    request.requester = this;
    request.kind = 0;
    request.frame = motion.curFrameNumber;
    victim->acceptLatch(&request);
    if (!request.accepted) {
        requestState(kStateFallOff);
        return false;
    }
    takeHost(victim);
    // Here its own position is taken into the victim's space: positive z means it hangs on in
    // front, zero or negative that it is behind.
    CVector local;
    victim->worldToLocal(local, position);
    requestState(local.z > 0.0f ? kStateApproachFront : kStateApproachBehind);
    return true;
}

// Plans a leap from the offset to the target. The old solution is zeroed first, so a failure
// leaves no stale launch and the daemite stays in its present move mode without a press.
bool CDaemite::solveLeap(const CVector& target, const float minSpeed, const float maxSpeed) {
    leapSolution.zero();
    CVector launch;
    if (!solveLeapTrajectory(this, target - position, minSpeed, maxSpeed, kLeapMinTime, kLeapMaxTime, kLeapMinAngle,
                             kLeapMaxAngle, -gGame->gravity, &launch)) {
        return false;
    }
    leapSolution = launch;
    leapPoint = target;
    moveMode() = 3;
    buttonStatePress(controls.buttons[kButtonPounce]);
    destination = target;
    return true;
}

bool CDaemite::tryPounce() {
    if (hasLatchModel()) {
        return false;
    }
    CCharacter* const victim = victimInfo.victim;
    // The cool-down holds back a new leap, not the one in the air.
    if (moveMode() == 2) {
        if (pounceCooldown > 0.0f) {
            return false;
        }
        // Without a victim and with the AI not in control, it leaps at a point 100 ahead and 5 up,
        // with a wider range of speeds and without starting the cool-down.
        if (victim == nullptr && aiInControl == 0) {
            CVector ahead;
            localToWorld(ahead, CVector{0.0f, 5.0f, 100.0f});
            return solveLeap(ahead, 32.0f, 128.0f);
        }
        if (victim != nullptr && isFacingPoint(victim->position, kPounceFacing)) {
            const float distance = (victim->position - position).length();
            const float rise = std::fabs(victim->position.y - position.y);
            // Near victims qualify only by height: one 12 away and 4 higher or lower is pounced
            // on, one 12 away on level ground isn't.
            if ((distance >= 20.0f && distance <= 200.0f) || (rise > 3.0f && distance <= 200.0f)) {
                // Aims 2 above the victim's position. The cool-down starts only if a path was
                // found, so a failed solution can be tried again on the next call.
                if (solveLeap(victim->position + CVector{0.0f, 2.0f, 0.0f}, 16.0f, 32.0f)) {
                    pounceCooldown = randomFloat(2.0f, 3.0f);
                    return true;
                }
            }
        }
        return false;
    }
    if (currentState() == kStatePounceFlight) {
        // Ground contact ends the flight only when it isn't rising, so a contact still set at
        // take-off doesn't cancel the leap.
        if (strike(kStatePounceFlight) || (onGround != 0 && velocity.y <= 0.0f)) {
            buttonStateClear(controls.buttons[kButtonPounce]);
            return false;
        }
        if (probeLeap(false)) {
            buttonStatePress(controls.buttons[kButtonPounce]);
            return true;
        }
    }
    // The press must be repeated through the whole flight, because selectMotion takes move mode 3
    // without it as the end of the leap.
    if (moveMode() == 3) {
        buttonStatePress(controls.buttons[kButtonPounce]);
        return true;
    }
    return false;
}
