// The soldier's goals: morale, the stalker, chase and attack, allies' calls, guns, holding a place.
#include "tests/core/creatures/soldier/SoldierGoalsFixture.h"
#include "core/characters/enemyNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using S = CSoldier;


// A soldier whose death state the test chooses.
class FallenSoldier : public HookedSoldier {
public:
    // The default of 2 makes a new one count as fallen at once. 0 means alive, and the ally count
    // treats 1 as fallen too, as the fall test shows by setting it later.
    int32_t deathState() override { return dead; }
    int32_t dead = 2;
};

// The tests take a soldier from steady(), change the fields their case is about, then call one
// decision method directly, so no frame loop or motion gets in between.
class SoldierGoalsTest : public SoldierGoalsFixture {
protected:
    // A soldier with fixed persona values: ceiling courage + loyalty = 2, morale full.
    HookedSoldier& steady(const char* const model = "soldier.dfm", const CVector& at = {32.0f, 0.0f, 10.0f}) {
        HookedSoldier& s = hooked(model, at);
        s.courage = 1.0f;
        s.loyalty = 1.0f;
        s.morale = 2.0f;
        s.evasiveness = 0.0f;
        s.aggression = 0.8f;
        // A running timer holds off the count of allies, which could otherwise change the morale
        // during a goal choice. The fall test sets it to 0 to let the count run.
        s.allyCountTimer = 10.0f;
        return s;
    }
};

// ---------------------------------------------------------------------------------------------
// Goal choice

TEST_F(SoldierGoalsTest, MoraleBreakTable) {
    // Morale is given as a share of courage plus loyalty, so a ratio of 0.35 becomes a morale of
    // 0.7 out of 2. The before field is the goal he holds when the choice is made.
    struct SCase {
        float ratio;
        int32_t body;
        int32_t stance;
        int32_t before;
        int32_t expected;
        bool panicLine;
    };
    // On foot, 0.1 panics, 0.25 flees, 0.35 and 0.45 retreat, and 0.6 leaves the goal alone. In
    // stance 3, flying, 0.1 flees instead of panicking. A body state of 1 flees even at 0.9. A
    // soldier already in the goal his morale calls for keeps it and says nothing.
    const SCase cases[] = {
        {0.1f, 0, 2, kGoalRelaxed, kGoalPanic, true},     {0.1f, 0, 3, kGoalRelaxed, kGoalFlee, true},
        {0.25f, 0, 2, kGoalRelaxed, kGoalFlee, true},     {0.35f, 0, 2, kGoalRelaxed, kGoalRetreat, true},
        {0.45f, 0, 2, kGoalRelaxed, kGoalRetreat, true},  {0.9f, 1, 2, kGoalRelaxed, kGoalFlee, true},
        {1.0f, 0, 2, kGoalRelaxed, kGoalRelaxed, false},  {0.1f, 0, 2, kGoalPanic, kGoalPanic, false},
        {0.35f, 0, 2, kGoalRetreat, kGoalRetreat, false}, {0.6f, 0, 2, kGoalRelaxed, kGoalRelaxed, false},
    };
    for (const SCase& c : cases) {
        HookedSoldier& s = steady();
        s.morale = 2.0f * c.ratio;
        s.bodyState = c.body;
        s.stance = c.stance;
        s.goal = c.before;
        // Set beforehand so that a break can be seen to clear it: a soldier told to hold his place
        // must be able to run.
        s.holdPosFlag = 1;
        // A set point some 32 units away, so that a kept retreat is not ended by having arrived.
        s.destination = CVector{1.0f, 0.0f, 1.0f};
        EXPECT_EQ(s.chooseGoal(0.1f), c.expected) << c.ratio << " " << c.body << " " << c.stance;
        EXPECT_EQ(s.goal, c.expected);
        EXPECT_EQ(s.spoke(kSpeechPanic), c.panicLine) << c.ratio;
        if (c.panicLine) {
            EXPECT_EQ(s.holdPosFlag, 0);
        }
    }
    // A stalker, the mutant and a ridden soldier never break.
    for (const char* const model : {"stalker.dfm", "diseased.dfm"}) {
        HookedSoldier& s = steady(model);
        // A ratio of 0 lies below the 0.1 that panics an ordinary soldier. The check excludes just
        // the panic goal; whatever else these models choose would pass.
        s.morale = 0.0f;
        EXPECT_NE(s.chooseGoal(0.1f), kGoalPanic) << model;
    }
}

