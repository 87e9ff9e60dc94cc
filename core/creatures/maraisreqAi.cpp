// The maraisreq's frame and mind: the per-frame order of work, the work of each motion state, goals
// and destinations, the attack buttons, the leap, the motion those buttons choose and the strikes.
#include "core/creatures/maraisreq.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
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

#include <algorithm>
#include <cmath>

namespace {

using R = CMaraisreq;

// The range at which a chase becomes an attack and an attack falls back to a chase. The lunge band
// in attackTriggers ends at its own literal 22, so changing this value does not move that band.
constexpr float kCloseCombat = 22.0f;
// Works both ways in attackTriggers: within it an attack button may be pressed, outside it the
// creature turns toward its victim.
constexpr float kMaraisreqAttackFacing = 5.0f;
constexpr float kLongestLeap = 60.0f;
// Added to both ends of the strike's damage range, so the spread stays the same and just the level
// rises.
constexpr float kBigBonus = 30.0f;

// The five buttons that lead to a head strike. Leap, burst and strafe are left out on purpose:
// clearing this set must not cancel them.
constexpr int32_t kAttackButtons[] = {R::kButtonLunge, R::kButtonBite, R::kButtonSnap, R::kButtonNip, R::kButtonChomp};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The frame

void CMaraisreq::process(const float dt) {
    // Nothing to drive before set-up has bound the model.
    if (!motion.hasModel()) {
        return;
    }
    // Called with the base class name, so the creature's own updateTimers override does not run
    // here; that one is called further down, after the motion has advanced. A zero result ends the
    // frame before anything is driven.
    if (CCharacter::updateTimers(dt) == 0) {
        return;
    }
    say(kSpeechAmbient);
    // The stale value is a marker, not a height, so it has to be replaced before the fall and
    // birth states subtract it from the position.
    if (groundHeight == kStaleGroundHeight) {
        groundHeight = testWorldCollision();
    }
    // A pooled corpse that has come to rest just counts down, stopping at zero. Until it touches
    // the ground the full frame still runs, so that gravity can bring it down.
    if (deathState() == 2 && poolMe != 0 && onGround != 0) {
        corpseTimer = std::max(corpseTimer - dt, 0.0f);
        return;
    }
    // Half a turn per second, scaled to this frame: at dt = 0.02 it is about 0.063 radians.
    // selectMotion multiplies it by the turn control, so it has to be set before the state brain
    // runs.
    turnRate = kPi * dt;
    // While a harpoon motion (64 to 70) plays, running out of hit points does not kill here; the
    // death waits until that motion is left.
    if (!isStateIn(currentState(), kStateHarpoonFirst, kStateHarpoonLast)) {
        if (hitPoints <= 0.0f && deathState() == 0) {
            SDamageInfo end;
            die(end);
        }
    }
    // Losing the head, the sack or the torso kills whatever hit points remain, and unlike the test
    // above this one also applies during the harpoon motions.
    if (!hasPart(kPartHead) || !hasPart(kPartSack) || !hasPart(kPartTorso)) {
        SDamageInfo end;
        die(end);
    }
    if (deathState() != 2) {
        sprayFromStump(partIndex[kPartHead], classBone[kBoneHead], 1.0f);
        sprayFromStump(partIndex[kPartSack], classBone[kBoneBellyMain], 1.0f);
        // Pairs a class part with the bone its stump bleeds from. Both are class numbers and go
        // through partIndex and classBone to reach the model's own numbering.
        static constexpr int32_t kBleeding[][2] = {
            {kPartFrLeg1, kBoneFrLeg1}, {kPartFrLeg2, kBoneFrLeg2}, {kPartFrLeg3, kBoneFrLeg3},
            {kPartFlLeg1, kBoneFlLeg1}, {kPartFlLeg2, kBoneFlLeg2}, {kPartFlLeg3, kBoneFlLeg3},
            {kPartBrLeg1, kBoneBrLeg1}, {kPartBrLeg2, kBoneBrLeg2}, {kPartBlLeg1, kBoneBlLeg1},
            {kPartBlLeg2, kBoneBlLeg2}, {kPartLTent, kBoneTentL1},  {kPartRTent, kBoneTentR1}};
        for (const auto& [part, bone] : kBleeding) {
            bleedFromStump(partIndex[part], classBone[bone], 1.0f);
        }
    }
    // Refreshed before the state brain, because selectMotion picks limping, normal gait or the
    // helpless state from it. Regrowth runs at the end of the frame, so a healed leg shows up here
    // one frame later.
    woundLevel() = legWoundLevel();
    // Set on every frame that gets this far, so leaving the leap flight by whatever route switches
    // it off again.
    setGhostCollision(currentState() == kStateLeapFlight);

    advanceMotion(dt * speed);
    updateTimers(dt);
    CCharacter* const victim = victimInfo.victim;
    // Drops a dead or removed victim before the brain runs, since the goal and attack code reads
    // the victim's position after no more than a null test.
    if (victim != nullptr && (!isLiveActor(victim) || victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }

    // The result decides who drives: 0 the creature's own AI, 1 controls set from elsewhere,
    // anything else a scripted walk that bypasses the state brain.
    switch (updateFollow(dt)) {
        case 0:
            aiInControl = 1;
            // With no patrol, no victim of either kind and hunting off there is nothing to decide,
            // so the creature stands and the brain is skipped.
            if (!hasPatrolPattern() && scriptVictim == nullptr && victimInfo.victim == nullptr && !isHuntingOn()) {
                requestState(kStateStand);
            } else {
                stateBrain(dt);
            }
            break;
        case 1:
            // With this at 0 the brain picks no goals and presses no buttons; selectMotion works
            // from the controls as it finds them.
            aiInControl = 0;
            stateBrain(dt);
            break;
        default:
            if (scriptWalkState == 1) {
                // There is no dormant run, so a dormant creature told to run uses the dormant
                // limp.
                desiredState = dormant != 0 ? kStateDormantLimp : kStateRun;
                requestDesiredState();
            } else if (scriptWalkState == 2) {
                desiredState = dormant != 0 ? kStateDormantWalk : kStateWalk;
                requestDesiredState();
            } else {
                followScriptWalk(kStateWalk, kStateRun, kStateStand);
            }
            break;
    }

    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    const int32_t now = currentState();
    // The climb and the drop take their height from the motion itself, so gravity must not pull on
    // them. They also carry moveMode 3, which is why they have to be excluded before the moveMode
    // test below.
    if (now != kStateClimb && now != kStateDrop) {
        applyGravity(dt);
        if (moveMode() == 3 || now == kStateLanding) {
            applyLeapMotion(dt, 1.0f, 2.0f);
        } else {
            applyLeapMotion(dt, 0.0f, 1.0f);
        }
    }
    decayPushVelocity(dt);

    CVector move;
    // Push and velocity are rates and need dt; moveDelta and the motion's delta are already this
    // frame's distance and must not be scaled. With velocity 10 and dt 0.02, 0.2 is added to the
    // two deltas. While something holds the creature, holdDrift replaces the whole sum.
    if (grabValue == 0) {
        move = pushVelocity * dt + velocity * dt + moveDelta + motion.motionDelta;
    } else {
        move = holdDrift * dt;
    }
    moveWithCollision(&move);
    applyPendingTurn();
    motion.updatePose();

    // The compound assignment does not short-circuit, so each limb takes its step even when an
    // earlier one has already reported growth. Front legs have three segments, rear legs two and
    // tentacles one, with -1 filling the gaps.
    bool growing = false;
    if (deathState() == 0) {
        growing |= regrowLimb(regrowTimer[kLimbFrLeg], kPartFrLeg1, kBoneFrLeg1, kPartFrLeg2, kBoneFrLeg2, kPartFrLeg3,
                              kBoneFrLeg3, dt);
        growing |= regrowLimb(regrowTimer[kLimbFlLeg], kPartFlLeg1, kBoneFlLeg1, kPartFlLeg2, kBoneFlLeg2, kPartFlLeg3,
                              kBoneFlLeg3, dt);
        growing |= regrowLimb(regrowTimer[kLimbBrLeg], kPartBrLeg1, kBoneBrLeg1, kPartBrLeg2, kBoneBrLeg2, -1, -1, dt);
        growing |= regrowLimb(regrowTimer[kLimbBlLeg], kPartBlLeg1, kBoneBlLeg1, kPartBlLeg2, kBoneBlLeg2, -1, -1, dt);
        growing |= regrowLimb(regrowTimer[kLimbLTent], kPartLTent, kBoneTentL1, -1, -1, -1, -1, dt);
        growing |= regrowLimb(regrowTimer[kLimbRTent], kPartRTent, kBoneTentR1, -1, -1, -1, -1, dt);
    }
    // One sound serves all the limbs: it is started again whenever it has run out, and stopped on
    // the first frame in which nothing grows.
    if (growing && deathState() == 0) {
        if (!gSound.isPlaying(regrowSound)) {
            regrowSound = playSound("mar-limb.wav @ 3 ");
        }
    } else {
        gSound.stop(regrowSound);
    }

    applyPoseLayers(dt);
    // Both deltas have been spent by the move above. Left standing, this frame's stride would be
    // added again in the next one.
    motion.motionDelta.zero();
    moveDelta.zero();
}

// ---------------------------------------------------------------------------------------------
// The work of each motion state

void CMaraisreq::stateBrain(const float dt) {
    // Read once, so a state requested further down does not change which branch this frame takes.
    const int32_t m = currentState();
    if ((m == kStateBirthFirst + 1 || m == kStateBirthNest) && !gSound.isPlaying(voiceHandle)) {
        voiceHandle = playSound("mar-out?.wav");
    }
    // While either of the first two birth motions still has weight in the blend, the current state
    // is held as the desired one and no branch below may interrupt it.
    if (motion.getStateWeight(kStateBirthFirst) > 0.0f || motion.getStateWeight(kStateBirthFirst + 1) > 0.0f) {
        desiredState = m;
        return;
    }
    // The order matters: the goal selects the destination, goal and destination decide the
    // buttons, and selectMotion turns the buttons into a motion.
    const auto think = [&] {
        if (aiInControl != 0) {
            goal = decideAiState(dt);
            destination = chooseDestination();
            attackTriggers();
        }
        selectMotion();
    };
    if (isStateIn(m, 0, 7) || m == kStateClimb || m == kStateDrop) {
        // In this code moveMode 2 means on the ground and free to start a leap, 3 means off the
        // ground or leaping. tryLeap starts a leap from 2 and nothing else.
        moveMode() = m == kStateClimb || m == kStateDrop ? 3 : 2;
        if (isStateIn(m, 1, 5)) {
            headLookOff = 1;
        }
        think();
    } else if (m == kStateBurst) {
        const float f = motion.getNormalizedFrame();
        // Blood comes only inside this window of the motion, on each frame that falls in it.
        if (f >= 1.0f && f <= 2.0f && gGore != nullptr) {
            const CVector head = getBoneWorldPos(classBone[kBoneHead]);
            const CVector direction = {randomFloat(-1.0f, 1.0f), randomFloat(-1.0f, 1.0f), randomFloat(0.0f, 5.0f)};
            gGore->sprayBlood(head, direction, 20, bloodType);
            gGore->spawnBloodMist(head, bloodType);
        }
        // Cleared as soon as the brain sees the burst state, without waiting for the blood window,
        // so the motions chosen afterwards are the waking ones.
        dormant = 0;
    } else if (isStateIn(m, 9, 12) || isStateIn(m, 14, 22)) {
        think();
    } else if (isStateIn(m, kStateLeapStart, kStateLanding)) {
        if (aiInControl != 0) {
            // A leap that is ending goes back to ground mode. Otherwise mode 3 is kept and tryLeap
            // renews the leap button, without which the selectMotion call below would turn a
            // flight into a landing.
            if (m == kStateLanding || desiredState == kStateLanding) {
                moveMode() = 2;
            } else {
                moveMode() = 3;
                tryLeap();
                if (m == kStateLeapStart && !gSound.isPlaying(leapSound)) {
                    leapSound = playSound("mar_attack?.wav @ 1");
                }
            }
        }
        selectMotion();
    } else if (isStateIn(m, kStateLunge, kStateChomp)) {
        const float f = motion.getNormalizedFrame();
        // The strike is tried on each frame of this window, and those tries share the attackSerial
        // drawn when the attack was chosen.
        if (f >= 1.0f && f <= 2.0f) {
            strike(m);
        }
    } else if (isStateIn(m, kStateDyingFront, kStateDyingRight)) {
        yawDelta = 0.0f;
        headLookOff = 1;
        gSound.stop(regrowSound);
    } else if (isStateIn(m, kStateDeadFirst, kStateDeadLast)) {
        headLookOff = 1;
        yawDelta = 0.0f;
        leaveBloodPool(bloodType, true);
    } else if (isStateIn(m, kStateHitBehind, 46) || m == kStateHarpoonRelease) {
        // The clearing has to come first; after the request below it would wipe out the stand just
        // asked for. The release state ends this way once regrowth has brought the wound level
        // down from 3.
        clearPendingRequest();
        if (m == kStateHarpoonRelease && woundLevel() != 3) {
            requestState(kStateStand);
        }
        headLookOff = 1;
        yawDelta = 0.0f;
    } else if (m == 47 || m == 48 || m == 49 || m == kStateBirthLand || m == kStateBirthLast || m == kStateBirthNest) {
        victimInfo.sightState = chooseVictim(dt);
    } else if (m == 50 || m == 51 || m == 53) {
        victimInfo.sightState = chooseVictim(dt);
        // Equal heights would give a difference of 0 and count as landed at once, so the ground is
        // probed again before the test. With position 10 and ground 8.5 the gap is 1.5, below 2,
        // and the landing starts.
        if (groundHeight == position.y) {
            groundHeight = testWorldCollision();
        }
        if (position.y - groundHeight < 2.0f) {
            requestState(kStateBirthLand);
        }
    } else if (m == kStateClimbTop || m == kStateDropEnd) {
        // The vertical part of the motion is removed so the final phase does not lift or sink the
        // body.
        motion.motionDelta.y = 0.0f;
        if (victimInfo.victim != nullptr) {
            turnTowardPoint(&victimInfo.victim->position);
        }
        moveMode() = 3;
    } else if (m == kStateFall) {
        moveMode() = 3;
        motion.motionDelta.y = 0.0f;
        if (groundHeight == position.y) {
            groundHeight = testWorldCollision();
        }
        // The same test as for the birth fall, but from 5 units, so the end of the fall begins
        // higher up.
        if (position.y - groundHeight < 5.0f) {
            requestState(kStateFallEnd);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Goals and destinations

int32_t CMaraisreq::decideAiState(const float dt) {
    CBraskActor* const hero = gNumHeroes > 0 ? gHeroes[0] : nullptr;
    // Looking for a victim depends on the first hero being within guardDistance. Outside it, the
    // sight state and the distance keep their last values.
    if (hero != nullptr && (hero->position - position).length() <= guardDistance) {
        victimInfo.sightState = chooseVictim(dt);
        if (victimInfo.victim != nullptr && victimInfo.sightState == 1) {
            checkAllies(kAllyPurposeVictim, "CMaraisreq");
            // Updated only while the victim is in sight, so the range tests below can be working
            // with an older distance.
            victimInfo.distance = (victimInfo.victim->position - position).length();
        }
    }
    CCharacter* victim = victimInfo.victim;
    const int32_t sight = victimInfo.sightState;
    int32_t current = goal;
    // Signals from allies replace the goal only while there is no victim of its own; a creature
    // already engaged ignores them.
    if (victim == nullptr && alertInfo.heardState == kAllySignalSearch) {
        forgetPatrolRoute();
        current = kGoalSearch;
    } else if (victim == nullptr && alertInfo.heardState == kAllySignalHelp) {
        victimInfo.victim = castActor<CCharacter>(alertInfo.actor);
        // The local copy has to follow the field, since the cases below test the copy.
        victim = victimInfo.victim;
        forgetPatrolRoute();
        current = kGoalComeToAssistance;
    }
    const auto arrived = [&] { return isAtDestination(arrivalTolerance(), kArrivalHeight); };
    // True for a victim almost straight above or below: within 2 units on both horizontal axes and
    // more than 6 up or 3 down. An offset of (1, 7, 1) qualifies, (1, 5, 1) does not. It reads the
    // victim, so call it after the null test.
    const auto verticalEscape = [&] {
        const CVector d = victim->position - position;
        return std::fabs(d.x) <= 2.0f && std::fabs(d.z) <= 2.0f && (d.y > 6.0f || d.y < -3.0f);
    };
    switch (current) {
        case kGoalSearch:
            return sight == 1 ? kGoalChase : kGoalSearch;
        case kGoalRelaxed:
            // The tests run by urgency: a victim in sight, a trace of one, being more than 5 units
            // from the post, and last the patrol, which waits until the standing timer is below 1.
            if (sight == 1) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            if (sight == 2) {
                return kGoalSearch;
            }
            if (ourPost != nullptr && postModeFlag != 0 && (ourPost->position - position).length() > 5.0f) {
                return kGoalReturnToPost;
            }
            if (hasPatrolPattern() && standAmbientTimer < 1.0f) {
                // Unsetting the destination makes chooseDestination fetch the next patrol point
                // instead of carrying on with the old one.
                destination = nonePoint();
                return kGoalPatrol;
            }
            return kGoalRelaxed;
        case kGoalPatrol:
            // Sight state 2 also leads to the chase here; the next decision then turns it into a
            // search, provided a victim is still set.
            if (sight != 0) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            if (arrived()) {
                // selectMotion draws new standing times only when both timers are out. Zeroing
                // this longer one lets a new pause begin at the patrol point.
                standRegularTimer = 0.0f;
                return kGoalRelaxed;
            }
            return kGoalPatrol;
        case kGoalSearchArea:
            return sight == 1 ? kGoalChase : kGoalSearchArea;
        case kGoalChase:
            if (victim == nullptr) {
                printConsole("%s is chasing, but he's got no victimInfo.victim!", name);
                return kGoalRelaxed;
            }
            if (sight == 2) {
                return kGoalSearch;
            }
            if (sight == 0) {
                return kGoalRelaxed;
            }
            // Checked before the range, because a victim directly overhead may be close enough to
            // attack and yet out of reach.
            if (verticalEscape()) {
                destination = nonePoint();
                return kGoalEvading;
            }
            return victimInfo.distance <= kCloseCombat ? kGoalAttack : kGoalChase;
        case kGoalAttack:
            if (victim == nullptr) {
                return kGoalRelaxed;
            }
            if (verticalEscape()) {
                destination = nonePoint();
                return kGoalEvading;
            }
            return victimInfo.distance < kCloseCombat ? kGoalAttack : kGoalChase;
        case kGoalEvading:
            if (!isSetPoint(destination)) {
                return kGoalRelaxed;
            }
            return arrived() ? kGoalUnEvading : kGoalEvading;
        case kGoalUnEvading:
            if (!isSetPoint(destination)) {
                return kGoalRelaxed;
            }
            if (arrived()) {
                return kGoalChase;
            }
            // Heading back ends early if the victim can be seen in any direction, hence the full
            // 360.
            return victim != nullptr && canSee(victim, 360.0f) ? kGoalChase : kGoalUnEvading;
        case kGoalComeToAssistance:
            if (sight == 1) {
                return kGoalChase;
            }
            return arrived() ? kGoalRelaxed : kGoalComeToAssistance;
        case kGoalReturnToPost:
            if (sight != 0) {
                return kGoalChase;
            }
            return arrived() ? kGoalRelaxed : kGoalReturnToPost;
        default:
            return current;
    }
}

// Turns the goal into a point, and may also change the goal when it cannot be carried out.
// Returning the creature's own position means staying put.
CVector CMaraisreq::chooseDestination() {
    const int32_t mask = pathRequest.getCellMask();
    const auto arrived = [&] { return isAtDestination(arrivalTolerance(), kArrivalHeight); };
    switch (goal) {
        case kGoalSearch: {
            // Heard state 2 searches where the victim was last known to be; otherwise the point
            // that came with the alert is used.
            const CVector target = alertInfo.heardState == 2 ? victimInfo.lastKnownPosition : alertInfo.point;
            if (!isSetPoint(target)) {
                goal = kGoalRelaxed;
                return position;
            }
            pathRequest.start = position;
            pathRequest.destination = target;
            // A negative result means no usable way there, so the search is given up instead of
            // being started.
            if (pathRequest.getNextWaypoint() < 0) {
                goal = kGoalRelaxed;
                return position;
            }
            // Assigned before the return because arrived() tests the member, not the local target.
            destination = target;
            if (arrived()) {
                searchAreaTimer = randomFloat(5.0f, 10.0f);
                // The full length is kept because the area search changes its behaviour at the
                // halfway mark.
                searchAreaStart = searchAreaTimer;
                alertTimer = searchAreaTimer;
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
                goal = kGoalRelaxed;
                return position;
            }
            if (isSetPoint(destination) && !arrived()) {
                return destination;
            }
            CCharacter* const victim = victimInfo.victim;
            // In the second half of the search a remembered victim within 30 units is approached
            // directly. With a start of 8, that is from 4 downwards.
            if (victim != nullptr && searchAreaTimer <= searchAreaStart * 0.5f &&
                (victim->position - position).length() <= 30.0f) {
                return victim->position;
            }
            const CVector point = choosePatrolPoint(0, "CMarai", 5.0f, 30.0f, mask);
            searchPoint = position;
            // With no point to go to, the victim is forgotten as well, so the creature really
            // calms down instead of resuming the hunt.
            if (!isSetPoint(point)) {
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                searchAreaTimer = 0.0f;
                goal = kGoalRelaxed;
                return position;
            }
            return point;
        }
        case kGoalChase:
        case kGoalAttack: {
            CCharacter* const victim = victimInfo.victim;
            if (victim == nullptr || countAlliesOnVictim(4)) {
                return position;
            }
            if (isSetPoint(destination) && !isAtDestination(4.0f, kArrivalHeight) &&
                (destination - victim->position).length() < 1e-3f) {
                return destination;
            }
            return victim->position;
        }
        case kGoalEvading: {
            // decideAiState unsets the destination when evasion begins, so a point is chosen once
            // and then kept until it is reached.
            if (isSetPoint(destination)) {
                return destination;
            }
            const CVector point = choosePatrolPoint(1, "CMarai", onGround != 0 ? 5.0f : 10.0f, 30.0f, mask);
            // Remembers where the evasion started; the un-evading goal returns to this point.
            searchPoint = position;
            if (!isSetPoint(point)) {
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                goal = kGoalRelaxed;
                return position;
            }
            return point;
        }
        case kGoalUnEvading:
            return searchPoint;
        case kGoalComeToAssistance:
            return alertInfo.point;
        case kGoalReturnToPost:
            return ourPost != nullptr ? ourPost->position : position;
        default:
            return destination;
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons

void CMaraisreq::clearAttackButtons() {
    // Used when a leap takes over, so that a bite pressed beside it is not carried out later.
    for (const int32_t button : kAttackButtons) {
        buttonStateClear(controls.buttons[button]);
    }
}

// Turns goal and destination into button presses and steering, as if a player held the controls.
// selectMotion then consumes them.
bool CMaraisreq::attackTriggers() {
    // With hunting off and no scripted victim the fight is broken off here, after decideAiState
    // has run, so this overrides whatever goal was just chosen.
    if (!isHuntingOn() && scriptVictim == nullptr) {
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
        if (goal != kGoalRelaxed && goal != kGoalPatrol && goal != kGoalPanic) {
            if (hasPatrolPattern()) {
                goal = kGoalPatrol;
            } else {
                goal = kGoalRelaxed;
                destination = position;
            }
        }
    }
    // Each decision starts from released controls, so this must stay ahead of every press below; a
    // button lasts only if it is pressed again.
    clearControls();
    const int32_t state = currentState();
    if (goal == kGoalRelaxed || state == kStateClimb || state == kStateDrop) {
        return false;
    }
    CCharacter* const victim = victimInfo.victim;
    const bool fighting = goal == kGoalChase || goal == kGoalAttack;
    bool pressed = false;
    if (fighting && victim != nullptr && victimInfo.sightState == 1) {
        // A dormant creature that sees its victim does nothing but burst; the bites below are
        // closed to it until dormant is cleared.
        if (dormant != 0) {
            buttonStatePress(controls.buttons[kButtonBurst]);
            pressed = true;
        } else if (isFacingPoint(victim->position, kMaraisreqAttackFacing) && !(attackTimer > 0.0f)) {
            // Aggression shifts the roll: at 0.2 the 0.6 threshold is passed when the random part
            // exceeds 0.4, about 60 percent of the time. The roll is repeated at every decision
            // made in range.
            const float r = randomFloat(0.0f, 1.0f) + aggression;
            const float dy = victim->position.y - position.y;
            const float d = victimInfo.distance;
            int32_t button = -1;
            // The attacks are split by distance with exclusive bounds. Between 13 and 21 there is
            // no button, which leaves room for approaching or leaping. The three middle attacks
            // also refuse a victim 1.5 or more higher, while the chomp at 4 or less needs no roll.
            if (d > 21.0f && d < 22.0f && r > 0.6f) {
                button = kButtonLunge;
            } else if (d > 9.0f && d < 13.0f && dy < 1.5f && r > 0.6f) {
                button = kButtonBite;
            } else if (d > 6.0f && d < 9.0f && dy < 1.5f && r > 0.6f) {
                button = kButtonSnap;
            } else if (d > 4.0f && d < 6.0f && dy < 1.5f && r > 0.6f) {
                button = kButtonNip;
            } else if (d <= 4.0f) {
                button = kButtonChomp;
            }
            if (button >= 0) {
                buttonStatePress(controls.buttons[button]);
                pressed = true;
            }
        }
    }
    if (!pressed && fighting && tryLeap()) {
        // Returning here skips the steering, which would overwrite the leap target in destination
        // with a path waypoint.
        return true;
    }
    if (isSetPoint(destination)) {
        pathRequest.destination = destination;
        if (!isAtDestination(arrivalTolerance(), kArrivalHeight)) {
            // Strafing needs all legs in order; a wounded creature walks along the path instead.
            const bool strafing = fighting && woundLevel() == 0;
            if (strafing) {
                buttonStatePress(controls.buttons[kButtonStrafe]);
            }
            if (steerAlongPath(strafing, 0.1f) >= 0) {
                // From here destination holds the next waypoint instead of the end point. A chase
                // recovers from that because chooseDestination takes the victim's position again.
                destination = pathRequest.nextWaypoint;
                // Facing the victim rather than the waypoint keeps it in front while the path
                // leads sideways or back.
                const CVector toward = victim != nullptr ? victim->position : destination;
                turnTowardPoint(&toward);
            }
        }
    }
    // Kept outside the steering, so the creature also turns to its victim when it has arrived or
    // has no destination.
    if (victim != nullptr && !isFacingPoint(victim->position, kMaraisreqAttackFacing)) {
        turnTowardPoint(&victim->position);
    }
    return false;
}

// Starts a leap in moveMode 2 and sustains one in mode 3. The leap button is its link to
// selectMotion: while it is pressed the leap goes on, and without it the flight turns into a
// landing.
bool CMaraisreq::tryLeap() {
    if (bigVariant == 0) {
        return false;
    }
    CCharacter* const victim = victimInfo.victim;
    if (moveMode() == 2) {
        if (leapTimer > 0.0f || victim == nullptr || !isFacingPoint(victim->position, kLeapFacing)) {
            return false;
        }
        const float d = victimInfo.distance;
        const float rise = std::fabs(victim->position.y - position.y);
        // Two ways to qualify, both up to 60 units: a height difference above 3 at any distance,
        // or at least leapDistance on any terrain. A victim 10 away and 4 higher qualifies by the
        // first.
        if (!((rise > 3.0f && d <= kLongestLeap) || (d >= leapDistance && d <= kLongestLeap))) {
            return false;
        }
        // Aims 2 units above the victim's position instead of at the position itself.
        const CVector target = victim->position + CVector{0.0f, 2.0f, 0.0f};
        leapVector.zero();
        leapVelocity.zero();
        CVector launch;
        // When no trajectory is found, moveMode stays 2 and leapTimer is not drawn, so another try
        // may follow at the next decision.
        if (!solveLeapTrajectory(this, target - position, 32.0f, 64.0f, 0.1f, 5.0f, 1.0f * kDegreesToRadians,
                                 85.0f * kDegreesToRadians, -gGame->gravity, &launch)) {
            return false;
        }
        // The launch in the creature's frame: its turn and its forward speed.
        CVector local;
        rotation.transformTransposed(local, launch);
        // Not a plain vector: x is the upward speed, y the turn in radians and z the horizontal
        // speed. A launch rising at 10 with local x = 3 and z = 4 gives (10, 0.64, 5).
        leapSolution = CVector{launch.y, std::atan2(local.x, local.z), std::sqrt(local.x * local.x + local.z * local.z)};
        leapPoint = target;
        moveMode() = 3;
        buttonStatePress(controls.buttons[kButtonLeap]);
        destination = target;
        leapTimer = randomFloat(2.0f, 3.0f);
        return true;
    }
    if (currentState() == kStateLeapFlight) {
        // The flight ends on a hit or on touching down. The velocity test keeps a creature that is
        // still on the ground but already rising from counting as landed.
        if (strike(kStateLeapFlight) || (onGround != 0 && velocity.y <= 0.0f)) {
            buttonStateClear(controls.buttons[kButtonLeap]);
            return false;
        }
        // The probe really moves the creature, so position and velocity are saved first and put
        // back afterwards.
        const CVector savedPosition = position;
        const CVector savedVelocity = velocity;
        CVector probe;
        rotation.transformTransposed(probe, CVector{0.0f, 0.0f, 5.0f});
        moveWithCollision(&probe);
        // Contact with an actor does not count as blocked; that is for the strike to deal with.
        const bool blocked = contactHit != 0 && contactActor == nullptr;
        setPositionAndOrientation(savedPosition, angles);
        velocity = savedVelocity;
        if (blocked) {
            buttonStatePress(controls.buttons[kButtonLeap]);
            return false;
        }
    }
    if (moveMode() == 3) {
        buttonStatePress(controls.buttons[kButtonLeap]);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Motions

void CMaraisreq::selectMotion() {
    // Picks one motion by priority: the helpless wound level, then a leap, then the end of a leap,
    // then the stick direction with the attacks over it. A burst overrides whichever came out.
    const int32_t current = currentState();
    const bool strafeHeld = buttonStateIsHeld(controls.buttons[kButtonStrafe]);
    const int32_t code = stickDirection((!strafeHeld && aiInControl != 0) || dormant != 0 ? 1 : 3);
    if (aiInControl == 0) {
        yawDelta += controls.turn * turnRate;
        // The root motion's stride goes where the stick points.
        const float length = motion.motionDelta.length();
        // Only the length of the stride is kept, and the controls give its direction. The motion's
        // own delta is then zeroed, since process adds both and would count the stride twice.
        moveDelta = moveDelta + CVector{controls.strafe * length, 0.0f, controls.forward * length};
        motion.motionDelta.zero();
    }
    int32_t state = desiredState;
    if (woundLevel() == 3) {
        state = kStateHarpoonRelease;
    } else if (takeButton(controls.buttons[kButtonLeap])) {
        if (current == kStateLeapFlight) {
            state = kStateLeapFlight;
        } else {
            state = kStateLeapStart;
            // A new serial for the whole leap; the strikes made in flight all carry it.
            attackSerial = newDamageSerial();
            if (!gSound.isPlaying(attackSound)) {
                attackSound = playSound("mar_attack?.wav @ 3");
            }
        }
        clearAttackButtons();
    } else if (moveMode() == 3 && current != kStateLeapStart && current != kStateClimb && current != kStateDrop) {
        state = kStateLanding;
        moveMode() = 2;
        leapVector.zero();
        leapVelocity.zero();
        clearAttackButtons();
        desiredState = state;
        // This branch returns early, so the burst needs its own test here to keep its priority.
        if (takeButton(controls.buttons[kButtonBurst])) {
            desiredState = kStateBurst;
        }
        requestDesiredState();
        return;
    } else {
        if (current == kStateLanding) {
            state = kStateLanding;
        } else if (current == kStateDrop && victimInfo.victim != nullptr) {
            state = kStateDropEnd;
        } else if (current == kStateClimb && victimInfo.victim != nullptr) {
            state = kStateClimbTop;
        } else {
            switch (code) {
                case 0: {
                    // Both timers are drawn together once both have run out. Drawing 8 and then 40
                    // gives 8 and 48: idle motions while the first runs, then plain standing until
                    // the second ends.
                    if (!(standAmbientTimer > 0.0f) && !(standRegularTimer > 0.0f)) {
                        standAmbientTimer = randomFloat(5.0f, 10.0f);
                        standRegularTimer = standAmbientTimer + randomFloat(30.0f, 60.0f);
                    }
                    bool held = false;
                    for (const SButtonState& button : controls.buttons) {
                        held = held || button.state != 0;
                    }
                    if (standAmbientTimer > 0.0f && woundLevel() != 3 && dormant == 0 && !held) {
                        // Keeps an idle motion that is already playing; otherwise a new one would
                        // be drawn on every decision.
                        if (isStateIn(current, 1, 5)) {
                            state = current;
                        } else if (aiInControl != 0 && victimInfo.victim != nullptr) {
                            // With a victim the AI stands ready instead of playing an idle motion.
                            state = kStateStand;
                        } else {
                            state = randomInt(1, 5);
                        }
                    } else {
                        state = dormant != 0 ? kStateDormantStand : kStateStand;
                    }
                    break;
                }
                case 1:
                case 2:
                    // There are no dormant turning motions, so the dormant walk stands in for both
                    // sides.
                    state = dormant != 0 ? kStateDormantWalk : (code == 1 ? kStateTurnLeft : kStateTurnRight);
                    break;
                case 5:
                    state = kStateSide;
                    break;
                case 6:
                case 7:
                case 8:
                    state = dormant != 0 ? kStateDormantStrafe : kStateStrafe;
                    break;
                case 9:
                    state = kStateBack;
                    break;
                default:
                    if (woundLevel() == 1 || woundLevel() == 2) {
                        state = dormant != 0 ? kStateDormantLimp : kStateLimp;
                    } else {
                        state = dormant != 0 ? kStateDormantWalk : kStateWalk;
                    }
                    break;
            }
        }
        static constexpr int32_t kButtonStates[][2] = {{kButtonLunge, kStateLunge},
                                                       {kButtonNip, kStateNip},
                                                       {kButtonSnap, kStateSnap},
                                                       {kButtonBite, kStateBite},
                                                       {kButtonChomp, kStateChomp}};
        // An attack replaces the movement chosen above. The table's order is the priority if
        // several buttons are down, and the break leaves the later ones untaken.
        for (const auto& [button, attack] : kButtonStates) {
            if (takeButton(controls.buttons[button]) && woundLevel() != 3) {
                state = attack;
                attackSerial = newDamageSerial();
                gSound.stop(attackSound);
                attackSound = playSound("mar_attack?.wav @ 3");
                break;
            }
        }
    }
    if (takeButton(controls.buttons[kButtonBurst])) {
        state = kStateBurst;
    }
    desiredState = state;
    requestDesiredState();
}

// Tests a sphere around the head bone against the actors in the set. A miss changes neither timer
// nor motion, so the caller can try again on the next frame.
bool CMaraisreq::strike(const int32_t state) {
    if (gSet == nullptr || classBone[kBoneHead] < 0) {
        return false;
    }
    // The default range covers the lunge and the leap flight, the two states without a case of
    // their own. For the large variant 30 is added, so its snap does 70 to 80.
    float low = 100.0f;
    float high = 120.0f;
    switch (state) {
        case kStateNip:
        case kStateBite:
            low = 60.0f;
            high = 75.0f;
            break;
        case kStateSnap:
            low = 40.0f;
            high = 50.0f;
            break;
        case kStateChomp:
            low = 75.0f;
            high = 95.0f;
            break;
        default:
            break;
    }
    if (bigVariant != 0) {
        low += kBigBonus;
        high += kBigBonus;
    }
    // Zero means no serial has been drawn yet, as when the motion was reached without passing
    // through selectMotion.
    if (attackSerial == 0) {
        attackSerial = newDamageSerial();
    }
    CCollisionInfo query;
    query.setSphere(getBoneWorldPos(classBone[kBoneHead]), kStrikeRadius);
    query.ignoreActor(this);
    query.purpose = kPurposeDamage;
    SDamageInfo blow;
    blow.serial = attackSerial;
    blow.damageType = kDamageGeneric;
    blow.amount = randomFloat(low, high);
    blow.source = this;
    if (gSet->damageActors(query, blow) <= 0) {
        return false;
    }
    gSound.stop(attackSound);
    attackSound = playSound("kick1.wav");
    // A hit opens a pause of 1 to 3 in which attackTriggers presses no bite or lunge; a leap is
    // not held back by it.
    attackTimer = randomFloat(1.0f, 3.0f);
    // The attack breaks off at the hit and heads for standing. After a hit in flight, tryLeap
    // drops the leap button and selectMotion then asks for the landing instead.
    desiredState = kStateStand;
    motion.setDesiredState(kStateStand);
    return true;
}
