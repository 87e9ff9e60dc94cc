// Barriers: their box, queries by kind and actor, who they stop and their block.
#include "core/characters/hero.h"
#include "core/props/barrier.h"
#include "core/world/collision.h"
#include "tests/core/props/PropFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// A walker the class filters take for a hero.
class HeroWalker : public TestWalker {
public:
    // Only the type record changes: the object is still a TestWalker and moves like one, while a
    // class list sees CHero.
    const SActorType* getActorType() const override { return &CHero::actorType; }
};

// Each test loads its barriers from written properties. hitTest asks one barrier directly, while
// gSet->collide and moveWithCollision reach it through the world, which is why barrier() links it.
class BarrierTest : public PropFixture {
protected:
    // A 10 x 5 x 2 barrier across the room at z = 20.
    CBarrier& barrier(const std::string& classList, const int32_t version = CBarrier::kVersion) {
        // With a width of 10 and a depth of 2 centred on the point, the barrier covers x 27 to 37
        // and z 19 to 21. The queries and walks below rely on these numbers.
        missionwriter::CBlock lines = propBaseLines(32.0f, 0.0f, 20.0f);
        missionwriter::SBarrierProps props;
        props.size[0] = 10.0f;
        props.size[2] = 2.0f;
        props.effectClassNameList = classList;
        missionwriter::barrierProps(lines, version, props);
        CBarrier& b = loadProp<CBarrier>("CBarrier", lines, version);
        b.setup();
        b.linkIntoWorld();
        return b;
    }
    // A segment query through the barrier along z at the barrier's middle height.
    static CCollisionInfo crossing(const int32_t purpose) {
        CCollisionInfo query;
        query.purpose = purpose;
        // Runs from z = 15 to 25 at x = 32, so it passes through both long faces of the barrier.
        query.setSegment(CVector{32.0f, 2.0f, 15.0f}, CVector{32.0f, 2.0f, 25.0f});
        return query;
    }
};

TEST_F(BarrierTest, BoxReachesAFractionBelowAndAboveItsSize) {
    missionwriter::CBlock lines = propBaseLines(0.0f, 0.0f, 0.0f);
    missionwriter::SBarrierProps props;
    props.size[0] = 4.0f;
    props.size[1] = 3.0f;
    props.size[2] = 2.0f;
    missionwriter::barrierProps(lines, CBarrier::kVersion, props);
    CBarrier& b = loadProp<CBarrier>("CBarrier", lines);
    b.setup();
    // Width and depth are halved about the origin, 4 to -2..2 and 2 to -1..1. The height starts at
    // the origin and gains 0.1 at both ends: 3 becomes -0.1..3.1.
    EXPECT_TRUE(vectorNear(b.box.min, CVector{-2.0f, -0.1f, -1.0f}));
    EXPECT_TRUE(vectorNear(b.box.max, CVector{2.0f, 3.1f, 1.0f}));
    EXPECT_EQ(b.renderMain, 0);
    EXPECT_EQ(b.renderSecond, 0);
    EXPECT_EQ(b.renderSecondPass(), 0);
}

TEST_F(BarrierTest, MarkerDisplayTurnsOnTheSecondPass) {
    gMission.markerDisplay = 1;
    CBarrier& b = barrier("");
    // Reset before the check: the barrier takes the flag while it is loaded and set up, and keeps
    // its second pass afterwards.
    gMission.markerDisplay = 0;
    EXPECT_EQ(b.renderSecond, 1);
}

TEST_F(BarrierTest, QueriesByKindAndProcessingActor) {
    TestWalker walker;
    HeroWalker hero;
    // A barrier stops movement queries only. An empty list stops every mover in the table, and so
    // does a list when no actor is processing. Otherwise the actor's class must match the list,
    // where | joins choices and ! negates: "!CHero" lets the hero pass.
    const struct {
        const char* list;
        int32_t purpose;
        CBraskActor* processing;
        bool stopped;
    } rows[] = {
        {"", kPurposeMovement, nullptr, true},
        {"", kPurposeMovement, &hero, true},
        {"", kPurposeProjectile, nullptr, false},
        {"", kPurposeDamage, &walker, false},
        {"TestWalker", kPurposeMovement, &walker, true},
        {"TestWalker", kPurposeMovement, &hero, false},
        {"TestWalker", kPurposeMovement, nullptr, true},
        {"TestWalker", kPurposeLineOfSight, &walker, false},
        {"CHero|TestWalker", kPurposeMovement, &hero, true},
        {"!CHero", kPurposeMovement, &hero, false},
        // A filter that does not parse matches nothing.
        {"((TestWalker", kPurposeMovement, &walker, false},
        {"|&!", kPurposeMovement, &walker, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.list) + " purpose " + std::to_string(row.purpose));
        CBarrier& b = barrier(row.list);
        CCollisionInfo query = crossing(row.purpose);
        // The class list is tested against this global, not against anything in the query. It is
        // cleared after the call because it points at the test's local actors.
        gProcessingActor = row.processing;
        EXPECT_EQ(b.hitTest(query), row.stopped);
        gProcessingActor = nullptr;
        // Every row puts its barrier in the same place, so the old one is taken out of the world
        // first.
        b.unlinkFromWorld();
    }
}

