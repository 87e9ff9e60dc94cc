// The daemite warrior in a room: chasing the hero, claws and crushes, and its tail's blows.
#include "tests/core/creatures/DaemWarFixture.h"
#include "tests/core/creatures/CreatureScene.h"
#include "core/actors/damage.h"
#include "tools/mission/daemwarwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using W = CDaemWar;
constexpr float kFrame = 1.0f / 30.0f;
// What one frame of walking or turning may carry it past a threshold by.
constexpr float kStepSlack = 0.5f;

bool isSwing(const int32_t state) {
    return state == W::kStateCrush || state == W::kStateLeftClaw || state == W::kStateRightClaw;
}

class DaemWarSceneTest : public DaemWarFixture {
protected:
    void TearDown() override {
        gMission.freeMemory();
        DaemWarFixture::TearDown();
    }

    // The warrior from a mission of every registered class at its current version, in the open
    // room, standing at the point and facing +z.
    CDaemWar& missionWarrior(const CVector& at) {
        missionwriter::SMission mission = creaturescene::everyClassMission("hall");
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::daemWarProps(lines, W::kVersion, missionwriter::SDaemWarProps{});
        missionwriter::addActor(mission, "CDaemWar", "Warrior", lines);
        creaturescene::loadMission(mission);
        loadOpenRoom();
        CDaemWar* const w = creaturescene::setUpMissionActor<CDaemWar>("Warrior", at);
        EXPECT_NE(w, nullptr);
        return *w;
    }
};

// It sees the hero 30 away, chases her, switches to Attack from 19 and swings only within 5: claws,
// never the crush.
TEST_F(DaemWarSceneTest, ItChasesTheHeroAttacksFrom19AndOnlyClawsHerWithin5) {
    CDaemWar& w = missionWarrior(CVector{32.0f, 0.0f, 10.0f});
    TestVictim& her = victim(CVector{32.0f, 0.0f, 40.0f}, true);
    bool chased = false;
    float attackFrom = -1.0f;
    int32_t swings = 0;
    int32_t previous = w.currentState();
    for (int32_t frame = 0; frame < 600; ++frame) {
        w.process(kFrame);
        const float distance = (her.position - w.position).length();
        if (w.goal == kGoalChase) {
            chased = true;
            if (attackFrom < 0.0f) {
                EXPECT_GT(distance, 19.0f - kStepSlack) << "a chase up to 19";
            }
        }
        if (w.goal == kGoalAttack && attackFrom < 0.0f) {
            attackFrom = distance;
        }
        const int32_t state = w.currentState();
        if (state != previous && isSwing(state)) {
            ++swings;
            EXPECT_NE(state, W::kStateCrush) << "no crush at the hero";
            EXPECT_LE(w.victimInfo.distance, 5.0f) << "a swing only within 5";
        }
        previous = state;
    }
    EXPECT_EQ(w.victimInfo.victim, &her);
    EXPECT_TRUE(chased);
    EXPECT_GT(attackFrom, 19.0f - 2.0f * kStepSlack);
    EXPECT_LE(attackFrom, 19.0f + kStepSlack);
    ASSERT_GT(swings, 2);
    int32_t clawed = 0;
    for (const SDamageInfo& blow : her.blows) {
        EXPECT_EQ(blow.source, &w);
        EXPECT_NE(blow.damageType, 111) << "never crushed";
        if (blow.damageType == 100) {
            ++clawed;
            EXPECT_GE(blow.amount, 250.0f);
            EXPECT_LE(blow.amount, 400.0f);
        }
    }
    EXPECT_GT(clawed, 0);
    EXPECT_GE(playedCount("warrior-attack?.wav @ 3"), 1);
}

// A second victim nearer than the hero is the one it hunts: straight ahead it is crushed, and the
// second phase hurts it only in a crush whose first phase caught it.
TEST_F(DaemWarSceneTest, ItCrushesAnotherVictimOnlyAfterTheFirstPhaseCaughtIt) {
    CDaemWar& w = missionWarrior(CVector{32.0f, 0.0f, 10.0f});
    victim(CVector{10.0f, 0.0f, 70.0f}, true);
    TestVictim& prey = victim(CVector{32.0f, 0.0f, 30.0f});
    int32_t crushes = 0;
    int32_t previous = w.currentState();
    for (int32_t frame = 0; frame < 900 && crushes < 3; ++frame) {
        w.process(kFrame);
        const int32_t state = w.currentState();
        if (state != previous && state == W::kStateCrush) {
            ++crushes;
            EXPECT_EQ(w.victimInfo.victim, &prey);
        }
        previous = state;
    }
    ASSERT_GT(crushes, 0);
    int32_t crushed = 0;
    for (size_t i = 0; i < prey.blows.size(); ++i) {
        const SDamageInfo& blow = prey.blows[i];
        if (blow.damageType != 111) {
            continue;
        }
        ++crushed;
        EXPECT_GE(blow.amount, 500.0f);
        EXPECT_LE(blow.amount, 750.0f);
        ASSERT_GT(i, 0u);
        EXPECT_EQ(prey.blows[i - 1].damageType, 100) << "the grip of the first phase came just before";
        EXPECT_FLOAT_EQ(prey.blows[i - 1].amount, 0.5f);
    }
    EXPECT_GT(crushed, 0);
}

// Walking off toward the hero, the tails brush a bystander at its back once for 50..100, then hurt
// nothing for 3 s; standing, they hurt nothing at all.
TEST_F(DaemWarSceneTest, WalkingTailsHurtOnceThenRestAndStandingTailsHurtNothing) {
    CDaemWar& w = missionWarrior(CVector{32.0f, 0.0f, 10.0f});
    TestVictim& her = victim(CVector{32.0f, 0.0f, 60.0f}, true);
    TestVictim& bystander = victim(CVector{34.5f, 0.0f, 5.0f});
    // The script keeps it on the hero, so the bystander at its back is only in the tails' way.
    w.scriptVictim = &her;
    float hurt = 0.0f;
    int32_t hurtingBlows = 0;
    bool walked = false;
    for (int32_t frame = 0; frame < 80; ++frame) {
        const int32_t state = w.currentState();
        const size_t before = bystander.blows.size();
        w.process(kFrame);
        walked = walked || state == W::kStateWalk;
        for (size_t i = before; i < bystander.blows.size(); ++i) {
            const SDamageInfo& blow = bystander.blows[i];
            EXPECT_NE(state, W::kStateStand) << "tails of a standing warrior hurt nothing";
            EXPECT_EQ(blow.damageType, 116);
            if (blow.amount > 0.0f) {
                ++hurtingBlows;
                hurt += blow.amount;
            }
        }
    }
    EXPECT_TRUE(walked);
    EXPECT_EQ(hurtingBlows, 1);
    EXPECT_GE(hurt, 50.0f);
    EXPECT_LE(hurt, 100.0f);

    // With nothing to hunt it stands, however long its tails lie on someone.
    gMission.freeMemory();
    actors.clear();
    gHeroes[0] = nullptr;
    gNumHeroes = 0;
    CDaemWar& still = missionWarrior(CVector{32.0f, 0.0f, 10.0f});
    TestVictim& leaning = victim(CVector{34.5f, 0.0f, 5.0f});
    still.goal = kGoalRelaxed;
    for (int32_t frame = 0; frame < 120; ++frame) {
        still.process(kFrame);
        EXPECT_EQ(still.currentState(), W::kStateStand);
    }
    EXPECT_TRUE(leaning.blows.empty());
}

}  // namespace
