// The heroine's rail query over 100 spline rails beside a dense sampling of the same rails.
#include "core/props/rail.h"
#include "core/world/portal.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// The heroine's rail query over 100 spline rails, beside a dense sampling of the same rails.

namespace {

constexpr int32_t kRails = 100;
constexpr int32_t kRailPoints = 12;
constexpr int32_t kSamplesPerSpan = 64;
constexpr float kRange = 3.5f;

// The fixed seed makes the sequence repeatable for a given order of calls; rails() and queries()
// both draw from it.
uint32_t gSeed = 777;
float nextUnit() {
    gSeed = gSeed * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result is at least 0 and always below 1.
    return static_cast<float>(gSeed >> 8) / static_cast<float>(1u << 24);
}

// A 16-room level with 100 winding spline rails linked into it.
std::vector<std::unique_ptr<CRail>>& rails() {
    // Built once, on first use, and kept until the program ends, so the rails linked into the
    // world stay alive across both benchmarks.
    static std::vector<std::unique_ptr<CRail>> made = [] {
        levelwriter::SGridOptions options;
        options.rooms = 16;
        const std::string bytes = levelwriter::levelBinary(levelwriter::generateGridLevel(options));
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        // The level has to be loaded first, because its bounds place the rails and its rooms are
        // what they are linked into.
        gPortalSet.loadBinary(&in);
        std::vector<std::unique_ptr<CRail>> list;
        const CBoundingBox3D& b = gPortalSet.bounds;
        for (int32_t r = 0; r < kRails; ++r) {
            auto rail = std::make_unique<CRail>();
            rail->type = 1;
            rail->pointCount = kRailPoints;
            CVector at = {b.min.x + (b.max.x - b.min.x) * nextUnit(), 2.0f + 20.0f * nextUnit(),
                          b.min.z + (b.max.z - b.min.z) * nextUnit()};
            for (int32_t i = 0; i < kRailPoints; ++i) {
                rail->points[i] = at;
                // Each point lies within 3 units of the last in x and z and within 1 in y, which
                // makes the rail wind.
                at = at + CVector{6.0f * nextUnit() - 3.0f, 2.0f * nextUnit() - 1.0f, 6.0f * nextUnit() - 3.0f};
            }
            // The points must be complete before setup, and setup comes before linking.
            rail->setup();
            rail->linkIntoWorld();
            list.push_back(std::move(rail));
        }
        return list;
    }();
    return made;
}

// Query points near the rails' own points.
std::vector<CVector> queries() {
    std::vector<CVector> points;
    for (int32_t k = 0; k < 256; ++k) {
        const CRail& rail = *rails()[static_cast<size_t>(k) % kRails];
        // Skips the first and last points, choosing among 1 to 10, the stretch the dense sampling
        // also covers. For k = 123 this is rail 23, point 4.
        CVector local = rail.points[1 + k % (kRailPoints - 2)];
        // The offset is at most 1 per axis, about 1.73 in all, well below kRange, and is applied
        // in the rail's own space before the conversion to world space.
        local = local + CVector{nextUnit() * 2.0f - 1.0f, nextUnit() * 2.0f - 1.0f, nextUnit() * 2.0f - 1.0f};
        CVector world;
        rail.localToWorld(world, local);
        points.push_back(world);
    }
    return points;
}

void BM_FindClosestRail(benchmark::State& state) {
    // Making the queries here also builds the rails on first use, so neither is timed.
    const std::vector<CVector> points = queries();
    for (auto _ : state) {
        for (const CVector& p : points) {
            CVector closest;
            CVector direction;
            float friction = 0.0f;
            benchmark::DoNotOptimize(findClosestRail(p, kRange, closest, direction, friction));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_FindClosestRail);

// Every rail sampled densely along its whole length for every query.
void BM_FindClosestRailDenseSampling(benchmark::State& state) {
    const std::vector<CVector> points = queries();
    for (auto _ : state) {
        for (const CVector& p : points) {
            // The limit is squared, 12.25, because railDistance results are compared as squared
            // distances. If no sample is nearer, closest stays at the origin.
            float best = kRange * kRange;
            CVector closest = {0.0f, 0.0f, 0.0f};
            for (const std::unique_ptr<CRail>& rail : rails()) {
                // Twelve points leave 9 spans of 64 steps; the inclusive loop takes 577 samples
                // per rail.
                const int32_t samples = (kRailPoints - 3) * kSamplesPerSpan;
                for (int32_t i = 0; i <= samples; ++i) {
                    CVector local;
                    // The parameter runs from 1 to 10, a whole number at each span's start; i = 96
                    // gives 2.5.
                    rail->splinePoint(local, 1.0f + static_cast<float>(i) / kSamplesPerSpan, nullptr);
                    CVector world;
                    rail->localToWorld(world, local);
                    const float distance = railDistance(p, world);
                    // The strict comparison keeps the first of equally near samples.
                    if (distance < best) {
                        best = distance;
                        closest = world;
                    }
                }
            }
            benchmark::DoNotOptimize(closest);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_FindClosestRailDenseSampling);

}  // namespace
