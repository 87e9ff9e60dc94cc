#pragma once
#include "tools/creatures/creaturerig.h"

// Heinrich's stand-in rig ("heinrich"): his 82 bones and 43 parts typed here rather than taken from
// the class, states 0..164 with a "stand" idle, walks and runs with root motion, attacks whose
// phase frames give the hit windows 1..2 and 3..4, the pick-up motion raising its pick-up signal,
// a punch raising the swing signal, a motion that shows and throws the heart, hit reactions and
// gun motions that end standing, and dying motions that lead into dead ones and hold. The hands
// reach 3.2 units ahead of the body, the feet 2.8; every state can be asked for from any motion.
namespace creaturerig {

// Frames of an attack; phase frames 3, 6, 9, 12 make the normalised frames 1..4.
constexpr int32_t kHeinrichAttackFrames = 15;
constexpr float kHeinrichWalkStride = 1.0f;
// Each attack steps in this far over its first window, so that hands and feet reach past the 5 and
// 6 units he strikes from.
constexpr float kHeinrichAttackStep = 2.0f;
constexpr float kHeinrichRunStride = 2.0f;
// The pick-up signal's frame in state 107, the swing's in state 57.
constexpr int32_t kHeinrichPickUpFrame = 4;
constexpr int32_t kHeinrichSwingFrame = 2;
// State 3 shows the heart at frame 2 and throws it at frame 6; state 6 throws it only.
constexpr int32_t kHeinrichHeartState = 3;
constexpr int32_t kHeinrichThrowOnlyState = 6;

SCreatureRigDesc heinrichRig();

}  // namespace creaturerig
