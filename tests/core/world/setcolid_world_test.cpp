// Collision against a level: doorways, walls, ground probes, actors, damage and water.
#include "core/actors/actor.h"
#include "core/world/groundType.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "core/world/wateract.h"
#include "tests/core/world/LevelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Runs segments, ground probes, damage queries and water lookups against a small room and compares
// the answers with values worked out from its geometry. The fixture builds and loads the room
// before each test; a test then hands a query to gSet and reads the fraction, normal owner, room
// and ground type back out of that same query. Actors take part once they are linked into the
// global gPortalSet, so a test that links one unlinks it again before it goes out of scope. The
// water search at the end needs no level and works on a plain array of actors.
constexpr float kEps = 1e-4f;

// An actor that answers every query reaching it with a contact at a fixed fraction of its motion.
class CommitActor : public CBraskActor {
public:
    explicit CommitActor(const float at) : contact(at) {}
    bool hitTest(CCollisionInfo& query) override {
        ++tested;
        // The contact counts only when it is strictly nearer than what the query already holds. A
        // tie leaves the earlier hit in place, and the negated form also turns away a fraction
        // that is not a number.
        if (!(contact < query.fraction)) {
            return false;
        }
        // Comes before the normal and ground type are written, so the values set below are the
        // ones the query ends up with.
        query.resetResults(contact);
        query.hitNormal = {0.0f, 1.0f, 0.0f};
        query.hitGroundType = ground;
        return true;
    }
    float contact;
    int32_t ground = 0;
    int32_t tested = 0;
};

// Position and box are set first because the bounds are updated from them, and linking comes last
// so the portal set receives the actor in its final place. The actor is passed by address: callers
// must unlink it before it is destroyed.
void place(CBraskActor& actor, const CVector& at, const float half) {
    actor.position = at;
    actor.box = {{-half, -half, -half}, {half, half, half}};
    actor.updateBounds();
    gPortalSet.linkActor(&actor);
}

// One 64 x 32 x 64 room (origin 0) with its floor, a wall at x = 32 with a doorway 24..40 in z and
// 20 high, and a stair of three steps 2, 4 and 6 high at x 48..63; ground types: floor 1, wall 3,
// stair 0 (none of its own).
class WorldCollision : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        levelwriter::SLevelDesc level = grid(1);
        levelwriter::SRoomDesc& room = level.rooms[0];
        // Two full-height quads cover z 0..24 and 40..64, and the third fills y 20..32 above the
        // opening. The corners of all three run the same way round, which makes +x the front;
        // reversing one would open that piece to segments from +x.
        room.collisionParts.push_back(levelwriter::quadCollisionPart("wall",
                                            {{32, 0, 0, 32, 32, 0, 32, 32, 24, 32, 0, 24},
                                             {32, 0, 40, 32, 32, 40, 32, 32, 64, 32, 0, 64},
                                             {32, 20, 24, 32, 32, 24, 32, 32, 40, 32, 20, 40}},
                                            3));
        // Just the flat tops of the steps, facing up, without risers. A probe that starts beneath
        // a top therefore falls through to the floor.
        room.collisionParts.push_back(levelwriter::quadCollisionPart("stair",
                                            {{48, 2, 0, 48, 2, 10, 53, 2, 10, 53, 2, 0},
                                             {53, 4, 0, 53, 4, 10, 58, 4, 10, 58, 4, 0},
                                             {58, 6, 0, 58, 6, 10, 63, 6, 10, 63, 6, 0}},
                                            0));
        loadLevel(level);
    }
};

TEST_F(WorldCollision, SegmentsPassTheDoorwayAndStopAtTheWall) {
    const struct {
        const char* what;
        CVector start;
        CVector end;
        bool hit;
        float fraction;
    } cases[] = {
        // From the wall's front side (+x): collision faces are one-sided.
        {"through the doorway", {48.0f, 10.0f, 32.0f}, {16.0f, 10.0f, 32.0f}, false, 0.0f},
        {"into the wall", {48.0f, 10.0f, 8.0f}, {16.0f, 10.0f, 8.0f}, true, 0.5f},
        {"into the lintel", {48.0f, 25.0f, 32.0f}, {16.0f, 25.0f, 32.0f}, true, 0.5f},
    };
    for (const auto& c : cases) {
        CCollisionInfo query;
        query.setSegment(c.start, c.end);
        EXPECT_EQ(gSet->collide(query), c.hit) << c.what;
        if (c.hit) {
            // From x 48 to x 16 is 32 units and the wall stands at 32, so 16 / 32 = 0.5.
            EXPECT_NEAR(query.fraction, c.fraction, kEps) << c.what;
            EXPECT_EQ(query.hitGroundType, GROUND_DIRT) << c.what;
            EXPECT_EQ(query.hitRoom, 0) << c.what;
            // Depends on how many collision parts grid(1) puts in front of the wall; adding one
            // there shifts this index.
            EXPECT_EQ(query.hitPart, 2) << c.what;
        }
    }
}

