// The level's tree: locating points, linking actors to nodes and segment queries.
#include "core/actors/actor.h"
#include "core/props/glass.h"
#include "core/world/collision.h"
#include "core/world/groundType.h"
#include "core/world/portal.h"
#include "core/world/wateract.h"
#include "engine/CMini3D.h"
#include "support/CInStreamMemory.h"
#include "tests/core/world/LevelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace {

// An actor hit by whatever reaches its box; it takes every hit as damage.
class BoxActor : public CBraskActor {
public:
    // The box is moved by the position alone, with no rotation. A sphere only gets a yes or no,
    // while a segment also records its hit in the query.
    bool hitTest(CCollisionInfo& query) override {
        CBoundingBox3D world;
        world.min = box.min + position;
        world.max = box.max + position;
        if (query.shape == kShapeSphere) {
            return world.overlapsSphere(query.sphereCentre, query.sphereRadius);
        }
        // A shape that is neither sphere nor segment misses, so a query that was never given a
        // shape cannot hit this actor.
        if (query.shape != kShapeSegment) {
            return false;
        }
        // The result is a share of segDelta, so 0 is the segment's start and 1 its end.
        const float t = world.intersectRay(query.segStart, query.segDelta, nullptr);
        // A box past the end of the segment is no hit. Nor is one at or behind the nearest hit so
        // far, so whatever order the actors are tested in, the nearest one stays in the query.
        if (t > 1.0f || t >= query.fraction) {
            return false;
        }
        // The normal is a fixed up vector, whichever face was struck. Tests using this actor can
        // rely on the fraction and the hit point, not on the normal.
        query.recordSegmentHit(t, CVector{0.0f, 1.0f, 0.0f});
        return true;
    }
    void takeDamage(SDamageInfo& damage) override {
        // The dealt amount is what damageActors counts and adds up, so an actor that leaves it
        // alone is not counted as damaged.
        damage.dealtAmount = damage.amount;
        lastHit = damage.hitPoint;
        ++hits;
    }
    void alertNear(const CVector&, float) override { ++alerts; }

    int32_t hits = 0;
    int32_t alerts = 0;
    CVector lastHit = {0.0f, 0.0f, 0.0f};
};

// Centres a cube on the position, so the actor's centre and its position are the same point. The
// bounds are updated last because they depend on both fields set before. Linking is left to the
// caller.
void place(CBraskActor& actor, const CVector& at, float half = 1.0f) {
    actor.position = at;
    actor.box = {{-half, -half, -half}, {half, half, half}};
    actor.updateBounds();
}

class BspTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        loadLevel(grid(9));
    }
};

// 3 x 3 grid of 64-unit rooms, 32 high: room r spans x 64 (r % 3) .. +64, z 64 (r / 3) .. +64.
TEST_F(BspTest, PointsLocateToRooms) {
    // A point on a dividing plane belongs to the front side, the one with the larger coordinate.
    // Room numbers follow from the cell: (160, 31, 160) is column 2 and row 2, so 2 + 3 * 2 = 8.
    const struct {
        CVector point;
        int32_t room;
    } cases[] = {
        {{32.0f, 16.0f, 32.0f}, 0},   {{100.0f, 1.0f, 32.0f}, 1},  {{160.0f, 31.0f, 160.0f}, 8},
        {{64.0f, 16.0f, 32.0f}, 1},   // on the plane x = 64: front
        {{32.0f, 16.0f, 64.0f}, 3},   // on the plane z = 64: front
        {{32.0f, 0.0f, 32.0f}, 0},    // on the floor plane: front
        {{32.0f, -0.5f, 32.0f}, -1},  // below the floor
        {{32.0f, 40.0f, 32.0f}, -1},  // above the ceiling
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gPortalSet.findRoom(c.point), c.room) << c.point.x << "," << c.point.y << "," << c.point.z;
    }
    EXPECT_TRUE(gPortalSet.isPointOutdoors(CVector{100.0f, 1.0f, 32.0f})) << "odd rooms are outdoors";
    EXPECT_FALSE(gPortalSet.isPointOutdoors(CVector{32.0f, 1.0f, 32.0f}));
    // A point below the floor lies in no room at all, and that counts as outdoors even though room
    // 0 above it is indoors.
    EXPECT_TRUE(gPortalSet.isPointOutdoors(CVector{32.0f, -5.0f, 32.0f}));
}

