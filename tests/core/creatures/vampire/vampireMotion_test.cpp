// The vampire's motion states from its controls: landings, turns, idles, attacks, staggers, falls.
#include "VampireFixture.h"
#include "TestSounds.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/anim/motion.h"
#include "core/creatures/vampire/vampire.h"
#include "core/game/game.h"
#include "core/props/barrier.h"
#include "support/random.h"
#include "support/angles.h"
#include "tools/creatures/vampirerig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using V = CVampire;

// The step given to most calls. The blow test passes 0.1 instead, to get a turn it can work out by
// hand.
constexpr float kFrame = 1.0f / 30.0f;
// Used for stick axes, for frame times and for an attack phase. NaN compares unequal to
// everything, itself included, so the tests that feed it check results with isfinite instead of an
// expected value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A vampire that may be carried.
class CarriedVampire : public CVampire {
public:
    // Answers from a plain pointer, so a test can choose the carrier without going through a real
    // pick-up.
    CBraskActor* getCarrier() const override { return carriedBy; }
    // Not owned. Null means free, which is also the state every new one starts in.
    CBraskActor* carriedBy = nullptr;
};

// The tests put a vampire into a state by hand, write its inputs, call controlsToMotion or
// handleMotionState directly and read the request left in motion.desiredState. The motion itself
// is not advanced between calls, so a state stays as entered until the next enter.
class VampireMotionTest : public VampireTest {
protected:
    void SetUp() override {
        VampireTest::SetUp();
        // The flag sits in the global game object and one row of the control table raises it, so
        // it is cleared on both sides of a test to keep it from reaching the next one.
        gGame->cinematicCameraFlag = 0;
    }
    void TearDown() override {
        gGame->cinematicCameraFlag = 0;
        VampireTest::TearDown();
    }

    // A vampire standing in the state's motion at the frame, nothing requested, a player at the
    // controls and the stick centred.
    V& standing(const int32_t state = 0, const char* const model = "vamp.dfm") {
        // Each call makes another vampire; a test that needs a fresh one with no leftovers calls
        // this again instead of enter.
        V& v = vampire(model);
        enter(v, state);
        v.aiInControl = 0;
        return v;
    }
    // Sets the state at once, then wipes the request to -1 so that whatever is read later came
    // from the call under test. Only the motion and the controls are reset: stance, timers,
    // victim, sound handles and aiInControl survive, and some tests depend on that, such as the
    // second lunge that finds the leap sound still playing.
    static void enter(V& v, const int32_t state, const float frame = 0.0f) {
        v.motion.setMotion(state, frame);
        v.motion.desiredState = -1;
        CCharacter::clearControls(v.controls);
    }
    // Builds the vampire by hand because the test needs the derived type. Name, model and position
    // are in place before setup runs, and the pose is updated after it; the blood pool test then
    // reads a bone position from this vampire. The fixture takes ownership through place.
    CarriedVampire& carried(const char* const model = "vamp.dfm") {
        auto v = std::make_unique<CarriedVampire>();
        std::snprintf(v->name, sizeof(v->name), "Vampire");
        v->motion.setModelName(model);
        v->setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
        v->setup();
        v->motion.updatePose();
        return place(std::move(v));
    }
    // Places a new victim and writes the victim record directly. The distance is stored as given
    // and not worked out from the position, so the two may differ: a caller that needs them to
    // agree must move the victim itself, as the control table test does.
    TestVictim& victimOf(V& v, const float distance, const CVector& at = {32.0f, 0.0f, 20.0f}) {
        TestVictim& her = prey<TestVictim>(at);
        v.victimInfo.victim = &her;
        v.victimInfo.sightState = 1;
        v.victimInfo.distance = distance;
        return her;
    }
};

// ---------------------------------------------------------------------------------------------
// Controls to a requested state

struct SControlCase {
    const char* name;
    // The state the vampire is in when the controls are read, not the one asked for.
    int32_t state;
    float forward;
    float strafe;
    float turn;
    // Bits of the buttons pressed: 0 claw, 1 drain, 2 lunge, 3 leap, 4 run, 5 eight-way.
    int32_t buttons;
    bool ai;
    // In the rows of this file 0 goes with the lying states, 2 with standing and walking, and 3
    // with the take-off, the flight, the dormant state and the drops.
    int32_t stance;
    // 0 with both legs, 2 with a leg lost.
    int32_t bodyState;
    // -1 no victim; else its distance.
    float victimDistance;
    // 1 for a victim that is seen, 2 for one only heard, 0 with none.
    int32_t sight;
    bool rightHand;
    bool leftHand;
    bool wallHit;
    bool cinematic;
    // The idle timers: both run out, or the ambient one still running.
    bool ambientRunning;
    // Any of these may be asked for; -1 for no request.
    std::set<int32_t> expected;
};

// Bit i presses controls.buttons[i]. The lunge row combines 4, 1 and 2 into 7, which presses
// buttons 0, 1 and 2 together and shows that the lunge wins over the claw and the drain.
constexpr int32_t kClaw = 1;
constexpr int32_t kDrain = 2;
constexpr int32_t kLunge = 4;
constexpr int32_t kLeap = 8;
constexpr int32_t kRun = 16;
constexpr int32_t kEightWay = 32;