// With courage and loyalty both 0 the morale ratio would be 0 / 0, and a NaN courage spoils the
// sum as well. Either way the morale rule must leave the goal alone, while the wound rule, which
// needs no ratio, still works.
TEST_F(SoldierGoalsTest, NoCourageOrUnreadablePersonaGivesNoNaN) {
    HookedSoldier& s = steady();
    s.courage = 0.0f;
    s.loyalty = 0.0f;
    s.morale = 0.0f;
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalRelaxed);
    s.courage = std::nanf("");
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalRelaxed);
    s.bodyState = 1;
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalFlee) << "a wound still breaks him";
}

TEST_F(SoldierGoalsTest, AStalkerWithItsStalkTimeRunningAttacks) {
    HookedSoldier& s = steady("stalker.dfm");
    s.morale = 0.0f;
    // Time left on this timer is enough for the attack goal, with no victim set and no morale
    // left.
    s.stalkerDropTimer = 3.0f;
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalAttack);
}

TEST_F(SoldierGoalsTest, TheFirstCountedFallCostsNoMoraleTheNextDo) {
    HookedSoldier& s = steady();
    s.perception = 1.0f;
    FallenSoldier& first = soldier<FallenSoldier>("soldier.dfm", {32.0f, 0.0f, 20.0f});
    FallenSoldier& second = soldier<FallenSoldier>("soldier.dfm", {36.0f, 0.0f, 20.0f});
    second.dead = 0;
    s.allies[0] = &first;
    s.allies[1] = &second;
    // An expired timer makes the next goal choice count the allies.
    s.allyCountTimer = 0.0f;
    // Kept just under the ceiling of 2, so that a gain would show as well as a loss.
    s.morale = 1.9f;
    s.chooseGoal(0.1f);
    EXPECT_FLOAT_EQ(s.fallenAllyCount, 1.0f);
    EXPECT_EQ(s.fallenAlly, &first);
    EXPECT_EQ(s.fallCounted, 1);
    EXPECT_GE(s.alertTimer, 20.0f);
    // The count has drawn a new wait of at least half a second, which is why the test must zero
    // the timer again before the second count.
    EXPECT_GE(s.allyCountTimer, 0.5f);
    EXPECT_FLOAT_EQ(s.liveAllyCount, 1.0f);
    EXPECT_FLOAT_EQ(s.morale, 1.9f) << "the first fall and the first live count change nothing";

    second.dead = 1;
    s.allyCountTimer = 0.0f;
    s.chooseGoal(0.1f);
    EXPECT_FLOAT_EQ(s.fallenAllyCount, 2.0f);
    EXPECT_EQ(s.fallenAlly, &second) << "the last fallen in list order";
    // The loss is 0.05, from 1.9 to 1.85. The first count merely set the numbers this one is
    // compared with.
    EXPECT_NEAR(s.morale, 1.9f - 0.025f * 2.0f, 1e-5f);
}

TEST_F(SoldierGoalsTest, AMachineGunnerDropsHisGunAndRetreatsWhenTheHeroineComesNear) {
    HookedSoldier& s = steady();
    TestWalker& her = prey(CVector{32.0f, 0.0f, 30.0f});
    makeHeroine(her);
    // The heroine starts 20 away, at which the gun is kept. The move below brings her to 14.9,
    // just under 15, and that is near enough.
    s.guardDistance = 5.0f;
    arm(s, 12);
    s.chooseGoal(0.1f);
    EXPECT_EQ(s.holdingHeavyGun, 1);
    EXPECT_NE(s.carryHands[1].carried, nullptr);

    her.setPositionAndOrientation(CVector{32.0f, 0.0f, 24.9f}, her.angles);
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalRetreat);
    EXPECT_EQ(s.holdingHeavyGun, 0);
    EXPECT_EQ(s.carryHands[1].carried, nullptr);
    EXPECT_TRUE(s.spoke(kSpeechPanic));
    // The old destination is cleared along with the goal change, so the next destination choice
    // has to look for a retreat point.
    EXPECT_FALSE(isSetPoint(s.destination));
    EXPECT_FLOAT_EQ(s.threatPoint.z, 10.0f) << "no victim: his own position";
}

