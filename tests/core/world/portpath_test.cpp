// Path finding on the navigation graph: closest cells, walks, waypoints, failures and the queue.
#include "core/world/collision.h"
#include "core/world/portpath.h"
#include "core/world/set.h"
#include "shape/CEditorTools.h"
#include "support/CInStreamMemory.h"
#include "support/fatal.h"
#include "tests/core/world/LevelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using levelwriter::SLevelDesc;
using levelwriter::SPathCellDesc;
using levelwriter::SPathLevelOptions;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// Four rooms, 2 x 2: 0 (x 0..64, z 0..64) and 2 (z 64..128) indoor, 1 and 3 outdoor; a 4 x 4
// lattice of cells 16 apart in each room; room 2 has a wall at x = 32 from z = 64 to 112.
SPathLevelOptions fourRooms(const int32_t cellsPerSide = 4) {
    SPathLevelOptions options;
    options.grid.rooms = 4;
    // Four cells along a side of 64 stand at 8, 24, 40 and 56 from the room's edge, the
    // coordinates the tests below rely on.
    options.cellsPerSide = cellsPerSide;
    options.wallRooms = {2};
    return options;
}

// Looks a cell up by position, because its index depends on the order the graph is stored in.
// Comparing floats exactly works here since the lattice coordinates are small whole numbers.
// Returns -1 if no cell stands there.
int32_t cellAt(const CVector& p) {
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        const CVector& c = gPathCells[i].position;
        if (c.x == p.x && c.y == p.y && c.z == p.z) {
            return i;
        }
    }
    return -1;
}

// A file that cannot be opened gives an empty string, so a missing log fails in the checks on its
// text.
std::string readFile(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Moves on by one character after a match, so overlapping matches would be counted too.
size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// Supplies two kinds of level: a generated lattice of rooms for walks and searches, and a bare
// room with hand-made cells where the test needs to know the indices.
class PathTest : public LevelTest {
protected:
    void loadPathLevel(const SPathLevelOptions& options = fourRooms()) {
        loadLevel(levelwriter::generatePathLevel(options), "paths");
    }
    // A single-room level carrying the given cells as they stand.
    void loadCells(const std::vector<SPathCellDesc>& cells) {
        SLevelDesc level = grid(1);
        level.cells = cells;
        loadLevel(level, "cells");
    }
    void TearDown() override {
        // Closes the log here as well, since a failed ASSERT leaves a test before its own closing
        // call.
        setDebugLogFile(nullptr);
        LevelTest::TearDown();
    }
};

// Checks the order the closest-cell search relies on: the middle cell splits its range along one
// axis, and both halves are split again along the next. For 0 to 1999 the split is cell 999, with
// 0 to 998 before it and 1000 to 1999 after it. Equal values may stand on either side. ASSERT
// leaves just the current call, so the calls above it go on.
void expectKdOrder(const int32_t first, const int32_t last, const int32_t axis) {
    if (first > last) {
        return;
    }
    const int32_t m = (first + last) / 2;
    for (int32_t i = first; i <= last; ++i) {
        const int c = pathCellComparators[axis](&gPathCells[i], &gPathCells[m]);
        if (i < m) {
            ASSERT_LE(c, 0) << "cell " << i << " before the split " << m;
        } else if (i > m) {
            ASSERT_GE(c, 0) << "cell " << i << " after the split " << m;
        }
    }
    expectKdOrder(first, m - 1, (axis + 1) % 3);
    expectKdOrder(m + 1, last, (axis + 1) % 3);
}

// Twenty rooms of 10 x 10 cells make 2000, the largest count the text loader accepts.
TEST_F(PathTest, GeneratedGraphOfTwoThousandCellsIsInKdOrder) {
    SPathLevelOptions options;
    options.grid.rooms = 20;
    options.cellsPerSide = 10;
    options.wallRooms = {0, 3, 7};
    loadPathLevel(options);
    ASSERT_EQ(gPathCellCount, 2000);
    expectKdOrder(0, gPathCellCount - 1, 0);
    // The cells stand at y 1, and the bounds of the graph are widened by 100 both up and down.
    EXPECT_FLOAT_EQ(gPathGraphBounds.min.y, 1.0f - 100.0f);
    EXPECT_FLOAT_EQ(gPathGraphBounds.max.y, 1.0f + 100.0f);
    // Every edge length is the distance to the neighbour; the search state is reset.
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        // A negative entry ends the neighbour list early; a full list ends at kPathCellNeighbours.
        for (int32_t k = 0; k < kPathCellNeighbours && gPathCells[i].neighbours[k] >= 0; ++k) {
            const CVector d = gPathCells[gPathCells[i].neighbours[k]].position - gPathCells[i].position;
            ASSERT_FLOAT_EQ(gPathCells[i].edgeLengths[k], d.length());
        }
        ASSERT_EQ(gPathCells[i].searchStamp, 0u);
    }
    // The counter starts above the 0 held by the cells, so none of them looks visited already.
    EXPECT_EQ(gPathSearchStamp, 1u);
}

// The disabled flag is state of the running game: a level that carries it still loads with the
// cell enabled. The cache of closest cells must be emptied at the same time, as its indices belong
// to the graph before.
TEST_F(PathTest, LoadClearsTheDisabledFlagAndTheCache) {
    SLevelDesc level = levelwriter::generatePathLevel(fourRooms());
    level.cells[5].flags |= kPathCellDisabled;
    // A leftover entry for cell 7; a mask of 0 after loading marks the slot as empty.
    gClosestCellCache[3].mask = 0x40;
    gClosestCellCache[3].cell = 7;
    loadLevel(level, "paths");
    EXPECT_EQ(gPathCells[5].flags & kPathCellDisabled, 0);
    EXPECT_EQ(gClosestCellCache[3].mask, 0);
    gPortalSet.enablePathCell(5, false);
    gPortalSet.resetRoomState();
    EXPECT_EQ(gPathCells[5].flags & kPathCellDisabled, 0) << "the set's reset enables every cell";
    gPortalSet.free();
    EXPECT_EQ(gPathCellCount, 0);
}