// The columns follow SControlCase in order. Read "a far claw kicks" as: from state 0, stick
// centred, claw pressed, player in control, stance 2, both legs, victim seen at 6.5, both hands,
// no wall, no cinematic camera, timers running; it must ask for 89. At distance 6 the same button
// gives 88 or 90, so the change from near to far lies between 6 and 6.5. One vampire serves every
// row, so a new input needs a column that is written for each row.
const SControlCase kControlCases[] = {
    {"a lost leg lies down", 0, 1, 0, 0, kClaw, false, 2, 2, 3, 1, true, true, false, false, true, {75, 77}},
    {"the leap button takes off", 0, 0, 0, 0, kLeap, false, 2, 0, -1, 0, true, true, false, false, true, {41}},
    {"in flight the leap keeps flying", 42, 0, 0, 0, kLeap, true, 3, 0, -1, 0, true, true, false, false, true, {42}},
    {"a wall met in flight is struck", 42, 0, 0, 0, kLeap, true, 3, 0, -1, 0, true, true, true, false, true, {50}},
    {"a leap comes down", 0, 1, 0, 0, 0, false, 3, 0, -1, 0, true, true, false, false, true, {43, 44}},
    {"no landing before the take-off ends", 41, 0, 0, 0, 0, false, 3, 0, 20, 1, true, true, false, false, true, {0}},
    {"a landing plays on", 43, 1, 0, 0, 0, false, 2, 0, -1, 0, true, true, false, false, true, {43}},
    {"the other landing plays on", 44, 1, 0, 0, 0, false, 2, 0, -1, 0, true, true, false, false, true, {44}},
    {"a heard victim wakes the dormant", 22, 0, 0, 0, 0, true, 3, 0, 30, 2, true, true, false, false, true, {45}},
    {"a seen victim wakes the dormant", 22, 0, 0, 0, 0, true, 3, 0, 30, 1, true, true, false, false, true, {46, 47}},
    {"no victim keeps the dormant", 22, 1, 0, 0, 0, true, 3, 0, -1, 0, true, true, false, false, true, {22}},
    {"a victim stands", 1, 0, 0, 0, 0, false, 2, 0, 30, 1, true, true, false, false, true, {0}},
    {"idle plays a variant", 0, 0, 0, 0, 0, false, 2, 0, -1, 0, true, true, false, false, false, {1, 2}},
    {"a variant plays on", 1, 0, 0, 0, 0, false, 2, 0, -1, 0, true, true, false, false, true, {-1}},
    {"no variant under the cinematic camera", 0, 0, 0, 0, 0, false, 2, 0, -1, 0, true, true, false, true, true, {-1}},
    {"a turn on the spot walks", 0, 0, 0, -1, 0, false, 2, 0, -1, 0, true, true, false, false, true, {23}},
    {"a turn on the spot runs", 0, 0, 0, 1, kRun, false, 2, 0, -1, 0, true, true, false, false, true, {31}},
    {"forward walks", 0, 1, 0, 0, 0, false, 2, 0, -1, 0, true, true, false, false, true, {23}},
    {"forward runs", 0, 1, 0, 0, kRun, false, 2, 0, -1, 0, true, true, false, false, true, {31}},
    {"right walks sideways", 0, 0, 1, 0, 0, false, 2, 0, -1, 0, true, true, false, false, true, {25}},
    {"back runs backward", 0, -1, 0, 0, kRun, false, 2, 0, -1, 0, true, true, false, false, true, {35}},
    {"forward left walks", 0, 1, -1, 0, 0, false, 2, 0, -1, 0, true, true, false, false, true, {30}},
    {"the AI walks forward or back only", 0, 1, 1, 0, 0, true, 2, 0, -1, 0, true, true, false, false, true, {23}},
    {"the AI walks back", 0, -1, 1, 0, 0, true, 2, 0, -1, 0, true, true, false, false, true, {27}},
    {"the AI strafes with button 5", 0, 1, 1, 0, kEightWay, true, 2, 0, -1, 0, true, true, false, false, true, {24}},
    {"the lunge", 0, 1, 0, 0, kLunge | kClaw | kDrain, false, 2, 0, 10, 1, true, true, false, false, true, {91}},
    {"a near claw", 0, 0, 0, 0, kClaw | kDrain, false, 2, 0, 6, 1, true, true, false, false, true, {88, 90}},
    {"a near claw without the left hand", 0, 0, 0, 0, kClaw, false, 2, 0, 3, 1, true, false, false, false, true,
     {88, 0}},
    {"a far claw kicks", 0, 0, 0, 0, kClaw, false, 2, 0, 6.5f, 1, true, true, false, false, true, {89}},
    {"a far claw needs both hands", 0, 0, 0, 0, kClaw, false, 2, 0, 10, 1, false, true, false, false, true, {0}},
    {"a claw without a victim stands", 1, 0, 0, 0, kClaw, false, 2, 0, -1, 0, true, true, false, false, true, {0}},
    {"the drain standing", 0, 0, 0, 0, kDrain, false, 2, 0, 10, 1, true, true, false, false, true, {93}},
    {"the drain moving", 0, 1, 0, 0, kDrain, false, 2, 0, 10, 1, true, true, false, false, true, {92}},
};

