// The vampire's behaviour by motion state: attack windows, turns, blood pools, controls to motion.
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/vampire/vampire.h"
#include "core/creatures/vampire/vampireNames.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/random.h"

#include <cmath>

namespace {

// Runs one frame of behaviour for the current motion state and requests the next state.
// handleMotionState picks a branch by state number, sets the stance and, where the state allows
// it, lets the AI steer before controlsToMotion turns buttons and axes into a request. That order
// matters, because controlsToMotion consumes presses as it reads them. Attack states pass through
// strikeInWindows, which calls attackHit only while the animation frame lies in a striking window.
// The stance, the leap button, wallHit and attackSerial are shared with the leap and attack code.
constexpr int32_t kBodyLegLost = 2;

// Below this height above the ground a fall lands.
constexpr float kVampireLandingHeight = 5.0f;
constexpr float kDropPerception = 0.75f;
constexpr float kIdleAmbientMin = 5.0f;
constexpr float kIdleAmbientMax = 10.0f;
constexpr float kIdleRegularMin = 30.0f;
constexpr float kIdleRegularMax = 60.0f;
// The blood pool's size word.
constexpr int32_t kPoolSize = 1;

constexpr const char* kLeapSound = "vamp-leap?.wav @ 1";
constexpr const char* kAttackSound = "vampire-attack-?";

bool in(const int32_t s, const int32_t lo, const int32_t hi) {
    return s >= lo && s <= hi;
}

// Both ends count, and a frame that is not a number falls in no window because the comparisons
// fail.
bool inWindow(const float f, const float lo, const float hi) {
    return f >= lo && f <= hi;
}

// Reads a button as pressed and clears it.
bool takePress(SButtonState& button) {
    const bool pressed = buttonStateIsHeld(button);
    buttonStateClear(button);
    return pressed;
}

bool playing(const int32_t handle) {
    return handle > 0 && gSound.isPlaying(handle);
}

}  // namespace

// Returns a mask of the sides striking at this frame, bit 0 for side 0 and bit 1 for side 1. In
// state 86 frame 1.5 gives 1, frame 2.5 gives 0 and frame 3.5 gives 2. A state without windows
// gives 0.
int32_t CVampire::attackWindowSides(const int32_t state, const float f) {
    int32_t sides = 0;
    switch (state) {
        case 85:
        case 87:
        case kStateLunge:
            sides = inWindow(f, 1.0f, 2.0f) ? 1 : 0;
            break;
        case 86:
        case kStateRightClaw:
        case kStateKick:
        case kStateLeftClaw:
            sides = (inWindow(f, 1.0f, 2.0f) ? 1 : 0) | (inWindow(f, 3.0f, 4.0f) ? 2 : 0);
            break;
        case kStateDrainMoving:
        case kStateDrainStanding:
            // The first drain window has no lower end, so the grab already counts at frame 0.
            sides = (f <= 1.0f ? 1 : 0) | (inWindow(f, 2.0f, 3.0f) ? 2 : 0);
            break;
        default:
            break;
    }
    return sides;
}

// Runs on every frame of an open window, so one swing can reach attackHit several times; the
// shared attackSerial marks those strikes as one attack.
void CVampire::strikeInWindows(const int32_t state) {
    if (motion.getMotionList() == nullptr) {
        return;
    }
    const int32_t sides = attackWindowSides(state, motion.getNormalizedFrame());
    for (int32_t side = 0; side < 2; ++side) {
        if ((sides & (1 << side)) != 0) {
            attackHit(state, side);
        }
    }
}

void CVampire::turnSlowlyToVictim(const float dt) {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return;
    }
    const float allowance = turnRate;
    // turnTowardPoint works with turnRate, so the member is lent a smaller value and restored
    // afterwards. The rate is a quarter turn per unit of time: a step of 0.1 allows about 0.157
    // radians.
    turnRate = dt * kPi * 0.5f;
    turnTowardPoint(&victim->position);
    turnRate = allowance;
}

