// The vampire's frame: what it calls of its behaviour, death and regrowth, and when; gravity,
// leaps, knock-back and root motion; mortal wounds, stumps and the body state; the boss's
// regrowth of its core body and every vampire's regrowth of its limbs.
#include "VampireFixture.h"
#include "PlayableSamples.h"
#include "TestSounds.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/actors/damage.h"
#include "core/anim/motion.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "platform/ui.h"
#include "sound/sndmain.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using V = CVampire;

// Twenty of these frames make one second, so a part growing at rate 1 needs about twenty process
// calls to become whole.
constexpr float kFrame = 0.05f;

// Records the calls into the other areas; death, the core test and the regrowth steps answer as
// the vampire's own operations are meant to.
class ProcessCallLog : public CVampireProcessCalls {
public:
    // The victim is copied out at the moment of the call. A test can then tell whether the vampire
    // had dropped its target before the behaviour ran, not just by the end of the frame.
    struct SStateCall {
        int32_t state;
        float dt;
        CCharacter* victim;
    };
    struct SGrowCall {
        int32_t part;
        int32_t bone;
        float rate;
        float dt;
    };
    // Holds the timer as it was on entry, before the chain counts it down, so tests can compare it
    // with the full wound.
    struct SChainCall {
        float timer;
        std::array<int32_t, 8> parts;
        std::array<int32_t, 8> bones;
    };

    // Installs the log as the global hook that the vampire's frame calls through; the destructor
    // sets the hook to null. Two logs must not live at once, since the second would replace the
    // first and whichever ended first would clear the hook for both.
    ProcessCallLog() { gVampireProcessCalls = this; }
    ~ProcessCallLog() override { gVampireProcessCalls = nullptr; }
    // A copy would not install itself, yet its destructor would still clear the global hook and
    // cut off the original log.
    ProcessCallLog(const ProcessCallLog&) = delete;
    ProcessCallLog& operator=(const ProcessCallLog&) = delete;

    void handleMotionState(CVampire& v, const int32_t state, const float dt) override {
        states.push_back({state, dt, v.victimInfo.victim});
    }
    // The damage record does not say who died, so the vampire goes into a parallel list at the
    // same index. Hit points drop to zero but the motion state stays as it was, so a test that
    // needs a dying vampire puts it in such a state with playState.
    void die(CVampire& v, SDamageInfo& hit) override {
        deaths.push_back(hit);
        dead.push_back(&v);
        v.hitPoints = 0.0f;
    }
    // Eight core slots decide this. Arms, legs, fingers and breasts do not count, so a vampire
    // without an arm still has a whole body here.
    bool isBodyWhole(const CVampire& v) override {
        for (const int32_t slot : {V::kPartHead, V::kPartJaw, V::kPartNeck, V::kPartTorso1, V::kPartTorso2,
                                   V::kPartTorso3, V::kPartWaist, V::kPartTail}) {
            if (!v.hasPart(slot)) {
                return false;
            }
        }
        return true;
    }
    // One part from nothing to full at the rate per second.
    bool regrowPart(CVampire& v, const int32_t part, const int32_t bone, const float rate, const float dt) override {
        grows.push_back({part, bone, rate, dt});
        v.regrowingPart = part;
        v.regrowProgress += rate * dt;
        // A zero or negative step cannot take the progress below nothing.
        if (v.regrowProgress <= 0.0f) {
            v.regrowProgress = 0.0f;
        }
        // Finishing clears the part and the progress, so the next part starts from zero, and
        // raises regrowDone. This branch returns without showing the slot, so a part that was
        // still hidden is left for the caller to show.
        if (v.regrowProgress >= 1.0f) {
            v.regrowingPart = -1;
            v.regrowProgress = 0.0f;
            v.regrowDone = 1;
            completed.push_back(part);
            return true;
        }
        v.showSlot(part, true);
        return false;
    }
    // The parts stay as they are while the timer runs; all are shown when it has run out.
    bool regrowLimbChain(CVampire& v, float& timer, const float dt, const int32_t parts[8],
                         const int32_t bones[8]) override {
        SChainCall call{timer, {}, {}};
        for (int32_t i = 0; i < 8; ++i) {
            call.parts[i] = parts[i];
            call.bones[i] = bones[i];
        }
        chains.push_back(call);
        timer -= dt;
        if (timer > 0.0f) {
            return true;
        }
        timer = 0.0f;
        // Leg chains fill their last five entries with -1, so showSlot is also called with -1 here
        // and has to accept it.
        for (int32_t i = 0; i < 8; ++i) {
            v.showSlot(parts[i], true);
        }
        return false;
    }

    std::vector<SStateCall> states;
    std::vector<SDamageInfo> deaths;
    std::vector<CVampire*> dead;
    std::vector<SGrowCall> grows;
    std::vector<int32_t> completed;
    std::vector<SChainCall> chains;
};