// An actor has three separate links to the level: worldNode is the tree node whose list holds it,
// room is the room of its centre, and rooms lists what its box touches. The actors below pull
// these apart one at a time.
TEST_F(BspTest, ActorsLinkToTheDeepestNodeHoldingThem) {
    BoxActor inside;
    place(inside, centreOf(4));
    gPortalSet.linkActor(&inside);
    EXPECT_EQ(inside.room, 4);
    // A leaf carries its room number, while an interior node has a negative leafRoom.
    EXPECT_TRUE(gBspNodes[inside.worldNode].leafRoom == 4);
    EXPECT_THAT(std::vector<int32_t>(inside.rooms, inside.rooms + inside.roomCount), ElementsAre(4));

    BoxActor across;  // straddles x = 64 between rooms 0 and 1, centre on the plane
    // The box runs from x = 63 to 65, so neither side of the plane holds it whole and it has to
    // stay at the node above both.
    place(across, CVector{64.0f, 16.0f, 32.0f});
    gPortalSet.linkActor(&across);
    EXPECT_EQ(across.room, 1) << "a centre on the plane goes front";
    EXPECT_LT(gBspNodes[across.worldNode].leafRoom, 0) << "linked at an interior node";
    // The order of the rooms depends on how the tree is walked, so only the set is compared.
    EXPECT_THAT(std::vector<int32_t>(across.rooms, across.rooms + across.roomCount), UnorderedElementsAre(0, 1));

    BoxActor corner;  // touches four rooms around (64, 64)
    // With a half size of 2 the box covers 62 to 66 in both x and z, which reaches into rooms 0,
    // 1, 3 and 4.
    place(corner, CVector{64.0f, 16.0f, 64.0f}, 2.0f);
    gPortalSet.linkActor(&corner);
    EXPECT_THAT(std::vector<int32_t>(corner.rooms, corner.rooms + corner.roomCount), UnorderedElementsAre(0, 1, 3, 4));

    BoxActor floor;  // straddles the root plane y = 0
    // The box runs from y = -0.5 to 1.5. It crosses the very first plane and so cannot sink below
    // the root, yet its centre at 0.5 is still in room 0.
    place(floor, CVector{32.0f, 0.5f, 32.0f});
    gPortalSet.linkActor(&floor);
    EXPECT_EQ(floor.worldNode, gBspRoot);
    EXPECT_EQ(floor.room, 0);

    BoxActor outside;
    // The box ends at y = -9, wholly below the floor. Linking it is no error: it simply ends up
    // with no node and no room.
    place(outside, CVector{32.0f, -10.0f, 32.0f});
    gPortalSet.linkActor(&outside);
    EXPECT_EQ(outside.worldNode, -1);
    EXPECT_EQ(outside.room, -1);

    // Moving within the same leaf keeps the place in the node's list.
    CBraskActor** const link = inside.worldBackLink;
    place(inside, centreOf(4) + CVector{5.0f, 0.0f, 5.0f});
    gPortalSet.linkActor(&inside);
    EXPECT_EQ(inside.worldBackLink, link);
    // Moving to another room relinks; unlinking leaves the list sound.
    place(inside, centreOf(8));
    gPortalSet.linkActor(&inside);
    EXPECT_EQ(inside.room, 8);
    inside.unlinkFromWorld();
    EXPECT_EQ(inside.worldNode, -1);
}

