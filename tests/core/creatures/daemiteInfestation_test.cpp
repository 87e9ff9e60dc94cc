// A daemite taking a host: the approach, riding in his head, bursting out and aborts.
#include "tests/core/creatures/DaemiteFixture.h"
#include "TestActors.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using D = CDaemite;
constexpr float kFrame = 1.0f / 30.0f;

class DaemiteInfestationTest : public DaemiteFixture {
protected:
    // Both step a frame, the host first.
    static void step(CDaemite& d, TestHost& h, const int32_t frames = 1) {
        for (int32_t i = 0; i < frames; ++i) {
            h.motion.updatePose();
            d.process(kFrame);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Starting from the script

TEST_F(DaemiteInfestationTest, ScriptMisuseIsRefusedWithItsMessage) {
    CDaemite& d = daemite();
    TestHost& free = host({32.0f, 0.0f, 20.0f});
    TestHost& taken = host({40.0f, 0.0f, 20.0f});
    TestHost& refusing = host({24.0f, 0.0f, 20.0f});
    TestWalker& walker = prey<TestWalker>({20.0f, 0.0f, 20.0f});
    std::snprintf(walker.name, sizeof walker.name, "Walker");
    taken.whoIsControllingMe = &walker;
    refusing.canInfest = 0;
    // Four refusals for different reasons: no host, a character of the wrong kind, one already
    // under another's control, and one that does not allow it. They come before the success, since
    // a daemite that holds a host refuses again, as the last call shows.
    EXPECT_FALSE(d.infectVictim(nullptr, false));
    EXPECT_FALSE(d.infectVictim(&walker, false));
    EXPECT_FALSE(d.infectVictim(&taken, false));
    EXPECT_FALSE(d.infectVictim(&refusing, false));
    EXPECT_EQ(d.currentState(), D::kStateFallOff) << "a refusal makes it fall off";
    EXPECT_EQ(d.host.get(), nullptr);
    EXPECT_TRUE(d.infectVictim(&free, false));
    EXPECT_FALSE(d.infectVictim(&free, false));
    const std::string log = debugText();
    for (const char* const line :
         {"'Daemite' was not able to infest because the host wasn't set in the script!\n",
          "I don't know how to infest 'Walker'.\n", "I don't know how to infest 'Grunt'.\n",
          "'Daemite' was not able to infest 'Grunt' while infesting from script.\n",
          "'Daemite' was not able to infest 'Grunt' while infesting from script.\n We already have a host!\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
    }
}

// Taking a host links both sides and drops the old business: the host names the daemite as his
// controller, the victim is forgotten and the goal relaxes. His speed of 1.25 is copied, and with
// a maximum of 100 the hit points go to 350.
TEST_F(DaemiteInfestationTest, TakingAHostSetsControlHitPointsAndTheApproachBySide) {
    struct Row {
        float hostYaw;
        int32_t state;
    };
    // The host at z 20 facing -z has the daemite in front of him; facing +z, behind.
    for (const Row& row : {Row{kPi, D::kStateApproachFront}, Row{0.0f, D::kStateApproachBehind}}) {
        CDaemite& d = daemite();
        TestHost& h = host({32.0f, 0.0f, 20.0f}, row.hostYaw);
        h.speed = 1.25f;
        TestVictim& victim = prey<TestVictim>({10.0f, 0.0f, 10.0f});
        d.victimInfo.victim = &victim;
        d.maxHitPoints = 100.0f;
        ASSERT_TRUE(d.infectVictim(&h, false));
        EXPECT_EQ(d.currentState(), row.state);
        EXPECT_EQ(h.whoIsControllingMe, &d);
        EXPECT_EQ(d.victimInfo.victim, nullptr);
        EXPECT_EQ(d.goal, kGoalRelaxed);
        EXPECT_FLOAT_EQ(d.hitPoints, 350.0f);
        EXPECT_FLOAT_EQ(d.speed, 1.25f);
        EXPECT_EQ(d.fromHead, 0);
        actors.clear();
    }
}

TEST_F(DaemiteInfestationTest, TheApproachFacesTheHostFromTheFrontAndKeepsHisYawFromBehind) {
    struct Row {
        int32_t state;
        float yaw;
    };
    // The host's yaw is 1. From the front and in the final approach the daemite faces him, so it
    // turns to 1 plus half a turn, wrapped to about -2.14; from behind it takes his yaw of 1.
    for (const Row& row : {Row{D::kStateApproachFront, wrapAngle(1.0f + kPi)}, Row{D::kStateApproachBehind, 1.0f},
                           Row{D::kStateApproachFinal, wrapAngle(1.0f + kPi)}}) {
        CDaemite& d = daemite();
        TestHost& h = host({32.0f, 0.0f, 20.0f}, 1.0f);
        ASSERT_TRUE(d.infectVictim(&h, false));
        // Replaces the state infectVictim chose by side, so each row tests its own.
        putInState(d, row.state);
        // A second is time enough for the whole turn; the move is at most 16 units.
        d.thinkInfesting(row.state, 0.25f);
        // At 16 units a second a quarter second covers 4, from z 10 to z 14. The final approach is
        // left out of this check.
        if (row.state != D::kStateApproachFinal) {
            EXPECT_NEAR((d.position - CVector{32.0f, 0.0f, 14.0f}).length(), 0.0f, 1e-3f) << "4 of 10 units";
        }
        // The move stops at the host: a second would cover 16 units, but after the first step only
        // 6 are left, and the daemite ends on his position.
        d.thinkInfesting(row.state, 1.0f);
        EXPECT_NEAR(wrapAngle(d.angles.y - row.yaw), 0.0f, 1e-4f) << row.state;
        EXPECT_NEAR((d.position - h.position).length(), 0.0f, 1e-3f);
        EXPECT_EQ(d.ghostCollision, 1);
        actors.clear();
    }
}

// The final approach goes on to the slide past 0.98 of its looping motion, or once the motion has
// wrapped round without a frame in that window.
TEST_F(DaemiteInfestationTest, TheFinalApproachEndsNearItsEndOrOnceItWrapped) {
    struct Row {
        float before;
        float now;
        bool slides;
    };
    // The struggle has 30 frames: 29.5 lies past 0.98, 29 short of it.
    for (const Row& row : {Row{0.0f, 15.0f, false}, Row{15.0f, 29.0f, false}, Row{15.0f, 29.5f, true},
                           Row{29.0f, 0.0f, true}, Row{29.0f, 1.0f, true}}) {
        SCOPED_TRACE(testing::Message() << row.before << " then " << row.now);
        CDaemite& d = daemite();
        TestHost& h = host();
        ASSERT_TRUE(d.infectVictim(&h, false));
        putInState(d, D::kStateApproachFinal);
        d.motion.curFrameNumber = row.before;
        // The first call takes note of the earlier frame, with no slide yet, and the second is
        // judged against it: from 29 to 0 or 1 the frame has gone back, which means a wrap, though
        // neither frame lies past 0.98.
        d.thinkInfesting(D::kStateApproachFinal, kFrame);
        ASSERT_EQ(d.desiredState, D::kStateApproachFinal);
        d.motion.curFrameNumber = row.now;
        d.thinkInfesting(D::kStateApproachFinal, kFrame);
        EXPECT_EQ(d.desiredState == D::kStateSlide, row.slides);
        actors.clear();
    }
}

// With true the approach, slide and belly are skipped: the daemite is put at the head burst
// straight away, and one step is enough to have it ride, with its head shown and kPartTorso3
// hidden.
TEST_F(DaemiteInfestationTest, TheScriptCommandWithTrueBurstsFromTheHead) {
    CDaemite& d = daemite();
    TestHost& h = host();
    ASSERT_TRUE(d.infectVictim(&h, true));
    EXPECT_EQ(d.fromHead, 1);
    EXPECT_EQ(d.currentState(), D::kStateHeadBurst);
    step(d, h);
    EXPECT_EQ(d.ridingInside, 1);
    EXPECT_EQ(h.kinds.front(), 0);
    EXPECT_EQ(h.kinds.back(), 5) << "it rides at once";
    EXPECT_TRUE(d.hasPart(D::kPartHead1));
    EXPECT_FALSE(d.hasPart(D::kPartTorso3));
}

TEST_F(DaemiteInfestationTest, TheSlideHidesPartsByItsPhase) {
    CDaemite& d = daemite();
    TestHost& h = host();
    ASSERT_TRUE(d.infectVictim(&h, false));
    putInState(d, D::kStateSlide);
    // Phase position 2.5 lies halfway between the phase frames 4 and 6.
    d.motion.curFrameNumber = 5.0f;
    ASSERT_FLOAT_EQ(d.motion.getNormalizedFrame(), 2.5f);
    // No time passes, so the phase stays at 2.5: phase 2 plus half the way from frame 4 to frame
    // 6.
    d.thinkInfesting(D::kStateSlide, 0.0f);
    std::vector<int32_t> hidden = {D::kPartHead1, D::kPartHead2, D::kPartJaw,    D::kPartR4Arm, D::kPartL4Arm,
                                   D::kPartNeck,  D::kPartTorso1, D::kPartTorso2, D::kPartRArm,  D::kPartLArm};
    // Vectors compare element by element, so the list is sorted to match the order missingParts
    // returns.
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(missingParts(d), hidden);
    EXPECT_EQ(h.kinds.back(), 2);
}

TEST_F(DaemiteInfestationTest, ALostOrRefusingHostAbortsAtEveryStage) {
    struct Row {
        int32_t state;
        bool lost;
        const char* message;
        bool bodyShown;
    };
    // Each stage from the slide on has one message for a host who is gone and another for one who
    // refuses. bodyShown tells whether aborting gives back the torso part: not during the
    // approach, but from the slide on.
    const Row rows[] = {
        {D::kStateApproachFront, true, "'Daemite' lost his host while infesting - aborting infestation.\n", false},
        {D::kStateApproachFinal, false, "'Daemite' was denied while infesting - aborting infestation.\n", false},
        {D::kStateSlide, true, "'Daemite' lost his host while sliding down throat - aborting infestation.\n", true},
        {D::kStateSlide, false, "'Daemite' was denied while sliding down throat - aborting infestation.\n", true},
        {D::kStateBelly, true, "'Daemite' lost his host while waiting in his belly - aborting infestation.\n", true},
        {D::kStateBelly, false, "'Daemite' was denied while waiting in his belly - aborting infestation.\n", true},
        {D::kStateHeadBurst, true, "'Daemite' lost his host while bursting head - aborting infestation.\n", true},
        {D::kStateHeadBurst, false, "'Daemite' was denied while bursting head - aborting infestation.\n", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        CDaemite& d = daemite();
        TestHost& h = host();
        ASSERT_TRUE(d.infectVictim(&h, false));
        putInState(d, row.state);
        // Both parts are cut beforehand so that the abort has something to restore; the torso part
        // comes back once the slide has begun, the head part does not.
        cut(d, D::kPartTorso3);
        cut(d, D::kPartHead1);
        if (row.lost) {
            // The host leaves the mission.
            for (auto it = actors.begin(); it != actors.end(); ++it) {
                if (it->get() == &h) {
                    // Erasing frees the host, so h must not be used afterwards; his controller is
                    // checked below only when he refused.
                    actors.erase(it);
                    break;
                }
            }
        } else {
            // Each stage puts a different question to the host, numbered 1 to 4 here, and he
            // refuses the one that belongs to the stage. The last branch serves the head burst;
            // the front approach never gets here, as its row loses the host.
            h.refuseKind = row.state == D::kStateApproachFinal ? 1
                           : row.state == D::kStateSlide        ? 2
                           : row.state == D::kStateBelly        ? 3
                                                                : 4;
        }
        d.thinkInfesting(row.state, kFrame);
        EXPECT_EQ(d.host.get(), nullptr);
        EXPECT_EQ(d.currentState(), D::kStateStand);
        EXPECT_EQ(d.hasPart(D::kPartTorso3), row.bodyShown);
        EXPECT_FALSE(d.hasPart(D::kPartHead1)) << "the head keeps its status";
        EXPECT_NE(debugText().find(row.message), std::string::npos);
        if (!row.lost) {
            EXPECT_EQ(h.whoIsControllingMe, nullptr);
        }
        actors.clear();
    }
}

TEST_F(DaemiteInfestationTest, AHostBoneOutsideTheSkeletonIsARefusal) {
    CDaemite& d = daemite();
    TestHost& h = host();
    ASSERT_TRUE(d.infectVictim(&h, true));
    // Broken after the takeover, so that the step is what meets the bad bone. The daemite then
    // lets go on both sides, just as when he refuses.
    h.badBone = true;
    step(d, h);
    EXPECT_EQ(d.host.get(), nullptr);
    EXPECT_EQ(h.whoIsControllingMe, nullptr);
}

TEST_F(DaemiteInfestationTest, HeldOnUntilTheHostLetsGo) {
    CDaemite& d = daemite();
    TestHost& h = host();
    // Both halves of the link are set by hand, as infectVictim is not used; the single think must
    // then undo both and put the daemite back on its feet.
    d.host = &h;
    h.whoIsControllingMe = &d;
    putInState(d, D::kStateHeldOn);
    d.thinkInfesting(D::kStateHeldOn, kFrame);
    EXPECT_EQ(d.host.get(), nullptr) << "the soldier keeps the base answer: a refusal";
    EXPECT_EQ(h.whoIsControllingMe, nullptr);
    EXPECT_EQ(d.currentState(), D::kStateStand);
}

}  // namespace