void CVampire::settleIntoPool() {
    CBraskActor* const carrier = getCarrier();
    const bool free = carrier == nullptr || actorIsA(carrier, "CBarrier");
    // The pool is made once, and only when nothing but a CBarrier carries the body. A boss must
    // also have run out its deathTimer; whenever this test fails for a boss, before or after the
    // pool, it sprays debris instead.
    if (poolMe == 0 && free && (!isBoss() || !(deathTimer > 0.0f))) {
        gSound.killSfx(voiceHandle);
        if (gGore != nullptr) {
            gGore->createBloodPool(getBoneWorldPos(0), kPoolSize);
        }
        // Set even when there is no gGore, so the attempt is not repeated.
        poolMe = 1;
    } else if (isBoss()) {
        sprayBoneDebris();
    }
}

// The first matching branch wins, so the order of the tests matters where ranges could meet. A
// state that matches none only has its head look switched back on.
void CVampire::handleMotionState(const int32_t s, const float dt) {
    headLookOff = 0;
    // A negative, infinite or undefined time step becomes 0, so timers and turns further down
    // never see one.
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    const bool ai = aiInControl != 0;
    // Does nothing when the AI is not in control, which leaves the controls as the player or
    // script set them.
    const auto think = [&]() {
        if (ai) {
            goal = chooseGoal(step);
            destination = chooseDestination();
            steer(step, s);
        }
    };
    const auto refreshGround = [&]() {
        // A ground height equal to the vampire's own would read as a drop of 0 and land it at
        // once, so that case is measured again before the landing test.
        if (groundHeight == position.y) {
            groundHeight = testWorldCollision();
        }
    };

    if (in(s, 0, 2) || s == kStateDormant) {
        if (in(s, kStateIdleFirst, kStateIdleLast)) {
            headLookOff = 1;
        }
        stance = s == kStateDormant ? kStanceFlying : kStanceStanding;
        think();
        controlsToMotion(step);
    } else if (s == 3) {
        stance = kStanceStanding;
        if (!(stunTimer > 0.0f)) {
            requestState(kStateStand);
        }
    } else if (in(s, 4, 9) || s == 20 || in(s, 79, 84)) {
        headLookOff = 1;
        yawDelta = 0.0f;
    } else if (s == 10) {
        refreshGround();
        if (position.y - groundHeight < kVampireLandingHeight) {
            requestState(11);
        }
    } else if (in(s, kStateWalk, 40)) {
        stance = kStanceStanding;
        think();
        controlsToMotion(step);
    } else if (s == kStateTakeOff || s == kStateFlight) {
        // attackHit requests kStateLanding when a leap connects. From then on the stance is
        // standing and tryLeap is skipped, so the same flight does not strike again while the
        // change is pending.
        if (motion.desiredState != kStateLanding) {
            stance = kStanceFlying;
            tryLeap();
            if (s == kStateTakeOff && !playing(leapSound)) {
                leapSound = playSound(kLeapSound);
            }
        } else {
            stance = kStanceStanding;
        }
        controlsToMotion(step);
    } else if (s == kStateLanding || s == kStateLanding2) {
        stance = kStanceStanding;
        controlsToMotion(step);
    } else if (in(s, kStateDropHeard, kStateDrop2)) {
        motion.motionDelta.y = 0.0f;
        // The vampire is flying here but not leaping: vertical animation motion is dropped and it
        // keeps turning to its victim.
        perception = kDropPerception;
        if (CCharacter* const victim = victimInfo.victim) {
            turnTowardPoint(&victim->position);
        }
        stance = kStanceFlying;
    } else if (s == 48) {
        stance = kStanceFlying;
        motion.motionDelta.y = 0.0f;
        refreshGround();
        if (position.y - groundHeight < kVampireLandingHeight) {
            requestState(49);
        }
    } else if (s == kStateWallBlow) {
        // The wall is used up here; left set, it would send the next leap press in flight into
        // another wall blow.
        wallHit = 0;
        attackHit(kStateWallBlow, 0);
    } else if (s == 51) {
        if (!playing(leapSound2)) {
            leapSound2 = playSound(kLeapSound);
        }
    } else if (in(s, 52, 55)) {
        yawDelta = 0.0f;
        headLookOff = 1;
        gSound.killSfx(limbSound);
        if (isBoss()) {
            sprayBoneDebris();
        }
    } else if (s == 56) {
        headLookOff = 1;
        yawDelta = 0.0f;
        // Only a headless vampire that is no boss bursts; the others go back to state 55. The
        // bones shrink a little each frame until shrinkBurstBones reports the end.
        if (isBoss() || hasPart(kPartHead)) {
            requestState(55);
        } else {
            burstIntoDebris();
            if (shrinkBurstBones(step)) {
                requestState(64);
            }
        }
    } else if (in(s, 60, 64)) {
        headLookOff = 1;
        yawDelta = 0.0f;
        settleIntoPool();
    } else if (in(s, kStateLyingLegless, 78)) {
        stance = kStanceDown;
        // With the legs not lost, states 76 and 78 lead to 74 and 73; the other states here pass
        // on whatever is already desired.
        if (bodyState != kBodyLegLost) {
            int32_t requested = motion.desiredState;
            if (s == 76) {
                requested = 74;
            } else if (s == 78) {
                requested = 73;
            }
            if (requested >= 0 && requested != s) {
                requestState(requested);
            }
        }
    } else if (s == 85 || s == 87) {
        stance = kStanceStanding;
        strikeInWindows(s);
    } else if (s == 86) {
        stance = kStanceStanding;
        strikeInWindows(s);
        // An old drain press is dropped before chooseAttack runs, so controlsToMotion acts on the
        // new choice.
        buttonStateClear(controls.buttons[kButtonDrain]);
        chooseAttack();
        controlsToMotion(step);
    } else if (in(s, kStateRightClaw, kStateLunge)) {
        stance = kStanceStanding;
        strikeInWindows(s);
        turnSlowlyToVictim(step);
    } else if (s == kStateDrainMoving || s == kStateDrainStanding) {
        strikeInWindows(s);
        stance = kStanceStanding;
        think();
        controlsToMotion(step);
    } else if (s == 100) {
        yawDelta = 0.0f;
        headLookOff = 1;
        if (isBodyWhole() && !(limbWound[kLimbRLeg] > 0.0f) && !(limbWound[kLimbLLeg] > 0.0f) &&
            hasPart(kPartLShin) && hasPart(kPartRShin)) {
            requestState(73);
        }
    } else if (in(s, 103, 108)) {
        stance = kStanceDown;
    }
}

