#pragma once
#include "tools/creatures/creaturerig.h"

// The maraisreq's stand-in rig ("marai3", and "marai_big" on the same skeleton for the large
// variant): its 44 bones and 16 parts typed here rather than taken from the class, states 0..70
// with a "defaultstand1" idle. The head reaches ahead of the body; walks and runs carry root motion
// and raise the two footfall events; the attacks' phase frames give the strike window 1..2, over
// which they step in; the leap start raises the leap event and flies on; "outbirth1" (state 47, the
// birth scream) and "outbirthvag" (state 63) end standing; state 6 raises the two self-harm events;
// dying leads into dead; the harpoon states hold.
namespace creaturerig {

constexpr int32_t kMaraisreqAttackFrames = 16;
constexpr float kMaraisreqStride = 2.0f;
constexpr int32_t kMaraisreqLeapFrame = 2;
// How far the attacks 26..30 (lunge, nip, snap, bite, chomp) step in over their strike window: the
// head's sphere, 5 ahead of the root, then reaches past the 22, 6, 9, 13 and 4 units the class
// chooses them from.
constexpr float kMaraisreqLunges[] = {17.5f, 1.5f, 4.5f, 8.5f, 0.0f};

SCreatureRigDesc maraisreqRig();

}  // namespace creaturerig
