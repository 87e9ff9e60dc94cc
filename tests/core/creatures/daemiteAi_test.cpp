// The daemite's AI: morale, victims, attack range, allies' signals, goals and attacks.
#include "tests/core/creatures/DaemiteFixture.h"
#include "TestActors.h"
#include "core/actors/damage.h"
#include "core/characters/charControl.h"
#include "core/characters/enemyNames.h"
#include "core/props/weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using D = CDaemite;
constexpr float kFrame = 1.0f / 30.0f;

// A weapon a character can hold; its range is the test's.
class HeldWeapon : public CWeapon {
public:
    static SActorType actorType;
    const SActorType* getActorType() const override { return &actorType; }
};
SActorType HeldWeapon::actorType = unregisteredTypeRecord("TestHeldWeapon", &CWeapon::actorType);

class DaemiteAiTest : public DaemiteFixture {
protected:
    bool pressed(CDaemite& d, const int32_t button) { return buttonStateIsHeld(d.controls.buttons[button]); }
};

// ---------------------------------------------------------------------------------------------
// Goals

TEST_F(DaemiteAiTest, MoraleBandsChooseRetreatOrFallBack) {
    struct Row {
        float share;
        int32_t woundedPart;
        bool ally;
        int32_t goal;
    };
    // Courage and loyalty are 0.5 each, so they add up to 1. A morale of 0.5 without an ally gives
    // a retreat, wounded or not; with an ally it becomes falling back. At 0.4 even the ally does
    // not help, and at 0.7 and 1.0 the daemite stays relaxed, even with an arm gone at 1.0.
    const Row rows[] = {
        {1.0f, -1, false, kGoalRelaxed},          {1.0f, D::kPartL4Arm, false, kGoalRelaxed},
        {0.5f, D::kPartL4Arm, false, kGoalRetreat},
        {0.5f, -1, false, kGoalRetreat},          {0.5f, -1, true, kGoalFallBack},
        {0.4f, -1, true, kGoalRetreat},           {0.7f, -1, false, kGoalRelaxed},
    };
    for (const Row& row : rows) {
        CDaemite& d = daemite();
        d.courage = 0.5f;
        d.loyalty = 0.5f;
        d.morale = row.share;
        d.hitPoints = 5.0f;
        // -1 stands for no wound. Otherwise the limb is cut first, and the level worked out from
        // it is stored through the reference woundLevel returns.
        if (row.woundedPart >= 0) {
            cut(d, row.woundedPart);
            d.woundLevel() = d.checkWounds(0.0f);
        }
        if (row.ally) {
            // An ally farther from the victim than the daemite: a point to fall back to.
            TestVictim& victim = prey<TestVictim>({32.0f, 0.0f, 8.0f});
            victim.hitPoints = 100.0f;
            d.victimInfo.victim = &victim;
            // The victim is 2 units from the daemite at z 10, while this ally is about 22 units
            // from him, so going to the ally leads away from the victim.
            CDaemite& ally = daemite({36.0f, 0.0f, 30.0f});
            d.allies[0] = &ally;
        }
        d.goal = kGoalRelaxed;
        EXPECT_EQ(d.decideAiState(0.0f), row.goal) << row.share << " ally " << row.ally;
        d.allies[0] = nullptr;
    }
}

// With both traits at zero, weighing morale against them can come to 0 / 0. A NaN compares false
// with every number and would slip past the morale bands; the expected retreat shows that it does
// not.
TEST_F(DaemiteAiTest, NoCourageOrLoyaltyGivesNoNaN) {
    CDaemite& d = daemite();
    d.courage = 0.0f;
    d.loyalty = 0.0f;
    d.morale = 0.0f;
    cut(d, D::kPartL4Arm);
    d.woundLevel() = 3;
    d.goal = kGoalRelaxed;
    EXPECT_EQ(d.decideAiState(0.0f), kGoalRetreat) << "no morale at all: the lowest band";
}

// The first decision has no host and morale 0, and playing dead goes on. The second keeps the zero
// morale but adds a host, and the relaxed goal survives.
TEST_F(DaemiteAiTest, PlayingDeadStaysAndAHostKeepsMoraleFromRetreating) {
    CDaemite& d = daemite();
    d.goal = kGoalPlayingDead;
    d.morale = 0.0f;
    EXPECT_EQ(d.decideAiState(0.0f), kGoalPlayingDead);
    TestHost& soldier = host();
    d.host = &soldier;
    d.goal = kGoalRelaxed;
    EXPECT_EQ(d.decideAiState(0.0f), kGoalRelaxed);
}

