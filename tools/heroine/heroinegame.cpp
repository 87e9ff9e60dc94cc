// The heroine's files as the game ships her.
#include "tools/heroine/heroinegame.h"

#include "tools/heroine/heroinebody.h"
#include "tools/heroine/heroinemotions.h"

namespace heroinegame {

// The bones must be in place before addGameMotions runs, since it keys each clip against the
// skeleton's own bone list.
skeletonwriter::SSkeletonDesc gameHeroSkeleton() {
    skeletonwriter::SSkeletonDesc skeleton;
    skeleton.bones = heroSkeletonBones();
    addGameMotions(skeleton);
    return skeleton;
}

deformablewriter::SDeformableDesc gameHeroModel(const skeletonwriter::SSkeletonDesc&) {
    return heroBodyModel("kessa.skl", kSkinTexture);
}

jugwriter::SJugDesc gameHeroJug(const skeletonwriter::SSkeletonDesc& skeleton) {
    return heroHair(skeleton);
}

// One skeleton serves both the bone file and the hair, so the two agree on bone order. With base
// "kessa" the results are data/kessa.skb, models/kessa.bfm and models/kessa.jug, and the model
// refers to its skeleton as kessa.skl.
std::vector<std::pair<std::string, std::string>> gameHeroFiles(const std::string& base) {
    const skeletonwriter::SSkeletonDesc skeleton = gameHeroSkeleton();
    const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(skeleton);
    return {{"data/" + base + ".skb", std::string(skb.begin(), skb.end())},
            {"models/" + base + ".bfm", deformablewriter::deformableFile(heroBodyModel(base + ".skl", kSkinTexture))},
            {"models/" + base + ".jug", jugwriter::jugFile(heroHair(skeleton))}};
}

}  // namespace heroinegame
