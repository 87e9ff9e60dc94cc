// The mutate's mind: work by motion state, goals and destinations, the buttons it presses, the
// motions those buttons choose, and the strikes of its attack motions.
#include "core/creatures/mutate.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/characters/character.h"
#include "core/characters/enemyNames.h"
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

using M = CMutate;

// This one number serves twice: it decides when the goal may turn to attacking, and it is the
// outer limit of the longest strike and of the lunge. Raising it alone also widens the left
// strike's band, whose inner edge is fixed at 6.
constexpr float kMutateAttackReach = 8.0f;
constexpr float kMutateFacingDegrees = 5.0f;
constexpr float kSearchExtraTolerance = 5.0f;
constexpr float kPatrolNear = 5.0f;
constexpr float kPatrolFar = 30.0f;
// Closer than this the mutate stops walking at its victim. It lies inside the attack reach, so a
// mutate standing still here can still strike.
constexpr float kChaseNearest = 4.0f;
constexpr int32_t kAlliesOnVictim = 3;

}  // namespace

// ---------------------------------------------------------------------------------------------
// By motion state

void CMutate::thinkByMotionState(const int32_t state, const float dt) {
    // Each motion state settles here whether the mutate may think, strike or only endure. Head
    // looking is allowed again on every call, and the branches that need it off must set it each
    // time.
    headLookOff = 0;
    // The order matters: the goal picks the destination, choosing the destination may replace the
    // goal, and the controls are written from both. When the AI is not in control only the motion
    // is selected, so buttons set elsewhere still drive the creature.
    const auto decide = [&] {
        if (aiInControl != 0) {
            goal = decideAiState(dt);
            destination = chooseDestination();
            writeControls();
        }
        selectMotion();
    };
    // The strike is tried on every call while the normalized frame lies between 1 and 2, not once
    // per swing. The serial shared by those tries keeps a victim from being counted repeatedly.
    const auto window = [&] {
        const float f = motion.getNormalizedFrame();
        if (f >= 1.0f && f <= 2.0f) {
            strike(state);
        }
    };
    // A blow breaks off whatever was being requested and stops the turn, so the reaction plays out
    // without steering.
    const auto reacting = [&] {
        clearPendingRequest();
        yawDelta = 0.0f;
        headLookOff = 1;
    };
    const auto fedOn = [&] {
        headLookOff = 1;
        if (hasPart(kPartJaw)) {
            playSpeech(kSpeechFedOn, "mutant", "CMutate", 0);
        }
    };
    if (isStateIn(state, kStateStand, 4)) {
        moveMode() = 2;
        if (state == kStateIdleA || state == kStateIdleB) {
            headLookOff = 1;
        }
        decide();
    } else if (isStateIn(state, 5, 7)) {
        moveMode() = 2;
        decide();
    } else if (isStateIn(state, kStateRightStrike, kStateHeavyStrike)) {
        moveMode() = 2;
        window();
    } else if (isStateIn(state, kStateHitFront, kStateHitRight)) {
        moveMode() = 2;
        reacting();
    } else if (isStateIn(state, kStateDeadFirst, 24) || state == kStateDeadLast) {
        headLookOff = 1;
        yawDelta = 0.0f;
        leaveBloodPool(kCreatureBloodType, true);
    } else if (state == kStateDown) {
        moveMode() = 0;
        decide();
    } else if (state == kStateLunge) {
        moveMode() = 0;
        window();
    } else if (state == kStateCrawl) {
        // Crawling only marks the ground posture. Nothing is decided in this branch, so goal,
        // destination and controls stay as the last deciding state left them.
        moveMode() = 0;
    } else if (state == kStateHitOnGround) {
        moveMode() = 0;
        reacting();
    } else if (isStateIn(state, kStateFedFirst, 52) || isStateIn(state, kStateCaughtFront, kStateStruckBehind)) {
        moveMode() = 2;
        fedOn();
    } else if (isStateIn(state, kStateMountedProne, kStateStabbed)) {
        // These three states are the ones in which it is held while lying down, so the posture is
        // ground and not upright as in the other held states.
        moveMode() = 0;
        fedOn();
    }
}

