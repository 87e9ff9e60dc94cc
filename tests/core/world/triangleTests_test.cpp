// The shape tests against one triangle, for every query kind, beside exact references.
#include "core/world/setcolid.h"
#include "core/world/triangleTests.h"
#include "triangleReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using sweepref::D3;

// Inputs that are not finite must end as a miss that leaves the query as it was, not as a hit with
// a meaningless fraction.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The order of the corners decides which side is the front. The normal follows (p1 - p0) x (p2 -
// p1); for kSmall that is (0, 0, 4) x (4, 0, -4) = (0, 16, 0), so it faces up.
struct Tri {
    CVector p0, p1, p2;
};

// Facing up (+y): a small one and a large one around the origin.
const Tri kSmall{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f}, {4.0f, 0.0f, 0.0f}};
// Its long edge is the line x + z = 10, so the origin is well inside while the point x 20, z 0
// lies beside it.
const Tri kLarge{{-10.0f, 0.0f, -10.0f}, {-10.0f, 0.0f, 20.0f}, {20.0f, 0.0f, -10.0f}};
// This triangle and the next have no area: their edge vectors are parallel or zero, the cross
// product vanishes, and there is no plane to test against.
const Tri kCollinear{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 2.0f}};
const Tri kRepeated{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}};

// Builds the stored form that the helper functions take. The normal is worked out last because it
// comes from the corners just copied.
SCollisionTriangle record(const Tri& t) {
    SCollisionTriangle r{};
    const CVector* corners[3] = {&t.p0, &t.p1, &t.p2};
    float* out[3] = {r.a, r.b, r.c};
    for (int32_t k = 0; k < 3; ++k) {
        out[k][0] = corners[k]->x;
        out[k][1] = corners[k]->y;
        out[k][2] = corners[k]->z;
    }
    computeTriangleNormal(r);
    return r;
}

void expectVector(const CVector& got, const CVector& want, const std::string& what, const float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << what << " x";
    EXPECT_NEAR(got.y, want.y, eps) << what << " y";
    EXPECT_NEAR(got.z, want.z, eps) << what << " z";
}

D3 d3(const CVector& v) {
    return D3{v.x, v.y, v.z};
}

// One expected outcome: a previous fraction (0 keeps the fresh one), the answer and the results.
struct Outcome {
    // As 0 means no earlier hit, a case cannot ask for an earlier fraction of 0 itself.
    float previous = 0.0f;
    bool hit = false;
    // Its meaning depends on the query: the share of the motion for segments and moving shapes,
    // the time since the start for arcs, and distance over radius for a static sphere.
    float fraction = 0.0f;
    CVector normal = {0.0f, 0.0f, 0.0f};
    CVector point = {0.0f, 0.0f, 0.0f};
};

// Runs a prepared query on one triangle and checks the outcome; a miss must leave the query alone.
void check(CCollisionInfo& query, const Tri& tri, const Outcome& want, const std::string& what,
           const bool checkPoint = true) {
    if (want.previous != 0.0f) {
        // Applied after the caller has set the shape, as if a nearer triangle had already been hit
        // at this fraction.
        query.resetResults(want.previous);
    }
    // An arbitrary earlier hit. It has to survive a miss and be replaced by -1 on a hit, which
    // shows whether the query was written to.
    query.hitTriangle = 7;
    const float before = query.fraction;
    const bool hit = query.testTriangle(tri.p0, tri.p1, tri.p2);
    // A failure here returns from this function only, so the caller's loop still runs its
    // remaining cases.
    ASSERT_EQ(hit, want.hit) << what;
    if (!hit) {
        EXPECT_EQ(query.fraction, before) << what;
        EXPECT_EQ(query.hitTriangle, 7) << what << ": a miss keeps the earlier hit";
        return;
    }
    EXPECT_NEAR(query.fraction, want.fraction, 1e-3f) << what;
    EXPECT_EQ(query.hitTriangle, -1) << what << ": the commit clears the earlier hit";
    expectVector(query.hitNormal, want.normal, what + " normal");
    if (checkPoint) {
        expectVector(query.hitPoint, want.point, what + " point");
    }
    // The third corner stands for all three; it shows that the query keeps the corners of the
    // triangle it hit.
    expectVector(query.hitTriangleVerts[2], tri.p2, what + " corners recorded");
}

