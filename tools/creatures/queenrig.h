#pragma once
#include "tools/creatures/creaturerig.h"

// The queen's stand-in rig ("Queen"): her 91 bones and 37 parts typed here rather than taken from
// the class, states 0..49 with a "stand" idle. The head reaches 15 ahead of the body and the claws
// 8 ahead; the reveal ends standing, hiding ends resting; the revealed walk raises the footstep
// events; the attacks end standing (those from hiding resting, those while regrowing in state 3);
// the birth raises the birth event; dying leads into dead.
namespace creaturerig {

constexpr int32_t kQueenAttackFrames = 12;
constexpr int32_t kQueenBirthFrame = 3;
constexpr float kQueenStride = 3.0f;

SCreatureRigDesc queenRig();

}  // namespace creaturerig