// A probe starts 2 above the given point and drops 100. Over the third step, 7.5 starts at 9.5 and
// meets the top at 6; from 3.0 it starts at 5, already below that top, and goes on to the floor at
// 0.
TEST_F(WorldCollision, GroundProbesFindFloorAndSteps) {
    const struct {
        const char* what;
        CVector point;
        float height;
        int32_t ground;
    } cases[] = {
        {"standing on the floor", {10.0f, 0.0f, 10.0f}, 0.0f, 1},
        {"above the floor", {10.0f, 20.0f, 10.0f}, 0.0f, 1},
        {"on the first step", {50.0f, 2.0f, 5.0f}, 2.0f, GROUND_CONCRETE},
        {"over the third step", {60.0f, 7.5f, 5.0f}, 6.0f, GROUND_CONCRETE},
        {"below the third step's top: the floor", {60.0f, 3.0f, 5.0f}, 0.0f, 1},
    };
    for (const auto& c : cases) {
        // A new query for each point, because a fraction left over from an earlier hit would cut
        // the next probe short.
        CCollisionInfo query;
        EXPECT_NEAR(gSet->getGroundHeight(c.point, 0.0f, &query), c.height, 1e-3f) << c.what;
        EXPECT_EQ(query.hitGroundType, c.ground) << c.what << ": a surface without a type reports concrete";
        EXPECT_EQ(query.shape, kShapeSegment);
        EXPECT_EQ(query.hitRoom, 0) << c.what;
    }
    CCollisionInfo floor;
    EXPECT_NEAR(gSet->getGroundHeight(CVector{10.0f, 0.0f, 10.0f}, 0.0f, &floor), 0.0f, kEps);
    EXPECT_NEAR(floor.fraction, 0.02f, kEps) << "2 units of the 100-unit drop";
    EXPECT_NEAR(gSet->getGroundHeight(CVector{10.0f, 0.0f, 10.0f}, 0.0f, nullptr), 0.0f, kEps) << "without a query";
}

TEST_F(WorldCollision, AProbeOverNothingAnswersItsLowestPoint) {
    CCollisionInfo query;
    query.purpose = kPurposeCamera;
    const CVector outside{500.0f, 40.0f, 500.0f};
    // The point lies outside the 64-unit room, so nothing is hit and the answer is the probe's
    // end: 40 + 2 - 100 = -58. The height alone does not tell a miss from a hit, nor does the
    // ground type, which reads concrete; hitRoom of -1 does.
    EXPECT_FLOAT_EQ(gSet->getGroundHeight(outside, 0.0f, &query), 40.0f - 98.0f);
    EXPECT_EQ(query.shape, kShapeSegment) << "the given query receives the probe";
    EXPECT_FLOAT_EQ(query.segStart.y, 42.0f);
    EXPECT_FLOAT_EQ(query.segEnd.y, -58.0f);
    EXPECT_EQ(query.purpose, kPurposeCamera) << "the caller's purpose stays";
    EXPECT_EQ(query.hitGroundType, GROUND_CONCRETE);
    EXPECT_EQ(query.hitRoom, -1);

    // With a half size the probe is a square of two faces dropping 100.
    CCollisionInfo square;
    EXPECT_FLOAT_EQ(gSet->getGroundHeight(outside, 1.5f, &square), 40.0f - 98.0f);
    EXPECT_EQ(square.shape, kShapeFaceList);
    EXPECT_EQ(square.vertexCount, 4);
    EXPECT_EQ(square.faceCount, 2);
    // The corners lie at 500 - 1.5 and 500 + 1.5, at the same start height of 42 as the segment.
    // The backoff of -0.005 is relative to the 100-unit drop, so it amounts to half a unit.
    EXPECT_FLOAT_EQ(square.vertices[0].x, 498.5f);
    EXPECT_FLOAT_EQ(square.vertices[2].z, 501.5f);
    EXPECT_FLOAT_EQ(square.vertices[1].y, 42.0f);
    EXPECT_FLOAT_EQ(square.faceMotion.y, -100.0f);
    EXPECT_FLOAT_EQ(square.backoffFraction, -0.005f);
    EXPECT_EQ(square.faces[1].index[0], 1);
    EXPECT_EQ(square.faces[1].index[2], 3);
}

