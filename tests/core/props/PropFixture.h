#pragma once
// The small props on the test level: the one-room level with its wall, "question.smf" as the gun
// box of known bounds, the fly, headlight and lily textures, the test camera at the origin looking
// along +z, the frog's rig as "frog.dfm" (state 0 rests, state 1 hops 10 units along z over its
// 10 frames) and the sound call log.
#include "tests/core/characters/EnemyFixture.h"
#include "tests/core/characters/GunFixture.h"
#include "MathsExpect.h"
#include "Mini3DDefaults.h"
#include "tests/core/props/PropMission.h"
#include "TestActors.h"
#include "TestMissionActors.h"
#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <memory>
#include <string>

// The frog's test rig: the rig skeleton, state 0 resting and state 1 hopping, each motion free to
// start the other at once.
inline skeletonwriter::SSkeletonDesc frogSkeleton() {
    skeletonwriter::SSkeletonDesc skeleton = deformablewriter::rigSkeleton();
    for (int32_t state = 0; state < 2; ++state) {
        skeletonwriter::STransitionDesc toOther;
        toOther.state = 1 - state;
        toOther.targetMotion = 1 - state;
        skeleton.motions[state].motion.transitions = {toOther};
    }
    return skeleton;
}

class PropFixture : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // Loading the level empties the texture cache.
        for (const char* const texture : {"white", "bzzzzt.tif", "HEADLITE.RAW", "Lilly.tif"}) {
            addColourTexture(texture, 0x80FFFFFF);
        }
        folder.write("models/question.smb", modelwriter::smbBinary(gunfixture::boxModel()));
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(frogSkeleton());
        folder.write("data/frog.skb", std::string(skb.begin(), skb.end()));
        deformablewriter::SDeformableDesc frog = deformablewriter::rigModel();
        frog.skeletonName = "frog.skl";
        folder.write("models/frog.bfm", deformablewriter::deformableFile(frog));
        restoreLayerDefaults();
        useTestCamera();
        setPropertyState(SPropertyState{});
        resetLoadedVersions();
        vyxnull::clearCalls();
    }
    void TearDown() override {
        gProcessingActor = nullptr;
        setPropertyState(SPropertyState{});
        resetLoadedVersions();
        restoreLayerDefaults();
        EnemyFixture::TearDown();
    }

    // A new prop of the class loaded from its block at the class version (every other class at
    // its current one), placed in the level but not set up.
    template <class T>
    T& loadProp(const char* className, const missionwriter::CBlock& lines, const int32_t version = T::kVersion) {
        const std::string text = missionwriter::actorBlock(className, "Prop", lines);
        resetLoadedVersions();
        T::loadedVersion = version;
        auto prop = std::make_unique<T>();
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        CBraskActor::load(prop.get(), in);
        resetLoadedVersions();
        return place(std::move(prop));
    }
    // The block an actor saves.
    static std::string savedBlock(CBraskActor& actor) { return actorPropertyText(actor); }
};
