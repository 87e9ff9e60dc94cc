// The bat's AI: strikes by distance and yaw, flight, morale, chasing and finding the hero.
#include "tests/core/creatures/BatFixture.h"
#include "core/actors/damage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using B = CBatCreature;
// One frame at 30 per second, the step given to decideAiState, process and advanceMotion in these
// tests.
constexpr float kFrame = 1.0f / 30.0f;

class BatAiTest : public BatFixture {
protected:
    // A victim at the distance from the bat, the yaw (degrees) off its facing, at the bat's height.
    TestVictim& victimAt(const CBatCreature& b, const float distance, const float yawDegrees = 0.0f) {
        // The yaw becomes an offset in the bat's own frame, with sine on x and cosine on z. A
        // victim at 5 and 8 degrees stands about 0.70 to the positive side and 4.95 ahead.
        const float yaw = yawDegrees * kPi / 180.0f;
        CVector at;
        b.localToWorld(at, CVector{distance * std::sin(yaw), 0.0f, distance * std::cos(yaw)});
        // The bat's height is copied over, so height adds nothing to the distance. The position is
        // read now, so the bat must be in its final place before this is called.
        at.y = b.position.y;
        return prey<TestVictim>(at);
    }
    // Which attack buttons the bat holds.
    static std::vector<int32_t> heldButtons(const CBatCreature& b) {
        std::vector<int32_t> held;
        // The buttons are read in ascending order, so the expected lists must be ascending too. A
        // button above 5 would not show here.
        for (const int32_t button : {0, 1, 2, 3, 4, 5}) {
            if (b.controls.buttons[button].state != 0) {
                held.push_back(button);
            }
        }
        return held;
    }
};

// On the ground only distances strictly between 1 and 3 (bite) or 4 and 7 (hands) strike; the
// hand is chosen by the victim's side; in the air anything within 7.
TEST_F(BatAiTest, StrikeButtonsByDistanceAndYaw) {
    struct Case {
        float distance;
        float yaw;
        bool air;
        std::vector<int32_t> buttons;
    };
    // The limits themselves are tested from both sides: 1.0, 3.0, 4.0 and 7.0 give no button on
    // the ground, while 1.1, 2.9, 4.1 and 6.9 do. At distance 5 the yaw decides: 8 degrees off
    // gives button 0 or 1 by its sign, straight ahead gives 5, and 15 degrees is too far round for
    // a strike.
    const Case cases[] = {
        {0.9f, 0.0f, false, {}},    {1.0f, 0.0f, false, {}},   {1.1f, 0.0f, false, {4}}, {2.9f, 0.0f, false, {4}},
        {3.0f, 0.0f, false, {}},    {3.5f, 0.0f, false, {}},   {4.0f, 0.0f, false, {}},  {4.1f, 0.0f, false, {5}},
        {6.9f, 0.0f, false, {5}},   {7.0f, 0.0f, false, {}},   {5.0f, -8.0f, false, {0}}, {5.0f, 8.0f, false, {1}},
        {5.0f, 15.0f, false, {}},   {6.5f, 0.0f, true, {2}},   {7.5f, 0.0f, true, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.distance << " at " << k.yaw << (k.air ? " in the air" : ""));
        CBatCreature& b = bat(CVector{32.0f, k.air ? 10.0f : 0.0f, 10.0f});
        if (k.air) {
            takeToTheAir(b);
        }
        // The victim is placed after the bat has been taken to the air, because victimAt measures
        // from where the bat is at that moment.
        TestVictim& v = victimAt(b, k.distance, k.yaw);
        b.victimInfo.victim = &v;
        b.victimInfo.sightState = 1;
        b.goal = kGoalAttack;
        b.destination = nonePoint();
        b.writeControls();
        EXPECT_EQ(heldButtons(b), k.buttons);
    }
}

TEST_F(BatAiTest, NoStrikeWhileTheAttackTimerRunsOrWhenRelaxed) {
    CBatCreature& b = bat();
    // At 5 straight ahead the table above expects button 5, so an empty list here can come only
    // from the timer or the goal. The two are tried one at a time: first a running timer under
    // Attack, then a timer at zero under Relaxed.
    TestVictim& v = victimAt(b, 5.0f);
    b.victimInfo.victim = &v;
    b.victimInfo.sightState = 1;
    b.goal = kGoalAttack;
    b.attackTimer = 0.5f;
    b.writeControls();
    EXPECT_TRUE(heldButtons(b).empty());
    b.attackTimer = 0.0f;
    b.goal = kGoalRelaxed;
    b.writeControls();
    EXPECT_TRUE(heldButtons(b).empty());
}

