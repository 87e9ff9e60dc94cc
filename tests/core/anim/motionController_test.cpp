// The motion controller: playing motions, signals, transitions, tweens and its debug text.
#include "core/anim/motionController.h"

#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "core/actors/actor.h"
#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/game/dfont.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/COSFont.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/skeleton/skeletonwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using skeletonwriter::SMotionDesc;
using skeletonwriter::STransitionDesc;
using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Motion indices and states of the test list; each motion shows the state of its own index.
enum : int32_t {
    kIdle = 0,      // 30 frames, loops; phases at 10 and 20; a transition for each test state
    kRun = 1,       // 20 frames, loops
    kLand = 2,      // 10 frames, back to Idle adopting its state
    // This value and the next three equal the tween commands from pose-to-pose to
    // motion-to-motion. The tween tests use one number as command, target motion and state, so
    // these entries cannot be renumbered on their own.
    kPoseToPose = 3,
    kPoseToMotion = 4,
    kMotionToPose = 5,
    kMotionToMotion = 6,  // 3..6: 40 frames, loop
    kFall = 7,      // 10 frames, its end transition a tween
    kWave = 8,      // 30 frames, signals 5 at frame 10 and 6 at frame 20, loops
    kPingA = 9,     // PingA and PingB jump to each other for state kUnreached
    kPingB = 10,
    // This state and kPatched have no motion of their own. The list holds 11 motions, 0 to 10, but
    // 13 states, so these two can be asked for without any motion showing them.
    kUnreached = 11,
    kPatched = 12,  // a state reached from Idle by a jump to Run at a patched frame
};
constexpr int32_t kStateCount = 13;
const char* const kStateNames[kStateCount] = {"idle", "run", "land", "p2p", "p2m", "m2p", "m2m",
                                              "fall", "wave", "pingA", "pingB", "unreached", "patched"};

// A plain list of motions and states, standing in for a skeleton.
class CTestMotionList : public CMotionList {
public:
    // Held by pointer so that a motion keeps its address when the vector grows. The controller's
    // pending transition points into a motion and would be left dangling by a move.
    std::vector<std::unique_ptr<SMotion>> motions;

    int32_t getMotionCount() override { return static_cast<int32_t>(motions.size()); }
    // at() turns a bad index into a test failure rather than a stray read.
    SMotion* motion(const int32_t index) override { return motions.at(static_cast<size_t>(index)).get(); }

    // The description is written as a binary record and read back through SMotion::loadBinary, so
    // the tests play motions in the form the loader leaves them in.
    void add(const SMotionDesc& desc) {
        const std::vector<uint8_t> record = skeletonwriter::motionRecord(desc);
        CInStreamMemory in(record.data(), static_cast<int32_t>(record.size()));
        motions.push_back(std::make_unique<SMotion>());
        motions.back()->loadBinary(&in);
    }
};

SMotionDesc looping(const char* const name, const int32_t index, const int32_t frames) {
    SMotionDesc m;
    m.name = name;
    m.frameRate = 30.0f;
    m.state = index;
    m.frameCount = frames;
    m.endFrame = frames - 1;
    // The values are the state, the command, the target motion, the target frame, the tween
    // duration in seconds and whether to adopt the target's state. Jumping to its own index at
    // frame 0 makes the motion loop. Its end frame is the last one, 19 for a motion of 20 frames.
    m.endTransition = {0, kMotionJump, index, 0.0f, 0.0f, 0};
    return m;
}

void buildList(CTestMotionList& list) {
    SMotionDesc idle = looping("Idle", kIdle, 30);
    idle.phases = {10, 20};
    // Each entry begins with the wanted state and says how Idle gets there. A target frame of -1
    // asks findPatchToFrame for the frame, and the final 1 adopts the state of the motion arrived
    // at. The Land entry is used by its position 1 in the unbinding test, so new entries belong at
    // the end.
    idle.transitions = {
        {kRun, kMotionJump, kRun, 2.0f, 0.0f, 0},
        {kLand, kMotionAtEnd, kLand, 3.0f, 0.0f, 0},
        {kPoseToPose, kMotionTweenPoseToPose, kPoseToPose, 0.0f, 0.5f, 0},
        {kPoseToMotion, kMotionTweenPoseToMotion, kPoseToMotion, 0.0f, 0.5f, 0},
        {kMotionToPose, kMotionTweenMotionToPose, kMotionToPose, 0.0f, 0.5f, 0},
        {kMotionToMotion, kMotionTweenMotionToMotion, kMotionToMotion, 0.0f, 0.5f, 0},
        {kPatched, kMotionJump, kRun, -1.0f, 0.0f, 1},
        {kWave, kMotionTweenMotionToMotion, kWave, 4.0f, 0.0f, 0},
    };
    list.add(idle);
    list.add(looping("Run", kRun, 20));
    SMotionDesc land = looping("Land", kLand, 10);
    // The final 1 makes the controller take over Idle's state when Land ends. Without it the wish
    // for Land would remain after Land has played.
    land.endTransition = {0, kMotionJump, kIdle, 0.0f, 0.0f, 1};
    list.add(land);
    list.add(looping("P2P", kPoseToPose, 40));
    list.add(looping("P2M", kPoseToMotion, 40));
    list.add(looping("M2P", kMotionToPose, 40));
    list.add(looping("M2M", kMotionToMotion, 40));
    SMotionDesc fall = looping("Fall", kFall, 10);
    // Fall ends in a tween and not a jump, which matters when it is the previous side of another
    // tween: it is then held at its last frame.
    fall.endTransition = {0, kMotionTweenMotionToPose, kIdle, 0.0f, 0.2f, 0};
    list.add(fall);
    SMotionDesc wave = looping("Wave", kWave, 30);
    wave.signals = {{10, 5}, {20, 6}};
    list.add(wave);
    SMotionDesc pingA = looping("PingA", kPingA, 10);
    // A jump from PingA lands in PingB, which does not show kUnreached either and jumps back. No
    // time is used up by this, so the pair drives the controller to its limit on passes.
    pingA.transitions = {{kUnreached, kMotionJump, kPingB, -1.0f, 0.0f, 0}};
    list.add(pingA);
    SMotionDesc pingB = looping("PingB", kPingB, 10);
    pingB.transitions = {{kUnreached, kMotionJump, kPingA, -1.0f, 0.0f, 0}};
    list.add(pingB);
    for (int32_t i = 0; i < kStateCount; ++i) {
        std::snprintf(list.stateNames[i], kMotionStateNameSize, "%s", kStateNames[i]);
    }
    // The count bounds the state numbers that may be asked for: 12 is the last valid one, and 13
    // is used below as the first invalid one.
    list.stateCount = kStateCount;
}

