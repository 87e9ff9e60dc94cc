// A world frame through the OpenGL back end beside the plain room pass, and cached actor lighting.
#include "BenchOpenGL.h"
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A world frame of a generated 16-room level through the OpenGL back end beside the plain room
// pass over the same visible rooms; and the lighting of 500 static actors through the light cache
// beside a fresh light search for each.

namespace {

// Four benchmarks run on one generated 16-room level held in the global gPortalSet. Two open the
// OpenGL back end and time whole frames: one goes through gSet->render(), the other copies the
// same camera into CMini3D and draws the visible rooms directly. The other two open no back end
// and light 500 motionless props, one through setupActorLighting() and one with a findLightsNear()
// search for each prop. Because the level and the set are shared globals, a benchmark loads the
// level before its loop and frees it afterwards.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kActors = 500;

// A 4 x 4 grid without textures, every room seeing all its neighbours' neighbours, with a light
// per room reaching the rooms around it.
void loadBenchLevel() {
    // The level is generated once, on the first call. Later calls only parse the stored bytes
    // again, which matters because the library may enter a benchmark function several times while
    // it settles the iteration count.
    static const std::string bytes = [] {
        levelwriter::SGridOptions options;
        options.rooms = 16;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
        for (modelwriter::SMaterialDesc& material : level.materials) {
            material.baseTexture.clear();
        }
        for (levelwriter::SLightDesc& light : level.lights) {
            light.range = 200.0f;
            light.rooms.clear();
            // The generator's own room list is replaced by one naming all 16 rooms. The bound has
            // to follow options.rooms, since r is stored as a room index.
            for (int32_t r = 0; r < 16; ++r) {
                light.rooms.push_back({r, 1});
            }
        }
        return levelwriter::levelBinary(level);
    }();
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gPortalSet.loadBinary(&in);
}

void aimCamera() {
    gSet->setViewRect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    // The middle angle is a quarter of pi, or 45 degrees. Both frame benchmarks aim through here,
    // so they look from the same place.
    gSet->setCamera(CVector{8.0f, 16.0f, 8.0f}, CMatrix().setAngles(CVector{0.0f, 0.785398f, 0.0f}), 18.0f, nullptr);
}

void BM_WorldFrame(benchmark::State& state) {
    if (!openOpenGLBackEnd(kWidth, kHeight)) {
        closeOpenGLBackEnd();
        // SkipWithError() only marks the run and does not leave the function, so the return is
        // needed to keep the rest from running without a back end.
        state.SkipWithError("no OpenGL back end");
        return;
    }
    initTextureCache(64);
    initScratchMemory();
    loadBenchLevel();
    addWhiteBenchTexture("BBWHITE.RAW");
    aimCamera();
    for (auto _ : state) {
        gSet->render();
        CMini3D::endScene();
        CMini3D::present();
    }
    // The counters are read before free() and show what the last frame left behind.
    state.counters["rooms"] = static_cast<double>(gPortalSet.visibleRoomCount);
    state.counters["parts"] = static_cast<double>(gPortalSet.statPartsDrawn);
    gPortalSet.free();
    freeScratchMemory();
    killTextureCache();
    closeOpenGLBackEnd();
}
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VisibleRoomsPlain(benchmark::State& state) {
    if (!openOpenGLBackEnd(kWidth, kHeight)) {
        closeOpenGLBackEnd();
        state.SkipWithError("no OpenGL back end");
        return;
    }
    initTextureCache(64);
    loadBenchLevel();
    addWhiteBenchTexture("BBWHITE.RAW");
    aimCamera();
    // This loop bypasses gSet->render(), so the view that aimCamera() stored in the set is handed
    // to CMini3D by hand.
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    CMini3D::setCameraPosition(gSet->cameraPosition);
    CMini3D::setZoom(gSet->zoom);
    CMini3D::setCameraMatrix(gSet->cameraOrientation);
    // The viewpoint is set once, outside the timed loop, which works because the camera never
    // moves.
    gPortalSet.setViewpoint(nullptr);
    for (auto _ : state) {
        CMini3D::beginScene();
        gPortalSet.renderVisibleRooms();
        CMini3D::endScene();
        CMini3D::present();
    }
    state.counters["rooms"] = static_cast<double>(gPortalSet.visibleRoomCount);
    gPortalSet.free();
    killTextureCache();
    closeOpenGLBackEnd();
}
BENCHMARK(BM_VisibleRoomsPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

// A prop of no class the lighting singles out.
class BenchProp : public CBraskActor {
public:
    static SActorType actorType;
    const SActorType* getActorType() const override { return &actorType; }
};
SActorType BenchProp::actorType{};

std::vector<std::unique_ptr<CBraskActor>> staticActors() {
    std::vector<std::unique_ptr<CBraskActor>> actors;
    for (int32_t i = 0; i < kActors; ++i) {
        auto actor = std::make_unique<BenchProp>();
        // The props fill slanting rows: x wraps at 256 while z gains one every second prop. Prop
        // 300 stands at x 44, z 150, and the last, 499, at x 243, z 249.
        actor->position = CVector{static_cast<float>(i % 256), 8.0f, static_cast<float>(i / 2)};
        actor->worldCenter = actor->position;
        actor->boundRadius = 2.0f;
        // The room lookup needs the level, so loadBenchLevel() has to run before the props are
        // made.
        actor->room = gPortalSet.findRoom(actor->position);
        actors.push_back(std::move(actor));
    }
    return actors;
}

void BM_ActorLightingCached(benchmark::State& state) {
    loadBenchLevel();
    // The reset and the zeroed cursor give repeated runs the same starting point.
    gSet->reset();
    gLightCacheCursor = 0;
    const auto actors = staticActors();
    for (auto _ : state) {
        // The props stay put, so from the second pass on the set gets the same requests in the
        // same order.
        for (const auto& actor : actors) {
            gSet->setupActorLighting(actor.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kActors);
    gSet->reset();
    gPortalSet.free();
}
BENCHMARK(BM_ActorLightingCached);

void BM_FindLightsNearEach(benchmark::State& state) {
    loadBenchLevel();
    const auto actors = staticActors();
    SLightCacheEntry record{};
    for (auto _ : state) {
        for (const auto& actor : actors) {
            gSet->findLightsNear(record, actor->worldCenter, actor->boundRadius, actor->room);
            // One local record is overwritten by each search; this keeps the compiler from
            // dropping the result as unused.
            benchmark::DoNotOptimize(record.lightCount);
        }
    }
    state.SetItemsProcessed(state.iterations() * kActors);
    gPortalSet.free();
}
BENCHMARK(BM_FindLightsNearEach);

}  // namespace