// Button 1 wins over 0, 5, 4 and 2; each attack button gives its state and all are taken.
TEST_F(BatAiTest, AttackButtonsAreTakenInOrder) {
    struct Case {
        std::vector<int32_t> pressed;
        int32_t state;
    };
    // The first five rows drop the winner of the row before, which gives the whole order of
    // precedence. The row {2, 0} shows that the order of pressing does not matter, and the empty
    // row shows that a walking bat with no input wants state 0.
    const Case cases[] = {{{1, 0, 5, 4, 2}, 12}, {{0, 5, 4, 2}, 13}, {{5, 4, 2}, 14}, {{4, 2}, 15}, {{2}, 16},
                          {{2, 0}, 13},           {{}, 0}};
    for (const Case& k : cases) {
        CBatCreature& b = bat();
        putInState(b, B::kStateWalk);
        for (const int32_t button : k.pressed) {
            buttonStatePress(b.controls.buttons[button]);
        }
        b.selectMotion();
        EXPECT_EQ(b.desiredState, k.state);
        EXPECT_EQ(b.motion.desiredState, k.state);
        // The losing buttons must be released along with the winner. In the first row 0, 5, 4 and
        // 2 are cleared although only button 1 chose the state; a button left down would start
        // another attack at the next selection.
        for (const int32_t button : {0, 1, 2, 4, 5}) {
            EXPECT_EQ(b.controls.buttons[button].state, 0) << button;
        }
    }
}

