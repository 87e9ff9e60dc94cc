#pragma once
#include "tools/creatures/creaturerig.h"

// The birthing nest's stand-in rig ("nest"): the anchor, six final parts and fourteen tentacles,
// the birth opening "BIP_VAG_LEFT_A_01" 2 up and 2 ahead, states 0..6 with the birth (1) raising
// signal 4050 and ending in the idle, the hurt (4) ending in the idle, the dying (5) ending in the
// held dead state (6), and "nest.jug".
namespace creaturerig {

constexpr int32_t kNestBirthFrames = 20;
constexpr int32_t kNestBirthSignalFrame = 12;

SCreatureRigDesc nestRig();

}  // namespace creaturerig