// The near character is 4 units away in both rows, so the hero decides: at 20 units he is within
// the guard distance of 100, at 150 he is not and no victim is taken.
TEST_F(DaemiteAiTest, VictimsAreLookedForOnlyWithTheHeroInGuardDistance) {
    struct Row {
        float heroDistance;
        bool finds;
    };
    for (const Row& row : {Row{20.0f, true}, Row{150.0f, false}}) {
        CDaemite& d = daemite();
        d.guardDistance = 100.0f;
        hero({32.0f + row.heroDistance, 0.0f, 10.0f});
        // Another character right beside it.
        TestVictim& near = prey<TestVictim>({32.0f, 0.0f, 14.0f});
        near.hitPoints = 100.0f;
        d.goal = kGoalRelaxed;
        d.decideAiState(1.0f);
        EXPECT_EQ(d.victimInfo.victim != nullptr, row.finds) << row.heroDistance;
        actors.clear();
    }
}

TEST_F(DaemiteAiTest, TheAttackRangeTestByDistanceAndHost) {
    struct Row {
        float distance;
        bool hosted;
        bool armed;
        int32_t goal;
    };
    // With no host, 1.5 units is too near and the daemite evades, 10 is in range and 25 is beyond
    // it. In an unarmed host the limit lies between 3 and 6 units. With a gun it lies between 90
    // and 130, so the gun's range of 200 is not used as it stands.
    const Row rows[] = {
        {1.5f, false, false, kGoalEvading}, {10.0f, false, false, kGoalAttack}, {25.0f, false, false, kGoalChase},
        {3.0f, true, false, kGoalAttack},   {6.0f, true, false, kGoalChase},    {90.0f, true, true, kGoalAttack},
        {130.0f, true, true, kGoalChase},
    };
    for (const Row& row : rows) {
        CDaemite& d = daemite();
        d.perception = 0.5f;
        d.marksmanship = 0.5f;
        d.aggression = 0.5f;
        TestVictim& victim = prey<TestVictim>({32.0f, 0.0f, 10.0f + row.distance});
        victim.hitPoints = 100.0f;
        if (row.hosted) {
            TestHost& soldier = host({40.0f, 0.0f, 10.0f});
            d.host = &soldier;
            if (row.armed) {
                HeldWeapon& gun = *new HeldWeapon;
                gun.effectiveRange = 200.0f;
                actors.emplace_back(&gun);
                soldier.rightHand = 0;
                // rightHand is an index into carryHands, so index 0 needs at least one hand to
                // exist before the gun is put there.
                if (soldier.numCarryHands == 0) {
                    soldier.setCarryHandCount(1);
                }
                soldier.carryHands[0].carried = &gun;
                EXPECT_EQ(getHeldWeapon(&soldier), &gun);
                EXPECT_FLOAT_EQ(getHeldWeaponRange(&soldier), 200.0f);
            } else {
                EXPECT_EQ(getHeldWeapon(&soldier), nullptr);
                EXPECT_FLOAT_EQ(getHeldWeaponRange(&soldier), 0.0f);
            }
        }
        d.victimInfo.victim = &victim;
        d.victimInfo.sightState = 1;
        d.goal = kGoalChase;
        EXPECT_EQ(d.decideAiState(0.0f), row.goal) << row.distance << " hosted " << row.hosted;
        // The gun leaves the hand before the host is let go, so the soldier keeps no pointer to it
        // when the actors are destroyed, in whatever order that happens.
        if (row.hosted && row.armed) {
            TestHost& soldier = *castActor<TestHost>(d.host.get());
            soldier.carryHands[0].carried = nullptr;
        }
        d.host.clear();
    }
}

// The same attacker is reported in both rows, but only signal 0 makes him the daemite's victim and
// sends it to help. Signal 1 starts a search and leaves the victim empty.
TEST_F(DaemiteAiTest, AllySignalsSendItSearchingOrToHelp) {
    for (const int32_t signal : {0, 1}) {
        CDaemite& d = daemite();
        TestVictim& attacker = prey<TestVictim>({60.0f, 0.0f, 60.0f});
        attacker.hitPoints = 100.0f;
        d.alertInfo.heardState = signal;
        d.alertInfo.actor = &attacker;
        d.alertInfo.point = CVector{40.0f, 0.0f, 10.0f};
        d.goal = kGoalRelaxed;
        const int32_t goal = d.decideAiState(0.0f);
        EXPECT_EQ(goal, signal == 0 ? kGoalComeToAssistance : kGoalSearch);
        EXPECT_EQ(d.victimInfo.victim, signal == 0 ? &attacker : nullptr);
    }
}