TEST_F(BatAiTest, MotionFromStickAndFlyButton) {
    struct Case {
        const char* what;
        int32_t state;
        bool air;
        bool fly;
        float forward;
        float turn;
        int32_t cutPart;
        int32_t desired;
    };
    // A stick at 0.05 counts as centred. A missing wing forearm changes two answers: walking gives
    // 4 in place of 5, and the fly button gives 26 in place of 6.
    const Case cases[] = {
        {"standing, stick centred", 0, false, false, 0.05f, 0.0f, -1, 0},
        {"walking forward", 0, false, false, 1.0f, 0.0f, -1, 5},
        {"turning on the spot", 0, false, false, 0.0f, 0.5f, -1, 5},
        {"backing off", 5, false, false, -1.0f, 0.0f, -1, 4},
        {"walking without a wing forearm", 0, false, false, 1.0f, 0.0f, B::kPartR4ArmWing, 4},
        {"fly from the ground takes off", 0, false, true, 0.0f, 0.0f, -1, 6},
        {"fly with a crippled wing falls", 0, false, true, 1.0f, 0.0f, B::kPartL4ArmWing, 26},
        {"climbing", 9, true, true, 1.0f, 0.0f, -1, 7},
        {"gliding", 7, true, false, 1.0f, 0.0f, -1, 9},
        {"turning negative", 9, true, true, 0.0f, -1.0f, -1, 8},
        {"turning positive", 9, true, true, 0.0f, 1.0f, -1, 10},
        {"flying backward", 9, true, false, -1.0f, 0.0f, -1, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CBatCreature& b = bat(CVector{32.0f, k.air ? 10.0f : 0.0f, 10.0f});
        b.groundHeight = 0.0f;
        putInState(b, k.state);
        b.moveMode() = k.air ? 3 : 2;
        // The missing part does not count until a frame has turned it into a wound level, so one
        // frame is run in the getting-up state. The row's own state is put back afterwards,
        // because the selection starts from it.
        if (k.cutPart >= 0) {
            cut(b, k.cutPart);
            putInState(b, B::kStateGetUp);
            b.process(kFrame);
            putInState(b, k.state);
        }
        // The controls are filled in after that frame, so selectMotion sees exactly the row's
        // stick and button.
        b.aiInControl = 1;
        b.controls.forward = k.forward;
        b.controls.turn = k.turn;
        if (k.fly) {
            buttonStatePress(b.controls.buttons[B::kButtonFly]);
        }
        b.selectMotion();
        EXPECT_EQ(b.desiredState, k.desired);
        if (k.air) {
            // Full stick gives 32 forward and -32 backward; the rows that only turn expect 0.
            EXPECT_FLOAT_EQ(b.velocity.z, k.forward * 32.0f) << "forward speed from the stick";
        }
    }
}

TEST_F(BatAiTest, ACrippledBatToldToFlyFallsAndCountsAsDying) {
    CBatCreature& b = bat();
    cut(b, B::kPartL4ArmWing);
    putInState(b, B::kStateGetUp);
    b.process(kFrame);
    // The wound level is a precondition: without it the fly button would choose take-off and the
    // rest of the test would prove nothing.
    ASSERT_EQ(b.woundLevel(), 1);
    putInState(b, 0);
    buttonStatePress(b.controls.buttons[B::kButtonFly]);
    b.selectMotion();
    // selectMotion only asks for a state. The motion has to be advanced before currentState, and
    // the death state that follows from it, can change.
    b.advanceMotion(kFrame);
    EXPECT_EQ(b.currentState(), B::kStateFalling);
    EXPECT_EQ(b.deathState(), 1);
}

TEST_F(BatAiTest, LowMoraleRetreatsOrFleesAndNeverDividesByNothing) {
    struct Case {
        const char* what;
        float courage;
        float loyalty;
        float morale;
        int32_t wound;
        int32_t goal;
    };
    // The first four rows have a courage and loyalty sum of 1, so morale 1.0, 0.5 and 0.3 can be
    // read as shares of it. The last two have sums of 0 and -0.5, which a plain division would
    // turn into NaN or a ratio of the wrong sign.
    const Case cases[] = {
        {"enough morale", 0.5f, 0.5f, 1.0f, 0, kGoalRelaxed},
        {"shaken: retreat", 0.5f, 0.5f, 0.5f, 0, kGoalRetreat},
        {"broken: flee", 0.5f, 0.5f, 0.3f, 0, kGoalFlee},
        {"wounded, full morale: retreat", 0.5f, 0.5f, 1.0f, 3, kGoalRetreat},
        {"no persona, wounded: flee", 0.0f, 0.0f, 0.0f, 3, kGoalFlee},
        {"negative persona sum, wounded: flee", -1.0f, 0.5f, 0.2f, 3, kGoalFlee},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CBatCreature& b = bat();
        b.courage = k.courage;
        b.loyalty = k.loyalty;
        b.morale = k.morale;
        // woundLevel() gives a reference, so the level is written directly and no part has to be
        // cut.
        b.woundLevel() = k.wound;
        b.goal = kGoalRelaxed;
        // The destination starts as a set point; otherwise the check that entering a goal clears
        // it would pass without any clearing.
        b.destination = b.position;
        EXPECT_EQ(b.decideAiState(kFrame), k.goal);
        if (k.goal != kGoalRelaxed) {
            EXPECT_FALSE(isSetPoint(b.destination)) << "entering clears the destination";
        }
        // Zero divided by zero is NaN, and a NaN compares false with every threshold, so it would
        // silently switch off later morale decisions.
        EXPECT_FALSE(std::isnan(b.morale));
    }
}

TEST_F(BatAiTest, ChasingWithoutAVictimRelaxesWithAConsoleLine) {
    CBatCreature& b = bat();
    // Chase is forced with no victim assigned, so the decision has to deal with a null pointer and
    // drops back to Relaxed.
    b.goal = kGoalChase;
    EXPECT_EQ(b.decideAiState(kFrame), kGoalRelaxed);
    EXPECT_NE(consoleText().find("Bat is chasing, but he's got no victimInfo.victim!"), std::string::npos);
}

TEST_F(BatAiTest, ARelaxedBatFindsTheHeroAlertsAndChasesThenAttacksClose) {
    CBatCreature& b = bat();
    TestVictim& v = victimAt(b, 12.0f);
    // The bat is given no victim directly; it finds one through the hero list, so both the entry
    // and the count must be set.
    gHeroes[0] = &v;
    gNumHeroes = 1;
    b.goal = kGoalRelaxed;
    EXPECT_EQ(b.decideAiState(kFrame), kGoalChase);
    EXPECT_EQ(b.victimInfo.victim, &v);
    EXPECT_EQ(playedCount("batcreature-alert"), 1);
    EXPECT_NEAR(b.victimInfo.distance, 12.0f, 0.01f);
    // The goal is written by hand so that the next decision starts from Chase whatever the first
    // call stored.
    b.goal = kGoalChase;
    EXPECT_EQ(b.decideAiState(kFrame), kGoalChase);
    // Moving the victim from 12 to 5 brings it within the hands' range of 4 to 7, and the chase
    // becomes an attack.
    v.position.z = b.position.z + 5.0f;
    EXPECT_EQ(b.decideAiState(kFrame), kGoalAttack);
}

// Chase points: on the ground the victim, raised over a ledge within reach; in the air above it.
TEST_F(BatAiTest, ChaseDestinations) {
    struct Case {
        const char* what;
        bool air;
        float distance;
        float victimHeight;
        float raise;
    };
    // The raise is added to the victim's height. A victim 11 up and 6 away gives a point at 16,
    // but at 20 away the point stays at 11. In the air the raise grows from 5 when close to 10
    // when far.
    const Case cases[] = {
        {"ground, far", false, 12.0f, 0.0f, 0.0f},
        {"ground, close under a ledge", false, 6.0f, 11.0f, 5.0f},
        {"ground, far under a ledge", false, 20.0f, 11.0f, 0.0f},
        {"air, close", true, 5.0f, 0.0f, 5.0f},
        {"air, far", true, 12.0f, 0.0f, 10.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CBatCreature& b = bat();
        if (k.air) {
            takeToTheAir(b);
        }
        TestVictim& v = victimAt(b, k.distance);
        // The height is set after victimAt, which puts the victim level with the bat.
        v.position.y = k.victimHeight;
        b.victimInfo.victim = &v;
        b.goal = kGoalChase;
        const CVector d = b.chooseDestination();
        EXPECT_NEAR(d.x, v.position.x, 0.01f);
        EXPECT_NEAR(d.y, v.position.y + k.raise, 0.01f);
    }
}

// A bat in Attack with an evade request and evasiveness 0.3 evades only on a draw above 0.9.
TEST_F(BatAiTest, AnEvadeRequestIsTakenByChanceAndEvasiveness) {
    CBatCreature& b = bat();
    TestVictim& v = victimAt(b, 5.0f);
    b.victimInfo.victim = &v;
    b.victimInfo.sightState = 1;
    b.evadeRequest = 1;
    b.evasiveness = 0.3f;
    int32_t evaded = 0;
    constexpr int32_t kTries = 400;
    for (int32_t i = 0; i < kTries; ++i) {
        // The goal is put back before each try, since an evade that was taken would leave the bat
        // in another goal and the next try would not start from Attack.
        b.goal = kGoalAttack;
        if (b.decideAiState(kFrame) == kGoalEvading) {
            ++evaded;
        }
    }
    EXPECT_GT(evaded, 0);
    // About 40 of the 400 tries should evade. The limit of 100 leaves wide room for the random
    // sequence, yet still catches a test that ignores evasiveness.
    EXPECT_LT(evaded, kTries / 4) << "about one draw in ten";
    b.evasiveness = 0.0f;
    b.goal = kGoalAttack;
    for (int32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(b.decideAiState(kFrame), kGoalAttack);
    }
}

// A strike window of an attack state: the row's bone sphere, an amount in the row's range, once
// per swing; state 14's second hand strikes too.
TEST_F(BatAiTest, StrikesHitOncePerSwingForTheRowsAmount) {
    struct Case {
        int32_t state;
        int32_t phase;
        float least;
        float most;
        int32_t blows;
        int32_t after;
    };
    // The amounts are totals for the swing. State 14 lands two blows, so its 300 to 400 is the sum
    // of both hands. State 16 is the one that asks for motion 7 afterwards and sends the bat into
    // Evading.
    const Case cases[] = {
        {12, 0, 150.0f, 250.0f, 1, 0}, {13, 1, 150.0f, 250.0f, 1, 0}, {14, 0, 300.0f, 400.0f, 2, 0},
        {15, 0, 150.0f, 250.0f, 1, 0}, {16, 0, 150.0f, 200.0f, 1, 7}, {16, 1, 200.0f, 300.0f, 1, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.state << " phase " << k.phase);
        CBatCreature& b = bat();
        TestVictim& v = prey<TestVictim>(b.position + CVector{0.0f, 0.0f, 5.0f});
        // With 1000 hit points the victim survives even the largest total of 400, so the loss is
        // the full amount dealt.
        v.hitPoints = 1000.0f;
        putInState(b, k.state);
        b.strike(k.state, k.phase);
        const float lost = 1000.0f - v.hitPoints;
        EXPECT_EQ(static_cast<int32_t>(v.blows.size()), k.blows);
        EXPECT_GE(lost, k.least);
        EXPECT_LE(lost, k.most);
        EXPECT_GE(b.attackTimer, 1.0f);
        EXPECT_LE(b.attackTimer, 3.0f);
        EXPECT_EQ(b.motion.desiredState, k.after);
        if (k.state == 16) {
            EXPECT_EQ(b.goal, kGoalEvading);
        }
        // The state is not entered again, so this is still the same swing and must add no damage.
        b.strike(k.state, k.phase);
        EXPECT_FLOAT_EQ(1000.0f - v.hitPoints, lost) << "the same swing counts once";
    }
}

TEST_F(BatAiTest, AStrikeThatMissesChangesNothing) {
    CBatCreature& b = bat();
    TestVictim& v = victimAt(b, 20.0f);
    putInState(b, 12);
    // A hit sets the timer to between 1 and 3 and asks for a follow-up motion. A miss must leave
    // the timer at 0 and the desired state at -1, which means none was asked for.
    b.attackTimer = 0.0f;
    b.strike(12, 0);
    EXPECT_TRUE(v.blows.empty());
    EXPECT_EQ(b.attackTimer, 0.0f);
    EXPECT_EQ(b.motion.desiredState, -1);
}

}  // namespace
