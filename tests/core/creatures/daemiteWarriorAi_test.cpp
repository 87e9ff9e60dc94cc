// The daemite warrior's AI: goals, victims, destinations, claws and crushes, and its motions.
#include "tests/core/creatures/DaemWarFixture.h"
#include "core/actors/damage.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using W = CDaemWar;
// One step is a thirtieth of a second, so frame counts below turn into time by dividing by 30: 80
// frames are about 2.67 s, just short of the tails' 3 s rest.
constexpr float kFrame = 1.0f / 30.0f;

// In the warrior's frame at (32, 0, 10) facing +z: what its hands and its first tail spheres reach.
const CVector kAhead = {32.0f, 0.0f, 14.5f};
// Facing +z, its right is +x. The hand points lie 4.5 ahead and 3 to either side, far enough apart
// that one claw's reach can be told from the other's.
const CVector kAtLeftHand = {29.0f, 0.0f, 14.5f};
const CVector kAtRightHand = {35.0f, 0.0f, 14.5f};
// The tail points lie 5 behind the warrior's origin and 2.5 to either side, so right prey and left
// prey can both be in reach of one whip.
const CVector kAtRightTail = {34.5f, 0.0f, 5.0f};
const CVector kAtLeftTail = {29.5f, 0.0f, 5.0f};

// Adds two readers to the fixture: one for the buttons that writeControls pressed or selectMotion
// took back, one for the damage a victim took in sum.
class DaemWarAiTest : public DaemWarFixture {
protected:
    static bool held(const CDaemWar& w, const int32_t button) { return w.controls.buttons[button].state != 0; }
    // Sums amounts instead of counting blows, because a blow can arrive with no damage in it: the
    // resting tails still add entries to the list while this total stands still.
    static float totalDamage(const TestVictim& v) {
        float total = 0.0f;
        for (const SDamageInfo& blow : v.blows) {
            total += blow.amount;
        }
        return total;
    }
};

// ---------------------------------------------------------------------------------------------
// Decisions

TEST_F(DaemWarAiTest, EachGoalTurnsByWhatItKnowsOfItsVictim) {
    // One decision: the goal and victim knowledge it starts from, and the goal decideAiState must
    // return. The distance is measured straight ahead along +z, so 30 puts the prey at z 40.
    struct Case {
        const char* what;
        int32_t goal;
        bool victim;
        int32_t sight;
        float distance;
        int32_t expected;
    };
    // Sight 1 is a victim in view, 2 one just lost, 0 none. The attack range has a different edge
    // each way: a chase still holds at 20 and turns to attack at 19, while an attack holds at 19
    // and falls back to a chase at 19.5.
    const Case cases[] = {
        {"search, seen", kGoalSearch, true, 1, 30.0f, kGoalChase},
        {"search, not seen", kGoalSearch, true, 2, 30.0f, kGoalSearch},
        {"relaxed, seen", kGoalRelaxed, true, 1, 30.0f, kGoalChase},
        {"relaxed, just lost", kGoalRelaxed, true, 2, 30.0f, kGoalSearch},
        {"relaxed, a victim not seen", kGoalRelaxed, true, 0, 30.0f, kGoalSearch},
        {"relaxed, nothing", kGoalRelaxed, false, 0, 30.0f, kGoalRelaxed},
        {"search area, seen", kGoalSearchArea, true, 1, 30.0f, kGoalChase},
        {"search area, not seen", kGoalSearchArea, false, 0, 30.0f, kGoalSearchArea},
        {"chase, no victim", kGoalChase, false, 1, 30.0f, kGoalRelaxed},
        {"chase, just lost", kGoalChase, true, 2, 30.0f, kGoalSearch},
        {"chase, sight none", kGoalChase, true, 0, 30.0f, kGoalRelaxed},
        {"chase at 20", kGoalChase, true, 1, 20.0f, kGoalChase},
        {"chase at 19", kGoalChase, true, 1, 19.0f, kGoalAttack},
        {"attack at 19", kGoalAttack, true, 1, 19.0f, kGoalAttack},
        {"attack at 19.5", kGoalAttack, true, 1, 19.5f, kGoalChase},
        {"attack, no victim", kGoalAttack, false, 0, 5.0f, kGoalRelaxed},
        {"evading, no destination", kGoalEvading, false, 0, 5.0f, kGoalEvading},
        {"patrol stays", kGoalPatrol, false, 0, 5.0f, kGoalPatrol},
    };
    for (const Case& k : cases) {
        CDaemWar& w = warrior();
        TestVictim& prey = victim(CVector{32.0f, 0.0f, 10.0f + k.distance});
        w.goal = k.goal;
        w.victimInfo.victim = k.victim ? &prey : nullptr;
        w.victimInfo.sightState = k.sight;
        // Emptied for each row, so the message searched for below can only come from this row's
        // decision.
        gConsole->clear();
        EXPECT_EQ(w.decideAiState(kFrame), k.expected) << k.what;
        if (k.victim && k.sight == 1) {
            // The row's distance was given only through the prey's position, so a match shows that
            // the decision measures it anew for a victim in view.
            EXPECT_NEAR(w.victimInfo.distance, k.distance, 1e-3f) << k.what;
        }
        // Compared as an equality, so it checks both sides: the message appears for the chase
        // without a victim and stays away in the other rows.
        EXPECT_EQ(consoleText().find("is chasing, but he's got no victimInfo.victim!") != std::string::npos,
                  k.goal == kGoalChase && !k.victim)
            << k.what;
    }
    CDaemWar& w = warrior();
    // An ally's call is enough to start a search with no victim set, and it also drops the patrol
    // point, here from 3 to -1.
    w.alertInfo.heardState = 1;
    w.currentPatrolPointIndex = 3;
    EXPECT_EQ(w.decideAiState(kFrame), kGoalSearch) << "an ally's search call without a victim";
    EXPECT_EQ(w.currentPatrolPointIndex, -1);
}

