// The set's actor update of 2000 actors beside a plain loop calling every actor's process.
#include "core/actors/actor.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// The set's actor update with 2000 test actors spread over a generated 300-room grid, beside a
// plain loop that calls every actor's process: the difference is the portal distance spread, the
// choice, the sort and the repairs after each process.

namespace {

class BenchActor : public CBraskActor {
public:
    void process(const float step) override { travelled += step; }
    float travelled = 0.0f;
};

struct SBenchWorld {
    std::vector<std::unique_ptr<BenchActor>> actors;
    std::unique_ptr<CMainCharacter> hero;
};

SBenchWorld world;

SBenchWorld& setUpWorld(const float radius) {
    static const std::string bytes = [] {
        levelwriter::SGridOptions options;
        options.rooms = 300;
        return levelwriter::levelBinary(levelwriter::generateGridLevel(options));
    }();
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gPortalSet.loadBinary(&in);
    world.actors.clear();
    for (int32_t i = 0; i < kMaxSetActors; ++i) {
        auto actor = std::make_unique<BenchActor>();
        actor->actorValue = (i * 37) % 200;
        actor->activeRadius = radius;
        actor->roomCount = 1;
        actor->rooms[0] = i % gPortalSet.roomCount;
        gSet->actors[i] = actor.get();
        world.actors.push_back(std::move(actor));
    }
    gSet->actorCount = kMaxSetActors;
    world.hero = std::make_unique<CMainCharacter>();
    world.hero->position = gPortalSet.rooms[0]->box.min + CVector{32.0f, 16.0f, 32.0f};
    gHeroes[0] = world.hero.get();
    gNumHeroes = 1;
    return world;
}

void tearDownWorld() {
    gSet->actorCount = 0;
    gHeroes[0] = nullptr;
    gNumHeroes = 0;
    world.actors.clear();
    world.hero.reset();
    gPortalSet.free();
}

// Every actor within reach: all 2000 run.
void BM_UpdateActorsAllRunning(benchmark::State& state) {
    setUpWorld(1.0e6f);
    for (auto _ : state) {
        gSet->updateActors();
        benchmark::DoNotOptimize(gSet->activeActorCount);
    }
    state.counters["running"] = static_cast<double>(gSet->activeActorCount);
    tearDownWorld();
}
BENCHMARK(BM_UpdateActorsAllRunning);

// The usual case: only the actors within 150 of the hero run.
void BM_UpdateActorsNearTheHero(benchmark::State& state) {
    setUpWorld(150.0f);
    for (auto _ : state) {
        gSet->updateActors();
        benchmark::DoNotOptimize(gSet->activeActorCount);
    }
    state.counters["running"] = static_cast<double>(gSet->activeActorCount);
    tearDownWorld();
}
BENCHMARK(BM_UpdateActorsNearTheHero);

void BM_PlainLoopCallingEveryProcess(benchmark::State& state) {
    SBenchWorld& world = setUpWorld(1.0e6f);
    const float step = gGame->frameStep;
    for (auto _ : state) {
        for (const auto& actor : world.actors) {
            CBraskActor* const base = actor.get();
            base->process(step);
        }
        benchmark::ClobberMemory();
    }
    state.counters["running"] = static_cast<double>(world.actors.size());
    tearDownWorld();
}
BENCHMARK(BM_PlainLoopCallingEveryProcess);

}  // namespace