struct SDelta {
    int32_t motion;
    float from;
    float to;
    float weight;
};

// Answers patched frames and records what the virtual slots are told.
class CRecordingController : public CMotionController {
public:
    // The frame returned for each patch request, whatever motions are involved. The fixture's
    // motions have no target frame of 7, so finding the controller there shows that the patch was
    // used.
    int32_t patchFrame = 7;
    std::vector<std::string> patches;
    std::vector<SDelta> deltas;
    // The command of each tween begun, and the current motion at that moment.
    std::vector<std::pair<int32_t, int32_t>> tweensBegun;

    int32_t findPatchToFrame(const int32_t from, const float frame, const int32_t to) override {
        char text[64];
        // %g drops needless decimals, so a request from motion 0 at frame 5 to motion 1 is
        // recorded as "0@5->1".
        std::snprintf(text, sizeof text, "%d@%g->%d", from, static_cast<double>(frame), to);
        patches.emplace_back(text);
        return patchFrame;
    }
    void addMotionDelta(const int32_t motion, const float from, const float to, const float weight) override {
        deltas.push_back({motion, from, to, weight});
    }
    // curMotion is stored together with the command so that a test can tell whether the hook ran
    // before or after the controller switched motions.
    void beginTween(const SMotionTransition* const t) override { tweensBegun.emplace_back(t->command, curMotion); }
};

// The events the controller's signals raised through the event list, in order.
std::vector<std::string> raisedEvents() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < gEventList->raisedEventCount; ++i) {
        names.emplace_back(gEventList->raisedEvents[i]);
    }
    return names;
}

void clearRaisedEvents() {
    gEventList->raisedEventCount = 0;
}

// Each test gets the full list bound to a recording controller at motion 0. The event list is
// global, so its raised events are cleared on both sides of a test. The list is declared before
// the controller and therefore outlives it, as the controller keeps a pointer to it.
class MotionControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildList(list);
        controller.setMotionList(&list);
        clearRaisedEvents();
    }
    void TearDown() override { clearRaisedEvents(); }

    // Plays the time through, as owners do: a signal leaves the rest for the next call.
    std::vector<int32_t> play(float seconds) {
        std::vector<int32_t> signals;
        // advance lowers the time it is given and returns early with a signal's number, so it is
        // called until nothing is left. The limit of 100 calls turns a controller that stops using
        // up time into a failed check and not a hang.
        for (int32_t calls = 0; seconds > 0.0f && calls < 100; ++calls) {
            const int32_t signal = controller.advance(&seconds);
            if (signal != 0) {
                signals.push_back(signal);
            }
        }
        EXPECT_EQ(seconds, 0.0f) << "the time runs out";
        return signals;
    }

    CTestMotionList list;
    CRecordingController controller;
};

TEST_F(MotionControllerTest, StartsAndResetsIdle) {
    CMotionController fresh;
    EXPECT_EQ(fresh.motionList, nullptr);
    EXPECT_EQ(fresh.curMotion, 0);
    EXPECT_EQ(fresh.curFrameNumber, 0.0f);
    EXPECT_EQ(fresh.tweenType, 0);
    // A weight of -1 means that no tween is running, and a desired state of -1 that nothing is
    // wanted. The tests below read both values that way.
    EXPECT_EQ(fresh.tweenWeight, -1.0f);
    EXPECT_EQ(fresh.desiredState, -1);
    EXPECT_EQ(fresh.pendingTransition, nullptr);
    EXPECT_STREQ(fresh.motionName, "");

    controller.setMotion(kIdle, 4.0f);
    // This starts a tween, so reset has a weight, a type and a desired state to clear.
    EXPECT_EQ(controller.setDesiredState(kPoseToMotion), 1);
    controller.reset();
    EXPECT_EQ(controller.curMotion, 0);
    EXPECT_EQ(controller.curFrameNumber, 0.0f);
    EXPECT_EQ(controller.desiredState, -1);
    EXPECT_EQ(controller.tweenWeight, -1.0f) << "the tween is cancelled";
    EXPECT_EQ(controller.tweenType, 0);
    EXPECT_EQ(controller.getMotionList(), &list) << "the list stays bound";
}

TEST_F(MotionControllerTest, TinyTimesPlayNothing) {
    controller.setMotion(kRun, 4.0f);
    // The times cover one too small to play, none at all and a negative one. All must be used up
    // to exactly 0 and leave the frame alone, so a negative time neither plays backwards nor stays
    // behind to keep a caller's loop going.
    for (const float time : {0.00001f, 0.0f, -1.0f}) {
        float dt = time;
        EXPECT_EQ(controller.advance(&dt), 0);
        EXPECT_EQ(dt, 0.0f);
        EXPECT_EQ(controller.curFrameNumber, 4.0f) << time;
        EXPECT_TRUE(controller.deltas.empty()) << time;
    }
}

