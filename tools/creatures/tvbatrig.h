#pragma once
#include "tools/creatures/creaturerig.h"

// The tethered bat's stand-in rig ("bat"): a body, head and two wings, states 0..3 with the flying
// state 3 a flapping loop.
namespace creaturerig {

SCreatureRigDesc tvBatRig();

}  // namespace creaturerig