TEST_F(SoldierGoalsTest, ChaseAndAttackRules) {
    // The soldier stands at (32, 0, 10) in each case, so victimAt also gives the distance: a z of
    // 16 is 6 away. Stance 3 is flying.
    struct SCase {
        const char* what;
        int32_t goal;
        CVector victimAt;
        int32_t stance;
        int32_t gunType;  // -1 none
        int32_t rounds;
        int32_t expected;
    };
    // The gun reaches 40, and a chase turns into an attack within half of that: 6 away attacks, 30
    // away keeps chasing. An attack already begun lasts out to the full range, so it takes 50 away
    // to fall back to a chase. With an empty gun 4 away still attacks, but 8 away evades.
    const SCase cases[] = {
        {"straight above", kGoalChase, {33.0f, 8.0f, 11.0f}, 2, 2, 10, kGoalEvading},
        {"flying, far", kGoalChase, {32.0f, 0.0f, 30.0f}, 3, 2, 10, kGoalChase},
        {"flying, near", kGoalChase, {32.0f, 0.0f, 20.0f}, 3, 2, 10, kGoalEvading},
        {"in half range", kGoalChase, {32.0f, 0.0f, 16.0f}, 2, 2, 10, kGoalAttack},
        {"beyond half range", kGoalChase, {32.0f, 0.0f, 40.0f}, 2, 2, 10, kGoalChase},
        {"dry, near", kGoalChase, {32.0f, 0.0f, 14.0f}, 2, 2, 0, kGoalAttack},
        {"dry, not near", kGoalChase, {32.0f, 0.0f, 18.0f}, 2, 2, 0, kGoalEvading},
        {"unarmed within reach", kGoalChase, {32.0f, 0.0f, 14.0f}, 2, -1, 0, kGoalAttack},
        {"attack: out of range", kGoalAttack, {32.0f, 0.0f, 60.0f}, 2, 2, 10, kGoalChase},
        {"attack: flying far", kGoalAttack, {32.0f, 0.0f, 30.0f}, 3, 2, 10, kGoalAttack},
        {"attack: dry", kGoalAttack, {32.0f, 0.0f, 20.0f}, 1, 2, 0, kGoalEvading},
        {"attack: far below", kGoalAttack, {32.0f, -4.0f, 20.0f}, 1, 2, 10, kGoalEvading},
        {"attack: level", kGoalAttack, {32.0f, 0.0f, 20.0f}, 1, 2, 10, kGoalAttack},
    };
    for (const SCase& c : cases) {
        HookedSoldier& s = steady();
        if (c.gunType >= 0) {
            CountingGun& gun = arm(s, c.gunType);
            gun.ammoCount = c.rounds;
            // Overrides the range of the gun type so that the distances in the table hold for
            // whichever type is armed.
            gun.effectiveRange = 40.0f;
        }
        s.perception = 1.0f;
        s.marksmanship = 1.0f;
        s.aggression = 1.0f;
        TestWalker& victim = prey(c.victimAt);
        // The victim looks away: no evasion by facing.
        victim.setPositionAndOrientation(c.victimAt, CVector{0.0f, kPi * 0.5f, 0.0f});
        sees(s, victim);
        s.goal = c.goal;
        s.stance = c.stance;
        // A set point far from him, so he has not arrived anywhere, and so that the check below
        // can see an evasion clear it.
        s.destination = CVector{1.0f, 0.0f, 1.0f};
        EXPECT_EQ(s.chooseGoal(0.1f), c.expected) << c.what;
        if (c.expected == kGoalEvading) {
            EXPECT_FALSE(isSetPoint(s.destination)) << c.what;
        }
    }
}

TEST_F(SoldierGoalsTest, ChaseWithoutAVictimIsReported) {
    HookedSoldier& s = steady();
    // Armed, because a soldier with no gun might go looking for one instead of falling back to
    // relaxed.
    arm(s, 2);
    s.goal = kGoalChase;
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalRelaxed);
    EXPECT_NE(consoleText().find("Soldier is chasing, but he's got no victim!"), std::string::npos) << consoleText();
}