const CVector kUp{0.0f, 1.0f, 0.0f};

TEST(TriangleTests, Segment) {
    // A segment hits only from the front to the back, and edges and corners belong to the
    // triangle. Falling from y 2 to y -2 crosses the plane at 2 / 4 = 0.5. The crossing must be
    // strictly nearer than the current fraction, so 0.5 against 0.5 is a miss and against 0.501 a
    // hit.
    const struct {
        const char* what;
        Tri tri;
        CVector start, end;
        Outcome want;
    } cases[] = {
        {"down through the front", kSmall, {1, 2, 1}, {1, -2, 1}, {0, true, 0.5f, kUp, {1, 0, 1}}},
        {"up through the back", kSmall, {1, -2, 1}, {1, 2, 1}, {0, false}},
        {"on the plane pointing in", kSmall, {1, 0, 1}, {1, -2, 1}, {0, true, 0.0f, kUp, {1, 0, 1}}},
        {"in the plane", kSmall, {1, 0, 1}, {3, 0, 1}, {0, false}},
        {"leaving through the back", kSmall, {1, 0, 1}, {1, 2, 1}, {0, false}},
        {"starting behind", kSmall, {1, -1, 1}, {1, -3, 1}, {0, false}},
        {"through corner T0 exactly", kSmall, {0, 2, 0}, {0, -2, 0}, {0, true, 0.5f, kUp, {0, 0, 0}}},
        {"through edge T1-T2 exactly", kSmall, {2, 2, 2}, {2, -2, 2}, {0, true, 0.5f, kUp, {2, 0, 2}}},
        {"just beyond edge T1-T2", kSmall, {2.01f, 2, 2.01f}, {2.01f, -2, 2.01f}, {0, false}},
        {"ending above the plane", kSmall, {1, 2, 1}, {1, 1, 1}, {0, false}},
        {"crossing exactly at the current fraction", kSmall, {1, 2, 1}, {1, -2, 1}, {0.5f, false}},
        {"crossing just before the current fraction", kSmall, {1, 2, 1}, {1, -2, 1}, {0.501f, true, 0.5f, kUp, {1, 0, 1}}},
        {"collinear corners", kCollinear, {1, 2, 1}, {1, -2, 1}, {0, false}},
        {"repeated corners", kRepeated, {1, 2, 0}, {1, -2, 0}, {0, false}},
        {"NaN start", kSmall, {kNaN, 2, 1}, {1, -2, 1}, {0, false}},
        {"infinite start", kSmall, {1, kInf, 1}, {1, -2, 1}, {0, false}},
    };
    for (const auto& c : cases) {
        // A new query for each case, so that no fraction or hit carries over from the one before.
        CCollisionInfo query;
        query.setSegment(c.start, c.end);
        check(query, c.tri, c.want, c.what);
    }
}

TEST(TriangleTests, StaticSphere) {
    // The fraction is distance over radius, so 0.5 above the face with radius 1 gives 0.5; radius
    // 0 gives the distance undivided. The side does not matter and the normal stays the triangle's
    // own. Unlike a segment, a sphere at exactly the current fraction replaces the earlier hit.
    // Beyond corner T0 the point is (0, 0, 0.25), whose squared distance from the centre is 1 +
    // 1.5625 = 2.5625.
    const struct {
        const char* what;
        Tri tri;
        CVector centre;
        float radius;
        Outcome want;
    } cases[] = {
        {"above the face", kSmall, {1, 0.5f, 1}, 1.0f, {0, true, 0.5f, kUp, {1, 0, 1}}},
        {"below the face: both sides count", kSmall, {1, -0.5f, 1}, 1.0f, {0, true, 0.5f, kUp, {1, 0, 1}}},
        {"centre in the triangle", kSmall, {1, 0, 1}, 1.0f, {0, true, 0.0f, kUp, {1, 0, 1}}},
        {"radius 0 in the triangle: the plain distance", kSmall, {1, 0, 1}, 0.0f, {0, true, 0.0f, kUp, {1, 0, 1}}},
        {"farther than the radius", kSmall, {1, 2, 1}, 1.0f, {0, false}},
        // Both weights 0.75: the projection (3, 0, 3) is not clamped back to the edge.
        {"beyond edge T1-T2", kSmall, {3, 0.5f, 3}, 1.0f, {0, true, 0.5f, kUp, {3, 0, 3}}},
        // Weights -0.25, -0.25: beta to 0 passes -0.125 to gamma, gamma to 0 passes 0.0625 back.
        {"beyond corner T0", kSmall, {-1, 0, -1}, 2.0f, {0, true, std::sqrt(2.5625f) / 2.0f, kUp, {0, 0, 0.25f}}},
        {"at the current fraction: a tie replaces", kSmall, {1, 0.5f, 1}, 1.0f, {0.5f, true, 0.5f, kUp, {1, 0, 1}}},
        {"beyond the current fraction", kSmall, {1, 0.5f, 1}, 1.0f, {0.49f, false}},
        {"collinear corners", kCollinear, {1, 0, 1}, 1.0f, {0, false}},
        {"repeated corners", kRepeated, {1, 0, 0}, 1.0f, {0, false}},
        {"NaN centre", kSmall, {kNaN, 0, 1}, 1.0f, {0, false}},
        {"infinite centre", kSmall, {kInf, 0.5f, 1}, 1.0f, {0, false}},
    };
    for (const auto& c : cases) {
        CCollisionInfo query;
        query.setSphere(c.centre, c.radius);
        check(query, c.tri, c.want, c.what);
    }
}