TEST_F(DaemWarAiTest, ItLooksForVictimsOnlyWithTheHeroWithinItsGuardDistance) {
    // One round on each side of the guard distance of 50. The other victim stands 10 away in both,
    // so only the hero's distance can change the outcome.
    for (const float heroDistance : {40.0f, 60.0f}) {
        CDaemWar& w = warrior();
        w.guardDistance = 50.0f;
        victim(CVector{32.0f, 0.0f, 10.0f + heroDistance}, true);
        TestVictim& near = victim(CVector{32.0f, 0.0f, 20.0f});
        w.decideAiState(kFrame);
        EXPECT_EQ(w.victimInfo.victim == &near, heroDistance < 50.0f) << heroDistance;
    }
}

TEST_F(DaemWarAiTest, DestinationsByGoal) {
    // chooseDestination does two things, so a row checks both: the point it returns and the goal
    // it may change on the way.
    struct Case {
        const char* what;
        int32_t goal;
        float victimDistance;
        int32_t goalAfter;
        // 0 own position, 1 the victim's position
        int32_t where;
    };
    // A chase stops closing in once the victim is near: at 3.5 it keeps its own position, at 30 it
    // heads for the prey. A search area with nowhere left to go relaxes and stays where it is.
    const Case cases[] = {
        {"relaxed", kGoalRelaxed, 30.0f, kGoalRelaxed, 0},
        {"chase far", kGoalChase, 30.0f, kGoalChase, 1},
        {"attack far", kGoalAttack, 10.0f, kGoalAttack, 1},
        {"chase within 4", kGoalChase, 3.5f, kGoalChase, 0},
        {"search area run out", kGoalSearchArea, 30.0f, kGoalRelaxed, 0},
    };
    for (const Case& k : cases) {
        CDaemWar& w = warrior();
        TestVictim& prey = victim(CVector{32.0f, 0.0f, 10.0f + k.victimDistance});
        w.victimInfo.victim = &prey;
        w.victimInfo.sightState = 1;
        w.goal = k.goal;
        const CVector to = w.chooseDestination();
        const CVector expected = k.where == 0 ? w.position : prey.position;
        EXPECT_EQ(w.goal, k.goalAfter) << k.what;
        // Comparing z is enough, since the warrior and its prey share x 32 and differ only along
        // z, for example 10 against 40.
        EXPECT_FLOAT_EQ(to.z, expected.z) << k.what;
    }
    CDaemWar& w = warrior();
    w.goal = kGoalSearch;
    // nonePoint() marks that there is no last known position, so the search has nowhere to head
    // for.
    w.victimInfo.lastKnownPosition = nonePoint();
    const CVector to = w.chooseDestination();
    EXPECT_EQ(w.goal, kGoalRelaxed) << "a search without a point relaxes";
    EXPECT_FLOAT_EQ(to.z, w.position.z);
}