// Puts 300 points to both the tree search and a plain scan over all cells. The scan applies the
// same filters for kind, mask, disabled cells and minimum distance, and so serves as the
// reference.
TEST_F(PathTest, ClosestCellMatchesALinearScan) {
    SPathLevelOptions options;
    options.grid.rooms = 9;
    options.cellsPerSide = 6;
    loadPathLevel(options);
    // Disabled after loading, because loading clears the flag.
    gPortalSet.enablePathCell(10, false);
    uint32_t seed = 7;
    const auto next = [&seed] {
        // The product wraps at 32 bits on purpose. With a fixed seed the same points come up on
        // each run.
        seed = seed * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, and scales them into 0 up to but
        // not including 1.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int32_t q = 0; q < 300; ++q) {
        // Coordinates run from -20 to 210, so some points lie outside the rooms and the search
        // also has to work from beyond the cells.
        const CVector p{-20.0f + 230.0f * next(), 10.0f * next(), -20.0f + 230.0f * next()};
        // The steps of 3, 5 and 4 have no common factor, so the kinds, masks and minimum distances
        // meet in changing combinations.
        const int32_t kind = q % 3;  // 0 any, 1 kind 1, 2 kind 2
        const int32_t mask = q % 5 == 0 ? 0x80 : 0x40;
        const float minimum = q % 4 == 0 ? 20.0f : 0.0f;
        int32_t expected = -1;
        float best = 1e30f;
        for (int32_t i = 0; i < gPathCellCount; ++i) {
            const SPathCell& c = gPathCells[i];
            const int32_t want = kind == 1 ? 0x01 : (kind == 2 ? 0x02 : 0);
            const CVector d = c.position - p;
            const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
            // The minimum distance is inclusive, and the strict comparison with best keeps the
            // first of several equally near cells.
            if ((c.flags & kPathCellDisabled) == 0 && (want == 0 || (c.flags & want) != 0) && (c.flags & mask) != 0 &&
                dd >= minimum * minimum && dd < best) {
                best = dd;
                expected = i;
            }
        }
        // The maximum of 1000 is larger than any distance here, so it does not affect these
        // queries.
        const CVector* const found = gPortalSet.findClosestPathPoint(p, kind, mask, 0, 0, minimum, 1000.0f);
        if (expected < 0) {
            EXPECT_EQ(found, nullptr) << q;
        } else {
            ASSERT_NE(found, nullptr) << q;
            const CVector d = *found - p;
            // Compares distances and not cells, as the two ways may settle on different cells at
            // the same distance.
            EXPECT_FLOAT_EQ(d.x * d.x + d.y * d.y + d.z * d.z, best) << q;
        }
    }
    const CVector on = gPathCells[0].position;
    // The answer points into the graph itself, which is why the address can be compared. At
    // distance 0 a maximum of 0.5 finds the cell.
    EXPECT_EQ(gPortalSet.findClosestPathPoint(on, 0, 0x40, 0, 0, 0.0f, 0.5f), &gPathCells[0].position);
    EXPECT_EQ(gPortalSet.findClosestPathPoint(on, 0, 0x40, 0, 0, 0.0f, 0.0f), nullptr)
        << "the maximum itself is excluded";
}

