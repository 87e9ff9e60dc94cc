#include "tools/heroine/heroinegame.h"

#include "tools/heroine/heroinemotions.h"
#include "tools/heroine/heroinerig.h"

namespace heroinegame {

skeletonwriter::SSkeletonDesc gameHeroSkeleton() {
    heroinerig::SHeroRigOptions options;
    options.stateMachine = true;
    skeletonwriter::SSkeletonDesc skeleton = heroinerig::heroSkeleton(options);
    addGameMotions(skeleton);
    return skeleton;
}

deformablewriter::SDeformableDesc gameHeroModel(const skeletonwriter::SSkeletonDesc&) {
    heroinerig::SHeroRigOptions options;
    options.texture = kSkinTexture;
    return heroinerig::heroModel("kessa.skl", options);
}

jugwriter::SJugDesc gameHeroJug(const skeletonwriter::SSkeletonDesc& skeleton) {
    return heroinerig::heroJug(skeleton);
}

std::vector<std::pair<std::string, std::string>> gameHeroFiles(const std::string& base) {
    heroinerig::SHeroRigOptions options;
    options.stateMachine = true;
    options.texture = kSkinTexture;
    return heroinerig::heroFiles(base, options);
}

}  // namespace heroinegame
