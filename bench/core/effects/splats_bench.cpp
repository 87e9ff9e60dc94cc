// Adding a splat against a full ring and drawing full splat stores beside plain scans and copies.
#include "BenchOpenGL.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// A splat added against a full ring (the nearness scan over 1024 centres, then the corner probes)
// beside a plain scan of 1024 points; and the drawing of full splat and pool stores beside
// copying the same 4096 vertices into one list and sending it.

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kGridSide = 32;
constexpr float kSpacing = 0.2f;
const CVector kUp{0.0f, 1.0f, 0.0f};

// The 16-room grid level the other world benchmarks use, so that whichever loads it last leaves
// the same level behind.
void loadSplatLevel() {
    levelwriter::SGridOptions options;
    options.rooms = 16;
    const std::string bytes = levelwriter::levelBinary(levelwriter::generateGridLevel(options));
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gPortalSet.loadBinary(&in);
}

// Point i of two 32 x 32 grids of impact marks on room 0's floor, far enough apart that each takes.
CVector gridPoint(const int32_t i) {
    const int32_t area = (i / (kGridSide * kGridSide)) % 2;
    const int32_t k = i % (kGridSide * kGridSide);
    const float base = area == 0 ? 4.0f : 20.0f;
    return {base + kSpacing * static_cast<float>(k % kGridSide), 0.0f, base + kSpacing * static_cast<float>(k / kGridSide)};
}

// Both stores full: 1024 marks and 32 pools.
void fillStores() {
    initScratchMemory();
    loadSplatLevel();
    gGore->initSplatBuffers();
    for (int32_t i = 0; i < kMaxSplats; ++i) {
        gGore->addImpactSplat(gridPoint(i), kUp);
    }
    for (int32_t i = 0; i < kMaxBloodPools; ++i) {
        gGore->createBloodPool({40.0f + static_cast<float>(i % 8) * 2.0f, 1.0f, 40.0f + static_cast<float>(i / 8) * 2.0f},
                               1);
    }
}

void emptyStores() {
    gGore->resetSplats();
    gGore->freeSplatBuffers();
    freeScratchMemory();
}

void BM_AddSplatFullRing(benchmark::State& state) {
    fillStores();
    if (gSplatStore.splatCount != kMaxSplats) {
        state.SkipWithError("the ring did not fill");
        emptyStores();
        return;
    }
    // The ring holds the first grid; the second grid's points replace it, then the first's again.
    int32_t next = kMaxSplats;
    for (auto _ : state) {
        gGore->addImpactSplat(gridPoint(next), kUp);
        ++next;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    emptyStores();
}
BENCHMARK(BM_AddSplatFullRing);

// The nearness test alone: distances of 1024 stored points to a new one.
void BM_DistanceScanPlain(benchmark::State& state) {
    std::vector<CVector> centres(kMaxSplats);
    for (int32_t i = 0; i < kMaxSplats; ++i) {
        centres[i] = gridPoint(i);
    }
    int32_t next = kMaxSplats;
    const float limit = 0.0625f * 0.0625f;
    for (auto _ : state) {
        const CVector p = gridPoint(next++);
        bool near = false;
        for (const CVector& c : centres) {
            const CVector d = c - p;
            near |= d.x * d.x + d.y * d.y + d.z * d.z < limit;
        }
        benchmark::DoNotOptimize(near);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DistanceScanPlain);

bool openSplats(benchmark::State& state) {
    if (!openOpenGLBackEnd(kWidth, kHeight)) {
        closeOpenGLBackEnd();
        state.SkipWithError("no OpenGL back end");
        return false;
    }
    initTextureCache(64);
    addWhiteBenchTexture("BLOOD.TIF");
    addWhiteBenchTexture("BLOOD_POOL.TIF");
    fillStores();
    gGame->bloodFlag = 1;
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    CMini3D::setCameraPosition(CVector{12.0f, 10.0f, -10.0f});
    CMini3D::setCameraAngles(CVector{0.5f, 0.0f, 0.0f});
    CMini3D::setZoom(1.0f);
    return true;
}

void closeSplats() {
    emptyStores();
    killTextureCache();
    closeOpenGLBackEnd();
}

void BM_RenderSplats(benchmark::State& state) {
    if (!openSplats(state)) {
        return;
    }
    for (auto _ : state) {
        CMini3D::beginScene();
        gGore->renderSplats();
        CMini3D::endScene();
    }
    closeSplats();
}
BENCHMARK(BM_RenderSplats)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same 4096 vertices copied from the store into one list and sent with the pools' list.
void BM_RenderSplatsPlain(benchmark::State& state) {
    if (!openSplats(state)) {
        return;
    }
    std::vector<SVertexD3DL> vertices(kMaxSplats * 4);
    for (auto _ : state) {
        CMini3D::beginScene();
        for (int32_t i = 0; i < kMaxSplats; ++i) {
            const SSplat& s = gSplatStore.splats[i];
            for (int32_t c = 0; c < 4; ++c) {
                vertices[i * 4 + c] = SVertexD3DL{s.x[c], s.y[c], s.z[c], 0, s.colour, 0, s.u[c], s.v[c]};
            }
        }
        CMini3D::polyList(vertices.data(), kMaxSplats * 4, gSplatStore.splatIndices, kMaxSplats * 2);
        CMini3D::polyList(gSplatStore.poolVertices, gSplatStore.poolVertexCount, gSplatStore.poolIndices,
                          gSplatStore.poolTriangleCount);
        CMini3D::endScene();
    }
    closeSplats();
}
BENCHMARK(BM_RenderSplatsPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
