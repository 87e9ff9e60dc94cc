// Rails: set-up by type, spirals, polylines and splines, and the closest rail to a point.
#include "core/actors/mission.h"
#include "core/props/rail.h"
#include "support/random.h"
#include "tests/core/props/PropFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks how a rail is built from mission text and how it then answers questions about its shape.
// A typical test fills an SRailProps, railLines turns it into a block, the fixture's rail() loads
// that block and runs setup, and the result is compared with values worked out by hand or by dense
// sampling. The tests of loading and saving compare values before any setup, because setup
// recentres the points and moves the actor.
constexpr float kPi = 3.14159265f;

// The base lines come first, then the rail's own. The version decides which rail fields are
// written, so a caller asking for an older one must give loadProp the same number.
missionwriter::CBlock railLines(const missionwriter::SRailProps& props, const float x = 32.0f,
                                const float y = 2.0f, const float z = 16.0f, const float heading = 0.0f,
                                const int32_t version = CRail::kVersion) {
    missionwriter::CBlock lines = propBaseLines(x, y, z, heading);
    missionwriter::railProps(lines, version, props);
    return lines;
}

missionwriter::SRailProps polyline(const std::vector<std::vector<float>>& points) {
    missionwriter::SRailProps props;
    props.type = 0;
    props.pointCount = static_cast<int32_t>(points.size());
    props.points = points;
    return props;
}

// A straight spline along +x: one end point before and one after the travelled part.
missionwriter::SRailProps straightSpline(const int32_t count, const float spacing) {
    missionwriter::SRailProps props;
    props.type = 1;
    props.pointCount = count;
    // With count 5 and spacing 4 the points lie at x = 0, 4, 8, 12 and 16, and the travelled part
    // runs from 4 to 12.
    for (int32_t i = 0; i < count; ++i) {
        props.points.push_back({spacing * static_cast<float>(i), 0.0f, 0.0f});
    }
    return props;
}

class RailPropTest : public PropFixture {
protected:
    // The flags are globals and outlive a test. The white texture is the one a rail carries when
    // its block names none.
    void SetUp() override {
        PropFixture::SetUp();
        addColourTexture("bbwhite.raw", 0xFFFFFFFF);
        gShowRails = 0;
        gRailFinder = nullptr;
        gMission.editMode = 0;
    }
    void TearDown() override {
        gShowRails = 0;
        gMission.editMode = 0;
        PropFixture::TearDown();
    }
    // The returned rail already has its counts corrected and, unless it is a spiral, its points
    // recentred. Tests that need the raw loaded values call loadProp directly.
    CRail& rail(const missionwriter::SRailProps& props, const float x = 32.0f, const float y = 2.0f,
                const float z = 16.0f, const float heading = 0.0f) {
        CRail& made = loadProp<CRail>("CRail", railLines(props, x, y, z, heading));
        made.setup();
        return made;
    }
};

TEST_F(RailPropTest, RegisteredExemptFromCollisionAndProcessing) {
    CBraskActor* const made = createActorByClassName("CRail");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getActorType(), &CRail::actorType);
    EXPECT_EQ(made->noCollision, 1);
    EXPECT_EQ(made->processOff, 1);
    EXPECT_EQ(made->isStatic(), 0);
    destroyActor(made);
}

