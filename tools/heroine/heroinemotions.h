#pragma once
#include "tools/skeleton/skeletonwriter.h"

// The heroine's motions: one per motion state (the dying and dead states named "DIE" and
// "DEAD", the relaxed stand "STAND"), the named motions her code looks up, with the signals,
// phases and transitions her rules need, keyframed by code.
namespace heroinegame {

// Adds every motion to a skeleton whose bones carry the heroine's names.
void addGameMotions(skeletonwriter::SSkeletonDesc& skeleton);

}  // namespace heroinegame