// ---------------------------------------------------------------------------------------------
// Controls

TEST_F(DaemWarAiTest, ItClawsOrCrushesOnlyFacingItsVictimWithin5AndNeverCrushesTheHero) {
    // Yaw is the prey's bearing off the warrior's facing, positive to its right. The last field
    // lists the buttons allowed, not ones that must all be seen.
    struct Case {
        const char* what;
        float yawDegrees;
        float distance;
        bool hero;
        float attackTimer;
        float aggression;
        // Buttons that may be pressed; none: it steers on.
        std::vector<int32_t> buttons;
    };
    // The first two rows differ only in the hero flag, which swaps the crush for claws. The last
    // four each break one condition: the angle, the distance, the attack timer or the aggression.
    const Case cases[] = {
        {"ahead, not the hero", 0.0f, 4.5f, false, 0.0f, 2.0f, {W::kButtonCrush}},
        {"ahead, the hero", 0.0f, 4.5f, true, 0.0f, 2.0f, {W::kButtonLeftClaw, W::kButtonRightClaw}},
        {"20 degrees right", 20.0f, 4.5f, false, 0.0f, 2.0f, {W::kButtonRightClaw}},
        {"20 degrees left", -20.0f, 4.5f, false, 0.0f, 2.0f, {W::kButtonLeftClaw}},
        {"40 degrees off the facing", 40.0f, 4.5f, false, 0.0f, 2.0f, {}},
        {"at 6", 0.0f, 6.0f, false, 0.0f, 2.0f, {}},
        {"the attack timer runs", 0.0f, 4.5f, false, 1.0f, 2.0f, {}},
        {"no urge", 0.0f, 4.5f, false, 0.0f, 0.0f, {}},
    };
    for (const Case& k : cases) {
        bool pressedAny = false;
        bool sawLeft = false;
        bool sawRight = false;
        // The choice has chance in it, so one try proves little. At even odds for each claw,
        // twenty presses would miss one side about twice in a million runs.
        for (int32_t round = 0; round < 20; ++round) {
            // Each round starts without the last round's actors and hero, so an earlier prey can't
            // stand in for this one.
            actors.clear();
            gHeroes[0] = nullptr;
            gNumHeroes = 0;
            CDaemWar& w = warrior();
            const float yaw = k.yawDegrees * kPi / 180.0f;
            // Sine gives the sideways part and cosine the part ahead: 20 degrees at 4.5 puts the
            // prey about 1.54 to the right and 4.23 ahead.
            TestVictim& prey = victim(w.position + CVector{std::sin(yaw), 0.0f, std::cos(yaw)} * k.distance, k.hero);
            w.goal = kGoalAttack;
            w.victimInfo.victim = &prey;
            w.victimInfo.sightState = 1;
            // decideAiState isn't run here, so the distance it would have measured is filled in by
            // hand, as are the goal and the destination.
            w.victimInfo.distance = k.distance;
            w.destination = prey.position;
            w.attackTimer = k.attackTimer;
            w.aggression = k.aggression;
            w.writeControls();
            for (const int32_t button : {W::kButtonLeftClaw, W::kButtonRightClaw, W::kButtonCrush}) {
                if (!held(w, button)) {
                    continue;
                }
                pressedAny = true;
                sawLeft = sawLeft || button == W::kButtonLeftClaw;
                sawRight = sawRight || button == W::kButtonRightClaw;
                // Checked on each press, so a single wrong button in twenty rounds fails the row.
                EXPECT_NE(std::find(k.buttons.begin(), k.buttons.end(), button), k.buttons.end())
                    << k.what << ": button " << button;
            }
        }
        EXPECT_EQ(pressedAny, !k.buttons.empty()) << k.what;
        if (k.hero) {
            EXPECT_TRUE(sawLeft && sawRight) << "either claw at even chance";
        }
    }
}