TEST(TriangleTests, Arc) {
    // The path is start + velocity * t + accel * t * t / 2. In the first case y = 2 - 4t reaches 0
    // at t = 0.5, when x has drifted by 0.5 * 0.25 = 0.125. In the falling case 0.5 + 2t - 4t * t
    // = 0 gives t = (2 + sqrt(12)) / 8. A linear crossing exactly at the duration is a miss, while
    // a quadratic root equal to it counts.
    const struct {
        const char* what;
        CVector start, velocity, accel;
        float duration;
        Outcome want;
    } cases[] = {
        {"acceleration in the plane: the linear case", {0, 2, 0}, {0, -4, 0}, {1, 0, 0}, 1.0f,
         {0, true, 0.5f, kUp, {0.125f, 0, 0}}},
        {"linear, crossing exactly at the duration", {0, 2, 0}, {0, -4, 0}, {1, 0, 0}, 0.5f, {0, false}},
        {"falling through the face", {0, 0.5f, 0}, {0, 2, 0}, {0, -8, 0}, 2.0f,
         {0, true, (2.0f + std::sqrt(12.0f)) / 8.0f, kUp, {0, 0, 0}}},
        // Rises through the back at 0.268, then falls onto the front at 3.732.
        {"up through the back, down onto the front", {0, -1, 0}, {0, 4, 0}, {0, -2, 0}, 5.0f,
         {0, true, 2.0f + std::sqrt(3.0f), kUp, {0, 0, 0}}},
        {"a root equal to the fraction counts", {0, 1, 0}, {0, 0, 0}, {0, -2, 0}, 1.0f, {0, true, 1.0f, kUp, {0, 0, 0}}},
        {"never coming down far enough", {0, 2, 0}, {0, 1, 0}, {0, -1, 0}, 1.0f, {0, false}},
        {"landing beside the triangle", {20, 1, 0}, {0, 0, 0}, {0, -2, 0}, 2.0f, {0, false}},
        {"NaN velocity", {0, 1, 0}, {kNaN, 0, 0}, {0, -2, 0}, 2.0f, {0, false}},
    };
    for (const auto& c : cases) {
        CCollisionInfo query;
        query.setArc(c.start, c.velocity, c.accel, c.duration);
        check(query, kLarge, c.want, c.what);
        // The triangle lies at y 0, so bounds cut back to the hit must still reach down to it. The
        // exact comparison limits this check to cases whose fraction comes out without any
        // rounding difference.
        if (query.fraction == c.want.fraction && c.want.hit) {
            EXPECT_LE(query.bounds.min.y, 0.0f) << c.what << ": the bounds shrink to the hit";
        }
    }
    // The arc falls straight onto the middle corner of the collinear triangle, so only the missing
    // area can make it a miss.
    CCollisionInfo degenerate;
    degenerate.setArc(CVector{1, 1, 1}, CVector{0, -1, 0}, CVector{0, -1, 0}, 4.0f);
    EXPECT_FALSE(degenerate.testTriangle(kCollinear.p0, kCollinear.p1, kCollinear.p2));
}