TEST_F(VampireMotionTest, ControlsAskForTheirMotionState) {
    CSoundCallLog sounds;
    V& v = standing();
    for (const SControlCase& c : kControlCases) {
        SCOPED_TRACE(c.name);
        // Must come before the axes and buttons are written, since it clears the controls.
        enter(v, c.state);
        v.aiInControl = c.ai ? 1 : 0;
        v.controls.forward = c.forward;
        v.controls.strafe = c.strafe;
        v.controls.turn = c.turn;
        for (int32_t button = 0; button < 6; ++button) {
            if ((c.buttons & (1 << button)) != 0) {
                buttonStatePress(v.controls.buttons[button]);
            }
        }
        v.stance = c.stance;
        v.bodyState = c.bodyState;
        v.victimInfo.victim = nullptr;
        v.victimInfo.sightState = c.sight;
        // The victim goes straight ahead along +z at exactly the stored distance, so a check by
        // position and one by distance agree.
        if (c.victimDistance >= 0.0f) {
            victimOf(v, c.victimDistance).position = v.position + CVector{0.0f, 0.0f, c.victimDistance};
            // victimOf forces the sight state to 1; without writing it again the heard victim,
            // with sight 2, would be tested as a seen one.
            v.victimInfo.sightState = c.sight;
        }
        v.showSlot(V::kPartRHand, c.rightHand);
        v.showSlot(V::kPartLHand, c.leftHand);
        v.wallHit = c.wallHit ? 1 : 0;
        gGame->cinematicCameraFlag = c.cinematic ? 1 : 0;
        // 4 and 40 leave both timers running, so a variant in state 1 plays on. 0 and 0 mean both
        // have run out, which lets the idle row ask for variant 1 or 2.
        v.standAmbientTimer = c.ambientRunning ? 4.0f : 0.0f;
        v.standRegularTimer = c.ambientRunning ? 40.0f : 0.0f;

        v.controlsToMotion(kFrame);
        // A set holds a value at most once, so a count of 1 is plain membership. A failing row
        // does not stop the rows after it.
        EXPECT_TRUE(c.expected.count(v.motion.desiredState) == 1) << "asked for " << v.motion.desiredState;
        // Only the two flight rows start in 42, and both hold the leap button.
        if (c.state == 42) {
            EXPECT_EQ(v.controls.buttons[3].state, 0) << "the leap button is read and cleared";
        }
    }
}

TEST_F(VampireMotionTest, ALandingStandsAndDropsTheLeapVector) {
    V& v = standing();
    // Stance 3 with no leap button held is what makes this call a landing.
    v.stance = 3;
    v.leapVector = CVector{1.0f, 2.0f, 3.0f};
    v.controlsToMotion(kFrame);
    EXPECT_EQ(v.stance, 2);
    EXPECT_FLOAT_EQ(v.leapVector.z, 0.0f);
    EXPECT_FLOAT_EQ(v.leapVector.y, 0.0f);
}

TEST_F(VampireMotionTest, OnlyTheStickWalkingOnTheSpotSetsTheMovingFlag) {
    V& v = standing();
    for (const auto& [forward, turn, moving] : {std::tuple{0.0f, 1.0f, 1}, {1.0f, 0.0f, 0}, {0.0f, 0.0f, 0}}) {
        enter(v, 0);
        // Starting from 1 in every case means the two expected zeros can only come from the call
        // clearing the flag.
        v.movingFlag = 1;
        v.controls.forward = forward;
        v.controls.turn = turn;
        v.controlsToMotion(kFrame);
        EXPECT_EQ(v.movingFlag, moving) << forward << " " << turn;
    }
}

TEST_F(VampireMotionTest, APlayerTurnsByTheStrafeAxisAndMovesByTheRootMotion) {
    V& v = standing();
    v.turnRate = 0.5f;
    v.yawDelta = 0.1f;
    v.moveDelta = CVector{0.0f, 0.0f, 0.0f};
    v.controls.forward = -0.5f;
    v.controls.strafe = 0.4f;
    // The length is 5, from 3 and 4, and the height part counts toward it.
    v.motion.motionDelta = CVector{0.0f, 3.0f, 4.0f};
    v.controlsToMotion(kFrame);
    // The strafe axis scales the turn rate and is added to the turn already there: 0.1 + 0.4 * 0.5
    // = 0.3.
    EXPECT_FLOAT_EQ(v.yawDelta, 0.1f + 0.4f * 0.5f);
    // The forward axis scales the length of the root motion: -0.5 * 5 = -2.5, so a half-pressed
    // stick backs away at half pace.
    EXPECT_FLOAT_EQ(v.moveDelta.z, -2.5f);
    // The root motion has been spent on moveDelta. Left in place, it would be there for the update
    // to apply a second time.
    EXPECT_FLOAT_EQ(v.motion.motionDelta.length(), 0.0f);

    // The AI's own steering moves it: the root motion is left to the update.
    enter(v, 0);
    v.aiInControl = 1;
    v.yawDelta = 0.1f;
    v.moveDelta = CVector{0.0f, 0.0f, 0.0f};
    v.controls.forward = 1.0f;
    v.controls.strafe = 0.4f;
    v.motion.motionDelta = CVector{0.0f, 0.0f, 4.0f};
    v.controlsToMotion(kFrame);
    // The same strafe of 0.4 adds nothing to the turn while the AI is in control.
    EXPECT_FLOAT_EQ(v.yawDelta, 0.1f);
    EXPECT_FLOAT_EQ(v.moveDelta.z, 0.0f);
    EXPECT_FLOAT_EQ(v.motion.motionDelta.z, 4.0f);

    // Axes that are not numbers are centred.
    enter(v, 0);
    v.aiInControl = 0;
    v.controls.forward = kNaN;
    v.controls.strafe = kNaN;
    v.motion.motionDelta = CVector{0.0f, 0.0f, 4.0f};
    // The frame time is not a number either, so neither the axes nor the time may carry NaN into
    // the turn or the move.
    v.controlsToMotion(kNaN);
    EXPECT_TRUE(std::isfinite(v.yawDelta));
    EXPECT_TRUE(std::isfinite(v.moveDelta.z));
}

