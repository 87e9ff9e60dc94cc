// The vampire's frame: when its behaviour, death and regrowth run, and with what; gravity,
// leaps, knock-back and root motion; mortal wounds, stumps and the body state; the boss's
// regrowth of its core body and every vampire's regrowth of its limbs.
#include "VampireFixture.h"
#include "PlayableSamples.h"
#include "TestSounds.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/actors/damage.h"
#include "core/anim/motion.h"
#include "core/effects/bodyPart.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "platform/ui.h"
#include "sound/sndmain.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using V = CVampire;

constexpr float kFrame = 0.05f;

// What no part of the game writes into the busy flag: the behaviour of any state overwrites it.
constexpr int32_t kUntouched = 7;

// Blood drops counted besides the sprays and streams.
class DropRecorder : public GoreRecorder {
public:
    // Keeps just the place of the drop; the other two arguments are ignored, because the stump
    // test asks how many stumps drip and on which side of the body.
    void spawnBloodParticle(const CVector& at, const CVector*, int32_t) override { drops.push_back(at); }
    std::vector<CVector> drops;
};

// Keeps the place and the strength of a splash in two parallel lists: entry i of both belongs to
// the same call, so they must be filled together.
class SplashRecorder : public DebrisRecorder {
public:
    void createSplash(const CVector& at, const float strength) override {
        splashes.push_back(at);
        sizes.push_back(strength);
    }
    std::vector<CVector> splashes;
    std::vector<float> sizes;
};

// Shared set-up for the frame tests. It saves the letterbox mode, collects the game's debug text,
// and gives back the sink, the water and the sample tables before the base fixture's own tear-down
// runs. A test that changes other global state has to restore it itself, as the limb regrowth
// fixture below does.
class VampireUpdateTest : public VampireTest {
protected:
    void SetUp() override {
        VampireTest::SetUp();
        savedLetterbox = gGame->letterboxMode;
        debugText.clear();
        // The sink is a lambda without captures, so it can reach the collected text only because
        // debugText is a static member. Being static, the text outlives a test, which is why it is
        // cleared just before.
        plat::ui::setDebugSink([](const char* const text) { debugText += text; });
    }
    void TearDown() override {
        plat::ui::setDebugSink(nullptr);
        gGame->letterboxMode = savedLetterbox;
        // One test floods the world. The water is switched off and its level put far below the
        // floor, so that no later vampire stands in it.
        gPortalSet.waterPresent = 0;
        gPortalSet.setWaterLevel(-999.9f, 0.0f);
        clearSampleTables();
        VampireTest::TearDown();
    }
    // With hunting off, an idle vampire has no reason of its own to think.
    static void huntingOff() {
        // Both flags matter: the "hunting" row of the behaviour test has to set letterboxMode to 0
        // and allowEnemyAttackFlag to 1 to turn hunting on again.
        gGame->letterboxMode = 1;
        gGame->allowEnemyAttackFlag = 0;
    }
    // Takes parts off without any damage, so no limb wound is started and no hit points are lost.
    // What the next frame does about the missing parts is then the frame's own work.
    static void hide(V& v, std::initializer_list<int32_t> slots) {
        for (const int32_t slot : slots) {
            v.showSlot(slot, false);
        }
    }

    // The bone constant is an index into vampireBones, which holds the bone's number in the loaded
    // model. Tables that walk many bones assert first that this number is not negative. Reading x
    // alone is enough here, since the tests treat the scale as one size.
    static float boneScale(V& v, const int32_t bone) { return v.motion.getBoneScale(v.vampireBones[bone])->x; }
    // Counts exact log entries, so the same sample logged with another number after the @ would
    // not be counted.
    int32_t limbSounds() const {
        return static_cast<int32_t>(std::count(sounds.played.begin(), sounds.played.end(), "vamp-limb.wav @ 3"));
    }

    // Logs the sounds of the whole test, not of one vampire. Tests that loop over a table and
    // count sounds clear the list at the start of each pass.
    CSoundCallLog sounds;
    int32_t savedLetterbox = 0;
    static inline std::string debugText;
};

// ---------------------------------------------------------------------------------------------
// The frame's order

TEST_F(VampireUpdateTest, APooledDeadVampireOnTheGroundDoesNothingMore) {
    // The second pass is the control: the same dead body on the ground, but with poolMe cleared,
    // must still run its state. Without it the first pass would also succeed if dead vampires
    // never ran a behaviour.
    for (const int32_t pooled : {1, 0}) {
        // Declared inside the loop so that a pass counts its own pools. The recorder is in place
        // for both frames, and the pooled pass ends with no pool at all, so the first frame makes
        // none and the single pool of the other pass comes from its second frame.
        GoreRecorder gore;
        V& v = vampire();
        ASSERT_TRUE(playState(v, 60));
        // A first frame brings it to the ground.
        v.poolMe = 1;
        // With poolMe set but the body not yet known to be on the ground, this frame still runs
        // its movement. Being pooled is not enough to stop the frame; the body must have landed
        // too.
        v.process(kFrame);
        ASSERT_EQ(v.deathState(), 2);
        ASSERT_NE(v.onGround, 0);
        v.poolMe = pooled;
        const float frame = v.motion.curFrameNumber;
        v.headLookOff = kUntouched;
        v.process(kFrame);
        if (pooled != 0) {
            EXPECT_EQ(v.headLookOff, kUntouched) << "no behaviour";
            EXPECT_FLOAT_EQ(v.motion.curFrameNumber, frame) << "no motion";
            EXPECT_TRUE(gore.pools.empty());
        } else {
            // The dead states' behaviour: busy, and the body settles into its pool.
            EXPECT_EQ(v.headLookOff, 1) << "the dead still run their state while not pooled";
            EXPECT_EQ(v.poolMe, 1);
            EXPECT_EQ(gore.pools.size(), 1u);
        }
    }
}