// The last three columns hold the state after setup. A polyline under two points or a spline under
// four is raised to that minimum with its points at zero. A spiral's count comes from its turns:
// 1.3 turns give 10 steps of an eighth, two more points make 12, and the turns are written back as
// 10 / 8 = 1.25. The cap of 96 leaves 94 steps, so 20 turns become 11.75; the floor of four leaves
// 2 steps, or 0.25.
TEST_F(RailPropTest, SetupFixesCountsByType) {
    const struct {
        const char* what;
        int32_t type;
        int32_t pointCount;
        float spiralUnitCount;
        int32_t points;
        float turns;
        bool zeroed;
    } rows[] = {
        {"polyline of one point", 0, 1, 4.0f, 2, 4.0f, true},
        {"spline of three points", 1, 3, 4.0f, 4, 4.0f, true},
        {"polyline of three", 0, 3, 4.0f, 3, 4.0f, false},
        {"spiral 1.3 turns", 2, 0, 1.3f, 12, 1.25f, false},
        {"spiral 20 turns", 2, 0, 20.0f, 96, 11.75f, false},
        {"spiral 0.1 turns", 2, 0, 0.1f, 4, 0.25f, false},
        {"spiral of negative turns", 2, 0, -3.0f, 4, 0.25f, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        missionwriter::SRailProps props;
        props.type = row.type;
        props.pointCount = row.pointCount;
        for (int32_t i = 0; i < row.pointCount; ++i) {
            // The y of 1 and z of 2 keep the input points off the origin, so the zeroed rows prove
            // that setup cleared them.
            props.points.push_back({3.0f * static_cast<float>(i), 1.0f, 2.0f});
        }
        props.spiralUnitCount = row.spiralUnitCount;
        const CRail& r = rail(props);
        EXPECT_EQ(r.pointCount, row.points);
        EXPECT_FLOAT_EQ(r.spiralUnitCount, row.turns);
        if (row.zeroed) {
            for (const CVector& p : r.points) {
                EXPECT_TRUE(vectorNear(p, CVector{0.0f, 0.0f, 0.0f}));
            }
            // Centred on nothing: the actor stays where it was.
            EXPECT_TRUE(vectorNear(r.position, CVector{32.0f, 2.0f, 16.0f}));
        }
    }
}

// Eight points a turn and two more make 10. Neighbours are 45 degrees apart and 8 / 8 = 1 unit
// higher, with point 1 at angle 0 and height 0. So point 3 stands at 90 degrees and height 2,
// point 9 a full turn on at height 8, and point 0 at -45 degrees and height -1, which the box
// takes in too.
TEST_F(RailPropTest, SpiralHasEightPointsATurnAndStaysOnTheActor) {
    missionwriter::SRailProps props;
    props.type = 2;
    props.spiralUnitCount = 1.0f;
    props.spiralRadius = 3.0f;
    props.spiralUnitHeight = 8.0f;
    for (const int32_t clockwise : {0, 1}) {
        props.spiralClockwise = clockwise;
        const CRail& r = rail(props);
        ASSERT_EQ(r.pointCount, 10);
        const float sign = clockwise != 0 ? -1.0f : 1.0f;
        // One point before the start and one after the end.
        EXPECT_TRUE(vectorNear(r.points[0], CVector{3.0f * std::cos(kPi / 4.0f), -1.0f, -sign * 3.0f * std::sin(kPi / 4.0f)}, 1e-4f));
        EXPECT_TRUE(vectorNear(r.points[1], CVector{3.0f, 0.0f, 0.0f}, 1e-4f));
        EXPECT_TRUE(vectorNear(r.points[3], CVector{0.0f, 2.0f, sign * 3.0f}, 1e-4f));
        EXPECT_TRUE(vectorNear(r.points[9], CVector{3.0f, 8.0f, 0.0f}, 1e-4f));
        EXPECT_TRUE(vectorNear(r.position, CVector{32.0f, 2.0f, 16.0f})) << "spirals are not recentred";
        EXPECT_TRUE(vectorNear(r.box.min, CVector{-3.0f, -1.0f, -3.0f}, 1e-4f));
        EXPECT_TRUE(vectorNear(r.box.max, CVector{3.0f, 8.0f, 3.0f}, 1e-4f));
    }
}

TEST_F(RailPropTest, SetupCentresThePointsAndKeepsTheWorldShape) {
    // Turned a quarter: local +x runs along world -z.
    const CRail& r = rail(polyline({{10.0f, 0.0f, 0.0f}, {20.0f, 4.0f, 0.0f}}), 32.0f, 2.0f, 16.0f, kPi / 2.0f);
    // The middle of the points' box, (15, 2, 0), is subtracted from them, so (10, 0, 0) becomes
    // (-5, -2, 0).
    EXPECT_TRUE(vectorNear(r.points[0], CVector{-5.0f, -2.0f, 0.0f}));
    EXPECT_TRUE(vectorNear(r.points[1], CVector{5.0f, 2.0f, 0.0f}));
    CVector centre;
    r.rotation.transform(centre, CVector{15.0f, 2.0f, 0.0f});
    // The middle is turned by the heading before it is added to the actor's position. Here it
    // turns to about (0, 2, -15), which puts the actor near (32, 4, 1); added unturned, it would
    // shift the rail in the world.
    EXPECT_TRUE(vectorNear(r.position, CVector{32.0f, 2.0f, 16.0f} + centre, 1e-4f));
    EXPECT_TRUE(vectorNear(r.box.min, CVector{-5.0f, -2.0f, 0.0f}));
    EXPECT_TRUE(vectorNear(r.box.max, CVector{5.0f, 2.0f, 0.0f}));
    EXPECT_EQ(r.renderMain, 1);
}

// The measure is the squared horizontal distance plus half the square of the height difference
// beyond one unit. For (3, 2, 4) against the origin that is 9 + 16 + 0.5 x (2 - 1)^2 = 25.5. A
// range compared with it has to be squared as well.
TEST_F(RailPropTest, RailDistanceIgnoresOneUnitOfHeight) {
    const struct {
        CVector a;
        CVector b;
        float distance;
    } rows[] = {
        {{0.0f, 0.9f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
        {{0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2.0f},
        {{0.0f, -3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2.0f},
        {{3.0f, 1.0f, 4.0f}, {0.0f, 0.0f, 0.0f}, 25.0f},
        {{3.0f, 2.0f, 4.0f}, {0.0f, 0.0f, 0.0f}, 25.5f},
    };
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(railDistance(row.a, row.b), row.distance) << describe(row.a);
    }
}

// The whole part of t picks the segment and the fraction the place along it, so 1.5 is the middle
// of the second segment and three points give a range of 0 to 2. The corner's tangent is (1, 0, 0)
// plus (0, 0, 1) brought to unit length.
TEST_F(RailPropTest, PolylinePointsAndTangents) {
    const CRail& r = rail(polyline({{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 4.0f}}));
    // After recentring the points are (-2,0,-2), (2,0,-2), (2,0,2).
    const float h = std::sqrt(0.5f);
    const struct {
        float t;
        CVector point;
        CVector tangent;
    } rows[] = {
        {0.0f, {-2.0f, 0.0f, -2.0f}, {1.0f, 0.0f, 0.0f}},
        {0.5f, {0.0f, 0.0f, -2.0f}, {1.0f, 0.0f, 0.0f}},
        // The corner: both segments' directions.
        {1.0f, {2.0f, 0.0f, -2.0f}, {h, 0.0f, h}},
        {1.5f, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        // The last point: the last segment's direction.
        {2.0f, {2.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}},
        // Outside the range: clamped.
        {-1.0f, {-2.0f, 0.0f, -2.0f}, {1.0f, 0.0f, 0.0f}},
        {7.0f, {2.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const auto& row : rows) {
        CVector point;
        CVector tangent;
        r.polylinePoint(point, row.t, &tangent);
        EXPECT_TRUE(vectorNear(point, row.point)) << row.t;
        EXPECT_TRUE(vectorNear(tangent, row.tangent)) << row.t;
    }
}

// A query beside a segment gives the foot on it, and one past an end is held to the end point:
// from x = 28 the answer is the start at x = 30. On this level rail height does not change the
// place, so (36, 9, 19) still lands on (34, 2, 19).
TEST_F(RailPropTest, ClosestPointOnAPolyline) {
    // World points (30,2,16) .. (34,2,16) .. (34,2,20).
    const CRail& r = rail(polyline({{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 4.0f}}), 30.0f, 2.0f, 16.0f);
    const struct {
        CVector query;
        CVector point;
        CVector direction;
    } rows[] = {
        {{31.0f, 2.5f, 14.0f}, {31.0f, 2.0f, 16.0f}, {1.0f, 0.0f, 0.0f}},
        {{28.0f, 2.0f, 15.0f}, {30.0f, 2.0f, 16.0f}, {1.0f, 0.0f, 0.0f}},
        {{36.0f, 9.0f, 19.0f}, {34.0f, 2.0f, 19.0f}, {0.0f, 0.0f, 1.0f}},
        {{34.0f, 2.0f, 25.0f}, {34.0f, 2.0f, 20.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const auto& row : rows) {
        CVector point;
        CVector direction;
        r.closestPoint(point, row.query, direction);
        EXPECT_TRUE(vectorNear(point, row.point, 1e-4f)) << describe(row.query);
        EXPECT_TRUE(vectorNear(direction, row.direction, 1e-4f)) << describe(row.query);
    }
}

// The reference is the least rail distance over 3001 samples of the travelled part, which for six
// points runs from t = 1 to t = 4. The heading of 0.3 gives localToWorld a real turn to apply, so
// an answer left in local coordinates would not fit.
TEST_F(RailPropTest, ClosestPointOnASplineMatchesADenseSampling) {
    missionwriter::SRailProps props;
    props.type = 1;
    props.pointCount = 6;
    props.points = {{0, 0, 0}, {4, 0, 0}, {8, 2, 6}, {12, 0, 8}, {18, 4, 6}, {22, 4, 2}};
    const CRail& r = rail(props, 32.0f, 2.0f, 16.0f, 0.3f);
    seedRandom(5);
    for (int32_t k = 0; k < 20; ++k) {
        const CVector query = r.position + CVector{static_cast<float>(randomNumber() % 24) - 12.0f,
                                                   static_cast<float>(randomNumber() % 8) - 4.0f,
                                                   static_cast<float>(randomNumber() % 16) - 8.0f};
        CVector point;
        CVector direction;
        r.closestPoint(point, query, direction);
        float best = 1e30f;
        for (int32_t i = 0; i <= 3000; ++i) {
            CVector local;
            r.splinePoint(local, 1.0f + 3.0f * static_cast<float>(i) / 3000.0f, nullptr);
            CVector world;
            r.localToWorld(world, local);
            best = std::min(best, railDistance(query, world));
        }
        // The answer may be a little worse than the sampling, in the squared units of
        // railDistance: for a best of 10 the limit is 10 + 0.1 + 0.2 = 10.3.
        EXPECT_LE(railDistance(query, point), best + 0.1f + best * 0.02f) << describe(query);
        EXPECT_NEAR(direction.length(), 1.0f, 1e-4f);
    }
}

// The rails get different frictions, so the friction handed back tells which one was chosen.
TEST_F(RailPropTest, FindClosestRailTakesTheNearestRailWithinRange) {
    // Two equal rails 2 units either side of x = 32, and a steeper one further away.
    CRail& left = rail(polyline({{0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f}}), 30.0f, 2.0f, 16.0f);
    left.friction = 0.2f;
    CRail& right = rail(polyline({{0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f}}), 34.0f, 2.0f, 16.0f);
    right.friction = 0.7f;
    CRail& far = rail(polyline({{0.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 4.0f}}), 50.0f, 2.0f, 16.0f);
    far.friction = 0.9f;

    CVector point = {-1.0f, -1.0f, -1.0f};
    CVector direction = {-1.0f, -1.0f, -1.0f};
    float friction = -1.0f;
    // Nothing within range: the outputs stay as they were.
    EXPECT_FALSE(findClosestRail(CVector{10.0f, 2.0f, 50.0f}, 3.5f, point, direction, friction));
    EXPECT_TRUE(vectorNear(point, CVector{-1.0f, -1.0f, -1.0f}));
    EXPECT_TRUE(vectorNear(direction, CVector{-1.0f, -1.0f, -1.0f}));
    EXPECT_EQ(friction, -1.0f);
    // Within the sphere but beyond range by rail distance: 0.5 x (6 - 1)^2 > 3.5^2.
    EXPECT_FALSE(findClosestRail(CVector{30.0f, 8.0f, 16.0f}, 3.5f, point, direction, friction));
    EXPECT_EQ(friction, -1.0f);

    // From x = 33 the right rail measures 1^2 = 1 and the left one 3^2 = 9; the half unit of
    // height counts for nothing. Both are under 3.5^2 = 12.25, so being in range is not enough to
    // win.
    ASSERT_TRUE(findClosestRail(CVector{33.0f, 2.5f, 17.0f}, 3.5f, point, direction, friction));
    EXPECT_TRUE(vectorNear(point, CVector{34.0f, 2.0f, 17.0f}, 1e-4f));
    EXPECT_TRUE(vectorNear(direction, CVector{0.0f, 0.0f, 1.0f}, 1e-4f));
    EXPECT_FLOAT_EQ(friction, 0.7f);

    // Halfway between: the first the set finds wins.
    CBraskActor* found[4];
    // Both rails measure 2^2 = 4 here, so a later one may replace the best only when strictly
    // nearer. Their order comes from the set's sphere query, so the test asks that query instead
    // of assuming the order of creation.
    const int32_t count = gSet->findActorsInSphere(CVector{32.0f, 2.0f, 16.0f}, 3.5f, found, 4, nullptr);
    ASSERT_EQ(count, 2);
    ASSERT_TRUE(findClosestRail(CVector{32.0f, 2.0f, 16.0f}, 3.5f, point, direction, friction));
    EXPECT_FLOAT_EQ(friction, static_cast<CRail*>(found[0])->friction);

    ASSERT_TRUE(findClosestRail(CVector{50.0f, 3.0f, 17.0f}, 3.5f, point, direction, friction));
    EXPECT_TRUE(vectorNear(direction, CVector{0.0f, 0.6f, 0.8f}, 1e-4f));
    EXPECT_FLOAT_EQ(friction, 0.9f);
}

// The result is 32.15223 x (|y| - friction x level part). For (0.8, -0.6, 0) and friction 1 that
// is 32.15223 x (0.6 - 0.8), a slowing down. A vertical rail has no level part, so friction 3
// changes nothing there, and up and down give the same value.
TEST_F(RailPropTest, SlideAccelerationFromSlopeAndFriction) {
    const struct {
        CVector direction;
        float friction;
        float acceleration;
    } rows[] = {
        {{1.0f, 0.0f, 0.0f}, 0.5f, -16.076115f},
        {{0.0f, 1.0f, 0.0f}, 0.5f, 32.15223f},
        {{0.0f, -1.0f, 0.0f}, 3.0f, 32.15223f},
        {{0.8f, -0.6f, 0.0f}, 0.0f, 0.6f * 32.15223f},
        {{0.8f, -0.6f, 0.0f}, 1.0f, -0.2f * 32.15223f},
        // A hair above unit length from rounding.
        {{0.0f, 1.0000001f, 0.0f}, 0.5f, 32.152233f},
    };
    for (const auto& row : rows) {
        const float a = railSlideAcceleration(row.direction, row.friction);
        // With y a hair above 1, 1 - y^2 is negative, and a square root of it would be NaN.
        EXPECT_TRUE(std::isfinite(a)) << describe(row.direction);
        EXPECT_NEAR(a, row.acceleration, 1e-4f) << describe(row.direction);
    }
}

// Three vertices ring each sample, and a span between two rings has three sides of two triangles,
// so 4 samples give 12 vertices and 18 triangles. The short polyline has a sample at each of its
// points, and the spline's 3 samples match its travelled points 1 to 3.
TEST_F(RailPropTest, TubeHasThreeVerticesASampleAndSixTrianglesASpan) {
    const struct {
        const char* what;
        missionwriter::SRailProps props;
        int32_t samples;
    } rows[] = {
        // 40 units: steps of 10, then 15 and 15 under the 16-unit chord.
        {"straight polyline", polyline({{0.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 0.0f}}), 4},
        {"short polyline", polyline({{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 0.0f}}), 3},
        {"straight spline", straightSpline(5, 4.0f), 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        missionwriter::SRailProps props = row.props;
        props.renderMe = 1;
        const CRail& r = rail(props);
        EXPECT_EQ(r.tube.vertexCount, 3 * row.samples);
        EXPECT_EQ(r.tube.faceCount, 6 * (row.samples - 1));
        EXPECT_EQ(r.tube.frameCount, 1);
        EXPECT_STREQ(r.tube.material.baseTexture.name, "bbwhite.raw");
        // Each ring lies 0.2 around the rail, its normals unit length.
        for (int32_t i = 0; i < r.tube.vertexCount; ++i) {
            const SVertex& v = r.tube.vertices[i];
            EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-3f);
            EXPECT_FLOAT_EQ(v.v, (i % 3) * 0.5f);
        }
        // The first span joins vertices 0 to 2 with 3 to 5. Six indices make a side: corners 0 and
        // 1, then 1 and 2, then 2 back to 0, which closes the tube. The order within a triangle
        // sets its winding.
        const uint16_t* f = r.tube.faces;
        EXPECT_EQ(std::vector<uint16_t>(f, f + 18),
                  (std::vector<uint16_t>{0, 4, 3, 0, 1, 4, 1, 5, 4, 1, 2, 5, 0, 5, 2, 0, 3, 5}));
    }
}

// Along the tube u starts at -7 and must turn back before it leaves -7.5 to 7.5. The rail is 400
// units long so that u meets a limit; if no ring has a lower u than the one before, the test
// fails.
TEST_F(RailPropTest, TubeTextureCoordinateBouncesBetweenLimits) {
    missionwriter::SRailProps props = polyline({{0.0f, 0.0f, 0.0f}, {400.0f, 0.0f, 0.0f}});
    props.renderMe = 1;
    const CRail& r = rail(props);
    ASSERT_GT(r.tube.vertexCount, 6);
    EXPECT_FLOAT_EQ(r.tube.vertices[0].u, -7.0f);
    bool fell = false;
    for (int32_t ring = 1; ring * 3 < r.tube.vertexCount; ++ring) {
        const float u = r.tube.vertices[ring * 3].u;
        EXPECT_GE(u, -7.5f);
        EXPECT_LE(u, 7.5f);
        fell = fell || u < r.tube.vertices[ring * 3 - 3].u;
    }
    EXPECT_TRUE(fell);
}

// The three splines have full tension, all points in one place, and doubled points at both ends.
TEST_F(RailPropTest, TubeBuildEndsOnZeroTangents) {
    missionwriter::SRailProps tight = straightSpline(6, 10.0f);
    tight.splineTension = 1.0f;
    missionwriter::SRailProps same = straightSpline(6, 0.0f);
    missionwriter::SRailProps bent;
    bent.type = 1;
    bent.pointCount = 5;
    bent.points = {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {10, 0, 10}};
    for (missionwriter::SRailProps props : {tight, same, bent}) {
        props.renderMe = 1;
        const CRail& r = rail(props);
        // Six vertices are two rings, the least that make a span, and even the spline without
        // length must give them. The upper limit comes from the faces, whose 16-bit indices reach
        // 65535.
        EXPECT_GE(r.tube.vertexCount, 6);
        EXPECT_LT(r.tube.vertexCount, 65536);
        for (int32_t i = 0; i < r.tube.vertexCount; ++i) {
            EXPECT_TRUE(std::isfinite(r.tube.vertices[i].x) && std::isfinite(r.tube.vertices[i].u));
        }
    }
}

// For a rail in view one of three switches is enough: gShowRails, edit mode or its own renderMe.
// The first rail has renderMe at 0, so its result follows the two globals.
TEST_F(RailPropTest, DrawnOnlyWhenShownEditedOrRendered) {
    missionwriter::SRailProps props = polyline({{-2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}});
    CRail& hidden = rail(props, 0.0f, 0.0f, 20.0f);
    EXPECT_EQ(hidden.render(), 0);
    gShowRails = 1;
    EXPECT_EQ(hidden.render(), 1);
    gShowRails = 0;
    gMission.editMode = 1;
    EXPECT_EQ(hidden.render(), 1);
    gMission.editMode = 0;
    toggleRailDisplay();
    EXPECT_EQ(gShowRails, 1);
    toggleRailDisplay();
    EXPECT_EQ(gShowRails, 0);

    props.renderMe = 1;
    CRail& drawn = rail(props, 0.0f, 0.0f, 20.0f);
    vyxnull::clearCalls();
    EXPECT_EQ(drawn.render(), 1);
    EXPECT_FALSE(vyxnull::lists().empty()) << "the tube is drawn";
    // Behind the camera.
    CRail& behind = rail(props, 0.0f, 0.0f, -20.0f);
    EXPECT_EQ(behind.render(), 0);
}

// Fields that an older block lacks keep their defaults: friction 0.5 before version 2, tension and
// clockwise 0 before 3, renderMe 0 and the white texture before 4. The values written here all
// differ from those defaults, so a field read or skipped in the wrong version shows.
TEST_F(RailPropTest, BlocksOfEveryVersionLoad) {
    missionwriter::SRailProps props;
    props.type = 1;
    props.pointCount = 4;
    props.points = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    props.friction = 0.25f;
    props.spiralRadius = 2.0f;
    props.spiralUnitHeight = 3.0f;
    props.spiralUnitCount = 1.5f;
    props.spiralClockwise = 1;
    props.splineTension = 0.3f;
    props.renderMe = 1;
    props.renderTexture = "HEADLITE.RAW";
    for (const int32_t version : {1, 2, 3, 4}) {
        SCOPED_TRACE(version);
        CRail& r = loadProp<CRail>("CRail", railLines(props, 32.0f, 2.0f, 16.0f, 0.0f, version), version);
        EXPECT_EQ(r.type, 1);
        EXPECT_EQ(r.pointCount, 4);
        EXPECT_TRUE(vectorNear(r.points[3], CVector{7.0f, 8.0f, 9.0f}));
        EXPECT_FLOAT_EQ(r.friction, version >= 2 ? 0.25f : 0.5f);
        EXPECT_FLOAT_EQ(r.splineTension, version >= 3 ? 0.3f : 0.0f);
        EXPECT_EQ(r.spiralClockwise, version >= 3 ? 1 : 0);
        EXPECT_EQ(r.renderMe, version >= 4 ? 1 : 0);
        EXPECT_STREQ(r.tube.material.baseTexture.name, version >= 4 ? "HEADLITE.RAW" : "bbwhite.raw");
    }
}

// Saved straight after loading, since setup would shift the points and move the actor, and the
// text would no longer match the block.
TEST_F(RailPropTest, BlockSavesBackUnchanged) {
    missionwriter::SRailProps spline = straightSpline(5, 3.0f);
    spline.renderMe = 1;
    spline.renderTexture = "HEADLITE.RAW";
    missionwriter::SRailProps spiral;
    spiral.type = 2;
    spiral.spiralUnitCount = 2.5f;
    for (const missionwriter::SRailProps& props : {polyline({{1, 2, 3}, {4, 5, 6}}), spline, spiral}) {
        const missionwriter::CBlock lines = railLines(props);
        CRail& r = loadProp<CRail>("CRail", lines);
        EXPECT_EQ(savedBlock(r), missionwriter::actorBlock("CRail", "Prop", lines));
    }
}

// The type is held to 0 to 2 and the stored count to 0 to 96. Of 100 listed points the last four
// are read and dropped, because the friction line after them must still be found in its place.
TEST_F(RailPropTest, OutOfRangeCountsAndTypesAreBounded) {
    const struct {
        const char* what;
        int32_t type;
        int32_t pointCount;
        int32_t lines;
        int32_t storedType;
        int32_t storedCount;
    } rows[] = {
        {"100 points listed", 0, 100, 100, 0, 96},
        {"negative count", 0, -4, 0, 0, 0},
        {"type 7", 7, 4, 4, 2, 4},
        {"type -1", -1, 3, 3, 0, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        missionwriter::SRailProps props;
        props.type = row.type;
        props.pointCount = row.pointCount;
        props.pointLines = row.lines;
        for (int32_t i = 0; i < row.lines; ++i) {
            props.points.push_back({static_cast<float>(i), 0.0f, 0.0f});
        }
        props.friction = 0.125f;
        CRail& r = loadProp<CRail>("CRail", railLines(props));
        EXPECT_EQ(r.type, row.storedType);
        EXPECT_EQ(r.pointCount, row.storedCount);
        // The lines after the points are still read in step.
        EXPECT_FLOAT_EQ(r.friction, 0.125f);
        if (row.storedCount == 96) {
            EXPECT_TRUE(vectorNear(r.points[95], CVector{95.0f, 0.0f, 0.0f}));
        }
        // The bounded values must also survive setup and a query. The empty polyline becomes two
        // points at zero, so its single segment has no length and the answer must still be finite.
        r.setup();
        CVector point;
        CVector direction;
        r.closestPoint(point, CVector{30.0f, 2.0f, 16.0f}, direction);
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(direction.x));
    }
}

// The draws overshoot on purpose: turns from -1 to 14 pass both the floor of 0.25 and the cap of
// 11.75, and counts from 0 to 96 include some too small for their type.
TEST_F(RailPropTest, RandomRailsSetUpAndAnswerWithFiniteValues) {
    seedRandom(1234);
    const auto draw = [](const float low, const float high) {
        return low + (high - low) * static_cast<float>(randomNumber()) / 32767.0f;
    };
    for (int32_t k = 0; k < 60; ++k) {
        missionwriter::SRailProps props;
        props.type = randomNumber() % 3;
        props.pointCount = randomNumber() % 97;
        for (int32_t i = 0; i < props.pointCount; ++i) {
            // Some points repeat the one before.
            if (i > 0 && randomNumber() % 4 == 0) {
                // The i > 0 test keeps back() off an empty vector. A repeated point makes a
                // segment of zero length, where dividing by the length would give values that are
                // not finite.
                props.points.push_back(props.points.back());
            } else {
                props.points.push_back({draw(-50.0f, 50.0f), draw(-10.0f, 10.0f), draw(-50.0f, 50.0f)});
            }
        }
        props.splineTension = draw(-1.0f, 2.0f);
        props.spiralUnitCount = draw(-1.0f, 14.0f);
        props.spiralRadius = draw(0.0f, 20.0f);
        props.renderMe = randomNumber() % 2;
        CRail& r = rail(props, 32.0f, 2.0f, 32.0f, draw(-kPi, kPi));
        SCOPED_TRACE("rail " + std::to_string(k) + " type " + std::to_string(r.type) + " count " +
                     std::to_string(r.pointCount));
        // Whatever count was drawn, setup must leave at least one segment on a polyline and four
        // points on a spline or spiral.
        ASSERT_GE(r.pointCount, r.type == 0 ? 2 : 4);
        ASSERT_LE(r.pointCount, kMaxRailPoints);
        for (int32_t q = 0; q < 5; ++q) {
            const CVector query = {draw(0.0f, 64.0f), draw(-5.0f, 20.0f), draw(0.0f, 64.0f)};
            CVector point;
            CVector direction;
            r.closestPoint(point, query, direction);
            ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
            ASSERT_TRUE(std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z));
        }
        // Takes the newest actor off the fixture's list at the end of the round, after the last
        // use of r.
        actors.pop_back();
    }
}

}  // namespace
