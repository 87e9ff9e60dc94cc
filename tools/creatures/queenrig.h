#pragma once
#include "tools/creatures/creaturerig.h"

// The queen's stand-in rig ("Queen"): her 91 bones and 37 parts typed here rather than taken from
// the class, states 0..49 with a "stand" idle. She stands as tall as her revealed body (50): the
// head 40 up and 60 ahead on its long neck, the claws 32 ahead. The reveal ends standing, hiding
// ends resting; the revealed walk raises the footstep events; the attacks end standing (those from
// hiding resting, those while regrowing in state 3); the birth raises the birth event; dying leads
// into dead.
// Hidden (9, 10, the hidden turns, hits and attacks) her body lies sunk under the ground with the
// head 12 ahead; the reveal raises her and hiding sinks her again. Each attack carries its bone
// over the distances the class attacks from: the claws to 47, 53 and 49 ahead (right, left, both)
// and the head to 62, the close claws raking from 30 back to 19; from hiding the head strikes 15
// (near) or 25 (far) out toward the victim's side, and while regrowing 25 out.
namespace creaturerig {

// The rig's places are drawn at this fraction of her size.
constexpr float kQueenScale = 4.0f;
constexpr int32_t kQueenAttackFrames = 12;
constexpr int32_t kQueenBirthFrame = 3;
constexpr float kQueenStride = 3.0f;
// The frames an attack holds its bone at its furthest.
constexpr int32_t kQueenStrikeFrom = 6;
constexpr int32_t kQueenStrikeTo = 8;

SCreatureRigDesc queenRig();

}  // namespace creaturerig
