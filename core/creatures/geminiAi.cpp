// The twins' combat mind: the work of each motion state, goals and destinations, cover behind the
// pillars, the buttons pressed, the motions they choose, the strikes, blocks and sidesteps.
#include "core/creatures/gemini.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>

namespace {

using G = CGemini;

constexpr int32_t kMoveOnFoot = 2;
constexpr int32_t kMoveStrafing = 3;
// This height counts twice: thinkStep stops walking toward a heroine higher than this, and
// decideThrow treats a victim this far up as a throwing target however near he stands.
constexpr float kAboveLimit = 5.0f;
constexpr float kGeminiFacingDegrees = 20.0f;
constexpr float kPowerReach = 13.0f;
constexpr float kMeleeReach = 6.0f;
constexpr float kThrowDistance = 30.0f;
constexpr float kEngagedDistance = 3.0f;
constexpr float kBlockReach = 10.0f;
// Least time between changes of hold state; blockHold and chooseBlockHold share it through
// blockSwitchTimer.
constexpr float kBlockSwitch = 0.25f;
constexpr float kBlockHold = 1.0f;
constexpr float kSidestepReach = 22.0f;
constexpr float kSidestepRise = 2.0f;
constexpr float kSidestepFloor = 5.0f;
constexpr int32_t kAllyPurposeInRange = 15;
constexpr int32_t kAllyAssist = 13;
constexpr int32_t kRageMode = 5;

// Both ends are included, so neighbouring ranges in the tests below must not share a number.
bool isIn(const int32_t state, const int32_t first, const int32_t last) {
    return state >= first && state <= last;
}

// A block hold state: the second and third of a family of four.
bool isBlockHold(const int32_t state) {
    // The range test has to come first: state 48, a sidestep, gives (48 - 23) % 4 = 1 and would
    // otherwise pass as a hold.
    if (!isIn(state, G::kStateBlockFirst, G::kStateBlockLast)) {
        return false;
    }
    // A family runs start, hold, hold, release. State 23 gives 0, 24 and 25 give 1 and 2, and 26
    // gives 3.
    const int32_t step = (state - G::kStateBlockFirst) % 4;
    return step == 1 || step == 2;
}

}  // namespace

CCharacter* CGemini::heroine() {
    // The count is tested before slot 0 is read, and the cast can fail too, so callers must expect
    // null.
    return gNumHeroes > 0 ? castActor<CCharacter>(gHeroes[0]) : nullptr;
}

float CGemini::bearingOf(const CVector& point) const {
    CVector local;
    worldToLocal(local, point);
    // Height plays no part in the bearing, so a point straight overhead counts as dead ahead. The
    // early return also avoids atan2 with a negative zero z, which would answer half a turn.
    if (local.x == 0.0f && local.z == 0.0f) {
        return 0.0f;
    }
    // With x to the right and z ahead, a local point (5, 0, 0) gives a quarter turn and (0, 0, -5)
    // gives half a turn.
    return std::atan2(local.x, local.z);
}

// ---------------------------------------------------------------------------------------------
// The work of each motion state

void CGemini::thinkByMotionState(const float dt) {
    const int32_t state = currentState();
    // Only in these standing, turning and moving states may a new motion be picked. A state that
    // matches no branch, such as a sidestep, a throw or the start or release of a block, gets no
    // work here and is left to play on.
    if (isIn(state, 0, 1) || isIn(state, 16, 20) || isIn(state, 49, 59)) {
        // This must be set before chooseMotion, which ignores the attack and stop buttons unless
        // the twin is on foot.
        aiWordB = kMoveOnFoot;
        // Without AI control no new goal is made and no button pressed here, but chooseMotion
        // still acts on whatever the controls already hold.
        if (aiInControl != 0) {
            thinkStep(dt);
        }
        chooseMotion();
    } else if (isBlockHold(state)) {
        blockHold(state);
    } else if (isIn(state, 62, 65)) {
        stopDiscSound();
    } else if (state == kStateDoubleKick || isIn(state, 79, 82)) {
        // These five motions have two strike windows. The single-strike ranges in the next branch
        // leave out 70 and 79 to 82 to match.
        attackWindows(state, true, dt);
    } else if (isIn(state, 66, 69) || isIn(state, 71, 78) || isIn(state, 83, 94)) {
        attackWindows(state, false, dt);
    } else if (isIn(state, kStateHitFirst, kStateHitLast) || isIn(state, 120, 122)) {
        aiWordB = kMoveOnFoot;
        // A motion asked for before the blow is dropped and the pending turn is zeroed, so neither
        // carries over into the hit reaction.
        clearPendingRequest();
        yawDelta = 0.0f;
        headLookOff = 1;
        stopDiscSound();
    } else if (isIn(state, kStateDeadFirst, kStateDeadLast)) {
        headLookOff = 1;
        yawDelta = 0.0f;
        leaveBloodPool(kCreatureBloodType, true);
    }
}

