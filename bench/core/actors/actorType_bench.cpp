// Actor class tests through the registry beside the language's dynamic_cast.
#include "core/actors/actor.h"
#include "core/actors/actorType.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Class tests through the registry beside the language's own.

namespace {

// BenchD <- BenchC <- BenchB <- BenchA <- CBraskActor; BenchOther beside them.
#define BENCH_ACTOR(Class, Base, factory)                                                                  \
    class Class : public Base {                                                                            \
    public:                                                                                                \
        static SActorType actorType;                                                                       \
        static int32_t loadedVersion;                                                                      \
        const SActorType* getActorType() const override { return &actorType; }                            \
    };                                                                                                     \
    SActorType Class::actorType;                                                                           \
    int32_t Class::loadedVersion = 1;                                                                      \
    const SActorTypeRegistrar register##Class(Class::actorType, #Class, factory, &Class::loadedVersion, 1, \
                                              &Base::actorType, sizeof(Class));

// Times class tests on a small family of actor classes, each registered with its base. The same
// mixed set of actors goes through the registry's cast by hash, the language's dynamic_cast, a
// test against a list of names, and the chain of casts that such a list stands for. The actors are
// made before the timed loops, so only the tests are measured.
BENCH_ACTOR(BenchA, CBraskActor, nullptr)
BENCH_ACTOR(BenchB, BenchA, nullptr)
BENCH_ACTOR(BenchC, BenchB, nullptr)
BENCH_ACTOR(BenchD, BenchC, newActorOfClass<BenchD>)
BENCH_ACTOR(BenchOther, CBraskActor, newActorOfClass<BenchOther>)

#undef BENCH_ACTOR

// Deepest and unrelated actors, alternating, so that hits and misses both count.
std::vector<std::unique_ptr<CBraskActor>> mixedActors() {
    std::vector<std::unique_ptr<CBraskActor>> actors;
    for (int32_t i = 0; i < 64; ++i) {
        // Even places get a BenchD and odd ones a BenchOther, 32 of each.
        if (i % 2 == 0) {
            actors.push_back(std::make_unique<BenchD>());
        } else {
            actors.push_back(std::make_unique<BenchOther>());
        }
    }
    return actors;
}

void BM_CastActorFourDeep(benchmark::State& state) {
    const auto actors = mixedActors();
    // Read once outside the loop, so the timing covers the cast and not the lookup of the hash.
    // BenchA is three bases above BenchD and no base of BenchOther.
    const uint32_t hash = BenchA::actorType.hash;
    for (auto _ : state) {
        for (const auto& actor : actors) {
            benchmark::DoNotOptimize(castActor(actor.get(), hash));
        }
    }
    // Counts actors, not passes: 1000 iterations over 64 actors report 64000 items, so the rates
    // of these benchmarks compare per actor.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(actors.size()));
}
BENCHMARK(BM_CastActorFourDeep);

void BM_DynamicCastFourDeep(benchmark::State& state) {
    const auto actors = mixedActors();
    for (auto _ : state) {
        for (const auto& actor : actors) {
            // Gives a pointer for the 32 BenchD actors and null for the 32 BenchOther ones, the
            // same question as the cast by hash to BenchA.
            benchmark::DoNotOptimize(dynamic_cast<BenchA*>(actor.get()));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(actors.size()));
}
BENCHMARK(BM_DynamicCastFourDeep);

void BM_ActorIsAThreeNames(benchmark::State& state) {
    const auto actors = mixedActors();
    for (auto _ : state) {
        for (const auto& actor : actors) {
            benchmark::DoNotOptimize(actorIsA(actor.get(), "BenchOther|BenchC|BenchA"));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(actors.size()));
}
BENCHMARK(BM_ActorIsAThreeNames);

// The hand-written counterpart of the three-name test, with the classes asked in the same order as
// in its string.
void BM_ThreeCastActors(benchmark::State& state) {
    const auto actors = mixedActors();
    const uint32_t other = BenchOther::actorType.hash;
    const uint32_t c = BenchC::actorType.hash;
    const uint32_t a = BenchA::actorType.hash;
    for (auto _ : state) {
        for (const auto& actor : actors) {
            CBraskActor* const p = actor.get();
            // The || stops at the first hit: a BenchOther needs one cast, while a BenchD misses
            // the first and hits on BenchC, so the BenchA cast is not reached.
            benchmark::DoNotOptimize(castActor(p, other) != nullptr || castActor(p, c) != nullptr ||
                                     castActor(p, a) != nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(actors.size()));
}
BENCHMARK(BM_ThreeCastActors);

}  // namespace
