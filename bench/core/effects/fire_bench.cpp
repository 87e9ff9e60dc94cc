// One frame of the fire pools (debris, chunks, bullets) beside plain points sent as quads.
#include "BenchOpenGL.h"
#include "core/actors/damage.h"
#include "core/effects/bullet.h"
#include "core/effects/chunk.h"
#include "core/effects/debris.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "platform/library.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

// One frame of the fire pools (update and both draw passes) with 600 live debris, 256 chunks and
// 100 bullets on the display-less back end, beside a plain loop that moves as many points and sends
// a camera-facing quad for each in one list, in the same run. The frame step is tiny so that nothing
// ends while measuring. The back end's call record is emptied outside the timing.

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kBullets = 100;
constexpr int32_t kQuads = kMaxDebris + kMaxChunks + kBullets;
constexpr float kStep = 1.0e-6f;
constexpr float kForever = 1.0e6f;

// The 3D layer on the null back end looking along +z, with the pools' textures in memory.
class BenchScene {
public:
    BenchScene() {
        CMini3D::init();
        initTextureCache(64);
        initScratchMemory();
        vyxnull::reset();
        plat::library::registerBuiltin(kDefaultRendererDLLPath, vyxnull::lookup);
        std::snprintf(rendererDLLPath, sizeof rendererDLLPath, "%s", kDefaultRendererDLLPath);
        useDirect3D = 1;
        ready = bindRenderer(nullptr) == 1 && setRendererVideoMode(kWidth, kHeight, 32, nullptr) == 1;
        for (const STextureRef& texture : CFire::debrisTextures) {
            if (texture.name[0] != '\0') {
                addWhiteBenchTexture(texture.name);
            }
        }
        addWhiteBenchTexture(CFire::steamTexture.name);
        // What deselecting a stage selects, after the bullets.
        addWhiteBenchTexture("BBWHITE.RAW");
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setCameraAngles(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setZoom(18.0f);
        savedStep = gGame->frameStep;
        gGame->frameStep = kStep;
    }
    ~BenchScene() {
        gFire->reset();
        gGame->frameStep = savedStep;
        unbindRenderer();
        plat::library::unregisterBuiltin(kDefaultRendererDLLPath);
        freeScratchMemory();
        killTextureCache();
        CMini3D::kill();
    }
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    bool ready = false;
    float savedStep = 0.0f;
};

CVector spot(const int32_t i) {
    return CVector{static_cast<float>(i % 30) - 15.0f, static_cast<float>((i / 30) % 20) - 10.0f,
                   30.0f + static_cast<float>(i % 7)};
}

// Smoke, dust and sparks of long life; any entry the create operation left empty is made live by
// hand, so that every slot costs a frame.
void fillPools(CSimpleModel& part) {
    gFire->reset();
    const int32_t types[] = {0, 22, 23, 11, 12, 16, 13, 8};
    for (int32_t i = 0; i < kMaxDebris; ++i) {
        const CVector at = spot(i);
        const CVector drift{0.1f, 0.2f, 0.0f};
        gFire->createDebris(&at, &drift, types[i % 8], 0.5f, 0, kForever, 0xFFFFFFFFu, 1.0f, 0);
    }
    while (CFire::debrisCount < kMaxDebris) {
        CDebris* const entry = CFire::takeDebris();
        entry->position = spot(CFire::debrisCount);
        entry->velocity = CVector{0.1f, 0.2f, 0.0f};
        entry->acceleration.zero();
        entry->collisionMode = 2;
        entry->moving = true;
        entry->life = kForever;
        entry->fade = kForever;
        entry->size = 0.5f;
        entry->loopFlag = 1;
        entry->debrisType = types[CFire::debrisCount % 8];
        entry->renderKind = entry->debrisType;
    }
    part.boundsMin[0] = part.boundsMin[1] = part.boundsMin[2] = -0.5f;
    part.boundsMax[0] = part.boundsMax[1] = part.boundsMax[2] = 0.5f;
    for (int32_t i = 0; i < kMaxChunks; ++i) {
        gFire->createChunk(spot(i), CVector{0.0f, 0.0f, 0.0f}, &part, CVector{0.0f, 1.0f, 0.0f}, 1.0f, kNoDebris, 0,
                           0xFFFFFFFFu);
    }
    while (CFire::chunkCount < kMaxChunks) {
        CChunk* const chunk = CFire::takeChunk();
        chunk->position = spot(CFire::chunkCount);
        chunk->collisionMode = 2;
        chunk->moving = true;
        chunk->life = kForever;
        chunk->alive = 1;
        chunk->removalTimer = -1.0f;
    }
    for (int32_t i = 0; i < kBullets; ++i) {
        const SDamageInfo hit;
        gFire->createBullet(spot(i), CVector{0.0f, 0.0f, 1.0f}, hit);
        CBullet& bullet = CFire::bullets[i];
        if (bullet.active == 0) {
            bullet.active = 1;
            bullet.position = bullet.start = spot(i);
            bullet.direction = CVector{0.0f, 0.0f, 1.0f};
            bullet.endPoint = spot(i) + CVector{0.0f, 0.0f, 1000.0f};
            bullet.speed = 100.0f;
        }
    }
}

void BM_FireFrame(benchmark::State& state) {
    const BenchScene scene;
    if (!scene.ready) {
        state.SkipWithError("the null back end did not bind");
        return;
    }
    CSimpleModel part;
    fillPools(part);
    for (auto _ : state) {
        gFire->update();
        CFire::renderOpaque();
        CFire::renderTransparent();
        state.PauseTiming();
        vyxnull::clearCalls();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// The same number of points moved one step and sent as camera-facing quads in one list.
void BM_FirePlainQuads(benchmark::State& state) {
    const BenchScene scene;
    if (!scene.ready) {
        state.SkipWithError("the null back end did not bind");
        return;
    }
    std::vector<CVector> position(kQuads);
    std::vector<CVector> velocity(kQuads, CVector{0.1f, 0.2f, 0.0f});
    for (int32_t i = 0; i < kQuads; ++i) {
        position[static_cast<size_t>(i)] = spot(i);
    }
    std::vector<SVertexD3DL> vertices(static_cast<size_t>(kQuads) * 4);
    std::vector<uint16_t> indices;
    for (int32_t q = 0; q < kQuads; ++q) {
        for (const int32_t v : {3, 2, 1, 3, 1, 0}) {
            indices.push_back(static_cast<uint16_t>(q * 4 + v));
        }
    }
    const CVector right{1.0f, 0.0f, 0.0f};
    const CVector up{0.0f, 1.0f, 0.0f};
    for (auto _ : state) {
        const CVector p = right * 0.5f;
        const CVector q = up * 0.5f;
        for (size_t i = 0; i < position.size(); ++i) {
            position[i] = position[i] + velocity[i] * kStep;
            const CVector corners[4] = {position[i] + p + q, position[i] - p + q, position[i] - p - q,
                                        position[i] + p - q};
            for (size_t k = 0; k < 4; ++k) {
                vertices[i * 4 + k] = SVertexD3DL{corners[k].x, corners[k].y, corners[k].z, 0, 0xFFFFFFFFu, 0,
                                                  k == 0 || k == 3 ? 1.0f : 0.0f, k < 2 ? 0.0f : 1.0f};
            }
        }
        selectTexture(&CFire::steamTexture, 0);
        CMini3D::polyList(vertices.data(), kQuads * 4, indices.data(), kQuads * 2);
        state.PauseTiming();
        vyxnull::clearCalls();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

BENCHMARK(BM_FirePlainQuads);
BENCHMARK(BM_FireFrame);

}  // namespace