void CGemini::blockHold(const int32_t state) {
    headLookOff = 1;
    // Rounds down to the family's start state: for 29, (29 - 23) / 4 is 1, so the family is 27,
    // its holds are 28 and 29 and its release is 30.
    const int32_t family = kStateBlockFirst + ((state - kStateBlockFirst) / 4) * 4;
    // While the hold time lasts the twin alternates between the two holds, at most once per
    // kBlockSwitch. reactToHeroGrab and chooseBlockHold renew the time on further attacks; once it
    // is gone the release state is asked for.
    if (blockHoldTimer > 0.0f) {
        if (!(blockSwitchTimer > 0.0f)) {
            askState(state == family + 1 ? family + 2 : family + 1);
            blockSwitchTimer = kBlockSwitch;
        }
    } else {
        askState(family + 3);
    }
}

void CGemini::attackWindows(const int32_t state, const bool doubleStrike, const float dt) {
    aiWordB = kMoveOnFoot;
    // The normalized frame places the strike windows: 1 to 2 for the first blow and 3 to 4 for the
    // second. Inside a window strike runs on every call, not once, and all of these blows carry
    // the serial drawn when the motion was chosen.
    const float p = motion.getNormalizedFrame();
    if (p >= 1.0f && p <= 2.0f) {
        strike(state, false);
    }
    if (doubleStrike && p >= 3.0f && p <= 4.0f) {
        strike(state, true);
    }
    // Past the last window the attack counts as missed. The pause before the next power attack is
    // drawn again on each such call, so it runs from the end of the motion, and it applies after a
    // missed melee as well.
    if (p > (doubleStrike ? 4.0f : 2.0f) && aiInControl != 0) {
        say(kSpeechMissed);
        powerAttackTimer = randomFloat(3.0f, 5.0f);
    }
    CCharacter* const victim = victimInfo.victim;
    // The state is read again because a strike that landed has just asked for combat idle; the
    // twin keeps tracking the victim only while the attack is still the current motion.
    if (victim != nullptr && currentState() == state) {
        // turnRate is borrowed for this one call and put back, so the slow turn during an attack
        // does not leak into normal turning. A step of 0.05 s gives about 0.079.
        const float saved = turnRate;
        turnRate = dt * kPi / 2.0f;
        turnTowardPoint(&victim->position);
        turnRate = saved;
    }
}

// ---------------------------------------------------------------------------------------------
// Thinking

void CGemini::thinkStep(const float dt) {
    // The order matters: chooseDestination switches on the goal chosen here and may replace it,
    // for instance with relaxed when no route exists. The controls are cleared afterwards, so they
    // hold only what this step presses.
    goal = chooseAiState(dt);
    destination = chooseDestination();
    clearControls();
    CCharacter* const victim = victimInfo.victim;
    if (goal == kGoalRelaxed) {
        return;
    }
    // Written again because the search case of chooseDestination puts its own target here to test
    // the route, and may then return a different point.
    pathRequest.destination = destination;
    CCharacter* const her = heroine();
    if (isSetPoint(destination)) {
        // Only the heroine counts here, and only when she is more than five units higher; any
        // other victim is approached whatever the height.
        const bool herAbove = victim != nullptr && victim == her && victim->position.y - position.y > kAboveLimit;
        if (!herAbove || goal == kGoalRetreat) {
            // A twin that has arrived still steers while checkAllies reports a crowd, so it does
            // not stop among its allies.
            if (!isAtDestination(arrivalTolerance(), kArrivalHeight) ||
                checkAllies(kAllyPurposeCrowd, "CSoldier") > 0) {
                int32_t steered = 0;
                if ((goal == kGoalEvading || goal == 14 || aiWordB == kMoveStrafing) && getCarrier() == nullptr) {
                    steered = steerAlongPath(true, 0.1f);
                    // chooseMotion reads this button to decide how the stick is turned into a
                    // motion, so it must be held whenever the path is steered in strafing fashion.
                    buttonStatePress(controls.buttons[kButtonStrafe]);
                } else {
                    steered = steerAlongPath(false, 0.1f);
                }
                // No way forward. A hunting twin retreats, and its destination is emptied so that
                // the retreat case draws a fresh point on the next step; with any other goal it
                // relaxes.
                if (steered == -1) {
                    if (goal == kGoalChase || goal == kGoalAttack) {
                        goal = kGoalRetreat;
                        destination = nonePoint();
                    } else {
                        goal = kGoalRelaxed;
                    }
                }
            }
            if (victim != nullptr) {
                if (!herAbove) {
                    // The flag has a second use: findCoverPoint sets it while the cover point is
                    // not yet reached. The twin therefore does not turn to the victim on its way
                    // to cover, and does so once it is there.
                    if (!victimAbove) {
                        turnTowardPoint(&victim->position);
                    }
                } else {
                    victimAbove = true;
                }
            }
        } else {
            // She stands too high to be walked to, so the chase becomes a retreat; the empty
            // destination makes chooseDestination pick a point next time.
            goal = kGoalRetreat;
            destination = nonePoint();
        }
    }
    // decideThrow is asked first and also answers true while the disc is out of the hand, so no
    // close attack is pressed until the disc is back.
    if (victim != nullptr && !decideThrow() && isFacingPoint(victim->position, kGeminiFacingDegrees)) {
        // Within six units both attacks are in reach. Power is tested first, so melee is used
        // there only while the power timer is still running.
        if (!(powerAttackTimer > 0.0f) && victimInfo.distance < kPowerReach) {
            buttonStatePress(controls.buttons[kButtonPower]);
        } else if (!(attackTimer > 0.0f) && victimInfo.distance <= kMeleeReach) {
            buttonStatePress(controls.buttons[kButtonMelee]);
        }
    }
    checkAllies(kAllyAssist, "CSoldier");
}

