// Benchmarks of the heroine's aim-target rebuild.
#include "core/characters/heroine/mainchar.h"
#include "support/random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

// The heroine's aim-target rebuild over a full list of candidates (each one's kind, the entries
// and their order) beside a plain sort of as many distances.

namespace {

// Enemies scattered within the target radius of a heroine at the origin.
struct SAimScene {
    CMainCharacter hero;
    std::vector<std::unique_ptr<CEnemy>> enemies;
    std::vector<CBraskActor*> candidates;

    SAimScene() {
        seedRandom(7);
        for (int32_t i = 0; i < kTargetListSize; ++i) {
            auto enemy = std::make_unique<CEnemy>();
            enemy->position = {randomFloat(-60.0f, 60.0f), randomFloat(-5.0f, 5.0f), randomFloat(-60.0f, 60.0f)};
            candidates.push_back(enemy.get());
            enemies.push_back(std::move(enemy));
        }
    }
};

void BM_AimTargetRebuild(benchmark::State& state) {
    SAimScene scene;
    for (auto _ : state) {
        scene.hero.rebuildAimTargets(scene.candidates.data(), static_cast<int32_t>(scene.candidates.size()));
        benchmark::DoNotOptimize(scene.hero.targetCount);
    }
    state.SetItemsProcessed(state.iterations() * kTargetListSize);
}
BENCHMARK(BM_AimTargetRebuild);

void BM_SortOfAsManyDistances(benchmark::State& state) {
    SAimScene scene;
    std::vector<float> distances(scene.candidates.size());
    for (auto _ : state) {
        for (size_t i = 0; i < distances.size(); ++i) {
            const CVector& p = scene.candidates[i]->position;
            distances[i] = p.x * p.x + p.y * p.y + p.z * p.z;
        }
        std::sort(distances.begin(), distances.end());
        benchmark::DoNotOptimize(distances.data());
    }
    state.SetItemsProcessed(state.iterations() * kTargetListSize);
}
BENCHMARK(BM_SortOfAsManyDistances);

}  // namespace
