// The weather's update and drawing of its 1000 drops beside plain loops over a flat array.
#include "BenchOpenGL.h"
#include "core/game/game.h"
#include "core/world/weather.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"

#include <benchmark/benchmark.h>

#include <vector>

// The weather's update of its 1000 drops beside a plain loop moving and wrapping 1000 points;
// and its drawing, building the camera-facing quads in batches, beside building the same quads
// from a flat array and sending them in the same batches.

namespace {

// Times four loops in two pairs, one on the game's weather and one on plain arrays. The weather
// lives in the global gWeather, so startRain and stopRain must bracket its use, and openRain adds
// the OpenGL back end and a fixed camera for the drawing pair. The plain drawing loop copies its
// points out of gWeather once openRain has placed them, while the plain update makes its own and
// touches no globals.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kBatch = 100;

// Runs before any use of gWeather here. The texture cache is set up first because the named
// textures go into it. Near 1.0e9 neighbouring floats are 64 apart, so taking steps of 1/30 off
// the timer leaves its value unchanged.
void startRain() {
    initTextureCache(64);
    initScratchMemory();
    for (const char* name : {"RAINDRP1.TIF", "SNOWFLKE.TIF", "LBOLT.TIF"}) {
        addWhiteBenchTexture(name);
    }
    gWeather->freeMemory();
    gWeather->setType(kWeatherRain);
    gWeather->strikeTimer = 1.0e9f;
}

// Tears down in the reverse order of startRain: the weather first, then scratch memory, and the
// texture cache last.
void stopRain() {
    gWeather->freeMemory();
    gWeather->clear();
    freeScratchMemory();
    killTextureCache();
}

void BM_WeatherUpdate(benchmark::State& state) {
    startRain();
    gGame->frameStep = 1.0f / 30.0f;
    for (auto _ : state) {
        gWeather->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWeatherDrops);
    stopRain();
}
BENCHMARK(BM_WeatherUpdate);

// The same fall, column wrap and respawn test over a flat array of points.
void BM_WeatherUpdatePlain(benchmark::State& state) {
    std::vector<CVector> drops(kWeatherDrops);
    std::vector<float> floors(kWeatherDrops, 0.0f);
    for (int32_t i = 0; i < kWeatherDrops; ++i) {
        // Spreads the points over x from -50 to 49 and y and z from 0 to 49. Point 120, for
        // example, starts at (-30, 20, 6).
        drops[i] = CVector{static_cast<float>(i % 100) - 50.0f, static_cast<float>(i % 50), static_cast<float>(i / 20)};
    }
    const float half = 50.0f;
    // 40 units a second at the 1/30 second step that BM_WeatherUpdate sets, about 1.33 a pass.
    const float fall = 40.0f / 30.0f;
    for (auto _ : state) {
        for (int32_t i = 0; i < kWeatherDrops; ++i) {
            CVector& p = drops[i];
            p.y -= fall;
            if (p.x > half) {
                p.x -= 2.0f * half;
            } else if (p.x < -half) {
                p.x += 2.0f * half;
            }
            if (p.z > half) {
                p.z -= 2.0f * half;
            } else if (p.z < -half) {
                p.z += 2.0f * half;
            }
            // The overshoot is dropped, not carried over: a point at 0 falls to -1.33 and restarts
            // at exactly 50, then takes 38 passes to drop below its floor again.
            if (p.y < floors[i]) {
                p.y = floors[i] + 50.0f;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWeatherDrops);
}
BENCHMARK(BM_WeatherUpdatePlain);

// On false the back end is already closed and startRain has not run, so the caller must return
// without calling stopRain or closing again.
bool openRain(benchmark::State& state) {
    if (!openOpenGLBackEnd(kWidth, kHeight)) {
        closeOpenGLBackEnd();
        state.SkipWithError("no OpenGL back end");
        return false;
    }
    startRain();
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    CMini3D::setCameraPosition(CVector{0.0f, 10.0f, 0.0f});
    CMini3D::setCameraAngles(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setZoom(18.0f);
    // The centre moves to the camera before the drops are respawned, and both drawing loops then
    // use those drops.
    gWeather->centre = CMini3D::cameraPosition;
    gWeather->respawnDrops();
    return true;
}

void BM_WeatherRender(benchmark::State& state) {
    if (!openRain(state)) {
        return;
    }
    for (auto _ : state) {
        CMini3D::beginScene();
        gWeather->render();
        CMini3D::endScene();
    }
    stopRain();
    closeOpenGLBackEnd();
}
// Wall time is measured because the main thread's CPU time would leave out drawing work done on
// other threads.
BENCHMARK(BM_WeatherRender)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Every drop in front of the camera as a fixed-size quad, sent a batch at a time.
void BM_WeatherRenderPlain(benchmark::State& state) {
    if (!openRain(state)) {
        return;
    }
    std::vector<CVector> drops(gWeather->drops, gWeather->drops + kWeatherDrops);
    std::vector<SVertexD3DL> batch(kBatch * 4);
    std::vector<uint16_t> indices;
    for (int32_t q = 0; q < kBatch; ++q) {
        // Two triangles share the corners 0 and 2 of each quad, so quad 2 gets 8, 9, 10, 8, 10,
        // 11. The largest index is 399, and one list serves all batches since each is refilled
        // from vertex 0.
        for (const int32_t v : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(static_cast<uint16_t>(q * 4 + v));
        }
    }
    const CVector centre = CMini3D::cameraPosition;
    for (auto _ : state) {
        CMini3D::beginScene();
        int32_t quads = 0;
        for (const CVector& p : drops) {
            if (p.z - centre.z < 1.0f) {
                continue;
            }
            const float xs[4] = {-0.04f, 0.04f, 0.04f, -0.04f};
            const float ys[4] = {0.5f, 0.5f, -0.5f, -0.5f};
            for (int32_t k = 0; k < 4; ++k) {
                batch[quads * 4 + k] = SVertexD3DL{p.x + xs[k], p.y + ys[k], p.z, 0, 0xFF8080AAu, 0, 0.0f, 0.0f};
            }
            // quads is both the write position and the fill count, so it returns to 0 after a full
            // batch. With 250 visible drops the loop sends 100 and 100, and the call after it
            // sends the last 50.
            if (++quads == kBatch) {
                CMini3D::polyList(batch.data(), quads * 4, indices.data(), quads * 2);
                quads = 0;
            }
        }
        if (quads > 0) {
            CMini3D::polyList(batch.data(), quads * 4, indices.data(), quads * 2);
        }
        CMini3D::endScene();
    }
    stopRain();
    closeOpenGLBackEnd();
}
BENCHMARK(BM_WeatherRenderPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