int32_t CGemini::chooseAiState(const float dt) {
    CCharacter* const her = heroine();
    // The victim is chosen anew only while the heroine is inside the guard distance; otherwise the
    // last sight state stands.
    if (her != nullptr && distanceSquared(her->position, position) <= guardDistance * guardDistance) {
        victimInfo.sightState = chooseVictim(dt);
    }
    CCharacter* const victim = victimInfo.victim;
    const int32_t sight = victimInfo.sightState;
    if (victim != nullptr && sight == 1) {
        checkAllies(kAllyPurposeVictim, "CSoldier");
        checkAllies(kAllyPurposeInRange, "CSoldier");
        victimInfo.distance = (victim->position - position).length();
    }
    // An allies' search signal overrides whatever goal was set, but only for a twin without a
    // victim.
    if (alertInfo.heardState == kAllySignalSearch && victim == nullptr) {
        victimInfo.sightState = 2;
        forgetPatrolRoute();
        return kGoalSearch;
    }
    const float vertical = aiWordB == kMoveStrafing ? 5.0f : kArrivalHeight;
    // An empty destination never counts as reached, so the goals that wait for arrival do not end
    // just because no point was chosen yet.
    const auto arrived = [&](const float v) { return isSetPoint(destination) && isAtDestination(arrivalTolerance(), v); };
    switch (goal) {
        case kGoalSearch:
            return sight == 1 ? kGoalChase : kGoalSearch;
        case kGoalRetreat:
            return arrived(kArrivalHeight) ? kGoalRelaxed : kGoalRetreat;
        case kGoalRelaxed:
            if (sight == 1) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            if (sight == 2) {
                return kGoalSearch;
            }
            // Patrol resumes only when the ambient timer is nearly out. The destination is emptied
            // so that chooseDestination asks for the next patrol point.
            if (hasPatrolPattern() && standAmbientTimer < 1.0f) {
                destination = nonePoint();
                return kGoalPatrol;
            }
            return kGoalRelaxed;
        case kGoalPatrol:
            // Any sight state but 0 ends the patrol in a chase, whereas a relaxed twin answers
            // state 2 with a search.
            if (sight == 0) {
                return arrived(kArrivalHeight) ? kGoalRelaxed : kGoalPatrol;
            }
            forgetPatrolRoute();
            return kGoalChase;
        case kGoalSearchArea:
            return sight == 1 ? kGoalChase : kGoalSearchArea;
        case kGoalChase:
        case kGoalAttack: {
            if (victim == nullptr) {
                return kGoalRelaxed;
            }
            const CVector d = victim->position - position;
            // The victim is almost straight above or below, where walking closer gains nothing: an
            // offset of (1, 7, -1) qualifies, (1, 5, -1) does not. Emptying the destination lets
            // the evading case draw a new point.
            if (std::fabs(d.x) <= 2.0f && std::fabs(d.z) <= 2.0f && (d.y > 6.0f || d.y < -3.0f)) {
                destination = nonePoint();
                return kGoalEvading;
            }
            closeRange = 6.0f;
            forgetDeadPillars();
            // While the heroine is the scripted victim and a pillar remains, distance does not
            // switch the twin between chase and attack; cover decides where it goes.
            if (scriptVictim != nullptr && scriptVictim == her && (coverPillar(0) != nullptr || coverPillar(1) != nullptr)) {
                return goal;
            }
            return victimInfo.distance < closeRange ? kGoalAttack : kGoalChase;
        }
        case kGoalEvading:
            return arrived(vertical) ? 14 : kGoalEvading;
        // The second half of an evasion: chooseDestination sends the twin back to searchPoint,
        // where it stood when the evasion point was drawn. Arriving there, or seeing the victim on
        // the way, resumes the chase.
        case 14:
            if (!isSetPoint(destination)) {
                return kGoalRelaxed;
            }
            if (arrived(vertical) || (victim != nullptr && canSee(victim, 360.0f))) {
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                return kGoalChase;
            }
            return 14;
        default:
            return goal;
    }
}

