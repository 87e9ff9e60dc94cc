// The level builder: rooms, walls and openings, ground, render parts, doorways and paths.
#include "tests/core/world/LevelFixture.h"

#include "core/world/groundType.h"
#include "core/world/portal.h"
#include "core/world/portpath.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "tools/level/levelbuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using levelbuilder::SFloorPiece;
using levelbuilder::SLevelPlan;
using levelbuilder::SOpening;
using levelbuilder::SRoomPlan;
using ::testing::HasSubstr;

// Tolerance for the positions, heights and fractions that the collision queries compute.
constexpr float kEps = 1e-3f;

// The material numbers index the plan's materials, so a plan using this helper needs at least two
// of them. Fields not set here, such as outdoors, regionBelow and flightHeight, keep the defaults
// of SRoomPlan, and the tests change them afterwards where they need to.
SRoomPlan room(const std::string& name, const levelwriter::Vec3& min, const levelwriter::Vec3& max) {
    SRoomPlan plan;
    plan.name = name;
    plan.box = {min, max};
    plan.floorMaterial = 0;
    plan.wallMaterial = 1;
    plan.ceilingMaterial = 1;
    plan.groundType = GROUND_CONCRETE;
    return plan;
}

// The height is given at z0 and at z1, so a piece can slope along z but not along x; equal heights
// make it flat. A ground type of -1 takes the room's own: the hall's raised floor is built that
// way and is expected to report GROUND_CONCRETE.
SFloorPiece piece(const float x0, const float x1, const float z0, const float z1, const float y0, const float y1,
                  const int32_t ground = -1) {
    SFloorPiece p;
    p.x0 = x0;
    p.x1 = x1;
    p.z0 = z0;
    p.z1 = z1;
    p.yAtZ0 = y0;
    p.yAtZ1 = y1;
    p.groundType = ground;
    return p;
}

SOpening opening(const int32_t a, const int32_t b, const float from, const float to, const float bottom,
                 const float top) {
    return {a, b, from, to, bottom, top};
}

// Four rooms: "start" (x 0..32, z 0..32, floor 0) with a water basin 4 deep at x 4..12, z 4..12;
// the open-roofed "hall" east of it (x 32..64) with a wooden ramp at x 40..64 climbing from 0 at
// z 12 to 6 at z 24 and a raised floor at 6 over z 24..32; "upper" north of the hall (z 32..56,
// floor 6) with its own light; "end" east of "upper" (x 64..80). Holes: start-hall in x = 32,
// hall-upper in z = 32, upper-end in x = 64.
SLevelPlan fourRooms() {
    SLevelPlan plan;
    plan.materials.resize(2);
    plan.materials[0].baseTexture = "stone.tif";
    plan.materials[1].baseTexture = "wall.tif";
    SRoomPlan start = room("start", {0.0f, 0.0f, 0.0f}, {32.0f, 16.0f, 32.0f});
    start.floor.push_back(piece(4.0f, 12.0f, 4.0f, 12.0f, -4.0f, -4.0f, GROUND_WATER));
    SRoomPlan hall = room("hall", {32.0f, 0.0f, 0.0f}, {64.0f, 20.0f, 32.0f});
    hall.outdoors = true;
    hall.floor.push_back(piece(40.0f, 64.0f, 12.0f, 24.0f, 0.0f, 6.0f, GROUND_WOOD));
    hall.floor.push_back(piece(32.0f, 64.0f, 24.0f, 32.0f, 6.0f, 6.0f));
    SRoomPlan upper = room("upper", {32.0f, 6.0f, 32.0f}, {64.0f, 20.0f, 56.0f});
    levelbuilder::SRoomLight lamp;
    lamp.position = {40.0f, 18.0f, 40.0f};
    lamp.range = 20.0f;
    upper.lights.push_back(lamp);
    SRoomPlan end = room("end", {64.0f, 6.0f, 32.0f}, {80.0f, 18.0f, 56.0f});
    // The order sets the room numbers 0 to 3, which the openings below and the expectations of the
    // tests refer to. Inserting a room anywhere but at the end would shift them.
    plan.rooms = {start, hall, upper, end};
    plan.openings = {opening(0, 1, 12.0f, 20.0f, 0.0f, 10.0f), opening(1, 2, 44.0f, 52.0f, 6.0f, 16.0f),
                     opening(2, 3, 40.0f, 48.0f, 6.0f, 14.0f)};
    return plan;
}