// The length limit lies between 29 and 31 indoors and between 99 and 101 when at least one end is
// outdoors. A climb of 3.0 passes and 3.5 does not. The ends must share a room or be in adjacent
// rooms, and the wall at x 32 stops a walk unless it passes beyond z 112.
TEST_F(PathTest, StraightWalks) {
    loadPathLevel();
    const SPathRequest request;
    const struct {
        const char* what;
        CVector from;
        CVector to;
        bool walkable;
    } cases[] = {
        {"29 indoors", {10, 1, 10}, {39, 1, 10}, true},
        {"31 indoors", {10, 1, 10}, {41, 1, 10}, false},
        {"31 outdoors", {70, 1, 10}, {101, 1, 10}, true},
        {"99 with an outdoor end", {127, 1, 10}, {28, 1, 10}, true},
        {"101 with an outdoor end", {127, 1, 10}, {26, 1, 10}, false},
        {"up 2.5", {10, 1, 10}, {10, 3.5f, 10}, true},
        {"up 3.0", {10, 1, 10}, {10, 4.0f, 10}, true},
        {"up 3.5", {10, 1, 10}, {10, 4.5f, 10}, false},
        {"through the wall", {20, 1, 80}, {44, 1, 80}, false},
        {"past the wall's end", {20, 1, 120}, {44, 1, 120}, true},
        {"rooms not adjacent", {60, 1, 60}, {68, 1, 68}, false},
        {"into the adjacent room", {60, 1, 60}, {60, 1, 68}, true},
        {"too short to test", {10, 1, 10}, {10.1f, 1, 10}, true},
        {"both ends outside every room", {10, -5, 10}, {39, -5, 10}, true},
        {"outside every room counts as indoors", {10, -5, 10}, {41, -5, 10}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(request.canWalkStraight(c.from, c.to), c.walkable) << c.what;
    }
}

// The walk test sweeps an upright rectangle along the path. For a start at y 1 it spans y 3.0 to
// 6.5, so its lower edge is 2 above the walking height and lower obstacles pass beneath it.
TEST(PathSweepTest, RectangleStandsSquareToTheTravel) {
    CCollisionInfo query;
    buildWalkSweep(query, CVector{10.0f, 1.0f, 20.0f}, CVector{30.0f, 1.0f, 20.0f});
    EXPECT_EQ(query.shape, kShapeFaceList);
    ASSERT_EQ(query.vertexCount, 4);
    ASSERT_EQ(query.faceCount, 2);
    // Travel along +x: the rectangle lies in the plane x = 10, 0.9 either side in z.
    const float expected[4][3] = {{10.0f, 3.0f, 20.9f}, {10.0f, 3.0f, 19.1f}, {10.0f, 6.5f, 19.1f}, {10.0f, 6.5f, 20.9f}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(query.vertices[i].x, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(query.vertices[i].y, expected[i][1], 1e-4f) << i;
        EXPECT_NEAR(query.vertices[i].z, expected[i][2], 1e-4f) << i;
    }
    // The two triangles share corner 3, so their indices must fit the order of the four corners
    // checked above.
    EXPECT_EQ(query.faces[0].index[2], 3);
    EXPECT_EQ(query.faces[1].index[0], 3);
    EXPECT_EQ(query.faces[1].index[2], 2);
    EXPECT_FLOAT_EQ(query.faceMotion.x, 20.0f);
    // Swept by the whole motion (to the no-hit fraction) and back by the back-off, 0.05 around.
    EXPECT_NEAR(query.bounds.max.x, 10.0f + 20.0f * 1.00001f + 0.05f, 1e-4f) << "bounds swept by the motion";
    // With a motion of 20 the box runs from 10 - 0.5 - 0.05 = 9.45 to just over 30.05. Bounds that
    // were too small would leave out geometry the sweep can touch.
    EXPECT_NEAR(query.bounds.min.x, 10.0f - 0.5f - 0.05f, 1e-4f) << "bounds reach back by the back-off";
}

// The result is 1 on arrival, 0 with a waypoint to walk to, and -1 on failure, where the waypoint
// is still set to the destination. From x 8 to 40 is 32, too long to walk straight indoors, so the
// route leads by way of the lattice cell at (24, 1, 8).
TEST_F(PathTest, NextWaypoints) {
    loadPathLevel();
    const struct {
        const char* what;
        CVector start;
        // For the walk around the wall the first waypoint is (24, 1, 56), a cell in room 0: z
        // below 64 is outside the walled room.
        CVector destination;
        int32_t result;
        CVector waypoint;
    } cases[] = {
        {"arrived", {10, 1, 10}, {10.4f, 1, 10}, 1, {10.4f, 1, 10}},
        {"straight 29 indoors", {10, 1, 10}, {39, 1, 10}, 0, {39, 1, 10}},
        {"31 indoors through the graph", {8, 1, 10}, {40, 1, 10}, 0, {24, 1, 8}},
        {"on the start cell: the next cell", {8, 1, 8.5f}, {40, 1, 10}, 0, {24, 1, 8}},
        {"around the wall through the next room", {20, 1, 76}, {44, 1, 76}, 0, {24, 1, 56}},
        {"along the wall towards its end", {24, 1, 72.5f}, {40, 1, 120}, 0, {24, 1, 88}},
        {"start outside the graph", {500, 1, 10}, {10, 1, 10}, -1, {10, 1, 10}},
    };
    for (const auto& c : cases) {
        // Clears what earlier cases left in the search, so that the rows do not depend on their
        // order.
        gPortalSet.resetPathSearch();
        SPathRequest request;
        request.init();
        request.start = c.start;
        request.destination = c.destination;
        EXPECT_EQ(request.getNextWaypoint(), c.result) << c.what;
        EXPECT_FLOAT_EQ(request.nextWaypoint.x, c.waypoint.x) << c.what;
        EXPECT_FLOAT_EQ(request.nextWaypoint.y, c.waypoint.y) << c.what;
        EXPECT_FLOAT_EQ(request.nextWaypoint.z, c.waypoint.z) << c.what;
    }
}

// Follows one request through three answers. Arrival leaves the remembered start untouched, a
// route through the graph records its cells, and a later straight walk sets them back to -1.
TEST_F(PathTest, ArrivalRecordsNothingAndAStraightWalkForgetsTheCells) {
    loadPathLevel();
    SPathRequest request;
    request.init();
    request.start.set(10.0f, 1.0f, 10.0f);
    request.destination.set(10.3f, 1.0f, 10.0f);
    EXPECT_EQ(request.getNextWaypoint(), 1);
    // The value -1e30 is what init() puts there, far from any real start, so finding it again
    // means that nothing was remembered.
    EXPECT_EQ(request.lastStart.x, -1e30f);
    // Now 31 away, just over the indoor limit, which forces the request onto the graph.
    request.destination.set(41.0f, 1.0f, 10.0f);
    ASSERT_EQ(request.getNextWaypoint(), 0);
    EXPECT_GE(request.startCell, 0);
    EXPECT_GE(request.nextCell, 0);
    EXPECT_EQ(request.lastResult, 0);
    // Moving the start to x 20 leaves 21 to go, short enough for a straight walk, and the answer
    // becomes the destination itself.
    request.start.set(20.0f, 1.0f, 10.0f);
    ASSERT_EQ(request.getNextWaypoint(), 0);
    EXPECT_EQ(request.startCell, -1);
    EXPECT_EQ(request.destinationCell, -1);
    EXPECT_FLOAT_EQ(request.lastAnswer.x, 41.0f);
}

TEST_F(PathTest, ARepeatedFailureIsWarnedOnce) {
    loadPathLevel();
    setDebugLogFile("debug.log");
    SPathRequest request;
    request.init();
    // No cell of the level matches this mask, so a start cell cannot be found.
    request.setCellMask(0x1000);
    EXPECT_EQ(request.getCellMask(), 0x1000);
    request.start.set(8.0f, 1.0f, 10.0f);
    request.destination.set(40.0f, 1.0f, 10.0f);
    EXPECT_EQ(request.getNextWaypoint(), -1);
    // The start has moved by half a unit in x and z. That is near enough for the remembered
    // failure to be returned without a new search and without a second warning.
    request.start.set(8.5f, 1.0f, 10.5f);
    EXPECT_EQ(request.getNextWaypoint(), -1) << "answered from memory";
    EXPECT_FLOAT_EQ(request.nextWaypoint.x, 40.0f);
    EXPECT_EQ(request.reachedCell, -1);
    // The log is closed before it is read back.
    setDebugLogFile(nullptr);
    const std::string log = readFile("debug.log");
    EXPECT_EQ(countOf(log, "WARNING: Can't find the closest path point that I can walk from start (8 1.0 10.0) - "
                           "pathfinding failed"),
              1u)
        << log;
}

// Two failures with different causes have to be told apart in the log: a level without cells, and
// a destination beyond the bounds of the graph.
TEST_F(PathTest, FailureWarnings) {
    setDebugLogFile("debug.log");
    loadLevel(grid(1), "nocells");
    SLevelDesc empty = grid(1);
    empty.cells.clear();
    loadLevel(empty, "nocells");
    SPathRequest request;
    request.start.set(2.0f, 1.0f, 2.0f);
    request.destination.set(50.0f, 1.0f, 50.0f);
    EXPECT_EQ(request.getNextWaypoint(), -1);
    loadPathLevel();
    request.init();
    request.start.set(10.0f, 1.0f, 10.0f);
    // A z of 900 lies far beyond the rooms, which end at 128.
    request.destination.set(10.0f, 1.0f, 900.0f);
    EXPECT_EQ(request.getNextWaypoint(), -1);
    setDebugLogFile(nullptr);
    const std::string log = readFile("debug.log");
    EXPECT_THAT(log, HasSubstr("WARNING: Pathfinding failed (no path graph)"));
    EXPECT_THAT(log, HasSubstr("WARNING: Pathfinding destination ( 10.0 1.0 900.0) is outside of path graph"));
}

// The cache decides the start and destination cells here, so that the start can stand next to
// the destination cell.
TEST_F(PathTest, DestinationCellWithoutParentIsAnswered) {
    loadPathLevel();
    const int32_t a = cellAt({8, 1, 8});
    const int32_t b = cellAt({24, 1, 8});
    const int32_t stale = cellAt({56, 1, 56});
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Cell b ends the route, so its parent link belongs to no step of it. If the link were
    // followed anyway, the answer would be the cell at (56, 1, 56).
    gPathCells[b].parent = stale;
    SPathRequest request;
    request.start.set(24.5f, 1.0f, 8.0f);
    // The distance of 32 along z is over the indoor limit, so the request cannot be settled by a
    // straight walk.
    request.destination.set(24.5f, 1.0f, 40.0f);
    // An entry holds the point asked about, the mask, the cell found and the direction, 1 for a
    // start and 0 for a destination. Planting both fixes the two cells of the request.
    gClosestCellCache[0] = {request.start, 0x40, a, 1};
    gClosestCellCache[1] = {request.destination, 0x40, b, 0};
    ASSERT_EQ(request.getNextWaypoint(), 0);
    EXPECT_EQ(request.nextCell, b);
    EXPECT_EQ(request.reachedCell, b);
    EXPECT_FLOAT_EQ(request.nextWaypoint.x, 24.0f) << "the destination cell, not a stale successor";
    EXPECT_FLOAT_EQ(request.nextWaypoint.z, 8.0f);

    // Start and destination on one cell: that cell.
    SPathRequest same;
    same.start.set(3.0f, 1.0f, 3.0f);
    same.destination.set(3.0f, 1.0f, 40.0f);
    // Both entries name cell a, so the route has no step and the cell itself has to be the answer.
    gClosestCellCache[2] = {same.start, 0x40, a, 1};
    gClosestCellCache[3] = {same.destination, 0x40, a, 0};
    ASSERT_EQ(same.getNextWaypoint(), 0);
    EXPECT_EQ(same.nextCell, a);
    EXPECT_FLOAT_EQ(same.nextWaypoint.x, 8.0f);
}

// The search stamp goes up by one with each new search, so it tells whether an answer came from
// the cache. An entry is shared only when direction and mask agree and the point is near enough.
TEST_F(PathTest, CacheSharesPointsCloserThanOneAndAHalf) {
    loadPathLevel();
    const SPathRequest request;
    const CVector p{10.0f, 1.0f, 10.0f};
    const int32_t cell = findClosestUsableCell(request, p, true);
    ASSERT_GE(cell, 0);
    const uint64_t stamp = gPathSearchStamp;
    // The distance is compared axis by axis: 1.4 on all three axes is about 2.42 in a straight
    // line and is still answered from the cache.
    EXPECT_EQ(findClosestUsableCell(request, p + CVector{1.4f, 1.4f, 1.4f}, true), cell);
    EXPECT_EQ(gPathSearchStamp, stamp) << "1.4 apart: answered by the cache";
    findClosestUsableCell(request, p + CVector{1.4f, 1.4f, 1.4f}, false);
    EXPECT_EQ(gPathSearchStamp, stamp + 1) << "the other direction is not shared";
    findClosestUsableCell(request, p + CVector{1.5f, 0.0f, 0.0f}, true);
    EXPECT_EQ(gPathSearchStamp, stamp + 2) << "1.5 apart: a new search";
    SPathRequest other;
    other.setCellMask(0x48);
    findClosestUsableCell(other, p, true);
    EXPECT_EQ(gPathSearchStamp, stamp + 3) << "another mask";
}

TEST_F(PathTest, ClosestUsableCellSkipsCellsBehindAWall) {
    loadPathLevel();
    const SPathRequest request;
    // Closest to the point is (40, 1, 72), on the far side of the wall at x = 32.
    const int32_t cell = findClosestUsableCell(request, CVector{31.0f, 1.0f, 72.0f}, true);
    ASSERT_GE(cell, 0);
    EXPECT_FLOAT_EQ(gPathCells[cell].position.x, 24.0f);
    EXPECT_FLOAT_EQ(gPathCells[cell].position.z, 72.0f);
}

// The mask of 0x40 is planted as a marker: it survives a call that changes nothing and becomes 0
// when a cell really changes, since cached answers may then be out of date.
TEST_F(PathTest, EnablingCellsClearsTheCacheOnlyOnAChange) {
    loadPathLevel();
    gClosestCellCache[0].mask = 0x40;
    gPortalSet.enablePathCell(3, true);
    EXPECT_EQ(gClosestCellCache[0].mask, 0x40) << "already enabled";
    gPortalSet.enablePathCell(3, false);
    EXPECT_NE(gPathCells[3].flags & kPathCellDisabled, 0);
    EXPECT_EQ(gClosestCellCache[0].mask, 0);
    gClosestCellCache[0].mask = 0x40;
    gPortalSet.enablePathCell(3, false);
    EXPECT_EQ(gClosestCellCache[0].mask, 0x40) << "already disabled";
    // The indices just below and just past the valid range are ignored and leave the cache alone.
    gPortalSet.enablePathCell(-1, false);
    gPortalSet.enablePathCell(gPathCellCount, false);
    EXPECT_EQ(gClosestCellCache[0].mask, 0x40);
    gPortalSet.enablePathCell(3, true);
    EXPECT_EQ(gPathCells[3].flags & kPathCellDisabled, 0);
}

// O(0) - A(-1) - X(9): a long edge reaches X first; O - B(4) - C(8) - X is cheaper but comes later.
std::vector<SPathCellDesc> costlyRouteCells() {
    // The names give the index of a cell in the vector, which is also its index in the loaded
    // graph.
    enum { O, A, B, C, X, G };
    std::vector<SPathCellDesc> cells(6);
    // Through A the way to X is 1 + 10 = 11 long, through B and C it is 4 + 4 + 1 = 9. A is taken
    // from the queue at cost 1 and so reaches X before C does at cost 8.
    const float xs[] = {0.0f, -1.0f, 4.0f, 8.0f, 9.0f, 10.0f};
    // Links are entered from both sides, so the graph can be walked in either direction.
    const std::vector<std::vector<int32_t>> links = {{A, B}, {O, X}, {O, C}, {B, X}, {A, C, G}, {X}};
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i].position = {xs[i], 1.0f, 5.0f};
        for (size_t k = 0; k < links[i].size(); ++k) {
            cells[i].neighbours[k] = links[i][k];
        }
    }
    return cells;
}