CVector CGemini::chooseDestination() {
    CCharacter* const victim = victimInfo.victim;
    CCharacter* const her = heroine();
    // Cover comes before every goal. The pillars are tried in index order, so the second is used
    // only when the first is gone or yields no point.
    if (scriptVictim != nullptr && scriptVictim == her) {
        forgetDeadPillars();
        for (int32_t i = 0; i < 2; ++i) {
            CBraskActor* const pillar = coverPillar(i);
            if (pillar != nullptr && findCoverPoint(pillar)) {
                return destination;
            }
        }
        // With no cover point the twin's destination becomes its own place. A retreat is exempt
        // because its case below keeps using the point already chosen.
        if (goal != kGoalRetreat) {
            destination = position;
            victimAbove = false;
        }
    }
    const int32_t cellMask = pathRequest.getCellMask();
    const auto arrived = [&](const float extra) {
        return isSetPoint(destination) && isAtDestination(arrivalTolerance() + extra, kArrivalHeight);
    };
    switch (goal) {
        case kGoalSearch: {
            const bool lastKnown = alertInfo.heardState == 2;
            const CVector target = lastKnown ? victimInfo.lastKnownPosition : alertInfo.point;
            // An alert point only has to be approached, so it gets five units of extra tolerance;
            // the last known position must be reached more exactly.
            const float extra = lastKnown ? 0.0f : 5.0f;
            if (!isSetPoint(target)) {
                goal = kGoalRelaxed;
                return position;
            }
            pathRequest.start = position;
            pathRequest.destination = target;
            if (pathRequest.getNextWaypoint() < 0) {
                goal = kGoalRelaxed;
                return position;
            }
            // The member has to be set before arrived is called, since the lambda measures against
            // destination and not against target.
            destination = target;
            if (arrived(extra)) {
                searchAreaTimer = randomFloat(5.0f, 10.0f);
                // The full length is kept beside the running timer so that the search-area case
                // can tell when half of it has passed.
                stateValue = searchAreaTimer;
                clearRecentPoints();
                goal = kGoalSearchArea;
            } else {
                goal = kGoalSearch;
            }
            return target;
        }
        case kGoalRetreat: {
            if (isSetPoint(destination)) {
                return destination;
            }
            CVector point = choosePatrolPoint(2, "CSoldier", 5.0f, 300.0f, cellMask);
            if (!isSetPoint(point)) {
                point = choosePatrolPoint(0, "CSoldier", 30.0f, 400.0f, cellMask);
            }
            searchPoint = position;
            return isSetPoint(point) ? point : position;
        }
        case kGoalRelaxed:
            return position;
        case kGoalPatrol: {
            if (isSetPoint(destination) && !arrived(0.0f)) {
                return destination;
            }
            const CVector point = nextPatrolPoint();
            return isSetPoint(point) ? point : position;
        }
        case kGoalSearchArea: {
            if (!(searchAreaTimer > 0.0f)) {
                goal = kGoalRelaxed;
                return position;
            }
            if (isSetPoint(destination) && !arrived(0.0f)) {
                return destination;
            }
            // The second half of the search cheats toward a victim within 30 units (900 squared).
            // If 8 seconds were drawn, this starts once 4 or fewer remain.
            if (searchAreaTimer <= stateValue * 0.5f && victim != nullptr &&
                distanceSquared(victim->position, position) < 900.0f) {
                return victim->position;
            }
            const CVector point = choosePatrolPoint(0, "CSoldier", 5.0f, 30.0f, cellMask);
            if (isSetPoint(point)) {
                searchPoint = position;
                return point;
            }
            // With nowhere left to look, the victim and sight state are dropped too; otherwise the
            // relaxed goal could take up the hunt again from old data.
            victimInfo.victim = nullptr;
            victimInfo.sightState = 0;
            searchAreaTimer = 0.0f;
            goal = kGoalRelaxed;
            return position;
        }
        case kGoalChase:
        case kGoalAttack:
            if (victim == nullptr) {
                return position;
            }
            // Set first because isAtDestination reads it. Within four units the twin's own
            // position is returned, so it stops short and does not push into the victim.
            destination = victim->position;
            return isAtDestination(4.0f, kArrivalHeight) ? position : victim->position;
        case kGoalEvading: {
            if (isSetPoint(destination)) {
                return destination;
            }
            const bool leaping = aiWordB == kMoveStrafing;
            const CVector point =
                choosePatrolPoint(1, "CSoldier", leaping ? 30.0f : 5.0f, leaping ? 60.0f : 30.0f, cellMask);
            // Remembers the place being left; goal 14 uses it as the way back.
            searchPoint = position;
            return isSetPoint(point) ? point : position;
        }
        case 14:
            return searchPoint;
        default:
            return destination;
    }
}