TEST_F(MotionControllerTest, PlaysToTheEndFrameAndTakesTheEndTransition) {
    controller.setMotion(kRun, 10.0f);
    float dt = 0.5f;  // 15 frames: 9 to the end frame 19, then 6 from the loop's frame 0
    EXPECT_EQ(controller.advance(&dt), 0);
    EXPECT_EQ(dt, 0.0f);
    EXPECT_EQ(controller.curMotion, kRun);
    EXPECT_NEAR(controller.curFrameNumber, 6.0f, 1e-4);
    // The stretch is reported in two parts, 10 to 19 and 0 to 6, which add up to the 15 frames
    // played. The jump from the end frame to frame 0 takes no time and is not reported as
    // movement.
    ASSERT_EQ(controller.deltas.size(), 2u);
    EXPECT_EQ(controller.deltas[0].from, 10.0f);
    EXPECT_EQ(controller.deltas[0].to, 19.0f);
    EXPECT_EQ(controller.deltas[0].weight, 1.0f);
    EXPECT_EQ(controller.deltas[1].from, 0.0f);
    EXPECT_NEAR(controller.deltas[1].to, 6.0f, 1e-4);
    EXPECT_TRUE(raisedEvents().empty());
}

TEST_F(MotionControllerTest, SignalStopsPlayJustPastItsFrameAndIsRaisedOnce) {
    controller.setMotion(kWave, 9.0f);
    // 0.1 s is 3 frames at 30 a second. The signal at frame 10 stops play after 1.001 of them. The
    // other 1.999 go to the next call, which ends at frame 12.
    float dt = 0.1f;
    EXPECT_EQ(controller.advance(&dt), 5);
    EXPECT_NEAR(controller.curFrameNumber, 10.001f, 1e-5);
    EXPECT_NEAR(dt, 0.1f - 1.001f / 30.0f, 1e-5) << "the rest is left to the caller";
    EXPECT_THAT(raisedEvents(), ElementsAre("SIGNAL5"));
    EXPECT_EQ(controller.advance(&dt), 0) << "the signal frame lies behind the next start";
    EXPECT_EQ(dt, 0.0f);
    EXPECT_NEAR(controller.curFrameNumber, 12.0f, 1e-4);
    EXPECT_THAT(raisedEvents(), ElementsAre("SIGNAL5"));

    // Once round the loop: each signal once, in order.
    clearRaisedEvents();
    // 1 s is 30 frames. From 12 it takes 17 to reach the end frame 29, passing signal 6 at 20, and
    // the other 13 run from frame 0 past signal 5 at 10, ending at 13.
    EXPECT_THAT(play(1.0f), ElementsAre(6, 5));
    EXPECT_THAT(raisedEvents(), ElementsAre("SIGNAL6", "SIGNAL5"));
    EXPECT_NEAR(controller.curFrameNumber, 13.0f, 1e-3);
}

TEST_F(MotionControllerTest, AtMostFivePassesWithoutTimePassing) {
    controller.setMotion(kPingA, 0.0f);
    // This call already makes the first jump, from PingA to PingB. The five passes of advance add
    // five more, which makes six patch requests and ends on PingA at the patched frame 7.
    EXPECT_EQ(controller.setDesiredState(kUnreached), 1);
    EXPECT_EQ(controller.curMotion, kPingB);
    ASSERT_EQ(controller.patches.size(), 1u);
    float dt = 0.5f;
    EXPECT_EQ(controller.advance(&dt), 0);
    EXPECT_EQ(dt, 0.0f) << "the time is given up after the fifth pass";
    EXPECT_EQ(controller.patches.size(), 6u) << "one jump per pass";
    EXPECT_EQ(controller.curMotion, kPingA);
    EXPECT_EQ(controller.curFrameNumber, 7.0f);
    EXPECT_TRUE(controller.deltas.empty()) << "nothing played";
}

TEST_F(MotionControllerTest, JumpToADesiredStateAndPatchedFrames) {
    controller.setMotion(kIdle, 5.0f);
    EXPECT_EQ(controller.setDesiredState(kRun), 1);
    EXPECT_EQ(controller.curMotion, kRun);
    EXPECT_EQ(controller.curFrameNumber, 2.0f);
    EXPECT_EQ(controller.desiredState, kRun);
    EXPECT_TRUE(controller.patches.empty());
    EXPECT_STREQ(controller.getCurrentStateName(), "run");

    // Idle's entry for this state jumps to Run, not to a motion showing kPatched, and has the
    // target frame -1. The frame therefore comes from the patch hook, and since the entry adopts
    // the new state, Run does not go on looking for kPatched. The state name matches in any case.
    controller.setMotion(kIdle, 5.0f);
    EXPECT_EQ(controller.setDesiredStateByName("PATCHED"), 1);
    EXPECT_THAT(controller.patches, ElementsAre("0@5->1"));
    EXPECT_EQ(controller.curMotion, kRun);
    EXPECT_EQ(controller.curFrameNumber, 7.0f);
    EXPECT_EQ(controller.desiredState, kRun) << "the transition adopts the new motion's state";

    controller.setMotion(kIdle, 5.0f);
    controller.setMotion(kRun, -1.0f);
    EXPECT_EQ(controller.patches.back(), "0@5->1") << "setMotion patches a frame of -1 too";
    EXPECT_EQ(controller.curFrameNumber, 7.0f);

    // A negative state withdraws the wish and is no error, unlike a number past the last state,
    // which is fatal.
    EXPECT_EQ(controller.setDesiredState(-5), 0);
    EXPECT_EQ(controller.desiredState, -1);
    controller.setMotionByName("wave", 3.0f);
    EXPECT_EQ(controller.curMotion, kWave);
    EXPECT_EQ(controller.curFrameNumber, 3.0f);
    // A state that exists but has no transition from the current motion gives 0 and leaves the
    // motion playing.
    EXPECT_EQ(controller.setDesiredState(kUnreached), 0) << "Wave has no way there";
    EXPECT_EQ(controller.curMotion, kWave);
}