TEST_F(SoldierGoalsTest, AlliesCallsTurnIntoSearchOrAssistance) {
    HookedSoldier& s = steady();
    arm(s, 2);
    TestWalker& caller = prey(CVector{40.0f, 0.0f, 40.0f});
    // A call was heard but no actor is known, so he can merely search. The case further down names
    // the actor, who then becomes his victim and whom he goes to assist.
    s.alertInfo.heardState = 1;
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalSearch);
    EXPECT_EQ(s.victimInfo.sightState, 2);
    EXPECT_GE(s.searchTimer, 10.0f);

    s.goal = kGoalRelaxed;
    s.alertInfo.heardState = 0;
    s.alertInfo.actor = &caller;
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalComeToAssistance);
    EXPECT_EQ(s.victimInfo.victim, &caller);
    EXPECT_TRUE(s.spoke(kSpeechAlertResponse));
}

TEST_F(SoldierGoalsTest, AGunlessSoldierGoesForAGunThenPicksItUp) {
    HookedSoldier& s = steady("soldier.dfm", {8.0f, 0.0f, 8.0f});
    s.rightHand = 1;
    std::snprintf(s.patrolNamePattern, sizeof(s.patrolNamePattern), "pt*");
    CountingGun& rifle = lyingGun(13, CVector{16.0f, 0.0f, 16.0f});
    s.goal = kGoalRelaxed;
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalFindWeapon);
    CVector out;
    // The result is stored by hand because chooseGoal reads the destination to tell whether he is
    // still on his way or has arrived.
    s.destination = s.chooseDestination(out, 0.1f);
    EXPECT_NEAR(s.destination.x, 16.0f, 1.0f);
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalFindWeapon) << "on its way";
    // Stands in for the walk: with the destination under his feet he counts as arrived, and the
    // next choice moves on to the pick-up.
    s.destination = s.position;
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalPickupWeapon);
    // The pick-up goal lasts for a single choice. It ends here although no motion ran and his hand
    // is still empty.
    EXPECT_EQ(s.chooseGoal(0.1f), kGoalRelaxed);

    // No gun anywhere: an elite soldier draws his knife.
    HookedSoldier& elite = steady("ggg_elite.dfm", {56.0f, 0.0f, 56.0f});
    std::snprintf(elite.patrolNamePattern, sizeof(elite.patrolNamePattern), "pt*");
    elite.rightHand = 1;
    elite.motion.setPartStatus(elite.soldierParts[S::kPartKnifeDrawn], 0);
    // The rifle from the first half would still be found, so it leaves the world before the elite
    // soldier chooses.
    rifle.unlinkFromWorld();
    EXPECT_EQ(elite.chooseGoal(0.1f), kGoalDrawingKnife);
}

// ---------------------------------------------------------------------------------------------
// Destination choice

TEST_F(SoldierGoalsTest, HoldingAPlaceKeepsTheSoldierStillButForPostFleeAndRetreat) {
    TestWalker& post = prey(CVector{50.0f, 0.0f, 50.0f});
    for (const int32_t goal : {kGoalRelaxed, kGoalChase, kGoalPatrol, kGoalSearch, kGoalReturnToPost, kGoalFlee}) {
        HookedSoldier& s = steady();
        s.holdPosFlag = 1;
        s.goal = goal;
        s.destination = CVector{56.0f, 1.0f, 56.0f};
        s.ourPost = &post;
        CVector out;
        s.chooseDestination(out, 0.1f);
        const bool holds = goal != kGoalReturnToPost && goal != kGoalFlee;
        // Holding means that the answer is his own position and that a wait between 30 and 60 is
        // drawn. The other two goals must lead him away, as with the post at x 50 against his own
        // 32.
        if (holds) {
            EXPECT_FLOAT_EQ(out.x, s.position.x) << goal;
            EXPECT_GE(s.ambushTimer, 30.0f) << goal;
            EXPECT_LE(s.ambushTimer, 60.0f) << goal;
        } else {
            EXPECT_NE(out.x, s.position.x) << goal;
        }
    }
}

TEST_F(SoldierGoalsTest, ASearchWithNoWayTurnsIntoASearchOfTheArea) {
    HookedSoldier& s = steady();
    s.goal = kGoalSearch;
    s.alertInfo.heardState = 0;
    // Far outside the level and its graph.
    s.alertInfo.point = CVector{5000.0f, 0.0f, 5000.0f};
    CVector out;
    s.chooseDestination(out, 0.1f);
    // The goal changes inside chooseDestination, without a call of chooseGoal. One drawn time of
    // at least 30 fills the search timer, its start value and the alert timer, so the three must
    // be equal.
    EXPECT_EQ(s.goal, kGoalSearchArea);
    EXPECT_GE(s.searchAreaTimer, 30.0f);
    EXPECT_FLOAT_EQ(s.searchAreaStart, s.searchAreaTimer);
    EXPECT_FLOAT_EQ(s.alertTimer, s.searchAreaTimer);
}

