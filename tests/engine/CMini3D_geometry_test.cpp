// The 3D layer's geometry: tangent bases, ray-triangle and segment-box tests.
#include "engine/CMini3D.h"

#include <gtest/gtest.h>

namespace {

constexpr float kTolerance = 1e-5f;

// The normal is fixed at +z, and texture coordinates default to zero for tests that look only at
// positions.
SVertex at(const float x, const float y, const float z, const float u = 0.0f, const float v = 0.0f) {
    return SVertex{x, y, z, 0.0f, 0.0f, 1.0f, u, v};
}

// Reads three floats in a row, so a caller may pass the address of the first of three adjacent
// members, as the ray tests do with hit.x and hit.nx.
void expectVector(const float* const actual, const float x, const float y, const float z, const char* const what) {
    EXPECT_NEAR(actual[0], x, kTolerance) << what;
    EXPECT_NEAR(actual[1], y, kTolerance) << what;
    EXPECT_NEAR(actual[2], z, kTolerance) << what;
}

// --- tangent bases ---

struct SBasisCase {
    const char* name;
    float u1;             // u of the vertex at (1, 0, 0); the vertex at (0, 1, 0) has v 1
    float normal[3];      // of every vertex
    float tangent[3];
    float binormal[3];
};

const SBasisCase kBasisCases[] = {
    {"texture along x and y", 1.0f, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {"mirrored u keeps the tangent along -x", -1.0f, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {"tilted normal: binormal bent around the tangent", 1.0f, {0.0f, 0.6f, 0.8f}, {1.0f, 0.0f, 0.0f},
     {0.0f, 0.8f, -0.6f}},
};

TEST(TangentBasisTest, MatchesHandComputedBases) {
    for (const SBasisCase& c : kBasisCases) {
        SVertex vertices[3] = {at(0, 0, 0, 0, 0), at(1, 0, 0, c.u1, 0), at(0, 1, 0, 0, 1)};
        // Replaces the +z normal that at() supplies, before the basis is computed from it.
        for (SVertex& v : vertices) {
            v.nx = c.normal[0];
            v.ny = c.normal[1];
            v.nz = c.normal[2];
        }
        const uint16_t indices[3] = {0, 1, 2};
        SBasis basis[3];
        CMini3D::computeTangentBasis(vertices, 3, indices, 1, basis);
        for (const SBasis& b : basis) {
            expectVector(b.tangent, c.tangent[0], c.tangent[1], c.tangent[2], c.name);
            expectVector(b.binormal, c.binormal[0], c.binormal[1], c.binormal[2], c.name);
        }
    }
}

// Equal texture coordinates on all corners give no direction for u or v. Such a triangle must add
// nothing to the vertex it shares, and vertices used by no other triangle end with zero vectors
// instead of the result of a division by zero.
TEST(TangentBasisTest, TriangleWithoutTextureSpreadAddsNothing) {
    // Triangle 0 1 2 is mapped; 0 3 4 has one texture coordinate on all three corners.
    const SVertex vertices[5] = {at(0, 0, 0, 0, 0), at(1, 0, 0, 1, 0), at(0, 1, 0, 0, 1), at(-1, 0, 0, 0, 0),
                                 at(0, -1, 0, 0, 0)};
    const uint16_t indices[6] = {0, 1, 2, 0, 3, 4};
    SBasis basis[5];
    CMini3D::computeTangentBasis(vertices, 5, indices, 2, basis);
    expectVector(basis[0].tangent, 1, 0, 0, "shared vertex keeps the mapped triangle's tangent");
    expectVector(basis[0].binormal, 0, 1, 0, "shared vertex keeps the mapped triangle's binormal");
    expectVector(basis[3].tangent, 0, 0, 0, "a vertex of the unmapped triangle only");
    expectVector(basis[3].binormal, 0, 0, 0, "a vertex of the unmapped triangle only");
}

TEST(TangentBasisTest, SkipsTrianglesWithIndicesPastTheVertices) {
    const SVertex vertices[3] = {at(0, 0, 0, 0, 0), at(1, 0, 0, 1, 0), at(0, 1, 0, 0, 1)};
    // Index 3 equals the vertex count, so it is the first invalid one. The whole second triangle
    // is dropped, although its other corners, 0 and 2, are valid.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    SBasis basis[3];
    CMini3D::computeTangentBasis(vertices, 3, indices, 2, basis);
    expectVector(basis[0].tangent, 1, 0, 0, "the sound triangle still counts");
}

TEST(TangentBasisTest, VertexBasisReadsTheChosenTextureSet) {
    // The zero initialisation matters: it leaves the first texture set without any spread for the
    // second half of the test.
    SVertexBasis vertices[3] = {};
    const float positions[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int32_t i = 0; i < 3; ++i) {
        vertices[i].x = positions[i][0];
        vertices[i].y = positions[i][1];
        vertices[i].nz = 1.0f;
        // The second set maps x to v and y to u: the first set is all zero.
        vertices[i].u2 = positions[i][1];
        vertices[i].v2 = positions[i][0];
    }
    const uint16_t indices[3] = {0, 1, 2};
    // The last argument picks the texture set, 1 or 2.
    CMini3D::computeVertexBasis(vertices, 3, indices, 1, 2);
    expectVector(vertices[1].tangent, 0, 1, 0, "second set: u runs along y");
    expectVector(vertices[1].binormal, 1, 0, 0, "second set: v runs along x");
    // Runs on the same array again, so the bases from the previous call must be replaced, not
    // added to; otherwise the old tangent would still show.
    CMini3D::computeVertexBasis(vertices, 3, indices, 1, 1);
    expectVector(vertices[1].tangent, 0, 0, 0, "first set has no texture spread");
    expectVector(vertices[1].binormal, 0, 0, 0, "first set has no texture spread");
}

// --- ray against triangle ---

TEST(RayTriangleTest, HitsTheFrontWithBarycentricTextureCoordinates) {
    // With this winding (b - a) x (c - a) points along -z, towards the ray's origin, which makes
    // this the front. The vertices carry normals along +z, so the expected -z shows that the hit
    // normal comes from the face and not from them.
    const SVertex a = at(0, 0, 0, 0, 0);
    const SVertex b = at(0, 1, 0, 4, 0);
    const SVertex c = at(1, 0, 0, 0, 8);
    const float origin[3] = {0.25f, 0.25f, -1.0f};
    const float direction[3] = {0.0f, 0.0f, 1.0f};
    SVertex hit{};
    // The return value is the distance along the direction: from z = -1 to the plane z = 0 it is
    // 1. The hit point is a + 0.25 * (b - a) + 0.25 * (c - a), and the texture coordinates use the
    // same weights.
    EXPECT_NEAR(CMini3D::intersectTriangle(origin, direction, &a, &b, &c, &hit, 10.0f), 1.0f, kTolerance);
    expectVector(&hit.x, 0.25f, 0.25f, 0.0f, "hit point");
    expectVector(&hit.nx, 0.0f, 0.0f, -1.0f, "unit face normal");
    EXPECT_NEAR(hit.u, 1.0f, kTolerance) << "beta 0.25 of b's u 4";
    EXPECT_NEAR(hit.v, 2.0f, kTolerance) << "gamma 0.25 of c's v 8";
}

TEST(RayTriangleTest, MissesAndEdges) {
    const SVertex a = at(0, 0, 0);
    const SVertex b = at(0, 1, 0);
    const SVertex c = at(1, 0, 0);
    const float up[3] = {0.0f, 0.0f, 1.0f};
    // The limit is exclusive, so a hit at distance 1 with limit 1 counts as a miss, while edges
    // and corners belong to the triangle. The point (0.75, 0.75) is outside because its weights
    // add up to 1.5, more than 1.
    const struct {
        const char* name;
        float origin[3];
        bool reversed;
        float limit;
        float expected;
    } cases[] = {
        {"back of the triangle", {0.25f, 0.25f, -1.0f}, true, 10.0f, kNoHit},
        {"limit reached exactly", {0.25f, 0.25f, -1.0f}, false, 1.0f, kNoHit},
        {"behind the origin", {0.25f, 0.25f, 1.0f}, false, 10.0f, kNoHit},
        {"outside the edges", {0.75f, 0.75f, -1.0f}, false, 10.0f, kNoHit},
        {"on an edge", {0.0f, 0.5f, -1.0f}, false, 10.0f, 1.0f},
        {"on a corner", {1.0f, 0.0f, -2.0f}, false, 10.0f, 2.0f},
    };
    for (const auto& c0 : cases) {
        // Swapping b and c reverses the winding, so the same ray now meets the back. The hit
        // pointer may be null when only the distance is wanted.
        const float result = c0.reversed ? CMini3D::intersectTriangle(c0.origin, up, &a, &c, &b, nullptr, c0.limit)
                                         : CMini3D::intersectTriangle(c0.origin, up, &a, &b, &c, nullptr, c0.limit);
        EXPECT_NEAR(result, c0.expected, kTolerance) << c0.name;
    }
}

// Seen along z this triangle shrinks to a line, so the inside test has to drop x, the largest part
// of the normal. The hit (2, 0.25, 0.5) has weight 0.5 for b, which runs along z, and 0.25 for c,
// which runs along y.
TEST(RayTriangleTest, ProjectsOnTheDominantAxis) {
    // A triangle in the x = 2 plane facing -x, hit from the origin along +x.
    const SVertex a = at(2, 0, 0, 0, 0);
    const SVertex b = at(2, 0, 1, 1, 0);
    const SVertex c = at(2, 1, 0, 0, 1);
    const float origin[3] = {0.0f, 0.25f, 0.5f};
    const float direction[3] = {1.0f, 0.0f, 0.0f};
    SVertex hit{};
    EXPECT_NEAR(CMini3D::intersectTriangle(origin, direction, &a, &b, &c, &hit, 10.0f), 2.0f, kTolerance);
    expectVector(&hit.nx, -1.0f, 0.0f, 0.0f, "faces the ray");
    EXPECT_NEAR(hit.u, 0.5f, kTolerance);
    EXPECT_NEAR(hit.v, 0.25f, kTolerance);
}

// --- segment against box ---

TEST(SegmentBoxTest, EntryFractionAndFace) {
    const float min[3] = {0.0f, 0.0f, 0.0f};
    const float max[3] = {1.0f, 1.0f, 1.0f};
    // The result is a fraction of the segment, not a distance: -1 + 2t = 0 gives 0.5. With two
    // faces to cross the later one counts: in the third row y enters at 0.25 and z at 0.5, so the
    // -z face is reported. A start inside gives 0 and a normal against the direction of travel.
    const struct {
        const char* name;
        float origin[3];
        float segment[3];
        float expected;
        float normal[3];
    } cases[] = {
        {"enters the -x face", {-1.0f, 0.5f, 0.5f}, {2.0f, 0.0f, 0.0f}, 0.5f, {-1.0f, 0.0f, 0.0f}},
        {"enters the +y face", {0.5f, 3.0f, 0.5f}, {0.0f, -4.0f, 0.0f}, 0.5f, {0.0f, 1.0f, 0.0f}},
        {"enters the -z face last of two", {0.5f, -0.5f, -1.0f}, {0.0f, 2.0f, 2.0f}, 0.5f, {0.0f, 0.0f, -1.0f}},
        {"touches the edge of the face", {-1.0f, 1.0f, 0.5f}, {2.0f, 0.0f, 0.0f}, 0.5f, {-1.0f, 0.0f, 0.0f}},
        {"from inside", {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 2.0f}, 0.0f, {0.0f, 0.0f, -1.0f}},
    };
    for (const auto& c : cases) {
        // The nines match no expected normal, so they show up if intersectBox leaves the array
        // unwritten.
        float normal[3] = {9.0f, 9.0f, 9.0f};
        EXPECT_NEAR(CMini3D::intersectBox(c.origin, c.segment, min, max, normal), c.expected, kTolerance) << c.name;
        expectVector(normal, c.normal[0], c.normal[1], c.normal[2], c.name);
    }
}

TEST(SegmentBoxTest, Misses) {
    const float min[3] = {0.0f, 0.0f, 0.0f};
    const float max[3] = {1.0f, 1.0f, 1.0f};
    // In the last row x enters at 0.25, where y is still -0.625, and leaves at 0.5, before y
    // enters at about 0.67, so the spans never overlap. The first row would need t = 2 to reach
    // the box, beyond the segment's end at 1.
    const struct {
        const char* name;
        float origin[3];
        float segment[3];
    } cases[] = {
        {"stops short", {-1.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.0f}},
        {"points away", {-1.0f, 0.5f, 0.5f}, {-2.0f, 0.0f, 0.0f}},
        {"parallel outside a slab", {-1.0f, 2.0f, 0.5f}, {2.0f, 0.0f, 0.0f}},
        {"passes beside the entry face", {-1.0f, -1.0f, 0.5f}, {4.0f, 1.5f, 0.0f}},
    };
    for (const auto& c : cases) {
        // The normal pointer may be null. The comparison is exact because a miss returns the
        // constant itself, not a computed value.
        EXPECT_EQ(CMini3D::intersectBox(c.origin, c.segment, min, max, nullptr), kNoHit) << c.name;
    }
}

}  // namespace