TEST_F(WorldCollision, ProbesMeetActorsThatCommitContacts) {
    // Above the floor (reached at 0.05 of the drop) at 0.01.
    CommitActor crate(0.01f);
    crate.ground = GROUND_WOOD;
    place(crate, CVector{20.0f, 1.0f, 20.0f}, 1.0f);
    // Half size 0 probes with a segment and 1 with the square, so both shapes have to reach the
    // actor.
    for (const float half : {0.0f, 1.0f}) {
        CCollisionInfo query;
        // The probe starts at 3 + 2 = 5, and 0.01 of its 100-unit drop is 1, giving 4. The box, y
        // 0..2, only has to lie in the probe's way; the height comes from the fraction the actor
        // commits.
        EXPECT_NEAR(gSet->getGroundHeight(CVector{20.0f, 3.0f, 20.0f}, half, &query), 5.0f - 1.0f, kEps)
            << "half size " << half;
        EXPECT_EQ(query.hitActor, &crate);
        EXPECT_EQ(query.hitGroundType, GROUND_WOOD);
    }
    // The caller's ignore list applies; an actor probing for itself passes through itself.
    CCollisionInfo ignoring;
    ignoring.ignoreActor(&crate);
    EXPECT_NEAR(gSet->getGroundHeight(CVector{20.0f, 3.0f, 20.0f}, 0.0f, &ignoring), 0.0f, kEps);
    EXPECT_EQ(ignoring.hitActor, nullptr);
    // Only the position moves; the linked bounds stay where place() left them. A probe meeting the
    // crate itself would stop at its 0.01 contact before reaching the floor.
    crate.position.y = 3.0f;
    EXPECT_NEAR(crate.getGroundHeight(), 0.0f, kEps) << "its own probe ignores it";
    // The caller's fraction applies: a contact beyond it does not count.
    CCollisionInfo shortened;
    shortened.fraction = 0.2f;
    // The probe starts at 22 and would reach the floor at 0.22, past the allowed 0.2. The miss
    // answers the end of the full drop, -78, not the point at 0.2.
    EXPECT_NEAR(gSet->getGroundHeight(CVector{40.0f, 20.0f, 40.0f}, 0.0f, &shortened), 22.0f - 100.0f, kEps);
    crate.unlinkFromWorld();
}

TEST_F(WorldCollision, DamageGoesThroughThePortalSet) {
    class Victim : public CommitActor {
    public:
        Victim() : CommitActor(0.5f) {}
        // Reports the whole amount as dealt, which lets the test see that the call arrived and
        // that the caller's own damage record was written.
        void takeDamage(SDamageInfo& damage) override { damage.dealtAmount = damage.amount; }
    } victim;
    place(victim, CVector{10.0f, 5.0f, 10.0f}, 1.0f);
    CCollisionInfo blast;
    blast.setSegment(CVector{10.0f, 10.0f, 10.0f}, CVector{10.0f, 0.0f, 10.0f});
    SDamageInfo damage;
    damage.amount = 7.0f;
    // The segment runs straight down from y 10 to 0 through the victim's box at y 4..6. The result
    // counts the actors damaged, and the query comes back marked with the damage purpose.
    EXPECT_EQ(gSet->damageActors(blast, damage), 1);
    EXPECT_FLOAT_EQ(damage.dealtAmount, 7.0f);
    EXPECT_EQ(blast.purpose, kPurposeDamage);

    // Named so that it lives until both death tests below are done.
    const DeathTestFolder inFolder;
    for (const int32_t kind : {0, 8}) {
        CCollisionInfo bogus;
        bogus.shape = kind;
        EXPECT_EXIT(gSet->damageActors(bogus, damage), ExitedWithCode(1),
                    HasSubstr("CPortalSet::damageActors - bogus primitive type"))
            << "kind " << kind;
    }
    victim.unlinkFromWorld();
}

