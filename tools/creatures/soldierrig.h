#pragma once
#include "tools/creatures/creaturerig.h"

#include <string>
#include <vector>

// The soldier's stand-in rig: its seventeen bones, the body, bone-stump and kit parts of the
// plain soldier model, states 0..336 with "standready" the motion of state 1 and a walk with
// footsteps, four falls with phase marks, and the nine run motions after the state motions (west, south, east of the pistol,
// rifle and fast runs, in the states of those runs). Motions are jumped to: no transition table.
namespace creaturerig {

constexpr int32_t kSoldierStateCount = 337;
constexpr int32_t kSoldierReadyState = 1;
// A walk whose motion raises this footstep code at frames 2 and 7 of its ten.
constexpr int32_t kSoldierWalkState = 5;
constexpr int32_t kSoldierFootstepEvent = 1;
constexpr int32_t kSoldierPistolRunState = 66;
constexpr int32_t kSoldierRifleRunState = 74;
constexpr int32_t kSoldierFastRunState = 82;
// The phase marks of the falls 213, 217, 221 and 225 (ten frames): their normalised frame is 2.0
// at the second.
constexpr int32_t kSoldierFallPhaseFrames[2] = {3, 6};

SCreatureRigDesc soldierRig();

// The models the soldier types are made from, without ".dfm"; each can be written with the rig.
const std::vector<std::string>& soldierModelBases();

}  // namespace creaturerig
