#pragma once
#include "tools/creatures/creaturerig.h"

// The mech's stand-in rig ("mech"): its 28 bones and 30 parts typed here rather than taken from
// the class, states 0..9 with a "stand" idle, a forward walk and a backward gait with root motion,
// a hit reaction that ends standing, and two dying motions that lead into their dead ones and
// hold. The walk raises the leg and footfall events, the first dying motion both side blow-outs,
// the second the hull blow-out. The bones stand as on an upright machine 18 units tall: hips at
// 8, the spine turn at 11, the chaingun forearm on the left (-x), the rocket forearm on the right.
// The legs stand 3 out from the middle as a bird's do: the knees thrust forward to the edge of its
// radius-5 body, where a blade swung at waist height from outside the body meets them, the hocks
// (the ankle guards) behind.
namespace creaturerig {

constexpr float kMechWalkStride = 3.0f;
constexpr float kMechBackStride = -2.0f;
// The frame each event of a motion comes at.
constexpr int32_t kMechEventFrame = 5;

SCreatureRigDesc mechRig();

}  // namespace creaturerig
