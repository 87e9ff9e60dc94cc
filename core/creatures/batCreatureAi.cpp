// The bat's mind: goals and destinations, the buttons it presses, the motions those buttons choose,
// and the strikes of its attack motions.
#include "core/creatures/batCreature.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/anim/skeleton.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/creatureNames.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <cmath>

namespace {

using B = CBatCreature;

// Cap on the rise that feeds the climb's upward push. A waypoint 60 above the bat counts as 25,
// while one below gives a negative rise that has no lower limit.
constexpr float kMostClimb = 25.0f;
constexpr float kScriptedClimb = 16.0f;
constexpr float kBatLandingHeight = 3.0f;
constexpr float kRetreatMorale = 0.4f;
constexpr float kVerticalInAir = 5.0f;
constexpr float kRaise = 5.0f;
// An attack button is pressed only within this angle of the victim. kStraightDegrees lies inside
// it, so the two side strikes cover the band between 5 and 10 degrees.
constexpr float kBatFacingDegrees = 10.0f;
constexpr float kStraightDegrees = 5.0f;
constexpr float kFlyClearance = 6.0f;
constexpr float kFlyHeightChange = 5.0f;
constexpr float kBatFlightSpeed = 32.0f;

// Runs parallel to kAttackStates: entry i here asks for state i there, so both must keep the same
// order and length. The order is also the priority, since selectMotion stops at the first pressed
// button.
const int32_t kAttackButtons[] = {B::kButtonStrikePositive, B::kButtonStrikeNegative, B::kButtonStrikeStraight,
                                  B::kButtonBite, B::kButtonAirStrike};
const int32_t kAttackStates[] = {B::kStateStrikePositive, B::kStateStrikeNegative, B::kStateStrikeStraight,
                                 B::kStateBite, B::kStateAirStrike};

}  // namespace

// The horizontal tolerance comes from arrivalTolerance() and the vertical one from the caller.
// Both destination and goal must be up to date before this is asked.
bool CBatCreature::hasArrived(const float vertical) const {
    return isAtDestination(arrivalTolerance(), vertical);
}

// ---------------------------------------------------------------------------------------------
// By motion state

void CBatCreature::thinkByMotionState(const float dt) {
    headLookOff = 0;
    const int32_t state = currentState();
    // Accelerates upward by gravity plus the remaining rise. With the waypoint 10 above, the speed
    // gains (gravity + 10) * dt, and the push fades as the bat nears that height. Without the AI
    // there is no waypoint to trust, so a fixed rise of 16 is used.
    const auto climb = [&] {
        float rise = pathRequest.nextWaypoint.y - position.y;
        if (rise > kMostClimb) {
            rise = kMostClimb;
        }
        if (aiInControl == 0) {
            rise = kScriptedClimb;
        }
        velocity.y += (gGame->gravity + rise) * dt;
    };
    if (state == kStateStand || state == kStateWalkBackOff || state == kStateWalk ||
        isStateIn(state, kStateClimb, kStateTurnPositive)) {
        // Set before deciding, because airborne() reads it and the goal, destination, buttons and
        // motion below all depend on it.
        moveMode() = state >= kStateClimb ? 3 : 2;
        if (aiInControl != 0) {
            // The order matters: the destination is picked for the new goal, and the buttons steer
            // to that destination. chooseDestination and writeControls may both replace the goal
            // again, so goal must be stored before they run.
            goal = decideAiState(dt);
            destination = chooseDestination();
            writeControls();
        }
        selectMotion();
        // Tests the state the tick began with, not the one selectMotion has just asked for, so a
        // newly requested climb gets its push only once it is the current state.
        if (state == kStateClimb) {
            climb();
        }
    } else if (state == kStateTakeOff) {
        moveMode() = 3;
        climb();
        motion.motionDelta.zero();
    } else if (isStateIn(state, kStateStrikePositive, kStateAirStrike)) {
        moveMode() = state == kStateAirStrike ? 3 : 2;
        // The swing is split by normalized frame: below 1 is the wind-up, 1 to 2 is phase 0 and 3
        // to 4 is phase 1. At 2.5, for example, nothing is tested.
        const float f = motion.getNormalizedFrame();
        if (f < 1.0f) {
            // A new swing: new serials, and it may land again.
            for (uint32_t& serial : strikeSerials) {
                serial = 0;
            }
            swingLanded = false;
            if (!gSound.isPlaying(attackSound)) {
                attackSound = playSound("batcreature-attack-a-?.wav @ 1");
            }
        } else if (f <= 2.0f) {
            strike(state, 0);
        } else if (f >= 3.0f && f <= 4.0f) {
            strike(state, 1);
        }
    } else if (isStateIn(state, kStateHitBehind, kStateHitBehind + 3)) {
        yawDelta = 0.0f;
        headLookOff = 1;
        moveMode() = 2;
    } else if (state == kStateHitAirborne || state == kStateFalling) {
        moveMode() = 3;
        // A falling bat counts as down once it is less than 3 above the ground. Its velocity is
        // cleared so that the fall does not carry on into the fallen state.
        if (position.y - groundHeight < kBatLandingHeight) {
            requestState(kStateFallen);
            velocity.zero();
        }
    } else if (state == kStateFallen) {
        moveMode() = 3;
        motion.motionDelta.zero();
    } else if (isStateIn(state, kStateDeadFirst, kStateDeadLast)) {
        moveMode() = 2;
        if (leaveBloodPool(kCreatureBloodType, true)) {
            gSound.stop(attackSound);
        }
    } else if (isStateIn(state, 43, kStateHarpoonLast)) {
        moveMode() = 3;
    }
}

