#pragma once
#include "tools/creatures/creaturerig.h"

// The maraisreq's stand-in rig ("marai3", and "marai_big" on the same skeleton for the large
// variant): its 44 bones and 16 parts typed here rather than taken from the class, states 0..70
// with a "defaultstand1" idle. The head reaches ahead of the body; walks, runs and the lunge carry root
// motion and raise the two footfall events; the attacks' phase frames give the strike window
// 1..2; the leap start raises the leap event and flies on; "outbirth1" (state 47, the birth
// scream) and "outbirthvag" (state 63) end standing; state 6 raises the two self-harm events;
// dying leads into dead; the harpoon states hold.
namespace creaturerig {

constexpr int32_t kMaraisreqAttackFrames = 16;
constexpr float kMaraisreqStride = 2.0f;
constexpr int32_t kMaraisreqLeapFrame = 2;
// The lunge carries the body this far forward: its strike window reaches a victim 21 away.
constexpr float kMaraisreqLungeStride = 36.0f;

SCreatureRigDesc maraisreqRig();

}  // namespace creaturerig
