// The mauler's mind: its frame, goals and destinations, the buttons it presses, the motions those
// buttons choose, its punches and the way point it breaks through at.
#include "core/creatures/mauler.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/creatureNames.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/wayPoint.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/stringops.h"
#include "support/valueChecks.h"
#include "support/vectorChecks.h"

#include <cmath>

namespace {

using M = CMauler;

// Runs the mauler's frame and its mind. After the motion and timers advance, the motion state the
// frame began in decides the work: the stand, walk and run states make decisions, the punch states
// test the fists against the world, and hit reactions and death hold the body still. A decision
// passes through shared members in a fixed order: the goal, then the destination, then the
// buttons, then the motion those buttons choose. Later steps may still change the goal, as when
// steering finds no path and turns to a way point to smash at. The victim record and the bash way
// point carry over from frame to frame and tie the steps together.
constexpr float kChaseReach = 8.0f;
// Serves twice: a chase stops this near the victim, and a punch needs at least this much distance.
// With kChaseReach it forms the punching band, 3.3 to 8.
constexpr float kPunchNearest = 3.3f;
constexpr float kMaulerFacingDegrees = 10.0f;
constexpr float kBashReach = 2.0f;
constexpr float kBashSearchRadius = 25.0f;
constexpr float kBashHeight = 3.0f;
// Start value for the smallest squared distance, so it stands for about 3162 units; a way point
// farther than that from the victim is not chosen.
constexpr float kNoBashDistance = 1e7f;
constexpr float kPunchRadius = 0.75f;
// The first ten that pass the name test are weighed, in the order the sphere search returns them,
// not the ten nearest.
constexpr int32_t kMaxBashCandidates = 10;
// The word that tells whether the stance allows a punch or a bash.
constexpr int32_t kCombatReady = 2;

// A plain function, so that findBashWaypoint can hand it to the sphere search as its filter.
bool isWayPointClass(const CBraskActor* const actor) {
    return actorIsA(actor, "CWayPoint");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The frame

void CMauler::process(const float dt) {
    // The qualified call runs the base class's step, whose zero ends the frame before anything
    // moves; the unqualified call further down runs the mauler's own timers.
    if (CCharacter::updateTimers(dt) == 0) {
        return;
    }
    // All three must hold. A body still in the air goes on through the frame, because applyGravity
    // below is what brings it down.
    if (deathState() == 2 && poolMe != 0 && onGround != 0) {
        return;
    }
    // Taken before the motion advances, so a state that ends during this frame still gets its last
    // piece of work.
    const int32_t state = currentState();
    advanceMotion(dt * speed);
    // An allowance for this frame, not a rate: it is worked out anew from dt, and punchWindows may
    // replace it later in the same frame.
    turnRate = dt * kClass.turnRate;
    // Catches hit points that ran out without a death having begun, whatever took them. die needs
    // a damage record, so it gets a newly made one.
    if (hitPoints <= 0.0f && deathState() == 0) {
        SDamageInfo fresh;
        die(fresh);
    }
    // Never counts as wounded.
    aiWordA = 0;
    updateTimers(dt);
    CCharacter* const victim = victimInfo.victim;
    // isLiveActor comes first because deathState is called through the pointer. A victim that is
    // still dying, in state 1, passes this test; decideAiState lets go of it.
    if (victim != nullptr && (!isLiveActor(victim) || victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }

    if (updateFollow(dt) != 0) {
        // Something else drives it: a walk, a run or a stand.
        followScriptWalk(kStateWalk, kStateRun, kStateStand);
    } else {
        headLookOff = 1;
        thinkByMotionState(state, dt);
    }

    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    applyGravity(dt);
    // Must come after the thinking, where selectMotion sets the flag, and before the move is
    // summed, or turning on the spot would carry the body along.
    if (holdRootMotion != 0) {
        motion.motionDelta.zero();
    }
    // Velocity is a rate and needs dt; the other two are already distances for this frame.
    CVector move = velocity * dt + moveDelta + motion.motionDelta;
    groundHeight = testWorldCollision();
    moveWithCollision(&move);
    applyPendingTurn();
    motion.updatePose();
    applyPoseLayers(dt);
    // Both have been spent in the move; left standing, they would be applied again next frame.
    motion.motionDelta.zero();
    moveDelta.zero();
}

// Decisions are made in the stand, walk and run states alone, so a punch or a flinch is not broken
// off by a new goal. States in none of the ranges, such as the dying ones 48 to 51, get no work
// here.
void CMauler::thinkByMotionState(const int32_t state, const float dt) {
    if (state == kStateStand || state == kStateWalk || state == kStateWalkBack || state == kStateRun) {
        // Killed but not yet falling: a motion chosen now would take the death motion back.
        if (!(hitPoints > 0.0f)) {
            return;
        }
        // selectMotion ignores a held punch or bash unless this word is set, so it has to precede
        // that call.
        aiWordB = kCombatReady;
        // With the AI out of control the buttons and stick stay as somebody else left them, and
        // selectMotion below still acts on them.
        if (aiInControl != 0) {
            goal = decideAiState(dt);
            destination = chooseDestination(dt);
            // Last frame's controls have to go before new ones are written, or an old stick
            // direction would linger when writeControls does nothing.
            clearControls();
            writeControls();
        }
        selectMotion();
    } else if (state == kStateStill || state == kStateLaugh) {
        yawDelta = 0.0f;
    } else if (isStateIn(state, kStatePunchFirst, kStatePunchRightLast)) {
        aiWordB = kCombatReady;
        punchWindows(state, dt);
    } else if (isStateIn(state, kStatePunchLast, 26) || isStateIn(state, 28, 34)) {
        // Here a swing has its sound but no damage spheres, which is why state 23 strikes nothing.
        keepSwingSound();
    } else if (isStateIn(state, kStateHeavyHitFirst, kStateReactionLast)) {
        aiWordB = kCombatReady;
        clearPendingRequest();
        yawDelta = 0.0f;
    } else if (isStateIn(state, kStateDeadFirst, kStateDeadLast)) {
        yawDelta = 0.0f;
        leaveBloodPool(kCreatureBloodType, true);
    }
}

void CMauler::keepSwingSound() {
    // strikeHit stores its impact sound in this same handle, so the swing sound waits until the
    // impact has finished.
    if (!gSound.isPlaying(extraSoundHandle)) {
        extraSoundHandle = playSound("slow_attack.wav");
    }
}

void CMauler::punchWindows(const int32_t state, const float dt) {
    const float f = motion.getNormalizedFrame();
    // Before the first window a new swing begins: a new serial at its first sphere.
    if (f < 1.0f) {
        swingSerial = 0;
    }
    // Each window spans several frames, and the fist is tested on every one. For state 20, frame
    // 1.5 gives strike 0, 2.5 gives none and 3.5 gives strike 1; states 19 and 22 have the first
    // window alone.
    if (f >= 1.0f && f <= 2.0f) {
        strikeHit(state, 0);
    }
    if ((state == kStatePunchRight || state == kStatePunchBoth) && f >= 3.0f && f <= 4.0f) {
        strikeHit(state, 1);
    }
    keepSwingSound();
    CCharacter* const victim = victimInfo.victim;
    if (victim != nullptr) {
        // Replaces the class's turn allowance while striking: 45 degrees a second, so 0.9 degrees
        // in a frame of 0.02 seconds.
        turnRate = dt * kPi / 4.0f;
        turnTowardPoint(&victim->position);
    }
}

// ---------------------------------------------------------------------------------------------
// Decisions

int32_t CMauler::decideAiState(const float dt) {
    // stateTimerA paces the gathering of allies.
    if (!(stateTimerA > 0.0f)) {
        gatherAllies("CSoldier");
        stateTimerA = randomFloat(0.5f, 1.5f);
    }

    CCharacter* const hero = gNumHeroes > 0 ? castActor<CCharacter>(gHeroes[0]) : nullptr;
    // Measured from where the mauler stands now, not from a post. The script's victim is looked at
    // inside this branch too, so a forced victim also needs the hero within range.
    if (hero != nullptr && distanceSquared(hero->position, position) <= guardDistance * guardDistance) {
        bool look = true;
        if (scriptVictim != nullptr) {
            // With the timer at zero, a script victim that turns out dead or gone leads straight
            // to a look at the hero in this same frame, since look is still true.
            victimScanTimer = 0.0f;
            wasAttacked = 0;
            lastAttacker = nullptr;
            // kNoVictim is a marker and not an actor, so it has to be told apart before anything
            // is called on the pointer.
            if (scriptVictim == kNoVictim) {
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                look = false;
            } else {
                CCharacter* const forced = isLiveActor(scriptVictim) ? castActor<CCharacter>(scriptVictim) : nullptr;
                if (forced != nullptr && forced->deathState() == 0) {
                    victimInfo.victim = forced;
                    victimInfo.lastKnownPosition = forced->position;
                    victimInfo.sightState = 1;
                    // The script's choice holds over the hero.
                    look = false;
                }
            }
        }
        // Comes after the script's choice and therefore overrules it.
        if (gGame->enemiesFrozen != 0 || gGame->allowEnemyAttackFlag == 0 || gEventList->testCondition("Capture")) {
            victimInfo.victim = nullptr;
            victimInfo.sightState = 0;
            look = false;
        }
        victimScanTimer -= dt;
        // Between looks, and while the script or a freeze decides, the sight state stays as it was
        // last set; the victim's death is the one thing checked here.
        if (victimScanTimer > 0.0f || !look) {
            CCharacter* const victim = victimInfo.victim;
            if (victim != nullptr && victim->deathState() != 0) {
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
            }
        } else {
            victimScanTimer = randomFloat(0.5f, 1.5f);
            if (hero->deathState() == 0) {
                victimInfo.victim = hero;
                // An awareness of 0.5 gives a view of 150. The hero becomes the victim even when
                // unseen: sight state 2 then means known but out of sight, and the last known
                // position stays where he was last seen.
                const float view = awareness * 300.0f;
                const bool seen = canSee(hero, view) || canSeeActor(hero, view);
                victimInfo.sightState = seen ? 1 : 2;
                if (seen) {
                    victimInfo.lastKnownPosition = hero->position;
                }
            }
        }
    } else {
        // Beyond its guard distance it neither looks for nor keeps a victim.
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
    }

    CCharacter* const victim = victimInfo.victim;
    const int32_t sight = victimInfo.sightState;
    if (victim != nullptr && sight == 1) {
        checkAllies(kAllyPurposeVictim, "CSoldier");
        // Refreshed only while the victim is in sight. The hunt rule below and the punch range in
        // writeControls otherwise work with the last distance measured.
        victimInfo.distance = (victim->position - position).length();
    }
    if (alertInfo.heardState == kAllySignalSearch && victim == nullptr) {
        forgetPatrolRoute();
        goal = kGoalSearch;
    }

    // An unseen victim makes the mauler break through to it.
    const int32_t hunt = huntGoalRule(sight, kGoalBreaking, victimInfo.distance <= kChaseReach,
                                      victimInfo.distance < kChaseReach, kArrivalHeight);
    // A result below zero leaves the matter to the goal already held.
    if (hunt >= 0) {
        return hunt;
    }
    switch (goal) {
        case kGoalTakeCover:
            return coverTimer > 0.0f ? kGoalTakeCover : kGoalRelaxed;
        case kGoalBreaking: {
            CBraskActor* const target = bashTarget.get();
            if (target == nullptr) {
                if (findBashWaypoint()) {
                    return kGoalBreaking;
                }
                // Evading walks to any destination that is set, so it must be emptied for
                // chooseDestination to pick a new one.
                destination = nonePoint();
                return kGoalEvading;
            }
            destination = target->position;
            // Judged here and used up by writeControls in the same frame. Being within reach is
            // not enough, as the blow must also face the way point.
            bashReady =
                isAtDestination(kBashReach, kArrivalHeight) && isFacingPoint(target->position, kMaulerFacingDegrees)
                    ? 1
                    : 0;
            // Once the victim is in sight and less than 5 above or below, breaking through is
            // pointless; dropping the way point and the ready flag keeps a stray bash from being
            // pressed.
            if (sight == 1 && victim != nullptr && std::fabs(victim->position.y - position.y) < 5.0f) {
                bashTarget.clear();
                bashReady = 0;
                return kGoalChase;
            }
            return kGoalBreaking;
        }
        default:
            return goal;
    }
}

CVector CMauler::chooseDestination(float) {
    CCharacter* const victim = victimInfo.victim;
    const auto dropVictim = [&] {
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
    };
    // Tests the member destination, not a local point, so a case that has just picked a point must
    // store it before asking.
    const auto arrived = [&] { return isAtDestination(arrivalTolerance(), kArrivalHeight); };
    const int32_t cellMask = pathRequest.getCellMask();
    switch (goal) {
        case kGoalSearch: {
            CVector target = alertInfo.point;
            // A victim of its own that is out of sight outweighs the allies' alert point. With no
            // last known position either, it searches from where it stands.
            if (alertInfo.heardState == kNoAllySignal || victimInfo.sightState == 2) {
                target = isSetPoint(victimInfo.lastKnownPosition) ? victimInfo.lastKnownPosition : position;
            }
            if (!isSetPoint(target)) {
                goal = kGoalRelaxed;
                return position;
            }
            pathRequest.start = position;
            pathRequest.destination = target;
            // Negative means no path. The start and end must be in the request before it is asked.
            if (pathRequest.getNextWaypoint() < 0) {
                goal = kGoalRelaxed;
                dropVictim();
                return position;
            }
            destination = target;
            if (arrived()) {
                // stateValue keeps the search's start value.
                searchAreaTimer = randomFloat(30.0f, 60.0f);
                stateValue = searchAreaTimer;
                clearRecentPoints();
                goal = kGoalSearchArea;
            } else {
                goal = kGoalSearch;
            }
            return target;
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
            if (!(searchAreaTimer > 0.0f)) {
                dropVictim();
                goal = kGoalRelaxed;
                return position;
            }
            if (isSetPoint(destination) && !arrived()) {
                return destination;
            }
            // On arrival it moves on freely during the first half of the search: started at 40
            // seconds, until 20 are left. After that it goes on only with no victim or one at
            // least 30 away (900 squared); with a nearer one it stands still.
            if (victim == nullptr || searchAreaTimer > stateValue * 0.5f ||
                distanceSquared(victim->position, position) >= 900.0f) {
                const CVector point = choosePatrolPoint(0, "CSoldier", 10.0f, 60.0f, cellMask);
                if (isSetPoint(point)) {
                    searchPoint = position;
                    return point;
                }
                dropVictim();
                searchAreaTimer = 0.0f;
                goal = kGoalRelaxed;
            }
            return position;
        }
        case kGoalChase:
        case kGoalAttack:
            if (victim == nullptr) {
                return position;
            }
            destination = victim->position;
            // Its own position means stop. steer then finds itself arrived and merely turns toward
            // the victim.
            return isAtDestination(kPunchNearest, kArrivalHeight) ? position : victim->position;
        case kGoalEvading:
        case kGoalTakeCover: {
            // Both walk to their point once they have one.
            if (isSetPoint(destination)) {
                return destination;
            }
            const bool evading = goal == kGoalEvading;
            const CVector point =
                choosePatrolPoint(evading ? 1 : 0, "CSoldier", evading ? 10.0f : 5.0f, 30.0f, cellMask);
            if (isSetPoint(point)) {
                searchPoint = position;
                return point;
            }
            goal = kGoalRelaxed;
            wantToEvadeTimer = randomFloat(4.0f, 6.0f);
            return position;
        }
        case kGoalBreaking: {
            const CBraskActor* const target = bashTarget.get();
            return target != nullptr ? target->position : position;
        }
        default:
            return destination;
    }
}

// ---------------------------------------------------------------------------------------------
// Controls

void CMauler::writeControls() {
    if (goal == kGoalRelaxed) {
        return;
    }
    CCharacter* const victim = victimInfo.victim;
    if (goal == kGoalAttack) {
        const float distance = victimInfo.distance;
        // All conditions must hold in one frame: at 5 units, facing within 10 degrees and with the
        // timer run out, it punches; at 2.5 it falls through to steer, which turns it.
        if (victim != nullptr && isFacingPoint(victim->position, kMaulerFacingDegrees) && !(attackTimer > 0.0f) &&
            distance >= kPunchNearest && distance <= kChaseReach) {
            buttonStatePress(controls.buttons[kButtonPunch]);
            return;
        }
        steer();
        return;
    }
    if (goal == kGoalBreaking && bashReady != 0) {
        buttonStatePress(controls.buttons[kButtonBash]);
        // The way point and the goal go together with the press, so one arrival yields one bash
        // and another needs a fresh search.
        bashReady = 0;
        bashTarget.clear();
        goal = kGoalRelaxed;
        return;
    }
    steer();
}

void CMauler::steer() {
    pathRequest.destination = destination;
    if (!isSetPoint(destination)) {
        return;
    }
    CCharacter* const victim = victimInfo.victim;
    // For breaking through this must be the same reach that bashReady uses, or the mauler would
    // halt too far off to ever be ready.
    const float across = goal == kGoalBreaking ? kBashReach : goal == kGoalAttack ? kPunchNearest : 1.0f;
    if (isAtDestination(across, kArrivalHeight)) {
        if (goal == kGoalBreaking) {
            turnTowardPoint(&destination);
        } else if (victim != nullptr) {
            turnTowardPoint(&victim->position);
        }
        return;
    }
    if (steerAlongPath(false, 0.1f) >= 0) {
        // While walking it faces the victim, except on the way to a bash, where it has to end up
        // facing the way point.
        turnTowardPoint(victim != nullptr && goal != kGoalBreaking ? &victim->position : &destination);
        return;
    }
    // Reached when no path leads on. The search needs a victim, so goals without one keep their
    // state, while a chase or attack with nothing to smash through gives the victim up.
    if (findBashWaypoint()) {
        goal = kGoalBreaking;
    } else if (goal == kGoalChase || goal == kGoalAttack) {
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
        goal = kGoalEvading;
        destination = nonePoint();
    }
}

// ---------------------------------------------------------------------------------------------
// Motion

void CMauler::selectMotion() {
    const int32_t current = currentState();
    holdRootMotion = 0;
    const bool chasing = victimInfo.victim != nullptr && victimInfo.sightState == 1;
    SButtonState& punch = controls.buttons[kButtonPunch];
    SButtonState& bash = controls.buttons[kButtonBash];
    const int32_t code = stickDirection(chasing ? 3 : 1);
    switch (code) {
        case 0:
            if (!(standAmbientTimer > 0.0f) && !(standRegularTimer > 0.0f)) {
                standAmbientTimer = randomFloat(5.0f, 10.0f);
                // The regular timer outlasts the ambient one by 30 to 60 seconds: with draws of 7
                // and 40 they end at 7 and 47, and both must run out before new ones are drawn.
                standRegularTimer = randomFloat(30.0f, 60.0f) + standAmbientTimer;
            }
            // A centred stick stands: a walk kept on would carry it on by its root motion.
            desiredState = kStateStand;
            break;
        case 1:
        case 2:
        case 3:
            // Turning on the spot walks in place.
            holdRootMotion = code != 3 ? 1 : 0;
            desiredState = chasing ? kStateRun : kStateWalk;
            break;
        default:
            // The remaining codes are walk states themselves, and the run states lie eight higher:
            // 3 to 11 for plain walk and run, so walking back, 7, becomes 15.
            desiredState = chasing ? code + 8 : code;
            break;
    }
    const bool punchHeld = buttonStateIsHeld(punch);
    // Cleared whether or not the stance allows the blow, so a refused press does not wait for a
    // later frame.
    buttonStateClear(punch);
    if (punchHeld && aiWordB == kCombatReady) {
        // The draw includes state 23, which never tests a fist, so some punches are bound to miss.
        desiredState = randomInt(kStatePunchFirst, kStatePunchLast);
    }
    const bool bashHeld = buttonStateIsHeld(bash);
    buttonStateClear(bash);
    if (bashHeld && aiWordB == kCombatReady) {
        // Comes after the punch and so wins when both are held. State 21 is also a punch, so a
        // bash goes through the same strike windows.
        desiredState = kStatePunchBoth;
    }
    if (desiredState >= 0 && desiredState != current) {
        motion.setDesiredState(desiredState);
    }
}

// ---------------------------------------------------------------------------------------------
// Punches

bool CMauler::punchSphere(const int32_t bone) {
    if (gSet == nullptr) {
        return false;
    }
    // Made at the first sphere and kept for the rest of the swing, so both fists and all frames of
    // the windows deal damage under one number.
    if (swingSerial == 0) {
        swingSerial = newDamageSerial();
    }
    CCollisionInfo query;
    // The argument is an index into the class's bone table; classBone turns it into the model's
    // own bone.
    query.setSphere(getBoneWorldPos(classBone[bone]), kPunchRadius);
    query.ignoreActor(this);
    SDamageInfo blow;
    blow.serial = swingSerial;
    blow.damageType = kDamageKnockDown;
    // Drawn anew for each sphere, so two spheres of one swing can differ in strength.
    blow.amount = randomFloat(200.0f, 300.0f);
    blow.source = this;
    blow.owner = this;
    return gSet->damageActors(query, blow) > 0;
}

// States 19 and 22 try the right fist, then the left if it missed. State 20 leads with the right
// in both windows and falls back on the left in the second. State 21 strikes left first and right
// second, with no fallback.
void CMauler::strikeHit(const int32_t state, const int32_t index) {
    const int32_t rightHand = kBoneRHand;
    const int32_t leftHand = kBoneLHand;
    int32_t first = -1;
    int32_t fallback = -1;
    if (state == kStatePunchRightFirst || state == kStatePunchRightLast) {
        if (index == 0) {
            first = rightHand;
            fallback = leftHand;
        }
    } else if (state == kStatePunchRight) {
        first = rightHand;
        fallback = index == 1 ? leftHand : -1;
    } else if (state == kStatePunchBoth) {
        first = index == 0 ? leftHand : rightHand;
    }
    if (first < 0) {
        return;
    }
    bool rightHandHit = false;
    bool hit = punchSphere(first);
    if (hit) {
        rightHandHit = first == rightHand;
    } else if (fallback >= 0) {
        hit = punchSphere(fallback);
    }
    if (!hit) {
        return;
    }
    gSound.stop(extraSoundHandle);
    extraSoundHandle = playSound("soldier-punch?.wav @ 6 * .5");
    // A right-handed hit in state 19 or 22 has a chance of 1 and goes to the plain stand; other
    // hits do so with 0.7 and laugh otherwise.
    const bool rightOfOneHand = rightHandHit && (state == kStatePunchRightFirst || state == kStatePunchRightLast);
    if (randomChance(rightOfOneHand ? 1.0f : 0.7f)) {
        desiredState = kStateStand;
    } else {
        desiredState = kStateLaugh;
        if (!isSpeaking()) {
            speak("mauler_laugh.wav @ 3", 0.0f, nullptr, true);
        }
    }
    // A hit asks to leave the swing at once instead of playing it out.
    motion.setDesiredState(desiredState);
}

// ---------------------------------------------------------------------------------------------
// Breaking through

bool CMauler::findBashWaypoint() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return false;
    }
    // A way point once chosen is kept while it exists, even if the victim has moved since.
    if (bashTarget.get() != nullptr) {
        return true;
    }
    if (gSet == nullptr) {
        return false;
    }
    CBraskActor* found[kMaxSphereActors];
    const int32_t count = gSet->findActorsInSphere(position, kBashSearchRadius, found, kMaxSphereActors, isWayPointClass);
    CBraskActor* candidates[kMaxBashCandidates];
    int32_t kept = 0;
    for (int32_t i = 0; i < count && kept < kMaxBashCandidates; ++i) {
        CWayPoint* const wayPoint = castActor<CWayPoint>(found[i]);
        // The class alone is not enough; the name must match the pattern as well.
        if (wayPoint != nullptr && matchWildcard("WayPoint*", wayPoint->name, 0) != 0) {
            candidates[kept++] = wayPoint;
        }
    }
    float best = kNoBashDistance;
    for (int32_t i = 0; i < kept; ++i) {
        CBraskActor* const candidate = candidates[i];
        if (std::fabs(candidate->position.y - position.y) > kBashHeight) {
            continue;
        }
        // Measured to the victim, not to the mauler. With squared distances 100, 64 and 81, all
        // reachable, the first is taken, the second replaces it and the third is passed over
        // without a path search.
        const float d = distanceSquared(candidate->position, victim->position);
        if (!(d < best)) {
            continue;
        }
        // A copy keeps the request's other settings and leaves the route being walked undisturbed.
        SPathRequest probe = pathRequest;
        probe.start = position;
        probe.destination = candidate->position;
        if (probe.getNextWaypoint() >= 0) {
            bashTarget = candidate;
            best = d;
        }
    }
    return bashTarget.get() != nullptr;
}