// An actor whose centre has left every room while its box still reaches into rooms (a raised arm
// through the ceiling) stays linked to the rooms it reaches; only a box wholly outside unlinks it.
TEST_F(BspTest, AnActorWhoseCentreLeavesTheRoomsStaysLinkedByItsBox) {
    // The box used here starts at the actor's feet and is 4 high, so the centre lies 2 above the
    // position. At 30.5 the centre is at 32.5, above the ceiling at 32, while the feet are still
    // inside. At 33 nothing of the box is left in a room.
    const struct {
        const char* what;
        CVector position;
        std::vector<int32_t> rooms;
    } cases[] = {
        {"through the ceiling of room 0", {32.0f, 30.5f, 32.0f}, {0}},
        {"through the ceiling over the wall of rooms 0 and 1", {64.0f, 30.5f, 32.0f}, {0, 1}},
        {"wholly above the ceiling", {32.0f, 33.0f, 32.0f}, {}},
    };
    for (const auto& c : cases) {
        BoxActor actor;
        actor.position = c.position;
        actor.box = {{-1.0f, 0.0f, -1.0f}, {1.0f, 4.0f, 1.0f}};
        actor.updateBounds();
        // Each case rests on the centre being outside, so a wrong setup stops here and does not
        // pass for the wrong reason.
        ASSERT_EQ(gPortalSet.findRoom(actor.worldCenter), -1) << c.what << ": the centre lies outside";
        gPortalSet.linkActor(&actor);
        EXPECT_EQ(actor.worldNode >= 0, !c.rooms.empty()) << c.what;
        // The room follows the centre and stays -1 even when the rooms list is filled from the
        // box. Code that needs the rooms an actor reaches must read the list.
        EXPECT_EQ(actor.room, -1) << c.what;
        EXPECT_THAT(std::vector<int32_t>(actor.rooms, actor.rooms + actor.roomCount),
                    ::testing::UnorderedElementsAreArray(c.rooms))
            << c.what;
        // Back in a room, the centre's room is its own again.
        if (actor.worldNode >= 0) {
            // Only the centre is updated, with no new call to linkActor, and the room must follow
            // from that alone.
            actor.position = centreOf(4);
            actor.updateWorldCenter();
            EXPECT_EQ(actor.room, 4) << c.what;
        }
        // The actor ends with this pass of the loop, so it is taken out of the node lists before
        // its memory goes.
        actor.unlinkFromWorld();
    }
}

// Here one room is made of more than one leaf. The box from x = 31 to 33 lies across the split, so
// a walk of the tree meets room 0 twice and has to drop the duplicate.
TEST_F(LevelTest, AnActorOverTwoLeavesOfOneRoomListsItOnce) {
    loadLevel(grid(4, true));
    BoxActor actor;
    place(actor, CVector{32.0f, 16.0f, 32.0f});
    gPortalSet.linkActor(&actor);
    EXPECT_EQ(actor.room, 0);
    EXPECT_THAT(std::vector<int32_t>(actor.rooms, actor.rooms + actor.roomCount), ElementsAre(0));
    // Points on either side of the split must still give the same room number.
    EXPECT_EQ(gPortalSet.findRoom(CVector{10.0f, 1.0f, 10.0f}), 0);
    EXPECT_EQ(gPortalSet.findRoom(CVector{50.0f, 1.0f, 10.0f}), 0);
    CCollisionInfo down;
    // The segment goes down through the floor on one side of the split, so the leaf it passes must
    // lead to the whole room's geometry.
    down.setSegment(CVector{10.0f, 10.0f, 10.0f}, CVector{10.0f, -10.0f, 10.0f});
    EXPECT_TRUE(gPortalSet.collide(down));
    EXPECT_EQ(down.hitRoom, 0);
}

// A leaf whose nextLeaf chain goes on still has its own actors tested.
TEST_F(LevelTest, ActorsOfALeafWithAChainAreTested) {
    loadLevel(grid(4, true));
    BoxActor actor;
    // At x = 10 the box is clear of the split and fits within a single leaf.
    place(actor, CVector{10.0f, 16.0f, 32.0f});
    gPortalSet.linkActor(&actor);
    // These two checks secure the premise: the actor hangs on a leaf of room 0, and that leaf's
    // chain has a further entry. Without both, the query below would prove nothing.
    ASSERT_EQ(gBspNodes[actor.worldNode].leafRoom, 0);
    ASSERT_GE(gBspNodes[actor.worldNode].nextLeaf, 0);
    CCollisionInfo query;
    // The path keeps x = 10 and y = 16 while z goes from 5 to 60, straight through the box, which
    // begins at z = 31. No floor or ceiling lies on the way, so the hit can only be the actor.
    query.setSegment(CVector{10.0f, 16.0f, 5.0f}, CVector{10.0f, 16.0f, 60.0f});
    EXPECT_TRUE(gPortalSet.collide(query));
    EXPECT_EQ(query.hitActor, &actor);
}