// The search answers with the cell from which it reached the goal, or with the origin itself if
// the goal is the origin or next to it. Filters apply to the cells on the way but not to the goal:
// G is found even when disabled or outside the mask, whereas a disabled X blocks the route.
TEST_F(PathTest, SearchKeepsTheFirstRouteAndAcceptsAnyGoal) {
    enum { O, A, B, C, X, G };
    const struct {
        const char* what;
        int32_t goal;
        int32_t disabled;
        int32_t goalFlags;
        int32_t answer;
    } cases[] = {
        {"costlier first route kept", G, -1, 0x40, X},
        {"disabled goal still found", G, G, 0x40, X},
        {"goal outside the mask still found", G, -1, 0x80, X},
        {"disabled intermediate cell blocks", G, X, 0x40, -1},
        {"goal is the origin", O, -1, 0x40, O},
        {"goal next to the origin", A, -1, 0x40, O},
    };
    for (const auto& c : cases) {
        std::vector<SPathCellDesc> cells = costlyRouteCells();
        cells[G].flags = c.goalFlags;
        // The flags 0x41 make X recognisable in the flags returned with the answer.
        cells[X].flags = 0x41;
        loadCells(cells);
        if (c.disabled >= 0) {
            // Has to follow loadCells(), as loading enables the cells again.
            gPortalSet.enablePathCell(c.disabled, false);
        }
        SPathRequest request;
        // A value the search cannot leave behind by chance, so the check for 0x41 shows that the
        // output was written.
        int32_t flags = -7;
        EXPECT_EQ(searchPathGraph(request, c.goal, O, flags), c.answer) << c.what;
        if (c.answer == X) {
            // X keeps A as its parent although the way through C is shorter: a cell that is
            // already queued is not given a better route.
            EXPECT_EQ(gPathCells[X].parent, A) << c.what;
            EXPECT_EQ(flags, 0x41) << c.what;
        }
    }
}