TEST_F(DaemWarAiTest, WithTheHuntingSwitchOffItDropsItsVictimAndStands) {
    CDaemWar& w = warrior();
    TestVictim& prey = victim(CVector{32.0f, 0.0f, 30.0f});
    // With the flag at 0, writeControls itself clears the victim, relaxes the goal and pulls the
    // destination back to the warrior, all in one call.
    gGame->allowEnemyAttackFlag = 0;
    w.goal = kGoalChase;
    w.victimInfo.victim = &prey;
    w.victimInfo.sightState = 1;
    w.destination = prey.position;
    w.writeControls();
    EXPECT_EQ(w.victimInfo.victim, nullptr);
    EXPECT_EQ(w.goal, kGoalRelaxed);
    EXPECT_FLOAT_EQ(w.destination.z, w.position.z);
    EXPECT_EQ(w.controls.forward, 0.0f);

    // Nothing to hunt: the AI is skipped and it stands.
    putInState(w, W::kStateWalk);
    // The goal serves as a witness: the state must change to a stand while this value stays as
    // set, which shows that process skipped the decision.
    w.goal = kGoalSearch;
    w.process(kFrame);
    EXPECT_EQ(w.currentState(), W::kStateStand);
    EXPECT_EQ(w.goal, kGoalSearch) << "no decision was taken";

    // The flag is still 0 here, so the script victim alone is what brings the decision back.
    w.scriptVictim = &prey;
    w.process(kFrame);
    EXPECT_NE(w.goal, kGoalSearch) << "a script victim keeps it thinking";
    w.scriptVictim = nullptr;
}

TEST_F(DaemWarAiTest, ChasingItSteersAlongThePath) {
    loadOpenRoom();
    // It starts 0.3 radians, about 17 degrees, off the straight line to the prey, so going there
    // requires a turn and yawDelta can't rightly be zero.
    CDaemWar& w = warrior(CVector{32.0f, 0.0f, 10.0f}, 0.3f);
    TestVictim& prey = victim(CVector{32.0f, 0.0f, 50.0f});
    // Set by hand because process isn't run: half a turn a second, shared over 30 frames, gives 6
    // degrees for one.
    w.turnRate = kFrame * kPi;
    w.goal = kGoalChase;
    w.victimInfo.victim = &prey;
    w.victimInfo.sightState = 1;
    w.destination = w.chooseDestination();
    w.writeControls();
    EXPECT_GT(w.controls.forward, 0.0f);
    EXPECT_NE(w.yawDelta, 0.0f) << "it turns as it goes";
    EXPECT_EQ(w.goal, kGoalChase);
}

