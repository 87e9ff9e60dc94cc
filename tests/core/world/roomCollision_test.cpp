// Room collision: every query kind stopped by floors, sight and shots, and ground probes.
#include "core/world/groundType.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "tests/core/world/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sends each query shape at a one-room level and checks the fraction, normal, room, part and
// ground type that come back in the query. Collision vertices are 16-bit numbers in sixteenths of
// a unit, so a height of 4 is written as 64 and coordinates must stay below 2048, while the part's
// box is in whole units. The platform is added to the level description before loading, downOnto
// builds the queries, and the global set answers them. The ground probes then compare a thin line
// with a square at the platform's edge.
int16_t q16(const float units) {
    return static_cast<int16_t>(units * 16.0f);
}

// A raised platform at height 4 over x, z 40..50 of room 0 with no ground type of its own.
levelwriter::SCollisionPartDesc platform() {
    levelwriter::SCollisionPartDesc part;
    part.name = "platform";
    part.vertices = {{q16(40), q16(4), q16(40)}, {q16(50), q16(4), q16(40)}, {q16(50), q16(4), q16(50)},
                     {q16(40), q16(4), q16(50)}};
    // Wound to face up: from vertex 0, the edges (0, 0, 10) to vertex 3 and (10, 0, 10) to vertex
    // 2 have the cross product (0, 100, 0).
    part.triangles = {{0, 3, 2}, {0, 2, 1}};
    part.groundType = 0;
    part.box.min = {40.0f, 4.0f, 40.0f};
    part.box.max = {50.0f, 4.0f, 50.0f};
    return part;
}

// A query of each kind coming down onto the floor (y = 0) at (x, z), reaching it halfway.
CCollisionInfo downOnto(const int32_t kind, const float x, const float z) {
    CCollisionInfo query;
    switch (kind) {
        case kShapeSegment:
            // From 2 down to -2 the floor is crossed after 2 of 4 units, at 0.5.
            query.setSegment(CVector{x, 2, z}, CVector{x, -2, z});
            break;
        case kShapeSphere:
            query.setSphere(CVector{x, 0.5f, z}, 1.0f);
            break;
        case kShapeFaceList:
            query.shape = kShapeFaceList;
            query.vertexCount = 3;
            query.vertices[0] = {x, 2, z};
            // Looking down, along its motion.
            query.vertices[1] = {x + 0.5f, 2, z};
            query.vertices[2] = {x, 2, z + 0.5f};
            query.faceCount = 1;
            query.faces[0].index[0] = 0, query.faces[0].index[1] = 1, query.faces[0].index[2] = 2;
            query.faceMotion = {0, -4, 0};
            // Comes last, after the vertices, the face and the motion have been filled in.
            query.prepareFaces();
            break;
        case kShapeMovingSphere:
            // The lowest point starts at 3 - 1 = 2 and moves 4 down, so it touches at 0.5.
            query.setMovingSphere(CVector{x, 3, z}, 1.0f, CVector{0, -4, 0});
            break;
        case kShapeArc:
            query.setArc(CVector{x, 2, z}, CVector{0, -2, 0}, CVector{0, -8, 0}, 2.0f);
            break;
        case kShapeCapsule:
            // The lower end starts at 2 - 0.5 = 1.5 and moves 3 down, which again gives 0.5.
            query.setMovingCapsule(CVector{x, 2, z}, CVector{x, 4, z}, 0.5f, CVector{0, -3, 0});
            break;
        case kShapeStaticFaceList:
            query.setTriangle(CVector{x, -1, z}, CVector{x, 1, z + 0.5f}, CVector{x + 0.5f, 1, z});
            // Contact counts up to this vertex distance; the floor's corners lie far off.
            query.fraction = 100.0f;
            break;
        default:
            break;
    }
    // Leaves the room's own geometry as the only thing that can stop the query.
    query.ignoreAllActors();
    return query;
}

class RoomCollision : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        levelwriter::SLevelDesc level = grid(1);
        // Added behind the generated parts, so the floor remains part 0 and the ceiling part 1, as
        // the tests expect.
        level.rooms[0].collisionParts.push_back(platform());
        loadLevel(level);
    }
};

