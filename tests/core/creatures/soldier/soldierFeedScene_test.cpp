// A soldier of a generated mission fed on, harpooned and taken by a daemite, frame by frame.
#include "tests/core/creatures/soldier/SoldierFeedFixture.h"
#include "core/actors/event.h"
#include "core/creatures/daemite.h"
#include "support/random.h"
#include "tools/creatures/daemiterig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Thirty steps make one second of his timers; a loop of 110 frames runs a little under 3.7 s.
constexpr float kFrame = 1.0f / 30.0f;

// A soldier of a generated mission in the hall, the heroine's stand-in sending him scripted
// feeding, harpoon and latch requests, each frame stepping both; the rig has no transitions, so the
// soldier jumps into the motion state he asks for (unless dying), and the test counts his feeding
// timer down.
class SoldierFeedSceneTest : public SoldierFeedFixture {
protected:
    // The event list is reached through a global pointer and outlives a single test, so it is
    // emptied after the base set-up here and again in TearDown(); events left by one scene would
    // otherwise still be waiting in the next.
    void SetUp() override {
        SoldierFeedFixture::SetUp();
        *gEventList = CEventList();
    }
    void TearDown() override {
        // The mission goes first, while the rest of the fixture still stands; emptying the list
        // afterwards also clears anything the freeing may have added.
        gMission.freeMemory();
        *gEventList = CEventList();
        SoldierFeedFixture::TearDown();
    }
    // Loads a mission of one soldier, puts the heroine 3 units along z from him and lets him
    // settle. The checks are EXPECT because gtest's ASSERT needs a function returning void. The
    // soldier belongs to the mission, so the reference ends with gMission.freeMemory().
    CSoldier& grunt(const CVector& at = {48.0f, 0.0f, 20.0f}) {
        std::vector<CSoldier*> loaded = loadSoldierMission({{"Grunt", "soldier.dfm", 0, 0, at}}, 8.0f);
        EXPECT_EQ(loaded.size(), 1u);
        CSoldier& s = *loaded[0];
        heroine = &prey(at + CVector{0.0f, 0.0f, 3.0f});
        // Twenty frames, about 0.67 s, bring him to the ground; a mount on a soldier in the air is
        // refused, so the scenes need him landed.
        for (int32_t frame = 0; frame < 20; ++frame) {
            step(s);
        }
        EXPECT_NE(s.onGround, 0);
        // Stance 2 is the soldier on his feet. The feeding timer depends on it: with full blood
        // and from the front, the mount starts 4 s.
        s.stance = 2;
        return s;
    }
    // A rig with jump transitions would have switched at the request itself, before the soldier's
    // own think could ask for something else: the jump is taken before and after his frame.
    void step(CSoldier& s) {
        jump(s);
        s.process(kFrame);
        heroine->process(kFrame);
        // Counted down after both have moved, so the next request reads a timer one frame shorter.
        // It stops at 0, which keeps it in the range the random test checks.
        s.feedTimer = std::max(s.feedTimer - kFrame, 0.0f);
        jump(s);
    }
    static void jump(CSoldier& s) {
        // Dying and dead motions are left only by their own end.
        if (s.motion.desiredState >= 0 && s.motion.desiredState != s.currentState() && s.deathState() == 0) {
            s.motion.setMotion(s.motion.desiredState, 0.0f);
        }
    }
    // The placement lies where the pelvis offset of the mount type puts it.
    static void expectPlacementAtPelvis(CSoldier& s, const SFeedFields& reply, const int32_t mount) {
        // The expected point is worked out from the pose he has now, so call this right after the
        // request, before step() moves him or changes his motion.
        CVector local;
        getTranslation(s.getMountingInfo(mount), local);
        CVector world;
        s.localToWorld(world, local);
        EXPECT_LT((reply.alignPosition - world).length(), 1e-3f);
    }

    // Set by grunt() and null before it; step() uses it without a check, so a test calls grunt()
    // first.
    TestWalker* heroine = nullptr;
};

