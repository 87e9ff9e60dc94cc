// Face list collision tests for static and moving faces against exact references.
#include "core/world/faceListTests.h"
#include "core/world/setcolid.h"
#include "triangleReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using sweepref::D3;

// NaN compares false with everything, itself included, so a test written as "reject if greater"
// lets it through. The cases below feed it in as an axis or a vertex and expect neither a
// separation nor a hit.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Tri {
    CVector p0, p1, p2;
};

// The winding sets the front. For kSmall, (T1 - T0) x (T2 - T1) = (0, 0, 4) x (4, 0, -4) = (0, 16,
// 0), so it faces up, as kLarge does. For kCollinear the same product is zero, so it has no
// normal. Reordering the corners would turn the expected normals and the front and back cases
// round.
const Tri kSmall{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f}, {4.0f, 0.0f, 0.0f}};
const Tri kLarge{{-10.0f, 0.0f, -10.0f}, {-10.0f, 0.0f, 20.0f}, {20.0f, 0.0f, -10.0f}};
const Tri kCollinear{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 2.0f}};

D3 d3(const CVector& v) {
    return D3{v.x, v.y, v.z};
}

void expectVector(const CVector& got, const CVector& want, const std::string& what, const float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << what << " x";
    EXPECT_NEAR(got.y, want.y, eps) << what << " y";
    EXPECT_NEAR(got.z, want.z, eps) << what << " z";
}

// A face list of one face per three given vertices, of kind 7 or of kind 3 moved by motion.
CCollisionInfo faceList(const std::vector<CVector>& vertices, const int32_t kind, const CVector& motion,
                        const float fraction) {
    // Faces share no vertices: face f takes 3f, 3f + 1 and 3f + 2, so the list's length should be
    // a multiple of three, and one or two left over would count as vertices but belong to no face.
    // The query's own array must have room for them, as nothing here checks. prepareFaces() comes
    // last, once the vertices, indices, motion and fraction it may draw on are all set.
    CCollisionInfo query;
    query.shape = kind;
    query.vertexCount = static_cast<int32_t>(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        query.vertices[i] = vertices[i];
    }
    query.faceCount = query.vertexCount / 3;
    for (int32_t f = 0; f < query.faceCount; ++f) {
        query.faces[f].index[0] = 3 * f;
        query.faces[f].index[1] = 3 * f + 1;
        query.faces[f].index[2] = 3 * f + 2;
    }
    query.faceMotion = motion;
    query.fraction = fraction;
    query.prepareFaces();
    return query;
}