// ---------------------------------------------------------------------------------------------
// Decisions

int32_t CMutate::decideAiState(const float dt) {
    CBraskActor* const hero = gNumHeroes > 0 ? gHeroes[0] : nullptr;
    // Victims are looked for only while the first hero is within guard distance. Outside it the
    // earlier victim and sight state stand, and the rest of the method works with those.
    if (hero != nullptr && (hero->position - position).length() <= guardDistance) {
        victimInfo.sightState = chooseVictim(dt);
    }
    CCharacter* const victim = victimInfo.victim;
    const int32_t sight = victimInfo.sightState;
    // The distance is refreshed only for a victim in sight. Otherwise it keeps its last value,
    // which the hunt rule below still receives.
    if (victim != nullptr && sight == 1) {
        checkAllies(kAllyPurposeVictim, "CMutate");
        victimInfo.distance = (victim->position - position).length();
    }
    // An ally's search call counts only while there is no victim of its own. The patrol route is
    // dropped since the search leads away from it.
    if (alertInfo.heardState == kAllySignalSearch && victim == nullptr) {
        forgetPatrolRoute();
        return kGoalSearch;
    }
    // Without its upper torso the mutate cannot strike.
    const bool armed = hasPart(kPartTorso2);
    // The two flags differ only at the edge: at exactly 8 the first holds and the second does not.
    // With torso2 gone both are false. A negative answer means the rule has no opinion, and the
    // current goal goes on.
    const int32_t hunt = huntGoalRule(sight, kGoalSearch, victimInfo.distance <= kMutateAttackReach && armed,
                                      victimInfo.distance < kMutateAttackReach && armed, kArrivalHeight);
    return hunt >= 0 ? hunt : goal;
}