TEST_F(SoldierFeedSceneTest, TheHeroineFeedsOnAStandingSoldier) {
    CSoldier& s = grunt();
    // Low morale decides the end of the scene: the release then asks for 312, where a steadier
    // soldier would go back to state 1.
    s.morale = 0.2f;
    const float blood = s.hitPoints;
    SReply reply = feed(s, heroine, 0);
    ASSERT_EQ(reply.handled, 1);
    EXPECT_EQ(reply.fields.drain, blood + 10.0f);

    reply = feed(s, heroine, 1);
    ASSERT_EQ(reply.fields.mountAccepted, 1);
    EXPECT_EQ(reply.fields.standingMountFlag, 1);
    EXPECT_EQ(reply.fields.seizeAnimation, 1) << "her upright seize, whose drinks he answers";
    EXPECT_EQ(s.feedTimer, 4.0f);
    // The mount sets the level to 4 whatever the timer holds. Only the bite and the drinks work it
    // out from the time left, which is why the 4 s here soon read as level 2.
    EXPECT_EQ(s.drainLevel, 4);
    step(s);
    EXPECT_EQ(s.currentState(), 313);

    reply = feed(s, heroine, 3, asked(0, 1.0f));
    expectPlacementAtPelvis(s, reply.fields, 2);
    // Gathers each new level once, so the check below sees the order of the changes and not how
    // many frames each lasted.
    std::vector<int32_t> levels;
    float last = s.hitPoints + 1.0f;
    // With the step after the mount this makes 111 frames, or 3.7 s. The 4 s timer passes 1.5 s on
    // the way and does not run out before the release.
    for (int32_t frame = 0; frame < 110 && reply.handled != 0; ++frame) {
        step(s);
        // Feed states 4 and 5 both drink, so the loop takes them in turn and expects the same from
        // each: less blood and a placement at the pelvis.
        reply = feed(s, heroine, 4 + frame % 2, asked(0, 0.5f));
        if (levels.empty() || levels.back() != s.drainLevel) {
            levels.push_back(s.drainLevel);
        }
        EXPECT_LT(s.hitPoints, last);
        last = s.hitPoints;
        expectPlacementAtPelvis(s, reply.fields, 2);
    }
    EXPECT_EQ(s.currentState(), 314);
    EXPECT_EQ(levels, (std::vector<int32_t>{2, 1})) << "4 s of feeding: below 6.75 s at once, then below 1.5 s";
    feed(s, heroine, 7);
    step(s);
    EXPECT_EQ(s.currentState(), 312) << "afraid at morale 0.2";
    // The release clears the timer; about 0.3 s was still left on it.
    EXPECT_EQ(s.feedTimer, 0.0f);
    EXPECT_GT(s.hitPoints, 0.0f);
}

TEST_F(SoldierFeedSceneTest, TheHeroineFeedsOnALyingSoldierWhoBreaksFree) {
    CSoldier& s = grunt();
    // Laid on his back: the motion and both desired states agree, as after a real knock-down.
    s.motion.setMotion(315, 0.0f);
    // If the old desired state stayed, step() would jump him straight back to it and he would no
    // longer be lying down.
    s.motion.setDesiredState(315);
    s.desiredState = 315;
    s.stance = 1;
    SReply reply = feed(s, heroine, 1);
    ASSERT_EQ(reply.fields.mountAccepted, 1);
    EXPECT_EQ(reply.fields.standingMountFlag, 0);
    EXPECT_EQ(reply.fields.seizeAnimation, 0) << "her front seize, whose stab he takes lying down";
    step(s);
    EXPECT_EQ(s.currentState(), 315);
    SFeedFields stab;
    stab.frame = 2.0f;
    reply = feed(s, heroine, 2, stab);
    EXPECT_EQ(reply.handled, 1);
    EXPECT_STREQ(s.motion.getCurrentMotion()->name, "groundstabbedback");
    reply = feed(s, heroine, 3, asked(0, 0.1f));
    step(s);
    EXPECT_EQ(s.currentState(), 317);
    EXPECT_EQ(s.stance, 0);
    bool broke = false;
    // 600 frames are 20 s, more than the longest timer of 15 s, so he has to reach the last level
    // in time. At 0.01 a drink the loop takes 6 points at most, which keeps him alive to break
    // free.
    for (int32_t frame = 0; frame < 600 && !broke; ++frame) {
        step(s);
        reply = feed(s, heroine, 4, asked(0, 0.01f));
        // He breaks free on the level left by the drink before, so this comes one drink after the
        // level has fallen to 1.
        broke = reply.fields.ended != 0;
    }
    EXPECT_TRUE(broke);
    EXPECT_EQ(s.drainLevel, 1);
    EXPECT_LT(s.feedTimer, 1.5f);
    EXPECT_EQ(reply.handled, 0);
    expectPlacementAtPelvis(s, reply.fields, 0);
    feed(s, heroine, 7);
    EXPECT_EQ(s.desiredState, 219);
}