// Along x, a covers 0 to 1 and touching covers 1 to 2. They share only the value 1, which counts
// as apart, so triangles that merely touch do not collide. Moving the first corner to 0.5 makes
// the ranges share 0.5 to 1, and the axis no longer separates them.
TEST(SeparatingAxis, TouchingSeparatesAndShortAxesDoNot) {
    const CVector a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const CVector touching[3] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    const CVector overlapping[3] = {{0.5f, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    EXPECT_TRUE(trianglesSeparatedOnAxis(CVector{1, 0, 0}, a, touching));
    EXPECT_TRUE(trianglesSeparatedOnAxis(CVector{-1, 0, 0}, touching, a)) << "either order";
    EXPECT_FALSE(trianglesSeparatedOnAxis(CVector{1, 0, 0}, a, overlapping));
    // The limit is on the axis's squared length: 0.01 gives 1e-4 and passes, 0.0009 gives 8.1e-7
    // and is refused. The refusal matters because a near-zero axis, as two nearly parallel edges
    // give, projects everything to almost one value. With touching counted as apart, it would then
    // separate triangles that really overlap.
    EXPECT_TRUE(trianglesSeparatedOnAxis(CVector{0.01f, 0, 0}, a, touching)) << "not normalised: 1e-4 is long enough";
    EXPECT_FALSE(trianglesSeparatedOnAxis(CVector{0.0009f, 0, 0}, a, touching)) << "below 1e-6 squared";
    EXPECT_FALSE(trianglesSeparatedOnAxis(CVector{kNaN, 0, 0}, a, touching));
}

// The result is a squared distance. In the clamped case the points are (1, 0, 0) and (3, 0, 1),
// which gives 4 + 1 = 5. Parallel, nearly parallel and zero-length segments have no single pair of
// line parameters, so they answer 1e30, a value that loses any search for the smallest, even where
// the segments are really 1 apart.
TEST(SegmentDistance, ClosestPointsClampedOneByOne) {
    const struct {
        const char* what;
        CVector a0, a1, b0, b1;
        float want;
    } cases[] = {
        {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, 1.0f},
        {"touching", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0.0f},
        // Line parameters (2, 0.5): the first clamps to its end (1, 0, 0); the second stays at its
        // middle (3, 0, 1), so the distance is not the segments' true one.
        {"one parameter clamped", {-1, 0, 0}, {1, 0, 0}, {3, -1, 1}, {3, 1, 1}, 5.0f},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1e30f},
        {"nearly parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1e-6f}, 1e30f},
        {"a point", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1e30f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(segmentDistanceSquared(c.a0, c.a1, c.b0, c.b1), c.want) << c.what;
    }
}

TEST(BaryClip, CutsJoinBitsAndAddAtMostOneVertex) {
    // Each corner carries a bit of its own: 1, 2 and 4 for T0, T1 and T2. A cut point takes the
    // bits of both ends of its edge, so the bits of a clipped vertex still tell which corner or
    // edge of the first triangle it lies on.
    const CBaryClipVert triangle[3] = {{-1, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 4}};
    const float uPositive[3] = {1, 0, 0};
    CBaryClipVert out[kBaryPolygonSize];
    // The clip keeps points whose product with the normal is strictly greater than the distance,
    // so here u > 0. T2 to T0 lies outside and gives nothing, T0 to T1 gives the cut (0, 0) and
    // then T1 itself, and T1 to T2 gives the cut (0, 1). That makes three vertices, in this order.
    ASSERT_EQ(clipBaryPolygon(uPositive, 0.0f, triangle, 3, out), 3);
    // From the last vertex round: (0,1) is on the plane and outside, (-1,0) outside, (1,0) inside.
    EXPECT_FLOAT_EQ(out[0].u, 0.0f);
    EXPECT_FLOAT_EQ(out[0].v, 0.0f);
    EXPECT_EQ(out[0].bits, 3) << "cut between T0 and T1";
    EXPECT_EQ(out[1].bits, 2) << "a copy keeps its own bits";
    EXPECT_EQ(out[2].bits, 6);
    EXPECT_FLOAT_EQ(out[2].v, 1.0f);
    EXPECT_EQ(clipBaryPolygon(uPositive, 5.0f, triangle, 3, out), 0) << "wholly outside";
    EXPECT_EQ(clipBaryPolygon(uPositive, -5.0f, triangle, 3, out), 3) << "wholly inside";
    EXPECT_EQ(clipBaryPolygon(uPositive, 0.0f, triangle, 2, out), 0) << "fewer than 3";

    // A square cut at a corner gains one vertex; repeated cuts of a growing polygon stay in bounds.
    std::vector<CBaryClipVert> polygon = {{0, 0, 0, 1}, {1, 0, 0, 2}, {1, 1, 0, 4}, {0, 1, 0, 1}};
    // With this normal and -1.5 the kept side is u + v < 1.5. Only the corner (1, 1) goes, and the
    // cuts (1, 0.5) and (0.5, 1) take its place, so four vertices become five.
    const float diagonal[3] = {-1, -1, 0};
    CBaryClipVert cut[kBaryPolygonSize];
    EXPECT_EQ(clipBaryPolygon(diagonal, -1.5f, polygon.data(), 4, cut), 5);
    CBaryClipVert a[kBaryPolygonSize] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 4}};
    CBaryClipVert b[kBaryPolygonSize];
    int32_t count = 3;
    // The two buffers swap roles each round: even rounds read a and write b, odd rounds read b and
    // write a, so no clip writes over its own input. A convex polygon cut by one line loses at
    // least one vertex for the two it gains, hence the limit of one more per round. The loop ends
    // early once fewer than three are left.
    for (int32_t i = 0; i < 6 && count >= 3; ++i) {
        // Planes that each shave one corner of the current polygon.
        const float angle = 0.5f + 1.1f * static_cast<float>(i);
        const float normal[3] = {std::cos(angle), std::sin(angle), 0.0f};
        const int32_t next = clipBaryPolygon(normal, -0.45f, (i % 2) == 0 ? a : b, count, (i % 2) == 0 ? b : a);
        EXPECT_LE(next, count + 1);
        EXPECT_LE(next, kBaryPolygonSize);
        count = next;
    }
    EXPECT_EQ(clipBaryPolygon(uPositive, 0.0f, a, kBaryPolygonSize, b), 0) << "an input the output could not hold";
}

// For static faces the query's fraction is a distance and not a share of a motion: it goes in as
// the greatest distance allowed and comes out of a hit as the distance of the closest pair of
// corners. Here fraction is the limit going in and want the distance coming out; want and normal
// are read only when hit is true.
struct StaticCase {
    const char* what;
    Tri world;
    std::vector<CVector> faces;
    float fraction = 0.0f;
    bool hit = false;
    float want = 0.0f;
    CVector normal = {0.0f, 0.0f, 0.0f};
};

// A hit needs two things: the triangles must really cross, and their closest corners must lie
// within the limit. The same piercing face hits with a limit of 10 and misses with 1.5, since its
// corners come no nearer than sqrt 3, about 1.73. Contact in the plane, at a corner or along an
// edge is no crossing.
TEST(FaceListTests, StaticFaces) {
    const CVector up{0, 1, 0};
    const StaticCase cases[] = {
        // Closest pair (1, -1, 1)-(0, 0, 0) at sqrt 3.
        {"piercing the face", kSmall, {{1, -1, 1}, {2, 1, 1}, {1, 1, 1}}, 10.0f, true, std::sqrt(3.0f), up},
        {"closest pair beyond the fraction", kSmall, {{1, -1, 1}, {2, 1, 1}, {1, 1, 1}}, 1.5f, false},
        {"lying in the plane", kSmall, {{1, 0, 1}, {2, 0, 1}, {1, 0, 2}}, 10.0f, false},
        {"touching at a corner", kSmall, {{1, 0, 1}, {2, 2, 1}, {1, 2, 1}}, 10.0f, false},
        {"touching along an edge", kSmall, {{0, 0, 1}, {0, 0, 3}, {-1, 1, 2}}, 10.0f, false},
        {"above", kSmall, {{1, 1, 1}, {2, 2, 1}, {1, 2, 1}}, 10.0f, false},
        // A triangle with no normal still overlaps as a segment; the normal is zero.
        {"collinear world triangle", kCollinear, {{1, -1, 0}, {1, 1, 0}, {1, 0, 3}}, 10.0f, true, std::sqrt(2.0f),
         {0, 0, 0}},
        {"NaN vertex", kSmall, {{kNaN, -1, 1}, {2, 1, 1}, {1, 1, 1}}, 10.0f, false},
        // The second face is nearer (its corner (4, 0.5, 0) lies 0.5 from T2): it wins.
        {"two faces", kSmall, {{1, -1, 1}, {2, 1, 1}, {1, 1, 1}, {3.6f, -1, 0.2f}, {3.6f, 1, 0.2f}, {4, 0.5f, 0}},
         10.0f, true, 0.5f, up},
    };
    for (const auto& c : cases) {
        CCollisionInfo query = faceList(c.faces, kShapeStaticFaceList, CVector{0, 0, 0}, c.fraction);
        // A marker value: static faces report no contact point, so it must still be there after a
        // hit.
        query.hitPoint = CVector{7, 7, 7};
        ASSERT_EQ(query.testTriangle(c.world.p0, c.world.p1, c.world.p2), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(query.fraction, c.want, 1e-4f) << c.what;
            expectVector(query.hitNormal, c.normal, c.what);
            // This holds for the single-face cases and for the one with two faces, where the
            // second wins. A new case in which an earlier face wins would need its own expected
            // index.
            EXPECT_EQ(query.hitFace, query.faceCount - 1) << c.what;
            expectVector(query.hitPoint, CVector{7, 7, 7}, std::string(c.what) + ": no contact point");
        } else {
            // Compared exactly, because a miss must leave the caller's limit untouched for the
            // triangles tested after it.
            EXPECT_EQ(query.fraction, c.fraction) << c.what;
        }
    }
    // A skipped face is never tested.
    CCollisionInfo skipped = faceList({{1, -1, 1}, {2, 1, 1}, {1, 1, 1}}, kShapeStaticFaceList, {}, 10.0f);
    // These are the face, triangle and limit of the first static case, which hits, so only the
    // flag can explain the miss. It is set after faceList() has prepared the query.
    skipped.faces[0].skip = true;
    EXPECT_FALSE(skipped.testTriangle(kSmall.p0, kSmall.p1, kSmall.p2));
}

// Seen from the face's corner (1, -1, 1), near's corner (0, 0, 0) is sqrt 3 away and far's corner
// (-1, 0, -1) is 3 away. The far triangle at index 1 therefore cannot replace index 0, while the
// second copy of near at index 2 ties with it and does.
TEST(FaceListTests, StaticFacesOverTwoTrianglesKeepTheNearerOrAtATieTheLater) {
    SCollisionTriangle list[3] = {};
    const Tri near{{0, 0, 0}, {0, 0, 4}, {4, 0, 0}};
    const Tri far{{-1, 0, -1}, {-1, 0, 5}, {5, 0, -1}};
    const Tri* order[3] = {&near, &far, &near};
    for (int32_t i = 0; i < 3; ++i) {
        const CVector* corners[3] = {&order[i]->p0, &order[i]->p1, &order[i]->p2};
        float* out[3] = {list[i].a, list[i].b, list[i].c};
        for (int32_t k = 0; k < 3; ++k) {
            out[k][0] = corners[k]->x, out[k][1] = corners[k]->y, out[k][2] = corners[k]->z;
        }
        // The list entries carry their own normal, worked out from the corners, so this must
        // follow the loop that fills them in.
        computeTriangleNormal(list[i]);
    }
    CCollisionInfo query;
    query.setTriangle(CVector{1, -1, 1}, CVector{2, 1, 1}, CVector{1, 1, 1});
    EXPECT_TRUE(query.testTriangleList(list, 2));
    EXPECT_EQ(query.hitTriangle, 0) << "the nearer closest pair";
    EXPECT_NEAR(query.fraction, std::sqrt(3.0f), 1e-5f);
    CCollisionInfo tie;
    tie.setTriangle(CVector{1, -1, 1}, CVector{2, 1, 1}, CVector{1, 1, 1});
    EXPECT_TRUE(tie.testTriangleList(list, 3));
    EXPECT_EQ(tie.hitTriangle, 2) << "an equal distance replaces";
}

// Here want is a share of the motion: a face at height 2 moving by -4 meets height 0 at 0.5. A
// previous other than zero stands for an earlier hit at that fraction; zero means none, so an
// earlier hit at exactly 0 cannot be written as a case.
struct MovingCase {
    const char* what;
    Tri world;
    std::vector<CVector> faces;
    CVector motion = {0.0f, 0.0f, 0.0f};
    float previous = 0.0f;
    bool hit = false;
    float want = 0.0f;
    CVector normal = {0.0f, 0.0f, 0.0f};
};

TEST(FaceListTests, MovingFaces) {
    // A face at height 2 looking down (its normal is (0, -1, 0)), and a wider one.
    const std::vector<CVector> flat = {{1, 2, 1}, {2, 2, 1}, {1, 2, 2}};
    const std::vector<CVector> wide = {{-2, 2, -2}, {4, 2, -2}, {-2, 2, 4}};
    // A peak (0, 1, 0) reaches the wide face at 0.25, the other corners at 0.5.
    const Tri peak{{0, 1, 0}, {0, 0, 3}, {3, 0, 0}};
    // A wall in x = 0 facing +x with a slanting edge T0-T1; a face in z = -1 looking along +z
    // that straddles the wall's plane meets that edge at y = 1, z = 0.5.
    const Tri wall{{0, 0, 0}, {0, 4, 2}, {0, 0, 4}};
    const std::vector<CVector> straddling = {{-1, 1, -1}, {1, 1, -1}, {0, 2, -1}};
    // The face's edge (2, 0, 0) crossed with the wall's edge (0, 4, 2) is (0, -4, 8), of length
    // sqrt 80. Its sign is turned so that the normal opposes the motion of 4 along z. The meeting
    // time follows from the height: the wall's edge has z = 0.5 at y = 1, and -1 + 4t = 0.5 gives
    // 0.375.
    const CVector edgeNormal = CVector{0, 4, -8} * (1.0f / std::sqrt(80.0f));
    // Unlike the static tie, an equal fraction does not replace an earlier hit here: the flat face
    // arrives at 0.5, and with 0.5 already recorded it misses. A hit also needs the face to look
    // along its motion, the triangle's front to look against it, and the triangle to lie ahead of
    // where the face starts.
    const MovingCase cases[] = {
        {"flat onto the face: the face's normal reversed", kLarge, flat, {0, -4, 0}, 0, true, 0.5f, {0, 1, 0}},
        {"a corner into the face: the face's normal reversed", peak, wide, {0, -4, 0}, 0, true, 0.25f, {0, 1, 0}},
        {"edge across edge: the edges' cross product", wall, straddling, {-0.1f, 0, 4}, 0, true, 0.375f, edgeNormal},
        {"flat at exactly the current fraction", kLarge, flat, {0, -4, 0}, 0.5f, false},
        {"moving away from the triangle's front", kLarge, flat, {0, 4, 0}, 0, false},
        {"the face looks away from its motion", kLarge, {{1, 2, 1}, {1, 2, 2}, {2, 2, 1}}, {0, -4, 0}, 0, false},
        {"the triangle behind the face's start", Tri{{-10, 2.2f, -10}, {-10, 2.2f, 20}, {20, 2.2f, -10}}, flat,
         {0, -4, 0}, 0, false},
        {"the triangle far behind", Tri{{-10, 3, -10}, {-10, 3, 20}, {20, 3, -10}}, flat, {0, -4, 0}, 0, false},
        {"beside the triangle", kSmall, {{5, 2, 5}, {6, 2, 5}, {5, 2, 6}}, {0, -4, 0}, 0, false},
        {"not reaching it", kLarge, flat, {0, -1, 0}, 0, false},
        {"NaN vertex", kLarge, {{1, 2, kNaN}, {2, 2, 1}, {1, 2, 2}}, {0, -4, 0}, 0, false},
        {"collinear world triangle", kCollinear, flat, {0, -4, 0}, 0, false},
    };
    for (const auto& c : cases) {
        CCollisionInfo query = faceList(c.faces, kShapeFaceList, c.motion, kNoHitFraction);
        if (c.previous != 0.0f) {
            query.resetResults(c.previous);
        }
        query.hitPoint = CVector{7, 7, 7};
        // Read after resetResults(), so a miss is held against the earlier hit's fraction where
        // there is one.
        const float before = query.fraction;
        ASSERT_EQ(query.testTriangle(c.world.p0, c.world.p1, c.world.p2), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(query.fraction, c.want, 1e-3f) << c.what;
            expectVector(query.hitNormal, c.normal, c.what);
            EXPECT_EQ(query.hitFace, 0) << c.what;
            expectVector(query.hitPoint, CVector{7, 7, 7}, std::string(c.what) + ": no contact point");
            // After a hit the bounds must still reach down to where the face stops: for the flat
            // face, 2 - 4 * 0.5 = 0. This checks the lower y side alone, and not that the bounds
            // are tight.
            EXPECT_LE(query.bounds.min.y, query.vertices[0].y + c.motion.y * c.want) << c.what << ": bounds follow";
        } else {
            EXPECT_EQ(query.fraction, before) << c.what;
        }
    }
}

TEST(FaceListTests, NearlySingularSweepsEndCleanly) {
    // Motions almost in the face's plane give huge sweep coordinates; the answer is whatever
    // they give, but the clip stays bounded and the call returns.
    for (const float lift : {1e-5f, 2e-5f, 1e-4f, 1e-3f}) {
        CCollisionInfo query = faceList({{1, 2, 1}, {2, 2, 1}, {1, 2, 2}}, kShapeFaceList, {4, -lift, 0}, kNoHitFraction);
        query.testTriangle(kLarge.p0, kLarge.p1, kLarge.p2);
        // The hit result is ignored on purpose. With a lift of 1e-5 the face would need 200000
        // times its motion to come down 2 units. Writing the check as <= also makes it fail if the
        // fraction has become NaN.
        EXPECT_TRUE(query.fraction <= kNoHitFraction) << lift;
    }
}

// ---------------------------------------------------------------------------------------------
// Seeded comparisons with double-precision references.

struct Random {
    // The fixed seed repeats the same cases on every run with the same standard library, so the
    // case number in a failure can be found again. Each test starts its own generator, and one
    // extra draw in a loop shifts all the cases after it.
    std::mt19937 engine{36};
    float operator()(const float lo, const float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
    // Braces evaluate their items from left to right, so x, y and z are drawn in that order. Plain
    // function arguments would leave the order to the compiler.
    CVector vector(const float lo, const float hi) { return CVector{(*this)(lo, hi), (*this)(lo, hi), (*this)(lo, hi)}; }
};

D3 normalOf(const D3* t) {
    const D3 n = sweepref::cross(t[1] - t[0], t[2] - t[1]);
    return n * (1.0 / sweepref::length(n));
}

// The product's length is twice the area, so triangles of area 0.5 or less are dropped. This keeps
// thin slivers, whose normals single precision blurs, out of the comparison, and it must come
// before normalOf(), which divides by the same length.
bool wellShaped(const D3* t) {
    return sweepref::length(sweepref::cross(t[1] - t[0], t[2] - t[1])) > 1.0;
}

TEST(FaceListReference, StaticFacesMatchExactOverlap) {
    Random random;
    int32_t hits = 0;
    int32_t misses = 0;
    for (int32_t i = 0; i < 3000; ++i) {
        const CVector w[3] = {random.vector(-2, 2), random.vector(-2, 2), random.vector(-2, 2)};
        const CVector f[3] = {random.vector(-2, 2), random.vector(-2, 2), random.vector(-2, 2)};
        const D3 wd[3] = {d3(w[0]), d3(w[1]), d3(w[2])};
        const D3 fd[3] = {d3(f[0]), d3(f[1]), d3(f[2])};
        if (!wellShaped(wd) || !wellShaped(fd)) {
            continue;
        }
        // Overlap with margin: the face shrunk about its centre still meets the triangle.
        const D3 centre = (fd[0] + fd[1] + fd[2]) * (1.0 / 3.0);
        D3 shrunk[3];
        for (int32_t k = 0; k < 3; ++k) {
            shrunk[k] = centre + (fd[k] - centre) * 0.98;
        }
        const double distance = triref::triangleTriangleDistance(fd, wd);
        // Only clear answers are compared. A face that still meets the triangle after shrinking by
        // 2 percent overlaps, one at least 1e-3 away does not, and whatever lies between is
        // skipped, as rounding could decide it either way.
        const bool overlap = triref::triangleTriangleDistance(shrunk, wd) == 0.0;
        if (!overlap && distance < 1e-3) {
            continue;
        }
        CCollisionInfo query;
        query.setTriangle(f[0], f[1], f[2]);
        // Corners lie in a cube of side 4, so no two are more than about 6.93 apart. A limit of
        // 100 can therefore never turn an overlap into a miss.
        query.fraction = 100.0f;
        ASSERT_EQ(query.testTriangle(w[0], w[1], w[2]), overlap) << "case " << i;
        if (overlap) {
            ++hits;
            double closest = 1e300;
            for (const D3& p : fd) {
                for (const D3& q : wd) {
                    closest = std::min(closest, sweepref::length(p - q));
                }
            }
            EXPECT_NEAR(query.fraction, closest, 1e-4) << "case " << i;
        } else {
            ++misses;
        }
    }
    // Guards against a test that passes by skipping nearly everything: both answers must have been
    // compared often enough.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

TEST(FaceListReference, MovingFacesMatchFineStepping) {
    Random random;
    int32_t hits = 0;
    for (int32_t i = 0; i < 6000; ++i) {
        const CVector w[3] = {random.vector(-2, 2), random.vector(-2, 2), random.vector(-2, 2)};
        const CVector f[3] = {random.vector(-2, 2), random.vector(-2, 2), random.vector(-2, 2)};
        // Half the motions carry the face's centre to a point of the triangle and beyond.
        float u = random(0, 1);
        float v = random(0, 1);
        // Folds the half of the unit square outside the triangle back into it: (0.7, 0.6) becomes
        // (0.3, 0.4), so the target always lies on the triangle.
        if (u + v > 1.0f) {
            u = 1.0f - u;
            v = 1.0f - v;
        }
        const CVector target = w[0] + (w[1] - w[0]) * u + (w[2] - w[0]) * v;
        // Purely random motions would seldom hit. The aimed ones bring the face's centre to the
        // target at 1 / factor of the motion, between 0.4 and 1.
        const CVector m = random(0, 1) < 0.5f ? random.vector(-6, 6)
                                              : (target - (f[0] + f[1] + f[2]) * (1.0f / 3.0f)) * random(1.0f, 2.5f);
        const D3 wd[3] = {d3(w[0]), d3(w[1]), d3(w[2])};
        const D3 fd[3] = {d3(f[0]), d3(f[1]), d3(f[2])};
        if (!wellShaped(wd) || !wellShaped(fd)) {
            continue;
        }
        const D3 wn = normalOf(wd);
        const D3 fn = normalOf(fd);
        const D3 md = d3(m);
        const double speed = sweepref::length(md);
        // The face looks along its motion, which runs against the triangle's front, and the
        // triangle lies wholly ahead of the face's plane.
        if (sweepref::dot(fn, md) < 0.2 * speed || sweepref::dot(wn, md) > -0.05 * speed) {
            continue;
        }
        bool ahead = true;
        for (const D3& p : wd) {
            ahead = ahead && sweepref::dot(fn, p - fd[0]) > 1e-2;
        }
        if (!ahead) {
            continue;
        }
        // The exact distance between the triangle and the face moved by the share t of its motion;
        // contact is where it comes down to zero.
        const auto gap = [&](const double t) {
            const D3 moved[3] = {fd[0] + md * t, fd[1] + md * t, fd[2] + md * t};
            return triref::triangleTriangleDistance(moved, wd);
        };
        const sweepref::SContact contact = sweepref::firstContact(gap, 1.0, 1000);
        // Grazing passes and contacts at the very end go either way in single precision.
        if (!contact.found && contact.smallestGap < 1e-2) {
            continue;
        }
        if (contact.found && contact.time > 1.0 - 1e-2) {
            continue;
        }
        if (contact.found) {
            // The contact must go on into a real overlap shortly after.
            const double later = std::min(1.0, contact.time + 0.02);
            const D3 moved[3] = {fd[0] + md * later, fd[1] + md * later, fd[2] + md * later};
            D3 centre = (moved[0] + moved[1] + moved[2]) * (1.0 / 3.0);
            D3 shrunk[3];
            for (int32_t k = 0; k < 3; ++k) {
                shrunk[k] = centre + (moved[k] - centre) * 0.98;
            }
            if (triref::triangleTriangleDistance(shrunk, wd) != 0.0) {
                continue;
            }
        }
        CCollisionInfo query = faceList({f[0], f[1], f[2]}, kShapeFaceList, m, kNoHitFraction);
        // Stops at the first disagreement, since a wrong hit or miss leaves no time worth
        // comparing. Where both find contact, the times must agree within 1e-3 of the motion.
        ASSERT_EQ(query.testTriangle(w[0], w[1], w[2]), contact.found) << "case " << i;
        if (contact.found) {
            ++hits;
            EXPECT_NEAR(query.fraction, contact.time, 1e-3) << "case " << i;
        }
    }
    EXPECT_GT(hits, 50);
}

}  // namespace