TEST_F(DaemWarAiTest, AScriptedWalkWalksItAndTheAiWaits) {
    // The mark to walk to, the distance setting for running, and the state wanted after one frame.
    struct Case {
        const char* what;
        CVector target;
        float runDistance;
        int32_t desired;
        bool confused;
    };
    // The second row has its mark 50 away with a run distance of 10 and still expects a walk. In
    // the third the mark is 1 away, which counts as arrived.
    const Case cases[] = {
        {"far: a walk", {32.0f, 0.0f, 60.0f}, 1e30f, W::kStateWalk, false},
        {"far beyond the run distance: a walk too", {32.0f, 0.0f, 60.0f}, 10.0f, W::kStateWalk, false},
        {"there: a stand", {32.0f, 0.0f, 11.0f}, 1e30f, W::kStateStand, false},
        {"out of the map: confused", {500.0f, 0.0f, 500.0f}, 1e30f, W::kStateStand, true},
    };
    for (const Case& k : cases) {
        loadOpenRoom();
        gConsole->clear();
        CDaemWar& w = warrior();
        TestWalker& mark = prey<TestWalker>(k.target);
        // It starts in the opposite state to the one wanted, so a pass can't come from process
        // leaving the state alone.
        putInState(w, k.desired == W::kStateWalk ? W::kStateStand : W::kStateWalk);
        w.scriptWalkDest = &mark;
        w.scriptRunDist = k.runDistance;
        // A chase without a victim would turn to relaxed if a decision were taken, so an unchanged
        // goal shows that the AI waited.
        w.goal = kGoalChase;
        w.process(kFrame);
        EXPECT_EQ(w.currentState(), k.desired) << k.what;
        EXPECT_EQ(w.goal, kGoalChase) << k.what << ": no decision";
        EXPECT_EQ(consoleText().find("Warrior confused while walking to scriptDest!") != std::string::npos, k.confused)
            << k.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Motion

TEST_F(DaemWarAiTest, ButtonsAndTheStickChooseTheMotion) {
    // The stick and at most one button, with -1 for none, then the state and whether the attack
    // sound is due.
    struct Case {
        const char* what;
        float forward;
        float turn;
        int32_t button;
        int32_t expected;
        bool attackSound;
    };
    // The left claw row also pushes the stick forward, so the button has to win over it. Button 1
    // is taken and sounds the attack, yet leaves the motion to the stick.
    const Case cases[] = {
        {"centred", 0.0f, 0.0f, -1, W::kStateStand, false},
        {"forward", 1.0f, 0.0f, -1, W::kStateWalk, false},
        {"turning left", 0.0f, -1.0f, -1, W::kStateTurnLeft, false},
        {"turning right", 0.0f, 1.0f, -1, W::kStateTurnRight, false},
        {"pulled back keeps it", -1.0f, 0.0f, -1, W::kStateTailWhipA, false},
        {"crush", 0.0f, 0.0f, W::kButtonCrush, W::kStateCrush, true},
        {"left claw", 1.0f, 0.0f, W::kButtonLeftClaw, W::kStateLeftClaw, true},
        {"right claw", 0.0f, 0.0f, W::kButtonRightClaw, W::kStateRightClaw, true},
        {"button 1 keeps the stick's", 1.0f, 0.0f, W::kButtonNone, W::kStateWalk, true},
        {"button 2", 0.0f, 0.0f, W::kButtonSpare, W::kStateButton2, true},
    };
    for (const Case& k : cases) {
        CDaemWar& w = warrior();
        // A tail whip is a state that none of these inputs leads to, so a kept state and a newly
        // chosen one can't be confused.
        putInState(w, W::kStateTailWhipA);
        w.clearControls();
        w.controls.forward = k.forward;
        w.controls.turn = k.turn;
        if (k.button >= 0) {
            buttonStatePress(w.controls.buttons[k.button]);
        }
        // Only the difference across selectMotion counts, so sounds from earlier rows don't
        // matter.
        const int32_t before = playedCount("warrior-attack?.wav @ 3");
        w.selectMotion();
        EXPECT_EQ(w.currentState(), k.expected) << k.what;
        EXPECT_EQ(playedCount("warrior-attack?.wav @ 3") - before, k.attackSound ? 1 : 0) << k.what;
        if (k.button >= 0) {
            EXPECT_FALSE(held(w, k.button)) << k.what << ": the button is taken";
        }
    }
    // The first button in the order wins.
    CDaemWar& w = warrior();
    w.clearControls();
    buttonStatePress(w.controls.buttons[W::kButtonRightClaw]);
    buttonStatePress(w.controls.buttons[W::kButtonCrush]);
    // The right claw was pressed before the crush, yet the crush is chosen: the order is that of
    // the check, not of the pressing.
    w.selectMotion();
    EXPECT_EQ(w.currentState(), W::kStateCrush);
}

TEST_F(DaemWarAiTest, TheWalkingSoundPlaysOnlyWhileItWalks) {
    sounds.keepPlaying = true;
    CDaemWar& w = warrior();
    for (const int32_t state : {W::kStateWalk, W::kStateTurnLeft, W::kStateTurnRight, W::kStateWalk}) {
        // The state is set again before each frame because process can leave the warrior standing,
        // as the check after the loop shows.
        putInState(w, state);
        w.process(kFrame);
    }
    EXPECT_EQ(playedCount("warrior-move.wav @ 3"), 1) << "kept playing, not restarted";
    // Kept before the frame that stops the sound, so the handle can still be looked up among the
    // killed ones afterwards.
    const int32_t handle = w.moveSoundHandle;
    EXPECT_NE(handle, 0);
    // Its AI, with nothing to chase, stood it still: the next frame stops the sound.
    EXPECT_EQ(w.currentState(), W::kStateStand);
    w.process(kFrame);
    EXPECT_NE(std::find(sounds.killed.begin(), sounds.killed.end(), handle), sounds.killed.end());
}

// ---------------------------------------------------------------------------------------------
// Strikes

TEST_F(DaemWarAiTest, AWalkingWarriorsTailsHurtTheFirstThingTheyTouchThenRestThreeSeconds) {
    CDaemWar& w = warrior();
    TestVictim& behind = victim(kAtRightTail);
    // With the AI out of control and the stick held by hand, the walk stays the test's own while
    // the motion step is called directly.
    w.aiInControl = 0;
    putInState(w, W::kStateWalk);
    w.controls.forward = 1.0f;
    w.thinkByMotionState(kFrame);
    ASSERT_EQ(behind.blows.size(), 1u);
    const SDamageInfo first = behind.blows[0];
    EXPECT_EQ(first.damageType, 116);
    EXPECT_EQ(first.source, &w);
    EXPECT_GE(first.amount, 50.0f);
    EXPECT_LE(first.amount, 100.0f);
    // The hit itself starts the rest, and updateTimers runs it down in the loop below.
    EXPECT_FLOAT_EQ(w.tailSweepCooldown, 3.0f);
    size_t touches = behind.blows.size();
    // 80 frames use up about 2.67 of the 3 seconds, so the rest is still running at the last
    // touch.
    for (int32_t frame = 0; frame < 80; ++frame) {
        w.updateTimers(kFrame);
        w.thinkByMotionState(kFrame);
        EXPECT_EQ(behind.blows.size(), ++touches) << "the tails touch every frame";
    }
    EXPECT_FLOAT_EQ(totalDamage(behind), first.amount) << "but hurt nothing for 3 s";
    // One more second brings the time to about 3.67 s, past the end of the rest.
    w.updateTimers(1.0f);
    w.thinkByMotionState(kFrame);
    // A second hit is worth at least 50; the bound is set one lower to leave room for rounding in
    // the sum.
    EXPECT_GT(totalDamage(behind), first.amount + 49.0f) << "after 3 s they hurt again";
}

TEST_F(DaemWarAiTest, AStandingWarriorsTailsHurtNothing) {
    CDaemWar& w = warrior();
    // The same spot the walking warrior's tails reach, so it is the standing that spares this
    // victim, not the distance.
    TestVictim& behind = victim(kAtRightTail);
    for (int32_t frame = 0; frame < 30; ++frame) {
        w.process(kFrame);
    }
    EXPECT_EQ(w.currentState(), W::kStateStand);
    EXPECT_TRUE(behind.blows.empty());
}

TEST_F(DaemWarAiTest, TheCrushHurtsInItsSecondPhaseOnlyAfterItsFirstCaughtSomething) {
    struct Case {
        const char* what;
        bool caughtFirst;
    };
    for (const Case& k : {Case{"caught in the first phase", true}, Case{"nothing caught first", false}}) {
        actors.clear();
        CDaemWar& w = warrior();
        // When nothing is to be caught, the first victim stands 50 ahead, far out of the hands'
        // reach.
        TestVictim& early = victim(k.caughtFirst ? kAhead : CVector{32.0f, 0.0f, 60.0f});
        putInState(w, W::kStateCrush, 4.0f);
        // These bounds confirm that animation frame 4 lies in the catching phase. If the motion's
        // timing changes, the test stops here and not at a puzzling blow count.
        ASSERT_GE(w.motion.getNormalizedFrame(), 1.0f);
        ASSERT_LE(w.motion.getNormalizedFrame(), 2.0f);
        w.thinkByMotionState(kFrame);
        EXPECT_EQ(w.grabbed, k.caughtFirst) << k.what;
        // Without a catch, a new victim is put within reach only now, so the second phase has
        // something it could hurt and must leave alone.
        TestVictim& late = k.caughtFirst ? early : victim(kAhead);
        const size_t before = late.blows.size();
        // Moves the crush on to its second phase. The grabbed flag must outlast the jump, as it
        // alone tells the two rows apart here.
        w.motion.setMotion(W::kStateCrush, 13.0f);
        ASSERT_GE(w.motion.getNormalizedFrame(), 4.0f);
        ASSERT_LE(w.motion.getNormalizedFrame(), 5.0f);
        w.thinkByMotionState(kFrame);
        // Cleared in both rows, so one crush's catch doesn't carry over to the next.
        EXPECT_FALSE(w.grabbed) << k.what;
        if (!k.caughtFirst) {
            EXPECT_EQ(late.blows.size(), before) << k.what;
            EXPECT_EQ(w.attackTimer, 0.0f);
            continue;
        }
        // One blow for each phase: a catch of only 0.5, then the crush proper of 500 to 750. Their
        // serials differ, which marks them as separate blows.
        ASSERT_EQ(early.blows.size(), 2u) << k.what;
        EXPECT_EQ(early.blows[0].damageType, 100);
        EXPECT_FLOAT_EQ(early.blows[0].amount, 0.5f);
        EXPECT_EQ(early.blows[1].damageType, 111);
        EXPECT_GE(early.blows[1].amount, 500.0f);
        EXPECT_LE(early.blows[1].amount, 750.0f);
        EXPECT_FLOAT_EQ(early.blows[1].severChance, 1.0f);
        EXPECT_NE(early.blows[0].serial, early.blows[1].serial);
        EXPECT_GE(w.attackTimer, 1.0f);
        EXPECT_LE(w.attackTimer, 3.0f);
    }
}

TEST_F(DaemWarAiTest, ClawsStrikeWithTheirOwnHandAndEndTheSwing) {
    struct Case {
        const char* what;
        int32_t state;
        CVector at;
        bool hits;
    };
    // Each claw is tried against prey on both sides, so the missing rows show that the other hand
    // doesn't strike for it.
    const Case cases[] = {
        {"left claw, left prey", W::kStateLeftClaw, kAtLeftHand, true},
        {"left claw, right prey", W::kStateLeftClaw, kAtRightHand, false},
        {"right claw, right prey", W::kStateRightClaw, kAtRightHand, true},
        {"right claw, left prey", W::kStateRightClaw, kAtLeftHand, false},
    };
    for (const Case& k : cases) {
        actors.clear();
        CDaemWar& w = warrior();
        TestVictim& prey = victim(k.at);
        putInState(w, k.state, 5.0f);
        w.thinkByMotionState(kFrame);
        ASSERT_EQ(prey.blows.size(), k.hits ? 1u : 0u) << k.what;
        // A hit cuts the swing short into a stand, which keeps one swing from striking again on
        // the next frame; a miss lets the motion run on.
        EXPECT_EQ(w.currentState(), k.hits ? W::kStateStand : k.state) << k.what;
        if (k.hits) {
            EXPECT_EQ(prey.blows[0].damageType, 100);
            EXPECT_GE(prey.blows[0].amount, 250.0f);
            EXPECT_LE(prey.blows[0].amount, 400.0f);
            EXPECT_GE(w.attackTimer, 1.0f);
        }
    }
}

TEST_F(DaemWarAiTest, ATailWhipEndsAtItsFirstHit) {
    for (const int32_t state : {static_cast<int32_t>(W::kStateTailWhipA), static_cast<int32_t>(W::kStateTailWhipB)}) {
        actors.clear();
        CDaemWar& w = warrior();
        TestVictim& right = victim(kAtRightTail);
        TestVictim& left = victim(kAtLeftTail);
        putInState(w, state, 5.0f);
        w.thinkByMotionState(kFrame);
        // Both victims are within reach, but the first hit ends the whip, so the left one is
        // spared in the same frame.
        ASSERT_EQ(right.blows.size(), 1u) << "the right tail's spheres come first";
        EXPECT_TRUE(left.blows.empty());
        EXPECT_EQ(right.blows[0].damageType, 110);
        EXPECT_GE(right.blows[0].amount, 75.0f);
        EXPECT_LE(right.blows[0].amount, 100.0f);
        EXPECT_EQ(w.currentState(), W::kStateStand);
    }
    // A cut tail whips with what is left.
    actors.clear();
    CDaemWar& w = warrior();
    TestVictim& right = victim(kAtRightTail);
    TestVictim& left = victim(kAtLeftTail);
    // Counts up from R8 to R1, so it relies on the right tail's parts being numbered in a row in
    // that order.
    for (int32_t part = W::kPartTailR8; part <= W::kPartTailR1; ++part) {
        cut(w, part);
    }
    putInState(w, W::kStateTailWhipA, 5.0f);
    w.thinkByMotionState(kFrame);
    EXPECT_TRUE(right.blows.empty());
    // With the right tail gone its spheres no longer come first, and the same whip now reaches the
    // victim it spared above.
    EXPECT_EQ(left.blows.size(), 1u);
}

}  // namespace
