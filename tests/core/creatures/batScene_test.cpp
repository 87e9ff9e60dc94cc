// A bat in a generated hall: hunting, striking, dying and taking off towards a ledge.
#include "tests/core/creatures/BatFixture.h"
#include "tests/core/creatures/CreatureScene.h"
#include "core/actors/damage.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/batwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using B = CBatCreature;
constexpr float kFrame = 1.0f / 30.0f;

// A hall 64 by 64 with walls and a ledge 10 up along its far side (z 48..64); three floor cells of
// its navigation graph are the patrol points "bpat1..3" (a cell name holds at most 7 letters).
levelwriter::SLevelDesc ledgeHall() {
    levelbuilder::SLevelPlan plan;
    plan.materials.resize(1);
    levelbuilder::SRoomPlan hall;
    hall.name = "hall";
    hall.box = {{0.0f, 0.0f, 0.0f}, {64.0f, 32.0f, 64.0f}};
    levelbuilder::SFloorPiece ledge;
    ledge.x0 = 0.0f;
    ledge.x1 = 64.0f;
    ledge.z0 = 48.0f;
    ledge.z1 = 64.0f;
    ledge.yAtZ0 = 10.0f;
    ledge.yAtZ1 = 10.0f;
    hall.floor.push_back(ledge);
    plan.rooms.push_back(hall);
    std::string error;
    levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
    EXPECT_EQ(error, "");
    int32_t named = 0;
    for (levelwriter::SPathCellDesc& cell : level.cells) {
        if (named < 3 && cell.position[1] < 1.0f && cell.position[2] > 8.0f && cell.position[2] < 40.0f) {
            cell.name = "bpat" + std::to_string(++named);
        }
    }
    EXPECT_EQ(named, 3);

    // A link a flyer takes up the ledge: the floor cell at its foot and the ledge cell at its edge
    // mid-way along, joined in a free neighbour slot of each.
    const auto nearest = [&](const float x, const float y, const float z) {
        int32_t best = -1;
        float bestDistance = 1e30f;
        for (size_t i = 0; i < level.cells.size(); ++i) {
            const levelwriter::Vec3& p = level.cells[i].position;
            const float d = (p[0] - x) * (p[0] - x) + (p[1] - y) * (p[1] - y) + (p[2] - z) * (p[2] - z);
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int32_t>(i);
            }
        }
        return best;
    };
    const int32_t foot = nearest(32.0f, 0.0f, 46.0f);
    const int32_t edge = nearest(32.0f, 10.0f, 50.0f);
    EXPECT_LT(level.cells[static_cast<size_t>(foot)].position[1], 1.0f);
    EXPECT_GT(level.cells[static_cast<size_t>(edge)].position[1], 9.0f);
    const auto join = [&](const int32_t from, const int32_t to) {
        for (int32_t& slot : level.cells[static_cast<size_t>(from)].neighbours) {
            if (slot < 0) {
                slot = to;
                return;
            }
        }
        ADD_FAILURE() << "no free neighbour slot";
    };
    join(foot, edge);
    join(edge, foot);
    return level;
}

class BatSceneTest : public BatFixture {
protected:
    void TearDown() override {
        gMission.freeMemory();
        resetLoadedVersions();
        BatFixture::TearDown();
    }

    // The bat from a mission of every registered class at its current version, placed at the point.
    CBatCreature& missionBat(const CVector& at) {
        missionwriter::SMission mission = creaturescene::everyClassMission("hall");
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
        missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, missionwriter::SCharacterProps{});
        missionwriter::SEnemyProps enemy;
        enemy.patrolNamePattern = "bpat*";
        enemy.hitPoints = 300.0f;
        missionwriter::enemyProps(lines, CEnemy::kVersion, enemy);
        missionwriter::batProps(lines, B::kVersion, missionwriter::SBatProps{});
        missionwriter::addActor(mission, "CBatCreature", "Bat", lines);
        creaturescene::loadMission(mission);
        loadLevel(ledgeHall());
        addColourTexture("white", 0xFFFFFFFF);
        CBatCreature* const b = creaturescene::setUpMissionActor<CBatCreature>("Bat", at);
        EXPECT_NE(b, nullptr);
        return *b;
    }
};

