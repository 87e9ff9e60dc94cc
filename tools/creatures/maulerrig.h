#pragma once
#include "tools/creatures/creaturerig.h"

// The mauler's stand-in rig ("mauler"): its 40 bones and seven parts typed here rather than taken
// from the class, states 0..55 with a "stand" idle, walks and runs with root motion, punches whose
// phase frames give the strike windows 1..2 and 3..4, the bash events on the punches, hit
// reactions that end standing, and dying motions that lead into dead ones and hold. The fists
// reach ahead of the body: the left one 2.75 to 6.25 units ahead, the right one 4.75 to 8.25.
namespace creaturerig {

// Frames of a punch; phase frames 4, 7, 10, 13 make the normalised frames 1..4.
constexpr int32_t kMaulerPunchFrames = 16;
// The root motion of a walk and of a run, per motion.
constexpr float kMaulerWalkStride = 2.0f;
constexpr float kMaulerRunStride = 4.0f;
// The frame each punch raises its event at, and the events: 19 the quiet one, 20 the two bashes,
// 21 the two heavy bashes, 22 the slam, 23 the stone slam.
constexpr int32_t kMaulerEventFrame = 5;
constexpr int32_t kMaulerSecondEventFrame = 11;

SCreatureRigDesc maulerRig();

}  // namespace creaturerig
