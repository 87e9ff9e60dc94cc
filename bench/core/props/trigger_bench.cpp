// One frame of 200 triggers beside a plain squared-distance loop over the same actors.
#include "core/actors/actor.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/props/trigger.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

// One frame of 200 triggers, half watching the hero and half a match list of 50 crates, beside a
// plain squared-distance loop over the same actors.

namespace {

// Times one frame of process calls over a field of triggers, and beside it a bare distance loop
// that answers a similar question. Each benchmark builds its own STriggerField, whose constructor
// fills gMission and the hero globals and whose destructor empties them again, so neither run sees
// the other's actors. Crates and hero are in place before the first trigger is set up.
constexpr int32_t kTriggerCount = 200;
constexpr int32_t kCrateCount = 50;

class BenchCrate : public CBraskActor {
public:
    const SActorType* getActorType() const override { return &CBraskActor::actorType; }
};

// Owns the actors, while gMission and gHeroes get raw pointers to them. Only one field may live at
// a time, because the constructor empties gMission and takes hero slot 0.
struct STriggerField {
    std::vector<std::unique_ptr<CBraskActor>> crates;
    std::vector<std::unique_ptr<CTrigger>> triggers;
    std::unique_ptr<BenchCrate> hero;

    STriggerField() {
        gMission.freeMemory();
        for (int32_t i = 0; i < kCrateCount; ++i) {
            auto crate = std::make_unique<BenchCrate>();
            std::snprintf(crate->name, sizeof(crate->name), "crate%d", i);
            // Ten crates to a row, 8 apart: crate 23 stands at x = 3 * 8 = 24, z = 2 * 8 = 16.
            crate->setPositionAndOrientation({static_cast<float>(i % 10) * 8.0f, 0.0f, static_cast<float>(i / 10) * 8.0f},
                                             {0.0f, 0.0f, 0.0f});
            // The raw pointer stays good after the move below, which hands over ownership without
            // moving the crate itself.
            gMission.addActor(crate.get());
            crates.push_back(std::move(crate));
        }
        hero = std::make_unique<BenchCrate>();
        hero->setPositionAndOrientation({20.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 0.0f});
        gHeroes[0] = hero.get();
        gNumHeroes = 1;
        for (int32_t i = 0; i < kTriggerCount; ++i) {
            auto trigger = std::make_unique<CTrigger>();
            std::snprintf(trigger->name, sizeof(trigger->name), "trigger%d", i);
            trigger->whoTriggers = i % 2 == 0 ? kTriggerByHero : kTriggerByMatch;
            std::snprintf(trigger->actorTriggerName, sizeof(trigger->actorTriggerName), "%s", "crate*");
            trigger->testRadius = 30.0f;
            // Twenty triggers to a row, 4 apart, so the 200 cover x 0 to 76 and z 0 to 36, over
            // the crates.
            trigger->setPositionAndOrientation({static_cast<float>(i % 20) * 4.0f, 0.0f, static_cast<float>(i / 20) * 4.0f},
                                               {0.0f, 0.0f, 0.0f});
            // Runs last, once kind, name pattern, radius and place are filled in.
            trigger->setup();
            triggers.push_back(std::move(trigger));
        }
    }
    ~STriggerField() {
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        triggers.clear();
        crates.clear();
        gMission.freeMemory();
    }
};

void BM_TriggerFrame(benchmark::State& state) {
    STriggerField field;
    for (auto _ : state) {
        for (const auto& trigger : field.triggers) {
            trigger->process(1.0f / 30.0f);
        }
        benchmark::DoNotOptimize(field.triggers.front()->triggerState);
    }
}
BENCHMARK(BM_TriggerFrame);

// The same actors against the same radii, with nothing but squared distances.
void BM_TriggerFrameReference(benchmark::State& state) {
    STriggerField field;
    for (auto _ : state) {
        int32_t inside = 0;
        for (const auto& trigger : field.triggers) {
            // Comparing squares saves the root: a radius of 30 becomes 900.
            const float radiusSq = trigger->testRadius * trigger->testRadius;
            if (trigger->whoTriggers == kTriggerByHero) {
                const CVector d = field.hero->worldCenter - trigger->position;
                inside += dot(d, d) <= radiusSq ? 1 : 0;
                continue;
            }
            for (const auto& crate : field.crates) {
                const CVector d = crate->worldCenter - trigger->position;
                if (dot(d, d) <= radiusSq) {
                    ++inside;
                    // One crate within reach settles the trigger, so inside counts triggers and
                    // not crates.
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_TriggerFrameReference);

}  // namespace