TEST_F(MotionControllerTest, AtEndTransitionWaitsForTheEndFrame) {
    controller.setMotion(kIdle, 20.0f);
    ASSERT_EQ(controller.setDesiredState(kMotionToMotion), 1);
    ASSERT_GE(controller.tweenWeight, 0.0f);
    controller.setMotion(kIdle, 20.0f);
    // A running tween is set up by hand because Idle's own tweens would leave Idle, and the test
    // needs one active while Idle is still the current motion.
    controller.tweenWeight = 0.5f;
    controller.tweenType = kMotionTweenPoseToPose;
    // The result is 0 because nothing has switched yet. The transition is only kept as pending
    // until Idle reaches its end frame.
    EXPECT_EQ(controller.setDesiredState(kLand), 0);
    EXPECT_EQ(controller.tweenWeight, -1.0f) << "the running tween is cancelled at once";
    ASSERT_NE(controller.pendingTransition, nullptr);
    EXPECT_EQ(controller.pendingTransition->command, kMotionAtEnd);
    EXPECT_EQ(controller.curMotion, kIdle);

    float dt = 0.2f;  // 6 frames: still before the end frame 29
    controller.advance(&dt);
    EXPECT_EQ(controller.curMotion, kIdle);
    EXPECT_NEAR(controller.curFrameNumber, 26.0f, 1e-4);
    EXPECT_NE(controller.pendingTransition, nullptr);

    dt = 0.2f;  // 3 frames to the end, then Land from the pending frame 3
    controller.advance(&dt);
    EXPECT_EQ(controller.curMotion, kLand);
    EXPECT_NEAR(controller.curFrameNumber, 6.0f, 1e-4);
    EXPECT_EQ(controller.pendingTransition, nullptr) << "dropped once its target plays";
    EXPECT_EQ(controller.desiredState, kLand);

    dt = 0.2f;  // Land ends at frame 9 and goes back to Idle, adopting Idle's state
    controller.advance(&dt);
    EXPECT_EQ(controller.curMotion, kIdle);
    EXPECT_NEAR(controller.curFrameNumber, 3.0f, 1e-4);
    EXPECT_EQ(controller.desiredState, kIdle);
}

TEST_F(MotionControllerTest, AskingForTheShownStateDropsAPendingTransition) {
    controller.setMotion(kIdle, 5.0f);
    // Land is reached only at Idle's end, so this leaves a pending transition. Asking for the
    // state Idle already shows must drop it without restarting Idle or moving its frame.
    controller.setDesiredState(kLand);
    ASSERT_NE(controller.pendingTransition, nullptr);
    EXPECT_EQ(controller.setDesiredState(kIdle), 0);
    EXPECT_EQ(controller.pendingTransition, nullptr);
    EXPECT_EQ(controller.curMotion, kIdle);
    EXPECT_EQ(controller.curFrameNumber, 5.0f);
    EXPECT_EQ(controller.tweenWeight, -1.0f);
}