// Turns buttons and axes into one requested state. Lost legs come first, then a leap press, a leap
// coming down, a landing under way and the dormant state; only after these do walking and attacks
// count. Among the latter the later tests override the earlier, so an attack replaces a walk.
void CVampire::controlsToMotion(float) {
    const int32_t s = currentState();
    const bool ai = aiInControl != 0;
    SButtonState* const b = controls.buttons;
    CCharacter* const victim = victimInfo.victim;
    // Axes that are not numbers count as centred.
    const auto finiteOr0 = [](const float v) { return std::isfinite(v) ? v : 0.0f; };
    controls.forward = finiteOr0(controls.forward);
    controls.strafe = finiteOr0(controls.strafe);
    controls.turn = finiteOr0(controls.turn);

    movingFlag = 0;
    // Starting from the desired state means that a path which chooses nothing leaves the pending
    // wish in place.
    int32_t requested = motion.desiredState;

    if (bodyState == kBodyLegLost) {
        requested = randomInt(0, 1) == 0 ? kStateLyingLegless : kStateLyingLegless2;
    } else if (takePress(b[kButtonLeap])) {
        if (s == kStateFlight) {
            requested = wallHit != 0 ? kStateWallBlow : kStateFlight;
        } else {
            requested = kStateTakeOff;
            if (!ai && stance == kStanceStanding) {
                // A player's press is the start of the leap, so the launch is solved here; the
                // AI's press gets no solution at this point.
                tryLeap();
            }
        }
    } else if (stance == kStanceFlying && s != kStateTakeOff && s != kStateDormant) {
        // A leap comes down.
        requested = randomInt(0, 1) == 0 ? kStateLanding : kStateLanding2;
        stance = kStanceStanding;
        leapVector = CVector{0.0f, 0.0f, 0.0f};
    } else if (s == kStateLanding || s == kStateLanding2) {
        requested = s;
    } else if (s == kStateDormant) {
        if (victim != nullptr) {
            if (victimInfo.sightState == 2) {
                requested = kStateDropHeard;
            } else {
                requested = randomChance(0.5f) ? kStateDrop : kStateDrop2;
            }
        } else {
            requested = s;
        }
    } else {
        const bool eightWay = takePress(b[kButtonEightWay]);
        const int32_t d = stickDirection(eightWay || !ai ? 3 : 1);
        if (!ai) {
            yawDelta += controls.strafe * turnRate;
            const float length = motion.motionDelta.length();
            if (std::isfinite(length)) {
                // The animation's travel becomes forward motion scaled by the stick: a length of
                // 0.4 at half forward adds 0.2. motionDelta is then zeroed so the same travel is
                // not applied twice.
                moveDelta.z += length * controls.forward;
            }
            motion.motionDelta = CVector{0.0f, 0.0f, 0.0f};
        }
        const bool running = buttonStateIsHeld(b[kButtonRun]);
        if (d == 0) {
            if (!(standAmbientTimer > 0.0f) && !(standRegularTimer > 0.0f)) {
                standAmbientTimer = randomFloat(kIdleAmbientMin, kIdleAmbientMax);
                // The second timer outlasts the first by 30 to 60. With 8 and 48, idles may play
                // until the first runs out at 8, then the vampire stands until 48, when both are
                // drawn again.
                standRegularTimer = standAmbientTimer + randomFloat(kIdleRegularMin, kIdleRegularMax);
            }
            const bool attackPressed = buttonStateIsHeld(b[kButtonClaw]) || buttonStateIsHeld(b[kButtonDrain]) ||
                                       buttonStateIsHeld(b[kButtonLunge]);
            const bool cinematic = gGame != nullptr && gGame->cinematicCameraFlag != 0;
            if (bodyState == kBodyLegLost || !(standAmbientTimer > 0.0f) || attackPressed || victim != nullptr) {
                requested = kStateStand;
            } else if (!in(s, kStateIdleFirst, kStateIdleLast) && !cinematic) {
                requested = randomInt(kStateIdleFirst, kStateIdleLast);
            }
        } else if (d == 1 || d == 2) {
            movingFlag = 1;
            requested = running ? kStateRun : kStateWalk;
        } else if (in(d, 3, 10)) {
            // Directions 3 to 10 map onto eight consecutive states, so direction 5 while walking
            // gives kStateWalk + 2. The walk and run states must keep that order.
            requested = (running ? kStateRun : kStateWalk) + (d - 3);
        }

        if (takePress(b[kButtonLunge])) {
            requested = kStateLunge;
            attackSerial = newDamageSerial();
            if (!playing(leapSound)) {
                leapSound = playSound(kLeapSound);
            }
            // Clearing both presses gives the lunge priority over the claw and drain tests below.
            buttonStateClear(b[kButtonClaw]);
            buttonStateClear(b[kButtonDrain]);
        }
        if (takePress(b[kButtonClaw])) {
            if (victim != nullptr) {
                const bool right = hasPart(kPartRHand);
                const bool left = hasPart(kPartLHand);
                int32_t picked = -1;
                // Beyond claw reach only the kick is possible, and it needs both hands. Within
                // reach a coin picks the side, and a missing hand on that side means no attack,
                // though the press is spent and the sound plays.
                if (victimInfo.distance > kClawReach) {
                    if (right && left) {
                        picked = kStateKick;
                    }
                } else if (randomInt(0, 1) == 0) {
                    picked = right ? kStateRightClaw : -1;
                } else {
                    picked = left ? kStateLeftClaw : -1;
                }
                if (picked >= 0) {
                    requested = picked;
                    attackSerial = newDamageSerial();
                }
            }
            buttonStateClear(b[kButtonDrain]);
            gSound.killSfx(attackSound);
            attackSound = playSound(kAttackSound);
        }
        if (buttonStateIsHeld(b[kButtonDrain])) {
            requested = d == 0 ? kStateDrainStanding : kStateDrainMoving;
            // The button is read without being cleared, so each pass that finds it held renews the
            // serial and the next grab counts as a new attack.
            attackSerial = newDamageSerial();
        }
    }

    if (requested >= 0 && requested != s) {
        requestState(requested);
    } else if (motion.getMotionList() != nullptr && requested < motion.getMotionList()->stateCount) {
        // Choosing the current state requests no change, but writing it here replaces a pending
        // change to another state.
        motion.desiredState = requested;
    }
}