// Blood drops counted besides the sprays and streams.
class DropRecorder : public GoreRecorder {
public:
    // The direction and the count are ignored; where a drop starts is enough to tell which stump
    // it came from.
    void spawnBloodParticle(const CVector& at, const CVector*, int32_t) override { drops.push_back(at); }
    std::vector<CVector> drops;
};

// Position and strength go into two lists that grow together, so the same index in both describes
// one splash.
class SplashRecorder : public DebrisRecorder {
public:
    void createSplash(const CVector& at, const float strength) override {
        splashes.push_back(at);
        sizes.push_back(strength);
    }
    std::vector<CVector> splashes;
    std::vector<float> sizes;
};

class VampireUpdateTest : public VampireTest {
protected:
    // The base set-up goes first. The letterbox mode is saved here because huntingOff overwrites
    // it in the shared game object, and a later test would otherwise inherit the change.
    void SetUp() override {
        VampireTest::SetUp();
        savedLetterbox = gGame->letterboxMode;
        debugText.clear();
        // The lambda captures nothing, so it cannot reach the fixture object; that is why the text
        // it collects is a static member, emptied here for each test.
        plat::ui::setDebugSink([](const char* const text) { debugText += text; });
    }
    // Undoes what a test may have changed in global state, then lets the base class finish. The
    // sink goes first, so that text printed during the rest of the tear-down is not collected.
    void TearDown() override {
        plat::ui::setDebugSink(nullptr);
        gGame->letterboxMode = savedLetterbox;
        gPortalSet.waterPresent = 0;
        // Puts the water level far below the floor at height 0, besides clearing the flag that
        // says water is present.
        gPortalSet.setWaterLevel(-999.9f, 0.0f);
        clearSampleTables();
        VampireTest::TearDown();
    }
    // With hunting off, an idle vampire has no reason of its own to think.
    static void huntingOff() { gGame->letterboxMode = 1; }
    // Hides the slots without starting a limb wound, so a test sees how the frame itself reacts to
    // a loss.
    static void hide(V& v, std::initializer_list<int32_t> slots) {
        for (const int32_t slot : slots) {
            v.showSlot(slot, false);
        }
    }

    // As a member, the log is installed when the fixture is constructed, before SetUp runs, and is
    // removed after TearDown.
    ProcessCallLog calls;
    CSoundCallLog sounds;
    int32_t savedLetterbox = 0;
    static inline std::string debugText;
};

// ---------------------------------------------------------------------------------------------
// The frame's order

TEST_F(VampireUpdateTest, APooledDeadVampireOnTheGroundDoesNothingMore) {
    // The first frame brings the vampire to death state 2. What counts is the second frame, which
    // starts in that state: with poolMe set it must stop early, with poolMe clear it must still
    // run the behaviour for state 60.
    for (const int32_t pooled : {1, 0}) {
        V& v = vampire();
        ASSERT_TRUE(playState(v, 60));
        v.poolMe = pooled;
        v.process(kFrame);
        ASSERT_EQ(v.deathState(), 2);
        const float frame = v.motion.curFrameNumber;
        // Drops the calls of the first frame, which was not yet stopped early, so that the count
        // below belongs to the second one.
        calls.states.clear();
        v.process(kFrame);
        if (pooled != 0) {
            EXPECT_TRUE(calls.states.empty()) << "no behaviour";
            EXPECT_FLOAT_EQ(v.motion.curFrameNumber, frame) << "no motion";
        } else {
            ASSERT_EQ(calls.states.size(), 1u) << "the dead still run their state while not pooled";
            EXPECT_EQ(calls.states[0].state, 60);
        }
    }
}