bool CGemini::findCoverPoint(CBraskActor* const pillar) {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr || pillar == nullptr) {
        destination = position;
        victimAbove = false;
        return false;
    }
    const CGemini* const twin = partnerTwin();
    // Cover is given up while the partner is blocking or engaged. The destination and flag stay
    // untouched here, unlike in the other failures, and the caller goes on to the next pillar or
    // its fallback.
    if ((twin != nullptr && isBlockFamilyState(twin->currentState())) || partnerEngaged) {
        return false;
    }
    const CVector p = {pillar->position.x, position.y, pillar->position.z};
    const CVector away = victim->position - p;
    const float d = away.length();
    // A victim almost on the pillar gives no usable direction, and the division by d below needs a
    // distance clearly above zero.
    if (!(d >= 0.5f)) {
        destination = position;
        victimAbove = false;
        return false;
    }
    // The twin stands as far behind the pillar as the victim is in front of it, within 2 to 20
    // units. With all three level, the pillar at x = 10 and the victim at x = 16, the point is x =
    // 4; a victim 40 units off still gives only 20.
    const float m = std::clamp(d, 2.0f, 20.0f);
    destination = p - away * (m / d);
    victimAbove = !isAtDestination(2.0f, kArrivalHeight);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Motion from the controls

void CGemini::chooseMotion() {
    const int32_t current = currentState();
    if (controls.turn > -0.01f && controls.turn < 0.01f) {
        controls.turn = 0.0f;
    }
    SButtonState& melee = controls.buttons[kButtonMelee];
    SButtonState& power = controls.buttons[kButtonPower];
    SButtonState& throwing = controls.buttons[kButtonThrow];
    SButtonState& stop = controls.buttons[kButtonStop];
    SButtonState& strafe = controls.buttons[kButtonStrafe];
    // All five buttons are read before any is cleared, so one press is used for one choice and
    // cannot start a second attack later.
    const bool meleePressed = buttonStateIsHeld(melee);
    const bool powerPressed = buttonStateIsHeld(power);
    const bool throwPressed = buttonStateIsHeld(throwing);
    const bool stopPressed = buttonStateIsHeld(stop);
    const bool strafing = buttonStateIsHeld(strafe);
    for (SButtonState* const button : {&melee, &power, &throwing, &stop, &strafe}) {
        buttonStateClear(*button);
    }
    CCharacter* const victim = victimInfo.victim;
    const bool sim = twinIndex == 1;

    int32_t state = -1;
    const int32_t code = stickDirection(strafing ? 3 : 1);
    if (code == 0) {
        // Once both timers are out a new cycle is drawn. With draws of 8 and 40 the twin may stand
        // in combat idle for 8 seconds, then in plain idle until 48 seconds have passed.
        if (!(standAmbientTimer > 0.0f) && !(standRegularTimer > 0.0f)) {
            standAmbientTimer = randomFloat(5.0f, 10.0f);
            standRegularTimer = standAmbientTimer + randomFloat(30.0f, 60.0f);
        }
        const bool attackAsked = meleePressed || powerPressed || throwPressed;
        state = standAmbientTimer > 0.0f && aiInControl != 0 && victim != nullptr && !attackAsked && aiWordA != 2
                    ? kStateCombatIdle
                    : kStateIdle;
    } else if (code == 1) {
        state = kStateTurnLeft;
    } else if (code == 2) {
        state = kStateTurnRight;
    } else if (code >= 3 && code <= 10) {
        // The eight moving codes map onto consecutive states, so code 3 gives 50 and code 10 gives
        // 57.
        state = kStateRun + code - 3;
    }

    const bool onFoot = aiWordB == kMoveOnFoot;
    // An attack replaces the movement chosen above. The chain fixes the precedence: melee, then
    // power, throw and stop.
    if (meleePressed && onFoot) {
        if (victim == nullptr) {
            state = kStateCombatIdle;
        } else {
            static constexpr int32_t kSim[3] = {66, 67, 70};
            static constexpr int32_t kSig[3] = {69, 68, 70};
            const int32_t r = randomInt(0, 2);
            state = sim ? kSim[r] : kSig[r];
            // Each attack draws one serial here, and strike puts it on every blow of that motion.
            attackSerial = newDamageSerial();
            if (state == kStateDoubleKick) {
                gSound.stop(attackSound);
                attackSound = playSound("kick_lev2_N.wav");
            }
        }
    } else if (powerPressed && onFoot) {
        if (victim == nullptr) {
            state = kStateCombatIdle;
        } else {
            const float b = bearingOf(victim->position);
            const float degrees = b * (180.0f / kPi);
            const int32_t r = randomInt(0, 4);
            yawDelta = b;
            static constexpr int32_t kBehind[5] = {73, 77, 81, 89, 85};
            static constexpr int32_t kLeft[5] = {74, 78, 82, 90, 86};
            static constexpr int32_t kRight[5] = {71, 75, 79, 87, 83};
            static constexpr int32_t kFront[5] = {72, 76, 80, 88, 84};
            const int32_t* row = nullptr;
            // The four sectors leave gaps. A victim at 45 degrees fits none of them, so no power
            // attack starts and combat idle is chosen, although yawDelta already holds the bearing
            // to him.
            if (std::fabs(degrees) >= 170.0f) {
                row = kBehind;
            } else if (degrees >= -105.0f && degrees <= -75.0f) {
                row = kLeft;
            } else if (degrees >= 75.0f && degrees <= 105.0f) {
                row = kRight;
            } else if (degrees >= -10.0f && degrees <= 10.0f) {
                row = kFront;
            }
            if (row == nullptr) {
                state = kStateCombatIdle;
            } else {
                // The last column differs between the twins: Sigmund's is eight states on.
                state = r == 4 && !sim ? row[4] + 8 : row[r];
            }
            attackSerial = newDamageSerial();
            if (row == kFront) {
                const char* sound = nullptr;
                switch (state) {
                    case 72: sound = "flipsmash_lev3H_N.wav"; break;
                    case 76: sound = "kickpunch_lev3_N.wav"; break;
                    case 80: sound = "flipleg_lev2_N.wav"; break;
                    case 84: sound = "elbo_lev1H_N.wav"; break;
                    case 88: sound = "kick_lev2_N.wav"; break;
                    case 92: sound = "backhand_lev1H_N.wav"; break;
                    default: break;
                }
                if (sound != nullptr) {
                    gSound.stop(attackSound);
                    attackSound = playSound(sound);
                }
            }
        }
    } else if (throwPressed && onFoot) {
        state = sim ? kStateThrowSim : kStateThrowSig;
        attackSerial = newDamageSerial();
    } else if (stopPressed && onFoot) {
        state = kStateIdle;
    }
    // The state already playing is not asked for again, so holding a direction does not request
    // the same motion on every call.
    if (state >= 0 && state != current) {
        askState(state);
    }
}

