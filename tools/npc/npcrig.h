#pragma once
#include "tools/deformable/deformablewriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A person's rig: the root "Bip01" with "Bip01 Head" under it, "Bip01 L Hand" as bone 6 and
// "Bip01 R Hand" as bone 69 among spare bones; the states "STAND", "IDLE", "WALK", "WALK_ALT",
// "RUN", "TALK", "DIE_BACK", "DIE_FRONT", "DIE_LEFT", "DIE_RIGHT" (0 to 9) with one looping motion
// of 10 frames each, from which any state's motion starts at once, and "DEAD" (10); and a model
// with every part a person's set-up looks for plus "helmet", each a box on the root.
namespace npcrig {

struct SNpcRigOptions {
    // Fewer bones leave out the hands' bones from the highest down; the head and bone 6 stay.
    int32_t boneCount = 70;
    // Parts left out by name.
    std::vector<std::string> withoutParts;
    // Events (frame, number) the "walk" motion carries.
    std::vector<std::pair<int32_t, int32_t>> walkEvents;
    // The walk moves the root this far along z over its 10 frames.
    float walkStride = 0.0f;
};

constexpr int32_t kStateCount = 10;
constexpr int32_t kStateDead = 10;
constexpr int32_t kMotionFrames = 10;

// The person's part names in the order the model lists them.
const std::vector<std::string>& partNames();

skeletonwriter::SSkeletonDesc npcSkeleton(const SNpcRigOptions& options = {});
deformablewriter::SDeformableDesc npcModel(const std::string& skeletonName, const SNpcRigOptions& options = {});

// "data/<base>.skb" and "models/<base>.bfm" (the model's skeleton is "<base>.skl"), and
// "models/<base>.jug" with one joint hung from the head.
std::vector<std::pair<std::string, std::string>> npcFiles(const std::string& base, const SNpcRigOptions& options = {});

}  // namespace npcrig