TEST_F(VampireUpdateTest, TheMotionRunsAtTheSpeedAndHalfAsFastAgainInAFrenzy) {
    huntingOff();
    // Each call uses a fresh vampire whose walk starts at frame 0, so the frame number afterwards
    // is the distance advanced. The frenzy timer is set to 10 seconds so that the frenzy cannot
    // run out during the step of 0.01.
    const auto advanceOf = [&](const float speed, const int32_t frenzied) {
        V& v = vampire();
        v.motion.setMotionByName("walk", 0.0f);
        v.speed = speed;
        v.frenzied = frenzied;
        v.frenzyTimer = 10.0f;
        v.process(0.01f);
        // Checked for each speed and for the frenzy alike: the turn rate follows the frame time
        // alone and is not scaled with the motion.
        EXPECT_FLOAT_EQ(v.turnRate, kPi * 0.01f) << "half a turn a second";
        return v.motion.curFrameNumber;
    };
    const float plain = advanceOf(1.0f, 0);
    ASSERT_GT(plain, 0.0f);
    // The factors multiply: speed 2 in a frenzy gives 2 x 1.5 = 3 times the plain advance, while
    // speed 0 holds the motion still.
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
    // The this-> is needed because the new local variable already hides the fixture's prey
    // function inside its own initialiser.
    TestVictim& prey = this->prey<TestVictim>(CVector{32.0f, 0.0f, 20.0f});
    // Each row gives an otherwise idle vampire one reason to act. The hunting row turns the
    // letterbox mode back off, and the player row is the one where the vampire is driven from
    // outside, so aiInControl must come out as 0.
    const struct {
        const char* reason;
        void (*give)(V&, TestVictim&);
        bool runs;
        int32_t aiInControl;
    } cases[] = {
        {"none", [](V&, TestVictim&) {}, false, 1},
        {"victim", [](V& v, TestVictim& p) { v.victimInfo.victim = &p; }, true, 1},
        {"patrol pattern", [](V& v, TestVictim&) { std::snprintf(v.patrolNamePattern, 8, "WP*"); }, true, 1},
        {"script victim", [](V& v, TestVictim& p) { v.scriptVictim = &p; }, true, 1},
        {"hunting", [](V&, TestVictim&) { gGame->letterboxMode = 0; }, true, 1},
        {"dying", [](V& v, TestVictim&) { ASSERT_TRUE(playState(v, 52)); }, true, 1},
        {"player", [](V& v, TestVictim&) { v.playerIndex = 0; }, true, 0},
    };
    for (const auto& c : cases) {
        // Repeated inside the loop because the hunting row switches hunting on, which would give
        // the rows after it a second reason.
        huntingOff();
        V& v = vampire();
        v.motion.setMotionByName("walk", 0.0f);
        c.give(v, prey);
        // 7 is neither of the expected answers, so a frame that left the field untouched would
        // fail, even in the row where no behaviour runs.
        v.aiInControl = 7;
        calls.states.clear();
        v.process(kFrame);
        EXPECT_EQ(v.aiInControl, c.aiInControl) << c.reason;
        ASSERT_EQ(calls.states.size(), c.runs ? 1u : 0u) << c.reason;
        if (c.runs) {
            EXPECT_EQ(calls.states[0].state, v.currentState()) << "the state before the advance: " << c.reason;
            EXPECT_FLOAT_EQ(calls.states[0].dt, kFrame);
        }
    }
}

// Hunting is left on here, so the behaviour still runs after the victim is gone. The log's own
// copy of the victim then proves the order: the target was cleared before the call, not after it.
TEST_F(VampireUpdateTest, ADeadVictimIsForgottenBeforeTheBehaviourRuns) {
    TestVictim& prey = this->prey<TestVictim>(CVector{32.0f, 0.0f, 20.0f});
    V& v = vampire();
    v.victimInfo.victim = &prey;
    prey.hitPoints = 0.0f;
    v.process(kFrame);
    EXPECT_EQ(v.victimInfo.victim, nullptr);
    ASSERT_EQ(calls.states.size(), 1u) << "hunting is on";
    EXPECT_EQ(calls.states[0].victim, nullptr);
}

// Gone dormant since the last frame, the victim is not leapt at by this frame's launch event.
TEST_F(VampireUpdateTest, AVictimGoneDormantIsNotLeaptAt) {
    huntingOff();
    TestVictim& prey = this->prey<TestVictim>(CVector{32.0f, 4.0f, 24.0f});
    V& v = vampire();
    v.victimInfo.victim = &prey;
    // Set to a known point short of the prey at z 24. If the launch event still aimed at the
    // dormant prey, this value would be replaced.
    v.leapPoint = CVector{32.0f, 0.0f, 16.0f};
    v.motion.setMotionByName("leap", 0.0f);
    prey.createStatus = CREATE_DORMANT;
    // A quarter of a second in one step, long enough for the leap's launch event to fall within
    // this frame.
    v.process(0.25f);
    EXPECT_EQ(v.victimInfo.victim, nullptr);
    EXPECT_FLOAT_EQ(v.leapPoint.z, 16.0f) << "the old leap point";
    prey.createStatus = CREATE_LIVE;
}

TEST_F(VampireUpdateTest, AScriptedWalkAsksForTheRunTheWalkOrTheStand) {
    TestVictim& mark = prey<TestVictim>(CVector{32.0f, 0.0f, 50.0f});
    // Walk state 1 asks for motion state 31, 2 asks for 23, and the other values fall back to the
    // stand, state 0. Value 3 also prints the confusion message, and 4 is the one that lets go of
    // the destination. The unknown value 9 behaves like 0 and keeps its target.
    const struct {
        int32_t walkState;
        int32_t requested;
        bool confused;
        bool keepsTarget;
    } cases[] = {{1, 31, false, true}, {2, 23, false, true}, {3, 0, true, true},
                 {4, 0, false, false}, {0, 0, false, true},  {9, 0, false, true}};
    V& v = vampire();
    for (const auto& c : cases) {
        // Every row starts from the leap, which is none of the requested states. Starting in the
        // requested state would produce no request, as the check after the loop shows.
        v.motion.setMotionByName("leap", 0.0f);
        // -1 stands for no request, so a 0 read back afterwards is a real request for the stand.
        v.motion.desiredState = -1;
        v.scriptWalkDest = &mark;
        v.scriptWalkState = c.walkState;
        debugText.clear();
        v.followScriptedWalk();
        EXPECT_EQ(v.motion.desiredState, c.requested) << c.walkState;
        EXPECT_EQ(debugText == "Vampire confused while walking to scriptDest!\n", c.confused) << debugText;
        EXPECT_EQ(v.scriptWalkDest == &mark, c.keepsTarget) << c.walkState;
    }
    // Already in the state asked for: no new request.
    ASSERT_TRUE(playState(v, 31));
    v.motion.desiredState = -1;
    v.scriptWalkState = 1;
    v.followScriptedWalk();
    EXPECT_EQ(v.motion.desiredState, -1);

    // Turning to face an actor to the side is a scripted walk: its answer, no behaviour of its own.
    TestVictim& side = prey<TestVictim>(CVector{60.0f, 0.0f, 10.0f});
    // The vampire stands at x 32, z 10 and the actor at x 60 on the same z, a quarter turn to the
    // side. That is enough for turnToFace to start walk state 1, and process then follows the
    // scripted walk instead of calling the behaviour.
    V& w = vampire();
    w.turnToFace(&side);
    w.process(kFrame);
    EXPECT_TRUE(calls.states.empty());
    EXPECT_EQ(w.scriptWalkState, 1);
    EXPECT_EQ(w.motion.desiredState, 31);
}

