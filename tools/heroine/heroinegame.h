#pragma once
#include "tools/deformable/deformablewriter.h"
#include "tools/physics/jugwriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <string>
#include <utility>
#include <vector>

// The heroine as the game ships her: a biped skeleton with every bone her code names, standing
// in a T-pose with identity rest rotations (facing +z, left arm along -x); a low-poly skinned and
// textured body with her parts; every motion her states and poses ask for; and her hair.
namespace heroinegame {

// The skin picture the model names, in "art".
constexpr const char* kSkinTexture = "kessa_body.tif";

// Bones and rest pose, with every motion added.
skeletonwriter::SSkeletonDesc gameHeroSkeleton();
deformablewriter::SDeformableDesc gameHeroModel(const skeletonwriter::SSkeletonDesc& skeleton);
jugwriter::SJugDesc gameHeroJug(const skeletonwriter::SSkeletonDesc& skeleton);

// Her files by path below the game folder: "data/<base>.skb", "models/<base>.bfm",
// "models/<base>.jug" (the skin picture is drawn by the game data's maker).
std::vector<std::pair<std::string, std::string>> gameHeroFiles(const std::string& base = "kessa");

}  // namespace heroinegame