TEST_F(SoldierFeedSceneTest, TheBloodStormKillsHimAndPartsFly) {
    CSoldier& s = grunt();
    feed(s, heroine, 1);
    step(s);
    feed(s, heroine, 3, asked(0, 1.0f));
    SFeedFields storm = asked(0, 2.0f);
    // A point 4 units above the heroine, towards which the blood of the wounds streams.
    storm.bloodTarget = heroine->position + CVector{0.0f, 4.0f, 0.0f};
    // Up to 240 points are asked for in 4 s, enough to empty him while the storm's motion runs
    // through its phases.
    for (int32_t frame = 0; frame < 120; ++frame) {
        feed(s, heroine, 6, storm);
        step(s);
    }
    EXPECT_EQ(s.currentState(), 230);
    EXPECT_NE(s.deathState(), 0);
    EXPECT_LE(s.hitPoints, 0.0f);
    EXPECT_GT(gBodyPartPool.usedCount, 1) << "wounds flew off";
    EXPECT_FALSE(gore.streams.empty());
    // A negative index means that the model has no such part, and then there is no hat to lose.
    if (s.soldierParts[S::kPartHat] >= 0) {
        EXPECT_FALSE(s.hasPart(S::kPartHat));
    }
}

TEST_F(SoldierFeedSceneTest, TheHarpoonHooksPullsDragsSlamsAndTears) {
    CSoldier& s = grunt();
    SHarpoonReply reply = harpoon(s, heroine, 0);
    ASSERT_EQ(reply.handled, 1);
    ASSERT_TRUE(reply.exchange.hasPoint());
    SHarpoonExchange pull;
    pull.angles = {0.0f, 0.0f, 0.0f};
    reply = harpoon(s, heroine, 1, pull);
    ASSERT_EQ(reply.handled, 1);
    step(s);
    EXPECT_EQ(s.currentState(), 321);
    const CVector start = s.position;
    SHarpoonExchange drag;
    // Twenty drags of 0.1 add up to 2 units; the check below asks for more than 1.5, leaving room
    // for the frames in which he changes motion.
    drag.pull = {0.1f, 0.0f, 0.0f};
    for (int32_t frame = 0; frame < 20; ++frame) {
        harpoon(s, heroine, 2, drag);
        step(s);
    }
    EXPECT_EQ(s.currentState(), 324);
    EXPECT_GT(s.position.x - start.x, 1.5f) << "dragged along the pull";
    // The question mark is part of the recorded name: std::count compares whole strings and
    // expands no pattern.
    EXPECT_GE(std::count(sounds.played.begin(), sounds.played.end(), "harpoon-scream?.wav"), 1);
    harpoon(s, heroine, 4);
    step(s);
    EXPECT_EQ(s.currentState(), 326);
    s.hitPoints = 40.0f;
    SHarpoonExchange tear;
    tear.part = s.soldierParts[S::kPartLArm];
    // The arm has to be there first, or its absence after the tear would prove nothing.
    ASSERT_TRUE(s.hasPart(S::kPartLArm));
    reply = harpoon(s, heroine, 6, tear);
    EXPECT_NE(reply.exchange.severedPart, nullptr);
    EXPECT_FALSE(s.hasPart(S::kPartLArm));
    harpoon(s, heroine, 5);
    EXPECT_EQ(s.motion.desiredState, 204) << "recovering";
}

TEST_F(SoldierFeedSceneTest, ADaemiteBurstsHisHead) {
    // The daemite's files must be in the folder before setup() below, which needs the model named
    // there.
    for (const auto& [path, bytes] : creaturerig::creatureFiles("daemite", creaturerig::daemiteRig())) {
        folder.write(path, bytes);
    }
    CSoldier& s = grunt();
    auto made = std::make_unique<CDaemite>();
    made->motion.setModelName("daemite.dfm");
    made->setPositionAndOrientation(s.position + CVector{0.0f, 0.0f, -4.0f}, CVector{0.0f, 0.0f, 0.0f});
    made->setup();
    // Ownership moves into place(), so from here on only the returned reference may be used; made
    // is empty.
    CDaemite& daemite = place(std::move(made));
    ASSERT_TRUE(daemite.infectVictim(&s, false));
    step(s);
    EXPECT_EQ(s.currentState(), 332);
    // Kinds 1 to 3 lead him from 332 to 335. Each is followed by a frame, so that the motion it
    // asks for is playing when the next one arrives.
    for (int32_t kind = 1; kind <= 3; ++kind) {
        SLatchRequest request;
        request.requester = &daemite;
        request.kind = kind;
        request.frame = 4.0f;
        s.acceptLatch(&request);
        EXPECT_TRUE(request.accepted);
        step(s);
    }
    EXPECT_EQ(s.currentState(), 335);
    // Raised by hand just before kind 4, the burst.
    s.burstReady = 1;
    SLatchRequest burst;
    burst.requester = &daemite;
    burst.kind = 4;
    s.acceptLatch(&burst);
    // No frame follows the burst, so the checks read the states he asks for and not the one that
    // plays.
    EXPECT_EQ(s.desiredState, 336);
    EXPECT_EQ(s.motion.desiredState, 336);
    EXPECT_TRUE(s.hasPart(S::kPartTorsoBone));
    EXPECT_FALSE(s.hasPart(S::kPartHead1));
    // The burst lifts his hit points above their maximum, which is why the random test leaves out
    // the frames with an accepted burst when it checks that they do not rise.
    EXPECT_EQ(s.hitPoints, s.maxHitPoints + 250.0f);
    EXPECT_GT(gBodyPartPool.usedCount, 0) << "the head flew";
}