// ---------------------------------------------------------------------------------------------
// Movement

TEST_F(VampireUpdateTest, LeapsFallFasterAndFlyAtTwiceTheLeapSpeed) {
    // Keeps an idle vampire from starting a behaviour of its own, so gravity and the leap vector
    // alone decide the move.
    huntingOff();
    const float g = gGame->gravity;
    // Stance 3 and states 43 and 44 double both the fall and the forward speed. State 22 takes
    // neither, so the vampire hangs where it is.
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
        // The vampires of earlier rows are still in the world, so each new one is set 10 further
        // along x to stay out of their way. Height 20 leaves room to fall without reaching the
        // floor.
        x += 10.0f;
        V& v = vampire("vamp.dfm", CVector{x, 20.0f, 10.0f});
        ASSERT_TRUE(playState(v, c.state));
        v.stance = c.stance;
        v.leapVector = CVector{0.0f, 0.0f, 5.0f};
        v.velocity = CVector{0.0f, 0.0f, 0.0f};
        v.process(0.1f);
        // The move's vertical speed is the fall of the frame, its forward speed the leap's.
        EXPECT_NEAR(v.position.y, 20.0f - g * 0.1f * c.fall * 0.1f, 2e-3f) << c.state << " stance " << c.stance;
        EXPECT_NEAR(v.position.z, 10.0f + c.forward * 0.1f, 2e-3f) << c.state << " stance " << c.stance;
    }
}

TEST_F(VampireUpdateTest, TheMovingFlagDropsTheRootMotion) {
    huntingOff();
    for (const uint8_t moving : {uint8_t{0}, uint8_t{1}}) {
        V& v = vampire();
        v.motion.setMotionByName("walk", 0.0f);
        v.movingFlag = moving;
        // Five frames give the walk a quarter of a second, enough for its stride to pass the 0.05
        // threshold below.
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
    // The push loses a tenth in this step before it is applied: 10 becomes 9, and 9 x 0.1 moves
    // the vampire 0.9. Moving first would give 1.0 instead.
    v.pushVelocity = CVector{0.0f, 0.0f, 10.0f};
    // The two components test the cut-off separately: x goes from 20 to 18 and lives on, while z
    // goes from 1.05 to 0.945, falls below 1 and becomes zero.
    v.splitPush = CVector{20.0f, 0.0f, 1.05f};
    v.process(0.1f);
    EXPECT_FLOAT_EQ(v.pushVelocity.z, 9.0f);
    EXPECT_NEAR(v.position.z, 10.0f + 0.9f, 1e-3f);
    EXPECT_NEAR(v.position.x, 32.0f, 1e-4f) << "the split push moves nothing";
    EXPECT_FLOAT_EQ(v.splitPush.x, 18.0f);
    EXPECT_FLOAT_EQ(v.splitPush.z, 0.0f) << "below 1 it stops";
    // The move for the frame is still worked out from the decayed push, 18 x 0.1, although the
    // position does not take it.
    EXPECT_FLOAT_EQ(v.splitPushMove.x, 1.8f);
    // After the loss of a tenth 5.2 becomes 4.68, just under the limit of 5, so the push ends in
    // this one frame.
    v.pushVelocity = CVector{5.2f, 0.0f, 0.0f};
    v.process(0.1f);
    EXPECT_FLOAT_EQ(v.pushVelocity.x, 0.0f) << "below 5 the knock-back stops";
}

TEST_F(VampireUpdateTest, BadFrameTimesLeaveTheVampireWhereItWas) {
    huntingOff();
    V& v = vampire();
    v.motion.setMotionByName("walk", 0.0f);
    // The same vampire takes the bad times one after another, so a NaN that got into its position
    // would stay there and fail the following checks too.
    for (const float bad : {std::nanf(""), -1.0f, -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity()}) {
        v.process(bad);
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
        EXPECT_NEAR(v.position.z, 10.0f, 1e-4f) << bad;
    }
    // A huge but finite time is allowed to move the vampire, so just the finiteness of its
    // position and motion is required, not its place.
    v.process(1e6f);
    EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
    EXPECT_TRUE(std::isfinite(v.motion.curFrameNumber));
}

// ---------------------------------------------------------------------------------------------
// Wounds, stumps and death

TEST_F(VampireUpdateTest, TheBodyStateNamesTheWorstLoss) {
    // A lost head gives 4, a lost torso part 5 and a wounded leg 2, while an arm wound changes
    // nothing. In the last row head and leg are both affected and the head decides.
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
        // Rows without a lost part pass -1, which must hide nothing.
        v.showSlot(c.hidden, false);
        if (c.limb >= 0) {
            // The leg's slots stay visible here: a running wound timer alone is enough for body
            // state 2.
            v.limbWound[c.limb] = 0.5f;
        }
        EXPECT_EQ(v.workOutBodyState(), c.state) << c.hidden << " " << c.limb;
    }
}