TEST_F(DaemiteAiTest, GoalRowsWithoutAVictim) {
    struct Row {
        int32_t goal;
        bool destination;
        int32_t next;
    };
    // With neither victim nor destination, chasing, attacking and the two evading goals drop back
    // to relaxed, while the two search goals carry on. Given a destination, evading goes on too,
    // and so does returning to the post.
    const Row rows[] = {
        {kGoalChase, false, kGoalRelaxed},       {kGoalAttack, false, kGoalRelaxed},
        {kGoalEvading, false, kGoalRelaxed},     {kGoalUnEvading, false, kGoalRelaxed},
        {kGoalSearch, false, kGoalSearch},       {kGoalSearchArea, false, kGoalSearchArea},
        {kGoalEvading, true, kGoalEvading},      {kGoalReturnToPost, true, kGoalReturnToPost},
    };
    for (const Row& row : rows) {
        CDaemite& d = daemite();
        d.goal = row.goal;
        d.destination = row.destination ? CVector{50.0f, 0.0f, 50.0f} : nonePoint();
        EXPECT_EQ(d.decideAiState(0.0f), row.next) << row.goal;
    }
    EXPECT_NE(consoleText().find("is chasing, but he's got no victimInfo.victim!"), std::string::npos);
}

// chooseDestination itself kills the daemite here: with a retreat as the goal and no point to go
// to, no blow is needed.
TEST_F(DaemiteAiTest, RetreatWithNowhereToGoDies) {
    CDaemite& d = daemite();
    d.goal = kGoalRetreat;
    d.destination = nonePoint();
    d.chooseDestination();
    EXPECT_LE(d.hitPoints, 0.0f);
    EXPECT_EQ(d.deathState(), 1);
}

// ---------------------------------------------------------------------------------------------
// Buttons and motions

TEST_F(DaemiteAiTest, AttacksByDistanceWithTheVictimDeadAhead) {
    struct Row {
        float distance;
        int32_t first;
        int32_t last;
    };
    // Each distance has its own attack states: 4 units gives 14, 7 gives 15, and 10 gives 16 or
    // 17, hence the range. -1 marks a distance at which no state from 14 to 17 may be chosen.
    const Row rows[] = {{4.0f, 14, 14}, {7.0f, 15, 15}, {10.0f, 16, 17}, {16.0f, -1, -1}};
    for (const Row& row : rows) {
        CDaemite& d = daemite({32.0f, 0.0f, 10.0f}, 0.0f, "daemite2.dfm");
        TestVictim& victim = prey<TestVictim>({32.0f, 0.0f, 10.0f + row.distance});
        victim.hitPoints = 100.0f;
        d.victimInfo.victim = &victim;
        d.victimInfo.sightState = 1;
        d.victimInfo.distance = row.distance;
        d.goal = kGoalAttack;
        d.destination = victim.position;
        d.groundHeight = 0.0f;
        d.actionCooldown = 1.0f;
        d.writeControls();
        // Pressed in every row, the 16-unit one too: the goal presses the button, and selectMotion
        // then turns the distance into an attack or none.
        EXPECT_TRUE(pressed(d, D::kButtonAttack)) << row.distance;
        d.selectMotion(kFrame);
        if (row.first >= 0) {
            EXPECT_GE(d.desiredState, row.first) << row.distance;
            EXPECT_LE(d.desiredState, row.last) << row.distance;
            EXPECT_GE(playedCount("daemite-attacksuccess"), 1);
        } else {
            EXPECT_TRUE(d.desiredState < 14 || d.desiredState > 17) << d.desiredState;
        }
        actors.clear();
    }
}

TEST_F(DaemiteAiTest, PlayingDeadPressesItsButtonAndLiesDownFacingTheVictim) {
    struct Row {
        float z;
        int32_t first;
    };
    // With the daemite at z 10, a victim at z 15 gives state 40 or 41 and one at z 5 gives 46 or
    // 47; either of the pair will do.
    for (const Row& row : {Row{15.0f, 40}, Row{5.0f, 46}}) {
        CDaemite& d = daemite();
        TestVictim& victim = prey<TestVictim>({32.0f, 0.0f, row.z});
        victim.hitPoints = 100.0f;
        d.victimInfo.victim = &victim;
        d.goal = kGoalPlayingDead;
        d.writeControls();
        EXPECT_TRUE(pressed(d, D::kButtonPlayDead));
        d.selectMotion(kFrame);
        EXPECT_GE(d.currentState(), row.first);
        EXPECT_LE(d.currentState(), row.first + 1);
        EXPECT_EQ(d.deathState(), 1) << "lying counts as dying";
    }
}