TEST_F(RoomCollision, EveryKindIsStoppedByTheFloor) {
    // Steps through the numeric kind values, so a kind added between these two needs its own case
    // in downOnto.
    for (int32_t kind = kShapeSegment; kind <= kShapeStaticFaceList; ++kind) {
        const std::string what = "kind " + std::to_string(kind);
        CCollisionInfo query = downOnto(kind, 10.0f, 12.0f);
        ASSERT_TRUE(gSet->collide(query)) << what;
        if (kind != kShapeStaticFaceList) {
            EXPECT_NEAR(query.fraction, 0.5f, 1e-4f) << what;
        }
        EXPECT_NEAR(query.hitNormal.y, 1.0f, 1e-5f) << what;
        EXPECT_EQ(query.hitRoom, 0) << what;
        EXPECT_EQ(query.hitPart, 0) << what;
        EXPECT_EQ(query.hitGroundType, 1) << what;
        EXPECT_GE(query.hitTriangle, 0) << what;
        EXPECT_EQ(query.hitTriangleVerts[0].y, 0.0f) << what;
        // Only the two face list kinds have faces to name; the others report -1.
        EXPECT_EQ(query.hitFace, kind == kShapeFaceList || kind == kShapeStaticFaceList ? 0 : -1) << what;

        // Beside the room nothing stops it.
        CCollisionInfo outside = downOnto(kind, 500.0f, 500.0f);
        EXPECT_FALSE(gSet->collide(outside)) << what;
    }
}

TEST_F(RoomCollision, SightAndShotsAreBlockedToo) {
    for (const int32_t purpose : {kPurposeLineOfSight, kPurposeCamera, kPurposeProjectile, kPurposeBlood}) {
        CCollisionInfo query = downOnto(kShapeSegment, 20.0f, 20.0f);
        query.purpose = purpose;
        EXPECT_TRUE(gSet->collide(query)) << purpose;
        EXPECT_NEAR(query.fraction, 0.5f, 1e-5f) << purpose;
    }
    // A shot up from inside meets the ceiling's face.
    CCollisionInfo up;
    up.setSegment(CVector{20, 16, 20}, CVector{20, 48, 20});
    EXPECT_TRUE(gSet->collide(up));
    EXPECT_EQ(up.hitPart, 1);
    EXPECT_NEAR(up.hitNormal.y, -1.0f, 1e-5f);
}

TEST_F(RoomCollision, SquareGroundProbesStandOnFloorsAndPlatforms) {
    const struct {
        const char* what;
        CVector point;
        float height;
        int32_t ground;
        float fraction;
    } cases[] = {
        {"standing on the floor", {10, 0, 10}, 0.0f, 1, 0.02f},
        {"above the floor", {10, 20, 10}, 0.0f, 1, 0.22f},
        {"on the platform without a ground type", {45, 4, 45}, 4.0f, GROUND_CONCRETE, 0.02f},
        {"half over the platform's edge", {40.2f, 5, 45}, 4.0f, GROUND_CONCRETE, 0.03f},
    };
    for (const auto& c : cases) {
        // A half width of 0 probes with a segment, a positive one with a square made of faces.
        for (const float half : {0.0f, 0.5f}) {
            CCollisionInfo query;
            EXPECT_NEAR(gSet->getGroundHeight(c.point, half, &query), c.height, 1e-3f) << c.what << " " << half;
            EXPECT_EQ(query.shape, half > 0.0f ? kShapeFaceList : kShapeSegment);
            EXPECT_EQ(query.hitGroundType, c.ground) << c.what << " " << half;
            EXPECT_NEAR(query.fraction, c.fraction, 1e-4f) << c.what << " " << half;
            EXPECT_EQ(query.hitRoom, 0) << c.what;
        }
    }
    // Half over the edge: the segment probe from the point's centre misses the platform.
    EXPECT_NEAR(gSet->getGroundHeight(CVector{39.8f, 5, 45}, 0.0f, nullptr), 0.0f, 1e-3f);
    // The square spans x from 39.3 to 40.3 and so overlaps the platform, which begins at 40; the
    // higher surface wins over the floor.
    EXPECT_NEAR(gSet->getGroundHeight(CVector{39.8f, 5, 45}, 0.5f, nullptr), 4.0f, 1e-3f);
}

}  // namespace