TEST_F(VampireMotionTest, IdleTimersRestartOnlyWhenBothHaveRunOut) {
    V& v = standing();
    v.standAmbientTimer = 0.0f;
    v.standRegularTimer = 0.0f;
    v.controlsToMotion(kFrame);
    EXPECT_GE(v.standAmbientTimer, 5.0f);
    EXPECT_LE(v.standAmbientTimer, 10.0f);
    // The regular time is counted on from the ambient one: an ambient time of 7 gives a regular
    // time from 37 to 67. The small margin allows for float rounding when the one is subtracted
    // from the other.
    EXPECT_GE(v.standRegularTimer - v.standAmbientTimer, 30.0f - 1e-4f);
    EXPECT_LE(v.standRegularTimer - v.standAmbientTimer, 60.0f + 1e-4f);

    // The ambient time over, the regular one running: it stands and nothing restarts.
    enter(v, 1);
    // From a variant state, the ambient time running out is enough to ask for plain standing,
    // while the regular time still has 12 to go and so blocks a restart.
    v.standAmbientTimer = 0.0f;
    v.standRegularTimer = 12.0f;
    v.controlsToMotion(kFrame);
    EXPECT_FLOAT_EQ(v.standAmbientTimer, 0.0f);
    EXPECT_FLOAT_EQ(v.standRegularTimer, 12.0f);
    EXPECT_EQ(v.motion.desiredState, 0);
}

TEST_F(VampireMotionTest, AttackButtonsTakeNewSerialsAndPlayTheirSounds) {
    CSoundCallLog sounds;
    V& v = standing();
    victimOf(v, 10.0f);

    // The lunge: its serial, the leap sound, the claw and drain buttons let go.
    v.attackSerial = 0;
    buttonStatePress(v.controls.buttons[2]);
    buttonStatePress(v.controls.buttons[0]);
    buttonStatePress(v.controls.buttons[1]);
    v.controlsToMotion(kFrame);
    EXPECT_EQ(v.motion.desiredState, 91);
    EXPECT_NE(v.attackSerial, 0u);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0], "vamp-leap?.wav @ 1");
    // The handle is kept on the vampire; it is how the next lunge can tell that the sound is still
    // playing.
    EXPECT_EQ(v.leapSound, sounds.lastHandle);
    EXPECT_EQ(v.controls.buttons[0].state, 0);
    EXPECT_EQ(v.controls.buttons[1].state, 0);
    // A second lunge while the leap sound plays takes a new serial but no new sound.
    const uint32_t first = v.attackSerial;
    // Resets the controls but leaves leapSound alone, which the silent second lunge needs.
    enter(v, 0);
    buttonStatePress(v.controls.buttons[2]);
    v.controlsToMotion(kFrame);
    EXPECT_NE(v.attackSerial, first);
    EXPECT_EQ(sounds.played.size(), 1u);

    // A far claw with a hand missing: no attack, no serial, but the attack sound, the old one stopped.
    enter(v, 0);
    v.showSlot(V::kPartLHand, false);
    // A made-up handle, so that the stop recorded below can be traced to this very sound.
    v.attackSound = 77;
    const uint32_t before = v.attackSerial;
    buttonStatePress(v.controls.buttons[0]);
    buttonStatePress(v.controls.buttons[1]);
    v.controlsToMotion(kFrame);
    // A claw that does not come off must leave the serial as it was, although it is heard.
    EXPECT_EQ(v.attackSerial, before);
    EXPECT_EQ(v.motion.desiredState, 0);
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.played[1], "vampire-attack-?");
    EXPECT_EQ(v.attackSound, sounds.lastHandle);
    ASSERT_FALSE(sounds.killed.empty());
    EXPECT_EQ(sounds.killed.back(), 77);
    EXPECT_EQ(v.controls.buttons[1].state, 0) << "the claw lets the drain go";

    // The drain: a new serial every frame it is held; the button stays held.
    enter(v, 0);
    buttonStatePress(v.controls.buttons[1]);
    v.controlsToMotion(kFrame);
    const uint32_t drain = v.attackSerial;
    EXPECT_NE(drain, before);
    // No button is pressed again between the two calls, so the second new serial shows that the
    // drain is still held after the first.
    v.controlsToMotion(kFrame);
    EXPECT_NE(v.attackSerial, drain);
    EXPECT_EQ(v.motion.desiredState, 93);
}

// ---------------------------------------------------------------------------------------------
// The handler's rows

struct SRowCase {
    std::vector<int32_t> states;
    // -1: left as it was (1, which the vampire never uses).
    int32_t stance;
    // Compared with headLookOff after the call.
    bool busy;
    // False means that the turn is not checked for the row, not that it must be kept.
    bool turnCleared;
};

TEST_F(VampireMotionTest, EachStateSetsItsStanceBusyFlagAndTurn) {
    CSoundCallLog sounds;
    GoreRecorder gore;
    DebrisRecorder debris;
    // The states are grouped by outcome. A state may stand in one row only with the stance, busy
    // flag and turn that row gives; when the handler changes for one state, move that state to
    // another row.
    const SRowCase cases[] = {
        {{0}, 2, false, false},
        {{1, 2}, 2, true, false},
        {{22}, 3, false, false},
        {{3}, 2, false, false},
        {{4, 5, 6, 7, 8, 9, 20, 79, 80, 81, 82, 83, 84}, -1, true, true},
        {{23, 26, 30, 31, 38, 39, 40}, 2, false, false},
        {{41}, 3, false, false},
        {{43, 44}, 2, false, false},
        {{45, 46, 47, 48}, 3, false, false},
        {{52, 53, 54, 55, 56, 60, 61, 62, 63, 64, 100}, -1, true, true},
        {{75, 76, 77, 78, 103, 104, 105, 106, 107, 108}, 0, false, false},
        {{85, 86, 87, 88, 89, 90, 91, 92, 93}, 2, false, false},
        {{11, 21, 49, 57, 58, 65, 101, 102}, -1, false, false},
    };
    V& v = standing();
    for (const SRowCase& c : cases) {
        for (const int32_t s : c.states) {
            SCOPED_TRACE(s);
            enter(v, s);
            // 1 marks a stance that was not written. The busy flag starts set and the turn starts
            // at 0.3, so a row that expects them cleared fails if the handler leaves them alone.
            v.stance = 1;
            v.headLookOff = 1;
            v.yawDelta = 0.3f;
            v.standAmbientTimer = 4.0f;
            v.handleMotionState(s, kFrame);
            EXPECT_EQ(v.stance, c.stance < 0 ? 1 : c.stance);
            EXPECT_EQ(v.headLookOff, c.busy ? 1 : 0);
            if (c.turnCleared) {
                EXPECT_FLOAT_EQ(v.yawDelta, 0.0f);
            }
        }
    }
}