TEST(TriangleTests, MovingSphere) {
    // The centre (-3 + 6t, 0.5 - t) is one radius from the edge on the z axis when 37t * t - 37t +
    // 8.25 = 0. The smaller root, about 0.336, is the first touch.
    const float edgeT = (37.0f - std::sqrt(148.0f)) / 74.0f;
    // Measured from corner T2 the centre is at (3 - 6t, 1 - t), and a distance of 1 gives 37t * t
    // - 38t + 9 = 0, whose smaller root is about 0.371.
    const float cornerT = (38.0f - std::sqrt(112.0f)) / 74.0f;
    // A sphere at height 3 with radius 1 has 2 to go, and 2 of 4 is 0.5. A slight overlap at the
    // start still counts as a face contact with a negative fraction: at height 0.95 it is -0.05 /
    // 12. The centre must begin in front and move against the face, and a tie with the current
    // fraction does not replace. On an edge or a corner the normal points from the contact to the
    // centre.
    const struct {
        const char* what;
        Tri tri;
        CVector centre;
        float radius;
        CVector motion;
        Outcome want;
    } cases[] = {
        {"onto the face", kLarge, {0, 3, 0}, 1.0f, {0, -4, 0}, {0, true, 0.5f, kUp, {0, 0, 0}}},
        {"cutting the plane by less than the back-off", kLarge, {0, 0.95f, 0}, 1.0f, {0, -12, 0},
         {0, true, -0.05f / 12.0f, kUp, {0, 0, 0}}},
        {"cutting the plane deeper: only edges and corners", kLarge, {0, 0.5f, 0}, 1.0f, {0, -12, 0}, {0, false}},
        {"centre behind the plane", kSmall, {0.2f, -0.5f, 0.2f}, 1.0f, {0, -1, 0}, {0, false}},
        {"moving away", kLarge, {0, 3, 0}, 1.0f, {0, 4, 0}, {0, false}},
        {"moving along the plane", kLarge, {0, 3, 0}, 1.0f, {4, 0, 0}, {0, false}},
        {"onto edge T0-T1", kSmall, {-3, 0.5f, 2}, 1.0f, {6, -1, 0},
         {0, true, edgeT, CVector{-3 + 6 * edgeT, 0.5f - edgeT, 0} * 1.0f, {0, 0, 2}}},
        {"onto corner T2", kSmall, {7, 1, 0}, 1.0f, {-6, -1, 0},
         {0, true, cornerT, CVector{3 - 6 * cornerT, 1 - cornerT, 0}, {4, 0, 0}}},
        {"face contact at the current fraction", kLarge, {0, 3, 0}, 1.0f, {0, -4, 0}, {0.5f, false}},
        {"collinear corners: no normal to approach", kCollinear, {1, 3, 1}, 1.0f, {0, -4, 0}, {0, false}},
        {"NaN motion", kLarge, {0, 3, 0}, 1.0f, {kNaN, -4, 0}, {0, false}},
    };
    for (const auto& c : cases) {
        CCollisionInfo query;
        query.setMovingSphere(c.centre, c.radius, c.motion);
        check(query, c.tri, c.want, c.what);
    }
}

