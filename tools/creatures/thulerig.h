#pragma once
#include "tools/creatures/creaturerig.h"

#include <string>
#include <utility>

// The priest's stand-in rig ("thule"): a spine, head and arms, the parts "torso1" and "head2"
// among others, a stand (0), the gun's reload (1, raising the chain event 2 and the load event
// 2050), pains 14..19 that end standing, the dying state 20 ("DIE") that ends in the held dead
// state 21 ("DEAD"), and "thule.jug" on the head.
namespace creaturerig {

constexpr int32_t kThuleReloadFrames = 30;
// The reload's events and their frames.
constexpr int32_t kThuleChainEventFrame = 4;
constexpr int32_t kThuleLoadEventFrame = 20;

SCreatureRigDesc thuleRig();

// "models/ThulePulpit.smb": a drawn box 3 wide and deep, 2.5 high, standing on the origin, and a
// collision hull part ("pulpit_collision") of the same box, drawn in the texture.
std::pair<std::string, std::string> thulePulpitFile(const std::string& texture = "white");

}  // namespace creaturerig