// ---------------------------------------------------------------------------------------------
// Decisions

int32_t CBatCreature::decideAiState(const float dt) {
    const float total = courage + loyalty;
    // With courage and loyalty adding up to 2, morale 1 gives a ratio of 0.5 and a retreat, while
    // morale 0.6 gives 0.3 and flight. If the bat already has that goal, the code goes on to the
    // switch so that arrival can be noticed.
    if ((morale < total || woundLevel() != 0) && whoIsControllingMe == nullptr) {
        // Persona values that add up to nothing leave no morale to speak of.
        const float ratio = total > 0.0f ? morale / total : 0.0f;
        const int32_t away = ratio >= kRetreatMorale ? kGoalRetreat : kGoalFlee;
        if (goal != away) {
            destination = nonePoint();
            return away;
        }
    }
    CBraskActor* const hero = gHeroes[0];
    // Sight is refreshed only while the heroine is within guardDistance; beyond that the previous
    // sightState stays in force.
    if (hero != nullptr && (hero->position - position).length() < guardDistance) {
        victimInfo.sightState = chooseVictim(dt);
    }
    CCharacter* const victim = victimInfo.victim;
    const int32_t sight = victimInfo.sightState;
    const bool found = victim != nullptr && sight == 1;
    if (found) {
        checkAllies(kAllyPurposeVictim, "CBatCreature");
        victimInfo.distance = (victim->position - position).length();
    }
    const auto alert = [&] {
        if (hasPart(kPartHead1) && deathState() != 2) {
            playSpeech(kSpeechAlert, "batcreature", "CBatCreature", 0);
        }
    };
    const float vertical = airborne() ? kVerticalInAir : kArrivalHeight;
    switch (goal) {
        case kGoalSearch:
            if (found) {
                alert();
                return kGoalChase;
            }
            return kGoalSearch;
        case kGoalRetreat:
        case kGoalFlee:
            if (!isSetPoint(destination)) {
                return kGoalRetreat;
            }
            // Reaching the refuge restores some morale before relaxing. If morale is still below
            // courage plus loyalty on the next decision, the bat sets off again.
            if (hasArrived(kArrivalHeight)) {
                recoverMorale(0.5f);
                return kGoalRelaxed;
            }
            return goal;
        case kGoalRelaxed:
            if (found) {
                forgetPatrolRoute();
                alert();
                return kGoalChase;
            }
            if (victim != nullptr && sight == 2) {
                return kGoalSearch;
            }
            // A bat bound to a post never gets as far as the patrol check below: it either goes
            // back to the post or stays relaxed.
            if (ourPost != nullptr && postModeFlag != 0) {
                return (ourPost->position - position).length() > kPostReach ? kGoalReturnToPost : kGoalRelaxed;
            }
            if (hasPatrolPattern() && standAmbientTimer < 1.0f) {
                // Clearing the destination makes chooseDestination ask for the next patrol point
                // instead of keeping the old one.
                destination = nonePoint();
                return kGoalPatrol;
            }
            return kGoalRelaxed;
        case kGoalPatrol:
            // Any non-zero sight breaks off a patrol, while a relaxed bat needs sight 1 to chase.
            // With sight 2 and a victim, the chase turns into a search on the following decision.
            if (sight != 0) {
                forgetPatrolRoute();
                alert();
                return kGoalChase;
            }
            return hasArrived(kArrivalHeight) ? kGoalRelaxed : kGoalPatrol;
        case kGoalSearchArea:
            if (found) {
                alert();
                return kGoalChase;
            }
            return kGoalSearchArea;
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
            // The comparison is strict: with a reach of 7, a victim at 6.9 is attacked and one at
            // exactly 7 is still chased.
            return victimInfo.distance < attackRange ? kGoalAttack : kGoalChase;
        case kGoalAttack:
            if (evadeRequest != 0) {
                // Rolled on each decision while the request stands. An evasiveness of 0.5 needs a
                // roll above 0.7, roughly three times in ten. A failed roll continues the attack
                // without reaching the victim and distance checks below.
                if (randomFloat(0.0f, 1.0f) + evasiveness > 1.2f) {
                    destination = nonePoint();
                    return kGoalEvading;
                }
                return kGoalAttack;
            }
            if (victim == nullptr) {
                return kGoalRelaxed;
            }
            return victimInfo.distance < attackRange ? kGoalAttack : kGoalChase;
        case kGoalEvading:
            // The goal can be entered with no destination, after a landed air strike or a failed
            // path. Arrival therefore counts only once a point has been set.
            return isSetPoint(destination) && hasArrived(vertical) ? kGoalUnEvading : kGoalEvading;
        case kGoalUnEvading:
            // Going back ends early when the victim can be seen in any direction, hence the full
            // 360 degrees.
            if (hasArrived(vertical) || (victim != nullptr && canSee(victim, 360.0f))) {
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                return kGoalChase;
            }
            return kGoalUnEvading;
        case kGoalComeToAssistance:
            if (found) {
                alert();
                return kGoalChase;
            }
            return hasArrived(kArrivalHeight) ? kGoalRelaxed : goal;
        case kGoalReturnToPost:
            if (sight != 0) {
                alert();
                return kGoalChase;
            }
            return hasArrived(kArrivalHeight) ? kGoalRelaxed : goal;
        default:
            return goal;
    }
}