TEST_F(BarrierTest, StopsTheListedWalkerButNotTheHeroAndLetsBulletsThrough) {
    CBarrier& b = barrier("TestWalker");
    CCollisionInfo movement = crossing(kPurposeMovement);
    EXPECT_TRUE(gSet->collide(movement));
    EXPECT_EQ(movement.hitActor, &b);
    CCollisionInfo bullet = crossing(kPurposeProjectile);
    gSet->collide(bullet);
    EXPECT_EQ(bullet.hitActor, nullptr);

    // Both start at z = 15 and move 10 along z, at x values inside 27 to 37. The walker must stop
    // before the face at z = 19; the hero matches no list entry and must arrive at 25.
    TestWalker& walker = prey<TestWalker>(CVector{32.0f, 0.0f, 15.0f});
    HeroWalker& hero = prey<HeroWalker>(CVector{28.0f, 0.0f, 15.0f});
    for (CCharacter* mover : {static_cast<CCharacter*>(&walker), static_cast<CCharacter*>(&hero)}) {
        gProcessingActor = mover;
        CVector move = {0.0f, 0.0f, 10.0f};
        mover->moveWithCollision(&move);
        gProcessingActor = nullptr;
    }
    EXPECT_LT(walker.position.z, 19.0f);
    EXPECT_NEAR(hero.position.z, 25.0f, 0.05f);
}

TEST_F(BarrierTest, VersionOneReadsOnlyTheSize) {
    CBarrier& b = barrier("CIgnored", 1);
    // The writer was given "CIgnored", yet the list stays empty and addToPathGrid is 1: the actor
    // keeps its defaults for what a version 1 block lacks.
    EXPECT_EQ(b.addToPathGrid, 1);
    EXPECT_STREQ(b.effectClassNameList, "");
    EXPECT_EQ(b.size.x, 10.0f);
}

TEST_F(BarrierTest, BlockSavesBackUnchanged) {
    missionwriter::CBlock lines = propBaseLines(3.0f, 1.0f, -2.0f, 0.5f);
    missionwriter::SBarrierProps props;
    props.effectClassNameList = "TestWalker|TestSoldier";
    // 0 differs from the default of 1 seen in version 1 files, so a value lost on the way would
    // change the saved text.
    props.addToPathGrid = 0;
    missionwriter::barrierProps(lines, CBarrier::kVersion, props);
    CBarrier& b = loadProp<CBarrier>("CBarrier", lines);
    EXPECT_EQ(savedBlock(b), missionwriter::actorBlock("CBarrier", "Prop", lines));
}

TEST_F(BarrierTest, BadSizesAndListsArePropertyErrors) {
    // Ordered comparisons with NaN are false, so a plain "less than zero" test would let it
    // through. It needs a row of its own beside the negative size.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float size[3];
        std::string list;
        const char* property;
    } rows[] = {
        {{nan, 5.0f, 5.0f}, "", "size"},
        {{5.0f, -1.0f, 5.0f}, "", "size"},
        {{5.0f, 5.0f, 5.0f}, std::string(200, 'x'), "effectClassNameList"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        missionwriter::CBlock lines = propBaseLines(0.0f, 0.0f, 0.0f);
        missionwriter::SBarrierProps props;
        std::copy(row.size, row.size + 3, props.size);
        props.effectClassNameList = row.list;
        missionwriter::barrierProps(lines, CBarrier::kVersion, props);
        // The process must end with code 1 and name the offending property on stderr. The load
        // runs in the death test's child process, so the test itself goes on to the next row.
        EXPECT_EXIT(loadProp<CBarrier>("CBarrier", lines), ::testing::ExitedWithCode(1), row.property);
    }
}

}  // namespace