// Returns the point to walk to, which the caller stores as the destination. Returning the mutate's
// own position means stay put. Several cases also change the goal on the way, so it must run
// before the controls are written.
CVector CMutate::chooseDestination() {
    CCharacter* const victim = victimInfo.victim;
    const auto arrived = [&] { return isAtDestination(arrivalTolerance(), kArrivalHeight); };
    const int32_t cellMask = pathRequest.getCellMask();
    // A search or evade point, with where the search began; none found returns a none point.
    const auto pointAround = [&](const int32_t kind) {
        const CVector point = choosePatrolPoint(kind, "CMutate", kPatrolNear, kPatrolFar, cellMask);
        if (isSetPoint(point)) {
            searchPoint = position;
        }
        return point;
    };
    switch (goal) {
        case kGoalSearch: {
            // Without an ally's signal it goes to where it last knew the victim to be. With one it
            // goes to the signalled point and may stop 5 units further out.
            const bool lastKnown = alertInfo.heardState == kNoAllySignal;
            const CVector target = lastKnown ? victimInfo.lastKnownPosition : alertInfo.point;
            const float extra = lastKnown ? 0.0f : kSearchExtraTolerance;
            if (isSetPoint(target)) {
                pathRequest.start = position;
                pathRequest.destination = target;
                // A negative waypoint means no path leads there; the search is then given up and
                // the goal falls to relaxed below.
                if (pathRequest.getNextWaypoint() >= 0) {
                    // The arrival test reads the member, not the local target, so it has to be set
                    // before the test.
                    destination = target;
                    if (isAtDestination(arrivalTolerance() + extra, kArrivalHeight)) {
                        searchAreaTimer = randomFloat(5.0f, 10.0f);
                        // The full length of the area search is kept beside the running timer, so
                        // that the halfway point can be told later.
                        stateValue = searchAreaTimer;
                        clearRecentPoints();
                        goal = kGoalSearchArea;
                    }
                    return target;
                }
            }
            goal = kGoalRelaxed;
            return position;
        }
        case kGoalRelaxed:
            return position;
        case kGoalPatrol: {
            if (isSetPoint(destination) && !arrived()) {
                return destination;
            }
            const CVector point = nextPatrolPoint();
            return isSetPoint(point) ? point : position;
        }
        case kGoalSearchArea: {
            // Written as a negation so that a timer that is not a number also ends the search.
            if (!(searchAreaTimer > 0.0f)) {
                goal = kGoalRelaxed;
                return position;
            }
            if (isSetPoint(destination) && !arrived()) {
                return destination;
            }
            // In the second half of the search it may go straight to a victim that is near enough.
            // If the search began at 8 seconds, this opens at 4 left, and only after the previous
            // point has been reached.
            if (victim != nullptr && searchAreaTimer <= stateValue * 0.5f &&
                (victim->position - position).length() <= kSearchAreaReach) {
                return victim->position;
            }
            const CVector point = pointAround(0);
            if (isSetPoint(point)) {
                return point;
            }
            // With no point left to search, the victim is forgotten too, so that the relaxed
            // mutate holds no stale target.
            victimInfo.victim = nullptr;
            victimInfo.sightState = 0;
            searchAreaTimer = 0.0f;
            goal = kGoalRelaxed;
            return position;
        }
        case kGoalChase:
        case kGoalAttack: {
            // Without head2 it cannot home in on the victim. It wanders from one random point to
            // the next while the goal stays chase or attack, and relaxes when no point is found.
            if (!hasPart(kPartHead2)) {
                if (isSetPoint(destination) && !arrived()) {
                    return destination;
                }
                const CVector point = pointAround(0);
                if (isSetPoint(point)) {
                    return point;
                }
                searchAreaTimer = 0.0f;
                goal = kGoalRelaxed;
                return position;
            }
            if (victim == nullptr || countAlliesOnVictim(kAlliesOnVictim)) {
                return position;
            }
            // Set early for the arrival test, as in the search. With the victim 3 units away it
            // stays where it is; at 6, given a like height, it walks to the victim.
            destination = victim->position;
            return isAtDestination(kChaseNearest, kArrivalHeight) ? position : victim->position;
        }
        case kGoalEvading: {
            // A point already set is kept without an arrival test. A fresh one is picked only
            // after the destination has been reset to none, which the failed chase in the steering
            // does.
            if (isSetPoint(destination)) {
                return destination;
            }
            const CVector point = pointAround(1);
            if (isSetPoint(point)) {
                return point;
            }
            wantToEvadeTimer = randomFloat(4.0f, 6.0f);
            goal = kGoalRelaxed;
            return position;
        }
        default:
            return destination;
    }
}

// ---------------------------------------------------------------------------------------------
// Controls

void CMutate::writeControls() {
    // With hunting off and no victim named by a script, the victim is dropped and the listed goals
    // fall back to patrol, or to standing here if there is no patrol pattern. Other goals are
    // kept.
    if (!isHuntingOn() && scriptVictim == nullptr) {
        victimInfo.sightState = 0;
        victimInfo.victim = nullptr;
        if (goal == 1 || goal == 2 || isStateIn(goal, 5, 10) || isStateIn(goal, 12, 18)) {
            if (hasPatrolPattern()) {
                goal = kGoalPatrol;
            } else {
                goal = kGoalRelaxed;
                destination = position;
            }
        }
    }
    // Cleared before any press, so buttons from the last pass do not linger. A relaxed mutate
    // leaves with them all released.
    clearControls();
    if (goal == kGoalRelaxed) {
        return;
    }
    CCharacter* const victim = victimInfo.victim;
    if (goal == kGoalAttack && victim != nullptr && victimInfo.sightState == 1 &&
        isFacingPoint(victim->position, kMutateFacingDegrees) && attackTimer <= 0.0f) {
        // Aggression shifts the odds: at 0.3, a roll above 0.8 needs a random part above 0.5,
        // about every second try. The lunge needs more than 1, so with aggression 0 it is not
        // chosen.
        const float roll = randomFloat(0.0f, 1.0f) + aggression;
        const float d = victimInfo.distance;
        int32_t button = -1;
        if (moveMode() == 0) {
            if (d > 2.0f && d < kMutateAttackReach && roll > 1.0f) {
                button = kButtonLunge;
            }
        } else if (d > 6.0f && d < kMutateAttackReach) {
            // The farther the victim, the lighter the strike: left beyond 6, right between 5 and
            // 6, heavy below 5. The bounds are strict, so at exactly 5 or 6 no button is chosen
            // and it steers instead.
            button = roll > 0.8f ? kButtonLeftStrike : -1;
        } else if (d > 5.0f && d < 6.0f) {
            button = roll > 0.8f ? kButtonRightStrike : -1;
        } else if (d > 0.0f && d < 5.0f) {
            button = roll > 0.8f ? kButtonHeavyStrike : -1;
        }
        if (button >= 0) {
            buttonStatePress(controls.buttons[button]);
            // A pass that presses a strike does not steer as well; a failed roll falls through to
            // the steering.
            return;
        }
    }
    steerToDestination();
}

