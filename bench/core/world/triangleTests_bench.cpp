// The shape tests against one triangle, and segment queries through the set on a 300-room level.
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

// The shape tests against one triangle beside a plain segment-triangle test, and segment queries
// through the set on a 300-room level with the share the box rejects end before any triangle.

namespace {

// Times each kind of shape query against 1024 scattered triangles, a hand-written segment test on
// the same triangles, and a million segments sent through gSet->collide() on a generated level.
// All inputs come from this linear congruential generator with fixed seeds, so runs repeat
// exactly; it drops the low 8 bits and divides the other 24 by 2^24, giving values from 0 up to
// but not including 1. Tests may alter a query, so the loops work on copies of an untouched one.
// The level benchmark has to call ensureLevel() first, because its segments and its box count both
// read gPortalSet.
float nextUnit(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}

// Maps each draw from [0, 1) to [-range, range); with a range of 3, a draw of 0.25 gives -1.5. The
// three draws are separate statements to fix their order, as the order of evaluating function
// arguments is not specified.
CVector nextPoint(uint32_t& seed, const float range) {
    const float x = (nextUnit(seed) * 2.0f - 1.0f) * range;
    const float y = (nextUnit(seed) * 2.0f - 1.0f) * range;
    const float z = (nextUnit(seed) * 2.0f - 1.0f) * range;
    return CVector{x, y, z};
}

void setCorner(float* corner, const CVector& p) {
    corner[0] = p.x;
    corner[1] = p.y;
    corner[2] = p.z;
}

// Triangles scattered about the origin, where every query passes.
std::vector<SCollisionTriangle> sampleTriangles() {
    std::vector<SCollisionTriangle> triangles(1024);
    uint32_t seed = 36;
    for (SCollisionTriangle& t : triangles) {
        // Centres lie within 3 of the origin on each axis and corners within 2 of their centre, so
        // no coordinate goes beyond 5. The normal is computed last because it needs all three
        // corners.
        const CVector centre = nextPoint(seed, 3.0f);
        setCorner(t.a, centre + nextPoint(seed, 2.0f));
        setCorner(t.b, centre + nextPoint(seed, 2.0f));
        setCorner(t.c, centre + nextPoint(seed, 2.0f));
        computeTriangleNormal(t);
    }
    return triangles;
}

// One query of each kind passing through the origin's neighbourhood.
CCollisionInfo queryOfKind(const int32_t kind) {
    CCollisionInfo query;
    // start + motion is (6, -5, 4), the mirror image of start, so the path crosses the origin
    // exactly halfway.
    const CVector start{-6.0f, 5.0f, -4.0f};
    const CVector motion{12.0f, -10.0f, 8.0f};
    switch (kind) {
        case kShapeSegment:
            query.setSegment(start, start + motion);
            break;
        case kShapeSphere:
            query.setSphere(CVector{0.5f, 0.0f, 0.5f}, 2.0f);
            break;
        case kShapeFaceList:
            // setBodyShape() has no motion argument, so this kind gets its motion through the
            // field.
            query.faceMotion = motion;
            query.setBodyShape(start, 0.5f, 2.0f, 0.5f, 0.3f);
            break;
        case kShapeMovingSphere:
            query.setMovingSphere(start, 0.5f, motion);
            break;
        case kShapeArc:
            query.setArc(start, CVector{6.0f, 2.0f, 4.0f}, CVector{0.0f, -9.8f, 0.0f}, 2.0f);
            break;
        case kShapeCapsule:
            query.setMovingCapsule(start, start + CVector{0.0f, 1.5f, 0.0f}, 0.4f, motion);
            break;
        // kShapeStaticFaceList, the last kind the benchmark asks for, has no case of its own and
        // ends up here with a single triangle.
        default:
            query.setTriangle(CVector{-1.0f, -1.0f, 0.0f}, CVector{1.0f, 1.0f, 0.5f}, CVector{0.0f, 1.0f, -1.0f});
            break;
    }
    return query;
}

// Each shape test on one triangle; the query is restored after a hit so that every test starts
// from the same fraction.
void BM_ShapeTestOneTriangle(benchmark::State& state) {
    const int32_t kind = static_cast<int32_t>(state.range(0));
    const std::vector<SCollisionTriangle> triangles = sampleTriangles();
    const CCollisionInfo base = queryOfKind(kind);
    CCollisionInfo query = base;
    int64_t hits = 0;
    for (auto _ : state) {
        for (const SCollisionTriangle& t : triangles) {
            if (query.testShapeTriangle(t)) {
                ++hits;
                // Copying only after a hit means that kinds with a larger hit share also carry
                // more copying in their time.
                query = base;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(triangles.size()));
    // hits adds up over all iterations, so it is divided by iterations times triangles, not by the
    // triangles alone.
    state.counters["hit share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations() * static_cast<int64_t>(triangles.size()));
}
// One run for each integer from the first constant to the last, both included; the value reaches
// the benchmark as state.range(0).
BENCHMARK(BM_ShapeTestOneTriangle)->DenseRange(kShapeSegment, kShapeStaticFaceList);

// The plain segment-triangle test: edge vectors, one determinant, barycentric limits.
bool plainSegmentTriangle(const CVector& s, const CVector& d, const SCollisionTriangle& t, float& at) {
    const CVector a{t.a[0], t.a[1], t.a[2]};
    const CVector e1 = CVector{t.b[0], t.b[1], t.b[2]} - a;
    const CVector e2 = CVector{t.c[0], t.c[1], t.c[2]} - a;
    const CVector p{d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x};
    const float det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
    // A zero determinant means the segment runs parallel to the triangle's plane or the triangle
    // has no area; leaving here avoids dividing by zero. Either sign is accepted, so both faces
    // can be hit.
    if (det == 0.0f) {
        return false;
    }
    const float inverse = 1.0f / det;
    const CVector w = s - a;
    const float u = (w.x * p.x + w.y * p.y + w.z * p.z) * inverse;
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const CVector q{w.y * e1.z - w.z * e1.y, w.z * e1.x - w.x * e1.z, w.x * e1.y - w.y * e1.x};
    const float v = (d.x * q.x + d.y * q.y + d.z * q.z) * inverse;
    // u and v are the weights of b and c, and 1 - u - v is the weight of a, so a sum above 1 lies
    // past the edge from b to c.
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    const float tt = (e2.x * q.x + e2.y * q.y + e2.z * q.z) * inverse;
    if (tt < 0.0f || tt > at) {
        return false;
    }
    at = tt;
    return true;
}

void BM_PlainSegmentTriangle(benchmark::State& state) {
    const std::vector<SCollisionTriangle> triangles = sampleTriangles();
    const CCollisionInfo base = queryOfKind(kShapeSegment);
    for (auto _ : state) {
        for (const SCollisionTriangle& t : triangles) {
            // The limit goes back to 1, the segment's end, for every triangle, so an earlier hit
            // never shortens a later test.
            float at = 1.0f;
            benchmark::DoNotOptimize(plainSegmentTriangle(base.segStart, base.segDelta, t, at));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(triangles.size()));
}
BENCHMARK(BM_PlainSegmentTriangle);

// ---------------------------------------------------------------------------------------------
// Segments through the set on a generated 300-room level.

void ensureLevel() {
    // The static initializer runs once, so repeated entries reuse the level already in gPortalSet.
    static const bool loaded = [] {
        levelwriter::SGridOptions options;
        options.rooms = 300;
        options.bigPartTriangles = 2000;
        const std::string bytes = levelwriter::levelBinary(levelwriter::generateGridLevel(options));
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        gPortalSet.loadBinary(&in);
        return true;
    }();
    (void)loaded;
}

// Short movement and sight segments anywhere in the level.
std::vector<CCollisionInfo> levelSegments(const size_t count) {
    std::vector<CCollisionInfo> queries(count);
    const CBoundingBox3D& b = gPortalSet.bounds;
    uint32_t seed = 300;
    for (CCollisionInfo& query : queries) {
        // Starts cover the level's full x and z extent at heights from 0.5 to 31.5. Braced
        // initializers are evaluated left to right, so the order of the draws is fixed.
        const CVector start{b.min.x + (b.max.x - b.min.x) * nextUnit(seed), 0.5f + 31.0f * nextUnit(seed),
                            b.min.z + (b.max.z - b.min.z) * nextUnit(seed)};
        query.setSegment(start, start + nextPoint(seed, 8.0f));
        query.ignoreAllActors();
    }
    return queries;
}

// Whether some room and one of its collision parts admit the query: else the walk ends without
// testing a triangle.
bool reachesTriangles(const CCollisionInfo& query) {
    for (int32_t r = 0; r < gPortalSet.roomCount; ++r) {
        const CRoom& room = *gPortalSet.rooms[r];
        if (query.rejectBox(room.box)) {
            continue;
        }
        for (int32_t i = 0; i < room.collisionPartCount; ++i) {
            if (!query.rejectBox(room.collisionParts[i].box)) {
                return true;
            }
        }
    }
    return false;
}

void BM_SetCollideMillionSegments(benchmark::State& state) {
    ensureLevel();
    const std::vector<CCollisionInfo> queries = levelSegments(1000000);
    int64_t rejected = 0;
    // Counted before the timed loop, so this walk adds nothing to the measured time.
    for (const CCollisionInfo& query : queries) {
        rejected += reachesTriangles(query) ? 0 : 1;
    }
    int64_t hits = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the share below covers one pass; its divisor of 1e6 has to
        // match the number of queries.
        hits = 0;
        for (const CCollisionInfo& base : queries) {
            CCollisionInfo query = base;
            hits += gSet->collide(query) ? 1 : 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
    state.counters["rejected before any triangle"] = static_cast<double>(rejected) / 1e6;
    state.counters["hit share"] = static_cast<double>(hits) / 1e6;
}
// One iteration is the whole million queries, so the time reported is for all of them together.
BENCHMARK(BM_SetCollideMillionSegments)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