TEST_F(VampireUpdateTest, AHeadlessVampireDiesTheFrameAfterItsLossUnlessItsStateDefersDeath) {
    huntingOff();
    V& v = vampire();
    // Hit points are still positive, so the body state is the one thing that can kill this
    // vampire. The first frame stores 4 in bodyState and the second frame acts on it, which is why
    // process is called twice.
    hide(v, {V::kPartHead});
    v.process(kFrame);
    EXPECT_EQ(v.bodyState, 4);
    EXPECT_TRUE(calls.deaths.empty()) << "the mortal test reads last frame's body";
    EXPECT_GT(v.hitPoints, 0.0f);
    v.process(kFrame);
    ASSERT_EQ(calls.deaths.size(), 1u);
    EXPECT_EQ(calls.deaths[0].damageType, 100);
    EXPECT_EQ(calls.deaths[0].source, nullptr);

    // In these states the loss takes the hit points to zero without a call to die. The zero must
    // come from process itself, since the log sets it just when die is called.
    for (const int32_t state : {57, 94, 99, 101, 108}) {
        calls.deaths.clear();
        V& w = vampire();
        ASSERT_TRUE(playState(w, state));
        hide(w, {V::kPartTorso2});
        w.process(kFrame);
        w.process(kFrame);
        EXPECT_FLOAT_EQ(w.hitPoints, 0.0f) << state;
        EXPECT_TRUE(calls.deaths.empty()) << state;
    }

    // The boss keeps its hit points and regrows.
    calls.deaths.clear();
    V& boss = vampire("hedrox.dfm");
    hide(boss, {V::kPartHead});
    boss.process(kFrame);
    boss.process(kFrame);
    EXPECT_FLOAT_EQ(boss.hitPoints, 800.0f);
    EXPECT_TRUE(calls.deaths.empty());

    // Out of hit points and alive: death; already dying: none.
    V& spent = vampire();
    // Hit points are read directly and not through the stored body state, so one frame is enough
    // here.
    spent.hitPoints = -3.0f;
    spent.process(kFrame);
    EXPECT_EQ(calls.deaths.size(), 1u);
    V& dying = vampire();
    ASSERT_TRUE(playState(dying, 52));
    dying.hitPoints = 0.0f;
    dying.process(kFrame);
    // The list was not cleared since the previous vampire, so a count still at 1 means that the
    // dying one added nothing.
    EXPECT_EQ(calls.deaths.size(), 1u);
}

TEST_F(VampireUpdateTest, StumpsBleedWhileTheVampireIsNotDead) {
    huntingOff();
    DropRecorder gore;
    V& v = vampire();
    // Head and left arm are both lost, but with the arm gone down to the hand just the uppermost
    // cut has a present part above it. One drop is therefore expected from three lost arm parts.
    hide(v, {V::kPartHead, V::kPartJaw, V::kPartLArm, V::kPartL4Arm, V::kPartLHand});
    v.process(kFrame);
    ASSERT_EQ(gore.sprayList.size(), 1u) << "the neck sprays";
    EXPECT_NEAR(gore.sprayList[0].at.y, 5.4f, 0.5f) << "at the head bone";
    ASSERT_EQ(gore.drops.size(), 1u) << "only the shoulder's stump drips: the forearm hangs from a lost part";
    // The vampire stands at x 32, so a smaller x is its left side.
    EXPECT_LT(gore.drops[0].x, 32.0f) << "on the left";

    DropRecorder deadGore;
    V& dead = vampire();
    ASSERT_TRUE(playState(dead, 61));
    // The same kind of losses would bleed on a living vampire, so the empty lists come from the
    // dead state 61 and not from a lack of stumps.
    hide(dead, {V::kPartHead, V::kPartRArm});
    dead.process(kFrame);
    EXPECT_TRUE(deadGore.sprayList.empty());
    EXPECT_TRUE(deadGore.drops.empty());
}