TEST_F(MotionControllerTest, EachTweenPlaysItsSidesAndEndsAfterItsDuration) {
    // Idle frame 5 to the target's frame 0 over 0.5 s, then 0.1 s and 1.0 s of play.
    struct SCase {
        int32_t command;
        float curAfter01, prevAfter01;
        float curAtEnd, prevAtEnd;
        int32_t deltasDuringFirst;
    };
    // A side marked as motion plays and one marked as pose stands still. 0.1 s moves a playing
    // side 3 frames. Of the next 1.0 s, 0.4 s finishes the tween, 12 frames, and 0.6 s plays the
    // target alone, 18 frames. A posed target thus ends at 18, a playing one at 3 + 30 = 33, and a
    // playing previous side at 8 + 12 = 20.
    const SCase cases[] = {
        {kMotionTweenPoseToPose, 0.0f, 5.0f, 18.0f, 5.0f, 0},
        {kMotionTweenPoseToMotion, 3.0f, 5.0f, 33.0f, 5.0f, 1},
        {kMotionTweenMotionToPose, 0.0f, 8.0f, 18.0f, 20.0f, 1},
        {kMotionTweenMotionToMotion, 3.0f, 8.0f, 33.0f, 20.0f, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        const int32_t target = c.command;  // the test list's tween targets share the command's index
        // One controller serves the four cases, so the tween state and the recordings of the case
        // before have to go first.
        controller.reset();
        controller.deltas.clear();
        controller.tweensBegun.clear();
        controller.setMotion(kIdle, 5.0f);
        EXPECT_EQ(controller.setDesiredState(target), 1);
        EXPECT_THAT(controller.tweensBegun, ElementsAre(std::pair<int32_t, int32_t>{c.command, kIdle}))
            << "begun before the fields change";
        EXPECT_EQ(controller.prevMotion, kIdle);
        EXPECT_EQ(controller.prevFrameNumber, 5.0f);
        EXPECT_EQ(controller.curMotion, target);
        EXPECT_EQ(controller.curFrameNumber, 0.0f);
        EXPECT_EQ(controller.tweenType, c.command);
        EXPECT_EQ(controller.tweenWeight, 1.0f);
        // The rate is 1 / 0.5 s, so 0.1 s takes 0.2 off the weight and leaves the 0.8 checked
        // below.
        EXPECT_EQ(controller.tweenRate, 2.0f);

        float dt = 0.1f;
        EXPECT_EQ(controller.advance(&dt), 0);
        EXPECT_NEAR(controller.tweenWeight, 0.8f, 1e-5);
        EXPECT_NEAR(controller.curFrameNumber, c.curAfter01, 1e-4);
        EXPECT_NEAR(controller.prevFrameNumber, c.prevAfter01, 1e-4);
        ASSERT_EQ(controller.deltas.size(), static_cast<size_t>(c.deltasDuringFirst));
        for (const SDelta& d : controller.deltas) {
            // The current side is told the tween weight, the previous side its complement.
            EXPECT_EQ(d.weight, d.motion == target ? 1.0f : 0.0f);
        }
        // The tween weight is the share of the previous motion: Idle counts 0.8, the target the
        // remaining 0.2, and a state shown by neither side 0.
        EXPECT_NEAR(controller.getStateWeight(kIdle), 0.8f, 1e-5);
        EXPECT_NEAR(controller.getStateWeight(target), 0.2f, 1e-5);
        EXPECT_EQ(controller.getStateWeight(kRun), 0.0f);
        int32_t current = -1;
        int32_t other = -1;
        float weight = 0.0f;
        controller.getStateBlend(&current, &weight, &other);
        EXPECT_EQ(current, target);
        EXPECT_EQ(other, kIdle);
        EXPECT_NEAR(weight, 0.2f, 1e-5);

        dt = 1.0f;
        EXPECT_EQ(controller.advance(&dt), 0);
        EXPECT_EQ(controller.tweenWeight, -1.0f) << "cancelled in the call in which it ran out";
        EXPECT_EQ(controller.tweenType, 0);
        EXPECT_NEAR(controller.curFrameNumber, c.curAtEnd, 1e-3);
        EXPECT_NEAR(controller.prevFrameNumber, c.prevAtEnd, 1e-3);
        EXPECT_EQ(controller.getStateWeight(target), 1.0f);
        EXPECT_EQ(controller.getStateWeight(kIdle), 0.0f);
        // Without a tween there is no second state. The blend then names the current state twice
        // with weight 1, so a caller can use the result without a special case.
        controller.getStateBlend(&current, &weight, &other);
        EXPECT_EQ(other, target);
        EXPECT_EQ(weight, 1.0f);
    }
}

TEST_F(MotionControllerTest, ATweenWithoutDurationSwitchesAtOnce) {
    controller.setMotion(kIdle, 5.0f);
    // Idle's entry for Wave is a tween with duration 0, which has no usable rate. The controller
    // goes straight to Wave's target frame 4, and the tween hook is not called.
    EXPECT_EQ(controller.setDesiredState(kWave), 1);
    EXPECT_EQ(controller.curMotion, kWave);
    EXPECT_EQ(controller.curFrameNumber, 4.0f);
    EXPECT_EQ(controller.tweenWeight, -1.0f);
    EXPECT_TRUE(controller.tweensBegun.empty());
}

// A tween runs at 1 / duration: a duration whose rate cannot be had, or one that never ends,
// switches at once; a tiny one that can be inverted still tweens and ends in the next call.
TEST_F(MotionControllerTest, EveryTweenThatStartsEnds) {
    const struct {
        const char* what;
        float duration;
        bool tweens;
    } cases[] = {
        {"too short to invert", std::numeric_limits<float>::denorm_min(), false},
        {"endless", std::numeric_limits<float>::infinity(), false},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), false},
        {"tiny", 1.0e-30f, true},
    };
    for (const auto& c : cases) {
        controller.setMotion(kIdle, 5.0f);
        controller.tweensBegun.clear();
        const SMotionTransition t = {0, kMotionTweenMotionToMotion, kRun, 2.0f, c.duration, 0, {}};
        controller.startTransition(&t);
        EXPECT_EQ(controller.curMotion, kRun) << c.what;
        EXPECT_EQ(controller.curFrameNumber, 2.0f) << c.what;
        EXPECT_EQ(controller.tweensBegun.size(), c.tweens ? 1u : 0u) << c.what;
        float dt = 0.1f;
        controller.advance(&dt);
        EXPECT_EQ(controller.tweenWeight, -1.0f) << c.what;
        EXPECT_EQ(controller.tweenType, 0) << c.what;
        // Run starts at frame 2 and plays 3 frames in 0.1 s whether or not a tween came first, so
        // even the tiny tween costs no visible time.
        EXPECT_NEAR(controller.curFrameNumber, 5.0f, 1e-3f) << c.what << ": Run plays on";
    }
}

TEST_F(MotionControllerTest, MotionToPoseHoldsTheLastFrameBeforeATweenEnd) {
    controller.setMotion(kFall, 8.0f);
    const SMotionTransition own = {0, kMotionTweenMotionToPose, kIdle, 0.0f, 1.0f, 0, {}};
    controller.startTransition(&own);
    float dt = 0.1f;  // 3 frames would run past Fall's 10 frames
    controller.advance(&dt);
    EXPECT_EQ(controller.prevMotion, kFall);
    // Fall stands at 8 and its last frame is 9. Its end transition is itself a tween, which cannot
    // begin while another is running, so the previous side waits at 9.
    EXPECT_EQ(controller.prevFrameNumber, 9.0f);
    EXPECT_EQ(controller.curFrameNumber, 0.0f) << "only the previous side plays";

    // A previous side whose end transition is a jump follows it.
    controller.setMotion(kRun, 18.0f);
    controller.startTransition(&own);
    dt = 0.1f;  // 2 frames to Run's end, then 1 from the loop's frame 0
    controller.advance(&dt);
    EXPECT_EQ(controller.prevMotion, kRun);
    // The previous side runs through all 20 frames before it wraps, so 18 + 3 ends at 1. The
    // current side would turn back at the end frame 19 and reach 2.
    EXPECT_NEAR(controller.prevFrameNumber, 1.0f, 1e-3);
}