TEST(TriangleTests, MovingCapsule) {
    // The capsule is two end spheres and the side between them, and the earliest contact wins.
    // Lying at height 2 with radius 0.5 it has 1.5 to go, and 1.5 of 3 is 0.5. For the raised
    // corner the distance across the axis is 1 when 2 - 8t = sqrt(0.75), which gives t = 0.142.
    const struct {
        const char* what;
        Tri tri;
        CVector a, b;
        float radius;
        CVector motion;
        Outcome want;
    } cases[] = {
        // The first end sphere reaches the face first; the second ties and does not replace it.
        {"lying flat onto the face", kLarge, {-1, 2, 0}, {1, 2, 0}, 0.5f, {0, -3, 0}, {0, true, 0.5f, kUp, {-1, 0, 0}}},
        // Its side lands on edges T0-T1 and T1-T2 at once; the later edge's tie replaces.
        {"across the triangle, both ends beside it", kSmall, {-1, 1, 1}, {5, 1, 1}, 0.5f, {0, -2, 0},
         {0, true, 0.25f, kUp, {3, 0, 1}}},
        {"standing onto the face", kLarge, {0, 1, 0}, {0, 3, 0}, 0.5f, {0, -1, 0}, {0, true, 0.5f, kUp, {0, 0, 0}}},
        // Its side meets the raised corner T1 at 0.142 and the far edge T2-T0 only at 0.625: the
        // corner counts although an edge was hit.
        {"side onto a corner before an edge", Tri{{-1, -2, -1}, {0, 2, 0.5f}, {1, -2, 1}}, {-3, 4, 0}, {3, 4, 0}, 1.0f,
         {0, -8, 0}, {0, true, (2.0f - std::sqrt(0.75f)) / 8.0f, {0, std::sqrt(0.75f), -0.5f}, {0, 2, 0.5f}}},
        {"moving up", kLarge, {-1, 2, 0}, {1, 2, 0}, 0.5f, {0, 3, 0}, {0, false}},
        {"passing beside", kSmall, {-1, 1, 8}, {5, 1, 8}, 0.5f, {0, -2, 0}, {0, false}},
        {"at the current fraction", kLarge, {-1, 2, 0}, {1, 2, 0}, 0.5f, {0, -3, 0}, {0.5f, false}},
        {"repeated corners", kRepeated, {-1, 2, 0}, {1, 2, 0}, 0.5f, {0, -3, 0}, {0, false}},
    };
    for (const auto& c : cases) {
        CCollisionInfo query;
        query.setMovingCapsule(c.a, c.b, c.radius, c.motion);
        check(query, c.tri, c.want, c.what);
        if (c.want.hit) {
            // The query's own sphere centre is changed while the capsule is tested and stays at
            // the second end, so code that reads it after a hit must not expect the first.
            expectVector(query.sphereCentre, c.b, std::string(c.what) + ": left at the second end");
        }
    }
}