// Measures how far the walk gets in one short frame from frame 0, on a new vampire for each
// measurement. The ratio of two frame numbers is then the ratio of the two rates: speed 2 in a
// frenzy gives 2 x 1.5 = 3 times the plain advance.
TEST_F(VampireUpdateTest, TheMotionRunsAtTheSpeedAndHalfAsFastAgainInAFrenzy) {
    huntingOff();
    const auto advanceOf = [&](const float speed, const int32_t frenzied) {
        V& v = vampire();
        v.motion.setMotionByName("walk", 0.0f);
        v.speed = speed;
        v.frenzied = frenzied;
        // Ten seconds outlast the 0.01 second frame by far, so the frenzy cannot run out in the
        // middle of the measurement.
        v.frenzyTimer = 10.0f;
        v.process(0.01f);
        // Checked for all the speeds and for the frenzy as well: the turn rate depends on the
        // frame time alone.
        EXPECT_FLOAT_EQ(v.turnRate, kPi * 0.01f) << "half a turn a second";
        return v.motion.curFrameNumber;
    };
    const float plain = advanceOf(1.0f, 0);
    // If the plain walk did not advance, all the products below would be 0 and the comparisons
    // would pass without showing anything.
    ASSERT_GT(plain, 0.0f);
    const struct {
        float speed;
        int32_t frenzied;
        float factor;
    } cases[] = {{1.0f, 1, 1.5f}, {2.0f, 0, 2.0f}, {2.0f, 1, 3.0f}, {0.0f, 0, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(advanceOf(c.speed, c.frenzied), plain * c.factor, 1e-4f) << c.speed << " " << c.frenzied;
    }
}

TEST_F(VampireUpdateTest, TheBehaviourRunsWhenTheVampireHasAReasonOrIsDriven) {
    huntingOff();
    TestVictim& prey = this->prey<TestVictim>(CVector{32.0f, 0.0f, 20.0f});
    // The busy flag the behaviour leaves: cleared by the walk, set by the dying states, left
    // alone when no behaviour runs.
    const struct {
        const char* reason;
        // Gives the vampire this one reason to think and no other, so a row fails when its own
        // reason is no longer looked at.
        void (*give)(V&, TestVictim&);
        int32_t busy;
        int32_t aiInControl;
    } cases[] = {
        {"none", [](V&, TestVictim&) {}, kUntouched, 1},
        {"victim", [](V& v, TestVictim& p) { v.victimInfo.victim = &p; }, 0, 1},
        {"patrol pattern", [](V& v, TestVictim&) { std::snprintf(v.patrolNamePattern, 8, "WP*"); }, 0, 1},
        {"script victim", [](V& v, TestVictim& p) { v.scriptVictim = &p; }, 0, 1},
        {"hunting", [](V&, TestVictim&) { gGame->letterboxMode = 0; gGame->allowEnemyAttackFlag = 1; }, 0, 1},
        {"dying", [](V& v, TestVictim&) { ASSERT_TRUE(playState(v, 52)); }, 1, 1},
        {"player", [](V& v, TestVictim&) { v.playerIndex = 0; }, 0, 0},
    };
    for (const auto& c : cases) {
        // Repeated for each row because the "hunting" row turns hunting on, and the rows after it
        // would then run their behaviour for the wrong reason.
        huntingOff();
        V& v = vampire();
        v.motion.setMotionByName("walk", 0.0f);
        c.give(v, prey);
        // Like the busy flag, this starts at a value the frame does not write. It shows that
        // aiInControl is set even when no behaviour runs: 1 for a vampire without a player, 0 for
        // one driven by player 0.
        v.aiInControl = 7;
        v.headLookOff = kUntouched;
        v.process(kFrame);
        EXPECT_EQ(v.aiInControl, c.aiInControl) << c.reason;
        EXPECT_EQ(v.headLookOff, c.busy) << c.reason;
    }
}

TEST_F(VampireUpdateTest, ADeadVictimIsForgottenBeforeTheBehaviourRuns) {
    // Straight ahead and close: an attack goes on for as long as the vampire has the victim.
    TestVictim& prey = this->prey<TestVictim>(CVector{32.0f, 0.0f, 20.0f});
    V& v = vampire();
    v.victimInfo.victim = &prey;
    v.goal = kGoalAttack;
    // The victim dies after it has been chosen, so the stale pointer is still in victimInfo when
    // the frame starts. The frame must clear it before the behaviour reads it; otherwise the
    // attack would go on for another frame.
    prey.hitPoints = 0.0f;
    v.headLookOff = kUntouched;
    v.process(kFrame);
    EXPECT_EQ(v.victimInfo.victim, nullptr);
    // The goal below means something only if the behaviour ran, so this stops the test when it did
    // not.
    ASSERT_NE(v.headLookOff, kUntouched) << "hunting is on: the behaviour ran";
    EXPECT_EQ(v.goal, kGoalRelaxed) << "the behaviour saw no victim and called the attack off";
}

// Gone dormant since the last frame, the victim is not leapt at by this frame's launch event.
TEST_F(VampireUpdateTest, AVictimGoneDormantIsNotLeaptAt) {
    huntingOff();
    TestVictim& prey = this->prey<TestVictim>(CVector{32.0f, 4.0f, 24.0f});
    V& v = vampire();
    v.victimInfo.victim = &prey;
    // A point well short of the victim at z = 24. If the launch event still aimed at the victim,
    // the leap point would move away from 16 and the check would show it.
    v.leapPoint = CVector{32.0f, 0.0f, 16.0f};
    v.motion.setMotionByName("leap", 0.0f);
    prey.createStatus = CREATE_DORMANT;
    // A quarter of a second rather than the usual frame, so that the motion, started at its
    // beginning, passes its launch event within this one call.
    v.process(0.25f);
    EXPECT_EQ(v.victimInfo.victim, nullptr);
    EXPECT_FLOAT_EQ(v.leapPoint.z, 16.0f) << "the old leap point";
    prey.createStatus = CREATE_LIVE;
}

// Calls followScriptedWalk directly to pin its answer for each walk state: 1 asks for state 23, 2
// for state 31, and the other values tried for the stand, state 0. State 3 also reports the
// confusion, and state 4 gives up the destination; an unknown value such as 9 stands but keeps it.
TEST_F(VampireUpdateTest, AScriptedWalkAsksForTheWalkTheRunOrTheStand) {
    TestVictim& mark = prey<TestVictim>(CVector{32.0f, 0.0f, 50.0f});
    const struct {
        int32_t walkState;
        int32_t requested;
        bool confused;
        bool keepsTarget;
    } cases[] = {{1, 23, false, true}, {2, 31, false, true}, {3, 0, true, true},
                 {4, 0, false, false}, {0, 0, false, true},  {9, 0, false, true}};
    V& v = vampire();
    for (const auto& c : cases) {
        // The leap puts the vampire in none of the states asked for. A request is skipped when the
        // state is already playing, so without this a row could see no request at all.
        v.motion.setMotionByName("leap", 0.0f);
        v.motion.desiredState = -1;
        // Set again for each row because state 4 clears it.
        v.scriptWalkDest = &mark;
        v.scriptWalkState = c.walkState;
        debugText.clear();
        v.followScriptedWalk();
        EXPECT_EQ(v.motion.desiredState, c.requested) << c.walkState;
        EXPECT_EQ(debugText == "Vampire confused while walking to scriptDest!\n", c.confused) << debugText;
        EXPECT_EQ(v.scriptWalkDest == &mark, c.keepsTarget) << c.walkState;
    }
    // Already in the state asked for: no new request.
    ASSERT_TRUE(playState(v, 23));
    v.motion.desiredState = -1;
    v.scriptWalkState = 1;
    v.followScriptedWalk();
    EXPECT_EQ(v.motion.desiredState, -1);

    // Turning to face an actor to the side is a scripted walk: its answer, no behaviour of its own.
    TestVictim& side = prey<TestVictim>(CVector{60.0f, 0.0f, 10.0f});
    V& w = vampire();
    // Hunting is not switched off in this test, so the vampire would have a reason to think. The
    // untouched busy flag therefore shows that a scripted walk takes the place of the behaviour.
    w.turnToFace(&side);
    w.headLookOff = kUntouched;
    w.process(kFrame);
    EXPECT_EQ(w.headLookOff, kUntouched);
    EXPECT_EQ(w.scriptWalkState, 1);
    EXPECT_EQ(w.motion.desiredState, 23) << "turning walks";
}

// ---------------------------------------------------------------------------------------------
// Movement

TEST_F(VampireUpdateTest, LeapsFallFasterAndFlyAtTwiceTheLeapSpeed) {
    huntingOff();
    const float g = gGame->gravity;
    const struct {
        int32_t state;
        int32_t stance;
        float fall;
        float forward;
    } cases[] = {
        {0, 2, 1.0f, 5.0f},  {0, 3, 2.0f, 10.0f},  {43, 2, 2.0f, 10.0f},
        {44, 2, 2.0f, 10.0f}, {22, 2, 0.0f, 0.0f},
    };
    float x = 4.0f;
    for (const auto& c : cases) {
        x += 10.0f;
        // Starting at y = 20 leaves the vampire in the air for the whole frame, so the floor does
        // not cut the fall short.
        V& v = vampire("vamp.dfm", CVector{x, 20.0f, 10.0f});
        ASSERT_TRUE(playState(v, c.state));
        v.stance = c.stance;
        v.leapVector = CVector{0.0f, 0.0f, 5.0f};
        // Starts at rest so that the frame's fall comes from gravity alone. The speed is raised
        // before the move: at factor 2 it becomes 0.2 g downward, and 0.1 seconds at that speed is
        // a drop of 0.02 g.
        v.velocity = CVector{0.0f, 0.0f, 0.0f};
        v.process(0.1f);
        // The move's vertical speed is the fall of the frame, its forward speed the leap's.
        EXPECT_NEAR(v.position.y, 20.0f - g * 0.1f * c.fall * 0.1f, 2e-3f) << c.state << " stance " << c.stance;
        EXPECT_NEAR(v.position.z, 10.0f + c.forward * 0.1f, 2e-3f) << c.state << " stance " << c.stance;
    }
}

TEST_F(VampireUpdateTest, TheMovingFlagDropsTheRootMotion) {
    huntingOff();
    // The pass with the flag at 0 is the control: it proves that this walk has root motion to
    // drop.
    for (const uint8_t moving : {uint8_t{0}, uint8_t{1}}) {
        V& v = vampire();
        v.motion.setMotionByName("walk", 0.0f);
        v.movingFlag = moving;
        for (int32_t i = 0; i < 5; ++i) {
            v.process(kFrame);
        }
        if (moving != 0) {
            EXPECT_NEAR(v.position.z, 10.0f, 1e-4f);
        } else {
            EXPECT_GT(v.position.z, 10.05f) << "the walk's stride carries it";
        }
    }
}

// Knock-back moves the vampire as it moves other creatures; a split's push only decays.
TEST_F(VampireUpdateTest, KnockBackMovesAndDecaysWhileASplitPushOnlyDecays) {
    huntingOff();
    V& v = vampire();
    v.pushVelocity = CVector{0.0f, 0.0f, 10.0f};
    // The two components show that the push is cut off for each axis by itself. Both lose a tenth
    // in this frame: 20 becomes 18 and stays, while 1.05 becomes 0.945, which is below 1, and is
    // set to 0.
    v.splitPush = CVector{20.0f, 0.0f, 1.05f};
    v.process(0.1f);
    EXPECT_FLOAT_EQ(v.pushVelocity.z, 9.0f);
    // The push decays before it moves the body: the distance is 9 x 0.1 = 0.9, not 10 x 0.1 = 1.
    EXPECT_NEAR(v.position.z, 10.0f + 0.9f, 1e-3f);
    EXPECT_NEAR(v.position.x, 32.0f, 1e-4f) << "the split push moves nothing";
    EXPECT_FLOAT_EQ(v.splitPush.x, 18.0f);
    EXPECT_FLOAT_EQ(v.splitPush.z, 0.0f) << "below 1 it stops";
    // The split push's move for the frame is still worked out, 18 x 0.1 = 1.8, though the position
    // does not take it up.
    EXPECT_FLOAT_EQ(v.splitPushMove.x, 1.8f);
    // Just above the limit of 5, so the decay of a single frame takes it below and the whole push
    // ends at once.
    v.pushVelocity = CVector{5.2f, 0.0f, 0.0f};
    v.process(0.1f);
    EXPECT_FLOAT_EQ(v.pushVelocity.x, 0.0f) << "below 5 the knock-back stops";
}

// The walk is playing, so a bad time that got through would show as root motion along z or as a
// position that is not a number. All four bad values go through the same vampire, so damage done
// by one would also spoil the checks after it.
TEST_F(VampireUpdateTest, BadFrameTimesLeaveTheVampireWhereItWas) {
    huntingOff();
    V& v = vampire();
    v.motion.setMotionByName("walk", 0.0f);
    for (const float bad : {std::nanf(""), -1.0f, -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity()}) {
        v.process(bad);
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
        EXPECT_NEAR(v.position.z, 10.0f, 1e-4f) << bad;
    }
    // A huge but finite time is a valid frame. How far the vampire gets is left open; the position
    // and the motion's frame number must stay finite.
    v.process(1e6f);
    EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
    EXPECT_TRUE(std::isfinite(v.motion.curFrameNumber));
}

// ---------------------------------------------------------------------------------------------
// Wounds, stumps and death

TEST_F(VampireUpdateTest, TheBodyStateNamesTheWorstLoss) {
    const struct {
        int32_t hidden;
        int32_t limb;
        int32_t state;
    } cases[] = {
        {-1, -1, 0},
        {V::kPartHead, -1, 4},
        {V::kPartTorso1, -1, 5},
        {V::kPartTorso2, -1, 5},
        {V::kPartTorso3, -1, 5},
        {-1, V::kLimbRLeg, 2},
        {-1, V::kLimbLLeg, 2},
        {-1, V::kLimbRArm, 0},
        {V::kPartHead, V::kLimbRLeg, 4},
    };
    for (const auto& c : cases) {
        V& v = vampire();
        // A row with nothing to hide passes -1 here, which leaves the body whole: the first row
        // expects state 0.
        v.showSlot(c.hidden, false);
        // Unlike showSlot, the array must not be indexed with -1.
        if (c.limb >= 0) {
            v.limbWound[c.limb] = 0.5f;
        }
        EXPECT_EQ(v.workOutBodyState(), c.state) << c.hidden << " " << c.limb;
    }
}

TEST_F(VampireUpdateTest, AHeadlessVampireDiesTheFrameAfterItsLossUnlessItsStateDefersDeath) {
    huntingOff();
    // A death starts the death timer of 10 seconds; the frame counts it down before the mortal test.
    V& v = vampire();
    hide(v, {V::kPartHead});
    // The frame runs the mortal test first and works out the body state after it. The first frame
    // therefore only records the loss as state 4, and the second acts on it.
    v.process(kFrame);
    EXPECT_EQ(v.bodyState, 4);
    EXPECT_FLOAT_EQ(v.deathTimer, 0.0f) << "the mortal test reads last frame's body";
    EXPECT_GT(v.hitPoints, 0.0f);
    v.process(kFrame);
    EXPECT_FLOAT_EQ(v.hitPoints, 0.0f);
    // The timer still holds its full 10 seconds because the countdown comes before the mortal test
    // that starts it. If the order were changed, 9.95 would be left.
    EXPECT_FLOAT_EQ(v.deathTimer, 10.0f) << "it died this frame";
    EXPECT_EQ(v.motion.desiredState, 52) << "a death without a source falls as from a blow ahead";

    // The states that hold death off while alive (the fed-on and harpoon answers).
    for (const int32_t state : {94, 99, 101, 108}) {
        V& w = vampire();
        ASSERT_TRUE(playState(w, state));
        // Makes sure that the state played counts as alive; otherwise no new death would be
        // expected anyway and the row would prove nothing.
        ASSERT_EQ(w.deathState(), 0);
        hide(w, {V::kPartTorso2});
        w.process(kFrame);
        w.process(kFrame);
        // The hit points go to 0 as in any mortal wound, but the death itself waits: the timer is
        // not started and the state stays a living one.
        EXPECT_FLOAT_EQ(w.hitPoints, 0.0f) << state;
        EXPECT_FLOAT_EQ(w.deathTimer, 0.0f) << state;
        EXPECT_EQ(w.deathState(), 0) << state;
    }

    // The boss keeps its hit points and regrows.
    V& boss = vampire("hedrox.dfm");
    hide(boss, {V::kPartHead});
    boss.process(kFrame);
    boss.process(kFrame);
    EXPECT_FLOAT_EQ(boss.hitPoints, 800.0f);
    EXPECT_FLOAT_EQ(boss.deathTimer, 0.0f);

    // Out of hit points and alive: death; already dying: no second one.
    V& spent = vampire();
    // Below 0 on purpose: the death also brings the hit points back to exactly 0.
    spent.hitPoints = -3.0f;
    spent.process(kFrame);
    EXPECT_FLOAT_EQ(spent.hitPoints, 0.0f);
    EXPECT_FLOAT_EQ(spent.deathTimer, 10.0f);
    V& dying = vampire();
    ASSERT_TRUE(playState(dying, 53));
    dying.hitPoints = 0.0f;
    // A value other than 10, so that a second death would show as a timer set back to 10. The one
    // under way merely loses its frame: 3 - 0.05 = 2.95.
    dying.deathTimer = 3.0f;
    dying.process(kFrame);
    EXPECT_FLOAT_EQ(dying.deathTimer, 3.0f - kFrame) << "the death under way goes on";
    EXPECT_NE(dying.motion.desiredState, 52);
}

TEST_F(VampireUpdateTest, StumpsBleedWhileTheVampireIsNotDead) {
    huntingOff();
    DropRecorder gore;
    V& v = vampire();
    // Head and jaw are both gone, but the neck makes one spray. Of the arm's three lost parts only
    // the upper one still has the body to hang from, so one stump drips and not three.
    hide(v, {V::kPartHead, V::kPartJaw, V::kPartLArm, V::kPartL4Arm, V::kPartLHand});
    v.process(kFrame);
    ASSERT_EQ(gore.sprayList.size(), 1u) << "the neck sprays";
    EXPECT_NEAR(gore.sprayList[0].at.y, 5.4f, 0.5f) << "at the head bone";
    ASSERT_EQ(gore.drops.size(), 1u) << "only the shoulder's stump drips: the forearm hangs from a lost part";
    EXPECT_LT(gore.drops[0].x, 32.0f) << "on the left";

    DropRecorder deadGore;
    V& dead = vampire();
    // The same kind of loss on a vampire in a dead state. Both a neck and an arm stump are there
    // to bleed, so the empty lists come from the state and not from a lack of wounds.
    ASSERT_TRUE(playState(dead, 61));
    hide(dead, {V::kPartHead, V::kPartRArm});
    dead.process(kFrame);
    EXPECT_TRUE(deadGore.sprayList.empty());
    EXPECT_TRUE(deadGore.drops.empty());
}

TEST_F(VampireUpdateTest, ABossInWaterSplashesAndDrowns) {
    huntingOff();
    gPortalSet.waterPresent = 1;
    // Three units above the floor on which both vampires stand, so they are equally in the water
    // and the model alone makes the difference.
    gPortalSet.setWaterLevel(3.0f, 0.0f);
    SplashRecorder fire;
    V& boss = vampire("hedrox.dfm");
    V& other = vampire("vamp.dfm", CVector{20.0f, 0.0f, 10.0f});
    // Two frames, so that what the first one finds out about the water can be acted on by the
    // second.
    for (int32_t i = 0; i < 2; ++i) {
        boss.process(kFrame);
        other.process(kFrame);
    }
    EXPECT_FLOAT_EQ(boss.hitPoints, 0.0f) << "drowned with its hit points full";
    // A lower bound instead of exactly 10, so the test does not depend on which of the two frames
    // started the death.
    EXPECT_GT(boss.deathTimer, 9.0f) << "its death started";
    EXPECT_EQ(boss.motion.desiredState, 52);
    ASSERT_FALSE(fire.sizes.empty());
    EXPECT_FLOAT_EQ(fire.sizes[0], 3.0f);
    EXPECT_NEAR(fire.splashes[0].x, 32.0f - 0.4f, 0.3f) << "at the left foot";
    EXPECT_FLOAT_EQ(other.hitPoints, 800.0f) << "the vampire in the water lives on";
    EXPECT_FLOAT_EQ(other.deathTimer, 0.0f);
}

TEST_F(VampireUpdateTest, AmbientLinesAreAskedForWhileTheHeadIsOn) {
    huntingOff();
    // The sample files must exist before the table that lists them is loaded. The tear-down clears
    // the table again for the tests that follow.
    ASSERT_TRUE(writePlayableSamples(folder, {"vampire-ambient-a-01", "vampire-oambient-a-01"}));
    loadSampleTable("samplelist.txt");
    const struct {
        const char* model;
        bool headless;
        const char* line;
    } cases[] = {{"vamp.dfm", false, "vampire-ambient-a-01"},
                 {"hedrox.dfm", false, "vampire-oambient-a-01"},
                 {"vampette.dfm", true, nullptr}};
    for (const auto& c : cases) {
        // The slots are shared by all vampires, so a line spoken in the row before could otherwise
        // keep this vampire silent.
        resetAmbientSpeechSlots();
        sounds.played.clear();
        V& v = vampire(c.model);
        // The camera is put on the vampire itself, so distance cannot be the reason for a missing
        // line.
        gCameraViews[0].position[0] = v.position.x;
        gCameraViews[0].position[1] = v.position.y;
        gCameraViews[0].position[2] = v.position.z;
        if (c.headless) {
            // One frame is too few to die of this loss, since the mortal test reads the body of
            // the frame before. The silence comes from the missing head, not from death.
            hide(v, {V::kPartHead});
        }
        v.process(kFrame);
        int32_t lines = 0;
        for (const std::string& s : sounds.played) {
            // The dash in the prefix keeps other sounds out of the count: "vamp-limb.wav", for
            // example, does not match.
            lines += s.rfind("vampire-", 0) == 0 ? 1 : 0;
            if (c.line != nullptr && s.rfind("vampire-", 0) == 0) {
                EXPECT_EQ(s.rfind(c.line, 0), 0u) << s;
            }
        }
        EXPECT_EQ(lines, c.line != nullptr ? 1 : 0) << c.model;
    }
}

// The right hand reaches through the wall at z = 30 when the vampire faces -x beside it.
TEST_F(VampireUpdateTest, ADyingVampiresHandsAreKeptOutOfTheWall) {
    huntingOff();
    const struct {
        int32_t state;
        int32_t lost;
        bool pushed;
    } cases[] = {{52, -1, true}, {0, -1, false}, {52, V::kPartRHand, false}};
    float x = 18.0f;
    for (const auto& c : cases) {
        x += 8.0f;
        V& v = vampire("vamp.dfm", CVector{x, 0.0f, 29.0f});
        // A quarter turn to face -x brings the right side round to +z. The body, at z = 29, stays
        // 1 unit short of the wall while the arm reaches past it.
        v.setPositionAndOrientation(v.position, CVector{0.0f, -kPi / 2.0f, 0.0f});
        ASSERT_TRUE(playState(v, c.state));
        v.showSlot(c.lost, false);
        v.process(kFrame);
        if (c.pushed) {
            EXPECT_LT(v.position.z, 28.5f) << c.state;
        } else {
            EXPECT_NEAR(v.position.z, 29.0f, 1e-3f) << c.state;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Regrowth

// Each limb's chain scales the bones of its own parts from the shoulder or hip outward by the
// wound left: an arm grows in four stages (its fingers together), a leg in three; a part at no
// size is hidden.
TEST_F(VampireUpdateTest, TheFourLimbChainsRegrowTheirOwnPartsWithTheirSound) {
    huntingOff();
    struct SGrown {
        int32_t part;
        int32_t bone;
        float scale;
    };
    const struct {
        int32_t limb;
        // What is left after the frame.
        float left;
        // The finger parts and finger bones are numbered differently: part 1 goes with bone 2,
        // part 4 with bone 0 and part 5 with bone 1. Pairing them by equal numbers would scale the
        // wrong fingers.
        std::vector<SGrown> grown;
    } limbs[] = {
        {V::kLimbRArm,
         2.5f,
         {{V::kPartRArm, V::kBoneRUpperArm, 1.0f},
          {V::kPartR4Arm, V::kBoneRForearm, 0.5f},
          {V::kPartRHand, V::kBoneRHand, 0.0f},
          {V::kPartRFinger1, V::kBoneRFinger2, 0.0f},
          {V::kPartRFinger2, V::kBoneRFinger3, 0.0f},
          {V::kPartRFinger3, V::kBoneRFinger4, 0.0f},
          {V::kPartRFinger4, V::kBoneRFinger0, 0.0f},
          {V::kPartRFinger5, V::kBoneRFinger1, 0.0f}}},
        {V::kLimbLArm,
         0.5f,
         {{V::kPartLArm, V::kBoneLUpperArm, 1.0f},
          {V::kPartL4Arm, V::kBoneLForearm, 1.0f},
          {V::kPartLHand, V::kBoneLHand, 1.0f},
          {V::kPartLFinger1, V::kBoneLFinger2, 0.5f},
          {V::kPartLFinger2, V::kBoneLFinger3, 0.5f},
          {V::kPartLFinger3, V::kBoneLFinger4, 0.5f},
          {V::kPartLFinger4, V::kBoneLFinger0, 0.5f},
          {V::kPartLFinger5, V::kBoneLFinger1, 0.5f}}},
        {V::kLimbRLeg,
         1.5f,
         {{V::kPartRThigh, V::kBoneRThigh, 1.0f},
          {V::kPartRShin, V::kBoneRCalf, 0.5f},
          {V::kPartRFoot, V::kBoneRHorseLink, 0.0f}}},
        {V::kLimbLLeg,
         0.5f,
         {{V::kPartLThigh, V::kBoneLThigh, 1.0f},
          {V::kPartLShin, V::kBoneLCalf, 1.0f},
          {V::kPartLFoot, V::kBoneLHorseLink, 0.5f}}},
    };
    V& v = vampire();
    for (const auto& l : limbs) {
        // One frame is added because the chain counts the wound down before it sets the scales;
        // after the call exactly the amount in the table is left.
        v.limbWound[l.limb] = l.left + kFrame;
    }
    v.process(kFrame);
    for (const auto& l : limbs) {
        EXPECT_NEAR(v.limbWound[l.limb], l.left, 1e-5f) << "each chain counts its own limb's wound down: " << l.limb;
        for (const SGrown& g : l.grown) {
            ASSERT_GE(v.vampireBones[g.bone], 0) << g.bone;
            EXPECT_NEAR(boneScale(v, g.bone), g.scale, 1e-4f) << "limb " << l.limb << " part " << g.part;
            EXPECT_EQ(v.hasPart(g.part), g.scale > 0.0f) << "limb " << l.limb << " part " << g.part;
        }
    }
    // Four limbs grow in this frame, yet the sound starts once: the limbs share one handle, and
    // while that sound plays no chain starts another.
    EXPECT_EQ(limbSounds(), 1);
    EXPECT_EQ(v.limbSound, sounds.lastHandle);
    v.process(kFrame);
    EXPECT_EQ(limbSounds(), 1) << "not again while it plays";

    // Neither dying nor dead vampires regrow.
    const float left = v.limbWound[V::kLimbRArm];
    ASSERT_TRUE(playState(v, 53));
    v.process(kFrame);
    EXPECT_FLOAT_EQ(v.limbWound[V::kLimbRArm], left);
}

// A limb part cut off with no wound started (another limb of a blast, a harpoon blow) would be
// shown again at once by its run-out chain: it takes the wound of its loss instead, and grows back
// as that wound runs out.
TEST_F(VampireUpdateTest, ALimbLostWithoutAWoundGrowsBackFromItsLoss) {
    huntingOff();
    const struct {
        std::vector<int32_t> lost;
        int32_t limb;
        float wound;
    } cases[] = {
        {{V::kPartRFinger3}, V::kLimbRArm, 1.0f},
        {{V::kPartRHand, V::kPartRFinger1, V::kPartRFinger2}, V::kLimbRArm, 2.0f},
        {{V::kPartL4Arm, V::kPartLHand}, V::kLimbLArm, 3.0f},
        {{V::kPartLArm, V::kPartL4Arm}, V::kLimbLArm, 4.0f},
        {{V::kPartRFoot}, V::kLimbRLeg, 1.0f},
        {{V::kPartLShin, V::kPartLFoot}, V::kLimbLLeg, 2.0f},
        {{V::kPartLThigh, V::kPartLShin}, V::kLimbLLeg, 3.0f},
    };
    for (const auto& c : cases) {
        sounds.played.clear();
        V& v = vampire();
        for (const int32_t slot : c.lost) {
            v.showSlot(slot, false);
        }
        v.process(kFrame);
        // The wound is set and counted down in the same frame, so one frame is already missing
        // from it.
        EXPECT_NEAR(v.limbWound[c.limb], c.wound - kFrame, 1e-5f) << c.lost.front();
        EXPECT_EQ(limbSounds(), 1) << "the limb grows: " << c.lost.front();
        // The limit of 200 frames is 10 seconds, far more than the longest wound of 4 seconds. It
        // ends the loop if the wound stops running down, and the check after it then fails.
        for (int32_t i = 0; i < 200 && v.limbWound[c.limb] > 0.0f; ++i) {
            v.process(kFrame);
        }
        EXPECT_FLOAT_EQ(v.limbWound[c.limb], 0.0f) << c.lost.front();
        for (const int32_t slot : c.lost) {
            EXPECT_TRUE(v.hasPart(slot)) << "grown back: " << slot;
        }
    }
}

// A blade cuts one part of a limb off: the part grows back from nothing over the first second of
// its wound, the parts nearer the body keep their full size, and once grown it has its full size.
class VampireLimbRegrowthTest : public VampireUpdateTest {
protected:
    // The dismemberment setting makes the single blade hit of the test cut its part off. Severed
    // parts are kept outside the vampire, so they are cleared before and after a test.
    void SetUp() override {
        VampireUpdateTest::SetUp();
        resetBodyParts();
        savedAlwaysSever = gGame->gratuitousDismemberment;
        gGame->gratuitousDismemberment = 1;
    }
    void TearDown() override {
        gGame->gratuitousDismemberment = savedAlwaysSever;
        resetBodyParts();
        VampireUpdateTest::TearDown();
    }
    int32_t savedAlwaysSever = 0;
};

// Goes through takeDamage instead of hiding the slot, so the cut itself must start the right
// wound. For a hand the wound is 2: after one frame 4 - 1.95 = 2.05 stages are grown, which leaves
// the upper arm and forearm whole and the hand, the third stage, at 0.05.
TEST_F(VampireLimbRegrowthTest, ACutLimbPartGrowsBackFromNothingToItsFullSize) {
    huntingOff();
    struct SPart {
        int32_t slot;
        int32_t bone;
    };
    const struct {
        SPart cut;
        int32_t limb;
        float wound;
        std::vector<SPart> nearer;
    } cases[] = {
        {{V::kPartRArm, V::kBoneRUpperArm}, V::kLimbRArm, 4.0f, {}},
        {{V::kPartL4Arm, V::kBoneLForearm}, V::kLimbLArm, 3.0f, {{V::kPartLArm, V::kBoneLUpperArm}}},
        {{V::kPartRHand, V::kBoneRHand},
         V::kLimbRArm,
         2.0f,
         {{V::kPartRArm, V::kBoneRUpperArm}, {V::kPartR4Arm, V::kBoneRForearm}}},
        {{V::kPartLFinger3, V::kBoneLFinger4},
         V::kLimbLArm,
         1.0f,
         {{V::kPartLArm, V::kBoneLUpperArm}, {V::kPartL4Arm, V::kBoneLForearm}, {V::kPartLHand, V::kBoneLHand}}},
        {{V::kPartRThigh, V::kBoneRThigh}, V::kLimbRLeg, 3.0f, {}},
        {{V::kPartLFoot, V::kBoneLHorseLink},
         V::kLimbLLeg,
         1.0f,
         {{V::kPartLThigh, V::kBoneLThigh}, {V::kPartLShin, V::kBoneLCalf}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(V::kPartNames[c.cut.slot]);
        V& v = vampire();
        v.motion.setMotion(0, 0.0f);
        SDamageInfo hit;
        hit.damageType = kDamageBlade;
        hit.amount = 10.0f;
        // The damage names a part of the loaded model, not a slot, so the slot has to be
        // translated through partIndex.
        hit.hitPart = v.partIndex[c.cut.slot];
        hit.direction = CVector{0.0f, 0.0f, 5.0f};
        v.takeDamage(hit);
        ASSERT_FALSE(v.hasPart(c.cut.slot));
        ASSERT_FLOAT_EQ(v.limbWound[c.limb], c.wound);

        // Called after the first frame, halfway and at the end, because the parts nearer the body
        // must not shrink at any point while the cut one grows.
        const auto nearerWhole = [&] {
            for (const SPart& p : c.nearer) {
                EXPECT_TRUE(v.hasPart(p.slot)) << V::kPartNames[p.slot];
                EXPECT_FLOAT_EQ(boneScale(v, p.bone), 1.0f) << V::kPartNames[p.slot];
            }
        };
        v.process(kFrame);
        EXPECT_NEAR(boneScale(v, c.cut.bone), kFrame, 1e-4f) << "not back at full size the next frame";
        nearerWhole();
        // Starts at 1 because one frame has already run; ten frames of 0.05 make the half second.
        for (int32_t i = 1; i < 10; ++i) {
            v.process(kFrame);
        }
        EXPECT_NEAR(boneScale(v, c.cut.bone), 0.5f, 1e-4f) << "half grown after half a second";
        EXPECT_TRUE(v.hasPart(c.cut.slot));
        nearerWhole();
        for (int32_t i = 0; i < 200 && v.limbWound[c.limb] > 0.0f; ++i) {
            v.process(kFrame);
        }
        // One frame more after the wound has run out: the finished limb must keep its full size
        // once its chain has nothing left to count.
        v.process(kFrame);
        EXPECT_FLOAT_EQ(v.limbWound[c.limb], 0.0f);
        EXPECT_TRUE(v.hasPart(c.cut.slot));
        EXPECT_FLOAT_EQ(boneScale(v, c.cut.bone), 1.0f) << "grown back to its full size";
        nearerWhole();
    }
}

// Each row leaves one of the listed parts on a boss without a waist and names the neighbour that
// must grow from it. Left with its head alone, for instance, the boss grows the neck first. As all
// the other listed parts are hidden, the rows fix the pairs but not which part wins when several
// are present.
TEST_F(VampireUpdateTest, ABossWithoutItsWaistGrowsItsNeighbourOfTheFirstPresentPart) {
    huntingOff();
    const struct {
        int32_t present;
        int32_t grown;
        int32_t bone;
    } rows[] = {
        {V::kPartTorso3, V::kPartWaist, V::kBonePelvis}, {V::kPartLThigh, V::kPartWaist, V::kBonePelvis},
        {V::kPartRThigh, V::kPartWaist, V::kBonePelvis}, {V::kPartTorso2, V::kPartTorso3, V::kBoneSpine},
        {V::kPartLShin, V::kPartLThigh, V::kBoneLThigh}, {V::kPartRShin, V::kPartRThigh, V::kBoneRThigh},
        {V::kPartTorso1, V::kPartTorso2, V::kBoneSpine1}, {V::kPartLArm, V::kPartTorso1, V::kBoneSpine2},
        {V::kPartRArm, V::kPartTorso1, V::kBoneSpine2},   {V::kPartNeck, V::kPartTorso1, V::kBoneSpine2},
        {V::kPartHead, V::kPartNeck, V::kBoneNeck},       {V::kPartL4Arm, V::kPartLArm, V::kBoneLUpperArm},
        {V::kPartR4Arm, V::kPartRArm, V::kBoneRUpperArm},
    };
    for (const auto& row : rows) {
        sounds.played.clear();
        // The log goes on numbering its handles when the list is cleared, so the handle expected
        // for this row is taken from the last one given out before it.
        const int32_t handleBefore = sounds.lastHandle;
        V& boss = vampire("hedrox.dfm");
        hide(boss, {V::kPartWaist, V::kPartTail});
        for (const auto& other : rows) {
            if (other.present != row.present) {
                boss.showSlot(other.present, false);
            }
        }
        boss.process(kFrame);
        // One part grows at a time, from nothing at one part a second.
        EXPECT_EQ(boss.regrowingPart, row.grown) << row.present;
        EXPECT_NEAR(boss.regrowProgress, kFrame, 1e-6f) << row.present;
        EXPECT_TRUE(boss.hasPart(row.grown)) << row.present;
        ASSERT_GE(boss.vampireBones[row.bone], 0) << row.bone;
        EXPECT_NEAR(boneScale(boss, row.bone), kFrame, 1e-6f) << row.present;
        // The tail has no turn of its own here: it comes back together with the waist and stays
        // off while any other part grows.
        EXPECT_EQ(boss.hasPart(V::kPartTail), row.grown == V::kPartWaist) << row.present;
        for (int32_t limb = 0; limb < V::kLimbCount; ++limb) {
            // In most rows arms or legs are missing as well, and without the core's precedence
            // they would take the wound of their loss in this very frame.
            EXPECT_FLOAT_EQ(boss.limbWound[limb], 0.0f) << "no limb grows meanwhile: " << row.present;
        }
        ASSERT_FALSE(sounds.played.empty());
        EXPECT_EQ(sounds.played[0], "vamp-limb.wav @ 3");
        EXPECT_EQ(boss.regrowSoundHandle, handleBefore + 1) << "the first sound of the frame";
    }

    // Nothing to grow from: the limbs' turn, the arm lost at the shoulder first of all.
    V& bare = vampire("hedrox.dfm");
    // Hands, feet and jaw are still on, since the table does not list them as present parts. They
    // give the core nothing to grow from.
    hide(bare, {V::kPartWaist});
    for (const auto& row : rows) {
        bare.showSlot(row.present, false);
    }
    bare.process(kFrame);
    EXPECT_EQ(bare.regrowingPart, -1);
    EXPECT_FALSE(bare.hasPart(V::kPartWaist));
    // The limbs fall back on the wound of their loss: 4 for an arm gone from the shoulder, 3 for a
    // leg gone from the hip, each less the frame just run.
    EXPECT_NEAR(bare.limbWound[V::kLimbRArm], 4.0f - kFrame, 1e-5f);
    EXPECT_NEAR(bare.limbWound[V::kLimbLLeg], 3.0f - kFrame, 1e-5f);
}

// A frame long enough to grow a whole part still leaves the part shown.
TEST_F(VampireUpdateTest, APartGrownWithinOneFrameIsShown) {
    huntingOff();
    V& boss = vampire("hedrox.dfm");
    hide(boss, {V::kPartJaw});
    // One and a half seconds for a part that needs one. The growth starts and finishes in the same
    // call, so the part must be left shown although its growth is already over and its progress
    // back at 0.
    boss.process(1.5f);
    EXPECT_EQ(boss.regrowingPart, -1) << "grown";
    EXPECT_FLOAT_EQ(boss.regrowProgress, 0.0f);
    EXPECT_TRUE(boss.hasPart(V::kPartJaw));
}

// Cut in half with its legs left, the boss regrows its waist from a thigh, then the torso one
// part a second from the bottom up with the breasts, then neck, head and jaw; the limb wounds are
// set from what is lost when the waist is whole. Each part grows to its full second: neither a
// finished part's flag nor a body whole again cuts the next part's growth short.
TEST_F(VampireUpdateTest, ABossCutInHalfRegrowsItsCoreOnePartASecondFromTheWaistUp) {
    huntingOff();
    V& boss = vampire("hedrox.dfm");
    // The thighs and shins stay on, so the waist has something to grow from. The right foot is
    // taken off to give one leg a wound and leave the other without.
    hide(boss, {V::kPartWaist, V::kPartTail, V::kPartTorso1, V::kPartTorso2, V::kPartTorso3, V::kPartRTit1,
                V::kPartLTit1, V::kPartRTit2, V::kPartLTit2, V::kPartRTit3, V::kPartLTit3, V::kPartNeck,
                V::kPartHead, V::kPartJaw, V::kPartRArm, V::kPartR4Arm, V::kPartRHand, V::kPartLArm,
                V::kPartL4Arm, V::kPartLHand, V::kPartRFoot});
    // Relies on the ten finger slots being numbered one after the other, from the right hand's
    // first to the left hand's last.
    for (int32_t slot = V::kPartRFinger1; slot <= V::kPartLFinger5; ++slot) {
        boss.showSlot(slot, false);
    }
    // A part is done on the frame the growth moves on from it.
    std::vector<int32_t> completed;
    std::vector<float> doneAt;
    float woundsAtWaist[V::kLimbCount] = {};
    int32_t frames = 0;
    // Thirteen parts at one a second need about 260 frames; the limit of 400 ends the loop if the
    // growth gets stuck, and the comparison of the order then fails.
    for (; frames < 400 && completed.size() < 13; ++frames) {
        // Read before the frame, because the part that finishes is replaced by its successor
        // within process and could not be named afterwards.
        const int32_t growing = boss.regrowingPart;
        boss.process(kFrame);
        if (growing >= 0 && boss.regrowingPart != growing) {
            completed.push_back(growing);
            // One is added because the frame numbered frames has already been run at this point.
            doneAt.push_back(static_cast<float>(frames + 1) * kFrame);
            if (growing == V::kPartWaist) {
                // Copied on the very frame the waist is done. The later frames compare with this
                // copy, so a limb that began to grow before the core was whole would be noticed.
                std::copy(std::begin(boss.limbWound), std::end(boss.limbWound), std::begin(woundsAtWaist));
            }
        }
        // Skipped on the frame the jaw is done, since from then on the limbs are free to grow and
        // their wounds may change.
        if (completed.size() < 13) {
            const bool waistDone = !completed.empty();
            for (int32_t limb = 0; limb < V::kLimbCount; ++limb) {
                EXPECT_FLOAT_EQ(boss.limbWound[limb], waistDone ? woundsAtWaist[limb] : 0.0f)
                    << "limbs wait for the core: frame " << frames;
            }
        }
    }
    const std::vector<int32_t> order = {V::kPartWaist, V::kPartTorso3, V::kPartRTit3, V::kPartLTit3,
                                        V::kPartTorso2, V::kPartRTit2, V::kPartLTit2, V::kPartTorso1,
                                        V::kPartRTit1, V::kPartLTit1, V::kPartNeck, V::kPartHead, V::kPartJaw};
    ASSERT_EQ(completed, order);
    for (size_t i = 0; i < doneAt.size(); ++i) {
        // The time from one finished part to the next, the first counted from the start. The
        // tolerance of 2.5 frames, 0.125 seconds, allows for a change of part that costs a frame,
        // but not for a part that is skipped or cut short.
        const float took = doneAt[i] - (i == 0 ? 0.0f : doneAt[i - 1]);
        EXPECT_NEAR(took, 1.0f, 2.5f * kFrame) << "part " << order[i];
    }
    // Both arms went from the shoulder and take 4. The right leg lost just its foot and takes 1,
    // and the left leg is whole and takes none.
    EXPECT_FLOAT_EQ(woundsAtWaist[V::kLimbRArm], 4.0f);
    EXPECT_FLOAT_EQ(woundsAtWaist[V::kLimbLArm], 4.0f);
    EXPECT_FLOAT_EQ(woundsAtWaist[V::kLimbRLeg], 1.0f);
    EXPECT_FLOAT_EQ(woundsAtWaist[V::kLimbLLeg], 0.0f);
    for (const int32_t slot : order) {
        EXPECT_TRUE(boss.hasPart(slot)) << slot;
    }
    // Whole again: the regrowth sound stops and the limbs grow.
    boss.process(kFrame);
    EXPECT_LT(boss.limbWound[V::kLimbRArm], woundsAtWaist[V::kLimbRArm]);
    EXPECT_EQ(boss.regrowSoundHandle, 0);
}

}  // namespace