// Random requests of every kind, good and bad, never leave a number that is not one, flags that
// do not match, or hit points that rise (but at the burst).
TEST_F(SoldierFeedSceneTest, RandomRequestsKeepTheSoldierSound) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, 1.0f, -1.0f, 5.0f, 1e30f, -1e30f, kNaN, 3.0f, 12.0f, 100.0f};
    // Both bounds can be drawn, so 0 to 9 must match the ten entries of the array; change them
    // together.
    auto any = [&]() { return values[randomInt(0, 9)]; };
    for (int32_t run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        // The seeds 100 to 105 make a failing run repeatable. The mission of the run before is
        // freed before grunt() loads a new one.
        seedRandom(100 + static_cast<uint32_t>(run));
        gMission.freeMemory();
        CSoldier& s = grunt();
        for (int32_t i = 0; i < 150; ++i) {
            const float before = s.hitPoints;
            const int32_t what = randomInt(0, 2);
            bool burst = false;
            if (what == 0) {
                SFeedFields ask;
                ask.fromBehind = static_cast<uint8_t>(randomInt(0, 1));
                ask.drain = any();
                ask.frame = any();
                ask.yawChange = any();
                ask.bloodTarget = {any(), any(), any()};
                // The feed states go from 0 to 7, so -2 to 9 also sends numbers on both sides that
                // must do nothing.
                const int32_t state = randomInt(-2, 9);
                const SReply reply = feed(s, heroine, state, ask, static_cast<uint8_t>(randomInt(0, 1)));
                if (state == 1 && reply.fields.mountAccepted != 0) {
                    EXPECT_EQ(reply.fields.standingMountFlag, s.desiredState == 313 ? 1 : 0);
                }
                if (reply.fields.ended != 0) {
                    // Breaking free has to show in three places at once: the soldier's own flag,
                    // the reply's ended flag and a refused request.
                    EXPECT_EQ(s.brokeFree, 1);
                    EXPECT_EQ(reply.handled, 0);
                }
            } else if (what == 1) {
                SHarpoonExchange ask;
                ask.pull = {any() * 0.01f, 0.0f, any() * 0.01f};
                ask.angles = {0.0f, any(), 0.0f};
                ask.part = randomInt(-2, 120);
                harpoon(s, heroine, randomInt(-1, 8), ask, static_cast<uint8_t>(randomInt(0, 1)));
            } else {
                SLatchRequest request;
                request.requester = randomInt(0, 5) == 0 ? nullptr : heroine;
                request.kind = randomInt(-2, 7);
                request.frame = any();
                request.fromHead = randomInt(0, 1) == 1;
                s.burstReady = static_cast<uint8_t>(randomInt(0, 1));
                s.acceptLatch(&request);
                burst = request.accepted && request.kind == 4;
                if (request.accepted) {
                    // An accepted latch makes her his controller, so later requests of the run
                    // also meet a soldier who is held.
                    s.whoIsControllingMe = heroine;
                }
                EXPECT_TRUE(finite(request.offset));
            }
            step(s);
            // Only the burst raises them; a death sets them to 0.
            if (!burst) {
                // From -3 points a death's 0 would count as a rise, so the bound is max(-3, 0) =
                // 0; from 40 it stays 40.
                EXPECT_LE(s.hitPoints, std::max(before, 0.0f)) << "request " << i;
            }
            EXPECT_TRUE(finite(s.lastMountPosition));
            EXPECT_TRUE(finite(s.lastMountAngles));
            EXPECT_TRUE(finite(s.position));
            EXPECT_TRUE(finite(s.angles));
            EXPECT_GE(s.drainLevel, 0);
            EXPECT_LE(s.drainLevel, 4);
            EXPECT_GE(s.feedTimer, 0.0f);
            EXPECT_LE(s.feedTimer, 15.0f);
        }
    }
}

}  // namespace
