// The body-part pool's update with every piece flying beside a plain loop over the same points.
#include "core/effects/bodyPart.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "engine/scratch.h"
#include "support/random.h"

#include <benchmark/benchmark.h>

#include <vector>

// The body-part pool's frame update with all 50 pieces flying beside a plain loop moving the same
// 50 points and turning their angles. No level is loaded: every arc misses.

namespace {

constexpr float kStep = 1.0f / 30.0f;
// Long enough that nothing ends or is predicted to hit while measuring.
constexpr float kForever = 1.0e6f;

CVector startOf(const int32_t i) {
    return CVector{static_cast<float>(i % 10) * 3.0f, 50.0f, static_cast<float>(i / 10) * 3.0f};
}

CVector throwOf(const int32_t i) {
    return CVector{1.0f + static_cast<float>(i % 3), 40.0f, 0.5f};
}

void BM_UpdateBodyParts(benchmark::State& state) {
    initScratchMemory();
    seedRandom(7);
    gGame->frameStep = kStep;
    gGore->reset();
    // The pieces only need a model to count as holding parts; they are never drawn here.
    static CDeformableModel model;
    for (int32_t i = 0; i < kMaxBodyParts; ++i) {
        CBodyPart* const piece = spawnBodyPart(startOf(i), CVector{0.0f, 0.0f, 0.0f}, nullptr, nullptr, 2);
        piece->model = &model;
        const CVector velocity = throwOf(i);
        piece->spawn(piece->position, &velocity, kForever);
        piece->timeToHit = kForever;
        piece->spin.set(3.0f, -5.0f, 7.0f);
    }
    for (auto _ : state) {
        updateBodyParts(kStep);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMaxBodyParts);
    gGore->reset();
    freeScratchMemory();
}
BENCHMARK(BM_UpdateBodyParts);

// One integration step, one turn and one spin decay of 50 points.
void BM_UpdateBodyPartsPlain(benchmark::State& state) {
    std::vector<CVector> position(kMaxBodyParts);
    std::vector<CVector> velocity(kMaxBodyParts);
    std::vector<CVector> angles(kMaxBodyParts, CVector{0.0f, 0.0f, 0.0f});
    std::vector<CVector> spin(kMaxBodyParts, CVector{3.0f, -5.0f, 7.0f});
    const CVector acceleration{0.0f, -32.0f, 0.0f};
    for (int32_t i = 0; i < kMaxBodyParts; ++i) {
        position[i] = startOf(i);
        velocity[i] = throwOf(i);
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < kMaxBodyParts; ++i) {
            position[i] = position[i] + velocity[i] * kStep + acceleration * (0.5f * kStep * kStep);
            velocity[i] = velocity[i] + acceleration * kStep;
            angles[i] = angles[i] + spin[i] * kStep;
            spin[i] = spin[i] * (1.0f - kStep);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMaxBodyParts);
}
BENCHMARK(BM_UpdateBodyPartsPlain);

}  // namespace
