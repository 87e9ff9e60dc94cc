// One step of a 1,000-vertex curtain with ten characters in it beside the same work on flat arrays.
#include "BenchOpenGL.h"
#include "core/characters/character.h"
#include "core/props/curtain.h"
#include "core/world/set.h"
#include "engine/texture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// One step of a curtain of 1,000 vertices (40 across, 25 down) with ten characters standing in
// it, beside a plain loop doing the same work on flat arrays of the same points: damping, gravity
// and drag, the ten upright cylinders and the links to the left, right and upper neighbours.

namespace {

constexpr int32_t kAcross = 40;
constexpr int32_t kDown = 25;
constexpr int32_t kPoints = kAcross * kDown;
constexpr int32_t kCharacters = 10;
constexpr float kStep = 1.0f / 60.0f;

// The ten places run from x = -18 to 18 in steps of 4, inside the plain sheet's span of -19.5 to
// 19.5.
CVector characterPlace(const int32_t i) {
    return CVector{-18.0f + 4.0f * static_cast<float>(i), 0.0f, 0.0f};
}

void BM_CurtainStep(benchmark::State& state) {
    initTextureCache(16);
    addWhiteBenchTexture("SGLASS.RAW");
    std::vector<std::unique_ptr<CCharacter>> characters;
    gSet->characterCount = 0;
    for (int32_t i = 0; i < kCharacters; ++i) {
        characters.push_back(std::make_unique<CCharacter>());
        characters.back()->position = characterPlace(i);
        // The set receives raw pointers while the vector keeps ownership, so the count must return
        // to zero before the vector is destroyed at the end of the function.
        gSet->characters[gSet->characterCount++] = characters.back().get();
    }
    CCurtain curtain;
    // The size is one less than the points each way: 40 points one unit apart span 39, and 25 span
    // 24, as in the plain version.
    curtain.curtainSize = CVector{static_cast<float>(kAcross - 1), static_cast<float>(kDown - 1), 0.1f};
    curtain.setup();
    for (auto _ : state) {
        // Set again before every step, so each one starts with the same value whatever the
        // previous step left there.
        curtain.woken = 1;
        curtain.process(1.0f / 30.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * curtain.vertexCount);
    state.counters["vertices"] = static_cast<double>(curtain.vertexCount);
    gSet->characterCount = 0;
    killTextureCache();
}
BENCHMARK(BM_CurtainStep);

void BM_CurtainStepPlain(benchmark::State& state) {
    std::vector<CVector> position(kPoints);
    std::vector<CVector> velocity(kPoints, CVector{0.0f, 0.0f, 0.0f});
    for (int32_t i = 0; i < kPoints; ++i) {
        // Point 0 lies at (-19.5, 24) and point 999 at (19.5, 0), so index order runs from the top
        // row down.
        position[i] = CVector{static_cast<float>(i % kAcross) - 19.5f, static_cast<float>(kDown - 1 - i / kAcross),
                              0.0f};
    }
    CVector centres[kCharacters];
    for (int32_t i = 0; i < kCharacters; ++i) {
        centres[i] = characterPlace(i);
    }
    // The square root spreads the damping over two steps: applied twice, it gives 0.99.
    const float damping = std::sqrt(0.99f);
    for (auto _ : state) {
        // Starting at the second row leaves the top row fixed as the support, and keeps the upper
        // neighbour i - kAcross from going negative.
        for (int32_t i = kAcross; i < kPoints; ++i) {
            CVector v = velocity[i] * damping;
            // The drag is 5% of the damped velocity before gravity is added.
            v = v + CVector{0.0f, -32.0f * kStep, 0.0f} - v * 0.05f;
            CVector p = position[i] + v * kStep;
            for (const CVector& c : centres) {
                const float dx = p.x - c.x;
                const float dz = p.z - c.z;
                const float across = std::sqrt(dx * dx + dz * dz);
                // A point inside the cylinder, of radius 1 and height 6, is pushed out sideways to
                // its surface: an offset of (0.3, 0.4) becomes (0.6, 0.8). A point exactly on the
                // axis has no direction to go and is skipped, which avoids dividing by zero.
                if (p.y >= c.y && p.y <= c.y + 6.0f && across < 1.0f && across > 0.0f) {
                    p.x = c.x + dx / across;
                    p.z = c.z + dz / across;
                }
            }
            // Point 45 links to 44, 46 and 5. The left and upper ones have already moved in this
            // step; the right one has not.
            const int32_t others[3] = {i % kAcross > 0 ? i - 1 : -1, i % kAcross < kAcross - 1 ? i + 1 : -1,
                                       i - kAcross};
            for (const int32_t o : others) {
                if (o < 0) {
                    continue;
                }
                const CVector d = p - position[o];
                const float distance = d.length();
                if (distance > 1.0f) {
                    // At a distance of 1.2 the point moves 0.2 back towards its neighbour and its
                    // velocity changes by 0.2 * 60 = 12, so the correction carries into the next
                    // step.
                    const CVector k = d * ((distance - 1.0f) / distance);
                    p = p - k;
                    v = v - k * (1.0f / kStep);
                }
            }
            position[i] = p;
            velocity[i] = v;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CurtainStepPlain);

}  // namespace