TEST_F(VampireUpdateTest, ABossInWaterSplashesAndDrowns) {
    huntingOff();
    gPortalSet.waterPresent = 1;
    // The surface is 3 above the floor, so both vampires, standing at height 0, have their feet
    // under water.
    gPortalSet.setWaterLevel(3.0f, 0.0f);
    SplashRecorder fire;
    V& boss = vampire("hedrox.dfm");
    // An ordinary vampire in the same water is the control: it goes through the same frames but
    // must not appear among the dead.
    V& other = vampire("vamp.dfm", CVector{20.0f, 0.0f, 10.0f});
    for (int32_t i = 0; i < 2; ++i) {
        boss.process(kFrame);
        other.process(kFrame);
    }
    ASSERT_FALSE(calls.deaths.empty());
    EXPECT_EQ(calls.deaths[0].damageType, 112);
    EXPECT_EQ(calls.deaths[0].source, nullptr);
    ASSERT_FALSE(fire.sizes.empty());
    EXPECT_FLOAT_EQ(fire.sizes[0], 3.0f);
    // The left foot is taken to be about 0.4 to the side of the vampire's x of 32, with 0.3
    // allowed for the pose.
    EXPECT_NEAR(fire.splashes[0].x, 32.0f - 0.4f, 0.3f) << "at the left foot";
    for (CVampire* const dead : calls.dead) {
        EXPECT_EQ(dead, &boss) << "the vampire in the water lives on";
    }
}

