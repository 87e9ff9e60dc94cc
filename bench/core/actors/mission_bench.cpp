// Finding actors by name in a full mission: the sorted index beside a scan of the list.
#include "core/actors/actor.h"
#include "core/actors/mission.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <strings.h>
#include <string>
#include <vector>

// Finding actors by name in a full mission: the sorted index (rebuilt, then searched) beside a
// scan of the list.

namespace {

class BenchNamed : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
};
SActorType BenchNamed::actorType;
int32_t BenchNamed::loadedVersion = 1;
const SActorTypeRegistrar registerBenchNamed(BenchNamed::actorType, "BenchNamed", newActorOfClass<BenchNamed>,
                                             &BenchNamed::loadedVersion, 1, &CBraskActor::actorType,
                                             sizeof(BenchNamed));

// A full mission of actors named as levels name them; the names asked for, in mixed case.
struct SFullMission {
    std::vector<std::string> queries;

    SFullMission() {
        gMission.freeMemory();
        for (int32_t i = 0; i < kMaxMissionActors; ++i) {
            BenchNamed* const actor = new BenchNamed();
            std::snprintf(actor->name, sizeof(actor->name), "%s%d", i % 3 == 0 ? "Soldier" : "Door", i * 7919 % 10007);
            // Appended directly: addActor's walk to the end would dominate the set-up.
            actor->nextInMission = gMission.actorList;
            if (gMission.actorList != nullptr) {
                gMission.actorList->missionBackLink = &actor->nextInMission;
            }
            actor->missionBackLink = &gMission.actorList;
            gMission.actorList = actor;
        }
        gMission.sortedCount = -1;
        for (int32_t i = 0; i < 64; ++i) {
            const int32_t n = (i * 97) % kMaxMissionActors;
            queries.push_back(std::string(n % 3 == 0 ? "SOLDIER" : "door") + std::to_string(n * 7919 % 10007));
        }
    }
    ~SFullMission() { gMission.freeMemory(); }
};

CBraskActor* scanForActor(const char* const name) {
    for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
        if (strcasecmp(actor->name, name) == 0) {
            return actor;
        }
    }
    return nullptr;
}

void BM_FindActorRebuildingTheIndex(benchmark::State& state) {
    SFullMission mission;
    size_t i = 0;
    for (auto _ : state) {
        gMission.sortedCount = -1;
        benchmark::DoNotOptimize(gMission.findActor(mission.queries[i++ % mission.queries.size()].c_str()));
    }
}
BENCHMARK(BM_FindActorRebuildingTheIndex);

void BM_FindActorIndexed(benchmark::State& state) {
    SFullMission mission;
    gMission.findActor("x");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gMission.findActor(mission.queries[i++ % mission.queries.size()].c_str()));
    }
}
BENCHMARK(BM_FindActorIndexed);

void BM_FindActorByScan(benchmark::State& state) {
    SFullMission mission;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanForActor(mission.queries[i++ % mission.queries.size()].c_str()));
    }
}
BENCHMARK(BM_FindActorByScan);

}  // namespace
