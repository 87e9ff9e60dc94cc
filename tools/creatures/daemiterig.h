#pragma once
#include "tools/creatures/creaturerig.h"

// The daemite's stand-in rig ("daemite"): its 19 bones and 17 parts typed here rather than taken
// from the class, states 0..71 with a "stand" idle. The jaw and face reach ahead of the body and
// the tail tip lashes above it; crawls carry root motion; the attacks' phase frames give the strike
// window 1..2, over which the attacks 14..17 lunge; the pounce raises the leap event and flies on;
// the latch jump flies on; the two approaches end with the embed event, "imbedstruggle" (state 27)
// holds until the slide takes over; the slide ("standslide", state 28) has seven phases and ends in
// the belly wait; "headburst" (state 5) leads through 59..67 into riding (3); dying leads into
// dead; lying down leads into lying, getting up into standing.
namespace creaturerig {

// Frames of an attack and of the slide; the slide's phase frames 2, 4 .. 14 make positions 1..7.
constexpr int32_t kDaemiteAttackFrames = 16;
constexpr int32_t kDaemiteSlideFrames = 20;
constexpr float kDaemiteCrawlStride = 2.0f;
// How far the attacks 14..17 step in over their strike window: the tail's sphere, 4 ahead of the
// root, then reaches past the 5, 8 and 15 units the class chooses them from.
constexpr float kDaemiteLunges[] = {1.5f, 4.5f, 11.5f, 11.5f};
// The frame of the pounce's leap event.
constexpr int32_t kDaemiteLeapFrame = 2;

SCreatureRigDesc daemiteRig();

// The cluster's stand-in rig ("pure_cluster"): its 13 bones and 29 parts, states 0..3.
SCreatureRigDesc daemiteClusterRig();

}  // namespace creaturerig