TEST_F(MotionControllerTest, TweenInfoWritesThePreviousSideOnlyWhileTweening) {
    SMotionTweenInfo info;
    // The struct is filled with a pattern so that fields getTweenInfo does not write can be
    // recognised: an untouched 32-bit field reads 0x5A5A5A5A. Callers must not read the previous
    // side unless the tween type says that there is one.
    std::memset(&info, 0x5A, sizeof info);
    controller.setMotion(kRun, 4.0f);
    controller.getTweenInfo(&info);
    EXPECT_EQ(info.tweenType, 0);
    EXPECT_EQ(info.tweenWeight, -1.0f);
    EXPECT_EQ(info.curMotion, kRun);
    EXPECT_EQ(info.curState, kRun);
    EXPECT_EQ(info.curFrameNumber, 4.0f);
    EXPECT_EQ(info.prevMotion, 0x5A5A5A5A) << "untouched without a tween";

    controller.setMotion(kIdle, 5.0f);
    controller.setDesiredState(kMotionToPose);
    controller.getTweenInfo(&info);
    EXPECT_EQ(info.tweenType, kMotionTweenMotionToPose);
    EXPECT_EQ(info.tweenRate, 2.0f);
    EXPECT_EQ(info.tweenWeight, 1.0f);
    EXPECT_EQ(info.curMotion, kMotionToPose);
    EXPECT_EQ(info.curState, kMotionToPose);
    EXPECT_EQ(info.prevMotion, kIdle);
    EXPECT_EQ(info.prevState, kIdle);
    EXPECT_EQ(info.prevFrameNumber, 5.0f);
}

TEST_F(MotionControllerTest, PhasePositionsAndTheirInverse) {
    struct SCase {
        float frame;
        float position;
    };
    // Idle: 30 frames, phases at 10 and 20.
    const SCase toPosition[] = {{-2.0f, 0.0f}, {0.0f, 0.0f}, {5.0f, 0.5f}, {10.0f, 1.0f},
                                {15.0f, 1.5f}, {25.0f, 2.5f}, {29.5f, 2.95f}, {30.0f, 3.0f}};
    for (const SCase& c : toPosition) {
        controller.setMotion(kIdle, c.frame);
        EXPECT_NEAR(controller.getNormalizedFrame(), c.position, 1e-5) << c.frame;
    }
    // Here the position is the input and the frame the expected result. Position 2.99 would be
    // frame 29.9 but is held at the last frame, 29, as are positions past the end. A negative
    // position and one that is not a number both give frame 0.
    const SCase toFrame[] = {{0.0f, -1.0f}, {5.0f, 0.5f}, {15.0f, 1.5f}, {25.0f, 2.5f},
                             {29.0f, 2.99f}, {29.0f, 3.0f}, {29.0f, 7.0f},
                             {0.0f, std::numeric_limits<float>::quiet_NaN()}};
    for (const SCase& c : toFrame) {
        EXPECT_NEAR(controller.frameFromNormalized(kIdle, c.position), c.frame, 1e-4) << c.position;
    }
    // Without phases the whole motion is one phase.
    controller.setMotion(kRun, 5.0f);
    // Run has 20 frames and no phases, so frame 5 is a quarter of the way through its single
    // phase.
    EXPECT_NEAR(controller.getNormalizedFrame(), 0.25f, 1e-6);
    EXPECT_NEAR(controller.frameFromNormalized(kRun, 0.25f), 5.0f, 1e-5);
}

TEST_F(MotionControllerTest, UnbindingKeepsTheMotionByName) {
    controller.setMotion(kWave, 3.0f);
    controller.pendingTransition = &list.motions[kIdle]->transitions[1];
    controller.unbindMotionList();
    EXPECT_EQ(controller.getMotionList(), nullptr);
    EXPECT_STREQ(controller.motionName, "Wave");
    EXPECT_EQ(controller.pendingTransition, nullptr) << "nothing points into an unbound list";
    // The index is spoiled on purpose: binding the list again has to find Wave by the kept name
    // and then clear that name.
    controller.curMotion = 0;
    controller.setMotionList(&list);
    EXPECT_EQ(controller.curMotion, kWave);
    EXPECT_STREQ(controller.motionName, "");

    std::snprintf(controller.motionName, kMotionNameSize, "Swim");
    controller.curMotion = 5;
    controller.setMotionList(&list);
    EXPECT_EQ(controller.curMotion, 0) << "an unknown name falls back to the first motion";
}

// The controller line as the motion-state block holds it.
void loadLine(CMotionController& controller, const std::string& text) {
    // The stream reads the caller's text in place, and load finishes with it before this function
    // returns.
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    controller.load(in);
}

TEST_F(MotionControllerTest, LoadsAnIndexOrAQuotedName) {
    const std::string byIndex = "3,12.5 // a comment\nnext\n";
    CInStreamMemory in(byIndex.data(), static_cast<int32_t>(byIndex.size()));
    controller.load(in);
    EXPECT_EQ(controller.curMotion, 3);
    EXPECT_EQ(controller.curFrameNumber, 12.5f);
    EXPECT_STREQ(controller.motionName, "");
    char rest[8] = {};
    in.readLine(rest, sizeof rest);
    // The controller takes up the whole line, its comment included. In a save file the next reader
    // starts on the following line, so leftover text would be taken for that reader's data.
    EXPECT_STREQ(rest, "next") << "the rest of the line is skipped";

    loadLine(controller, "  \t\"wave\" , 7.25 // current motion name, curFrameNumber\n");
    // A loaded name cannot be turned into an index before a list is known. Until then -1 marks the
    // motion as unresolved and the name is kept for setMotionList.
    EXPECT_EQ(controller.curMotion, -1) << "unresolved until a list is bound";
    EXPECT_STREQ(controller.motionName, "wave");
    EXPECT_EQ(controller.curFrameNumber, 7.25f);
    controller.setMotionList(&list);
    EXPECT_EQ(controller.curMotion, kWave);

    loadLine(controller, "\"Swim\",1\n");
    controller.setMotionList(&list);
    EXPECT_EQ(controller.curMotion, 0);
}

