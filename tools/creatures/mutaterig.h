#pragma once
#include "tools/creatures/creaturerig.h"

#include <string>

// The mutate's stand-in rigs ("mutate" and "mutate_2"): its 44 bones (with the lower-case
// "bip01 L Finger22") and 23 parts typed here rather than taken from the class, states 0..61 with
// the "stand1" idle, walks with root motion, strikes whose hands sweep from near the body to far
// ahead through the window (phase frames give the normalised frames 1..4), hit reactions that end
// standing (or down), dying motions that lead into dead ones and hold, a crawl that ends down, and
// the extra motion "stabsuckedproneb" of the stabbed state. "mutate_2" carries two tail bones before
// the others, so that its bone indices differ from the first model's.
namespace creaturerig {

constexpr int32_t kMutateStrikeFrames = 16;
constexpr float kMutateWalkStride = 2.0f;
constexpr float kMutateCrawlStride = 1.0f;
// How far ahead the striking hand reaches before the sweep and at its end (frame 6).
constexpr float kMutateReachNear = 1.5f;
constexpr float kMutateReachFar = 7.5f;

// base: "mutate" or "mutate_2".
SCreatureRigDesc mutateRig(const std::string& base = "mutate");

}  // namespace creaturerig