// The bat finds the hero, says its alert line, chases and strikes once per swing for the amount of
// the swing's row; a burst blow then leaves no part of it shown, and the dead bat makes one blood
// pool and stops.
TEST_F(BatSceneTest, TheBatHuntsStrikesDiesAndPoolsOnce) {
    CBatCreature& bat = missionBat(CVector{32.0f, 0.0f, 10.0f});
    EXPECT_TRUE(isSetPoint(bat.patrolPoints[0])) << "the patrol pattern found its points";
    TestVictim& victim = prey<TestVictim>(CVector{32.0f, 0.0f, 30.0f});
    victim.hitPoints = 100000.0f;
    gHeroes[0] = &victim;
    gNumHeroes = 1;

    bool chased = false;
    bool attacked = false;
    int32_t swings = 0;
    int32_t previous = bat.currentState();
    for (int32_t frame = 0; frame < 300; ++frame) {
        bat.process(kFrame);
        chased = chased || bat.goal == kGoalChase;
        attacked = attacked || bat.goal == kGoalAttack;
        const int32_t state = bat.currentState();
        if (state >= B::kStateStrikePositive && state <= B::kStateAirStrike && state != previous) {
            ++swings;
        }
        previous = state;
    }
    EXPECT_TRUE(chased);
    EXPECT_TRUE(attacked);
    EXPECT_GE(playedCount("batcreature-alert"), 1);
    EXPECT_EQ(bat.victimInfo.victim, &victim);
    ASSERT_GT(swings, 0);
    ASSERT_FALSE(victim.blows.empty());
    EXPECT_LE(static_cast<int32_t>(victim.blows.size()), 2 * swings) << "at most the swing's spheres each";
    for (const SDamageInfo& blow : victim.blows) {
        EXPECT_EQ(blow.source, &bat);
        EXPECT_GE(blow.amount, 50.0f);
        EXPECT_LE(blow.amount, 300.0f);
    }
    EXPECT_LT(victim.hitPoints, 100000.0f);

    SDamageInfo burst;
    burst.damageType = 111;
    burst.severChance = 1.0f;
    burst.amount = 1000.0f;
    burst.direction = CVector{0.0f, 5.0f, 0.0f};
    bat.takeDamage(burst);
    EXPECT_EQ(missingParts(bat).size(), static_cast<size_t>(B::kPartCount));
    EXPECT_EQ(bat.deathState(), 1);
    for (int32_t frame = 0; frame < 60; ++frame) {
        bat.process(kFrame);
    }
    EXPECT_EQ(bat.deathState(), 2);
    EXPECT_EQ(gore.pools.size(), 1u);
    const CVector lying = bat.position;
    const std::string state = bat.motion.motionName;
    for (int32_t frame = 0; frame < 10; ++frame) {
        bat.process(kFrame);
    }
    EXPECT_EQ(gore.pools.size(), 1u);
    EXPECT_FLOAT_EQ(bat.position.y, lying.y);
    EXPECT_EQ(std::string(bat.motion.motionName), state) << "it no longer processes";
}

// A victim up on the ledge: the bat chases it to the foot of the ledge and takes off toward it.
TEST_F(BatSceneTest, TheBatTakesOffTowardAVictimOnTheLedge) {
    CBatCreature& bat = missionBat(CVector{32.0f, 0.0f, 26.0f});
    TestVictim& victim = prey<TestVictim>(CVector{32.0f, 10.0f, 56.0f});
    victim.hitPoints = 100000.0f;
    gHeroes[0] = &victim;
    gNumHeroes = 1;

    bool tookOff = false;
    float highest = bat.position.y;
    for (int32_t frame = 0; frame < 300 && !(tookOff && highest > 5.0f); ++frame) {
        bat.process(kFrame);
        tookOff = tookOff || bat.currentState() == B::kStateTakeOff;
        highest = std::max(highest, bat.position.y);
    }
    EXPECT_EQ(bat.victimInfo.victim, &victim);
    EXPECT_TRUE(tookOff);
    EXPECT_GT(highest, 5.0f) << "it rose toward the ledge";
    EXPECT_EQ(bat.moveMode(), 3);
}

}  // namespace
