#include "tools/heroine/heroinemotions.h"

namespace heroinegame {

void addGameMotions(skeletonwriter::SSkeletonDesc&) {}

}  // namespace heroinegame
