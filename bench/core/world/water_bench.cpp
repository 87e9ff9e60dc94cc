// The level water's simulation step and draw beside the same work on one contiguous array.
#include "BenchOpenGL.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "engine/texture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

// The level water's simulation step beside the same stencil over one contiguous 128 x 128 array;
// and its draw, building the visible tiles, beside building the same tiles from a contiguous array
// and sending them as plain lists.

namespace {

// Compares the level water's simulation step and its draw with hand-written versions that keep
// heights in flat arrays. The simulation pair needs no back end; the draw pair shares openWater()
// and closeWater(), so both see the same camera and the same flags. gWater is a global that goes
// through setLevel() and setup() before use and release() afterwards. Both draw loops end the
// scene without presenting it, so no buffer swap is timed.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kSize = kWaterGridSize;
constexpr int32_t kMask = kWaterGridMask;

void BM_WaterSimulate(benchmark::State& state) {
    gWater->setLevel(0.0f, 0.0f);
    gWater->setup();
    for (auto _ : state) {
        gWater->simulate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    gWater->release();
}
BENCHMARK(BM_WaterSimulate);

// One step of the wave equation and the relaxation, wrapping at the edges, on flat arrays.
void BM_WaterSimulatePlain(benchmark::State& state) {
    std::vector<float> heights(kSize * kSize, 128.0f);
    std::vector<float> prev(kSize * kSize, 128.0f);
    std::vector<float> older(kSize * kSize, 128.0f);
    // One cell starts 2 below the rest height of 128 while both older copies are flat, which sets
    // a wave going. Without it every cell would stay at 128.
    heights[64 * kSize + 64] -= 2.0f;
    const float k = 100.0f / (128.0f * 128.0f);
    // k is about 0.0061 and a about 1.9756. Since a + 4 * k - 1 is 1, a level surface stays level.
    // In the first step the lowered cell goes from 126 to 126 * a + 512 * k - 128, about 124.05,
    // and its four neighbours drop to about 127.99, before the relaxation.
    const float a = 2.0f - 4.0f * k;
    for (auto _ : state) {
        // The swap moves the previous heights into older without copying; the stale values it
        // leaves in prev are then overwritten with the current heights. The swap has to come
        // first, or the heights of two steps back would be lost.
        older.swap(prev);
        std::memcpy(prev.data(), heights.data(), sizeof(float) * heights.size());
        // Rows and columns 0 and kSize - 1 are not stepped. They start at 128, which the
        // relaxation leaves as it is, so the border acts as a fixed edge.
        for (int32_t r = 1; r <= kSize - 2; ++r) {
            for (int32_t c = 1; c <= kSize - 2; ++c) {
                const float around = prev[r * kSize + ((c + 1) & kMask)] + prev[r * kSize + ((c - 1) & kMask)] +
                                     prev[((r + 1) & kMask) * kSize + c] + prev[((r - 1) & kMask) * kSize + c];
                // The cell is updated in place, but its neighbours are read from prev, so the
                // order in which cells are visited does not change the result.
                float& out = heights[r * kSize + c];
                out = out * a + k * around - older[r * kSize + c];
            }
        }
        for (float& h : heights) {
            // Each step takes away 0.01 percent of the distance from 128, so waves slowly die
            // down: 124 becomes 124.0004.
            h = (h - 128.0f) * 0.9999f + 128.0f;
        }
        // Makes the compiler treat the arrays as read, so the stores cannot be optimized away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_WaterSimulatePlain);

// The camera 20 above the water looking along +z, slightly down.
void aimAtWater() {
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    CMini3D::setCameraPosition(CVector{0.0f, 20.0f, -40.0f});
    CMini3D::setCameraAngles(CVector{0.3f, 0.0f, 0.0f});
    CMini3D::setZoom(18.0f);
}

// On failure the back end is already closed and the run marked as skipped, so the caller just
// returns without closeWater().
bool openWater(benchmark::State& state) {
    if (!openOpenGLBackEnd(kWidth, kHeight)) {
        closeOpenGLBackEnd();
        state.SkipWithError("no OpenGL back end");
        return false;
    }
    initTextureCache(64);
    addWhiteBenchTexture("BBWHITE.RAW");
    aimAtWater();
    gWater->setLevel(0.0f, 0.0f);
    gWater->setup();
    reflectionFlag = 0;
    bumpMapFlag = 0;
    return true;
}

void closeWater() {
    gWater->release();
    killTextureCache();
    closeOpenGLBackEnd();
}

void BM_WaterDraw(benchmark::State& state) {
    if (!openWater(state)) {
        return;
    }
    for (auto _ : state) {
        CMini3D::beginScene();
        gWater->draw();
        CMini3D::endScene();
    }
    closeWater();
}
BENCHMARK(BM_WaterDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same visible tiles built from a flat array: positions and normals, then one list each.
void BM_WaterDrawPlain(benchmark::State& state) {
    if (!openWater(state)) {
        return;
    }
    std::vector<float> heights(kSize * kSize, 128.0f);
    std::vector<std::pair<int32_t, int32_t>> tiles;
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    // The tiles are picked once, before timing, with the water's own visibility test. The camera
    // has to be aimed by then, which openWater() has done.
    for (int32_t r = -64; r < 64; r += kWaterTileCells) {
        for (int32_t c = -64; c < 64; c += kWaterTileCells) {
            if (gWater->isTileVisible(r, c)) {
                tiles.emplace_back(r, c);
            }
        }
    }
    std::vector<uint16_t> indices;
    for (int32_t j = 0; j < kWaterTileCells; ++j) {
        for (int32_t i = 0; i < kWaterTileCells; ++i) {
            // A row of n cells has n + 1 vertices, so s is the distance between vertically
            // adjacent indices.
            const int32_t s = kWaterTileCells + 1;
            // Two triangles for each cell, sharing the diagonal from (j, i) to (j + 1, i + 1); the
            // first cell gives s + 1, 1, 0 and s, s + 1, 0. Every tile has this layout, so one
            // list serves them all.
            for (const int32_t v : {(j + 1) * s + i + 1, j * s + i + 1, j * s + i, (j + 1) * s + i, (j + 1) * s + i + 1,
                                    j * s + i}) {
                indices.push_back(static_cast<uint16_t>(v));
            }
        }
    }
    SVertex vertices[kWaterTileVertices];
    const float scale = gWater->tileScale;
    for (auto _ : state) {
        CMini3D::beginScene();
        for (const auto& [row, column] : tiles) {
            int32_t n = 0;
            for (int32_t r = row; r <= row + kWaterTileCells; ++r) {
                for (int32_t c = column; c <= column + kWaterTileCells; ++c) {
                    // Rows and columns run from negative values, and the mask wraps them into the
                    // array: on a grid of 128, row -64 reads row 64 and row -1 reads row 127.
                    const float* const at = &heights[(r & kMask) * kSize];
                    const float nx = at[(c + 1) & kMask] - at[(c - 1) & kMask];
                    const float nz = heights[((r + 1) & kMask) * kSize + (c & kMask)] -
                                     heights[((r - 1) & kMask) * kSize + (c & kMask)];
                    // The normal is built from height differences across two cells, with the tile
                    // scale as its upward part. These heights are all 128, so both differences are
                    // 0 and a positive scale gives (0, 1, 0), though the full arithmetic is still
                    // done.
                    const float length = std::sqrt(nx * nx + scale * scale + nz * nz);
                    // Vertices are written row by row, the order the index list assumes. A height
                    // of 128 maps to y 0, and 130 would map to 0.5.
                    vertices[n++] = SVertex{static_cast<float>(c) * scale, (at[c & kMask] - 128.0f) * 0.25f,
                                            static_cast<float>(r) * scale, nx / length, scale / length, nz / length,
                                            0.5f, 0.5f};
                }
            }
            CMini3D::polyList(vertices, kWaterTileVertices, indices.data(), kWaterTileTriangles);
        }
        CMini3D::endScene();
    }
    state.counters["tiles"] = static_cast<double>(tiles.size());
    closeWater();
}
BENCHMARK(BM_WaterDrawPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
