// The collision query rejects and swept contacts beside plain box overlaps and brute force.
#include "core/world/setcolid.h"
#include "tests/common/sweepReference.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// The cheap rejects of every query kind beside a plain box overlap, and the swept contacts
// beside the brute-force first contact they replace.

namespace {

// Times the reject tests of CCollisionInfo for each kind of shape, and its swept contact solvers
// beside a numeric search from sweepReference. Fixed seeds give a solver and its brute-force twin
// the same 256 cases, and the reject benchmarks the same 1024 boxes. The reject benchmarks build
// their query once through queryOfKind, before timing. The solver benchmarks build one per case
// inside the loop, so that set-up is part of their time.
float nextUnit(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}

// Each coordinate falls between -range and range. Separate statements fix the order in which x, y
// and z draw from the seed.
CVector nextPoint(uint32_t& seed, const float range) {
    const float x = (nextUnit(seed) * 2.0f - 1.0f) * range;
    const float y = (nextUnit(seed) * 2.0f - 1.0f) * range;
    const float z = (nextUnit(seed) * 2.0f - 1.0f) * range;
    return CVector{x, y, z};
}

std::vector<CBoundingBox3D> sampleBoxes() {
    std::vector<CBoundingBox3D> boxes(1024);
    uint32_t seed = 77;
    for (CBoundingBox3D& box : boxes) {
        box.min = nextPoint(seed, 40.0f);
        // Sides run from 1 to just under 9, so no box is empty or turned inside out.
        box.max = box.min + CVector{1.0f + 8.0f * nextUnit(seed), 1.0f + 8.0f * nextUnit(seed), 1.0f + 8.0f * nextUnit(seed)};
    }
    return boxes;
}

// Builds one sample query for a shape kind. The kinds share a start point and reach across the
// region where sampleBoxes puts its boxes, so a run meets both near and far boxes.
CCollisionInfo queryOfKind(const int32_t kind) {
    CCollisionInfo query;
    const CVector start{-20.0f, 3.0f, -15.0f};
    switch (kind) {
        case kShapeSegment:
            query.setSegment(start, CVector{25.0f, -4.0f, 20.0f});
            break;
        case kShapeSphere:
            query.setSphere(start, 6.0f);
            break;
        case kShapeFaceList:
            // The motion is a field and not an argument of setBodyShape, so it is filled in first,
            // in case the call reads it.
            query.faceMotion = CVector{30.0f, -2.0f, 25.0f};
            query.setBodyShape(start, 1.0f, 6.0f, 2.0f, 0.5f);
            break;
        case kShapeMovingSphere:
            query.setMovingSphere(start, 1.0f, CVector{40.0f, -5.0f, 30.0f});
            break;
        case kShapeArc:
            query.setArc(start, CVector{15.0f, 20.0f, 12.0f}, CVector{0.0f, -9.8f, 0.0f}, 3.0f);
            break;
        case kShapeCapsule:
            query.setMovingCapsule(start, start + CVector{0.0f, 5.0f, 0.0f}, 0.8f, CVector{40.0f, -5.0f, 30.0f});
            break;
        default:
            // Takes any kind without a case above; kShapeStaticFaceList, the end of the
            // benchmarked range, is one of them.
            query.setTriangle(start, start + CVector{10.0f, 0.0f, 0.0f}, start + CVector{0.0f, 0.0f, 10.0f});
            break;
    }
    return query;
}

void BM_RejectBox(benchmark::State& state) {
    const CCollisionInfo query = queryOfKind(static_cast<int32_t>(state.range(0)));
    const std::vector<CBoundingBox3D> boxes = sampleBoxes();
    for (auto _ : state) {
        for (const CBoundingBox3D& box : boxes) {
            benchmark::DoNotOptimize(query.rejectBox(box));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes.size()));
}
// DenseRange includes both ends and steps by 1, so each kind from first to last gets its own run,
// with the kind as state.range(0).
BENCHMARK(BM_RejectBox)->DenseRange(kShapeSegment, kShapeStaticFaceList)->ArgName("kind");

void BM_RejectSphere(benchmark::State& state) {
    const CCollisionInfo query = queryOfKind(static_cast<int32_t>(state.range(0)));
    const std::vector<CBoundingBox3D> boxes = sampleBoxes();
    for (auto _ : state) {
        for (const CBoundingBox3D& box : boxes) {
            // The boxes' corners serve as sphere centres, which saves a second set of samples.
            benchmark::DoNotOptimize(query.rejectSphere(box.min, 3.0f));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes.size()));
}
BENCHMARK(BM_RejectSphere)->DenseRange(kShapeSegment, kShapeStaticFaceList)->ArgName("kind");

// What every reject is measured against: the overlap of the query's bounds with the box.
void BM_PlainBoxOverlap(benchmark::State& state) {
    // Only the bounds of the query are read, and these are a box for any kind, so a single kind
    // serves as the yardstick.
    const CCollisionInfo query = queryOfKind(kShapeMovingSphere);
    const std::vector<CBoundingBox3D> boxes = sampleBoxes();
    for (auto _ : state) {
        for (const CBoundingBox3D& box : boxes) {
            benchmark::DoNotOptimize(query.bounds.overlaps(box));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes.size()));
}
BENCHMARK(BM_PlainBoxOverlap);

// One sweep problem. a is the centre of the moving sphere, or with b the axis of the moving
// capsule; motion is the whole displacement, covered as t goes from 0 to 1. p is the point to hit,
// or with q the segment.
struct SSweepCase {
    CVector a;
    CVector b;
    CVector motion;
    CVector p;
    CVector q;
};

std::vector<SSweepCase> sweepCases() {
    std::vector<SSweepCase> cases(256);
    uint32_t seed = 4212;
    for (SSweepCase& c : cases) {
        c.a = nextPoint(seed, 3.0f);
        // b is drawn relative to a, at most 2 away on each axis, which keeps the capsules short.
        c.b = c.a + nextPoint(seed, 2.0f);
        c.motion = nextPoint(seed, 6.0f);
        c.p = nextPoint(seed, 3.0f);
        c.q = nextPoint(seed, 3.0f);
    }
    return cases;
}

// Widens to the reference's own vector type, whose arithmetic mixes with double, before any
// difference is taken.
sweepref::D3 toD3(const CVector& v) {
    return sweepref::D3{v.x, v.y, v.z};
}

void BM_SweepSpherePoint(benchmark::State& state) {
    const std::vector<SSweepCase> cases = sweepCases();
    for (auto _ : state) {
        for (const SSweepCase& c : cases) {
            CCollisionInfo query;
            query.setMovingSphere(c.a, 0.5f, c.motion);
            benchmark::DoNotOptimize(query.sweepSpherePoint(c.p, 0.0f));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cases.size()));
}
BENCHMARK(BM_SweepSpherePoint);

void BM_SweepSpherePointBruteForce(benchmark::State& state) {
    const std::vector<SSweepCase> cases = sweepCases();
    for (auto _ : state) {
        for (const SSweepCase& c : cases) {
            // Distance from the sphere's surface to the point at time t: centres 2 apart give 2 -
            // 0.5 = 1.5. It reaches 0 at contact and is negative inside.
            const auto gap = [&](const double t) {
                return sweepref::length(toD3(c.a) + toD3(c.motion) * t - toD3(c.p)) - 0.5;
            };
            // Searches up to t = 1, the end of the motion.
            benchmark::DoNotOptimize(sweepref::firstContact(gap, 1.0, 1000));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cases.size()));
}
BENCHMARK(BM_SweepSpherePointBruteForce);

void BM_SweepCapsuleSegment(benchmark::State& state) {
    const std::vector<SSweepCase> cases = sweepCases();
    for (auto _ : state) {
        for (const SSweepCase& c : cases) {
            CCollisionInfo query;
            query.setMovingCapsule(c.a, c.b, 0.5f, c.motion);
            benchmark::DoNotOptimize(query.sweepCapsuleSegment(c.p, c.q, 0.0f));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cases.size()));
}
BENCHMARK(BM_SweepCapsuleSegment);

void BM_SweepCapsuleSegmentBruteForce(benchmark::State& state) {
    const std::vector<SSweepCase> cases = sweepCases();
    for (auto _ : state) {
        for (const SSweepCase& c : cases) {
            // The capsule only translates, so its axis d is the same at every t and can be
            // computed outside the lambda.
            const sweepref::D3 d = toD3(c.b) - toD3(c.a);
            // Runs from q to p, so s = 0 is q and s = 1 is p.
            const sweepref::D3 e = toD3(c.p) - toD3(c.q);
            const auto gap = [&](const double t) {
                double u = 0.0;
                double s = 0.0;
                const sweepref::D3 moved = toD3(c.a) + toD3(c.motion) * t;
                if (!sweepref::lineLineClosest(moved, d, toD3(c.q), e, &u, &s)) {
                    // Without a closest pair there is no distance to give, and a huge gap keeps
                    // this t from counting as a contact.
                    return 1e300;
                }
                // Gap between the closest points on the two lines, less the radius of 0.5. u and s
                // are used as returned, without clamping to 0 to 1.
                return sweepref::length((moved + d * u) - (toD3(c.q) + e * s)) - 0.5;
            };
            benchmark::DoNotOptimize(sweepref::firstContact(gap, 1.0, 1000));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cases.size()));
}
BENCHMARK(BM_SweepCapsuleSegmentBruteForce);

}  // namespace