// The rooms of the training route, north along x = 16: start, corridor, the open hall with a
// pool basin off the route, a corridor, the ramp room (ramp 0 -> 8 over z 176..200 beside
// decorative steps, raised floor beyond), the lever room and the exit room.
SLevelPlan trainingRooms() {
    SLevelPlan plan;
    plan.materials.resize(3);
    plan.rooms = {room("tr_start", {0.0f, 0.0f, 0.0f}, {32.0f, 16.0f, 32.0f}),
                  room("tr_corridor", {12.0f, 0.0f, 32.0f}, {20.0f, 12.0f, 72.0f}),
                  room("tr_hall", {-16.0f, 0.0f, 72.0f}, {48.0f, 24.0f, 136.0f}),
                  room("tr_passage", {12.0f, 0.0f, 136.0f}, {20.0f, 12.0f, 160.0f}),
                  room("tr_ramp", {0.0f, 0.0f, 160.0f}, {32.0f, 20.0f, 224.0f}),
                  room("tr_lever", {0.0f, 8.0f, 224.0f}, {32.0f, 24.0f, 256.0f}),
                  room("tr_exit", {0.0f, 8.0f, 256.0f}, {32.0f, 24.0f, 288.0f})};
    plan.rooms[2].outdoors = true;
    // The basin ends at x 6, leaving 6 units to the strip x 12..20 in which the openings of the
    // route lie.
    plan.rooms[2].floor.push_back(piece(-12.0f, 6.0f, 84.0f, 124.0f, -4.0f, -4.0f, GROUND_WATER));
    // This refers to an element inside plan.rooms, so no room may be added while it is in use; the
    // vector could move its elements and leave the reference dangling.
    SRoomPlan& ramp = plan.rooms[4];
    ramp.floor.push_back(piece(0.0f, 24.0f, 176.0f, 200.0f, 0.0f, 8.0f, GROUND_WOOD));
    // Step s covers 6 units of z at height 2 * (s + 1): the first lies over z 176..182 at 2, the
    // last over z 194..200 at 8, level with the raised floor that begins at 200. The steps take x
    // 24..32 and the ramp x 0..24, so the pieces touch without overlapping.
    for (int32_t s = 0; s < 4; ++s) {
        const float z = 176.0f + 6.0f * static_cast<float>(s);
        ramp.floor.push_back(piece(24.0f, 32.0f, z, z + 6.0f, 2.0f * static_cast<float>(s + 1),
                                   2.0f * static_cast<float>(s + 1), GROUND_WOOD));
    }
    ramp.floor.push_back(piece(0.0f, 32.0f, 200.0f, 224.0f, 8.0f, 8.0f));
    for (int32_t r = 0; r < 6; ++r) {
        // Opening r joins rooms r and r + 1. The lever and exit rooms have their floor at 8, so
        // openings 4 and 5 start there, while opening 3 still enters the ramp room at the ramp's
        // foot, at 0.
        const float bottom = r < 4 ? 0.0f : 8.0f;
        plan.openings.push_back(opening(r, r + 1, 12.0f, 20.0f, bottom, bottom + 10.0f));
    }
    return plan;
}