// No cell has the index -1, so the search runs until its queue is empty and has to have stamped
// all 2000 cells by then.
TEST_F(PathTest, SearchQueuesEveryOneOfTwoThousandCells) {
    SPathLevelOptions options;
    options.grid.rooms = 20;
    options.cellsPerSide = 10;
    loadPathLevel(options);
    const SPathRequest request;
    int32_t flags = 0;
    EXPECT_EQ(searchPathGraph(request, -1, 0, flags), -1);
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        ASSERT_EQ(gPathCells[i].searchStamp, gPathSearchStamp) << "cell " << i << " queued";
    }
}

TEST_F(PathTest, StampsDoNotWrap) {
    loadCells(costlyRouteCells());
    // A cell stamped long ago with the value a 32-bit counter would come back to.
    gPathCells[1].searchStamp = 5;
    // The next search raises the counter to 2^32 + 5. Cut down to 32 bits that would be 5, the old
    // stamp of cell 1, and the cell would be passed over as already queued.
    gPathSearchStamp = 4 + (static_cast<uint64_t>(1) << 32);
    const SPathRequest request;
    int32_t flags = 0;
    EXPECT_EQ(searchPathGraph(request, 5, 0, flags), 4) << "A is not taken as already queued";
    EXPECT_EQ(gPathCells[4].parent, 1);
}

