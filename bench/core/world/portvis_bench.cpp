// The visibility pass on a generated 300-room grid, through doorways and from outside every room.
#include "core/world/portal.h"
#include "engine/CMini3D.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <string>

// The visibility pass on a generated 300-room grid: from room 0, whose list runs through the 17
// east doorways of its row, beside a camera outside every room, which box-tests all 300 rooms.

namespace {

// Times the visibility and streaming passes of gPortalSet on a grid level whose room 0 gets a
// visibility list built by hand. Each benchmark loads the level first, and those for visibility
// then place the camera through the global state of CMini3D. The portal set is freed at the end,
// after the room counter has been read from it. The level's bytes are kept in a static, so a
// further load only parses them.
void loadDeepLevel() {
    static const std::string bytes = [] {
        levelwriter::SGridOptions options;
        options.rooms = 300;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
        auto& list = level.rooms[0].visibility;
        list.clear();
        int32_t parent = -1;
        for (int32_t r = 0; r + 1 < 18; ++r) {
            for (size_t d = 0; d < level.doorways.size(); ++d) {
                if (level.doorways[d].roomA == r && level.doorways[d].roomB == r + 1) {
                    // Doorway entries have kind 0 and room entries kind 1, and the last value is
                    // the index of the parent entry. The first doorway is entry 0 with parent -1
                    // and room 1 is entry 1 under it; the next doorway is entry 2, again under
                    // entry 0, and room 2 is entry 3 under entry 2. So doorways chain to doorways,
                    // and each room hangs from its own.
                    list.push_back({0, static_cast<int32_t>(d), parent});
                    parent = static_cast<int32_t>(list.size()) - 1;
                    list.push_back({1, r + 1, parent});
                }
            }
        }
        return levelwriter::levelBinary(level);
    }();
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gPortalSet.loadBinary(&in);
}

void lookEast(const CVector& from) {
    CMini3D::setDepthRange(1.0f, 10000.0f);
    CMini3D::setProjectionScale(1.0f);
    CMini3D::setViewport(0.0f, 0.0f, 640.0f, 480.0f);
    CMini3D::setCameraPosition(from);
    // Half of pi, a quarter turn about the y axis.
    CMini3D::setCameraAngles(CVector{0.0f, 1.5707963f, 0.0f});
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
}

void BM_VisibleRoomsThroughDoorways(benchmark::State& state) {
    loadDeepLevel();
    lookEast(CVector{32.0f, 16.0f, 32.0f});
    for (auto _ : state) {
        gPortalSet.findVisibleRooms(nullptr);
        benchmark::DoNotOptimize(gPortalSet.visibleRoomCount);
    }
    // Holds the count of the last pass, and must be read before free.
    state.counters["rooms"] = static_cast<double>(gPortalSet.visibleRoomCount);
    gPortalSet.free();
}
BENCHMARK(BM_VisibleRoomsThroughDoorways);

void BM_VisibleRoomsOutsideAllRooms(benchmark::State& state) {
    loadDeepLevel();
    lookEast(CVector{-100.0f, -10.0f, 32.0f});
    for (auto _ : state) {
        gPortalSet.findVisibleRooms(nullptr);
        benchmark::DoNotOptimize(gPortalSet.visibleRoomCount);
    }
    state.counters["rooms"] = static_cast<double>(gPortalSet.visibleRoomCount);
    gPortalSet.free();
}
BENCHMARK(BM_VisibleRoomsOutsideAllRooms);

void BM_WantedRoomsForTwoHeroes(benchmark::State& state) {
    loadDeepLevel();
    const CVector heroes[2] = {{32.0f, 16.0f, 32.0f}, {600.0f, 16.0f, 600.0f}};
    for (auto _ : state) {
        gPortalSet.updateStreaming(2, heroes, false);
        benchmark::DoNotOptimize(gPortalSet.wantedRoomCount);
    }
    state.counters["rooms"] = static_cast<double>(gPortalSet.wantedRoomCount);
    gPortalSet.free();
}
BENCHMARK(BM_WantedRoomsForTwoHeroes);

}  // namespace