TEST_F(VampireMotionTest, TheAiThinksOnlyWhileInControl) {
    V& v = standing();
    for (const int32_t s : {0, 1, 22, 23, 92}) {
        for (const int32_t ai : {0, 1}) {
            enter(v, s);
            v.aiInControl = ai;
            v.goal = kGoalRelaxed;
            // The destination shows whether the AI ran: a relaxed vampire that thinks sets it to
            // its own position, while one under the player's control keeps 1, 2, 3.
            v.destination = CVector{1.0f, 2.0f, 3.0f};
            v.handleMotionState(s, kFrame);
            if (ai != 0) {
                EXPECT_FLOAT_EQ(v.destination.x, v.position.x) << s;
                EXPECT_FLOAT_EQ(v.destination.z, v.position.z) << s;
            } else {
                EXPECT_FLOAT_EQ(v.destination.x, 1.0f) << s;
                EXPECT_EQ(v.goal, kGoalRelaxed) << s;
            }
        }
    }
}

TEST_F(VampireMotionTest, AStaggerStandsUpWhenTheStunRunsOut) {
    V& v = standing(3);
    // The stun is written by hand on both sides of the limit: 0.5 left asks for nothing, 0 asks
    // for standing.
    v.stunTimer = 0.5f;
    v.handleMotionState(3, kFrame);
    EXPECT_EQ(v.motion.desiredState, -1);
    v.stunTimer = 0.0f;
    v.handleMotionState(3, kFrame);
    EXPECT_EQ(v.motion.desiredState, 0);
    EXPECT_EQ(v.stance, 2);
}

TEST_F(VampireMotionTest, FallsLandBelowFiveAboveTheGround) {
    struct SCase {
        int32_t state;
        float height;
        float ground;
        // -1 where no landing may be asked for yet.
        int32_t landing;
    };
    // What counts is the height less the ground: 12 over 8 leaves 4, which is below 5, so state 10
    // asks for 11; 6 over 0.5 leaves 5.5, so state 48 asks for nothing. In the rows where both
    // numbers are equal the floor at 0 is found first: 4.9 lands and 12 does not.
    const SCase cases[] = {
        {10, 3.0f, 3.0f, 11},   // the ground height equals the position: it is looked up again
        {10, 12.0f, 12.0f, -1}, // still high
        {10, 4.0f, 1.0f, 11},   // a ground height that differs stays
        {10, 12.0f, 8.0f, 11},
        {48, 4.9f, 4.9f, 49},
        {48, 6.0f, 0.5f, -1},
    };
    V& v = standing();
    for (const SCase& c : cases) {
        // State and height in one number: state 10 at height 3 reads 10030.
        SCOPED_TRACE(c.state * 1000 + static_cast<int32_t>(c.height * 10));
        enter(v, c.state);
        v.position.y = c.height;
        v.groundHeight = c.ground;
        v.motion.motionDelta = CVector{1.0f, 2.0f, 3.0f};
        v.handleMotionState(c.state, kFrame);
        EXPECT_EQ(v.motion.desiredState, c.landing);
        // An exact float comparison is right here, as both sides come from the same literal in the
        // table.
        if (c.height == c.ground) {
            EXPECT_NEAR(v.groundHeight, 0.0f, 0.01f) << "the floor lies at 0";
        } else {
            EXPECT_FLOAT_EQ(v.groundHeight, c.ground);
        }
        // State 48 drops the vertical root motion and keeps the rest, while state 10 leaves the
        // vertical part in.
        if (c.state == 48) {
            EXPECT_FLOAT_EQ(v.motion.motionDelta.y, 0.0f);
            EXPECT_FLOAT_EQ(v.motion.motionDelta.z, 3.0f);
        } else {
            EXPECT_FLOAT_EQ(v.motion.motionDelta.y, 2.0f);
        }
    }
}

TEST_F(VampireMotionTest, TheTakeOffAndTheCryPlayTheLeapSoundOnceAtATime) {
    CSoundCallLog sounds;
    V& v = standing(41);
    v.handleMotionState(41, kFrame);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0], "vamp-leap?.wav @ 1");
    EXPECT_EQ(v.leapSound, sounds.lastHandle);
    v.handleMotionState(41, kFrame);
    EXPECT_EQ(sounds.played.size(), 1u) << "not again while it plays";

    // In flight there is no sound; a landing asked for stands.
    enter(v, 42);
    v.motion.desiredState = 43;
    // Set to 3 so that the change to 2 shows the landing being taken up.
    v.stance = 3;
    v.handleMotionState(42, kFrame);
    EXPECT_EQ(v.stance, 2);
    EXPECT_EQ(sounds.played.size(), 1u);
    enter(v, 41);
    v.motion.desiredState = 43;
    v.handleMotionState(41, kFrame);
    EXPECT_EQ(v.stance, 2);
    EXPECT_EQ(sounds.played.size(), 1u) << "no take-off sound once the landing is asked for";

    // The cry has a handle of its own.
    enter(v, 51);
    v.handleMotionState(51, kFrame);
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.played[1], "vamp-leap?.wav @ 1");
    EXPECT_EQ(v.leapSound2, sounds.lastHandle);
    v.handleMotionState(51, kFrame);
    EXPECT_EQ(sounds.played.size(), 2u);
}