TEST_F(MotionControllerTest, SavesTheNameAndRoundTripsThroughTheMotionStateBlock) {
    controller.setMotion(kWave, 7.25f);
    COutStreamMemory out;
    SPropertyState state;
    state.mode = kPropertySave;
    state.out = &out;
    // The block's braces are written at this indent and the controller's line one tab deeper,
    // which gives the one and two tabs in the expected text.
    std::snprintf(state.indent, sizeof state.indent, "\t");
    setPropertyState(state);
    propertyMotionState(&controller, "motion");
    const std::string text(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
    EXPECT_EQ(text, "\t{ // motion\n\t\t\"Wave\",7.25 // current motion name, curFrameNumber\n\t}\n");

    // No list is bound to this controller, so the name must survive loading and is resolved only
    // when setMotionList is called afterwards.
    CRecordingController loaded;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    state = SPropertyState{};
    state.mode = kPropertyLoad;
    state.in = &in;
    setPropertyState(state);
    propertyMotionState(&loaded, "motion");
    // The property state is global and still points at the local streams, so it is put back to its
    // defaults before they go out of scope.
    setPropertyState(SPropertyState{});
    EXPECT_STREQ(loaded.motionName, "Wave");
    EXPECT_EQ(loaded.curFrameNumber, 7.25f);
    loaded.setMotionList(&list);
    EXPECT_EQ(loaded.curMotion, kWave);
    EXPECT_EQ(in.eof(), 1) << "the block is read to its end";

    // A kept name is saved without a list.
    loaded.unbindMotionList();
    COutStreamMemory kept;
    loaded.save(kept, "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.data()), static_cast<size_t>(kept.tell())),
              "\"Wave\",7.25 // current motion name, curFrameNumber\n");
}

using MotionControllerDeathTest = MotionControllerTest;

TEST_F(MotionControllerDeathTest, DamagedLinesAreParseErrors) {
    const DeathTestFolder inFolder;
    // In order: no text, a name without quotes, an empty name, an index without a frame, a
    // negative index, a name without a frame, and a name of 40 characters. A line has to give a
    // valid motion and a frame, and nothing is filled in for a missing part.
    const char* const lines[] = {
        "", "walk,1\n", "\"\",1\n", "3\n", "-2,1\n", "\"wave\"\n",
        "\"0123456789012345678901234567890123456789\",1\n",  // longer than a motion name
    };
    for (const char* const line : lines) {
        EXPECT_EXIT(loadLine(controller, line), ExitedWithCode(1),
                    HasSubstr("CMotionController::load - error parsing file"))
            << line;
    }
}

// Each statement runs in a child process, so the fields and list entries changed inside these
// blocks do not reach the next check or the next test.
TEST_F(MotionControllerDeathTest, FatalErrorsNameTheirCause) {
    const DeathTestFolder inFolder;
    EXPECT_EXIT(controller.setDesiredState(kStateCount), ExitedWithCode(1),
                HasSubstr("CMotionController::setDesiredState - invalid state index 13, state count : 13"));
    EXPECT_EXIT(controller.setDesiredStateByName("swim"), ExitedWithCode(1),
                HasSubstr("Can't find state \"swim\" in motion list"));
    EXPECT_EXIT(controller.setMotionByName("swim", 0.0f), ExitedWithCode(1),
                HasSubstr("Can't find motion \"swim\" in motion list"));
    EXPECT_EXIT(
        {
            CMotionController unbound;
            COutStreamMemory out;
            unbound.save(out, "");
        },
        ExitedWithCode(1), HasSubstr("Tried to save motion controller state without setting motion list pointer!"));
    EXPECT_EXIT(
        {
            CMotionController base;
            base.setMotionList(&list);
            base.setDesiredState(kPatched);
        },
        ExitedWithCode(1), HasSubstr("CMotionController::findPatchToFrame should never be called for this base class!"));
    EXPECT_EXIT(
        {
            controller.setMotion(kRun, 0.0f);
            controller.tweenWeight = 0.5f;
            controller.tweenRate = 1.0f;
            controller.tweenType = 9;
            float dt = 0.1f;
            controller.advance(&dt);
        },
        ExitedWithCode(1), HasSubstr("CMotionController::advance: Tweening active but invalid tweenType: 9"));
    EXPECT_EXIT(
        {
            list.motions[kRun]->endTransition.command = 8;
            controller.setMotion(kRun, 18.0f);
            float dt = 0.1f;
            controller.advance(&dt);
        },
        ExitedWithCode(1), HasSubstr("Invalid transition command returned by CMotionControler::advanceComplex: 8"));
}

TEST_F(MotionControllerTest, ATargetFramePastTheEndFrameGivesNoTimeBack) {
    // Wave jumping to its own frame 18, past an end frame of 15, with a signal at 20 ahead: each
    // call would take time back and raise the signal again, and its owner's loop never end.
    list.motions[kWave]->endFrame = 15;
    list.motions[kWave]->endTransition.targetFrame = 18.0f;
    controller.setMotion(kWave, 18.0f);
    // From 18 to the end frame 15 is -3 frames, or -0.1 s at 30 frames a second. Counted as time
    // used, that would hand the caller more time than it gave. The time must come back as 0
    // instead, with no signal raised.
    float dt = 0.1f;
    EXPECT_EQ(controller.advance(&dt), 0);
    EXPECT_EQ(dt, 0.0f);
    EXPECT_TRUE(raisedEvents().empty()) << "nothing plays past the end frame";
}

// Draws the controller's debug lines through a bitmap font whose system font only records text and
// position. The base fixture is set up first and torn down last. The debug font, the flags and the
// layer settings are global, and the font pointer is cleared before the font member it refers to
// is destroyed.
class MotionDebugTextTest : public MotionControllerTest {
protected:
    void SetUp() override {
        MotionControllerTest::SetUp();
        font.lineHeight = 10;
        font.shadowDx = 2;
        font.shadowDy = 1;
        font.osFont = recorder;
        font.osFontMode = 1;
        gDebugFont = &font;
        restoreLayerDefaults();
        useTestCamera();
        motionDebugFlag = 1;
        renderingToTexture = 0;
    }
    void TearDown() override {
        gDebugFont = nullptr;
        motionDebugFlag = 0;
        renderingToTexture = 0;
        restoreLayerDefaults();
        MotionControllerTest::TearDown();
    }

    // The texts drawn, without their shadows (each drawn first, 2 right and 1 down).
    std::vector<std::string> texts() const {
        std::vector<std::string> main;
        // The even entries are the shadows, so reading starts at 1 and goes in steps of two. This
        // relies on each line being drawn exactly twice.
        for (size_t i = 1; i < recorder->drawn.size(); i += 2) {
            main.push_back(recorder->drawn[i]);
        }
        return main;
    }

    CBitFont font;
    RecordingOSFont* recorder = new RecordingOSFont();  // owned by the font
};

TEST_F(MotionDebugTextTest, LinesShowStateMotionAndTween) {
    controller.setMotion(kIdle, 5.0f);
    controller.drawDebugText(100, 50);
    // Lines are one lineHeight of 10 apart, and the shadow is offset by the font's 2 and 1, so the
    // line at 100,50 has its shadow at 102,51.
    EXPECT_THAT(texts(), ElementsAre("idle@100,50", "Idle :  5.00@100,60"));
    EXPECT_EQ(recorder->drawn[0], "idle@102,51") << "a shadow under each line";

    recorder->drawn.clear();
    // Land is only pending at this point, so the first line shows where the controller is heading
    // while the motion and its frame stay Idle's.
    controller.setDesiredState(kLand);
    controller.drawDebugText(0, 0);
    EXPECT_THAT(texts(), ElementsAre("idle -> land@0,0", "Idle :  5.00@0,10"));

    // The weight is 0.800 in each line because 0.1 s of a 0.5 s tween has passed. The lines are in
    // command order, so the command less the first tween command picks one.
    const char* const tweenLines[] = {"Tween pose->pose 0.800@0,20", "Tween pose->motion 0.800@0,20",
                                      "Tween motion->pose 0.800@0,20", "Tween motion->motion 0.800@0,20"};
    for (int32_t command = kMotionTweenPoseToPose; command <= kMotionTweenMotionToMotion; ++command) {
        controller.reset();
        controller.setMotion(kIdle, 5.0f);
        controller.setDesiredState(command);
        float dt = 0.1f;
        controller.advance(&dt);
        recorder->drawn.clear();
        controller.drawDebugText(0, 0);
        // Whichever side plays has moved 3 frames in 0.1 s: the previous one from 5 to 8, the
        // current one from 0 to 3. A posed side keeps the frame it began with.
        const std::string prevFrame = command >= kMotionTweenMotionToPose ? " 8.00" : " 5.00";
        const std::string cur = command == kMotionTweenPoseToMotion || command == kMotionTweenMotionToMotion ? " 3.00"
                                                                                                            : " 0.00";
        EXPECT_THAT(texts(), ElementsAre(std::string(kStateNames[command]) + "@0,0",
                                         std::string(list.motions[command]->name) + " : " + cur + "@0,10",
                                         tweenLines[command - kMotionTweenPoseToPose],
                                         "From Idle " + prevFrame + "@0,30"));
    }
}

TEST_F(MotionDebugTextTest, OverTheActorOnlyWhenAskedForAndOnScreen) {
    CBraskActor actor;
    std::snprintf(actor.name, sizeof actor.name, "Guard");
    // The text hangs from the top of the actor's box. With the model position at depth 10 this
    // height gives the point (0, 5, 10), which the camera puts on the screen.
    actor.box.max.y = 5.0f;
    controller.setMotion(kRun, 2.0f);
    // The test camera puts (0, 5, 10) at screen (32, 8).
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 10.0f});
    controller.drawDebugText3D(&actor);
    EXPECT_THAT(texts(), ElementsAre("Guard@-3,-25", "run@-3,-15", "Run :  2.00@-3,-5"));

    struct SCase {
        const char* what;
        int32_t debug;
        int32_t toTexture;
        float depth;
    };
    // Each case changes one condition of the draw that worked above, so an empty recording can be
    // put down to that condition. The recorder is cleared first, or the earlier lines would still
    // be counted.
    const SCase quiet[] = {
        {"debug display off", 0, 0, 10.0f},
        {"rendering into a texture", 1, 1, 10.0f},
        {"behind the camera", 1, 0, -10.0f},
    };
    for (const SCase& c : quiet) {
        recorder->drawn.clear();
        motionDebugFlag = c.debug;
        renderingToTexture = c.toTexture;
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, c.depth});
        controller.drawDebugText3D(&actor);
        EXPECT_TRUE(recorder->drawn.empty()) << c.what;
    }
}

}  // namespace
