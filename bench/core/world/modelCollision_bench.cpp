// Model collision on a 5,000-triangle mesh with its box rejects beside every triangle tested.
#include "core/world/setcolid.h"
#include "engine/C3DModel.h"
#include "engine/CSimpleModel.h"
#include "engine/vertexFormats.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// A 5,000-triangle mesh: collideModel with its box rejects beside every triangle tested.

namespace {

// Times 256 segment queries against a wavy grid mesh, once through collideModel and once by
// handing each triangle to testTriangle. The seeds are fixed, so both benchmarks get the same mesh
// and the same segments, and their items per second, counted in queries, compare directly. The
// random helpers advance a seed passed by reference, so the order of the draws decides the data.
float nextUnit(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}

CVector nextPoint(uint32_t& seed, const float range) {
    const float x = (nextUnit(seed) * 2.0f - 1.0f) * range;
    const float y = (nextUnit(seed) * 2.0f - 1.0f) * range;
    const float z = (nextUnit(seed) * 2.0f - 1.0f) * range;
    return CVector{x, y, z};
}

std::unique_ptr<C3DModel> gridModel() {
    auto model = std::make_unique<C3DModel>();
    model->addPart("grid");
    CSimpleModel& mesh = *model->parts[0];
    constexpr int32_t kCells = 50;
    constexpr float kHalf = 10.0f;
    // 20 / 50 gives cells 0.4 wide; the inclusive loops below then lay 51 * 51 = 2601 vertices.
    const float step = 2.0f * kHalf / kCells;
    for (int32_t i = 0; i <= kCells; ++i) {
        for (int32_t j = 0; j <= kCells; ++j) {
            const float x = -kHalf + step * static_cast<float>(i);
            const float y = -kHalf + step * static_cast<float>(j);
            mesh.addVertex(SVertex{x, y, 0.3f * std::sin(x) * std::cos(y), 0, 0, -1, 0, 0});
        }
    }
    // A row holds 51 vertices, one more than its cells, so at(1, 2) is 53. The order must match
    // the one in which the loops above added them.
    const auto at = [](const int32_t i, const int32_t j) { return i * (kCells + 1) + j; };
    for (int32_t i = 0; i < kCells; ++i) {
        for (int32_t j = 0; j < kCells; ++j) {
            // The two triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1) and
            // wind the same way, facing -z, where the shots start. 50 * 50 cells give 5000 faces.
            mesh.addFace(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            mesh.addFace(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    }
    // Bounds are taken after the last vertex is in, first for the part and then for the model.
    mesh.computeBounds();
    model->computeBounds();
    return model;
}

// Shots at the mesh and beside it, from its front.
std::vector<CCollisionInfo> modelSegments() {
    std::vector<CCollisionInfo> queries(256);
    uint32_t seed = 5000;
    for (CCollisionInfo& query : queries) {
        // Starts spread over 30 to each side while the mesh reaches only 10, so most shots pass
        // beside it. They end at z between 3 and 7, well past the relief of at most 0.3.
        const CVector start{(nextUnit(seed) * 2.0f - 1.0f) * 30.0f, (nextUnit(seed) * 2.0f - 1.0f) * 30.0f, -5.0f};
        query.setSegment(start, start + CVector{0.0f, 0.0f, 10.0f} + nextPoint(seed, 2.0f));
    }
    return queries;
}

void BM_CollideModelWithRejects(benchmark::State& state) {
    const auto model = gridModel();
    const std::vector<CCollisionInfo> queries = modelSegments();
    for (auto _ : state) {
        for (const CCollisionInfo& base : queries) {
            // Each pass works on a copy, so the shared base stays as modelSegments made it. Both
            // benchmarks pay for this copy.
            CCollisionInfo query = base;
            benchmark::DoNotOptimize(query.collideModel(*model));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_CollideModelWithRejects);

void BM_CollideModelEveryTriangle(benchmark::State& state) {
    const auto model = gridModel();
    const std::vector<CCollisionInfo> queries = modelSegments();
    const CSimpleModel& mesh = *model->parts[0];
    for (auto _ : state) {
        for (const CCollisionInfo& base : queries) {
            CCollisionInfo query = base;
            for (int32_t i = 0; i < mesh.faceCount; ++i) {
                // Faces are stored as index triples, so face i begins at 3 * i.
                const uint16_t* f = mesh.faces + 3 * i;
                const SVertex* v = mesh.vertices;
                benchmark::DoNotOptimize(query.testTriangle(CVector{v[f[0]].x, v[f[0]].y, v[f[0]].z},
                                                            CVector{v[f[1]].x, v[f[1]].y, v[f[1]].z},
                                                            CVector{v[f[2]].x, v[f[2]].y, v[f[2]].z}));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_CollideModelEveryTriangle);

}  // namespace