TEST_F(VampireMotionTest, ADropSharpensThePerceptionAndTurnsToTheVictim) {
    V& v = standing();
    // The victim off to the right (+x) of a vampire looking along +z.
    victimOf(v, 10.0f, CVector{42.0f, 0.0f, 10.0f});
    for (const int32_t s : {45, 46, 47}) {
        enter(v, s);
        // Put back for each state, so that all three are measured from the same 0.5.
        v.perception = 0.5f;
        v.turnRate = 0.2f;
        v.yawDelta = 0.0f;
        v.motion.motionDelta = CVector{1.0f, -2.0f, 3.0f};
        v.handleMotionState(s, kFrame);
        EXPECT_FLOAT_EQ(v.perception, 0.75f);
        EXPECT_FLOAT_EQ(v.motion.motionDelta.y, 0.0f);
        EXPECT_FLOAT_EQ(v.motion.motionDelta.x, 1.0f);
        // The victim is a quarter turn away, about 1.57, so the turn is cut to the turn rate of
        // 0.2. Only its size is compared, not its sign.
        EXPECT_FLOAT_EQ(std::fabs(v.yawDelta), 0.2f) << s;
        EXPECT_EQ(v.stance, 3);
    }
}

TEST_F(VampireMotionTest, TheWallBlowClearsTheWallFlag) {
    V& v = standing(50);
    // This flag is what makes a leap in flight ask for state 50. Clearing it there keeps one hit
    // from being taken for another on a later flight.
    v.wallHit = 1;
    v.handleMotionState(50, kFrame);
    EXPECT_EQ(v.wallHit, 0);
}

TEST_F(VampireMotionTest, ADeathStopsTheLimbSound) {
    CSoundCallLog sounds;
    V& v = standing();
    for (const int32_t s : {52, 53, 54, 55}) {
        enter(v, s);
        // A different handle for each state, 152 to 155, so a stop left in the log by an earlier
        // state cannot satisfy the check.
        v.limbSound = 100 + s;
        v.handleMotionState(s, kFrame);
        ASSERT_FALSE(sounds.killed.empty());
        EXPECT_EQ(sounds.killed.back(), 100 + s);
    }
}

TEST_F(VampireMotionTest, AHeadlessDeathBurstsAndEndsLyingInSixtyFour) {
    DebrisRecorder debris;
    // Three separate vampires are used, so a burst in progress on one cannot affect another.
    V& boss = standing(56, "hedrox.dfm");
    boss.showSlot(V::kPartHead, false);
    boss.handleMotionState(56, kFrame);
    EXPECT_EQ(boss.motion.desiredState, 55) << "the boss never bursts";

    V& headed = standing(56);
    headed.handleMotionState(56, kFrame);
    EXPECT_EQ(headed.motion.desiredState, 55);

    V& v = standing(56);
    v.showSlot(V::kPartHead, false);
    // The burst takes more than one call at most times, so the handler is called until 64 is asked
    // for. The limit of 300 frames, 10 seconds, turns a burst that never ends into a failed check
    // instead of a hang.
    for (int32_t frame = 0; frame < 300 && v.motion.desiredState != 64; ++frame) {
        v.handleMotionState(56, kFrame);
    }
    EXPECT_EQ(v.motion.desiredState, 64);
}

TEST_F(VampireMotionTest, TheDeadLeaveOneBloodPoolWhenFree) {
    struct SCase {
        const char* model;
        // 0 none, 1 a barrier, 2 a walker.
        int32_t carrier;
        // Above zero it delays the pool of the boss; the ordinary vampire with 3 left still gets
        // its pool.
        float deathTimer;
        // Also the expected poolMe, so it can be only 0 or 1.
        int32_t pools;
    };
    const SCase cases[] = {
        {"vamp.dfm", 0, 0.0f, 1},
        {"vamp.dfm", 1, 0.0f, 1},
        {"vamp.dfm", 2, 0.0f, 0},
        // The deathTimer holds only the boss back.
        {"vamp.dfm", 0, 3.0f, 1},
        {"hedrox.dfm", 0, 3.0f, 0},
        {"hedrox.dfm", 0, 0.0f, 1},
    };
    CSoundCallLog sounds;
    DebrisRecorder debris;
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.carrier) + " " + std::to_string(c.deathTimer));
        // A new recorder for each case, so pools from earlier cases are not counted.
        GoreRecorder gore;
        CarriedVampire& v = carried(c.model);
        enter(v, 62);
        // A sound handle that happens to be 41, not the take-off state.
        v.voiceHandle = 41;
        v.deathTimer = c.deathTimer;
        if (c.carrier == 1) {
            v.carriedBy = &place(std::make_unique<CBarrier>());
        } else if (c.carrier == 2) {
            v.carriedBy = &prey<TestWalker>(CVector{40.0f, 0.0f, 10.0f});
        }
        // The sound log is shared by the cases; emptying it after the set-up leaves only the stops
        // made by the handler.
        sounds.killed.clear();
        // Several frames, because the pool must come once and not once per frame.
        for (int32_t frame = 0; frame < 4; ++frame) {
            v.handleMotionState(62, kFrame);
        }
        // Stops the test on a mismatch, since the first pool is read right after.
        ASSERT_EQ(static_cast<int32_t>(gore.pools.size()), c.pools);
        EXPECT_EQ(v.poolMe, c.pools);
        if (c.pools != 0) {
            const CVector root = v.getBoneWorldPos(0);
            EXPECT_FLOAT_EQ(gore.pools[0].x, root.x);
            EXPECT_FLOAT_EQ(gore.pools[0].z, root.z);
            // The whole list is compared: the voice is stopped exactly once in the four frames.
            EXPECT_EQ(sounds.killed, std::vector<int32_t>{41});
        }
        v.carriedBy = nullptr;
    }
}

