/*
 * Measures two kinds of physics work, each beside a simpler or more exact counterpart. Rigid boxes
 * and bare points both run sixty steps per iteration, while the cloth part runs one constraint
 * routine twice, with the root function as the only difference. Each iteration builds its own
 * starting state inside the timing, so results do not depend on earlier iterations, but setup is
 * part of the measured time. One element is handed to the benchmark library at the end so the work
 * is not optimized away.
 */
#include "core/cloth.h"
#include "core/setcolid.h"
#include "core/simbox.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

// 100 boxes stepped for one simulated second, beside plain point masses falling as long; and the
// cloth's constraint passes over an 800-vertex sheet with the bit-pattern roots beside the same
// passes with exact roots.

namespace {

constexpr int32_t kBoxes = 100;
constexpr int32_t kSteps = 60;

void BM_SimBoxSecond(benchmark::State& state) {
    CCollisionInfo query;
    for (auto _ : state) {
        std::vector<CSimBox> boxes(kBoxes);
        for (int32_t i = 0; i < kBoxes; ++i) {
            boxes[i].init(CVector{static_cast<float>(i), 200.0f, 0.0f}, CVector{0.1f * i, 0.2f, 0.3f},
                          CVector{2.0f, 1.0f, 3.0f}, 40.0f);
            const CVector spin{1.0f, 2.0f, 0.5f};
            // Only a spin is supplied; the null stands in the place of the other velocity.
            boxes[i].setVelocities(nullptr, &spin);
        }
        for (int32_t s = 0; s < kSteps; ++s) {
            for (CSimBox& box : boxes) {
                box.simulate(1.0f / 60.0f, query);
            }
        }
        benchmark::DoNotOptimize(boxes[7].position);
    }
}
BENCHMARK(BM_SimBoxSecond);

void BM_PlainPointsSecond(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<CVector> p(kBoxes, CVector{0.0f, 200.0f, 0.0f});
        std::vector<CVector> v(kBoxes, CVector{0.0f, 0.0f, 0.0f});
        for (int32_t s = 0; s < kSteps; ++s) {
            for (int32_t i = 0; i < kBoxes; ++i) {
                // Velocity is updated before position, so the fall after 60 steps is 32/3600 * (1
                // + ... + 60), about 16.27 units, from 200 to about 183.73.
                v[i].y -= 32.0f / 60.0f;
                p[i] = p[i] + v[i] * (1.0f / 60.0f);
            }
        }
        benchmark::DoNotOptimize(p[7]);
    }
}
BENCHMARK(BM_PlainPointsSecond);

// A 40 x 20 sheet tied to its right and upper neighbours, every vertex a little off its rest.
struct SSheet {
    static constexpr int32_t kColumns = 40;
    static constexpr int32_t kRows = 20;
    std::vector<CVector> position;
    std::vector<std::array<int32_t, 2>> ties;
    SSheet() {
        for (int32_t r = 0; r < kRows; ++r) {
            for (int32_t c = 0; c < kColumns; ++c) {
                // Neighbours in a row start 0.5 apart, exactly the tie limit, while rows are 0.52
                // apart, so the upward ties begin stretched and the passes have corrections to
                // make.
                position.push_back(CVector{c * 0.5f + 0.01f * (r % 3), -r * 0.52f, 0.0f});
                // A missing neighbour is -1. Vertex 45 (row 1, column 5) is tied to 46 and 5;
                // vertex 39, the top right corner, has no ties and never moves.
                ties.push_back({c + 1 < kColumns ? r * kColumns + c + 1 : -1, r > 0 ? (r - 1) * kColumns + c : -1});
            }
        }
    }
};

// Taking the root as a template argument fixes the call at compile time, so neither variant pays
// for a run-time function pointer.
template <float (*Root)(float)>
void constrainPasses(SSheet& sheet) {
    for (int32_t pass = 0; pass < 6; ++pass) {
        for (size_t i = 0; i < sheet.position.size(); ++i) {
            for (const int32_t n : sheet.ties[i]) {
                if (n < 0) {
                    continue;
                }
                const CVector d = sheet.position[i] - sheet.position[static_cast<size_t>(n)];
                const float dist = Root(d.x * d.x + d.y * d.y + d.z * d.z);
                if (dist > 0.5f) {
                    // Only vertex i moves, and in place, so later vertices see the new position.
                    // At a distance of 0.52 the factor is 0.02 / 0.52, which pulls it 0.02 closer.
                    // The test above also keeps the divisor above zero.
                    sheet.position[i] = sheet.position[i] - d * ((dist - 0.5f) / dist);
                }
            }
        }
    }
}

// std::sqrt is overloaded; this wrapper has the one exact signature the template expects.
float exactRoot(const float x) {
    return std::sqrt(x);
}

void BM_ClothPassesBitPatternRoots(benchmark::State& state) {
    for (auto _ : state) {
        SSheet sheet;
        constrainPasses<approxSqrt>(sheet);
        benchmark::DoNotOptimize(sheet.position[100]);
    }
}
BENCHMARK(BM_ClothPassesBitPatternRoots);

void BM_ClothPassesExactRoots(benchmark::State& state) {
    for (auto _ : state) {
        SSheet sheet;
        constrainPasses<exactRoot>(sheet);
        benchmark::DoNotOptimize(sheet.position[100]);
    }
}
BENCHMARK(BM_ClothPassesExactRoots);

}  // namespace
