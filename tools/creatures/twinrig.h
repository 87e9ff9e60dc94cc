#pragma once
#include "tools/creatures/creaturerig.h"
#include "tools/models/modelwriter.h"

#include <string>
#include <utility>
#include <vector>

// The Gemini twins' stand-in rig ("twin"): the twins' 77 bones and every part of both twins (the
// 30 shared ones, then the 13 "Sig_" and the 13 "Sim_" ones), states 0..124 with a "stand" idle:
// runs with root motion, blocks that start, hold and release, sidesteps, throws raising the throw
// event, catches raising the catch event, melee and power attacks whose phase frames give the strike
// windows 1..2 (and 3..4 for the double strikes) with the swing event, hit reactions that end in the
// combat idle, and dying motions that lead into dead ones and hold. "twin.jug" hangs one joint on the
// cape. The hands reach ahead of the chest, the feet ahead of the toes.
namespace creaturerig {

// Frames of a single strike (phase frames 3, 6, 9) and of a double one (3, 6, 9, 12, 15).
constexpr int32_t kTwinStrikeFrames = 12;
constexpr int32_t kTwinDoubleStrikeFrames = 18;
// How far the melee attacks carry the twin forward before the blow.
constexpr float kTwinMeleeLunge = 3.5f;
// The frame of the throw event in states 60 and 61, of the catch event in 62..65, and of the swing
// event in the attacks.
constexpr int32_t kTwinThrowFrame = 4;
constexpr int32_t kTwinCatchFrame = 2;
constexpr int32_t kTwinSwingFrame = 1;
// The root motion of the forward run, per motion.
constexpr float kTwinRunStride = 3.0f;

SCreatureRigDesc twinRig();
// The flying disc: a flat box in the texture.
modelwriter::SModelDesc twinBladeModel(const std::string& texture = "white");
// The rig's files and "models/twin_blade.smb".
std::vector<std::pair<std::string, std::string>> twinFiles();

}  // namespace creaturerig