TEST_F(SoldierGoalsTest, RetreatKeepsItsPointAndAFleeWithNowhereToGoDies) {
    HookedSoldier& s = steady("soldier.dfm", {8.0f, 0.0f, 8.0f});
    s.goal = kGoalRetreat;
    CVector out;
    s.destination = s.chooseDestination(out, 0.1f);
    ASSERT_TRUE(isSetPoint(s.destination));
    EXPECT_FLOAT_EQ(s.dangerPoint.x, 8.0f) << "set off from here";
    const CVector first = s.destination;
    // With a destination already set, a second call must give the same point. A new pick each
    // frame would make him waver.
    s.chooseDestination(out, 0.1f);
    EXPECT_FLOAT_EQ(out.x, first.x);
    EXPECT_FLOAT_EQ(out.z, first.z);

    // Outside the graph no point is found.
    HookedSoldier& lost = steady("soldier.dfm", {32.0f, 0.0f, 10.0f});
    // The mask is what makes the search fail, since he stands at an ordinary spot inside the
    // level. A flee without a point then takes his hit points to 0 and answers with his own
    // position.
    lost.pathRequest.setCellMask(0x1000);
    lost.goal = kGoalFlee;
    lost.chooseDestination(out, 0.1f);
    EXPECT_FLOAT_EQ(lost.hitPoints, 0.0f);
    EXPECT_GE(lost.desiredState, 229) << "a death motion is asked for";
    EXPECT_LE(lost.desiredState, 284);
    EXPECT_FLOAT_EQ(out.x, lost.position.x);
}

TEST_F(SoldierGoalsTest, AFlyingSoldierAimsAboveTheVictim) {
    HookedSoldier& s = steady("ggg_jetpack.dfm");
    s.stance = 3;
    TestWalker& victim = prey(CVector{32.0f, 0.0f, 60.0f});
    sees(s, victim);
    arm(s, 2).effectiveRange = 40.0f;
    s.perception = 1.0f;
    s.marksmanship = 1.0f;
    s.aggression = 1.0f;
    s.goal = kGoalChase;
    CVector out;
    s.chooseDestination(out, 0.1f);
    EXPECT_FLOAT_EQ(out.y, 10.0f) << "beyond range, no spine bone: 10 above the victim";
    // The gun's 40, with perception, marksmanship and aggression at 1, is halved to 20. The victim
    // is 50 away here and 2 away after the move, which lowers the aim height from 10 to 5 above
    // it.
    EXPECT_FLOAT_EQ(s.attackRange, 20.0f) << "halved with a gun";
    victim.setPositionAndOrientation(CVector{32.0f, 0.0f, 12.0f}, victim.angles);
    sees(s, victim);
    s.chooseDestination(out, 0.1f);
    EXPECT_FLOAT_EQ(out.y, 5.0f);
    // A walking jetpack soldier under a victim 10 above: 5 above it.
    s.stance = 2;
    victim.setPositionAndOrientation(CVector{32.0f, 12.0f, 12.0f}, victim.angles);
    sees(s, victim);
    s.chooseDestination(out, 0.1f);
    // The victim's height of 12 plus 5. On foot the height is added too, because this victim is
    // well above him.
    EXPECT_FLOAT_EQ(out.y, 17.0f);
}