TEST_F(VampireUpdateTest, AmbientLinesAreAskedForWhileTheHeadIsOn) {
    huntingOff();
    // The samples must exist in the folder before the table that lists them is loaded.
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
        // Slots and recorded sounds are emptied for each model, so a line spoken by the vampire of
        // the previous row can neither be counted nor hold a slot.
        resetAmbientSpeechSlots();
        sounds.played.clear();
        V& v = vampire(c.model);
        // Places the first camera view on the vampire itself, so that distance cannot be what
        // keeps a line from being heard.
        gCameraViews[0].position[0] = v.position.x;
        gCameraViews[0].position[1] = v.position.y;
        gCameraViews[0].position[2] = v.position.z;
        if (c.headless) {
            hide(v, {V::kPartHead});
        }
        v.process(kFrame);
        int32_t lines = 0;
        for (const std::string& s : sounds.played) {
            // rfind with position 0 tests for a prefix, since recorded names may carry more text
            // after the sample name. The regrowth sound starts with vamp- and not vampire-, so it
            // is not counted as speech.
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
    // The second row shows that a living vampire is left where it is, the third that a lost hand
    // no longer pushes a dying one.
    const struct {
        int32_t state;
        int32_t lost;
        bool pushed;
    } cases[] = {{52, -1, true}, {0, -1, false}, {52, V::kPartRHand, false}};
    float x = 18.0f;
    for (const auto& c : cases) {
        x += 8.0f;
        V& v = vampire("vamp.dfm", CVector{x, 0.0f, 29.0f});
        // Faces the vampire along -x, which brings its right hand towards the wall 1 unit away.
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

TEST_F(VampireUpdateTest, TheFourLimbChainsRegrowInOrderWithTheirSound) {
    huntingOff();
    V& v = vampire();
    v.limbWound[V::kLimbRArm] = 1.0f;
    v.limbWound[V::kLimbRLeg] = 0.5f;
    v.process(kFrame);
    ASSERT_EQ(calls.chains.size(), 4u);
    // An arm fills all eight entries, from the upper arm down to the fifth finger. A leg has three
    // parts and pads the rest with -1.
    const std::array<int32_t, 8> parts[4] = {
        {V::kPartRArm, V::kPartR4Arm, V::kPartRHand, V::kPartRFinger1, V::kPartRFinger2, V::kPartRFinger3,
         V::kPartRFinger4, V::kPartRFinger5},
        {V::kPartLArm, V::kPartL4Arm, V::kPartLHand, V::kPartLFinger1, V::kPartLFinger2, V::kPartLFinger3,
         V::kPartLFinger4, V::kPartLFinger5},
        {V::kPartRThigh, V::kPartRShin, V::kPartRFoot, -1, -1, -1, -1, -1},
        {V::kPartLThigh, V::kPartLShin, V::kPartLFoot, -1, -1, -1, -1, -1},
    };
    // Entries pair up by index with the parts above. The finger numbers do not match: parts 1 to 5
    // hang on bones 2, 3, 4, 0 and 1, so sorting either list would grow fingers on the wrong
    // bones.
    const std::array<int32_t, 8> bones[4] = {
        {V::kBoneRUpperArm, V::kBoneRForearm, V::kBoneRHand, V::kBoneRFinger2, V::kBoneRFinger3, V::kBoneRFinger4,
         V::kBoneRFinger0, V::kBoneRFinger1},
        {V::kBoneLUpperArm, V::kBoneLForearm, V::kBoneLHand, V::kBoneLFinger2, V::kBoneLFinger3, V::kBoneLFinger4,
         V::kBoneLFinger0, V::kBoneLFinger1},
        {V::kBoneRThigh, V::kBoneRCalf, V::kBoneRHorseLink, -1, -1, -1, -1, -1},
        {V::kBoneLThigh, V::kBoneLCalf, V::kBoneLHorseLink, -1, -1, -1, -1, -1},
    };
    // Limbs with a zero timer are passed on as well, so four calls are expected although two limbs
    // are wounded.
    const float timers[4] = {1.0f, 0.0f, 0.5f, 0.0f};
    for (int32_t limb = 0; limb < 4; ++limb) {
        EXPECT_EQ(calls.chains[limb].parts, parts[limb]) << limb;
        EXPECT_EQ(calls.chains[limb].bones, bones[limb]) << limb;
        EXPECT_FLOAT_EQ(calls.chains[limb].timer, timers[limb]) << limb;
    }
    EXPECT_FLOAT_EQ(v.limbWound[V::kLimbRArm], 1.0f - kFrame) << "the chain counts the caller's timer down";
    const auto limbSounds = [&] {
        int32_t n = 0;
        for (const std::string& s : sounds.played) {
            n += s == "vamp-limb.wav @ 3" ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(limbSounds(), 1);
    EXPECT_EQ(v.limbSound, sounds.lastHandle);
    // The wounds are still running in this second frame, so the sound would start again if the
    // handle of the one already playing were not checked.
    v.process(kFrame);
    EXPECT_EQ(limbSounds(), 1) << "not again while it plays";

    // Neither dying nor dead vampires regrow.
    calls.chains.clear();
    ASSERT_TRUE(playState(v, 53));
    v.process(kFrame);
    EXPECT_TRUE(calls.chains.empty());
}

// A limb part cut off with no wound started (another limb of a blast, a harpoon blow) would be
// shown again at once by its run-out chain: it takes the wound of its loss instead.
TEST_F(VampireUpdateTest, ALimbLostWithoutAWoundGrowsBackFromItsLoss) {
    huntingOff();
    // The wound counts the steps from the end of the limb up to the highest lost part: finger 1,
    // hand 2, forearm 3, upper arm 4, and for a leg foot 1, shin 2, thigh 3. Losing hand and
    // fingers together gives 2, not the sum.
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
        calls.chains.clear();
        V& v = vampire();
        for (const int32_t slot : c.lost) {
            v.showSlot(slot, false);
        }
        v.process(kFrame);
        ASSERT_EQ(calls.chains.size(), 4u);
        EXPECT_FLOAT_EQ(calls.chains[c.limb].timer, c.wound) << c.lost.front();
        // Each row lists its highest lost part first. With a timer left at zero, the chain would
        // have shown that part again within this very frame.
        EXPECT_FALSE(v.hasPart(c.lost.front())) << "still gone while the limb regrows";
    }
}

TEST_F(VampireUpdateTest, ABossWithoutItsWaistGrowsItsNeighbourOfTheFirstPresentPart) {
    huntingOff();
    // Each row names the one part left to grow from, the part expected to grow next to it and the
    // bone it grows on. With just torso 2 left, for example, torso 3 grows on the spine bone.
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
        calls.grows.clear();
        calls.chains.clear();
        sounds.played.clear();
        V& boss = vampire("hedrox.dfm");
        hide(boss, {V::kPartWaist, V::kPartTail});
        for (const auto& other : rows) {
            // Hides the present part of the other rows, so that a single starting point remains
            // and the choice cannot fall on another.
            if (other.present != row.present) {
                boss.showSlot(other.present, false);
            }
        }
        boss.process(kFrame);
        ASSERT_EQ(calls.grows.size(), 1u) << row.present;
        EXPECT_EQ(calls.grows[0].part, row.grown) << row.present;
        EXPECT_EQ(calls.grows[0].bone, row.bone) << row.present;
        EXPECT_FLOAT_EQ(calls.grows[0].rate, 1.0f);
        EXPECT_FLOAT_EQ(calls.grows[0].dt, kFrame);
        // The tail belongs to the waist: it comes back in the rows that grow the waist and stays
        // hidden in the others.
        EXPECT_EQ(boss.hasPart(V::kPartTail), row.grown == V::kPartWaist) << row.present;
        EXPECT_TRUE(calls.chains.empty()) << "no limb grows meanwhile";
        ASSERT_FALSE(sounds.played.empty());
        EXPECT_EQ(sounds.played[0], "vamp-limb.wav @ 3");
        EXPECT_EQ(boss.regrowSoundHandle, sounds.lastHandle);
    }

    // Nothing to grow from: the limbs' turn.
    calls.grows.clear();
    calls.chains.clear();
    // With none of the starting parts left the core cannot grow, and the frame must go on to the
    // four limb chains instead of waiting for ever.
    V& bare = vampire("hedrox.dfm");
    hide(bare, {V::kPartWaist});
    for (const auto& row : rows) {
        bare.showSlot(row.present, false);
    }
    bare.process(kFrame);
    EXPECT_TRUE(calls.grows.empty());
    EXPECT_EQ(calls.chains.size(), 4u);
}

// A frame long enough to grow a whole part still leaves the part shown.
TEST_F(VampireUpdateTest, APartGrownWithinOneFrameIsShown) {
    huntingOff();
    V& boss = vampire("hedrox.dfm");
    hide(boss, {V::kPartJaw});
    // 1.5 seconds at rate 1 passes the full amount in the first call. The log's regrowPart then
    // returns true without showing the slot, so process has to show the jaw itself.
    boss.process(1.5f);
    ASSERT_EQ(calls.completed, std::vector<int32_t>{V::kPartJaw});
    EXPECT_TRUE(boss.hasPart(V::kPartJaw));
}

// Cut in half with its legs left, the boss regrows its waist from a thigh, then the torso one
// part a second from the bottom up with the breasts, then neck, head and jaw; the limb wounds are
// set from what is lost when the waist is whole. Each part grows to its full second: neither a
// finished part's flag nor a body whole again cuts the next part's growth short.
TEST_F(VampireUpdateTest, ABossCutInHalfRegrowsItsCoreOnePartASecondFromTheWaistUp) {
    huntingOff();
    V& boss = vampire("hedrox.dfm");
    hide(boss, {V::kPartWaist, V::kPartTail, V::kPartTorso1, V::kPartTorso2, V::kPartTorso3, V::kPartRTit1,
                V::kPartLTit1, V::kPartRTit2, V::kPartLTit2, V::kPartRTit3, V::kPartLTit3, V::kPartNeck,
                V::kPartHead, V::kPartJaw, V::kPartRArm, V::kPartR4Arm, V::kPartRHand, V::kPartLArm,
                V::kPartL4Arm, V::kPartLHand, V::kPartRFoot});
    // Counts through the finger slots of both hands, which relies on their numbers following one
    // another without a gap.
    for (int32_t slot = V::kPartRFinger1; slot <= V::kPartLFinger5; ++slot) {
        boss.showSlot(slot, false);
    }
    std::vector<float> doneAt;
    size_t seen = 0;
    // Filled in the frame that finishes the waist. Later values would not do, since the wounds
    // count down once the limb chains run.
    float woundsAtWaist[V::kLimbCount] = {};
    int32_t frames = 0;
    // Thirteen parts of about twenty frames each need some 260 frames, so the limit of 400 ends
    // the loop if the growth gets stuck.
    for (; frames < 400 && calls.completed.size() < 13; ++frames) {
        boss.process(kFrame);
        // Takes in whatever was finished since the last frame, so two parts completed in one frame
        // would both get a time and show up below as growth that was too short.
        while (seen < calls.completed.size()) {
            doneAt.push_back(static_cast<float>(frames + 1) * kFrame);
            if (calls.completed[seen] == V::kPartWaist) {
                std::copy(std::begin(boss.limbWound), std::end(boss.limbWound), std::begin(woundsAtWaist));
            }
            ++seen;
        }
        // The frame that finishes the thirteenth part is left out, because the core may be whole
        // by then and the limbs free to start.
        if (calls.completed.size() < 13) {
            EXPECT_TRUE(calls.chains.empty()) << "limbs wait for the core";
        }
    }
    const std::vector<int32_t> order = {V::kPartWaist, V::kPartTorso3, V::kPartRTit3, V::kPartLTit3,
                                        V::kPartTorso2, V::kPartRTit2, V::kPartLTit2, V::kPartTorso1,
                                        V::kPartRTit1, V::kPartLTit1, V::kPartNeck, V::kPartHead, V::kPartJaw};
    ASSERT_EQ(calls.completed, order);
    for (size_t i = 0; i < doneAt.size(); ++i) {
        const float took = doneAt[i] - (i == 0 ? 0.0f : doneAt[i - 1]);
        // The slack of 2.5 frames, 0.125 seconds, covers rounding in the summed progress and the
        // change from one part to the next. A part cut short, or grown twice, falls well outside
        // it.
        EXPECT_NEAR(took, 1.0f, 2.5f * kFrame) << "part " << order[i];
    }
    // Both arms are gone from the upper arm down, which gives 4. The right leg lacks its foot,
    // which gives 1, and the left leg is whole and stays at 0.
    EXPECT_FLOAT_EQ(woundsAtWaist[V::kLimbRArm], 4.0f);
    EXPECT_FLOAT_EQ(woundsAtWaist[V::kLimbLArm], 4.0f);
    EXPECT_FLOAT_EQ(woundsAtWaist[V::kLimbRLeg], 1.0f);
    EXPECT_FLOAT_EQ(woundsAtWaist[V::kLimbLLeg], 0.0f);
    for (const int32_t slot : order) {
        EXPECT_TRUE(boss.hasPart(slot)) << slot;
    }
    // Whole again: the regrowth sound stops and the limbs grow.
    boss.process(kFrame);
    EXPECT_FALSE(calls.chains.empty());
    EXPECT_EQ(boss.regrowSoundHandle, 0);
}

}  // namespace