void CMutate::steerToDestination() {
    pathRequest.destination = destination;
    if (isSetPoint(destination) && !isAtDestination(arrivalTolerance(), kArrivalHeight)) {
        const bool chasing = goal == kGoalChase || goal == kGoalAttack;
        if (chasing) {
            // The held run button is read back when the motion is selected, where it changes the
            // argument given to the stick.
            buttonStatePress(controls.buttons[kButtonRun]);
        }
        // When no way can be followed, a chase turns into evading with the victim forgotten, while
        // other goals just relax.
        if (steerAlongPath(chasing, kSteerTolerance) == -1) {
            if (chasing) {
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                goal = kGoalEvading;
                // The none point makes the evading case choose a new point on the next decision
                // instead of keeping the unreachable one.
                destination = nonePoint();
            } else {
                goal = kGoalRelaxed;
            }
        }
    }
    // Read only now because the failed chase above may have cleared it; the mutate then does not
    // turn toward a victim it gave up.
    CCharacter* const victim = victimInfo.victim;
    if (victim != nullptr) {
        turnTowardPoint(&victim->position);
    }
}

// ---------------------------------------------------------------------------------------------
// Motion

void CMutate::selectMotion() {
    const int32_t current = currentState();
    const int32_t code = stickDirection(buttonStateIsHeld(controls.buttons[kButtonRun]) ? 3 : 1);
    // A lost leg part forces ground motion even while the posture still reads upright.
    if (woundLevel() == 2 || moveMode() == 0) {
        if (current == kStateDown) {
            desiredState = kStateDown;
        } else {
            desiredState = kStateCrawl;
            // Outside the down state the lunge press is wiped before the attacks are looked at, so
            // a lunge starts only from lying down.
            buttonStateClear(controls.buttons[kButtonLunge]);
        }
    } else {
        switch (code) {
            case 1:
                desiredState = 3;
                break;
            case 2:
                desiredState = 4;
                break;
            case 3:
            case 4:
            case 6:
            case 7:
            case 8:
            case 10:
                desiredState = 5;
                break;
            case 5:
                desiredState = 7;
                break;
            case 9:
                desiredState = 6;
                break;
            case 0: {
                // Both timers restart together once both have run out. With 8 and 40 drawn, the
                // ambient timer gets 8 and the regular one 48; idle motions are possible while the
                // first runs, and it stands plainly until the second ends too.
                if (!(standAmbientTimer > 0.0f) && !(standRegularTimer > 0.0f)) {
                    standAmbientTimer = randomFloat(5.0f, 10.0f);
                    standRegularTimer = randomFloat(30.0f, 60.0f) + standAmbientTimer;
                }
                const bool busy = buttonStateIsHeld(controls.buttons[kButtonLeftStrike]) ||
                                  buttonStateIsHeld(controls.buttons[kButtonRightStrike]) ||
                                  buttonStateIsHeld(controls.buttons[kButtonHeavyStrike]);
                if (!(standAmbientTimer > 0.0f) || woundLevel() == 2 || busy) {
                    desiredState = kStateStand;
                } else if (current != kStateIdleA && current != kStateIdleB && gGame->letterboxMode == 0) {
                    // An idle variant is drawn only when none is playing, so it is not redrawn on
                    // every pass. Under AI control a victim suppresses it.
                    desiredState = aiInControl == 0 || victimInfo.victim == nullptr ? randomInt(1, 2) : kStateStand;
                } else {
                    desiredState = current;
                }
                break;
            }
            default:
                break;
        }
    }
    int32_t attack = -1;
    // An attack overrides the movement chosen above, and the first match wins in this order. The
    // button is taken before the posture is checked, so it is taken even if the posture then rules
    // the attack out.
    if (takeButton(controls.buttons[kButtonLunge]) && moveMode() == 0) {
        attack = kStateLunge;
    } else if (takeButton(controls.buttons[kButtonLeftStrike]) && moveMode() == 2) {
        attack = kStateLeftStrike;
    } else if (takeButton(controls.buttons[kButtonRightStrike]) && moveMode() == 2) {
        attack = kStateRightStrike;
    } else if (takeButton(controls.buttons[kButtonHeavyStrike]) && moveMode() == 2) {
        attack = kStateHeavyStrike;
    }
    if (attack >= 0) {
        desiredState = attack;
        // Each new swing gets its own serial, so a victim hit by the last swing can be hurt by
        // this one.
        attackSerial = newDamageSerial();
        gSound.stop(voiceHandle);
        if (!gSound.isPlaying(attackSound)) {
            attackSound = playSound("mutant-s??.wav");
        }
    }
    // The motion is asked for only when it changes; asking for the current state again is avoided.
    if (desiredState >= 0 && desiredState != current) {
        motion.setDesiredState(desiredState);
    }
}

