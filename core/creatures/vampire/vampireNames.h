#pragma once
// The vampire's control buttons, motion states and state groups, shared by the vampire's own files.

#include "core/creatures/creatureNames.h"
#include "support/angles.h"
#include "support/valueChecks.h"

#include <cstdint>

// ---- the control block's buttons ----
constexpr int32_t kButtonClaw = 0;
constexpr int32_t kButtonDrain = 1;
constexpr int32_t kButtonLunge = 2;
constexpr int32_t kButtonLeap = 3;
constexpr int32_t kButtonRun = 4;
constexpr int32_t kButtonEightWay = 5;

// ---- motion states ----
constexpr int32_t kStateStand = 0;
constexpr int32_t kStateIdleFirst = 1;
constexpr int32_t kStateIdleLast = 2;
// After being fed on.
constexpr int32_t kStateStagger = 3;
constexpr int32_t kStateHookedFront = 13;
constexpr int32_t kStateHookedBehind = 14;
// Waits for a victim.
constexpr int32_t kStateDormant = 22;
constexpr int32_t kStateWalk = 23;
constexpr int32_t kStateRun = 31;
constexpr int32_t kStateTakeOff = 41;
constexpr int32_t kStateFlight = 42;
constexpr int32_t kStateLanding = 43;
constexpr int32_t kStateLanding2 = 44;
constexpr int32_t kStateDropHeard = 45;
constexpr int32_t kStateDrop = 46;
constexpr int32_t kStateDrop2 = 47;
constexpr int32_t kStateWallBlow = 50;
constexpr int32_t kStateDieFront = 52;
constexpr int32_t kStateDieLeft = 53;
constexpr int32_t kStateDieRight = 54;
constexpr int32_t kStateDieBack = 55;
constexpr int32_t kStateBloodStorm = 57;
constexpr int32_t kStateFedOnDeathLate = 58;
constexpr int32_t kStateFedOnDeathEarly = 59;
constexpr int32_t kStateFrontFlinch = 67;
constexpr int32_t kStateLyingLegless = 75;
constexpr int32_t kStateLyingLegless2 = 77;
constexpr int32_t kStateFlurry = 86;
constexpr int32_t kStateRightClaw = 88;
constexpr int32_t kStateKick = 89;
constexpr int32_t kStateLeftClaw = 90;
constexpr int32_t kStateLunge = 91;
constexpr int32_t kStateDrainMoving = 92;
constexpr int32_t kStateDrainStanding = 93;
constexpr int32_t kStatePulledBehind = 96;
constexpr int32_t kStatePulledFront = 97;
constexpr int32_t kStateLetGoBehind = 98;
constexpr int32_t kStateLetGoFront = 99;
constexpr int32_t kStateRegrowing = 100;
constexpr int32_t kStateHeld = 101;
constexpr int32_t kStateDrunkFrom = 102;
constexpr int32_t kStateBackBitten = 104;
constexpr int32_t kStateBackDrained = 105;
constexpr int32_t kStateFrontBitten = 107;
constexpr int32_t kStateFrontDrained = 108;

// The sound of a limb coming off.
constexpr const char* kLimbSound = "vamp-limb.wav @ 3";
// The reach of a claw strike.
constexpr float kClawReach = 6.0f;

// Death waits for these states: the blood storm, the harpoon's states and being fed on.
inline bool defersDeath(const int32_t state) {
    return state == kStateBloodStorm || isStateIn(state, 94, 99) || isStateIn(state, 101, 108);
}