// Segments to hits: room, part, ground type and flags of the surface, with the tree and without.
TEST_F(BspTest, SegmentsReportWhatTheyHit) {
    // Part 0 is a room's floor and part 1 its ceiling. The slanted segment drops from y = 16 to
    // -16 and meets the floor halfway, at x = z = 95, which is column 1 and row 1, so room 4. The
    // level segment meets nothing, since neighbouring rooms have no wall between them.
    const struct {
        const char* what;
        CVector start;
        CVector end;
        int32_t purpose;
        bool hit;
        int32_t room;
        int32_t part;
        float fraction;
    } cases[] = {
        {"down in room 4", {96.0f, 20.0f, 96.0f}, {96.0f, -20.0f, 96.0f}, 0, true, 4, 0, 0.5f},
        {"up in room 2", {160.0f, 16.0f, 10.0f}, {160.0f, 48.0f, 10.0f}, 0, true, 2, 1, 0.5f},
        {"across rooms", {10.0f, 16.0f, 10.0f}, {180.0f, 16.0f, 180.0f}, 0, false, -1, -1, 0.0f},
        {"down across rooms 0 to 8", {10.0f, 16.0f, 10.0f}, {180.0f, -16.0f, 180.0f}, 0, true, 4, 0, 0.5f},
        {"purpose 3 tests no geometry", {96.0f, 20.0f, 96.0f}, {96.0f, -20.0f, 96.0f}, 3, false, -1, -1, 0.0f},
    };
    // The tree is only a shortcut for finding the rooms a segment passes. With the root set to -1,
    // collide has to reach the same answers without it.
    for (const bool tree : {true, false}) {
        const int32_t root = gBspRoot;
        if (!tree) {
            gBspRoot = -1;
        }
        for (const auto& c : cases) {
            CCollisionInfo query;
            query.purpose = c.purpose;
            query.setSegment(c.start, c.end);
            EXPECT_EQ(gPortalSet.collide(query), c.hit) << c.what << (tree ? "" : " without the tree");
            // On a miss both the room and the part stay at -1, so these checks hold for every
            // case.
            EXPECT_EQ(query.hitRoom, c.room) << c.what;
            EXPECT_EQ(query.hitPart, c.part) << c.what;
            if (c.hit) {
                EXPECT_NEAR(query.fraction, c.fraction, 1e-5f) << c.what;
                // The floor's ground type tells the rooms apart: room 4 has 1 + 4 % 18 = 5.
                // Ceilings are all concrete.
                const int32_t ground = c.part == 0 ? 1 + c.room % 18 : GROUND_CONCRETE;
                EXPECT_EQ(query.hitGroundType, ground) << c.what;
            }
        }
        // The root is shared by the whole level code, so it goes back before the next pass and
        // before the fixture cleans up.
        gBspRoot = root;
    }
}

TEST_F(BspTest, PartFlagsExcludePurposesAndAreReported) {
    // This refers to the live floor of room 4, so each case changes the level itself. The segment
    // stays the same, and only flags and purpose decide the result.
    CRoom::CCollisionPart& floor = gPortalSet.rooms[4]->collisionParts[0];
    // A flag shuts out particular purposes, not all of them: 0x4000 stops purpose 0 but lets 1
    // through, and 0x0800 stops 6 but lets 2 through.
    const struct {
        uint32_t flags;
        int32_t purpose;
        bool hit;
    } cases[] = {
        {0x4000, 0, false}, {0x4000, 1, true},  {0x0200, 1, false}, {0x0080, 4, false},
        {0x0400, 5, false}, {0x0800, 6, false}, {0x0800, 2, true},  {kPartDisabled, 2, false},
    };
    for (const auto& c : cases) {
        floor.flags = c.flags;
        CCollisionInfo query;
        query.purpose = c.purpose;
        query.setSegment(CVector{96.0f, 20.0f, 96.0f}, CVector{96.0f, -20.0f, 96.0f});
        EXPECT_EQ(gPortalSet.collide(query), c.hit) << std::hex << c.flags << " purpose " << c.purpose;
        if (c.hit) {
            EXPECT_EQ(query.hitPartFlags, static_cast<int32_t>(c.flags));
        }
    }
}

// With purpose 1 and stopAtFirstHit set, collide may answer from the room visibility lists alone.
// It then returns true with no surface recorded, so a caller must not read the hit data of such a
// query.
TEST_F(BspTest, LineOfSightAnswersWithoutGeometryWhenTheRoomCannotBeSeen) {
    CCollisionInfo query;
    query.purpose = 1;
    query.stopAtFirstHit = true;
    query.setSegment(centreOf(0), centreOf(8));  // room 8 is not in room 0's list
    EXPECT_TRUE(gPortalSet.collide(query));
    // The room and the fraction are as on a miss. That shows the answer came from the lists and
    // not from a surface.
    EXPECT_EQ(query.hitRoom, -1);
    EXPECT_FLOAT_EQ(query.fraction, kNoHitFraction);
    EXPECT_TRUE(gPortalSet.canSeeRoom(0, 1));
    // A room sees itself, and the room number -1, meaning no room, sees nothing.
    EXPECT_TRUE(gPortalSet.canSeeRoom(5, 5));
    EXPECT_FALSE(gPortalSet.canSeeRoom(0, 8));
    EXPECT_FALSE(gPortalSet.canSeeRoom(-1, 0));

    CCollisionInfo seen;
    seen.purpose = 1;
    seen.stopAtFirstHit = true;
    seen.setSegment(centreOf(0), centreOf(1));
    // Room 1 is in room 0's list, so the geometry is tested as usual. Both centres have the same
    // height and nothing stands between them, hence no hit.
    EXPECT_FALSE(gPortalSet.collide(seen));
}