TEST_F(VampireMotionTest, ALeglessVampireGetsUpOnlyWithBothLegs) {
    struct SCase {
        int32_t state;
        int32_t bodyState;
        int32_t requested;
    };
    // 76 and 78 get up by different motions, 74 and 73, and only with bodyState 0. 75 and 77, the
    // states a lost leg asks for, request nothing even with both legs there.
    const SCase cases[] = {
        {76, 0, 74}, {78, 0, 73}, {76, 2, -1}, {78, 2, -1}, {75, 0, -1}, {77, 0, -1},
    };
    V& v = standing();
    for (const SCase& c : cases) {
        enter(v, c.state);
        v.bodyState = c.bodyState;
        v.handleMotionState(c.state, kFrame);
        EXPECT_EQ(v.motion.desiredState, c.requested) << c.state << " " << c.bodyState;
    }
}

TEST_F(VampireMotionTest, AttackWindowsIncludeTheirBounds) {
    struct SCase {
        std::vector<int32_t> states;
        // The phase of the attack as getNormalizedFrame gives it, not a raw frame number.
        float f;
        // 0 outside the windows. Attacks with two windows give 1 in the earlier and 2 in the
        // later.
        int32_t sides;
    };
    // The rows pin down closed ranges: 85, 87 and 91 strike from 1 to 2; 86 and 88 to 90 from 1 to
    // 2 and from 3 to 4; 92 and 93 from 0 to 1 and from 2 to 3. Values just past a bound, such as
    // 2.01, and between two windows, such as 2.5, must give 0.
    const SCase cases[] = {
        {{85, 87, 91}, 0.99f, 0},     {{85, 87, 91}, 1.0f, 1},      {{85, 87, 91}, 2.0f, 1},
        {{85, 87, 91}, 2.01f, 0},     {{85, 87, 91}, 3.5f, 0},      {{86, 88, 89, 90}, 0.5f, 0},
        {{86, 88, 89, 90}, 1.0f, 1},  {{86, 88, 89, 90}, 1.5f, 1},  {{86, 88, 89, 90}, 2.0f, 1},
        {{86, 88, 89, 90}, 2.5f, 0},  {{86, 88, 89, 90}, 3.0f, 2},  {{86, 88, 89, 90}, 4.0f, 2},
        {{86, 88, 89, 90}, 4.01f, 0}, {{92, 93}, 0.0f, 1},          {{92, 93}, 1.0f, 1},
        {{92, 93}, 1.5f, 0},          {{92, 93}, 2.0f, 2},          {{92, 93}, 3.0f, 2},
        {{92, 93}, 3.01f, 0},         {{0, 42, 50, 84, 94}, 1.5f, 0},
    };
    for (const SCase& c : cases) {
        for (const int32_t s : c.states) {
            EXPECT_EQ(V::attackWindowSides(s, c.f), c.sides) << s << " at " << c.f;
        }
    }
    // NaN fails every range comparison, so it must fall outside the windows.
    EXPECT_EQ(V::attackWindowSides(88, kNaN), 0);

    // The rig's attacks put a window's bounds exactly on a frame.
    V& v = standing();
    for (int32_t s = 85; s <= 93; ++s) {
        for (int32_t k = 0; k <= creaturerig::kVampireAttackPhaseCount; ++k) {
            // Frame k times the step must come out as phase k exactly. If it came out slightly
            // above 2, a blow on the last frame of its window would miss it.
            enter(v, s, static_cast<float>(k * creaturerig::kVampireAttackPhaseStep));
            EXPECT_FLOAT_EQ(v.motion.getNormalizedFrame(), static_cast<float>(k)) << s;
        }
    }
}

TEST_F(VampireMotionTest, BlowsTurnSlowlyToTheVictimAndKeepTheTurnAllowance) {
    V& v = standing();
    // The victim behind to the left: the full slow turn is taken.
    victimOf(v, 10.0f, CVector{22.0f, 0.0f, 0.0f});
    for (const int32_t s : {88, 89, 90, 91}) {
        enter(v, s, 5.0f);
        v.turnRate = 0.7f;
        v.yawDelta = 0.0f;
        v.handleMotionState(s, 0.1f);
        // A blow turns at half of pi per second: 0.1 seconds allow about 0.157, well below the
        // turn rate of 0.7.
        EXPECT_NEAR(std::fabs(v.yawDelta), 0.1f * kPi * 0.5f, 1e-5f) << s;
        // The slow limit applies to this turn only; turnRate must come out as it went in, or later
        // turns would be slowed too.
        EXPECT_FLOAT_EQ(v.turnRate, 0.7f) << s;
    }
    // Without a victim nothing turns.
    v.victimInfo.victim = nullptr;
    enter(v, 88);
    v.yawDelta = 0.0f;
    v.handleMotionState(88, 0.1f);
    EXPECT_FLOAT_EQ(v.yawDelta, 0.0f);
}