TEST(TriangleTests, InTriangleAndBoxRejectionHelpers) {
    // Edges and corners count as inside, while a point only 0.001 past an edge does not.
    const SCollisionTriangle small = record(kSmall);
    EXPECT_TRUE(pointInsideTriangle(CVector{2, 0, 2}, small)) << "on an edge";
    EXPECT_TRUE(pointInsideTriangle(CVector{4, 0, 0}, small)) << "on a corner";
    EXPECT_FALSE(pointInsideTriangle(CVector{-0.001f, 0, 1}, small));
    // A wall facing +x drops x; one facing z drops z.
    const SCollisionTriangle wall = record(Tri{{0, 0, 0}, {0, 4, 0}, {0, 0, 4}});
    // With x dropped, the long edge is y + z = 4: the sum 2 is inside and 3 + 3 = 6 is outside.
    EXPECT_TRUE(pointInsideTriangle(CVector{0, 1, 1}, wall));
    EXPECT_FALSE(pointInsideTriangle(CVector{0, 3, 3}, wall));
    // A triangle that only touches a face of the box counts as outside. The second one overlaps
    // the box's range in x and z, so its highest corner at y 0 alone decides.
    CBoundingBox3D box{{0, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(triangleOutsideBox(record(Tri{{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}), box)) << "touching the max face";
    EXPECT_TRUE(triangleOutsideBox(record(Tri{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}), box)) << "touching the min face";
    // Crosses the box from below y 0 to above y 1 at x 0.5, so no face of the box separates the
    // two.
    EXPECT_FALSE(triangleOutsideBox(record(Tri{{0.5f, -1, 0}, {0.5f, 2, 0}, {0.5f, 0, 1}}), box));
}

TEST(TriangleTests, KindsOutsideTheTableTestNothing) {
    for (const int32_t kind : {0, 8, -1}) {
        CCollisionInfo query;
        // The same segment hits at 0.5 in the Segment test, so the false answer comes from the
        // shape value alone.
        query.setSegment(CVector{1, 2, 1}, CVector{1, -2, 1});
        query.shape = kind;
        EXPECT_FALSE(query.testTriangle(kSmall.p0, kSmall.p1, kSmall.p2)) << kind;
    }
}

// ---------------------------------------------------------------------------------------------
// Seeded comparisons with double-precision references.

struct Random {
    // The seed is fixed and each test makes its own Random, so a case number in a failure message
    // points to the same case on the next run.
    std::mt19937 engine{20261214};
    float operator()(const float lo, const float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
    // Braces fix the order of the three draws as x, y, z, which keeps the sequence the same from
    // one compiler to another.
    CVector vector(const float lo, const float hi) { return CVector{(*this)(lo, hi), (*this)(lo, hi), (*this)(lo, hi)}; }
};

// A random triangle near the origin, large enough to be well shaped.
Tri randomTriangle(Random& random) {
    for (;;) {
        Tri t{random.vector(-3, 3), random.vector(-3, 3), random.vector(-3, 3)};
        // The cross product is twice the area, so triangles of area 1 or less are drawn again.
        // This also keeps unitNormal away from a division by zero.
        const D3 n = sweepref::cross(d3(t.p1 - t.p0), d3(t.p2 - t.p1));
        if (sweepref::length(n) > 2.0) {
            return t;
        }
    }
}

// A random point of the triangle, to aim half the motions at.
CVector pointOf(const Tri& t, Random& random) {
    float u = random(0, 1);
    float v = random(0, 1);
    // Pairs beyond the long edge are folded back: 0.8 and 0.6 become 0.2 and 0.4. The point then
    // always lies in the triangle, without drawing again.
    if (u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    return t.p0 + (t.p1 - t.p0) * u + (t.p2 - t.p0) * v;
}

// From start towards the triangle and past it, or anywhere.
CVector aimedMotion(const Tri& t, const CVector& start, Random& random, const float spread) {
    // About half the motions ignore the triangle, so that misses are tested as well as hits.
    if (random(0, 1) < 0.5f) {
        return random.vector(-spread, spread);
    }
    // A factor of 2 reaches the chosen point halfway through the motion, while one below 1 stops
    // short of it.
    return (pointOf(t, random) - start) * random(0.8f, 2.5f);
}

// Same winding as the code under test, but worked out in double precision. The triangle must have
// an area, as those from randomTriangle do.
D3 unitNormal(const Tri& t) {
    const D3 n = sweepref::cross(d3(t.p1 - t.p0), d3(t.p2 - t.p1));
    return n * (1.0 / sweepref::length(n));
}

TEST(TriangleReference, SegmentsMatchExactCrossings) {
    Random random;
    int32_t hits = 0;
    for (int32_t i = 0; i < 3000; ++i) {
        const Tri t = randomTriangle(random);
        const CVector s = random.vector(-5, 5);
        const CVector e = s + aimedMotion(t, s, random, 8.0f);
        const D3 n = unitNormal(t);
        double at = 0.0;
        // The reference counts crossings from either side, so the next line keeps only those that
        // start in front of the plane.
        bool want = triref::segmentCrossesTriangle(d3(s), d3(e), d3(t.p0), d3(t.p1), d3(t.p2), &at);
        want = want && sweepref::dot(n, d3(s) - d3(t.p0)) > 0.0;
        // Crossings within a hair of an edge or an end go either way in single precision.
        const D3 x = d3(s) + (d3(e) - d3(s)) * at;
        const double edge = std::min({sweepref::pointSegmentDistance(x, d3(t.p0), d3(t.p1)),
                                      sweepref::pointSegmentDistance(x, d3(t.p1), d3(t.p2)),
                                      sweepref::pointSegmentDistance(x, d3(t.p2), d3(t.p0))});
        if (triref::segmentCrossesTriangle(d3(s), d3(e), d3(t.p0), d3(t.p1), d3(t.p2), &at) &&
            (edge < 1e-3 || at < 1e-4 || at > 1.0 - 1e-4)) {
            continue;
        }
        CCollisionInfo query;
        query.setSegment(s, e);
        ASSERT_EQ(query.testTriangle(t.p0, t.p1, t.p2), want) << "case " << i;
        if (want) {
            ++hits;
            EXPECT_NEAR(query.fraction, at, 1e-4) << "case " << i;
        }
    }
    // A floor on the number of hits, so the test cannot pass merely because nearly every case was
    // a miss or was skipped.
    EXPECT_GT(hits, 100);
}

TEST(TriangleReference, StaticSpheresMatchExactDistancesOverTheFace) {
    Random random;
    int32_t inside = 0;
    for (int32_t i = 0; i < 6000; ++i) {
        const Tri t = randomTriangle(random);
        // The centre stays within 2 of a point of the triangle on each axis, so spheres over the
        // face, past its edges and out of reach all occur.
        const CVector c = pointOf(t, random) + random.vector(-2, 2);
        const float r = random(0.5f, 3.0f);
        CCollisionInfo query;
        query.setSphere(c, r);
        const bool hit = query.testTriangle(t.p0, t.p1, t.p2);
        const D3 closest = triref::closestPointOnTriangle(d3(c), d3(t.p0), d3(t.p1), d3(t.p2));
        const D3 n = unitNormal(t);
        // The foot of the perpendicular from the centre to the plane. It coincides with the
        // closest point exactly when it lies in the triangle, which is what the next test asks.
        const D3 projected = d3(c) - n * sweepref::dot(n, d3(c) - d3(t.p0));
        const double distance = sweepref::length(d3(c) - closest);
        if (sweepref::length(projected - closest) < 1e-9 && std::fabs(distance - r) > 1e-3) {
            // The projection lies in the triangle: the exact distance decides.
            ++inside;
            ASSERT_EQ(hit, distance < r) << "case " << i;
            if (hit) {
                EXPECT_NEAR(query.fraction, distance / r, 1e-4) << "case " << i;
                expectVector(query.hitPoint, CVector{float(closest.x), float(closest.y), float(closest.z)}, "point");
            }
        } else if (hit) {
            // Elsewhere the reported point is on the plane and gives the fraction.
            EXPECT_NEAR(sweepref::dot(n, d3(query.hitPoint) - d3(t.p0)), 0.0, 1e-3) << "case " << i;
            EXPECT_NEAR(query.fraction * r, sweepref::length(d3(query.hitPoint) - d3(c)), 1e-3) << "case " << i;
        }
    }
    EXPECT_GT(inside, 300);
}

TEST(TriangleReference, ArcsMatchFineStepping) {
    Random random;
    int32_t hits = 0;
    for (int32_t i = 0; i < 1500; ++i) {
        const Tri t = randomTriangle(random);
        const CVector s = random.vector(-4, 4);
        const float duration = random(0.5f, 2.0f);
        // With T the duration, an aimed throw solves s + v * T / 2 + a * T * T / 8 = p for v,
        // where p is the chosen point. That is where the 0.125 and the 2 / T below come from.
        const CVector a = random.vector(-10, 10);
        // Half the throws are aimed to pass a point of the triangle halfway through.
        const CVector v = random(0, 1) < 0.5f ? random.vector(-6, 6)
                                              : (pointOf(t, random) - s - a * (0.125f * duration * duration)) *
                                                    (2.0f / duration);
        const D3 n = unitNormal(t);
        const auto position = [&](const double time) {
            return d3(s) + d3(v) * time + d3(a) * (0.5 * time * time);
        };
        // Signed height above the plane, positive in front, so the contact sought is the moment it
        // falls to 0.
        const auto height = [&](const double time) { return sweepref::dot(n, position(time) - d3(t.p0)); };
        // The first crossing from the front to the back, stepped and bisected.
        const sweepref::SContact contact = sweepref::firstContact(height, duration, 4000);
        // Throws that start behind or on the plane, never come down to it or barely graze it are
        // left out. Those that cross it beside the triangle stay in as expected misses.
        if (height(0.0) <= 1e-3 || !contact.found || std::fabs(contact.smallestGap) < 1e-3) {
            continue;
        }
        const D3 at = position(contact.time);
        const D3 closest = triref::closestPointOnTriangle(at, d3(t.p0), d3(t.p1), d3(t.p2));
        // A point on the plane is in the triangle when its closest triangle point is itself,
        // within rounding.
        const bool inTriangle = sweepref::length(at - closest) < 1e-6;
        const double edge = std::min({sweepref::pointSegmentDistance(at, d3(t.p0), d3(t.p1)),
                                      sweepref::pointSegmentDistance(at, d3(t.p1), d3(t.p2)),
                                      sweepref::pointSegmentDistance(at, d3(t.p2), d3(t.p0))});
        // Near an edge, or right at the end of the throw, single precision may decide either way.
        if (edge < 1e-3 || duration - contact.time < 1e-3) {
            continue;
        }
        CCollisionInfo query;
        query.setArc(s, v, a, duration);
        ASSERT_EQ(query.testTriangle(t.p0, t.p1, t.p2), inTriangle) << "case " << i;
        if (inTriangle) {
            ++hits;
            // An arc's fraction is a time, so it is compared with the contact time without
            // dividing by the duration.
            EXPECT_NEAR(query.fraction, contact.time, 1e-3) << "case " << i;
        }
    }
    EXPECT_GT(hits, 50);
}

TEST(TriangleReference, MovingSpheresMatchFineStepping) {
    Random random;
    int32_t hits = 0;
    for (int32_t i = 0; i < 1500; ++i) {
        const Tri t = randomTriangle(random);
        const CVector c = random.vector(-5, 5);
        const float r = random(0.2f, 1.5f);
        const CVector m = aimedMotion(t, c, random, 8.0f);
        const D3 n = unitNormal(t);
        // Free space between the sphere's surface and the triangle, which is 0 at the moment of
        // contact, be it with the face, an edge or a corner.
        const auto gap = [&](const double time) {
            return triref::pointTriangleDistance(d3(c) + d3(m) * time, d3(t.p0), d3(t.p1), d3(t.p2)) - r;
        };
        // Clear starts in front of the plane, moving against the face, and no grazing contacts.
        if (gap(0.0) < 1e-2 || sweepref::dot(n, d3(c) - d3(t.p0)) <= 0.0 || sweepref::dot(n, d3(m)) >= 0.0) {
            continue;
        }
        const sweepref::SContact contact = sweepref::firstContact(gap, 1.0, 2000);
        // Also skips contacts in the last thousandth of the motion, where rounding could move them
        // past the end.
        if (std::fabs(contact.smallestGap) < 1e-3 || (contact.found && contact.time > 1.0 - 1e-3)) {
            continue;
        }
        CCollisionInfo query;
        query.setMovingSphere(c, r, m);
        ASSERT_EQ(query.testTriangle(t.p0, t.p1, t.p2), contact.found) << "case " << i;
        if (contact.found) {
            ++hits;
            EXPECT_NEAR(query.fraction, contact.time, 1e-3) << "case " << i;
            const D3 centre = d3(c) + d3(m) * contact.time;
            // Whatever part of the triangle was touched, the reported point must be one radius
            // from the centre at the contact time.
            EXPECT_NEAR(sweepref::length(d3(query.hitPoint) - centre), r, 2e-3) << "case " << i;
        }
    }
    EXPECT_GT(hits, 100);
}

TEST(TriangleReference, MovingCapsulesMatchFineStepping) {
    Random random;
    int32_t hits = 0;
    for (int32_t i = 0; i < 1500; ++i) {
        const Tri t = randomTriangle(random);
        const CVector a = random.vector(-5, 5);
        const CVector b = a + random.vector(-2, 2);
        const float r = random(0.2f, 1.0f);
        // Aimed from the first end only. The second is carried along by the same motion, so either
        // end or the side may touch first.
        const CVector m = aimedMotion(t, a, random, 8.0f);
        const D3 n = unitNormal(t);
        const auto gap = [&](const double time) {
            // Both ends move by the same shift, as the capsule slides without turning.
            const D3 shift = d3(m) * time;
            return triref::segmentTriangleDistance(d3(a) + shift, d3(b) + shift, d3(t.p0), d3(t.p1), d3(t.p2)) - r;
        };
        // Both ends in front of the plane, moving against the face, a clear start, no grazing.
        if (gap(0.0) < 1e-2 || sweepref::dot(n, d3(a) - d3(t.p0)) <= 0.0 ||
            sweepref::dot(n, d3(b) - d3(t.p0)) <= 0.0 || sweepref::dot(n, d3(m)) >= 0.0) {
            continue;
        }
        const sweepref::SContact contact = sweepref::firstContact(gap, 1.0, 2000);
        if (std::fabs(contact.smallestGap) < 1e-3 || (contact.found && contact.time > 1.0 - 1e-3)) {
            continue;
        }
        CCollisionInfo query;
        query.setMovingCapsule(a, b, r, m);
        ASSERT_EQ(query.testTriangle(t.p0, t.p1, t.p2), contact.found) << "case " << i;
        if (contact.found) {
            ++hits;
            EXPECT_NEAR(query.fraction, contact.time, 1e-3) << "case " << i;
        }
    }
    EXPECT_GT(hits, 100);
}

}  // namespace
