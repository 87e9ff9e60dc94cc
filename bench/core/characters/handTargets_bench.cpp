// The heroine's choice of both gun hands' targets beside a plain nearest-by-distance loop.
#include "core/actors/actorType.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// The heroine's choice of both gun hands' targets over a full 100-entry target list (each entry
// tested against both hands' aim limits) beside a plain loop that finds the nearest of the same
// entries by distance alone.

namespace {

constexpr int32_t kEntries = 100;

class BenchGun : public CGun {};

class BenchTarget : public CBraskActor {
public:
    const SActorType* getActorType() const override { return &CBraskActor::actorType; }
};

struct STargetScene {
    std::unique_ptr<CMainCharacter> hero;
    std::vector<std::unique_ptr<BenchTarget>> targets;
    BenchGun guns[2];
    CBoundingBox3D savedBoxes[3];

    STargetScene() {
        savedBoxes[0] = gArmAngleBoxA;
        savedBoxes[1] = gArmAngleBoxB;
        savedBoxes[2] = gArmAngleBoxC;
        // The set-up's tables: right hand, left hand, gun layer.
        gArmAngleBoxA = {{-0.8552f, -0.3316f, -3.1416f}, {0.8552f, 1.7453f, 3.1416f}};
        gArmAngleBoxB = {{-0.8552f, -1.7453f, -3.1416f}, {0.8552f, 0.3316f, 3.1416f}};
        gArmAngleBoxC = {{-0.8552f, -0.6807f, -3.1416f}, {0.8552f, 0.6807f, 3.1416f}};
        hero = std::make_unique<CMainCharacter>();
        hero->setBoundingBox({-1.0f, 0.0f, -1.0f}, {1.0f, 6.0f, 1.0f});
        hero->updateBounds();
        hero->leftWeaponHand.side = 1;
        hero->rightWeaponHand.side = 2;
        hero->leftWeaponHand.carryHand = 0;
        hero->rightWeaponHand.carryHand = 1;
        hero->carryHands[0].carried = &guns[0];
        hero->carryHands[1].carried = &guns[1];
        // A ring of candidates around her at 10..60 units, most of them outside either hand's box.
        for (int32_t i = 0; i < kEntries; ++i) {
            auto target = std::make_unique<BenchTarget>();
            const float angle = 0.37f * static_cast<float>(i);
            const float range = 10.0f + 0.5f * static_cast<float>(i);
            target->position = {range * std::sin(angle), 2.0f, range * std::cos(angle)};
            target->updateBounds();
            STargetEntry& entry = hero->targetList[i];
            entry.actor = target.get();
            entry.distanceSq = range * range;
            entry.visible = 1;
            entry.kind = 2;
            targets.push_back(std::move(target));
        }
        hero->targetCount = kEntries;
    }
    ~STargetScene() {
        hero->carryHands[0].carried = nullptr;
        hero->carryHands[1].carried = nullptr;
        hero.reset();
        gArmAngleBoxA = savedBoxes[0];
        gArmAngleBoxB = savedBoxes[1];
        gArmAngleBoxC = savedBoxes[2];
    }
};

void BM_ChooseHandTargets(benchmark::State& state) {
    STargetScene scene;
    for (auto _ : state) {
        scene.hero->chooseHandTargets();
        benchmark::DoNotOptimize(scene.hero->rightWeaponHand.target);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ChooseHandTargets);

void BM_NearestTargetByDistance(benchmark::State& state) {
    STargetScene scene;
    for (auto _ : state) {
        const STargetEntry* best = nullptr;
        for (int32_t i = 0; i < scene.hero->targetCount; ++i) {
            const STargetEntry& entry = scene.hero->targetList[i];
            if (best == nullptr || entry.distanceSq < best->distanceSq) {
                best = &entry;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_NearestTargetByDistance);

}  // namespace