TEST_F(BspTest, ActorsOnThePathAreHit) {
    BoxActor target;
    place(target, centreOf(1));
    gPortalSet.linkActor(&target);
    CCollisionInfo query;
    query.setSegment(centreOf(0), centreOf(2));
    EXPECT_TRUE(gPortalSet.collide(query));
    EXPECT_EQ(query.hitActor, &target);
    // The target is centred at x = 96 with a half size of 1, so a path coming from x = 32 enters
    // at 95.
    EXPECT_NEAR(query.hitPoint.x, 95.0f, 1e-4f);

    CCollisionInfo ignoring;
    // The same path is now clear for two different reasons: first the query refuses actors, then
    // the actor itself refuses queries.
    ignoring.ignoreAllActors();
    ignoring.setSegment(centreOf(0), centreOf(2));
    EXPECT_FALSE(gPortalSet.collide(ignoring));
    target.noCollision = 1;
    CCollisionInfo excluded;
    excluded.setSegment(centreOf(0), centreOf(2));
    EXPECT_FALSE(gPortalSet.collide(excluded));
}

TEST_F(BspTest, AreaDamageAndAlertsReachTheActorsInTheShape) {
    // Hit but unharmed: it reports no damage and must not be counted. Linked first, it is
    // reached after the others, when the caller's record already holds their damage.
    class SilentActor : public CBraskActor {
    public:
        // It claims a hit for every query, wherever it stands, but does not override takeDamage.
        bool hitTest(CCollisionInfo&) override { return true; }
    } silent;
    place(silent, centreOf(4) + CVector{0.0f, 0.0f, 2.0f});
    gPortalSet.linkActor(&silent);
    BoxActor near;
    BoxActor alsoNear;
    BoxActor far;
    place(near, centreOf(4));
    // The near face of this box is at x = 100, exactly 4 from the blast centre at 96. Touching the
    // sphere counts as being inside it.
    place(alsoNear, centreOf(4) + CVector{5.0f, 0.0f, 0.0f});
    place(far, centreOf(8));
    for (CBraskActor* actor : {static_cast<CBraskActor*>(&near), static_cast<CBraskActor*>(&alsoNear),
                               static_cast<CBraskActor*>(&far)}) {
        gPortalSet.linkActor(actor);
    }
    CCollisionInfo blast;
    blast.setSphere(centreOf(4), 4.0f);
    SDamageInfo damage;
    damage.amount = 10.0f;
    // The near pair is counted. The silent actor is hit but not counted, and the far one is out of
    // reach.
    EXPECT_EQ(gPortalSet.damageActors(blast, damage), 2);
    // damageActors sets the purpose of the caller's query itself.
    EXPECT_EQ(blast.purpose, 2);
    // The record returns the total of 10 from each of two actors, not the amount of the last hit.
    EXPECT_FLOAT_EQ(damage.dealtAmount, 20.0f);
    EXPECT_EQ(far.hits, 0);
    // The blast centre at x = 96 less the actor's position at 101 gives -5.
    EXPECT_FLOAT_EQ(alsoNear.lastHit.x, -5.0f) << "the hit point in the actor's own frame";

    CBraskActor* found[4];
    // These are the near actor and the silent one, whose box starts 1 away. The box of alsoNear
    // starts 4 away.
    EXPECT_EQ(gPortalSet.findActorsInSphere(centreOf(4), 1.0f, found, 4), 2);
    // All four actors lie within 200, but the search may not write past the capacity it is given.
    EXPECT_EQ(gPortalSet.findActorsInSphere(centreOf(4), 200.0f, found, 3), 3) << "stops when full";

    gPortalSet.alertActorsInSphere(centreOf(4), 10.0f);  // reach 60: the actors in room 4 and not room 8
    EXPECT_EQ(near.alerts, 1);
    EXPECT_EQ(alsoNear.alerts, 1);
    EXPECT_EQ(far.alerts, 0);

    const DeathTestFolder inFolder;
    // No segment or sphere was set, and damageActors treats that as a fatal error instead of
    // hitting nobody.
    CCollisionInfo none;
    EXPECT_EXIT(gPortalSet.damageActors(none, damage), ExitedWithCode(1),
                HasSubstr("CPortalSet::damageActors - bogus primitive type"));
}

