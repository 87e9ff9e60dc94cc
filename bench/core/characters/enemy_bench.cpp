// The enemy AI's victim scan, ally question and patrol choice beside the plain work under each.
#include "core/characters/enemy.h"
#include "core/world/portal.h"
#include "core/world/portpath.h"
#include "core/world/set.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The enemy AI's frequent queries, each beside the plain work under it: a due victim scan beside
// the sphere query alone, the allies' question beside a loop over their distances, and a patrol
// point choice beside one path request.

namespace {

SActorType typeRecord(const char* const name, const SActorType* const parent) {
    SActorType record{};
    std::strncpy(record.name, name, sizeof(record.name) - 1);
    record.parent = parent;
    record.hash = hashActorTypeName(name);
    return record;
}

const SActorType benchEnemyType = typeRecord("BenchEnemy", &CEnemy::actorType);
const SActorType benchPreyType = typeRecord("BenchPrey", &CCharacter::actorType);

// Enemies like each other; everyone else is prey.
class BenchEnemy : public CEnemy {
public:
    const SActorType* getActorType() const override { return &benchEnemyType; }
    int32_t dispositionToward(CBraskActor* const actor) override {
        return castActor<CEnemy>(actor) != nullptr ? 100 : 0;
    }
};

class BenchPrey : public CCharacter {
public:
    const SActorType* getActorType() const override { return &benchPreyType; }
};

// A grid of 10 rooms, each with a 10 x 10 lattice of navigation points: 1,000 points.
void loadLevel() {
    static const std::string bytes = [] {
        levelwriter::SPathLevelOptions options;
        options.grid.rooms = 10;
        options.cellsPerSide = 10;
        return levelwriter::levelBinary(levelwriter::generatePathLevel(options));
    }();
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gPortalSet.loadBinary(&in);
}

// The hunter in the middle of room 0 with 50 prey and 15 friends around it within 30 units.
struct SScene {
    std::vector<std::unique_ptr<CCharacter>> characters;
    BenchEnemy* hunter = nullptr;

    SScene() {
        loadLevel();
        hunter = add<BenchEnemy>(CVector{32.0f, 0.0f, 32.0f});
        hunter->setup();
        for (int32_t i = 0; i < 65; ++i) {
            const float turn = static_cast<float>(i) * 0.61f;
            const float reach = 4.0f + static_cast<float>(i % 13) * 2.0f;
            const CVector at{32.0f + reach * std::sin(turn), 0.0f, 32.0f + reach * std::cos(turn)};
            if (i < 15) {
                add<BenchEnemy>(at)->setup();
            } else {
                add<BenchPrey>(at);
            }
        }
    }
    ~SScene() {
        characters.clear();
        gPortalSet.free();
    }
    template <class T>
    T* add(const CVector& at) {
        auto c = std::make_unique<T>();
        c->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        c->updateBoundingBox();
        c->linkIntoWorld();
        T* const raw = c.get();
        characters.push_back(std::move(c));
        return raw;
    }
};

bool isCharacter(const CBraskActor* const actor) {
    return castActor(actor, CCharacter::actorType.hash) != nullptr;
}

void BM_ChooseVictimDueScan(benchmark::State& state) {
    SScene scene;
    for (auto _ : state) {
        scene.hunter->victimScanTimer = 0.0f;
        benchmark::DoNotOptimize(scene.hunter->chooseVictim(0.0f));
    }
}
BENCHMARK(BM_ChooseVictimDueScan);

void BM_SphereQueryAlone(benchmark::State& state) {
    SScene scene;
    CBraskActor* found[512];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            gSet->findActorsInSphere(scene.hunter->position, scene.hunter->guardDistance, found, 512, isCharacter));
    }
}
BENCHMARK(BM_SphereQueryAlone);

void BM_CheckAlliesFifteen(benchmark::State& state) {
    SScene scene;
    scene.hunter->gatherAllies("BenchEnemy");
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.hunter->checkAllies(0, nullptr));
    }
}
BENCHMARK(BM_CheckAlliesFifteen);

void BM_PlainAllyDistanceLoop(benchmark::State& state) {
    SScene scene;
    scene.hunter->gatherAllies("BenchEnemy");
    for (auto _ : state) {
        int32_t near = 0;
        for (const CEnemy* const ally : scene.hunter->allies) {
            if (ally == nullptr) {
                break;
            }
            near += horizontalDistance(ally->position, scene.hunter->position) <= 200.0f ? 1 : 0;
        }
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(BM_PlainAllyDistanceLoop);

void BM_ChoosePatrolPoint(benchmark::State& state) {
    SScene scene;
    BenchEnemy& hunter = *scene.hunter;
    hunter.goal = kGoalSearchArea;
    for (auto _ : state) {
        hunter.clearRecentPoints();
        benchmark::DoNotOptimize(hunter.choosePatrolPoint(0, nullptr, 10.0f, 300.0f, kPathCellGround));
    }
}
BENCHMARK(BM_ChoosePatrolPoint);

void BM_OnePathRequest(benchmark::State& state) {
    SScene scene;
    SPathRequest request;
    request.start = scene.hunter->position;
    request.destination = gPathCells[gPathCellCount / 2].position;
    for (auto _ : state) {
        // A fresh request each time: the request's memory would answer a repeated query.
        request.lastStart = CVector{-1e30f, 0.0f, 0.0f};
        benchmark::DoNotOptimize(request.getNextWaypoint());
    }
}
BENCHMARK(BM_OnePathRequest);

}  // namespace
