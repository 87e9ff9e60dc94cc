// The gore's update and drawing of full particle pools beside plain loops over the same points.
#include "BenchOpenGL.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"

#include <benchmark/benchmark.h>

#include <vector>

// The gore's frame update with all three particle pools full beside a plain loop integrating the
// same 420 points; and its drawing of the full pools beside building and sending the same number
// of camera-facing squares from flat arrays. No level is loaded: every arc misses.

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kPoints = kGoreBloodParticles + kGoreMistRing + kGoreLifeForceParticles;
// Long enough that nothing ends or is predicted to hit while measuring.
constexpr float kForever = 1.0e6f;

void fillPools() {
    initTextureCache(64);
    initScratchMemory();
    for (const char* name : {"GUTSTRIP1.TIF", "DUSTSTRIP1.TIF"}) {
        addWhiteBenchTexture(name);
    }
    gGore->init();
    gGore->reset();
    gGame->frameStep = 1.0f / 30.0f;
    gGame->bloodFlag = 1;
    for (int32_t i = 0; i < kGoreBloodParticles; ++i) {
        const CVector at{static_cast<float>(i % 20) - 10.0f, 5.0f, 20.0f + static_cast<float>(i / 20)};
        gGore->spawnBloodParticle(at, nullptr, 1);
        CGore::bloodParticles[i].life = kForever;
        CGore::bloodParticles[i].timeToHit = kForever;
    }
    for (int32_t i = 0; i < kGoreMistRing; ++i) {
        gGore->spawnBloodMist(CVector{static_cast<float>(i) - 10.0f, 0.0f, 25.0f}, 1);
        CGore::bloodMists[i].frame = 8.0f;
    }
    for (int32_t i = 0; i < kGoreLifeForceParticles; ++i) {
        const CVector at{static_cast<float>(i % 20) - 10.0f, -5.0f, 20.0f + static_cast<float>(i / 20)};
        gGore->spawnLifeForce(at, CVector{0.0f, 0.0f, 25.0f}, kForever, 0x000080FFu);
    }
    CGore::bloodParticleTimer = kForever;
    CGore::bloodMistTimer = kForever;
    CGore::lifeForceTimer = kForever;
}

void emptyPools() {
    gGore->reset();
    gGore->free();
    freeScratchMemory();
    killTextureCache();
}

void BM_GoreUpdate(benchmark::State& state) {
    fillPools();
    for (auto _ : state) {
        // Mists end at their sixteenth frame; kept young so that every pool stays full.
        for (int32_t i = 0; i < kGoreMistRing; ++i) {
            CGore::bloodMists[i].frame = 0.0f;
        }
        gGore->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    emptyPools();
}
BENCHMARK(BM_GoreUpdate);

// One integration step of 420 points under gravity.
void BM_GoreUpdatePlain(benchmark::State& state) {
    std::vector<CVector> position(kPoints);
    std::vector<CVector> velocity(kPoints, CVector{1.0f, 8.0f, 0.5f});
    const CVector acceleration{0.0f, -32.0f, 0.0f};
    const float dt = 1.0f / 30.0f;
    for (int32_t i = 0; i < kPoints; ++i) {
        position[i] = CVector{static_cast<float>(i % 20), 5.0f, static_cast<float>(i / 20)};
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < kPoints; ++i) {
            position[i] = position[i] + velocity[i] * dt + acceleration * (0.5f * dt * dt);
            velocity[i] = velocity[i] + acceleration * dt;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GoreUpdatePlain);

bool openGore(benchmark::State& state) {
    if (!openOpenGLBackEnd(kWidth, kHeight)) {
        closeOpenGLBackEnd();
        state.SkipWithError("no OpenGL back end");
        return false;
    }
    fillPools();
    gGore->update();
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setCameraAngles(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setZoom(18.0f);
    return true;
}

void BM_GoreRenderParticles(benchmark::State& state) {
    if (!openGore(state)) {
        return;
    }
    for (auto _ : state) {
        CMini3D::beginScene();
        gGore->renderParticles();
        CMini3D::endScene();
    }
    emptyPools();
    closeOpenGLBackEnd();
}
BENCHMARK(BM_GoreRenderParticles)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same squares (four a droplet, one a mist and a mote) built from flat arrays and sent as
// three lists.
void BM_GoreRenderParticlesPlain(benchmark::State& state) {
    if (!openGore(state)) {
        return;
    }
    const int32_t squares[3] = {kGoreBloodParticles * 4, kGoreMistRing, kGoreLifeForceParticles};
    std::vector<CVector> centres;
    for (int32_t i = 0; i < kGoreBloodParticles * 4 + kGoreMistRing + kGoreLifeForceParticles; ++i) {
        centres.push_back(CVector{static_cast<float>(i % 20) - 10.0f, static_cast<float>(i % 7) - 3.0f,
                                  20.0f + static_cast<float>(i / 100)});
    }
    std::vector<SVertexD3DL> vertices(centres.size() * 4);
    std::vector<uint16_t> indices;
    for (int32_t q = 0; q < kGoreBloodParticles * 4; ++q) {
        for (const int32_t v : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(static_cast<uint16_t>(q * 4 + v));
        }
    }
    for (auto _ : state) {
        CMini3D::beginScene();
        size_t first = 0;
        for (const int32_t count : squares) {
            for (int32_t s = 0; s < count; ++s) {
                const CVector& c = centres[first + static_cast<size_t>(s)];
                const float xs[4] = {-0.125f, 0.125f, 0.125f, -0.125f};
                const float ys[4] = {0.125f, 0.125f, -0.125f, -0.125f};
                for (int32_t k = 0; k < 4; ++k) {
                    vertices[(first + static_cast<size_t>(s)) * 4 + static_cast<size_t>(k)] =
                        SVertexD3DL{c.x + xs[k], c.y + ys[k], c.z, 0, 0xFF100000u, 0, 0.0f, 0.0f};
                }
            }
            CMini3D::polyList(&vertices[first * 4], count * 4, indices.data(), count * 2);
            first += static_cast<size_t>(count);
        }
        CMini3D::endScene();
    }
    emptyPools();
    closeOpenGLBackEnd();
}
BENCHMARK(BM_GoreRenderParticlesPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
