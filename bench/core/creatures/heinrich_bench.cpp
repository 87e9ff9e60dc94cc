// Heinrich's fire-breath frame and gun search beside the character move and sphere query alone.
#include "BenchWorld.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/creatures/heinrich.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tools/creatures/heinrichrig.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// Heinrich's frame in a fire-breath state (sparks, lights, the breath sound, trails) beside the
// character's upkeep and move alone; and his gun search among 100 guns within 100 units beside the
// set's sphere query alone. Heinrich stands on his stand-in rig on a generated level.

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr int32_t kGuns = 100;

void ensureWorld() {
    // Runs once for the whole program. The benchmarks below each call ensureWorld first, so any of
    // them can be run alone through a filter.
    static const bool loaded = [] {
        readyBenchMovementWorld(16);
        initTextureCache(16);
        addBenchWhiteTexture();
        const creaturerig::SCreatureRigDesc rig = creaturerig::heinrichRig();
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(creaturerig::creatureSkeleton(rig));
        CInStreamMemory skl(skb.data(), static_cast<int32_t>(skb.size()));
        packageHandler__skl(0x5F736B6C, "heinrich.skl", &skl);
        const std::string bfm = deformablewriter::deformableFile(creaturerig::creatureModel(rig, "heinrich.skl"));
        CInStreamMemory dfm(bfm.data(), static_cast<int32_t>(bfm.size()));
        packageHandler__dfm(0x5F64666D, "heinrich.dfm", &dfm);
        return true;
    }();
    (void)loaded;
}

// A point 10 units in from the first room's corner and 1 above its floor. The room count must
// equal the 16 given to readyBenchMovementWorld, or the box could describe a different level.
CVector roomPoint() {
    levelwriter::SGridOptions options;
    options.rooms = 16;
    const levelwriter::SBox box = levelwriter::gridRoomBox(options, 0);
    return CVector{box.min[0] + 10.0f, box.min[1] + 1.0f, box.min[2] + 10.0f};
}

void BM_HeinrichBreathFrame(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    const CVector at = roomPoint();
    CHeinrich h;
    h.setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
    h.setup();
    // Takes control from the AI, leaving the state to the loop below.
    h.aiInControl = 0;
    for (auto _ : state) {
        // The state is set again before every frame, so each iteration times the same moment of
        // the breath and the motion never runs on to its end.
        h.motion.setMotion(CHeinrich::kStateBreathLow, 4.0f);
        h.process(kStep);
        // Empties the global light list, so lights added by one frame do not pile up over the
        // iterations.
        gDynamicLightCount = 0;
    }
}
BENCHMARK(BM_HeinrichBreathFrame);

void BM_CharacterUpkeepAndMove(benchmark::State& state) {
    ensureWorld();
    CCharacter w;
    w.height = 6.0f;
    w.setPositionAndOrientation(roomPoint(), CVector{0.0f, 0.0f, 0.0f});
    for (auto _ : state) {
        w.updateTimers(kStep);
        w.applyGravity(kStep);
        // The displacement is velocity times step, taken after gravity has acted.
        CVector move = w.velocity * kStep;
        w.moveWithCollision(&move);
        w.applyPendingTurn();
    }
}
BENCHMARK(BM_CharacterUpkeepAndMove);

// Owns the guns that layGuns links into the world, so it must outlive every query made there.
struct SArmoury {
    std::vector<std::unique_ptr<CGun>> guns;
};

SArmoury layGuns(const CVector& around) {
    SArmoury armoury;
    for (int32_t i = 0; i < kGuns; ++i) {
        auto g = std::make_unique<CGun>();
        g->gunType = i % 4;
        const float x = around.x + static_cast<float>(i % 10) * 2.0f - 9.0f;
        const float z = around.z + static_cast<float>(i / 10) * 2.0f - 9.0f;
        g->setPositionAndOrientation(CVector{x, around.y, z}, CVector{0.0f, 0.0f, 0.0f});
        g->setupWord = 4;
        g->linkIntoWorld();
        armoury.guns.push_back(std::move(g));
    }
    return armoury;
}

void BM_HeinrichFindWeapon(benchmark::State& state) {
    ensureWorld();
    // Moved 10 further in on both axes, so the grid runs from 11 to 29 units from the room's
    // corner and stays clear of its two near walls.
    const CVector at = roomPoint() + CVector{10.0f, 0.0f, 10.0f};
    CHeinrich h;
    h.setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
    h.setup();
    SArmoury armoury = layGuns(at);
    for (auto _ : state) {
        // Forgets what the last pass found; a pickup or choice left over could change the next
        // search.
        h.setPickup(nullptr);
        h.chosenWeapon.clear();
        benchmark::DoNotOptimize(h.findWeapon("CWeapon"));
    }
    // Unlinked while the guns still exist, so the next run finds only the guns it lays itself.
    for (auto& g : armoury.guns) {
        g->unlinkFromWorld();
    }
}
BENCHMARK(BM_HeinrichFindWeapon);

void BM_SetSphereQuery(benchmark::State& state) {
    ensureWorld();
    const CVector at = roomPoint() + CVector{10.0f, 0.0f, 10.0f};
    SArmoury armoury = layGuns(at);
    CBraskActor* found[512];
    for (auto _ : state) {
        // The radius covers the whole grid, and 512 slots leave ample room for the 100 guns.
        benchmark::DoNotOptimize(gSet->findActorsInSphere(at, 100.0f, found, 512));
    }
    for (auto& g : armoury.guns) {
        g->unlinkFromWorld();
    }
}
BENCHMARK(BM_SetSphereQuery);

}  // namespace
