// The mutate's AI: chase and attack, goals, evasion, attack buttons and its motions.
#include "tests/core/creatures/MutateFixture.h"
#include "TestActors.h"
#include "core/actors/damage.h"
#include "core/characters/charControl.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using M = CMutate;
// One step at 30 frames a second. It also serves as the tolerance where a timer may already have
// counted down once.
constexpr float kFrame = 1.0f / 30.0f;

// An actor that carries whatever asks it: a barrier or anything else by its record.
class Carrier : public CBraskActor {
public:
    explicit Carrier(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    // Points to the caller's record without copying it, so the record has to outlive the carrier.
    const SActorType* type;
};

class CarriedMutate : public CMutate {
public:
    // Replaces the real lookup, so a test can choose the carrier without setting up any carrying.
    CBraskActor* getCarrier() const override { return carrier; }
    // Not owned, and null means that nobody carries the mutate.
    CBraskActor* carrier = nullptr;
};

class MutateAiTest : public MutateFixture {
protected:
    // The hero ahead of the mutate (which faces +z) at the distance, seen.
    TestVictim& victimAhead(CMutate& m, const float distance) {
        TestVictim& v = prey<TestVictim>(m.position + CVector{0.0f, 0.0f, distance});
        // Far above the 120 points of the strongest blow tested here, so that a hit doesn't kill
        // her and change the outcome.
        v.hitPoints = 1000.0f;
        // Sight is filled in by hand because the tests call the decision directly. The distance is
        // stored apart from her position, so a test that changes one has to change the other if
        // both matter.
        m.victimInfo.victim = &v;
        m.victimInfo.sightState = 1;
        m.victimInfo.distance = distance;
        return v;
    }
    static bool pressed(const CMutate& m, const int32_t button) {
        // Looks at the button without consuming it, unlike selectMotion, which resets what it
        // reads.
        return buttonStateIsHeld(m.controls.buttons[button]);
    }
};

// ---------------------------------------------------------------------------------------------
// Goals

TEST_F(MutateAiTest, ChaseAndAttackAlternateAtExactlyEight) {
    CMutate& m = mutate();
    // At exactly 8 both rules apply in turn: a chase turns to attack at 8 or less, but an attack
    // goes on only below 8. The goal therefore flips with each decision at that distance.
    victimAhead(m, 8.0f);
    gGame->allowEnemyAttackFlag = 1;
    m.goal = kGoalChase;
    EXPECT_EQ(m.decideAiState(kFrame), kGoalAttack) << "<= 8";
    m.goal = kGoalAttack;
    EXPECT_EQ(m.decideAiState(kFrame), kGoalChase) << "< 8";
    cut(m, M::kPartTorso2);
    m.goal = kGoalChase;
    // Well within reach, so the loss of torso2 is the one thing left that holds the attack back.
    m.victimInfo.distance = 3.0f;
    EXPECT_EQ(m.decideAiState(kFrame), kGoalChase) << "no attack without torso2";
}

TEST_F(MutateAiTest, GoalsByStateAndSight) {
    struct Case {
        const char* what;
        int32_t goal;
        int32_t sight;  // -1: no victim
        bool patrol;
        float ambient;
        int32_t expected;
    };
    // A victim just lost (sight 2) sends a relaxed or chasing mutate searching, but one on patrol
    // goes into a chase. The low ambient timer of 0.5 starts a patrol only together with a patrol
    // name.
    const Case cases[] = {
        {"search, seen", kGoalSearch, 1, false, 5.0f, kGoalChase},
        {"search, lost", kGoalSearch, 2, false, 5.0f, kGoalSearch},
        {"relaxed, seen", kGoalRelaxed, 1, false, 5.0f, kGoalChase},
        {"relaxed, just lost", kGoalRelaxed, 2, false, 5.0f, kGoalSearch},
        {"relaxed, a patrol when the ambient timer runs low", kGoalRelaxed, -1, true, 0.5f, kGoalPatrol},
        {"relaxed, no patrol", kGoalRelaxed, -1, false, 0.5f, kGoalRelaxed},
        {"patrol, lost", kGoalPatrol, 2, true, 5.0f, kGoalChase},
        {"search area, seen", kGoalSearchArea, 1, false, 5.0f, kGoalChase},
        {"search area, nothing", kGoalSearchArea, -1, false, 5.0f, kGoalSearchArea},
        {"chase, lost", kGoalChase, 2, false, 5.0f, kGoalSearch},
        {"chase, nobody", kGoalChase, -1, false, 5.0f, kGoalRelaxed},
        {"attack, nobody", kGoalAttack, -1, false, 5.0f, kGoalRelaxed},
        {"evading without a point", kGoalEvading, -1, false, 5.0f, kGoalEvading},
        {"flee stays", kGoalFlee, -1, false, 5.0f, kGoalFlee},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new mutate for each row, so that no goal, timer or victim carries over from the row
        // before.
        CMutate& m = mutate();
        if (k.patrol) {
            std::snprintf(m.patrolNamePattern, sizeof(m.patrolNamePattern), "post*");
        }
        m.standAmbientTimer = k.ambient;
        if (k.sight >= 0) {
            victimAhead(m, 20.0f);
            // Replaces the 1 that victimAhead has just set. With sight -1 no victim is made and
            // the pointer stays null.
            m.victimInfo.sightState = k.sight;
        }
        m.goal = k.goal;
        // Without a destination the evading row has nowhere to go, and its goal is expected to
        // stay as it is.
        m.destination = nonePoint();
        EXPECT_EQ(m.decideAiState(kFrame), k.expected);
    }
    // Emptied so that the message searched for must come from the one call below.
    gConsole->clear();
    CMutate& m = mutate();
    m.goal = kGoalChase;
    m.decideAiState(kFrame);
    EXPECT_NE(consoleText().find("Mutate is chasing, but he's got no victimInfo.victim!"), std::string::npos);
}

TEST_F(MutateAiTest, AVictimRightAboveOrBelowMakesItEvade) {
    // The limits are not symmetric. Above, the change lies between 5.5 and 6.5; below, it already
    // lies between -2.5 and -3.5.
    const struct {
        float dy;
        int32_t expected;
    } rows[] = {{6.5f, kGoalEvading}, {5.5f, kGoalAttack}, {-3.5f, kGoalEvading}, {-2.5f, kGoalAttack}};
    for (const auto& r : rows) {
        CMutate& m = mutate();
        TestVictim& v = victimAhead(m, 3.0f);
        // Just 1 aside in x and z, about 1.4 across the floor, so she is nearly overhead or
        // underfoot. The stored distance stays at 3, which would otherwise mean attack.
        v.position = m.position + CVector{1.0f, r.dy, 1.0f};
        m.goal = kGoalAttack;
        EXPECT_EQ(m.decideAiState(kFrame), r.expected) << r.dy;
    }
}

TEST_F(MutateAiTest, AnAllysCallSendsItSearching) {
    CMutate& m = mutate();
    m.alertInfo.heardState = 1;
    // A patrol in progress, which the call must abandon: the index is expected back at -1 along
    // with the new goal.
    m.currentPatrolPointIndex = 3;
    m.goal = kGoalRelaxed;
    EXPECT_EQ(m.decideAiState(kFrame), kGoalSearch);
    EXPECT_EQ(m.currentPatrolPointIndex, -1);
}

// ---------------------------------------------------------------------------------------------
// Controls

TEST_F(MutateAiTest, TheAttackButtonsByDistanceRollAndStance) {
    // Stance 2 is upright and 0 is on the ground. The upright ranges leave out their ends, so
    // exactly 6 and exactly 5 press nothing, while 5.5 lies between them and gives the right arm.
    struct Case {
        const char* what;
        float distance;
        int32_t moveMode;
        float aggression;
        int32_t button;  // -1 none pressed
    };
    const Case cases[] = {
        {"7 away: the left arm", 7.0f, 2, 1.0f, M::kButtonLeftStrike},
        {"5.5 away: the right arm", 5.5f, 2, 1.0f, M::kButtonRightStrike},
        {"3 away: the heavy strike", 3.0f, 2, 1.0f, M::kButtonHeavyStrike},
        {"exactly 6: no range holds", 6.0f, 2, 1.0f, -1},
        {"exactly 5: no range holds", 5.0f, 2, 1.0f, -1},
        {"on the ground 5 away: the lunge", 5.0f, 0, 1.0f, M::kButtonLunge},
        {"on the ground 2 away: too close", 2.0f, 0, 1.0f, -1},
        {"on the ground without aggression: never", 5.0f, 0, 0.0f, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CMutate& m = mutate();
        victimAhead(m, k.distance);
        m.goal = kGoalAttack;
        m.moveMode() = k.moveMode;
        // An aggression of 1 makes the roll certain and 0 rules it out, so the cases don't depend
        // on chance.
        m.aggression = k.aggression;
        m.writeControls();
        // All four buttons are checked, so a second one pressed beside the expected one fails too.
        for (const int32_t button : {M::kButtonLeftStrike, M::kButtonRightStrike, M::kButtonLunge,
                                     M::kButtonHeavyStrike}) {
            EXPECT_EQ(pressed(m, button), button == k.button) << button;
        }
    }
}

TEST_F(MutateAiTest, NoAttackWhileTurnedAwayWaitingOrWithoutAttackSwitch) {
    for (int32_t variant = 0; variant < 3; ++variant) {
        CMutate& m = mutate();
        // At 3 away and straight ahead the heavy strike would be pressed, so each variant spoils
        // exactly one condition for it.
        TestVictim& v = victimAhead(m, 3.0f);
        m.goal = kGoalAttack;
        m.aggression = 1.0f;
        if (variant == 0) {
            // One aside for three ahead is atan(1/3), about 18.4 degrees, which is already too far
            // off its facing.
            v.position = m.position + CVector{1.0f, 0.0f, 3.0f};  // about 18 degrees aside
        } else if (variant == 1) {
            m.attackTimer = 0.5f;
        } else {
            gGame->allowEnemyAttackFlag = 0;
        }
        m.writeControls();
        EXPECT_FALSE(pressed(m, M::kButtonHeavyStrike)) << variant;
        // The attack switch does more than hold back the blow: the victim is forgotten, the goal
        // falls back to relaxed and the mutate's own position becomes its destination.
        if (variant == 2) {
            EXPECT_EQ(m.victimInfo.victim, nullptr);
            EXPECT_EQ(m.goal, kGoalRelaxed);
            EXPECT_FLOAT_EQ(m.destination.x, m.position.x);
        }
        // The switch lives in the shared game object, so it is turned back on before anything else
        // relies on it.
        gGame->allowEnemyAttackFlag = 1;
    }
}

TEST_F(MutateAiTest, AChaseWithoutAWayDropsTheVictimAndEvades) {
    // This room's lattice carries no cells of the mutate's mask: no way leads to her.
    CMutate& m = mutate();
    victimAhead(m, 20.0f);
    m.goal = kGoalChase;
    m.destination = m.victimInfo.victim->position;
    m.writeControls();
    // The run button is pressed even though the chase fails within the same call. The state is
    // then cleared as a whole, so the next decision starts with neither a victim nor a point to go
    // to.
    EXPECT_TRUE(pressed(m, M::kButtonRun));
    EXPECT_EQ(m.goal, kGoalEvading);
    EXPECT_EQ(m.victimInfo.victim, nullptr);
    EXPECT_EQ(m.victimInfo.sightState, 0);
    EXPECT_FALSE(isSetPoint(m.destination));
}

// ---------------------------------------------------------------------------------------------
// Motion

TEST_F(MutateAiTest, TheStickAndButtonsChooseTheMotion) {
    // Walking forward and back share motion 5. Sideways with the run button the side matters: 7 to
    // the right and 6 to the left.
    struct Case {
        const char* what;
        float forward;
        float strafe;
        bool run;
        int32_t current;
        int32_t expected;
    };
    const Case cases[] = {
        {"forward", 1.0f, 0.0f, false, 0, 5},
        {"back", -1.0f, 0.0f, false, 0, 5},
        {"running right", 0.0f, 1.0f, true, 0, 7},
        {"running left", 0.0f, -1.0f, true, 0, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CMutate& m = mutate();
        putInState(m, k.current);
        // Clears all input first, so that the row's stick and button alone decide the motion.
        m.clearControls();
        m.controls.forward = k.forward;
        m.controls.strafe = k.strafe;
        if (k.run) {
            buttonStatePress(m.controls.buttons[M::kButtonRun]);
        }
        m.selectMotion();
        EXPECT_EQ(m.desiredState, k.expected);
    }
    CMutate& m = mutate();
    m.clearControls();
    m.controls.turn = -1.0f;
    m.selectMotion();
    EXPECT_EQ(m.desiredState, 3);
    // The same mutate is asked again with the stick reversed, so the new wish must replace the
    // earlier one.
    m.controls.turn = 1.0f;
    m.selectMotion();
    EXPECT_EQ(m.desiredState, 4);
}

TEST_F(MutateAiTest, APressedButtonStartsASwingWithANewSerialAndItsCry) {
    // Left, right and heavy give motions 9, 8 and 10 when upright, and the lunge gives 29 from the
    // ground. The last row is an upright strike tried on the ground, which must start nothing.
    const struct {
        int32_t button;
        int32_t moveMode;
        int32_t state;  // -1 none
    } rows[] = {{M::kButtonLeftStrike, 2, 9},
                {M::kButtonRightStrike, 2, 8},
                {M::kButtonHeavyStrike, 2, 10},
                {M::kButtonLunge, 0, 29},
                {M::kButtonLeftStrike, 0, -1}};
    for (const auto& r : rows) {
        CMutate& m = mutate();
        // The motion has to suit the stance: 27 goes with being on the ground and 0 with standing.
        putInState(m, r.moveMode == 0 ? 27 : 0);
        m.moveMode() = r.moveMode;
        m.clearControls();
        const uint32_t before = m.attackSerial;
        buttonStatePress(m.controls.buttons[r.button]);
        m.selectMotion();
        // The button is used up even when no swing starts, so a refused press can't fire later.
        EXPECT_FALSE(pressed(m, r.button)) << "read and reset";
        if (r.state >= 0) {
            EXPECT_EQ(m.desiredState, r.state);
            // A new serial for each swing lets its blows be told from those of the one before. A
            // refused press leaves the number alone.
            EXPECT_NE(m.attackSerial, before);
        } else {
            EXPECT_EQ(m.attackSerial, before);
        }
    }
    // One cry for each of the four rows that start a swing; the refused one stays silent.
    EXPECT_EQ(playedCount("mutant-s??.wav"), 4);
}

TEST_F(MutateAiTest, ALostLegOrTheGroundMeansCrawlingAndFromDownOnlyTheLunge) {
    CMutate& m = mutate();
    m.clearControls();
    // A wound level of 2 is enough to make it crawl, even with the stick pushed forward.
    m.woundLevel() = 2;
    m.controls.forward = 1.0f;
    m.selectMotion();
    EXPECT_EQ(m.desiredState, M::kStateCrawl);
    CMutate& legs = mutate();
    legs.moveMode() = 0;
    legs.clearControls();
    buttonStatePress(legs.controls.buttons[M::kButtonLunge]);
    legs.selectMotion();
    EXPECT_EQ(legs.desiredState, M::kStateCrawl) << "crawling drops the lunge";
    putInState(legs, M::kStateDown);
    // Pressed again because the earlier selectMotion has already reset the button. This time it
    // lies in the down state, so the lunge is accepted.
    buttonStatePress(legs.controls.buttons[M::kButtonLunge]);
    legs.selectMotion();
    EXPECT_EQ(legs.desiredState, M::kStateLunge);
}

TEST_F(MutateAiTest, IdleVariantsOnlyOutsideCinematicsAndWithoutAVictim) {
    for (const int32_t letterbox : {0, 1}) {
        CMutate& m = mutate();
        gGame->letterboxMode = letterbox;
        m.clearControls();
        // With both timers still running, a variant is chosen at once outside the letterbox.
        // Either 1 or 2 will do, since the choice between them isn't fixed.
        m.standAmbientTimer = 3.0f;
        m.standRegularTimer = 20.0f;
        m.aiInControl = 1;
        m.selectMotion();
        if (letterbox == 0) {
            EXPECT_TRUE(m.desiredState == 1 || m.desiredState == 2) << m.desiredState;
        } else {
            EXPECT_EQ(m.desiredState, 0);
        }
        gGame->letterboxMode = 0;
    }
    CMutate& m = mutate();
    m.clearControls();
    // Timers that have run out are restarted by selectMotion: the ambient one at 5 to 10 and the
    // regular one at 35 or more.
    m.standAmbientTimer = 0.0f;
    m.standRegularTimer = 0.0f;
    m.selectMotion();
    EXPECT_GE(m.standAmbientTimer, 5.0f);
    EXPECT_LE(m.standAmbientTimer, 10.0f);
    EXPECT_GE(m.standRegularTimer, 35.0f);
}

// ---------------------------------------------------------------------------------------------
// Strikes

TEST_F(MutateAiTest, AStrikeHitsOncePerSwingInItsWindow) {
    CMutate& m = mutate();
    TestVictim& v = victimAhead(m, 4.0f);
    m.aiInControl = 0;
    putInState(m, M::kStateHeavyStrike);
    // The motion is put in place directly and selectMotion, which gives a swing its serial, is
    // bypassed, so the test has to take one itself.
    m.attackSerial = newDamageSerial();
    int32_t frames = 0;
    // Stops as soon as the strike is over, with 16 frames, about 0.53 seconds, as the upper limit
    // in case it never ends.
    for (; frames < 16 && m.desiredState == M::kStateHeavyStrike; ++frames) {
        m.process(kFrame);
    }
    // The strike is processed over several frames, yet exactly one blow may land.
    ASSERT_EQ(v.blows.size(), 1u);
    EXPECT_EQ(v.blows[0].damageType, 100);
    EXPECT_EQ(v.blows[0].serial, m.attackSerial);
    EXPECT_GE(v.blows[0].amount, 115.0f);
    EXPECT_LE(v.blows[0].amount, 120.0f);
    EXPECT_EQ(m.desiredState, M::kStateStand);
    // The pause after a swing is 1 to 3 seconds. One frame is allowed for, since the timer may
    // already have been counted down once.
    EXPECT_GE(m.attackTimer, 1.0f - kFrame);
    EXPECT_LE(m.attackTimer, 3.0f);
    EXPECT_EQ(playedCount("kick1.wav"), 1);
}

TEST_F(MutateAiTest, AStrikeThatMissesKeepsTestingAndTheLungeEndsDown) {
    CMutate& m = mutate();
    // 30 away is out of reach, so a complete lunge must pass without a blow.
    TestVictim& v = victimAhead(m, 30.0f);
    m.aiInControl = 0;
    putInState(m, M::kStateLunge);
    for (int32_t frame = 0; frame < 16; ++frame) {
        m.process(kFrame);
    }
    EXPECT_TRUE(v.blows.empty());
    // Now she stands where the tentacles sweep.
    putInState(m, M::kStateLunge);
    v.position = m.position + CVector{0.0f, 0.0f, 4.0f};
    // The position was written directly, so the box has to be brought up to date or the sweep
    // would test against the old place.
    v.updateBoundingBox();
    // Ends at the first blow. By then the mutate must already be asking for the down state, as a
    // lunge doesn't bring it back to its feet.
    for (int32_t frame = 0; frame < 16 && v.blows.empty(); ++frame) {
        m.process(kFrame);
    }
    ASSERT_EQ(v.blows.size(), 1u);
    EXPECT_GE(v.blows[0].amount, 50.0f);
    EXPECT_LE(v.blows[0].amount, 60.0f);
    EXPECT_EQ(m.desiredState, M::kStateDown);
}

TEST_F(MutateAiTest, TheDeadBodyPoolsOnceAndNotWhileANonBarrierCarriesIt) {
    const SActorType barrier = unregisteredTypeRecord("CBarrier", &CBraskActor::actorType);
    const SActorType crate = unregisteredTypeRecord("CCrate", &CBraskActor::actorType);
    Carrier onBarrier(barrier);
    Carrier onCrate(crate);
    // No carrier and a barrier both allow the pool; a crate does not.
    const struct {
        CBraskActor* carrier;
        size_t pools;
    } rows[] = {{nullptr, 1}, {&onBarrier, 1}, {&onCrate, 0}};
    for (const auto& r : rows) {
        // Emptied for each row, because the fixture's record of pools would otherwise add up
        // across them.
        gore.pools.clear();
        auto owned = std::make_unique<CarriedMutate>();
        owned->setup();
        owned->carrier = r.carrier;
        CarriedMutate& m = place(std::move(owned));
        putInState(m, 23);
        m.thinkByMotionState(23, kFrame);
        // The second call in the same state must add nothing, which is what makes the expected
        // count 1 and not 2.
        m.thinkByMotionState(23, kFrame);
        EXPECT_EQ(gore.pools.size(), r.pools);
        EXPECT_EQ(m.headLookOff, 1);
    }
    gore.pools.clear();
    CMutate& m = mutate();
    // Another state in which the same call must leave no pool, even without a carrier.
    putInState(m, 25);
    m.thinkByMotionState(25, kFrame);
    EXPECT_TRUE(gore.pools.empty()) << "state 25 leaves none";
}

TEST_F(MutateAiTest, FedOnAndHarpoonedStatesSpeakAndSetTheStance) {
    const struct {
        int32_t state;
        int32_t moveMode;
    } rows[] = {{32, 2}, {52, 2}, {53, 0}, {55, 0}, {56, 2}, {61, 2}, {30, 0}, {31, 0}, {12, 2}};
    for (const auto& r : rows) {
        CMutate& m = mutate();
        putInState(m, r.state);
        // 7 is neither of the stances expected here, 0 and 2, so a state that fails to set one is
        // noticed.
        m.moveMode() = 7;
        m.thinkByMotionState(r.state, kFrame);
        EXPECT_EQ(m.moveMode(), r.moveMode) << r.state;
    }
    EXPECT_GE(playedCount("mutant-fedon-a-"), 1);
}

TEST_F(MutateAiTest, WithTheAttackSwitchOffAnIdleMutateStands) {
    CMutate& m = mutate();
    gGame->allowEnemyAttackFlag = 0;
    // Starts from a walking motion, so that the 0 expected afterwards must come from the frame and
    // not from the starting state.
    putInState(m, 5);
    m.process(kFrame);
    EXPECT_EQ(m.desiredState, 0);
    gGame->allowEnemyAttackFlag = 1;
}

}  // namespace