// Returns the point for the current goal, which the caller stores in destination. Goals that
// travel to a picked point keep it until arrival, so the route does not change every tick. Where
// nothing can be found the bat's own position is returned, which means staying put, usually with
// the goal dropped to relaxed.
CVector CBatCreature::chooseDestination() {
    CCharacter* const victim = victimInfo.victim;
    const auto giveUpVictim = [&] {
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
    };
    switch (goal) {
        case kGoalSearch: {
            // The last known position is used when either hearing or sight is in state 2;
            // otherwise the point of the alert is searched.
            const CVector point = alertInfo.heardState == 2 || victimInfo.sightState == 2
                                      ? victimInfo.lastKnownPosition
                                      : alertInfo.point;
            if (!isSetPoint(point)) {
                goal = kGoalRelaxed;
                return position;
            }
            pathRequest.start = position;
            pathRequest.destination = point;
            // The route is tried before the search is accepted. A negative answer means no way
            // there, so the victim is forgotten, or the bat would keep searching for a point it
            // cannot reach.
            if (pathRequest.getNextWaypoint() < 0) {
                goal = kGoalRelaxed;
                giveUpVictim();
                return position;
            }
            // Stored here already, ahead of the caller, because hasArrived measures against the
            // member and not against the local point.
            destination = point;
            if (hasArrived(kArrivalHeight)) {
                searchAreaTimer = randomFloat(30.0f, 60.0f);
                searchAreaStart = searchAreaTimer;
                alertTimer = searchAreaTimer;
                clearRecentPoints();
                goal = kGoalSearchArea;
            }
            return point;
        }
        case kGoalRetreat:
        case kGoalFlee: {
            if (isSetPoint(destination)) {
                return destination;
            }
            // Two rounds with different kinds and limits: the second call is made only when the
            // first finds nothing.
            CVector point = choosePatrolPoint(2, "CBatCreature", 5.0f, 300.0f, pathRequest.getCellMask());
            if (!isSetPoint(point)) {
                point = choosePatrolPoint(0, "CBatCreature", 30.0f, 400.0f, pathRequest.getCellMask());
            }
            if (!isSetPoint(point)) {
                // Nowhere to go: it dies where it is.
                hitPoints = 0.0f;
                SDamageInfo end;
                die(end);
                return destination;
            }
            // Remembers where the bat set out. The evading goal does the same, and un-evading
            // later returns to that spot.
            evadeStart = position;
            return point;
        }
        case kGoalRelaxed:
            return position;
        case kGoalPatrol: {
            // A point still being flown or walked to is kept; only an unset or reached one asks
            // the route for the next.
            if (isSetPoint(destination) && !hasArrived(kArrivalHeight)) {
                return destination;
            }
            const CVector point = nextPatrolPoint();
            return isSetPoint(point) ? point : position;
        }
        case kGoalSearchArea: {
            // The timer limits the whole search. Until it runs out, each point reached is followed
            // by another one nearby.
            if (!(searchAreaTimer > 0.0f)) {
                goal = kGoalRelaxed;
                return position;
            }
            if (isSetPoint(destination) && !hasArrived(kArrivalHeight)) {
                return destination;
            }
            // In the second half of the search the bat closes in on a victim within 30 units (900
            // is 30 squared), seen or not. A search started at 40 does so once 20 or less remains.
            if (victim != nullptr && searchAreaTimer <= searchAreaStart * 0.5f) {
                const CVector d = victim->position - position;
                if (d.x * d.x + d.y * d.y + d.z * d.z < 900.0f) {
                    return victim->position;
                }
            }
            const CVector point = choosePatrolPoint(0, "CBatCreature", 5.0f, 30.0f, pathRequest.getCellMask());
            evadeStart = position;
            if (!isSetPoint(point)) {
                giveUpVictim();
                searchAreaTimer = 0.0f;
                goal = kGoalRelaxed;
                return position;
            }
            return point;
        }
        case kGoalChase:
        case kGoalAttack: {
            if (victim == nullptr) {
                return destination;
            }
            const float distance = (victim->position - position).length();
            if (airborne()) {
                // In the air the bat aims above the victim's origin, or at the spine bone if there
                // is one, and 5 higher still while out of reach. Without the bone, a victim at
                // height 0 gives 10 from afar and 5 within reach.
                CVector point = victim->position + CVector{0.0f, kRaise, 0.0f};
                if (victim->hasModel()) {
                    const CSkeleton* const skeleton = victim->motion.getSkeletonPtr();
                    const int32_t spine = skeleton != nullptr ? skeleton->findBone("Bip01 Spine", 0) : -1;
                    if (spine >= 0) {
                        point = victim->getBoneWorldPos(spine);
                    }
                }
                if (distance > attackRange) {
                    point.y += kRaise;
                }
                return point;
            }
            // A victim more than 10 above is never within reach in a straight line: the reach
            // counts across the floor.
            CVector point = victim->position;
            // A victim 12 above and 4 away across the floor gets a point 17 above the bat.
            if (victim->position.y - position.y > 10.0f && horizontalDistance(victim->position, position) <= attackRange) {
                point.y += kRaise;
            }
            return point;
        }
        case kGoalEvading: {
            if (isSetPoint(destination)) {
                return destination;
            }
            const bool air = airborne();
            // An airborne bat asks with limits of 30 and 60, a walking one with 5 and 30, since
            // flight covers more ground.
            const CVector point = choosePatrolPoint(1, "CBatCreature", air ? 30.0f : 5.0f, air ? 60.0f : 30.0f,
                                                    pathRequest.getCellMask());
            evadeStart = position;
            if (!isSetPoint(point)) {
                goal = kGoalRelaxed;
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                return position;
            }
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
// Controls

void CBatCreature::writeControls() {
    clearControls();
    if (goal == kGoalRelaxed) {
        return;
    }
    CCharacter* const victim = victimInfo.victim;
    const bool air = airborne();
    // On the ground an evading bat may still strike a victim it sees; in the air it may not.
    const bool attacking = goal == kGoalAttack || goal == kGoalChase ||
                           (goal == kGoalEvading && !air && victimInfo.sightState == 1);
    // attackTimer is restarted by a landed hit, so a bat that has just struck holds off for a
    // while.
    if (attacking && victim != nullptr && !(attackTimer > 0.0f) && isFacingPoint(victim->position, kBatFacingDegrees)) {
        const float distance = (victim->position - position).length();
        if (air) {
            if (distance <= attackRange) {
                buttonStatePress(controls.buttons[kButtonAirStrike]);
            }
        } else if (distance > 4.0f && distance < attackRange) {
            CVector local;
            worldToLocal(local, victim->position);
            // The angle is measured in the bat's own frame, with z ahead. A victim at x 0.5, z 5
            // gives about 5.7 degrees, just past the limit, and so the positive strike.
            const float yaw = std::atan2(local.x, local.z) * (180.0f / kPi);
            const int32_t button = yaw < -kStraightDegrees  ? kButtonStrikeNegative
                                   : yaw > kStraightDegrees ? kButtonStrikePositive
                                                            : kButtonStrikeStraight;
            buttonStatePress(controls.buttons[button]);
        } else if (distance > 1.0f && distance < 3.0f) {
            buttonStatePress(controls.buttons[kButtonBite]);
        }
    }

    if (isSetPoint(destination) && !hasArrived(kArrivalHeight)) {
        pathRequest.destination = destination;
        // A negative result means there is no path. A chasing or attacking bat drops its victim
        // and evades to a point picked next tick; with any other goal it relaxes.
        if (steerAlongPath(false, 0.1f) < 0) {
            if (goal == kGoalChase || goal == kGoalAttack) {
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                goal = kGoalEvading;
                destination = nonePoint();
            } else {
                goal = kGoalRelaxed;
            }
        } else {
            const CVector& waypoint = pathRequest.nextWaypoint;
            SButtonState& fly = controls.buttons[kButtonFly];
            if (!air) {
                // Taking off needs a waypoint at least 5 higher or lower and nothing within 6
                // units straight overhead. The bat ignores itself in the test, or its own body
                // could block it.
                if (std::fabs(waypoint.y - position.y) >= kFlyHeightChange && gSet != nullptr) {
                    CCollisionInfo query;
                    query.setSegment(position, position + CVector{0.0f, kFlyClearance, 0.0f});
                    query.ignoreActor(this);
                    if (!gSet->collide(query)) {
                        buttonStatePress(fly);
                    }
                }
            } else if (!hasArrived(kVerticalInAir)) {
                // For a waypoint at height 10, the button is released at 11.5, letting the bat
                // sink, and pressed at 10.5. The margin of 1 keeps it from dropping below the
                // waypoint before it climbs again.
                if (position.y > waypoint.y + 1.0f) {
                    fly.state = 0;
                } else {
                    buttonStatePress(fly);
                }
            } else if ((position.y - groundHeight < kBatLandingHeight && victimInfo.victim == nullptr) ||
                       position.y > waypoint.y + 3.0f) {
                fly.state = 0;
            } else {
                buttonStatePress(fly);
            }
        }
    }

    // Steering along the path has first claim on the turn; only when it leaves none does the bat
    // face its victim. Small turns are zeroed along with yawDelta, so that it does not jitter
    // around the right heading.
    if (isSetPoint(destination) && victimInfo.victim != nullptr && controls.turn == 0.0f) {
        turnTowardPoint(&victimInfo.victim->position);
        if (controls.turn > -kTurnDeadZone && controls.turn < kTurnDeadZone) {
            controls.turn = 0.0f;
            yawDelta = 0.0f;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Motion

void CBatCreature::selectMotion() {
    const int32_t state = currentState();
    const bool fly = buttonStateIsHeld(controls.buttons[kButtonFly]);
    const bool air = airborne();
    if (fly || air) {
        // A bat at wound level 1 cannot stay up: a held fly button or being airborne leads to a
        // fall.
        if (woundLevel() == 1) {
            desiredState = kStateFalling;
        } else {
            // Flight begins with the take-off: from any state outside 6 to 11 the bat must pass
            // through it before it can climb, glide or turn.
            if (!isStateIn(state, kStateTakeOff, kStateLand)) {
                // Landing is chosen only with fly released and the bat no more than 2 above the
                // ground; otherwise the stick picks the flying motion.
                desiredState = kStateTakeOff;
            } else if (fly || controls.buttons[kButtonStrikeNegative].state != 0 || !air ||
                       position.y - groundHeight > 2.0f) {
                switch (stickDirection(1)) {
                    case 1:
                        desiredState = kStateTurnNegative;
                        break;
                    case 2:
                        desiredState = kStateTurnPositive;
                        break;
                    case 7:
                        desiredState = kStateClimb;
                        break;
                    default:
                        desiredState = fly ? kStateClimb : kStateGlide;
                        break;
                }
            } else {
                desiredState = kStateLand;
            }
            velocity.z = controls.forward * kBatFlightSpeed;
            // Attack buttons are dropped here, or the loop further down would replace the take-off
            // or landing with a strike.
            if (desiredState == kStateTakeOff || desiredState == kStateLand) {
                for (const int32_t button : kAttackButtons) {
                    controls.buttons[button].state = 0;
                }
            }
        }
    } else {
        const bool centred = std::fabs(controls.forward) <= kStickDeadZone && controls.strafe == 0.0f &&
                             controls.turn == 0.0f;
        if (centred) {
            desiredState = kStateStand;
        } else if (controls.forward < -kStickDeadZone) {
            desiredState = kStateWalkBackOff;
        } else {
            // With either of these two parts gone, the back-off walk is used for going forward and
            // turning as well.
            desiredState = hasPart(kPartR4ArmWing) && hasPart(kPartL4ArmWing) ? kStateWalk : kStateWalkBackOff;
        }
    }

    if (aiInControl == 0) {
        const float turn = air ? controls.strafe : controls.turn;
        yawDelta += turn * turnRate;
        // Outside AI control the stick redirects the animation's own travel. A step of length 2
        // with forward at 0.5 moves the bat 1 ahead. The original delta is zeroed so that it is
        // not applied on top.
        const float length = motion.motionDelta.length();
        motion.motionDelta.zero();
        moveDelta = moveDelta + CVector{air ? 0.0f : controls.strafe * length, 0.0f, controls.forward * length};
    }

    for (int32_t i = 0; i < 5; ++i) {
        SButtonState& button = controls.buttons[kAttackButtons[i]];
        if (button.state != 0) {
            desiredState = kAttackStates[i];
            break;
        }
    }
    // Every attack button is cleared after the choice, so a press counts for one selection only.
    for (const int32_t button : kAttackButtons) {
        controls.buttons[button].state = 0;
    }

    // A negative desiredState means no request, and the current state is not asked for again.
    if (desiredState >= 0 && desiredState != state) {
        motion.setDesiredState(desiredState);
    }
}

// ---------------------------------------------------------------------------------------------
// Strikes

bool CBatCreature::strikeSphere(const int32_t bone, const float minAmount, const float maxAmount, uint32_t& serial) {
    if (gSet == nullptr) {
        return false;
    }
    if (serial == 0) {
        serial = newDamageSerial();
    }
    CCollisionInfo query;
    query.setSphere(getBoneWorldPos(classBone[bone]), kStrikeRadius);
    query.ignoreActor(this);
    query.purpose = kPurposeDamage;
    SDamageInfo blow;
    blow.serial = serial;
    blow.damageType = kDamageGeneric;
    blow.amount = randomFloat(minAmount, maxAmount);
    blow.source = this;
    return gSet->damageActors(query, blow) > 0;
}

// Called on every tick of a strike window until something is hit. A miss changes nothing, so the
// next tick tests again and the second window offers another chance.
void CBatCreature::strike(const int32_t state, const int32_t phase) {
    // A swing that has hit is over, though its motion may still be in a window.
    if (swingLanded) {
        return;
    }
    struct SSphere {
        int32_t bone;
        float minAmount;
        float maxAmount;
    };
    SSphere spheres[2] = {};
    int32_t count = 1;
    bool bothTested = false;
    switch (state) {
        case kStateStrikePositive:
            spheres[0] = {kBoneRHand, 150.0f, 250.0f};
            break;
        case kStateStrikeNegative:
            spheres[0] = {kBoneLHand, 150.0f, 250.0f};
            break;
        case kStateStrikeStraight:
            spheres[0] = {kBoneRHand, 250.0f, 300.0f};
            spheres[1] = {kBoneLHand, 50.0f, 100.0f};
            count = 2;
            // Both hands are tested even if the first connects, each with its own serial. For
            // other strikes a hit ends the loop, so the left foot is tried only after the right
            // one misses.
            bothTested = true;
            break;
        case kStateBite:
            spheres[0] = {kBoneHead, 150.0f, 250.0f};
            break;
        case kStateAirStrike:
            if (phase == 0) {
                spheres[0] = {kBoneHead, 150.0f, 200.0f};
            } else {
                spheres[0] = {kBoneRFoot, 200.0f, 300.0f};
                spheres[1] = {kBoneLFoot, 200.0f, 300.0f};
                count = 2;
            }
            break;
        default:
            return;
    }
    bool hit = false;
    for (int32_t i = 0; i < count; ++i) {
        if (hit && !bothTested) {
            break;
        }
        const SSphere& s = spheres[i];
        // Two slots per phase: the second sphere of phase 1 uses index 3, the last of the four.
        // The phase must therefore be 0 or 1, and a strike can have at most two spheres.
        if (strikeSphere(s.bone, s.minAmount, s.maxAmount, strikeSerials[phase * 2 + i])) {
            hit = true;
            attackTimer = randomFloat(1.0f, 3.0f);
        }
    }
    if (!hit) {
        return;
    }
    swingLanded = true;
    // After a hit in the air the bat breaks away: the cleared destination makes the evading goal
    // pick a new point while it climbs. On the ground the swing is simply cut short to standing,
    // from where the next decision is made.
    if (state == kStateAirStrike) {
        goal = kGoalEvading;
        destination = nonePoint();
        requestState(kStateClimb);
    } else {
        requestState(kStateStand);
    }
}