TEST_F(LevelTest, AThousandTriangleFloorAnswersProbes) {
    loadLevel(grid(1, false, 1000));
    CCollisionInfo query;
    EXPECT_NEAR(gSet->getGroundHeight(CVector{33.3f, 3.0f, 47.1f}, 0.0f, &query), 0.5f, kEps);
    EXPECT_EQ(query.hitGroundType, GROUND_GRAVEL);
    EXPECT_GE(query.hitTriangle, 0);
    EXPECT_LT(query.hitTriangle, 1000);
    EXPECT_EQ(query.hitPart, 2);
}

TEST_F(LevelTest, WaterIsNoneWithoutLevelWaterOrWaterActors) {
    loadLevel(grid(1));
    EXPECT_FLOAT_EQ(gSet->getWaterHeight(CVector{10.0f, 1.0f, 10.0f}), -999.9f);
    // Even at -500 the point is still above the -999.9 that stands for no water.
    EXPECT_FALSE(gSet->isUnderWater(CVector{10.0f, -500.0f, 10.0f}));
    gPortalSet.waterPresent = 1;
    gPortalSet.setWaterLevel(-20.0f, 0.0f);
    EXPECT_FLOAT_EQ(gSet->getWaterHeight(CVector{10.0f, 1.0f, 10.0f}), -20.0f) << "the level water's answer";
    // gPortalSet outlives the test, so water left switched on would reach the tests that follow.
    gPortalSet.waterPresent = 0;
    gPortalSet.setWaterLevel(-33.5f, 0.0f);
    // The notifications accept anything.
    CBraskActor actor;
    gSet->actorMoved(&actor);
    gSet->actorChanged(nullptr);
    gSet->actorListChanged();
}

TEST(WaterSearch, TheFirstGoverningWaterActorAnswers) {
    CWaterActor pool;
    pool.position = {100.0f, 10.0f, 0.0f};
    // In the world this box spans x 95..105, y 7..10 and z -5..5. It governs points from 100 below
    // its bottom to 5 above its top, limits included: 15.0 still answers and 15.01 does not.
    pool.box = {{-5.0f, -3.0f, -5.0f}, {5.0f, 0.0f, 5.0f}};
    CWaterActor tilted;
    tilted.position = {0.0f, 20.0f, 0.0f};
    tilted.angles = {0.1f, 0.5f, 0.0f};
    tilted.rotation.setAngles(tilted.angles);
    tilted.box = {{-10.0f, -2.0f, -10.0f}, {10.0f, 0.0f, 10.0f}};
    CWaterActor higher;
    higher.position = {0.0f, 30.0f, 0.0f};
    higher.box = {{-10.0f, -2.0f, -10.0f}, {10.0f, 0.0f, 10.0f}};
    // The null entry in front must be skipped. The last two overlap, so their order decides which
    // one answers.
    CBraskActor* const list[] = {nullptr, &pool, &tilted, &higher};

    const struct {
        const char* what;
        CVector point;
        float height;
    } cases[] = {
        {"on the side face", {105.0f, 5.0f, 0.0f}, 10.0f},
        {"on the top face", {100.0f, 10.0f, 0.0f}, 10.0f},
        {"5 above the top", {100.0f, 15.0f, 0.0f}, 10.0f},
        {"just over 5 above", {100.0f, 15.01f, 0.0f}, -999.9f},
        {"100 below the bottom", {100.0f, 7.0f - 100.0f, 0.0f}, 10.0f},
        {"101 below the bottom", {100.0f, 7.0f - 101.0f, 0.0f}, -999.9f},
        {"beside the box", {105.01f, 5.0f, 0.0f}, -999.9f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(findWaterActorHeight(c.point, list, 4), c.height, 1e-3f) << c.what;
    }
    // Over the overlapping pair the first in the list answers, with its tilted top at the point.
    const CVector p{2.0f, 19.0f, 1.0f};
    CVector local;
    // Brings the point into the tilted box's own frame. The top lies at local y 0, so its height
    // there needs just the x and z terms of the matrix's middle row, added to the actor's y of 20.
    tilted.rotation.transformTransposed(local, p - tilted.position);
    const float top = 20.0f + tilted.rotation.m[3] * local.x + tilted.rotation.m[5] * local.z;
    EXPECT_NEAR(findWaterActorHeight(p, list, 4), top, 1e-4f);
    // Starting at the last entry leaves only the higher actor, which governs the point too. In the
    // full list it loses by its place, not because it is out of range.
    EXPECT_NEAR(findWaterActorHeight(p, list + 3, 1), 30.0f, 1e-4f);
    EXPECT_FLOAT_EQ(findWaterActorHeight(p, list, 0), -999.9f);
}

}  // namespace