// A jetpack trooper hovering near his point has arrived within 5 up or down; on foot within 3.
TEST_F(SoldierGoalsTest, AFlyingSoldierArrivesWithinFiveUpOrDown) {
    // The below field is how far the destination lies under him: 4 puts it at 10 when he is at 14,
    // and -4.5 puts it at 18.5. Flying, 4.5 has arrived and 6 has not; on foot, 2.5 has arrived
    // and 4 has not.
    const struct {
        int32_t goal;
        int32_t stance;
        float below;
        int32_t next;
    } cases[] = {
        {kGoalEvading, 3, 4.0f, kGoalUnEvading},         {kGoalFlee, 3, 4.0f, kGoalRelaxed},
        {kGoalFallBack, 3, -4.5f, kGoalRelaxed}, {kGoalRetreat, 3, 4.5f, kGoalRelaxed},
        {kGoalEvading, 3, 6.0f, kGoalEvading}, {kGoalFlee, 3, -6.0f, kGoalFlee},
        {kGoalEvading, 2, 4.0f, kGoalEvading}, {kGoalFallBack, 2, 4.0f, kGoalFallBack},
        {kGoalRetreat, 2, 2.5f, kGoalAmbushing}, {kGoalEvading, 2, 2.5f, kGoalUnEvading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "goal " << c.goal << " stance " << c.stance << " " << c.below << " below");
        HookedSoldier& s = steady("ggg_jetpack.dfm", {32.0f, 14.0f, 10.0f});
        ASSERT_EQ(s.soldierType, 6);
        // On foot a finished retreat turns into an ambush, and this row is tested with a gun in
        // hand. The flying retreat ends in relaxed.
        if (c.next == kGoalAmbushing) {
            arm(s, 2);
        }
        s.stance = c.stance;
        s.goal = c.goal;
        // The sideways offset is about 0.7 in every row, so the height alone decides whether he
        // has arrived.
        s.destination = s.position - CVector{0.5f, c.below, 0.5f};
        EXPECT_EQ(s.chooseGoal(0.1f), c.next);
    }
}

