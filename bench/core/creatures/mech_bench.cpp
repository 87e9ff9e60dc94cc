// One mech AI frame with 50 characters in its guard distance beside its scan's sphere query alone.
#include "BenchWorld.h"
#include "core/actors/actorType.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/creatures/mech.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tools/creatures/mechrig.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// One AI frame of a mech with 50 characters within its guard distance (the victim scan, its band
// passes and the three weapons' aims with their collision queries) beside the set's sphere query
// of that scan alone, on a generated level. The mech stands on its stand-in rig, attacking.

namespace {

constexpr int32_t kCharacters = 50;
constexpr float kStep = 1.0f / 30.0f;

void ensureWorld() {
    static const bool loaded = [] {
        readyBenchMovementWorld(16);
        initTextureCache(16);
        addBenchWhiteTexture();
        const creaturerig::SCreatureRigDesc rig = creaturerig::mechRig();
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(creaturerig::creatureSkeleton(rig));
        CInStreamMemory skl(skb.data(), static_cast<int32_t>(skb.size()));
        packageHandler__skl(0x5F736B6C, "mech.skl", &skl);
        const std::string bfm = deformablewriter::deformableFile(creaturerig::creatureModel(rig, "mech.skl"));
        CInStreamMemory dfm(bfm.data(), static_cast<int32_t>(bfm.size()));
        packageHandler__dfm(0x5F64666D, "mech.dfm", &dfm);
        return true;
    }();
    (void)loaded;
}

struct SScene {
    std::unique_ptr<CMech> mech;
    std::vector<std::unique_ptr<CCharacter>> crowd;
};

// The mech in the first room's corner facing into the level, the characters spread over the
// rooms around it, all within 400 of it; the first is the hero.
SScene makeScene() {
    SScene scene;
    levelwriter::SGridOptions options;
    options.rooms = 16;
    const levelwriter::SBox first = levelwriter::gridRoomBox(options, 0);
    scene.mech = std::make_unique<CMech>();
    scene.mech->setPositionAndOrientation(CVector{first.min[0] + 6.0f, first.min[1] + 1.0f, first.min[2] + 6.0f},
                                          CVector{0.0f, 0.0f, 0.0f});
    scene.mech->setup();
    scene.mech->motion.updatePose();
    scene.mech->linkIntoWorld();
    for (int32_t i = 0; i < kCharacters; ++i) {
        const levelwriter::SBox box = levelwriter::gridRoomBox(options, i % options.rooms);
        auto c = std::make_unique<CCharacter>();
        c->height = 6.0f;
        c->setPositionAndOrientation(CVector{box.min[0] + 4.0f + static_cast<float>(i / options.rooms) * 5.0f,
                                             box.min[1] + 1.0f, box.min[2] + 12.0f},
                                     CVector{0.0f, 0.0f, 0.0f});
        c->updateBoundingBox();
        c->linkIntoWorld();
        scene.crowd.push_back(std::move(c));
    }
    gHeroes[0] = scene.crowd[0].get();
    gNumHeroes = 1;
    return scene;
}

void BM_MechAiFrameWithFiftyCharacters(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    SScene scene = makeScene();
    CMech& m = *scene.mech;
    for (auto _ : state) {
        m.victimScanTimer = 0.0f;
        m.goal = kGoalAttack;
        m.weapons[CMech::kChaingun].reloadTimer = 0.0f;
        m.weapons[CMech::kRocketPod].reloadTimer = 0.0f;
        m.thinkInState(CMech::kStateStand, kStep);
        benchmark::DoNotOptimize(m.victimInfo.victim);
    }
    state.SetItemsProcessed(state.iterations());
    gHeroes[0] = nullptr;
    gNumHeroes = 0;
}
BENCHMARK(BM_MechAiFrameWithFiftyCharacters);

bool isCharacter(const CBraskActor* const actor) {
    return actorIsA(actor, "CCharacter");
}

void BM_MechScanSphereQueryAlone(benchmark::State& state) {
    ensureWorld();
    SScene scene = makeScene();
    CBraskActor* found[512];
    for (auto _ : state) {
        const int32_t count =
            gSet->findActorsInSphere(scene.mech->position, scene.mech->guardDistance, found, 512, isCharacter);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations());
    gHeroes[0] = nullptr;
    gNumHeroes = 0;
}
BENCHMARK(BM_MechScanSphereQueryAlone);

}  // namespace