TEST_F(VampireMotionTest, TheFlurryLetsTheDrainGo) {
    V& v = standing(86);
    buttonStatePress(v.controls.buttons[1]);
    v.handleMotionState(86, kFrame);
    EXPECT_EQ(v.controls.buttons[1].state, 0);
    // 92 and 93 are the moving and the standing drain, so a drain button still held must not break
    // off the flurry.
    EXPECT_NE(v.motion.desiredState, 92);
    EXPECT_NE(v.motion.desiredState, 93);
}

TEST_F(VampireMotionTest, ARegrowingBossGetsUpWhenItsLegsAreBack) {
    struct SCase {
        const char* name;
        // Growth still to come for the leg; zero or less means it is done.
        float rightLeg;
        float leftLeg;
        bool rshin;
        bool lshin;
        int32_t requested;
    };
    // All four conditions must hold at once. Each row after the first two breaks just one of them,
    // so a failing row names the condition that was lost.
    const SCase cases[] = {
        {"whole", 0.0f, 0.0f, true, true, 73},
        {"a wound below zero counts as run out", -0.5f, 0.0f, true, true, 73},
        {"the right leg still grows", 0.5f, 0.0f, true, true, -1},
        {"the left leg still grows", 0.0f, 2.0f, true, true, -1},
        {"no right shin", 0.0f, 0.0f, false, true, -1},
        {"no left shin", 0.0f, 0.0f, true, false, -1},
    };
    V& v = standing(100, "hedrox.dfm");
    for (const SCase& c : cases) {
        enter(v, 100);
        // The boss is shared by the rows, so both wounds and both shins are written every time.
        v.limbWound[V::kLimbRLeg] = c.rightLeg;
        v.limbWound[V::kLimbLLeg] = c.leftLeg;
        v.showSlot(V::kPartRShin, c.rshin);
        v.showSlot(V::kPartLShin, c.lshin);
        v.handleMotionState(100, kFrame);
        EXPECT_EQ(v.motion.desiredState, c.requested) << c.name;
    }
}

TEST_F(VampireMotionTest, BadFrameTimesChangeNothingUnsafe) {
    CSoundCallLog sounds;
    V& v = standing();
    victimOf(v, 3.0f);
    // A blow multiplies the frame time by its turn speed, so an infinite or NaN time used as it
    // comes would end up in yawDelta.
    for (const float dt : {0.0f, -1.0f, kNaN, std::numeric_limits<float>::infinity(), 1e9f}) {
        for (const int32_t s : {0, 10, 23, 41, 56, 88, 92, 100}) {
            enter(v, s, 5.0f);
            v.turnRate = 0.4f;
            v.handleMotionState(s, dt);
            EXPECT_TRUE(std::isfinite(v.yawDelta)) << s << " " << dt;
            EXPECT_FLOAT_EQ(v.turnRate, 0.4f) << s << " " << dt;
        }
    }
}

TEST_F(VampireMotionTest, RandomControlBlocksAskOnlyForStatesOfTheSkeleton) {
    CSoundCallLog sounds;
    GoreRecorder gore;
    DebrisRecorder debris;
    V& v = standing();
    // One victim for the whole run, switched on and off by the pointer, instead of a new one for
    // each round.
    TestVictim& her = victimOf(v, 5.0f);
    const float times[] = {0.0f, kFrame, 0.5f, -1.0f, kNaN, 1e9f};
    const float axes[] = {-1.0f, -0.3f, 0.0f, 0.6f, 1.0f, kNaN};
    // Inputs are drawn independently, so combinations come up that play would not produce, such as
    // a flight state with a standing stance. Whatever the mix, the request must be one the
    // skeleton has.
    for (int32_t round = 0; round < 2000; ++round) {
        const int32_t s = randomInt(0, creaturerig::kVampireStateCount - 1);
        enter(v, s, static_cast<float>(randomInt(0, 9)));
        v.aiInControl = randomInt(0, 1);
        // The bounds are the first and last index of the axes, so resizing that array means
        // changing them here too.
        v.controls.forward = axes[randomInt(0, 5)];
        v.controls.strafe = axes[randomInt(0, 5)];
        v.controls.turn = axes[randomInt(0, 5)];
        for (int32_t button = 0; button < 6; ++button) {
            v.controls.buttons[button].state = randomInt(0, 2);
        }
        v.stance = randomInt(0, 3);
        v.bodyState = randomInt(0, 2);
        v.victimInfo.victim = randomChance(0.5f) ? &her : nullptr;
        v.victimInfo.sightState = randomInt(0, 2);
        v.victimInfo.distance = randomFloat(0.0f, 20.0f);
        v.turnRate = 0.4f;
        // The turn and the moves start finite in each round, so a value that is not finite
        // afterwards came from this call.
        v.yawDelta = 0.0f;
        v.moveDelta = CVector{0.0f, 0.0f, 0.0f};
        v.motion.motionDelta = CVector{0.0f, 0.0f, randomFloat(0.0f, 2.0f)};
        v.handleMotionState(s, times[randomInt(0, 5)]);
        const int32_t asked = v.motion.desiredState;
        // -1, no request, is a valid answer. The assert ends the run at the first bad round and
        // reports the state that caused it.
        ASSERT_TRUE(asked >= -1 && asked < creaturerig::kVampireStateCount) << s << " asked for " << asked;
        ASSERT_TRUE(std::isfinite(v.yawDelta)) << s;
        ASSERT_TRUE(std::isfinite(v.moveDelta.z)) << s;
        ASSERT_TRUE(v.stance >= 0 && v.stance <= 3) << s;
    }
}

}  // namespace