TEST_F(DaemiteAiTest, LatchJumpRules) {
    struct Row {
        const char* what;
        const char* model;
        float x;
        float z;
        bool isHero;
        bool jumps;
    };
    // Distances run from z 10: 12 units ahead is in reach, 4 is too near and 21 too far. The
    // victim beside it is 8 across and 8 along, about 11.3 units away but at 45 degrees, so the
    // angle alone rules him out.
    const Row rows[] = {
        {"in reach ahead", "daemite.dfm", 32.0f, 22.0f, false, true},
        {"model name in capitals", "DAEMITE.DFM", 32.0f, 22.0f, false, true},
        {"too near", "daemite.dfm", 32.0f, 14.0f, false, false},
        {"too far", "daemite.dfm", 32.0f, 31.0f, false, false},
        {"beside, beyond 20 degrees", "daemite.dfm", 40.0f, 18.0f, false, false},
        {"the hero", "daemite.dfm", 32.0f, 22.0f, true, false},
        {"another model", "daemite2.dfm", 32.0f, 22.0f, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The model files are lower case; a daemite of the capital name binds the same rig.
        CDaemite& d = daemite({32.0f, 0.0f, 10.0f}, 0.0f, "daemite.dfm");
        std::snprintf(d.motion.modelName, sizeof d.motion.modelName, "%s", row.model);
        TestVictim& victim = row.isHero ? hero({row.x, 0.0f, row.z}) : prey<TestVictim>({row.x, 0.0f, row.z});
        d.victimInfo.victim = &victim;
        d.moveMode() = 2;
        EXPECT_EQ(d.tryLatchJump(), row.jumps);
        EXPECT_EQ(pressed(d, D::kButtonLatch), row.jumps);
        if (row.jumps) {
            EXPECT_EQ(d.moveMode(), 3);
            EXPECT_GE(d.latchTimer, 0.5f);
            EXPECT_LE(d.latchTimer, 1.0f);
        }
        // The global still points at the hero, whom the next line destroys, so it is emptied
        // first.
        gHeroes[0] = nullptr;
        actors.clear();
    }
}

TEST_F(DaemiteAiTest, PounceRulesAndNoLeapWithoutASolution) {
    struct Row {
        const char* what;
        const char* model;
        float z;
        float y;
        float cooldown;
        bool pounces;
    };
    // Distances run from z 5: 25 units is far enough and 15 is too near, but a victim only 10 away
    // is pounced on when he is 5 units higher. At 195 no launch speed reaches him, and the refusal
    // must leave the mode at 2.
    const Row rows[] = {
        {"far ahead", "daemite2.dfm", 30.0f, 0.0f, 0.0f, true},
        {"too near", "daemite2.dfm", 20.0f, 0.0f, 0.0f, false},
        {"near but above", "daemite2.dfm", 15.0f, 5.0f, 0.0f, true},
        {"cooling down", "daemite2.dfm", 30.0f, 0.0f, 1.0f, false},
        {"the latch model", "daemite.dfm", 30.0f, 0.0f, 0.0f, false},
        {"beyond every launch speed", "daemite2.dfm", 200.0f, 0.0f, 0.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CDaemite& d = daemite({32.0f, 0.0f, 5.0f}, 0.0f, row.model);
        TestVictim& victim = prey<TestVictim>({32.0f, row.y, row.z});
        d.victimInfo.victim = &victim;
        d.pounceCooldown = row.cooldown;
        d.moveMode() = 2;
        EXPECT_EQ(d.tryPounce(), row.pounces);
        EXPECT_EQ(pressed(d, D::kButtonPounce), row.pounces);
        EXPECT_EQ(d.moveMode(), row.pounces ? 3 : 2);
        if (row.pounces) {
            EXPECT_GE(d.pounceCooldown, 2.0f);
            EXPECT_LE(d.pounceCooldown, 3.0f);
            EXPECT_GT(d.leapSolution.y, 0.0f);
            // The leap aims 2 units above the victim's position: height 2 for the one on the
            // ground, 7 for the one at 5.
            EXPECT_FLOAT_EQ(d.destination.y, row.y + 2.0f);
        }
        actors.clear();
    }
}

TEST_F(DaemiteAiTest, StrikesHitOnceAndEndTheAttack) {
    CDaemite& d = daemite();
    TestVictim& victim = prey<TestVictim>({32.0f, 0.0f, 13.0f});
    victim.hitPoints = 1000.0f;
    d.victimInfo.victim = &victim;
    putInState(d, D::kStateAttackNear);
    // A blow counts once for each serial. The first strike uses this one up, so the second returns
    // false and leaves a single blow on record.
    d.attackSerial = newDamageSerial();
    EXPECT_TRUE(d.strike(D::kStateAttackNear));
    EXPECT_FALSE(d.strike(D::kStateAttackNear)) << "one serial counts once";
    ASSERT_EQ(victim.blows.size(), 1u);
    EXPECT_GE(victim.blows[0].amount, 10.0f);
    EXPECT_LE(victim.blows[0].amount, 20.0f);
    EXPECT_EQ(victim.blows[0].damageType, 100);
    EXPECT_EQ(d.currentState(), D::kStateStand);
    EXPECT_GE(d.attackTimer, 1.0f);
    EXPECT_FALSE(d.strike(3)) << "no strike of a state without one";
}

}  // namespace