// Lower costs come out first, and in these rows the later of two pushes with equal cost comes out
// before the earlier one. Since the search keeps the first route it finds, a change to this order
// can change which routes are returned.
TEST(PathQueueTest, TiesFollowTheHeapRules) {
    const struct {
        std::vector<std::pair<int32_t, float>> pushes;
        std::vector<int32_t> pops;
    } cases[] = {
        {{{1, 3.0f}, {2, 3.0f}}, {2, 1}},
        {{{1, 1.0f}, {2, 2.0f}, {3, 2.0f}}, {1, 3, 2}},
        {{{1, 5.0f}, {2, 1.0f}, {3, 4.0f}, {4, 0.5f}}, {4, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        // The queue is a global array with a count; setting the count to 0 empties it.
        gPathQueueCount = 0;
        for (const auto& [cell, cost] : c.pushes) {
            queuePush(cell, cost, 9);
        }
        std::vector<int32_t> order;
        int32_t cell = 0;
        float cost = 0.0f;
        while (queuePop(cell, cost)) {
            order.push_back(cell);
        }
        EXPECT_EQ(order, c.pops);
        // Pushing also stamps the cell, which is how the search knows that it has been queued.
        EXPECT_EQ(gPathCells[c.pushes[0].first].searchStamp, 9u);
    }
}

// Points come out sorted by name without regard to case: a1, A2, b1, x. The cell c9 carries the
// flag 0x80 and drops out under the mask 0x40.
TEST_F(PathTest, PatrolPointsSortedByNameWithoutCase) {
    std::vector<SPathCellDesc> cells(5);
    const char* names[] = {"b1", "A2", "x", "a1", "c9"};
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i].position = {static_cast<float>(i), 1.0f, 2.0f};
        cells[i].name = names[i];
    }
    cells[4].flags = 0x80;
    loadCells(cells);
    CVector out[4];
    // The filler of -1 matches no cell and shows which places were written.
    for (CVector& v : out) {
        v.set(-1.0f, -1.0f, -1.0f);
    }
    // The pattern asks for at least one character, which all the names here have.
    gPortalSet.getPatrolPoints(out, "?*", 4, 0x40);
    EXPECT_FLOAT_EQ(out[0].x, 3.0f) << "a1";
    EXPECT_FLOAT_EQ(out[1].x, 1.0f) << "A2";
    EXPECT_FLOAT_EQ(out[2].x, 0.0f) << "b1";
    EXPECT_FLOAT_EQ(out[3].x, 2.0f) << "x";
    // The lookup also ignores case and returns the index in the graph, here 3, not the place in
    // the sorted list.
    EXPECT_EQ(gPortalSet.findPathCell("A1"), 3);
    EXPECT_EQ(gPortalSet.findPathCell("none"), -1);
    gPortalSet.free();
    EXPECT_EQ(gPortalSet.findPathCell("a1"), -1) << "empty graph";
}

// Two limits apply. The first call allows 120 points, but the collection stops at 100 and 30 of
// the 130 are dropped. The second call matches the ten names p000 to p009 and allows 2, so 8 are
// dropped.
TEST_F(PathTest, PatrolPointsBeyondTheMaximumAreDropped) {
    std::vector<SPathCellDesc> cells(130);
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i].position = {static_cast<float>(i), 1.0f, 0.0f};
        char name[8];
        std::snprintf(name, sizeof(name), "p%03d", static_cast<int>(i));
        cells[i].name = name;
    }
    loadCells(cells);
    setDebugLogFile("debug.log");
    std::vector<CVector> out(130, CVector{-1.0f, -1.0f, -1.0f});
    gPortalSet.getPatrolPoints(out.data(), "P*", 120, 0x40);
    gPortalSet.getPatrolPoints(out.data(), "p00?", 2, 0x40);
    setDebugLogFile(nullptr);
    EXPECT_FLOAT_EQ(out[99].x, 99.0f);
    EXPECT_FLOAT_EQ(out[100].x, -1.0f) << "the collection holds 100";
    EXPECT_FLOAT_EQ(out[0].x, 0.0f);
    EXPECT_FLOAT_EQ(out[1].x, 1.0f);
    const std::string log = readFile("debug.log");
    // The log covers both calls, hence the sum of 38.
    EXPECT_EQ(countOf(log, "Ignoring patrol point"), 30u + 8u);
    EXPECT_EQ(countOf(log, "Error: Ignoring patrol point"), 30u + 8u) << "each in the toolkit's error box";
    EXPECT_THAT(log, HasSubstr("Ignoring patrol point 'p100' - too many!"));
}