// The sort key is the squared distance to the camera, less 10000 for water and 5000 for glass. The
// keys here are 2500, 0 and -1400, so the glass comes first although the plain actor is nearer.
TEST_F(BspTest, VisibleActorsComeNearestFirstWithWaterAndGlassEarlier) {
    BoxActor plain;
    CWaterActor water;
    CGlass glass;
    BoxActor hidden;
    CMini3D::cameraPosition = centreOf(0);
    place(plain, centreOf(0) + CVector{50.0f, 0.0f, 0.0f});   // room 1, squared distance 2500
    place(water, centreOf(0) + CVector{0.0f, 0.0f, 100.0f});  // room 6, key 10000 - 10000
    place(glass, centreOf(0) + CVector{60.0f, 0.0f, 0.0f});   // room 1, key 3600 - 5000
    place(hidden, centreOf(8));
    for (CBraskActor* actor : {static_cast<CBraskActor*>(&plain), static_cast<CBraskActor*>(&water),
                               static_cast<CBraskActor*>(&glass), static_cast<CBraskActor*>(&hidden)}) {
        gPortalSet.linkActor(actor);
    }
    // Visibility is set by hand in place of a portal walk. Room 8 is left out, so its actor must
    // not appear in the list.
    std::memset(roomVisible, 0, sizeof(roomVisible));
    for (const int32_t room : {0, 1, 6}) {
        roomVisible[room] = 1;
    }
    // This has to run after roomVisible is filled and before the actors are gathered. It carries
    // the marks of the rooms up the tree, so the root is marked as soon as one room below it is.
    gPortalSet.markVisibleNodes();
    EXPECT_EQ(gBspNodes[gBspRoot].visible, 1);
    CBraskActor* list[kMaxVisibleActors];
    const int32_t count = gPortalSet.getVisibleActors(list);
    EXPECT_THAT(std::vector<CBraskActor*>(list, list + count),
                ElementsAre(&glass, &water, &plain));
    // Room marks and camera are globals that outlive the fixture's level, so they are cleared for
    // the tests that follow.
    std::memset(roomVisible, 0, sizeof(roomVisible));
    CMini3D::cameraPosition = {0.0f, 0.0f, 0.0f};
}

TEST_F(BspTest, TheTextFormReadsTheSameTree) {
    const levelwriter::SLevelDesc level = grid(9);
    const std::string text = levelwriter::bspText(level, 7);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    // Loading the text replaces the tree the fixture built, while the rooms it refers to stay
    // loaded. The writer and the reader are given the same number.
    loadBspText(&gPortalSet, &in, 7);
    EXPECT_EQ(gBspNodeCount, static_cast<int32_t>(level.bsp.size()));
    for (int32_t r = 0; r < 9; ++r) {
        EXPECT_EQ(gPortalSet.findRoom(centreOf(r)), r);
    }

    const DeathTestFolder inFolder;
    // In turn: a node count that is not a number, a count of 2 with the text ending too early, a
    // normal of length 2, and a node that names itself as its child, which would make a walk of
    // the tree endless.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"// x\nthree, 0\n", "Portal set BSP is corrupt"},
        {"// x\n2, 0\n-1 , 0,1,0, 0, 1\n", "Portal set BSP is corrupt"},
        {"// x\n1, 0\n-1 , 0,2,0, 0, -1,-1\n", "BSP containes unnormalized normal"},
        {"// x\n2, 0\n-1 , 0,1,0, 0, 0,-1\n0 , -1\n", "corrupt level"},
    };
    for (const auto& c : cases) {
        // The load runs in a child process, so the fatal exit leaves this process and its tree
        // untouched.
        EXPECT_EXIT(
            {
                CInStreamMemory bad(c.text.data(), static_cast<int32_t>(c.text.size()));
                loadBspText(&gPortalSet, &bad, 7);
            },
            ExitedWithCode(1), HasSubstr(c.message))
            << c.text;
    }
}

}  // namespace
