// World queries on a generated 300-room level, each beside the plain way it replaces.
#include "core/actors/actor.h"
#include "core/world/collision.h"
#include "core/world/portal.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// World queries on a generated 300-room level, each beside the plain way it replaces.

namespace {

// Times room lookup, segment collision, actor linking and the unpacking of collision parts on one
// generated level. The benchmarks come in pairs fed with the same input, since samplePoints starts
// from a fixed seed each time. The level sits in the global gPortalSet, so ensureLevel has to run
// before samplePoints, which reads the level's bounds. What a benchmark changes in shared state,
// such as gBspRoot or the links of a local actor, it puts back before it ends.
constexpr int32_t kRooms = 300;

levelwriter::SGridOptions gridOptions() {
    levelwriter::SGridOptions options;
    options.rooms = kRooms;
    // Supplies the large collision part that the unpack benchmarks decode.
    options.bigPartTriangles = 2000;
    return options;
}

// Loads the level once into gPortalSet.
void ensureLevel() {
    // A function-local static is initialised on the first call alone, so later calls cost no more
    // than a check.
    static const bool loaded = [] {
        const std::string bytes = levelwriter::levelBinary(levelwriter::generateGridLevel(gridOptions()));
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        gPortalSet.loadBinary(&in);
        return true;
    }();
    (void)loaded;
}

// Points spread over the level, inside and between rooms.
std::vector<CVector> samplePoints(const size_t count) {
    std::vector<CVector> points(count);
    const CBoundingBox3D& b = gPortalSet.bounds;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The 24 bits left after the shift fit a float exactly, so the result lies in 0 to 1 with
        // 1 itself excluded.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (CVector& p : points) {
        // x and z span the whole level, while y stays between 1 and 31 whatever the bounds say.
        p.set(b.min.x + (b.max.x - b.min.x) * next(), 1.0f + 30.0f * next(), b.min.z + (b.max.z - b.min.z) * next());
    }
    return points;
}

void BM_FindRoomBsp(benchmark::State& state) {
    ensureLevel();
    const std::vector<CVector> points = samplePoints(1024);
    for (auto _ : state) {
        for (const CVector& p : points) {
            benchmark::DoNotOptimize(gPortalSet.findRoom(p));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_FindRoomBsp);

void BM_FindRoomLinearScan(benchmark::State& state) {
    ensureLevel();
    const std::vector<CVector> points = samplePoints(1024);
    for (auto _ : state) {
        for (const CVector& p : points) {
            // Stays -1 for a point between rooms, which is the dearest case here, as it tests
            // every box.
            int32_t found = -1;
            for (int32_t r = 0; r < gPortalSet.roomCount; ++r) {
                // An outcode of 0 means the point lies beyond none of the box's faces. The first
                // such room in index order wins.
                if (gPortalSet.rooms[r]->box.outcode(p) == 0) {
                    found = r;
                    break;
                }
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_FindRoomLinearScan);

// Downward segments over the level: through the tree, and over every room as without one.
void runSegments(benchmark::State& state, const bool tree) {
    ensureLevel();
    const std::vector<CVector> points = samplePoints(256);
    // Kept so that the run without the tree can put it back.
    const int32_t root = gBspRoot;
    for (auto _ : state) {
        if (!tree) {
            // A root of -1 stands for no tree and makes collide go over every room.
            gBspRoot = -1;
        }
        for (const CVector& p : points) {
            CCollisionInfo query;
            query.ignoreAllActors();
            // The drop of 40 is more than the greatest start height of 31, so each segment ends
            // below y = 0: from 31 it reaches -9.
            query.setSegment(p, p + CVector{3.0f, -40.0f, 2.0f});
            benchmark::DoNotOptimize(gPortalSet.collide(query));
        }
        // Restored within the same iteration, so the tree is back when the loop ends and later
        // benchmarks find it.
        gBspRoot = root;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void BM_CollideSegmentBsp(benchmark::State& state) {
    runSegments(state, true);
}
BENCHMARK(BM_CollideSegmentBsp);

void BM_CollideSegmentEveryRoom(benchmark::State& state) {
    runSegments(state, false);
}
BENCHMARK(BM_CollideSegmentEveryRoom);

// An actor walking across the level, relinked at each step, beside locating its centre alone.
void BM_LinkMovingActor(benchmark::State& state) {
    ensureLevel();
    const std::vector<CVector> points = samplePoints(1024);
    CBraskActor actor;
    for (auto _ : state) {
        for (const CVector& p : points) {
            actor.position = p;
            // The bounds follow from the position, so they are brought up to date before linking.
            // The points are random, which makes each step a jump across the level.
            actor.updateBounds();
            gPortalSet.linkActor(&actor);
        }
    }
    // The actor is a local variable, so it must leave the world's lists before it is destroyed;
    // otherwise they would point at a dead object.
    actor.unlinkFromWorld();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_LinkMovingActor);

void BM_FindRoomOfActorCentre(benchmark::State& state) {
    ensureLevel();
    const std::vector<CVector> points = samplePoints(1024);
    CBraskActor actor;
    for (auto _ : state) {
        for (const CVector& p : points) {
            actor.position = p;
            // Repeats the move and bounds work of the linking benchmark, so the difference between
            // the two is the price of linking over a bare lookup.
            actor.updateBounds();
            benchmark::DoNotOptimize(gPortalSet.findRoom(actor.worldCenter));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_FindRoomOfActorCentre);

// Unpacking a 2000-triangle part: decoded every time, and found in the cache.
void BM_UnpackCold(benchmark::State& state) {
    ensureLevel();
    CRoom& room = *gPortalSet.rooms[0];
    CRoom::CCollisionPart& part = room.collisionParts[2];
    for (auto _ : state) {
        // Without its cached faces the part has to be decoded again by the next unpack.
        part.cachedFaces = nullptr;
        part.unpack(room.origin);
        benchmark::DoNotOptimize(part.cachedFaces);
    }
    // Items are triangles here, not calls.
    state.SetItemsProcessed(state.iterations() * part.triangleCount);
}
BENCHMARK(BM_UnpackCold);

void BM_UnpackCached(benchmark::State& state) {
    ensureLevel();
    CRoom& room = *gPortalSet.rooms[0];
    CRoom::CCollisionPart& part = room.collisionParts[2];
    // Fills the cache before timing starts, so the loop measures hits only.
    part.unpack(room.origin);
    for (auto _ : state) {
        part.unpack(room.origin);
        benchmark::DoNotOptimize(part.cachedFaces);
    }
    state.SetItemsProcessed(state.iterations() * part.triangleCount);
}
BENCHMARK(BM_UnpackCached);

}  // namespace
