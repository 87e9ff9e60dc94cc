// A character's look-at search among 200 others beside the bare sphere query it starts with.
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/scratch.h"
#include "support/CInStreamMemory.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// The automatic look-at search of one character among 200 others standing in front of it (the
// sphere query, then per candidate the head-space test and a line of sight), beside the bare
// sphere query it starts with.

namespace {

constexpr int32_t kOthers = 200;
constexpr float kStep = 1.0f / 30.0f;

// The 16-room grid level the movement benchmark uses too, loaded afresh.
levelwriter::SGridOptions gridOptions() {
    levelwriter::SGridOptions options;
    options.rooms = 16;
    return options;
}

void loadLevel() {
    const std::string bytes = levelwriter::levelBinary(levelwriter::generateGridLevel(gridOptions()));
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gPortalSet.loadBinary(&in);
    initScratchMemory();
}

// A root bone and a head 5 above it, enough to look around with.
struct SHeadRig {
    CSkeleton skeleton;
    CDeformableModel model;

    SHeadRig() {
        skeletonwriter::SSkeletonDesc s;
        s.bones = {{"bip01", -1}, {"bip01 head", 0}};
        s.states = {"STAND"};
        skeletonwriter::SAnimationDesc stand;
        stand.motion.name = "stand";
        stand.motion.endTransition.command = 2;
        s.motions = {stand};
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(s);
        CInStreamMemory skIn(skb.data(), static_cast<int32_t>(skb.size()));
        skeleton.loadStreamBinary(&skIn, "lookrig.skb");
        deformablewriter::SDeformableDesc d;
        d.boneOffsets = {{0, 0, 0}, {0, 5, 0}};
        d.parts = {{"body", 0, {-1, 0, -1, 1, 6, 1}}};
        const std::string bfm = deformablewriter::deformableFile(d);
        CInStreamMemory in(bfm.data(), static_cast<int32_t>(bfm.size()));
        model.loadStreamBinary(&in, "lookrig");
        model.setSkeletonPtr(&skeleton);
    }
};

struct SCrowd {
    std::unique_ptr<SHeadRig> rig = std::make_unique<SHeadRig>();
    std::unique_ptr<CCharacter> looker = std::make_unique<CCharacter>();
    std::vector<std::unique_ptr<CCharacter>> others;
};

// The looker at the near edge of room 0 facing +z, the others spread over the room before it.
std::unique_ptr<SCrowd> makeCrowd() {
    loadLevel();
    auto crowd = std::make_unique<SCrowd>();
    const levelwriter::SBox room = levelwriter::gridRoomBox(gridOptions(), 0);
    const float floor = room.min[1];
    CCharacter& looker = *crowd->looker;
    looker.motion.setModelName("lookrig");
    looker.motion.setModelPtr(&crowd->rig->model);
    looker.lookAtHeadBone = 1;
    looker.setPositionAndOrientation({room.min[0] + 32.0f, floor, room.min[2] + 2.0f}, CVector{0.0f, 0.0f, 0.0f});
    uint32_t seed = 77;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int32_t i = 0; i < kOthers; ++i) {
        auto c = std::make_unique<CCharacter>();
        c->setPositionAndOrientation({room.min[0] + 4.0f + 56.0f * next(), floor, room.min[2] + 10.0f + 50.0f * next()},
                                     CVector{0.0f, 0.0f, 0.0f});
        c->updateBoundingBox();
        c->linkIntoWorld();
        crowd->others.push_back(std::move(c));
    }
    return crowd;
}

void BM_LookAtSearch(benchmark::State& state) {
    const std::unique_ptr<SCrowd> crowd = makeCrowd();
    CCharacter& looker = *crowd->looker;
    int64_t chosen = 0;
    for (auto _ : state) {
        looker.lookAtRetargetTimer = 0.0f;
        looker.updateLookAt(kStep, nullptr);
        chosen += looker.lookAtCurrent != nullptr ? 1 : 0;
    }
    if (chosen == 0) {
        state.SkipWithError("the search never found anyone to look at");
    }
}
BENCHMARK(BM_LookAtSearch);

void BM_LookAtSphereQueryOnly(benchmark::State& state) {
    const std::unique_ptr<SCrowd> crowd = makeCrowd();
    CBraskActor* found[512];
    for (auto _ : state) {
        benchmark::DoNotOptimize(gSet->findActorsInSphere(crowd->looker->position, 70.0f, found, 512));
    }
}
BENCHMARK(BM_LookAtSphereQueryOnly);

}  // namespace
