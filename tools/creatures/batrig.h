#pragma once
#include "tools/creatures/creaturerig.h"

// The bat's stand-in rig ("bigbat"): its twelve bones and 26 parts, states 0..48 with a "stand"
// idle, walks and flights with root motion, attack motions whose phase frames give the strike
// windows 1..2 and 3..4, dying and dead motions that hold as the bat's do, and harpoon motions
// that loop while the chain holds it. Each motion that ends in another makes that one the desired
// state; the strikes while held (41, 42), after which the chain holds it no more, end in the get-up
// (3), which ends standing.
namespace creaturerig {

// The strikes' phase frames of an attack motion of this many frames.
constexpr int32_t kBatAttackFrames = 15;
// The root motion of a walk and of a flight, per motion.
constexpr float kBatWalkStride = 2.0f;
// A footstep code the walks raise.
constexpr int32_t kBatFootstepEvent = 1;

SCreatureRigDesc batRig();

}  // namespace creaturerig
