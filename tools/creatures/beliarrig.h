#pragma once
#include "tools/creatures/creaturerig.h"

// Beliar's stand-in rig ("beliar"): its 65 bones and 17 parts, states 0..18 with a "stand" idle,
// walks with root motion and step events, attacks whose phase frames give the strike windows,
// growth, a heart hit, and dying and dead motions that hold; a motion that ends in another makes
// that one the desired state. "beliar.jug" hangs one joint on the cape.
namespace creaturerig {

// Frames of an attack motion and its phase frames (normalised frames 1, 2 and 3).
constexpr int32_t kBeliarAttackFrames = 12;
// How far the spike and evil-hand attacks carry Beliar forward before the blow.
constexpr float kBeliarAttackLunge = 3.0f;
// The root motion of a walk, per motion.
constexpr float kBeliarWalkStride = 2.0f;
// Frames of the growing motion; it loops until growth ends it.
constexpr int32_t kBeliarGrowFrames = 20;

SCreatureRigDesc beliarRig();

}  // namespace creaturerig