// ---------------------------------------------------------------------------------------------
// Strikes

void CMutate::strike(const int32_t state) {
    int32_t bone;
    float sphere;
    float least;
    float most;
    if (state == kStateRightStrike) {
        // The blow lands from the outermost part still attached. With the hand gone but the arm
        // kept it uses the forearm at full radius; with both gone, the upper arm at half.
        bone = hasPart(kPartRHand) ? kBoneRHand : hasPart(kPartRArm) ? kBoneRForearm : kBoneRUpperArm;
        sphere = hasPart(kPartRHand) || hasPart(kPartRArm) ? 1.0f : 0.5f;
        least = 65.0f;
        most = 75.0f;
    } else {
        // Left strike, heavy strike and lunge all use the left arm and differ only in damage.
        bone = hasPart(kPartLHand) ? kBoneLFinger22 : hasPart(kPartLArm) ? kBoneLForearm : kBoneLUpperArm;
        sphere = hasPart(kPartLHand) || hasPart(kPartLArm) ? 1.0f : 0.5f;
        if (state == kStateLeftStrike) {
            least = 40.0f;
            most = 55.0f;
        } else if (state == kStateHeavyStrike) {
            least = 115.0f;
            most = 120.0f;
        } else if (state == kStateLunge) {
            least = 50.0f;
            most = 60.0f;
        } else {
            return;
        }
    }
    // The bone number is checked before it is used, since a class bone may be absent from the
    // model.
    if (gSet == nullptr || classBone[bone] < 0) {
        return;
    }
    // A swing begun without a button (a state set from outside) still counts once per victim.
    if (attackSerial == 0) {
        attackSerial = newDamageSerial();
    }
    CCollisionInfo query;
    query.setSphere(getBoneWorldPos(classBone[bone]), sphere);
    query.purpose = kPurposeDamage;
    query.ignoreActor(this);
    SDamageInfo blow;
    blow.damageType = kDamageGeneric;
    blow.serial = attackSerial;
    // Drawn anew on each try within the window.
    blow.amount = randomFloat(least, most);
    blow.source = this;
    blow.owner = this;
    // A hit ends the swing at once and holds off the next chosen strike for 1 to 3 seconds. A miss
    // changes neither timer nor state, so the next pass in the window tries again.
    if (gSet->damageActors(query, blow) > 0) {
        attackTimer = randomFloat(1.0f, 3.0f);
        gSound.stop(attackSound);
        attackSound = playSound("kick1.wav");
        // A lunge returns to lying down, since standing would not fit its ground posture.
        requestState(state == kStateLunge ? kStateDown : kStateStand);
    }
}
