#include "BenchOpenGL.h"
#include "core/character.h"
#include "core/game.h"
#include "core/overlay.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "platform/library.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

// A full heads-up display frame (four health bars, five objective icons and the heroine's panels)
// drawn through the display-less back end, beside the same number of plain screen quads sent
// straight to the 3D layer in the same run: items are quads, so the rates compare directly. The
// back end's call record is emptied outside the timing.

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

class BenchCharacter : public CCharacter {};

// The 3D layer on the null back end at 640 x 480, with the display's pictures as white textures.
class BenchScreen {
public:
    BenchScreen() {
        CMini3D::init();
        initTextureCache(64);
        vyxnull::reset();
        plat::library::registerBuiltin(kDefaultRendererDLLPath, vyxnull::lookup);
        std::snprintf(rendererDLLPath, sizeof rendererDLLPath, "%s", kDefaultRendererDLLPath);
        useDirect3D = 1;
        ready = bindRenderer(nullptr) == 1 && setRendererVideoMode(kWidth, kHeight, 32, nullptr) == 1;
        screenWidth = kWidth;
        screenHeight = kHeight;
        for (const STextureRef* ref : {&hud::whiteTexture, &hud::fixedTexture, &hud::visionsTexture,
                                       &hud::objectiveTexture, &hud::faceTexture, &hud::dustTexture,
                                       &hud::compassTexture, &hud::arrowTexture}) {
            addWhiteBenchTexture(ref->name);
        }
        addWhiteBenchTexture("hud_face_queen.tif");
    }
    ~BenchScreen() {
        unbindRenderer();
        plat::library::unregisterBuiltin(kDefaultRendererDLLPath);
        killTextureCache();
        CMini3D::kill();
    }
    BenchScreen(const BenchScreen&) = delete;
    BenchScreen& operator=(const BenchScreen&) = delete;
    bool ready = false;
};

// Four bars (the first actor stands in for the heroine's), all five objectives.
class FullDisplay {
public:
    FullDisplay() {
        gOverlay->resetForMission();
        for (BenchCharacter& actor : actors) {
            gOverlay->addHealthBar(&actor, 0);
            actor.hitPoints = 40.0f;
        }
        for (int32_t i = 0; i < COverlay::kObjectives; ++i) {
            gOverlay->objectiveState[i] = i % 2;
        }
        gOverlay->barFlash[1] = 0.5f;
    }
    ~FullDisplay() { gOverlay->resetForMission(); }
    FullDisplay(const FullDisplay&) = delete;
    FullDisplay& operator=(const FullDisplay&) = delete;
    BenchCharacter actors[COverlay::kMaxBars];
};

int64_t quadsOfOneDraw() {
    vyxnull::clearCalls();
    gOverlay->draw();
    const int64_t quads = static_cast<int64_t>(vyxnull::lists().size());
    vyxnull::clearCalls();
    return quads;
}

void BM_PlainScreenQuads(benchmark::State& state) {
    const BenchScreen screen;
    const FullDisplay display;
    if (!screen.ready) {
        state.SkipWithError("the null back end did not bind");
        return;
    }
    const int64_t quads = quadsOfOneDraw();
    const float depth = CMini3D::next2DDepth();
    SVertexD3DTL vertices[4] = {{10.0f, 10.0f, depth, 1.0f / depth, 0xFFFFFFFFu, 0u, 0.0f, 0.0f},
                                {50.0f, 10.0f, depth, 1.0f / depth, 0xFFFFFFFFu, 0u, 1.0f, 0.0f},
                                {10.0f, 50.0f, depth, 1.0f / depth, 0xFFFFFFFFu, 0u, 0.0f, 1.0f},
                                {50.0f, 50.0f, depth, 1.0f / depth, 0xFFFFFFFFu, 0u, 1.0f, 1.0f}};
    uint16_t indices[6] = {2, 0, 1, 2, 1, 3};
    for (auto _ : state) {
        for (int64_t i = 0; i < quads; ++i) {
            selectTexture(&hud::fixedTexture, 0);
            CMini3D::polyList(vertices, 4, indices, 2);
        }
        state.PauseTiming();
        vyxnull::clearCalls();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * quads);
}

void BM_OverlayDraw(benchmark::State& state) {
    const BenchScreen screen;
    const FullDisplay display;
    if (!screen.ready) {
        state.SkipWithError("the null back end did not bind");
        return;
    }
    const int64_t quads = quadsOfOneDraw();
    for (auto _ : state) {
        gOverlay->draw();
        state.PauseTiming();
        vyxnull::clearCalls();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * quads);
}

BENCHMARK(BM_PlainScreenQuads);
BENCHMARK(BM_OverlayDraw);

}  // namespace
