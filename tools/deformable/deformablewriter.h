#pragma once
#include "tools/models/modelwriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Deformable models in the engine's ".bfm" form, built in memory from plain descriptions, and a
// small rig shared by tests and demo data. Counts are written as given where a description allows
// it, so that damaged files can be made too.
namespace deformablewriter {

using SBox = std::array<float, 6>;  // min x, y, z, max x, y, z
using SVec = std::array<float, 3>;

struct SModelPartDesc {
    std::string name;
    int32_t bone = 0;
    SBox bounds = {-1, -1, -1, 1, 1, 1};
};

struct SBonePacketDesc {
    int32_t part = 0;
    int32_t capPart = -1;
    modelwriter::SPacketDesc packet;
};

struct SDeformableDesc {
    int32_t version = 2;
    int32_t lodCount = 1;
    std::string skeletonName = "rig.skl";
    std::vector<SModelPartDesc> parts;
    modelwriter::SMaterialDesc material;
    // One entry per bone: offsets, boxes, words and child bones.
    std::vector<SVec> boneOffsets;
    std::vector<SBox> boneBounds;
    std::vector<int32_t> boneWords;
    std::vector<int32_t> childBones;
    SVec extra = {0, 0, 0};
    std::vector<SBonePacketDesc> packets;
    std::optional<int32_t> partCountOverride;
    std::optional<int32_t> boneCountOverride;
    std::optional<int32_t> packetCountOverride;
    // Bytes the file is cut to, to make short files.
    std::optional<size_t> truncateTo;
};

// A ".bfm" file, also the payload of a "_dfm" package chunk.
std::string deformableFile(const SDeformableDesc& model);
// A package of "_skl" and "_dfm" chunks, ended by "NoMo".
std::string deformablePackage(const std::vector<std::pair<std::string, std::string>>& skeletons,
                              const std::vector<std::pair<std::string, std::string>>& models);

// An axis-aligned box of bone vertices, all carried by one bone with one influence.
modelwriter::SPacketDesc boneBoxPacket(const SBox& box, int32_t bone);

// The test rig: bones Root, Upper (child of Root, offset (0, 1, 0)) and Lower (child of Upper,
// offset (0, 4, 0)); part "torso" on Upper with the box (-2, 0, -2)..(2, 4, 2) and part "head" on
// Lower with (-1, 0, -1)..(1, 2, 1); packets: the torso, the head, and a cap over the neck that
// belongs to the torso and covers the head. Motions: "stand" without keys, and "bend", which
// turns Lower a quarter turn about x by its last frame (9) while the root track moves 10 along z
// over 10 frames.
skeletonwriter::SSkeletonDesc rigSkeleton();
SDeformableDesc rigModel();

// A walking character's rig: bones "bip01" (root), "bip01 head" (child, offset (0, 5, 0)) and
// four lip bones under the head, by their first names ("bip01 lowlip", "bip01 uplip",
// "bip01 corners", "bip01 mandible") or, with secondNames, their second ones ("bip01 llip",
// "bip01 ulip", "bip01 cornerlip", "bip01 jaw"); withoutFaceBones leaves out the head and lips.
// States "STAND", "DIE" and "DEAD" with a motion each ("stand", "die", "dead") and the motion
// "phonemes" (state STAND). Parts "body" (0, 0, 0)..: a box (-1, 0, -1)..(1, 5, 1) on the root and
// "head" (-0.5, 0, -0.5)..(0.5, 1, 0.5) on the head (the body alone without face bones), so the
// model's box reaches y = 6.
skeletonwriter::SSkeletonDesc characterSkeleton(bool secondNames, bool withoutFaceBones = false);
SDeformableDesc characterModel(const std::string& skeletonName, bool withoutFaceBones = false);

// A biped whose parts form a tree: bones "bip01" (root), "torso" (0, 1, 0) under it, "l arm"
// (-1.5, 3, 0) and "r arm" (1.5, 3, 0) under the torso, "l hand" (-1, 0, 0) and "r hand" (1, 0, 0)
// under the arms, and "head" (0, 4, 0) under the torso. Parts, one per bone after the root and
// each a box on its bone: 0 "torso" (-1, 0, -1)..(1, 4, 1), 1 "l arm", 2 "l hand", 3 "r arm",
// 4 "r hand" (each (-0.5, -0.5, -0.5)..(0.5, 0.5, 0.5)), 5 "head" (-0.5, 0, -0.5)..(0.5, 1, 0.5).
// States and their motions, in order: "STAND" "stand", "DIE_FRONT" "die_front", "DEAD" "dead",
// "DEAD_POSSUM" "dead_possum", "die_back" "die_back", "DI" "short", "" "unnamed", "Dying" "dying".
skeletonwriter::SSkeletonDesc bipedSkeleton();
SDeformableDesc bipedModel(const std::string& skeletonName);

// Damaged rigs, each with a word on what is wrong and the message its reading stops with.
struct SDamagedModel {
    std::string what;
    std::string bytes;
    std::string message;
};
std::vector<SDamagedModel> damagedRigModels();

}  // namespace deformablewriter