// Without the toolkit (no window to show the box in) the extra points are still dropped and named
// in the debug output, through the portal set and through the world set alike.
TEST_F(PathTest, PatrolPointsBeyondTheMaximumAreDroppedWithoutTheToolkit) {
    std::vector<SPathCellDesc> cells(110);
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i].position = {static_cast<float>(i), 1.0f, 0.0f};
        char name[8];
        std::snprintf(name, sizeof(name), "p%03d", static_cast<int>(i));
        cells[i].name = name;
    }
    loadCells(cells);
    struct Case {
        const char* through;
        // A plain function pointer is enough for both ways in, as the lambdas capture nothing.
        void (*get)(CVector* out, int32_t maximum);
    };
    const Case cases[] = {
        {"portal set", [](CVector* out, int32_t maximum) { gPortalSet.getPatrolPoints(out, "p*", maximum, 0x40); }},
        {"world set", [](CVector* out, int32_t maximum) { gSet->getPatrolPoints(out, "p*", maximum, 0x40); }},
    };
    // The pointer is global, so it is kept here and put back right after the call under test.
    CEditorTools* const savedTools = gEditorTools;
    for (const Case& c : cases) {
        std::vector<CVector> out(110, CVector{-1.0f, -1.0f, -1.0f});
        setDebugLogFile("debug.log");
        gEditorTools = nullptr;
        c.get(out.data(), 100);
        gEditorTools = savedTools;
        setDebugLogFile(nullptr);
        EXPECT_FLOAT_EQ(out[0].x, 0.0f) << c.through;
        EXPECT_FLOAT_EQ(out[99].x, 99.0f) << c.through;
        EXPECT_FLOAT_EQ(out[100].x, -1.0f) << c.through;
        const std::string log = readFile("debug.log");
        // There are 110 cells for 100 places, so p100 to p109 are named in the log.
        EXPECT_EQ(countOf(log, "Ignoring patrol point"), 10u) << c.through;
        EXPECT_EQ(countOf(log, "Error: "), 0u) << c.through << ": no toolkit, so no error box";
        EXPECT_THAT(log, HasSubstr("Ignoring patrol point 'p109' - too many!")) << c.through;
        // Removes the log so that the next case cannot count these lines.
        std::remove("debug.log");
    }
}

// Loads the level once, then reads the same cells back as text in several versions. Normals are
// read from version 10, flags from 16 and names from 18; older texts give an upward normal, the
// flags 0x41 and an empty name.
TEST_F(PathTest, TextFormInEachVersionFamily) {
    SLevelDesc level = levelwriter::generatePathLevel(fourRooms(2));
    for (size_t i = 0; i < level.cells.size(); ++i) {
        level.cells[i].name = "n" + std::to_string(i);
        level.cells[i].normal = {0.0f, 0.8f, 0.6f};
    }
    level.cells[1].flags = 0x02;   // no class: ground added
    level.cells[2].flags = 0x180;  // classes kept as they are
    loadLevel(level, "paths");
    // A copy is needed because each text load overwrites the global graph.
    std::vector<SPathCell> binary(gPathCells, gPathCells + gPathCellCount);
    for (const int32_t version : {8, 9, 12, 17, 18}) {
        const std::string text = levelwriter::pathGraphText(level.cells, version);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        loadPathGraph(&in, version);
        ASSERT_EQ(gPathCellCount, static_cast<int32_t>(binary.size())) << version;
        for (int32_t i = 0; i < gPathCellCount; ++i) {
            const SPathCell& cell = gPathCells[i];
            EXPECT_FLOAT_EQ(cell.position.z, binary[i].position.z) << version;
            EXPECT_EQ(std::memcmp(cell.neighbours, binary[i].neighbours, sizeof(cell.neighbours)), 0) << version;
            EXPECT_FLOAT_EQ(cell.edgeLengths[0], binary[i].edgeLengths[0]) << version;
            const float normalY = version >= 10 ? 0.8f : 1.0f;
            EXPECT_FLOAT_EQ(cell.normal.y, normalY) << version;
            const int32_t flags = version >= 16 ? level.cells[i].flags : 0x41;
            // A cell with none of the bits in 0x1c8 gets 0x40 added: 0x02 becomes 0x42, while
            // 0x180 has such bits and stays as it is.
            EXPECT_EQ(cell.flags, (flags & 0x1c8) != 0 ? flags : flags | 0x40) << version << " cell " << i;
            EXPECT_STREQ(cell.name, version >= 18 ? binary[i].name : "") << version;
        }
    }
    // The last round read version 18, so these are flags taken from the text.
    EXPECT_EQ(gPathCells[1].flags, 0x42);
    EXPECT_EQ(gPathCells[2].flags, 0x180);
}