TEST_F(SoldierGoalsTest, PanicAndCowering) {
    HookedSoldier& s = steady();
    s.goal = kGoalPanic;
    s.morale = 0.0f;
    CVector out;
    s.chooseDestination(out, 0.1f);
    EXPECT_FLOAT_EQ(out.z, 8.0f);
    // Once cowering he stays at his own z of 10 instead of heading for 8. The full second gives
    // back 0.15 morale, and since that is the whole amount, the 0.1 second of running before it
    // gave none.
    s.cowering = 1;
    s.chooseDestination(out, 1.0f);
    EXPECT_FLOAT_EQ(out.z, 10.0f);
    EXPECT_NEAR(s.morale, 0.075f * 2.0f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Steering

TEST_F(SoldierGoalsTest, WithoutHuntingAnAlertedSoldierForgetsItsVictim) {
    HookedSoldier& s = steady();
    TestWalker& victim = prey(CVector{32.0f, 0.0f, 30.0f});
    sees(s, victim);
    s.goal = kGoalChase;
    // Together these two settings stop the hunt. steer then drops the victim and replaces the
    // goal: relaxed without a patrol pattern, patrol once one is set.
    gGame->letterboxMode = 1;
    gGame->allowEnemyAttackFlag = 0;
    s.steer(0.1f);
    EXPECT_EQ(s.victimInfo.victim, nullptr);
    EXPECT_EQ(s.goal, kGoalRelaxed);
    std::snprintf(s.patrolNamePattern, sizeof(s.patrolNamePattern), "pt*");
    s.goal = kGoalSearch;
    s.steer(0.1f);
    EXPECT_EQ(s.goal, kGoalPatrol);
}

TEST_F(SoldierGoalsTest, GoalsThatOnlyPressAButton) {
    struct SCase {
        int32_t goal;
        bool heavy;
        int32_t button;
    };
    const SCase cases[] = {{kGoalRelaxed, true, 14}, {kGoalPickupWeapon, false, 13}, {kGoalDrawingKnife, false, 11}};
    for (const SCase& c : cases) {
        HookedSoldier& s = steady();
        s.holdingHeavyGun = c.heavy ? 1 : 0;
        s.goal = c.goal;
        // Left over from an earlier frame on purpose: the loop below expects fire to be released
        // again, so steer must clear the controls before it presses its own button.
        s.controls.buttons[1].state = 1;
        s.steer(0.1f);
        for (int32_t b = 0; b < kGameButtons; ++b) {
            EXPECT_EQ(s.controls.buttons[b].state, b == c.button ? 1 : 0) << c.goal << " " << b;
        }
    }
    HookedSoldier& s = steady();
    s.goal = kGoalChase;
    s.explosiveThrowPending = 1;
    s.steer(0.1f);
    EXPECT_EQ(s.controls.buttons[4].state, 1);
    // The request is used up by the press, so the next frame does not throw again.
    EXPECT_EQ(s.explosiveThrowPending, 0);
}

TEST_F(SoldierGoalsTest, TheGunFiresOnlyFacingAndInAnAimingState) {
    HookedSoldier& s = steady();
    CountingGun& gun = arm(s, 2);
    TestWalker& victim = prey(CVector{32.0f, 0.0f, 24.0f});
    s.updateCarriedActors(0.0f);
    // The gun looks where the soldier does.
    gun.setPositionAndOrientation(gun.position, s.angles);
    sees(s, victim);
    s.goal = kGoalAttack;

    s.motion.setMotion(5, 0.0f);
    EXPECT_FALSE(s.decideAttack());
    EXPECT_EQ(s.controls.buttons[1].state, 1) << "fire is pressed";
    EXPECT_TRUE(gun.shotAngles.empty()) << "but a walk does not fire";

    s.motion.setMotion(150, 0.0f);
    // The press from the walking case must go, or the buttons would tell nothing about this call.
    s.clearControls();
    EXPECT_TRUE(s.decideAttack());
    ASSERT_EQ(gun.shotAngles.size(), 1u);
    EXPECT_EQ(s.aimReady, 1);
    EXPECT_EQ(s.alertInfo.shoutState, 1) << "the shot is heard";
    // For the shot the gun is turned towards the victim. It must be turned back, or the offset
    // would carry over into the next facing check.
    EXPECT_NEAR(gun.angles.y, s.angles.y, 1e-5f) << "the gun turned back";

    // Turned away from the victim: no shot and no aim.
    gun.setPositionAndOrientation(gun.position, CVector{0.0f, kPi * 0.25f, 0.0f});
    EXPECT_FALSE(s.decideAttack());
    EXPECT_EQ(s.aimReady, 0);
    EXPECT_EQ(gun.shotAngles.size(), 1u);

    // Dry: reload.
    gun.setPositionAndOrientation(gun.position, s.angles);
    gun.ammoCount = 0;
    s.clearControls();
    EXPECT_FALSE(s.decideAttack());
    EXPECT_EQ(gun.reloads, 1);
    EXPECT_EQ(s.controls.buttons[2].state, 1);
}

// A victim that offers nothing to aim at is aimed at by its centre.
class PointlessWalker : public TestWalker {
public:
    // No points are written and the count is 0. Averaging over that count would divide by zero,
    // which is why the test checks that the shot angles are finite.
    int32_t getTargetPoints(CVector*) override { return 0; }
};

TEST_F(SoldierGoalsTest, AVictimWithoutTargetPointsIsAimedAtByItsCentre) {
    HookedSoldier& s = steady();
    CountingGun& gun = arm(s, 2);
    gun.setPositionAndOrientation(gun.position, s.angles);
    PointlessWalker& victim = prey<PointlessWalker>(CVector{32.0f, 0.0f, 30.0f});
    sees(s, victim);
    s.motion.setMotion(150, 0.0f);
    EXPECT_TRUE(s.aimAndFire(0.0f));
    ASSERT_EQ(gun.shotAngles.size(), 1u);
    EXPECT_TRUE(std::isfinite(gun.shotAngles[0].x));
    EXPECT_TRUE(std::isfinite(gun.shotAngles[0].y));
}

TEST_F(SoldierGoalsTest, AVictimAboveTheGunsSwingMakesHimEvade) {
    HookedSoldier& s = steady();
    CountingGun& gun = arm(s, 2);
    gun.setPositionAndOrientation(gun.position, s.angles);
    // She is 8 up and about 13 away on the level, roughly 31 degrees above him. Unlike the case
    // straight above in the chase table, it is decideAttack that finds this out and changes the
    // goal itself.
    TestWalker& victim = prey(CVector{45.0f, 8.0f, 12.0f});
    sees(s, victim);
    s.goal = kGoalAttack;
    s.motion.setMotion(150, 0.0f);
    EXPECT_FALSE(s.decideAttack());
    EXPECT_EQ(s.goal, kGoalEvading);
    EXPECT_TRUE(gun.shotAngles.empty());
}

TEST_F(SoldierGoalsTest, OnlyASoldierWithALeftHandOrARiderStrikes) {
    for (const bool rider : {false, true}) {
        HookedSoldier& s = steady();
        s.aggression = 1.3f;
        TestWalker& victim = prey(CVector{32.0f, 0.0f, 14.0f});
        sees(s, victim);
        s.goal = kGoalAttack;
        // Without the left hand he cannot strike, although the victim is 4 away and his reach is
        // 6. A rider strikes regardless of the hand.
        s.motion.setPartStatus(s.soldierParts[S::kPartLHand], 0);
        NamedEnemy daemite("CDaemite");
        s.whoIsControllingMe = rider ? &daemite : nullptr;
        EXPECT_EQ(s.decideAttack(), rider);
        EXPECT_EQ(s.controls.buttons[0].state, rider ? 1 : 0);
        EXPECT_FLOAT_EQ(s.attackRange, 6.0f);
        // The rider lives on the stack of this loop pass while the fixture keeps the soldier, so
        // the pointer must not outlast it.
        s.whoIsControllingMe = nullptr;
    }
}

TEST_F(SoldierGoalsTest, TheFirstLeadStartsFromTheVictimNotTheOrigin) {
    HookedSoldier& s = steady();
    TestWalker& victim = prey(CVector{40.0f, 0.0f, 30.0f});
    sees(s, victim);
    CVector lead;
    // Each call remembers where the victim was, so it must run once per move. The first has
    // nothing to compare with and gives 0; measured from the origin it would give 40.
    s.predictLead(lead);
    EXPECT_FLOAT_EQ(lead.x, 0.0f);
    victim.setPositionAndOrientation(CVector{41.0f, 0.0f, 30.0f}, victim.angles);
    s.predictLead(lead);
    EXPECT_FLOAT_EQ(lead.x, 1.0f);
    victim.setPositionAndOrientation(CVector{41.5f, 0.0f, 30.0f}, victim.angles);
    s.predictLead(lead);
    // The last step is 0.5 and the last two together are 1 + 0.5 = 1.5, so 1.5 wins.
    EXPECT_FLOAT_EQ(lead.x, 1.5f) << "the larger of the last step and the two steps";
    EXPECT_FLOAT_EQ(lead.y, 0.0f);
}

TEST_F(SoldierGoalsTest, TheJetpackTakesOffOnlyUnderFreeSpace) {
    HookedSoldier& s = steady("ggg_jetpack.dfm", {32.0f, 0.0f, 10.0f});
    s.stance = 2;
    EXPECT_TRUE(s.wantJetThrust(0.1f));
    EXPECT_EQ(s.controls.buttons[3].state, 1);
    // Without this the button pressed by the first call would still be down when the second is
    // checked.
    s.clearControls();
    s.setPositionAndOrientation(CVector{32.0f, 28.0f, 10.0f}, s.angles);
    EXPECT_FALSE(s.wantJetThrust(0.1f)) << "the ceiling 4 above";
    EXPECT_EQ(s.controls.buttons[3].state, 0);
}

// A frame of a standing soldier on patrol thinks: the goal stays, the patrol point of the room
// (the path cell "pt0" at 8, 8) becomes the destination and the steering heads along the path to it.
TEST_F(SoldierGoalsTest, AFrameRunsGoalDestinationAndSteeringAlongThePath) {
    HookedSoldier& s = steady("soldier.dfm", {8.0f, 0.0f, 24.0f});
    // Half a turn makes him face towards lower z, where the point at z 8 lies 16 ahead. Facing the
    // other way, the steering might turn him instead of pressing forward.
    s.setPositionAndOrientation(s.position, CVector{0.0f, kPi, 0.0f});
    std::snprintf(s.patrolNamePattern, sizeof(s.patrolNamePattern), "pt*");
    // Entering the set collects the points of the pattern.
    s.enterSet();
    s.goal = kGoalPatrol;
    // With no destination set, the point found below can only come from this frame's own choice.
    s.destination = nonePoint();
    s.motion.setMotion(0, 0.0f);
    s.process(0.1f);
    EXPECT_EQ(s.goal, kGoalPatrol);
    EXPECT_FLOAT_EQ(s.destination.x, 8.0f);
    EXPECT_FLOAT_EQ(s.destination.z, 8.0f);
    // The steering has handed the chosen destination on to the path request, which shows that he
    // follows the path graph.
    EXPECT_FLOAT_EQ(s.pathRequest.destination.x, 8.0f);
    EXPECT_FLOAT_EQ(s.pathRequest.destination.z, 8.0f);
    EXPECT_GT(s.controls.forward, 0.0f) << "the point lies ahead";
}

}  // namespace