CVector cross(const CVector& a, const CVector& b) {
    return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The fields stand in the order of the packet's floats: position, normal, texture coordinates.
// decodeVertices fills them by position, so the order here must follow the packet.
struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

// The plain 32-byte vertices of a render packet, little-endian floats.
std::vector<Vertex> decodeVertices(const std::string& bytes) {
    std::vector<Vertex> out;
    // Stops before an incomplete vertex, so fewer than 32 bytes left over at the end are ignored
    // and an empty string gives no vertices.
    for (size_t at = 0; at + 32 <= bytes.size(); at += 32) {
        float f[8];
        for (int32_t k = 0; k < 8; ++k) {
            uint32_t word = 0;
            // Builds the word from its highest byte down, which gives the same result on a host of
            // either byte order: the bytes 00 00 80 3F become 0x3F800000, which is 1.0. The cast
            // to uint8_t keeps a negative char from spreading its sign over the upper bits, and
            // memcpy then reinterprets the word without breaking the aliasing rules.
            for (int32_t b = 3; b >= 0; --b) {
                word = (word << 8) | static_cast<uint8_t>(bytes[at + 4 * k + b]);
            }
            std::memcpy(&f[k], &word, sizeof(float));
        }
        out.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
    }
    return out;
}

// Takes a plan through both stages: build() has the builder turn it into a level description and
// then loads that description, after which the tests query the globals gSet, gPortalSet and
// gPathCells. Each test calls build() before its first query.
class LevelBuilderTest : public LevelTest {
protected:
    // Returns nothing because the ASSERT macros need a void function; the description is handed on
    // through the member level instead.
    void build(const SLevelPlan& plan) {
        std::string error;
        level = levelbuilder::buildLevel(plan, error);
        ASSERT_EQ(error, "");
        loadLevel(level, "built");
    }
    // The segment query of the game, from a to b.
    static CCollisionInfo segment(const CVector& a, const CVector& b) {
        // After the query, fraction is the share of the way from a to b that is free. A value
        // below 1 means a hit, and hitPoint and hitRoom then tell where.
        CCollisionInfo query;
        query.setSegment(a, b);
        gSet->collide(query);
        return query;
    }

    // The description as built, kept so that a test can compare it with what was loaded from it.
    levelwriter::SLevelDesc level;
};

TEST_F(LevelBuilderTest, PointsFindTheirRoomsAndNothingOutside) {
    build(fourRooms());
    ASSERT_EQ(gPortalSet.roomCount, 4);
    // A room of -1 means the point lies in no room. A point exactly on the plane x = 32 belongs to
    // the hall, not to the start. The basin lowers the start's space to -4 at its own place, so -2
    // is inside there and -4.5 is not.
    const struct {
        const char* what;
        CVector point;
        int32_t room;
    } cases[] = {
        {"start", {16.0f, 8.0f, 24.0f}, 0},
        {"down in the basin", {8.0f, -2.0f, 8.0f}, 0},
        {"hall", {48.0f, 10.0f, 4.0f}, 1},
        {"on the wall the start shares with the hall", {32.0f, 5.0f, 16.0f}, 1},
        {"high in the open hall", {48.0f, 19.9f, 16.0f}, 1},
        {"above the open hall", {48.0f, 20.5f, 16.0f}, -1},
        {"upper", {48.0f, 10.0f, 40.0f}, 2},
        {"under the upper room's floor", {48.0f, 3.0f, 40.0f}, -1},
        {"end", {72.0f, 10.0f, 44.0f}, 3},
        {"north of the start", {16.0f, 8.0f, 40.0f}, -1},
        {"below the basin", {8.0f, -4.5f, 8.0f}, -1},
        {"west of everything", {-1.0f, 5.0f, 5.0f}, -1},
        {"beyond the end", {81.0f, 10.0f, 44.0f}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gPortalSet.findRoom(c.point), c.room) << c.what;
    }
    EXPECT_EQ(gPortalSet.findRoomByName("upper"), 2);
    EXPECT_EQ(gPortalSet.rooms[1]->outdoors, 1);
    EXPECT_EQ(gPortalSet.rooms[0]->outdoors, 0);
}

TEST_F(LevelBuilderTest, ARegionBelowHoldsPointsUnderTheFloorWithoutFaces) {
    SLevelPlan plan = fourRooms();
    // The 10 units count down from the basin's floor at -4 and so end at -14: a point at -13.5 is
    // still in the room, one at -14.5 is not. The hall keeps its default and gains nothing below
    // its floor.
    plan.rooms[0].regionBelow = 10.0f;
    build(plan);
    const struct {
        const char* what;
        CVector point;
        int32_t room;
    } cases[] = {
        {"below the basin", {8.0f, -4.5f, 8.0f}, 0},
        {"near the region's bottom", {8.0f, -13.5f, 8.0f}, 0},
        {"below the region", {8.0f, -14.5f, 8.0f}, -1},
        {"under the hall beside it", {48.0f, -2.0f, 16.0f}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gPortalSet.findRoom(c.point), c.room) << c.what;
    }
    // No face is made down there: a ray falling through the basin still stops on its floor.
    const CCollisionInfo fall = segment(CVector{8.0f, 1.0f, 8.0f}, CVector{8.0f, -13.0f, 8.0f});
    ASSERT_LT(fall.fraction, 1.0f);
    EXPECT_NEAR(fall.hitPoint.y, -4.0f, kEps);
}

TEST_F(LevelBuilderTest, WallsStopQueriesAndOpeningsLetThemThrough) {
    build(fourRooms());
    // The fields at and room are read for hits only, so rows that expect a miss leave them at {}
    // and -1. The wall at x = 32 reports room 0 when struck from the start and room 1 when struck
    // from the hall: each room has its own face on the shared wall.
    const struct {
        const char* what;
        CVector from;
        CVector to;
        bool hit;
        CVector at;
        int32_t room;
    } cases[] = {
        {"the start's west wall", {8.0f, 5.0f, 20.0f}, {-4.0f, 5.0f, 20.0f}, true, {0.0f, 5.0f, 20.0f}, 0},
        {"through the hole to the hall", {24.0f, 5.0f, 16.0f}, {36.0f, 5.0f, 16.0f}, false, {}, -1},
        {"beside the hole", {24.0f, 5.0f, 24.0f}, {36.0f, 5.0f, 24.0f}, true, {32.0f, 5.0f, 24.0f}, 0},
        {"above the hole", {24.0f, 12.0f, 16.0f}, {36.0f, 12.0f, 16.0f}, true, {32.0f, 12.0f, 16.0f}, 0},
        {"back from the hall beside the hole", {36.0f, 5.0f, 4.0f}, {24.0f, 5.0f, 4.0f}, true, {32.0f, 5.0f, 4.0f}, 1},
        {"the start's ceiling", {16.0f, 8.0f, 24.0f}, {16.0f, 20.0f, 24.0f}, true, {16.0f, 16.0f, 24.0f}, 0},
        {"the hall's open roof", {48.0f, 10.0f, 4.0f}, {48.0f, 30.0f, 4.0f}, false, {}, -1},
        // What comes down from above stops on a closed room's roof and falls into an open one.
        {"down onto the start's roof", {16.0f, 40.0f, 24.0f}, {16.0f, 8.0f, 24.0f}, true, {16.0f, 16.0f, 24.0f}, 0},
        {"down into the open hall", {48.0f, 40.0f, 4.0f}, {48.0f, 10.0f, 4.0f}, false, {}, -1},
        {"out of the basin", {8.0f, -2.0f, 8.0f}, {16.0f, -2.0f, 8.0f}, true, {12.0f, -2.0f, 8.0f}, 0},
        {"into the ramp's side", {36.0f, 1.0f, 22.0f}, {44.0f, 1.0f, 22.0f}, true, {40.0f, 1.0f, 22.0f}, 1},
        {"into the raised floor's front", {36.0f, 3.0f, 20.0f}, {36.0f, 3.0f, 28.0f}, true, {36.0f, 3.0f, 24.0f}, 1},
        {"up through the hole to the upper room", {48.0f, 10.0f, 28.0f}, {48.0f, 10.0f, 40.0f}, false, {}, -1},
        {"the upper room's wall beside its hole", {40.0f, 10.0f, 40.0f}, {40.0f, 10.0f, 28.0f}, true,
         {40.0f, 10.0f, 32.0f}, 2},
        {"through the hole to the end", {56.0f, 10.0f, 44.0f}, {72.0f, 10.0f, 44.0f}, false, {}, -1},
        {"the end's far wall", {72.0f, 10.0f, 44.0f}, {90.0f, 10.0f, 44.0f}, true, {80.0f, 10.0f, 44.0f}, 3},
    };
    for (const auto& c : cases) {
        const CCollisionInfo query = segment(c.from, c.to);
        // Compares hit or miss before anything else and stops on a mismatch, since the point and
        // the room mean something for a hit only.
        ASSERT_EQ(query.fraction < 1.0f, c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(query.hitPoint.x, c.at.x, kEps) << c.what;
            EXPECT_NEAR(query.hitPoint.y, c.at.y, kEps) << c.what;
            EXPECT_NEAR(query.hitPoint.z, c.at.z, kEps) << c.what;
            EXPECT_EQ(query.hitRoom, c.room) << c.what;
        }
    }

    // A moving sphere, as bodies move, stops its radius short of the wall and passes the hole.
    CCollisionInfo body;
    // At z 26 the sphere is beside the hole, which ends at z 20. With radius 1 its centre can go
    // from x 20 to x 31 before it touches the wall at 32, which is 11 of the 20 units it wants to
    // move.
    body.setMovingSphere(CVector{20.0f, 5.0f, 26.0f}, 1.0f, CVector{20.0f, 0.0f, 0.0f});
    EXPECT_TRUE(gSet->collide(body));
    EXPECT_NEAR(body.fraction, 11.0f / 20.0f, kEps);
    CCollisionInfo through;
    // At z 16 and height 5 the sphere fills 15..17 and 4..6, well inside the hole of z 12..20 and
    // height 0..10, so it reaches x 36 unhindered.
    through.setMovingSphere(CVector{20.0f, 5.0f, 16.0f}, 1.0f, CVector{16.0f, 0.0f, 0.0f});
    EXPECT_FALSE(gSet->collide(through));
}

TEST_F(LevelBuilderTest, GroundFollowsPiecesRampsAndBasins) {
    build(fourRooms());
    // The ramp climbs 6 over the 12 units from z 12 to z 24, half a unit for each unit of z: at z
    // 18 that gives 3, at z 21 it gives 4.5. Each point lies a little above the floor it asks
    // about.
    const struct {
        const char* what;
        CVector point;
        float height;
        int32_t ground;
    } cases[] = {
        {"the start's floor", {20.0f, 1.0f, 24.0f}, 0.0f, GROUND_CONCRETE},
        {"in the basin", {8.0f, -3.0f, 8.0f}, -4.0f, GROUND_WATER},
        {"the hall's floor below the ramp", {36.0f, 1.0f, 16.0f}, 0.0f, GROUND_CONCRETE},
        {"halfway up the ramp", {52.0f, 4.0f, 18.0f}, 3.0f, GROUND_WOOD},
        {"three quarters up the ramp", {44.0f, 5.0f, 21.0f}, 4.5f, GROUND_WOOD},
        {"the raised floor", {48.0f, 7.0f, 28.0f}, 6.0f, GROUND_CONCRETE},
        {"the upper room", {48.0f, 7.0f, 44.0f}, 6.0f, GROUND_CONCRETE},
    };
    for (const auto& c : cases) {
        CCollisionInfo query;
        // The query is passed along to learn the ground type as well as the height; a caller who
        // needs the height alone may pass nullptr, as the training route test does.
        EXPECT_NEAR(gSet->getGroundHeight(c.point, 0.0f, &query), c.height, kEps) << c.what;
        EXPECT_EQ(query.hitGroundType, c.ground) << c.what;
    }
}

TEST_F(LevelBuilderTest, RenderPartsMatchTheCollisionFaces) {
    const SLevelPlan plan = fourRooms();
    build(plan);
    for (size_t r = 0; r < level.rooms.size(); ++r) {
        const levelwriter::SRoomDesc& desc = level.rooms[r];
        size_t renderTriangles = 0;
        size_t collisionTriangles = 0;
        for (const auto& part : desc.renderParts) {
            renderTriangles += part.packet.faces.size();
            EXPECT_GE(part.material, 0);
            EXPECT_LT(part.material, 2);
        }
        // Every drawn face collides; the roof over a closed room only collides, as two triangles.
        size_t roofTriangles = 0;
        // The conditional yields the counter itself, so roof triangles are added up apart and all
        // other parts go into the sum that must equal the drawn triangles.
        for (const auto& part : desc.collisionParts) {
            (part.name == "roof" ? roofTriangles : collisionTriangles) += part.triangles.size();
        }
        EXPECT_EQ(renderTriangles, collisionTriangles) << desc.name;
        EXPECT_EQ(roofTriangles, plan.rooms[r].outdoors ? 0u : 2u) << desc.name;
        EXPECT_EQ(gPortalSet.rooms[r]->renderPartCount, static_cast<int32_t>(desc.renderParts.size()));
    }
    // Every render triangle is wound to face along its vertices' normal, floors and walls face into
    // the room, and texture coordinates run with world positions at texelsPerUnit.
    const float texels = fourRooms().texelsPerUnit;
    for (size_t r = 0; r < level.rooms.size(); ++r) {
        const levelwriter::SRoomDesc& desc = level.rooms[r];
        // Packet positions are relative to the room's origin, which has to be added before they
        // can be compared with the loaded box or with the texture coordinates.
        const levelwriter::Vec3& o = desc.origin;
        const CRoom& loaded = *gPortalSet.rooms[r];
        const CVector centre = (loaded.box.min + loaded.box.max) * 0.5f;
        for (const auto& part : desc.renderParts) {
            const std::vector<Vertex> vertices = decodeVertices(part.packet.vertexBytes);
            for (const Vertex& v : vertices) {
                const CVector world{v.x + o[0], v.y + o[1], v.z + o[2]};
                const CVector normal{v.nx, v.ny, v.nz};
                // A side need not face the middle of the room. The ramp's side at x 40 looks west,
                // away from the hall's centre at x 48, so this test would fail there although the
                // face is right.
                if (part.name != "side") {
                    EXPECT_GT(dot(normal, centre - world), 0.0f) << desc.name << " " << part.name;
                }
                // The ramp counts as flat: at a slope of one half its normal has a y of about
                // 0.89. Flat faces take u from x and v from z. Walls take v from -y, so v grows
                // downwards, and u from whichever of x and z runs along them.
                const bool flat = std::fabs(v.ny) > 0.5f;
                const bool acrossX = std::fabs(v.nx) > 0.5f;
                EXPECT_FLOAT_EQ(v.u, (acrossX ? world.z : world.x) * texels) << desc.name << " " << part.name;
                EXPECT_FLOAT_EQ(v.v, (flat ? world.z : -world.y) * texels) << desc.name << " " << part.name;
            }
            for (const auto& face : part.packet.faces) {
                const Vertex& a = vertices[face[0]];
                const Vertex& b = vertices[face[1]];
                const Vertex& c = vertices[face[2]];
                // Crossing a-b with b-c gives the same vector as crossing a-b with a-c. The
                // product must be strictly above 0, so a triangle without area fails as well as
                // one wound the wrong way.
                const CVector winding = cross(CVector{b.x - a.x, b.y - a.y, b.z - a.z},
                                              CVector{c.x - b.x, c.y - b.y, c.z - b.z});
                EXPECT_GT(dot(winding, CVector{a.nx, a.ny, a.nz}), 0.0f) << desc.name << " " << part.name;
            }
        }
    }
    // The outdoor hall has no ceiling; the start has one, facing down.
    const auto named = [](const levelwriter::SRoomDesc& desc, const std::string& name) {
        int32_t count = 0;
        for (const auto& part : desc.renderParts) {
            count += part.name == name ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(named(level.rooms[0], "ceiling"), 1);
    EXPECT_EQ(named(level.rooms[1], "ceiling"), 0);
    // Its roof only collides.
    EXPECT_EQ(named(level.rooms[0], "roof"), 0);
    const auto colliding = [](const levelwriter::SRoomDesc& desc, const std::string& name) {
        int32_t count = 0;
        for (const auto& part : desc.collisionParts) {
            count += part.name == name ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(colliding(level.rooms[0], "roof"), 1);
    EXPECT_EQ(colliding(level.rooms[1], "roof"), 0);
    EXPECT_EQ(named(level.rooms[1], "side"), 1) << "the ramp's side and the raised floor's front";
}

TEST_F(LevelBuilderTest, DoorwaysVisibilityAdjacencyAndLights) {
    build(fourRooms());
    ASSERT_EQ(gPortalSet.doorwayCount, 3);
    // Doorways keep the order of the plan's openings, so number 1 is the hole between hall and
    // upper.
    const SDoorway& hole = gPortalSet.doorways[1];
    EXPECT_EQ(hole.roomA, 1);
    EXPECT_EQ(hole.roomB, 2);
    ASSERT_EQ(hole.vertexCount, 4);
    // Asks that each corner lie on the hole's edges without fixing which corner comes first.
    // Comparing with == works here because these whole numbers are exact in a float.
    for (int32_t v = 0; v < 4; ++v) {
        EXPECT_FLOAT_EQ(hole.polygon[v].z, 32.0f);
        EXPECT_TRUE(hole.polygon[v].x == 44.0f || hole.polygon[v].x == 52.0f);
        EXPECT_TRUE(hole.polygon[v].y == 6.0f || hole.polygon[v].y == 16.0f);
    }
    // Adjacency holds in both directions: the first pair follows the order of its opening, the
    // second is asked the other way round.
    EXPECT_TRUE(gPortalSet.isRoomAdjacent(0, 1));
    EXPECT_TRUE(gPortalSet.isRoomAdjacent(2, 1));
    EXPECT_FALSE(gPortalSet.isRoomAdjacent(0, 2));
    for (int32_t to = 0; to < 4; ++to) {
        EXPECT_TRUE(gPortalSet.canSeeRoom(0, to)) << "through the chain of holes to room " << to;
    }
    // Each doorway hangs below the one before it: the end seen from the start through all three.
    const CRoom& start = *gPortalSet.rooms[0];
    // Six entries come from three holes, each giving a doorway and the room behind it. The last
    // pair is doorway 2 and room 3, and the parent value 2 is a place in this list, where the
    // entry of doorway 1 stands.
    ASSERT_EQ(start.visibilityCount, 6);
    EXPECT_EQ(start.visibility[4].kind, 0);
    EXPECT_EQ(start.visibility[4].index, 2);
    EXPECT_EQ(start.visibility[4].parent, 2);
    EXPECT_EQ(start.visibility[5].kind, 1);
    EXPECT_EQ(start.visibility[5].index, 3);

    // One light per room: the default under the ceiling, the upper room's own where it was put.
    ASSERT_EQ(gPortalSet.lightCount, 4);
    const CPortalLight& defaultLight = gPortalSet.lights[0];
    // Without a light of its own the start gets one over the middle of its 32 by 32 floor, 1 below
    // the ceiling at 16.
    EXPECT_FLOAT_EQ(defaultLight.position.x, 16.0f);
    EXPECT_FLOAT_EQ(defaultLight.position.y, 15.0f);
    EXPECT_FLOAT_EQ(defaultLight.position.z, 16.0f);
    EXPECT_FLOAT_EQ(gPortalSet.lights[2].position.x, 40.0f);
    EXPECT_FLOAT_EQ(gPortalSet.lights[2].range, 20.0f);
    for (int32_t i = 0; i < gPortalSet.lightCount; ++i) {
        const CPortalLight& light = gPortalSet.lights[i];
        // At least one room must be listed before rooms[0] is read below.
        ASSERT_GE(light.roomCount, 1);
        EXPECT_EQ(gPortalSet.findRoom(light.position), light.rooms[0]) << "light " << i << " lists its room first";
        for (int32_t k = 0; k < light.roomCount; ++k) {
            const CRoom& lit = *gPortalSet.rooms[light.rooms[k]];
            // The lists must agree from both sides: for each room a light names, the light's
            // number must be found among that room's own lights. std::find returns end when it is
            // missing.
            const int32_t* end = lit.roomLights + lit.roomLightCount;
            EXPECT_NE(std::find(lit.roomLights, end, i), end) << "room " << light.rooms[k] << " lists light " << i;
        }
    }
    // The start's light reaches the hall through the hole; the end lies beyond its range.
    EXPECT_TRUE(defaultLight.reachesRoom(1));
    EXPECT_FALSE(defaultLight.reachesRoom(3));
    // The lamp hangs at (40, 18, 40), and the nearest point of the hole to the start is (32, 10,
    // 20). That is 8, 8 and 20 units away along the axes, about 23 in all, more than its range of
    // 20.
    EXPECT_FALSE(gPortalSet.lights[2].reachesRoom(0)) << "20 units reach no hole to the start";
}

// Every link of the graph is walkable: a segment 2 above the floor from each cell to each
// neighbour meets no wall, side or front.
void expectLinksWalkable() {
    // Without this, a level with no cells would pass, since the loop would have nothing to check.
    ASSERT_GT(gPathCellCount, 0);
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        for (const int32_t n : gPathCells[i].neighbours) {
            // The list of neighbours ends at the first negative entry when fewer than 8 are used.
            if (n < 0) {
                break;
            }
            // Raising both ends by the same amount keeps the segment off the floor it follows, and
            // between two cells of the ramp it climbs along with them.
            const CVector up{0.0f, 2.0f, 0.0f};
            CCollisionInfo query;
            query.setSegment(gPathCells[i].position + up, gPathCells[n].position + up);
            ASSERT_FALSE(gSet->collide(query)) << "cells " << i << " and " << n;
            const int32_t* back = gPathCells[n].neighbours;
            ASSERT_NE(std::find(back, back + 8, i), back + 8) << "link " << i << " - " << n << " both ways";
        }
    }
}

// Walks an agent by the game's path queries; the rooms it passes, in order.
std::vector<int32_t> walk(const CVector& from, const CVector& to) {
    // The request is both question and state: getNextWaypoint() reads start and destination and
    // leaves the next point in nextWaypoint, and the loop moves the agent by copying that into
    // start. A result of 0 means there is a point to go to, 1 means arrived, and anything else is
    // treated as no path.
    SPathRequest request;
    request.start = from;
    request.destination = to;
    // Rooms are looked up 1 above the agent's feet, so that the point lies inside the room rather
    // than on its floor.
    std::vector<int32_t> rooms = {gPortalSet.findRoom(from + CVector{0.0f, 1.0f, 0.0f})};
    // The limit ends the walk if the waypoints should ever run in a circle.
    for (int32_t step = 0; step < 200; ++step) {
        const int32_t result = request.getNextWaypoint();
        if (result == 1) {
            return rooms;
        }
        if (result != 0) {
            // An ASSERT cannot be used in a function that returns a value, so the failure is
            // recorded and the rooms passed so far are returned.
            ADD_FAILURE() << "no path from step " << step;
            return rooms;
        }
        CCollisionInfo query;
        query.setSegment(request.start + CVector{0.0f, 2.0f, 0.0f}, request.nextWaypoint + CVector{0.0f, 2.0f, 0.0f});
        EXPECT_FALSE(gSet->collide(query)) << "step " << step << " walks through geometry";
        request.start = request.nextWaypoint;
        const int32_t at = gPortalSet.findRoom(request.start + CVector{0.0f, 1.0f, 0.0f});
        // A room is added on each change, not once per room, so an agent that turned back would
        // list a room twice and fail the comparison with the expected route.
        if (at != rooms.back()) {
            rooms.push_back(at);
        }
    }
    ADD_FAILURE() << "not there after 200 steps";
    return rooms;
}

TEST_F(LevelBuilderTest, PathsRunThroughTheOpeningsOnly) {
    build(fourRooms());
    expectLinksWalkable();
    // Cells lie on the floor: on the ramp at its height, tilted with it.
    bool onRamp = false;
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        const SPathCell& cell = gPathCells[i];
        EXPECT_EQ(cell.flags, kPathCellGround);
        CCollisionInfo probe;
        EXPECT_NEAR(gSet->getGroundHeight(cell.position + CVector{0.0f, 0.5f, 0.0f}, 0.0f, &probe), cell.position.y,
                    kEps)
            << "cell " << i;
        // The ramp's normal has a z of about -0.45 and level floors have 0, so -0.1 tells them
        // apart. The ramp faces south because it climbs northwards.
        if (cell.normal.z < -0.1f) {
            onRamp = true;
            EXPECT_GT(cell.position.y, 0.0f);
            EXPECT_LT(cell.position.y, 6.0f);
        }
    }
    EXPECT_TRUE(onRamp);
    EXPECT_EQ(walk({20.0f, 0.0f, 28.0f}, {76.0f, 6.0f, 52.0f}), (std::vector<int32_t>{0, 1, 2, 3}));
}

// The open hall with a flier's lattice 8 over its floor, ramp and raised floor included.
TEST_F(LevelBuilderTest, AFlyingRoomGivesFliersCellsAboveItsFloorJoinedToTheWalkingCells) {
    SLevelPlan plan = fourRooms();
    // Over the raised floor at 6 the fliers' cells come to 14, still below the hall's ceiling at
    // 20.
    plan.rooms[1].flightHeight = 8.0f;
    build(plan);
    expectLinksWalkable();
    const levelwriter::SBox& hall = plan.rooms[1].box;
    int32_t flying = 0;
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        const SPathCell& cell = gPathCells[i];
        if (cell.flags == kPathCellGround) {
            continue;
        }
        ASSERT_EQ(cell.flags, kPathCellKind4) << "cell " << i;
        ++flying;
        EXPECT_EQ(gPortalSet.findRoom(cell.position), 1) << "cell " << i << " flies in the hall";
        CCollisionInfo probe;
        const float ground = gSet->getGroundHeight(cell.position, 0.0f, &probe);
        EXPECT_NEAR(cell.position.y - ground, 8.0f, kEps) << "cell " << i;
        int32_t below = 0;
        // Counts the neighbours that are fliers' cells too. Inside this loop the name hides the
        // fixture's level description.
        int32_t level = 0;
        for (const int32_t n : cell.neighbours) {
            if (n < 0) {
                break;
            }
            if (gPathCells[n].flags == kPathCellGround) {
                ++below;
                EXPECT_NEAR(gPathCells[n].position.x, cell.position.x, kEps);
                EXPECT_NEAR(gPathCells[n].position.z, cell.position.z, kEps);
            } else {
                ++level;
            }
        }
        EXPECT_EQ(below, 1) << "cell " << i << " is joined to the walking cell under it";
        EXPECT_GE(level, 2) << "cell " << i;
    }
    // Every other walking cell of the hall's 8 by 8 has one above it.
    EXPECT_EQ(flying, 16);

    // A flier asks for a point 9 over the hall's floor from the start room and gets there through
    // the cells above the floor; a walker's way to the floor under it keeps to the walking cells.
    const CVector high{(hall.min[0] + hall.max[0]) * 0.5f, 9.0f, 6.0f};
    SPathRequest flier;
    flier.init();
    // The mask names the kinds of cells a path may use. The walker below keeps what init() gives
    // it, and its waypoints are expected to stay near the floor.
    flier.cellMask = kPathCellGround | kPathCellKind4;
    flier.start = {20.0f, 0.0f, 16.0f};
    flier.destination = high;
    bool flew = false;
    for (int32_t step = 0; step < 40 && flier.getNextWaypoint() == 0; ++step) {
        // No floor in the hall is higher than 6 and no flier's cell there is lower than 8, so a
        // waypoint above 7 shows that the flier left the walking cells.
        flew = flew || flier.nextWaypoint.y > 7.0f;
        // A waypoint at the place where the agent already stands brings no progress, so the loop
        // ends there and the distance checked afterwards decides.
        if ((flier.nextWaypoint - flier.start).length() < 0.1f) {
            break;
        }
        flier.start = flier.nextWaypoint;
    }
    EXPECT_TRUE(flew) << "the way goes up through the flier's cells";
    // The fliers' cells stand 8 apart and 1 below the wanted point, so the test asks for nearness,
    // not for the exact place.
    EXPECT_LT((flier.start - high).length(), 6.0f) << "the flier reaches the point";
    SPathRequest walker;
    walker.init();
    walker.start = {20.0f, 0.0f, 16.0f};
    walker.destination = {high.x, 0.0f, high.z};
    for (int32_t step = 0; step < 40 && walker.getNextWaypoint() == 0; ++step) {
        EXPECT_LT(walker.nextWaypoint.y, 1.0f) << "step " << step;
        if ((walker.nextWaypoint - walker.start).length() < 0.1f) {
            break;
        }
        walker.start = walker.nextWaypoint;
    }
    EXPECT_LT((walker.start - walker.destination).length(), 6.0f) << "the walker reaches the floor under it";
}

TEST_F(LevelBuilderTest, TheTrainingRouteBuildsAndIsOpen) {
    const SLevelPlan plan = trainingRooms();
    build(plan);
    ASSERT_EQ(gPortalSet.roomCount, 7);
    for (int32_t r = 0; r < 7; ++r) {
        const levelwriter::SBox& box = plan.rooms[r].box;
        // A height of 9 over the room's lowest floor fits under the corridors' ceiling at 12 and
        // is still above the ramp room's raised floor at 8.
        const CVector middle{(box.min[0] + box.max[0]) * 0.5f, box.min[1] + 9.0f, (box.min[2] + box.max[2]) * 0.5f};
        EXPECT_EQ(gPortalSet.findRoom(middle), r);
    }
    EXPECT_EQ(gPortalSet.findRoom(CVector{0.0f, -2.0f, 100.0f}), 2) << "in the pool basin";
    // Along x = 16 nothing stands in the way from the start to the ramp, or from the raised floor
    // to the exit; the ramp climbs evenly.
    EXPECT_FALSE(segment({16.0f, 2.0f, 6.0f}, {16.0f, 2.0f, 174.0f}).fraction < 1.0f);
    EXPECT_FALSE(segment({16.0f, 10.0f, 204.0f}, {16.0f, 10.0f, 284.0f}).fraction < 1.0f);
    // The ramp gains 8 over the 24 units from z 176 to z 200, one for every three: z 182 gives 2
    // and z 197 gives 7. The first row and the last two check the level floors before and after
    // it.
    const struct {
        float z;
        float height;
    } ramp[] = {{170.0f, 0.0f}, {182.0f, 2.0f}, {188.0f, 4.0f}, {197.0f, 7.0f}, {212.0f, 8.0f}, {240.0f, 8.0f}};
    for (const auto& c : ramp) {
        EXPECT_NEAR(gSet->getGroundHeight(CVector{16.0f, c.height + 1.0f, c.z}, 0.0f, nullptr), c.height, kEps)
            << "z " << c.z;
    }
    expectLinksWalkable();
    EXPECT_EQ(walk({16.0f, 0.0f, 6.0f}, {16.0f, 8.0f, 280.0f}), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
}

// Needs no fixture, because these plans go through the builder alone and no level is loaded.
TEST(LevelBuilder, RefusesBadPlansWithTheReason) {
    const struct {
        const char* what;
        // Changes a sound four-room plan in one respect, so that the reason reported can be traced
        // to that change.
        std::function<void(SLevelPlan&)> damage;
        // Compared as a whole, numbers included. The 12800 cells, for instance, are the four
        // floors' 1024 + 1024 + 768 + 384 = 3200 square units at 4 cells each for a spacing of
        // 0.5. A flight height of 14 is refused because over the raised floor at 6 it comes to 20,
        // the ceiling itself.
        const char* reason;
    } cases[] = {
        {"no rooms", [](SLevelPlan& p) { p.rooms.clear(); }, "the plan has no rooms"},
        {"overlapping rooms", [](SLevelPlan& p) { p.rooms[3].box.min[0] = 60.0f; },
         "rooms \"upper\" and \"end\" overlap"},
        {"a basin reaching into the room below",
         [](SLevelPlan& p) {
             // The cellar's top at 5 leaves a gap of 1 under the upper room's floor at 6, so the
             // two are apart until the piece at height 2 extends the upper room downwards.
             p.rooms.push_back(room("cellar", {32.0f, -8.0f, 32.0f}, {64.0f, 5.0f, 56.0f}));
             p.rooms[2].floor.push_back(piece(40.0f, 48.0f, 40.0f, 48.0f, 2.0f, 2.0f));
         },
         "rooms \"upper\" and \"cellar\" overlap"},
        {"a region reaching into the room below",
         [](SLevelPlan& p) {
             p.rooms.push_back(room("cellar", {32.0f, -8.0f, 32.0f}, {64.0f, 5.0f, 56.0f}));
             // Reaching 2 below the floor at 6 brings the region to 4, under the cellar's top at
             // 5.
             p.rooms[2].regionBelow = 2.0f;
         },
         "rooms \"upper\" and \"cellar\" overlap"},
        {"an opening between rooms that share no wall", [](SLevelPlan& p) { p.openings[0].roomB = 3; },
         "opening 0 is not on a wall rooms \"start\" and \"end\" share"},
        {"an opening past the end of the shared wall", [](SLevelPlan& p) { p.openings[0].to = 36.0f; },
         "opening 0 lies outside the wall rooms \"start\" and \"hall\" share"},
        {"an opening above the lower room's ceiling", [](SLevelPlan& p) { p.openings[0].top = 18.0f; },
         "opening 0 lies outside the wall rooms \"start\" and \"hall\" share"},
        {"an opening naming a missing room", [](SLevelPlan& p) { p.openings[2].roomB = 9; },
         "opening 2 joins rooms 2 and 9 of 4"},
        {"overlapping openings", [](SLevelPlan& p) { p.openings.push_back(opening(0, 1, 18.0f, 24.0f, 2.0f, 8.0f)); },
         "openings 0 and 3 overlap in room \"start\""},
        {"a floor piece outside its room",
         [](SLevelPlan& p) { p.rooms[0].floor.push_back(piece(28.0f, 36.0f, 20.0f, 24.0f, 1.0f, 1.0f)); },
         "floor piece 1 of room \"start\" lies outside the room"},
        {"a floor piece through the ceiling",
         [](SLevelPlan& p) { p.rooms[0].floor.push_back(piece(20.0f, 24.0f, 20.0f, 24.0f, 0.0f, 16.0f)); },
         "floor piece 1 of room \"start\" lies outside the room"},
        {"overlapping floor pieces",
         [](SLevelPlan& p) { p.rooms[1].floor.push_back(piece(56.0f, 60.0f, 20.0f, 28.0f, 2.0f, 2.0f)); },
         "floor pieces 0 and 2 of room \"hall\" overlap"},
        {"a wall material out of range", [](SLevelPlan& p) { p.rooms[2].wallMaterial = 2; },
         "room \"upper\" wall names material 2 of 2"},
        {"a piece material out of range", [](SLevelPlan& p) { p.rooms[1].floor[0].material = 5; },
         "floor piece 0 of room \"hall\" names material 5 of 2"},
        {"a room too large for collision coordinates",
         [](SLevelPlan& p) {
             // The room starts at z 100, clear of the others, which end at z 56, so its size is
             // the one thing wrong with it.
             p.rooms.push_back(room("field", {0.0f, 0.0f, 100.0f}, {3000.0f, 10.0f, 200.0f}));
         },
         "room \"field\" is too large for collision coordinates (at most 2047 units from its origin)"},
        {"more cells than the game holds", [](SLevelPlan& p) { p.cellSpacing = 0.5f; },
         "the navigation graph needs 12800 cells, more than 2000: use a larger cell spacing"},
        {"no cell spacing", [](SLevelPlan& p) { p.cellSpacing = 0.0f; }, "the cell spacing must be above 0"},
        {"flying through the ceiling over a raised floor", [](SLevelPlan& p) { p.rooms[1].flightHeight = 14.0f; },
         "room \"hall\" has its flight height above its ceiling"},
        {"a flight height below the floor", [](SLevelPlan& p) { p.rooms[1].flightHeight = -1.0f; },
         "room \"hall\" has a flight height below 0"},
    };
    for (const auto& c : cases) {
        // A fresh plan for each row keeps one row's damage out of the next.
        SLevelPlan plan = fourRooms();
        c.damage(plan);
        std::string error;
        const levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
        EXPECT_EQ(error, c.reason) << c.what;
        // A refused plan gives an empty description, not a half-built one.
        EXPECT_TRUE(level.rooms.empty()) << c.what;
    }
    // Starts with old text on purpose, to show that success empties the string rather than leaving
    // it as it was.
    std::string error = "stale";
    EXPECT_FALSE(levelbuilder::buildLevel(fourRooms(), error).rooms.empty());
    EXPECT_EQ(error, "") << "a good plan clears the reason";
}

}  // namespace