TEST_F(PathTest, DamagedTextFormsAreRefused) {
    const DeathTestFolder inFolder;
    std::vector<SPathCellDesc> cells(3);
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i].position = {static_cast<float>(i), 1.0f, 0.0f};
        cells[i].name = "c";
        cells[i].neighbours[0] = static_cast<int32_t>((i + 1) % 3);
    }
    // Each text is damaged in one place. A version 16 line without its flags is too short, a count
    // of 9 neighbours is refused as a count before any are read, and with a single cell the
    // neighbour index 1 is already past the end.
    const struct {
        const char* what;
        std::string text;
        int32_t version;
        const char* message;
    } cases[] = {
        {"no count", "// x\nmany\n", 18, "loadPathGraph - corrupt"},
        {"count above 2000", "// x\n2001\n", 12, "Invalid path cell count: 2001"},
        {"negative count", "// x\n-1\n", 18, "Invalid path cell count: -1"},
        {"short line", "// x\n1\n1,2,3, 0,1,0, 0\n", 16, "loadPathGraph - corrupt"},
        {"empty name", "// x\n1\n1,2,3, 0,1,0, 0, 64, \n", 18, "loadPathGraph - corrupt"},
        {"eight-character name", "// x\n1\n1,2,3, 0,1,0, 0, 64, abcdefgh\n", 18, "loadPathGraph - corrupt"},
        {"eight-character name before neighbours", "// x\n2\n1,2,3, 0,1,0, 1, 64, abcdefgh, 1\n4,5,6, 0,1,0, 0, 64, b\n",
         18, "loadPathGraph - corrupt"},
        {"nine neighbours", "// x\n1\n1,2,3, 0,1,0, 9, 64, a\n", 18, "Invalid path cell adj count: 9"},
        {"missing neighbour", "// x\n2\n1,2,3, 2, 1\n4,5,6, 0\n", 8, "loadPathGraph - corrupt"},
        {"neighbour past the count", "// x\n1\n1,2,3, 1, 1\n", 8, "loadPathGraph - corrupt"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                CInStreamMemory in(c.text.data(), static_cast<int32_t>(c.text.size()));
                loadPathGraph(&in, c.version);
            },
            ExitedWithCode(1), HasSubstr(c.message))
            << c.what;
    }
    // Below version 10 an oversized graph is skipped, leaving the graph empty.
    const std::string big = "// x\n2001\n" + std::string(2001, '\n') + "rest";
    // After the count come 2001 empty lines, one for each cell. The loader has to use up exactly
    // these, so that whatever follows the graph in the stream is read from the right place.
    CInStreamMemory in(big.data(), static_cast<int32_t>(big.size()));
    loadPathGraph(&in, 9);
    EXPECT_EQ(gPathCellCount, 0);
    // Eight zeroed bytes for four that are read, which leaves the string terminated.
    char rest[8] = {};
    in.read(rest, 4);
    EXPECT_STREQ(rest, "rest");
    // Seven characters is the longest name that loads; the eight-character names above are
    // refused.
    cells[2].name = "abcdefg";
    const std::string longest = levelwriter::pathGraphText(cells, 18);
    CInStreamMemory fine(longest.data(), static_cast<int32_t>(longest.size()));
    loadPathGraph(&fine, 18);
    EXPECT_EQ(gPathCellCount, 3);
    EXPECT_STREQ(gPathCells[2].name, "abcdefg") << "seven characters fill a name";
}

// The second argument becomes the top byte of the colour, and the flags choose the rest. For 0x100
// the normal decides as well: pointing down gives red, pointing up gives blue.
TEST(PathDebugTest, ColoursAndMarker) {
    SPathCell cell{};
    const struct {
        int32_t flags;
        float normalY;
        uint32_t colour;
    } cases[] = {
        {0x08, 1.0f, 0x80ff00ffu},
        {0x100, -1.0f, 0x80ff0000u},
        {0x100, 1.0f, 0x800000ffu},  // blue 510 held at 255
        {0x40, 1.0f, 0x8000ff00u},
        {0x80, 0.0f, 0x800000ffu},
        {0x01, 1.0f, 0x80ffffffu},
    };
    for (const auto& c : cases) {
        cell.flags = c.flags;
        cell.normal.set(0.0f, c.normalY, 0.0f);
        EXPECT_EQ(getPathCellDebugColour(cell, 0x80), c.colour) << std::hex << c.flags << " " << c.normalY;
    }
    CBoundingBox3D box;
    getPathCellMarkerBox(box);
    // The marker is 0.75 wide and rises from z 0 to 0.75, so it stands on its origin in z.
    EXPECT_FLOAT_EQ(box.max.x - box.min.x, 0.75f);
    EXPECT_FLOAT_EQ(box.min.z, 0.0f);
    EXPECT_FLOAT_EQ(box.max.z, 0.75f);
}

// A result of 0 keeps the cells and copies the waypoint into lastAnswer; a result of -1 sets the
// cells to -1, since a failed search leaves no route to continue.
TEST_F(PathTest, RememberAndDebugAccessors) {
    loadPathLevel();
    SPathRequest request;
    request.start.set(1.0f, 2.0f, 3.0f);
    request.destination.set(4.0f, 5.0f, 6.0f);
    request.nextWaypoint.set(7.0f, 8.0f, 9.0f);
    request.startCell = 3;
    request.reachedCell = 4;
    request.remember(0);
    EXPECT_EQ(request.startCell, 3);
    EXPECT_FLOAT_EQ(request.lastAnswer.z, 9.0f);
    request.remember(-1);
    EXPECT_EQ(request.lastResult, -1);
    EXPECT_EQ(request.startCell, -1);
    EXPECT_EQ(request.reachedCell, -1);
    // Asked for in capitals, the cell is found, and its name comes back in the spelling it was
    // stored with.
    const int32_t named = gPortalSet.findPathCell("PT3");
    ASSERT_GE(named, 0);
    EXPECT_STREQ(getPathCellName(named), "pt3");
    // An index of -1 gives an empty string that can be printed as it is.
    EXPECT_STREQ(getPathCellName(-1), "");
    CVector p{0.0f, 0.0f, 0.0f};
    getPathCellPosition(p, named);
    // The position is the first lattice place of room 3: 64 + 8 on both x and z.
    EXPECT_FLOAT_EQ(p.x, 72.0f);
    EXPECT_FLOAT_EQ(p.z, 72.0f);
}

}  // namespace