bool CGemini::decideThrow() {
    // True means that the disc takes up this step, not that a throw was pressed; thinkStep then
    // skips the close attacks.
    if (discState != kDiscInHand) {
        return true;
    }
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return false;
    }
    CGemini* const twin = partnerTwin();
    if (twin != nullptr) {
        // Reset before the distance test, so the twin nearer to the victim leaves with the flag
        // off. The value outlives this call: findCoverPoint reads it on the next step to decide
        // whether to leave cover.
        partnerEngaged = false;
        // The nearer twin leaves the throw to the farther one. At 10 units, with the partner at
        // 25, this twin returns false and goes on to its close attacks.
        if (distanceSquared(twin->position, victim->position) > distanceSquared(position, victim->position)) {
            return false;
        }
        partnerEngaged = isBlockFamilyState(twin->currentState()) ||
                         distanceSquared(twin->position, victim->position) <= kEngagedDistance * kEngagedDistance;
    }
    // An engaged partner lifts both the wait for the disc timer and, below, the need to have the
    // victim in front. The distance or height condition holds either way.
    if (!(discReadyTimer > 0.0f) || partnerEngaged) {
        forgetDeadPillars();
        CVector local;
        worldToLocal(local, victim->position);
        const bool far = (victim->position - position).length() >= kThrowDistance ||
                         victim->position.y - position.y >= kAboveLimit;
        if (far && (local.z > 0.0f || partnerEngaged)) {
            buttonStatePress(controls.buttons[kButtonThrow]);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Strikes

void CGemini::strike(const int32_t state, const bool secondHit) {
    // Stays -1 for a state without an entry in the chain below, and strike then returns without
    // touching anyone.
    int32_t bone = -1;
    float radius = 1.0f;
    int32_t type = kDamageKnockDown;
    float least = 0.0f;
    float most = 0.0f;
    bool power = true;
    const char* sound = nullptr;
    if (isIn(state, 66, 69)) {
        // States 66 and 67 strike with the left hand, 68 and 69 with the right. The light blows
        // are the outer two, 66 and 69, so each twin has one light and one heavy single strike.
        bone = state <= 67 ? kBoneLHand : kBoneRHand;
        radius = 0.5f;
        type = kDamageGeneric;
        const bool light = state == 66 || state == 69;
        least = light ? 50.0f : 80.0f;
        most = light ? 60.0f : 100.0f;
        power = false;
    } else if (state == kStateDoubleKick) {
        bone = secondHit ? kBoneLHand : kBoneRFoot;
        least = 130.0f;
        most = 150.0f;
        power = false;
        sound = "kick1.wav @ 3";
    } else if (isIn(state, 71, 74)) {
        bone = twinIndex == 0 ? kBoneRHand : kBoneLHand;
        least = 150.0f;
        most = 180.0f;
    } else if (isIn(state, 75, 78)) {
        bone = kBoneRHand;
        least = 180.0f;
        most = 210.0f;
    } else if (isIn(state, 79, 82)) {
        bone = secondHit ? kBoneLFoot : kBoneRFoot;
        least = 210.0f;
        most = 250.0f;
        sound = "kick1.wav @ 3";
    } else if (isIn(state, 83, 86)) {
        bone = kBoneLForearm;
        least = 250.0f;
        most = 270.0f;
        sound = "soldier-punch? @ 3";
    }
    // The table entry is checked as well as the index, because a bone known to the class may have
    // no match in the skeleton.
    if (bone < 0 || gSet == nullptr || classBone[bone] < 0) {
        return;
    }
    CCollisionInfo query;
    query.setSphere(getBoneWorldPos(classBone[bone]), radius);
    query.purpose = kPurposeDamage;
    query.ignoreActor(this);
    // Whoever carries the twin is left out of the query as the twin itself is, since both would
    // lie within reach of the striking bone.
    if (getCarrier() != nullptr) {
        query.ignoreActor(getCarrier());
    }
    SDamageInfo blow;
    blow.source = this;
    blow.serial = attackSerial;
    blow.damageType = type;
    blow.amount = randomFloat(least, most);
    if (gSet->damageActors(query, blow) > 0) {
        strikeLanded(power, sound);
    }
}

void CGemini::strikeLanded(const bool power, const char* const sound) {
    // Power and melee have separate pauses, so a landed melee does not delay the next power
    // attack.
    if (power) {
        powerAttackTimer = randomFloat(4.0f, 6.0f);
    } else {
        attackTimer = randomFloat(0.8f, 1.2f);
    }
    // A sound started with the motion in chooseMotion is left to finish; only a silent attack gets
    // its hit sound here.
    if (!gSound.isPlaying(attackSound)) {
        attackSound = playSound(sound != nullptr ? sound : "soldier-punch?.wav @ 3");
    }
    // The first blow that lands asks for combat idle, so the rest of the attack is not played out
    // for its own sake.
    desiredState = kStateCombatIdle;
    motion.setDesiredState(desiredState);
}

// ---------------------------------------------------------------------------------------------
// Blocks and sidesteps

void CGemini::reactToHeroGrab(const int32_t attackMode) {
    CCharacter* const her = heroine();
    if (her == nullptr || distanceSquared(her->position, position) > kBlockReach * kBlockReach) {
        return;
    }
    int32_t mode = attackMode;
    // Rage is answered with the blocks for mode 2, but the block is marked as one that does not
    // count.
    if (mode == kRageMode) {
        mode = 2;
        blockCounts = false;
    } else {
        blockCounts = true;
    }
    const float degrees = bearingOf(her->position) * (180.0f / kPi);
    const int32_t current = currentState();
    const bool blocking = isBlockingState(current);
    // 0 for -90..-45, 1 front, 2 for 45..90, -1 beyond 90.
    int32_t sector = -1;
    if (std::fabs(degrees) <= 45.0f) {
        sector = 1;
    } else if (degrees > 45.0f && degrees <= 90.0f) {
        sector = 2;
    } else if (degrees < -45.0f && degrees >= -90.0f) {
        sector = 0;
    }
    const bool sim = twinIndex == 1;
    int32_t state = -1;
    if (!blocking) {
        // Twin 1's start states; twin 0's are twelve on.
        static constexpr int32_t kStarts[3][3] = {{-1, 31, 23}, {27, 23, 31}, {-1, 27, 23}};
        // With the heroine in front, mode 2 gives 23 for twin 1 and 35 for twin 0. At 60 degrees,
        // mode 1 finds -1 in the table, which leads to the sidestep below, as does any unknown
        // mode.
        if (sector >= 0 && mode >= 1 && mode <= 3) {
            const int32_t start = kStarts[sector][mode - 1];
            state = start < 0 ? -1 : sim ? start : start + 12;
        }
    } else {
        state = chooseBlockHold(mode, sector);
    }
    if (state < 0) {
        trySidestep();
        return;
    }
    desiredState = state;
    motion.setDesiredState(state);
    // Cleared so that the twin may answer with a power attack as soon as it thinks again after the
    // block.
    powerAttackTimer = 0.0f;
    // Only a new block starts the hold time here; for one in progress chooseBlockHold decides
    // whether to extend it.
    if (!blocking) {
        blockHoldTimer = kBlockHold;
    }
}

int32_t CGemini::chooseBlockHold(const int32_t mode, const int32_t sector) {
    // Twin 1's first hold state of the pair; twin 0's are twelve on.
    static constexpr int32_t kHolds[3][3] = {{24, 32, -1}, {28, 24, 32}, {-1, 28, 24}};
    if (sector < 0 || sector > 2 || mode < 1 || mode > 3) {
        return -1;
    }
    const int32_t first = kHolds[sector][mode - 1];
    if (first < 0) {
        return -1;
    }
    // In front, mode 2 gives the pair 24 and 25 for twin 1, and 36 and 37 for twin 0.
    const int32_t a = twinIndex == 1 ? first : first + 12;
    const int32_t b = a + 1;
    const int32_t current = currentState();
    // While the switch timer runs, the answer comes from the current pair without renewing the
    // hold time. Once it is out, each further attack moves to the other hold of the pair and
    // restarts both timers.
    const bool switching = blockSwitchTimer > 0.0f;
    if (current == a) {
        if (switching) {
            return a;
        }
        blockHoldTimer = kBlockHold;
        blockSwitchTimer = kBlockSwitch;
        return b;
    }
    // Reached from the second hold, but also from a start state or another family; those enter the
    // pair at its first hold unless a switch is still running.
    if (switching) {
        return b;
    }
    blockHoldTimer = kBlockHold;
    blockSwitchTimer = kBlockSwitch;
    return a;
}

bool CGemini::trySidestep() {
    CCharacter* const victim = victimInfo.victim;
    // A twin with no victim skips the facing test and may still step aside.
    if (victim != nullptr && !isFacingPoint(victim->position, kGeminiFacingDegrees)) {
        return false;
    }
    // One side is drawn per call; if it is blocked the other is not tried, and the twin simply
    // stays put.
    const float side = randomInt(0, 1) == 0 ? 1.0f : -1.0f;
    if (gSet == nullptr) {
        return false;
    }
    const CVector from = {position.x, position.y + kSidestepRise, position.z};
    const CVector to = {position.x + kSidestepReach * side, position.y + kSidestepRise, position.z};
    CCollisionInfo across;
    across.setSegment(from, to);
    // Actors are ignored in both probes, so only the set itself can rule out the step.
    across.ignoreAllActors();
    if (gSet->collide(across)) {
        return false;
    }
    CCollisionInfo down;
    // The probe starts two units up and drops five, so the landing place may lie up to three units
    // below the twin's own level; a deeper drop cancels the step.
    down.setSegment(to, CVector{to.x, to.y - kSidestepFloor, to.z});
    down.ignoreAllActors();
    if (!gSet->collide(down)) {
        return false;
    }
    askState(side > 0.0f ? kStateSidestepRight : kStateSidestepLeft);
    return true;
}
