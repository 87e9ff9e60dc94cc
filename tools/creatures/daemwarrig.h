#pragma once
#include "tools/creatures/creaturerig.h"

// The daemite warrior's stand-in rig ("daem_war"): its 69 bones and 67 parts typed here rather
// than taken from the class, states 0..32 with a "stand" idle, a walk with root motion, the crush
// whose phase frames give the windows 1..2 and 4..5, claws and tail whips with the window 1..2,
// hit reactions that end standing, and dying motions that lead into dead ones and hold. The hands
// reach 4.5 ahead of the body; the side tails trail behind it.
namespace creaturerig {

// Frames of the crush (phase frames 3, 6, 9, 12, 15) and of a claw or a whip (phase frames 4, 8).
constexpr int32_t kDaemWarCrushFrames = 20;
constexpr int32_t kDaemWarStrikeFrames = 12;
// The root motion of one walk motion.
constexpr float kDaemWarWalkStride = 2.0f;

SCreatureRigDesc daemWarRig();

}  // namespace creaturerig
