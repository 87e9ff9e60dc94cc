// The heroine's feeding states on the state-machine rig, against a victim that answers feedOnMe
// with the reply it is given: seize, hold, drink (drain, hit points, the mash rate, the feeding
// voice, blood), the endings with the push back to where the grab began, and the release.
#include "core/effects/gore.h"
#include "core/world/groundType.h"
#include "core/world/portal.h"
#include "support/angles.h"
#include "tests/core/characters/heroine/HeroStateFixture.h"
#include "tools/level/levelwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using herostate::FeedVictim;
using herostate::Heroine;

// What requestedState holds when a rule asks for no change; FeedWalkTest::step acts only on
// requests of 0 or more.
constexpr int32_t kNone = -1;

// Blood particles asked of the gore pool.
class BloodLog : public CGore {
public:
    // saved takes the old gGore before the body overwrites it, so the log must go out of scope
    // before anything else replaces the global, or the destructor would put back the wrong pool.
    BloodLog() : saved(gGore) { gGore = this; }
    ~BloodLog() override { gGore = saved; }
    BloodLog(const BloodLog&) = delete;
    BloodLog& operator=(const BloodLog&) = delete;
    void spawnBloodParticle(const CVector& position, const CVector* velocity, const int32_t bloodType) override {
        points.push_back(position);
        // A null velocity is logged as 99 on each axis, which fails the range checks of the
        // bleeding test instead of passing as a plausible speed.
        speeds.push_back(velocity != nullptr ? *velocity : CVector{99.0f, 99.0f, 99.0f});
        types.push_back(bloodType);
    }
    // Not owned; kept only to be put back by the destructor.
    CGore* saved;
    std::vector<CVector> points;
    std::vector<CVector> speeds;
    std::vector<int32_t> types;
};

// Shared setup for the feeding rules. The numbers are picked so that each source can be told apart
// in a result: the victim's own yaw is 0.3, the yaw in its reply 1.2, and the yaw stored in
// feedPoint 0.2. The blood log is a member, so it stands in for gGore from construction to the end
// of the test.
class FeedTest : public HeroStateTest {
protected:
    void SetUp() override {
        HeroStateTest::SetUp();
        victim.position = {0.0f, 0.0f, 4.0f};
        victim.setPositionAndOrientation(victim.position, CVector{0.0f, 0.3f, 0.0f});
        // Half of the maximum, which makes a measured feed last 2 + 2 x 0.5 = 3 seconds.
        victim.hitPoints = 50.0f;
        victim.maxHitPoints = 100.0f;
        victim.bloodType = 3;
        victim.reply.accepted = 1;
        victim.reply.bloodDrawn = 1;
        victim.reply.alignPosition = {1.0f, 2.0f, 3.0f};
        victim.reply.alignAngles = {0.0f, 1.2f, 0.0f};
        Heroine& hero = *heroine;
        hero.feedVictim = &victim;
        // sendFeedEnd sets this to 1 once the victim is told and then stays silent, so tests that
        // end several feeds in a loop must clear it each time.
        hero.feedReleased = 0;
        hero.feedFromBehind = 1;
        // The y is the stored yaw. It lies exactly 1 below the reply's 1.2, so a yaw blended
        // between them reads 0.2 + blend.
        hero.feedPoint = {0.0f, 0.2f, 0.0f};
        hero.feedAnchor = {0.0f, 0.0f, -2.0f};
        hero.hitPoints = 500.0f;
        hero.maxHitPoints = 1000.0f;
        hero.turnRate = 0.1f;
    }

    FeedVictim victim;
    BloodLog blood;
};

// Runs both seizes, 67 from the front and 71 off the ground, before, halfway through and after the
// blend. The blend follows the motion frame: 5 gives 0, 15 gives 0.5 and 25 gives 1. Until it
// reaches 1 the rule keeps asking for its own state; then 67 goes on to 68 and 71 to 75.
TEST_F(FeedTest, SeizeBlendsTowardTheVictimThenHoldsWithAMeasuredFeed) {
    struct SCase {
        int32_t state;
        float motionFrame;
        float blend;
        int32_t requested;
        // The front seize asks the view for the bite camera (time effect 3): the camera follows
        // the victim's head instead of her taking the feeding yaw. Either runs on every frame of
        // the seize, whatever the blend.
        bool biteCamera;
    };
    const SCase cases[] = {{67, 5.0f, 0.0f, 67, true},
                           {71, 15.0f, 0.5f, 71, false},
                           {67, 25.0f, 1.0f, 68, true},
                           {71, 25.0f, 1.0f, 75, false}};
    // A value the victim's head does not have, so a focus the rule failed to write shows up in the
    // comparison with the head point.
    const CVector unset = {-7.0f, -7.0f, -7.0f};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " at " + std::to_string(c.motionFrame));
        Heroine& hero = *heroine;
        victim.kinds.clear();
        victim.asked.clear();
        // This and the velocity and yawDelta below start away from zero, so the zeros expected
        // later can only come from the rule.
        hero.harpoonState = 4;
        // Restored for each case because state 71 overwrites the yaw in it; without this the next
        // case would blend from the wrong start.
        hero.feedPoint = {0.0f, 0.2f, 0.0f};
        hero.velocity = {1.0f, 1.0f, 1.0f};
        hero.yawDelta = 0.5f;
        hero.biteCamGoals.focus = unset;
        const SHeroFrame frame = runRule(c.state, c.motionFrame);
        EXPECT_EQ(frame.requestedState, c.requested);
        EXPECT_EQ(hero.harpoonState, 0);
        EXPECT_EQ(frame.movementMode, 0);
        EXPECT_EQ(frame.gravity, 0.0f);
        EXPECT_TRUE(frame.noLook);
        EXPECT_EQ(hero.yawDelta, 0.0f);
        EXPECT_EQ(hero.velocity.length(), 0.0f);
        // An assertion that stops the test, since the next lines index the first request.
        ASSERT_THAT(victim.kinds, ElementsAre(0));
        EXPECT_EQ(victim.requesters[0], &hero);
        EXPECT_EQ(victim.asked[0].fromBehind, 1);
        EXPECT_FLOAT_EQ(hero.feedBlend, c.blend);
        // Her yaw from the stored 0.2 toward the victim's 1.2 by the blend.
        EXPECT_NEAR(hero.angles.y, 0.2f + c.blend, 1e-4f);
        EXPECT_EQ(hero.bonePoseOverride.active, 1);
        EXPECT_FLOAT_EQ(hero.bonePoseOverride.weight, c.blend);
        EXPECT_EQ(hero.bonePoseOverride.bone, hero.bodyBones[22]);
        EXPECT_EQ(hero.bonePoseOverride.position.z, 3.0f);
        if (c.blend == 1.0f) {
            // 2 + 2 x (50 / 100) seconds to drain 50 hit points.
            EXPECT_FLOAT_EQ(hero.feedDuration, 3.0f);
            // The rate is the victim's hit points over the measured duration, 50 / 3, or about
            // 16.7 a second, so the feed time and the hit points run out together.
            EXPECT_FLOAT_EQ(hero.feedDrainRate, 50.0f / 3.0f);
            EXPECT_EQ(hero.feedTime, 0.0f);
        }
        EXPECT_EQ(hero.getMotionTimeEffect(), c.biteCamera ? 3 : 2);
        CVector head;
        hero.getFeedVictimHeadPoint(head);
        // The camera's goal is the victim's head either way; without the bite camera the view
        // looks at it at once.
        EXPECT_EQ(hero.biteCamGoals.focus.x, head.x);
        EXPECT_EQ(hero.biteCamGoals.focus.y, head.y);
        EXPECT_EQ(hero.biteCamGoals.focus.z, head.z);
        EXPECT_EQ(hero.feedVictim, &victim);
        if (!c.biteCamera) {
            // The victim's yaw of 0.3, plus 0.1745 (about ten degrees), plus a half turn. Her own
            // yaw, checked above, still blends from the old 0.2, so the stored yaw has to be read
            // before it is replaced here.
            EXPECT_NEAR(hero.feedPoint.y, 0.3f + 0.1745f + kPi, 1e-5f);
            EXPECT_EQ(hero.biteCamFocus.x, head.x);
            EXPECT_EQ(hero.biteCamFocus.y, head.y);
            EXPECT_EQ(hero.biteCamFocus.z, head.z);
        } else {
            EXPECT_FLOAT_EQ(hero.feedPoint.y, 0.2f);
        }
    }
}

// The duration is 2 + 2 x the share of hit points left, with that share held between 0.001 and 1.
// A victim at 0 of 100 gives 2 + 2 x 0.001 = 2.002, and one at 300 of 100 gives 4 with a rate of
// 300 / 4 = 75. A maximum of zero or below takes the low end of the share, and negative hit points
// give a rate of 0, not a negative drain.
TEST_F(FeedTest, FeedDurationStaysFiniteForVictimsWithoutHitPointsOrMaximum) {
    struct SCase {
        float hitPoints;
        float maxHitPoints;
        float duration;
        float drainRate;
    };
    const SCase cases[] = {{50.0f, 0.0f, 2.002f, 50.0f / 2.002f},
                           {0.0f, 0.0f, 2.002f, 0.0f},
                           {0.0f, 100.0f, 2.002f, 0.0f},
                           {-20.0f, 100.0f, 2.002f, 0.0f},
                           {300.0f, 100.0f, 4.0f, 75.0f},
                           {10.0f, -5.0f, 2.002f, 10.0f / 2.002f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.hitPoints) + " of " + std::to_string(c.maxHitPoints));
        victim.hitPoints = c.hitPoints;
        victim.maxHitPoints = c.maxHitPoints;
        // Frame 25 is past the blend, and the duration is measured when the blend is complete.
        runRule(67, 25.0f);
        EXPECT_NEAR(heroine->feedDuration, c.duration, 1e-5f);
        EXPECT_NEAR(heroine->feedDrainRate, c.drainRate, 1e-3f);
    }
}

// Covers both ways a victim can end the feed, by not accepting and by reporting that it has ended,
// in the seizes and in the hold.
TEST_F(FeedTest, AVictimThatRefusesOrHasEndedEndsTheFeedOnce) {
    struct SCase {
        int32_t state;
        uint8_t accepted;
        uint8_t ended;
    };
    for (const SCase& c : {SCase{67, 0, 0}, SCase{71, 1, 1}, SCase{68, 0, 0}, SCase{68, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.accepted) + std::to_string(c.ended));
        victim.kinds.clear();
        heroine->feedReleased = 0;
        victim.reply.accepted = c.accepted;
        victim.reply.ended = c.ended;
        runRule(c.state, 25.0f);
        runRule(c.state, 26.0f);
        const int32_t asked = c.state == 68 ? 2 : 0;
        // Request 7 tells the victim that the feed is over. The first frame asks, gets the answer
        // and sends 7; the second frame asks again, but feedReleased is already 1, so no second 7
        // follows.
        EXPECT_THAT(victim.kinds, ElementsAre(asked, 7, asked));
        EXPECT_EQ(heroine->feedReleased, 1);
    }
}

TEST_F(FeedTest, WithoutAVictimTheFeedingStatesGoBackToTheReadyStance) {
    for (const int32_t state : {67, 68, 69, 70, 71, 72, 73, 75}) {
        SCOPED_TRACE(state);
        Heroine& hero = *heroine;
        hero.feedVictim = nullptr;
        // Both the place and the yaw differ from the anchor's z of -2 and the stored yaw of 0.2,
        // so the checks show which of the two the rule restored.
        hero.setPositionAndOrientation(CVector{5.0f, 1.0f, 5.0f}, CVector{0.0f, 2.0f, 0.0f});
        const SHeroFrame frame = runRule(state, 15.0f);
        EXPECT_EQ(frame.requestedState, 9);
        // The seizes 67 and 71 and the drink 69 leave her where she stands; the other five states
        // move her to feedAnchor.
        const bool placed = state == 68 || state == 70 || state == 72 || state == 73 || state == 75;
        EXPECT_EQ(hero.position.z, placed ? -2.0f : 5.0f);
        // The release and the feeding off the ground also restore the stored angles.
        const bool turned = placed && state != 68;
        EXPECT_FLOAT_EQ(hero.angles.y, turned ? 0.2f : 2.0f);
    }
}

// The hold has no blend: she takes the reply's yaw of 1.2 outright and the bone override has full
// weight. The victim is also sent the motion frame, here 12, with request 2.
TEST_F(FeedTest, HoldSendsTheFrameAndTakesTheVictimsAlignment) {
    Heroine& hero = *heroine;
    const SHeroFrame frame = runRule(68, 12.0f);
    ASSERT_THAT(victim.kinds, ElementsAre(2));
    EXPECT_FLOAT_EQ(victim.asked[0].frame, 12.0f);
    EXPECT_EQ(frame.requestedState, 68);
    EXPECT_FLOAT_EQ(hero.angles.y, 1.2f);
    EXPECT_EQ(hero.bonePoseOverride.weight, 1.0f);
    EXPECT_EQ(frame.movementMode, 0);
    EXPECT_TRUE(frame.noLook);
}

// With the letterbox on, the player's heroine sends only the end request, so nothing is drained on
// that frame. The two drinks move on to their releases, 69 to 70 and 75 to 72, while the hold
// requests no state at all.
TEST_F(FeedTest, ThePlayersFeedEndsWhenACinematicStarts) {
    gGame->playerControl.character = heroine.get();
    gGame->letterboxMode = 1;
    struct SCase {
        int32_t state;
        int32_t requested;
    };
    for (const SCase& c : {SCase{68, kNone}, SCase{69, 70}, SCase{75, 72}}) {
        SCOPED_TRACE(c.state);
        victim.kinds.clear();
        heroine->feedReleased = 0;
        const SHeroFrame frame = runRule(c.state, 15.0f);
        EXPECT_EQ(frame.requestedState, c.requested);
        EXPECT_THAT(victim.kinds, ElementsAre(7));
    }
    // Another hero feeds on through it.
    gGame->playerControl.character = nullptr;
    // The letterbox is still on here; only the player's character has changed, so the drink
    // request 3 shows that both conditions are needed to stop a feed.
    victim.kinds.clear();
    runRule(69, 15.0f);
    EXPECT_THAT(victim.kinds, ElementsAre(3));
}

// One frame of drinking takes feedDrainRate times the frame step from the victim and gives her
// 1.75 times that amount. At a rate of 30 she heals 52.5 hit points a second.
TEST_F(FeedTest, DrinkDrainsTheVictimAndHealsHerBySeventyFivePercentMore) {
    Heroine& hero = *heroine;
    hero.feedDrainRate = 30.0f;
    hero.feedDuration = 3.0f;
    hero.feedTime = 0.0f;
    const SHeroFrame frame = runRule(69, 15.0f);
    ASSERT_THAT(victim.kinds, ElementsAre(3));
    EXPECT_FLOAT_EQ(victim.asked[0].drain, 30.0f * kDt);
    EXPECT_EQ(victim.asked[0].fromBehind, 1);
    EXPECT_FLOAT_EQ(hero.hitPoints, 500.0f + 30.0f * kDt * 1.75f);
    EXPECT_FLOAT_EQ(hero.feedTime, kDt);
    EXPECT_EQ(frame.requestedState, 69);
    EXPECT_THAT(hero.spoken, ElementsAre("kessa-feed_??.wav @ 4"));
    EXPECT_THAT(hero.spokenFollow, ElementsAre(true));
    EXPECT_FLOAT_EQ(hero.angles.y, 1.2f);

    // Healing stops at her maximum; the voice waits while she speaks.
    hero.hitPoints = 999.9f;
    hero.speaking = true;
    runRule(69, 16.0f);
    // The frame's healing would carry 999.9 past the maximum, so the exact 1000 shows the clamp.
    EXPECT_EQ(hero.hitPoints, 1000.0f);
    EXPECT_EQ(hero.spoken.size(), 1u);
}

// One frame of each drink, 69 and 75, against each reason to stop. Stopped sounds are treated
// differently by the two: 69 tells the victim and goes to 70, while 75 goes to 73 without telling
// it.
TEST_F(FeedTest, DrinkEndsWhenNoBloodIsDrawnOrTheFeedTimeIsUp) {
    struct SCase {
        const char* name;
        int32_t state;
        uint8_t bloodDrawn;
        uint8_t stopSounds;
        float feedTime;
        int32_t requested;
        bool victimTold;
    };
    const SCase cases[] = {
        {"drinking on", 69, 1, 0, 0.0f, 69, false},
        {"no blood drawn", 69, 0, 0, 0.0f, 70, true},
        {"time up", 69, 1, 0, 2.99f, 70, true},
        {"sounds stopped", 69, 1, 1, 0.0f, 70, true},
        {"off the ground, no blood", 75, 0, 0, 0.0f, 72, true},
        {"off the ground, time up", 75, 1, 0, 2.99f, 72, true},
        {"off the ground, sounds stopped", 75, 1, 1, 0.0f, 73, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Heroine& hero = *heroine;
        victim.kinds.clear();
        hero.spoken.clear();
        hero.feedReleased = 0;
        hero.feedBlend = 0.0f;
        hero.feedDuration = 3.0f;
        hero.feedDrainRate = 10.0f;
        hero.feedTime = c.feedTime;
        victim.reply.bloodDrawn = c.bloodDrawn;
        victim.reply.stopSounds = c.stopSounds;
        const SHeroFrame frame = runRule(c.state, 15.0f);
        EXPECT_EQ(frame.requestedState, c.requested);
        // Two requests are the drink and then the feed end; one is the drink alone.
        EXPECT_EQ(victim.kinds.size(), c.victimTold ? 2u : 1u);
        EXPECT_EQ(hero.feedReleased, c.victimTold ? 1 : 0);
        // Leaving the drink sets the blend to 1, the value from which the release states fade back
        // to 0.
        EXPECT_EQ(hero.feedBlend, c.requested == c.state ? 0.0f : 1.0f);
        // The voice goes on while the victim lets it.
        EXPECT_EQ(hero.spoken.size(), c.stopSounds != 0 ? 0u : 1u);
    }
}

// The rate is presses / (10 x seconds in the window), so ten presses a second count as 1. A window
// closes on the frame that takes it past 0.5 s; the rate is then stored, and the window and count
// start again from zero.
TEST_F(FeedTest, MashRateCountsBitePressesOverHalfSecondWindows) {
    Heroine& hero = *heroine;
    hero.feedDuration = 100.0f;
    hero.mashWindow = 0.0f;
    hero.mashCount = 0.0f;
    hero.mashRate = 0.0f;
    // Nine frames of 0.06 s: the window passes 0.5 s on the ninth, with three presses counted.
    for (int32_t i = 0; i < 9; ++i) {
        // Presses fall on frames 0, 3 and 6. Eight frames come to 0.48 s and leave the window
        // open; the ninth makes 0.54 s and gives 3 / 5.4, about 0.56.
        hero.controls.buttons[4].state = i % 3 == 0 ? 1 : 0;
        runRule(69, 15.0f, 0.06f);
        // The rule clears the press it has counted, so a button left at 1 would not be counted
        // again on the next frame.
        EXPECT_EQ(hero.controls.buttons[4].state, 0);
        if (i < 8) {
            EXPECT_EQ(hero.mashRate, 0.0f);
        }
    }
    EXPECT_NEAR(hero.mashRate, 3.0f / (10.0f * 9.0f * 0.06f), 1e-4f);
    // The new rate already goes out with the drink request of the frame that closed the window.
    EXPECT_NEAR(victim.asked.back().mashRate, hero.mashRate, 1e-6f);
    EXPECT_EQ(hero.mashWindow, 0.0f);
    EXPECT_EQ(hero.mashCount, 0.0f);

    // Frantic pressing is capped at 1.
    hero.mashWindow = 0.49f;
    hero.mashCount = 40.0f;
    hero.controls.buttons[4].state = 1;
    runRule(69, 15.0f);
    EXPECT_EQ(hero.mashRate, 1.0f);
}

TEST_F(FeedTest, DrinkingBleedsTheCharacterVictimFromHerJaw) {
    Heroine& hero = *heroine;
    // Far longer than the frames run here, so the feed time cannot end the drink midway.
    hero.feedDuration = 100.0f;
    size_t frames[2] = {0, 0};
    for (int32_t i = 0; i < 60; ++i) {
        blood.points.clear();
        runRule(69, 15.0f);
        // Must come before the count below, because frames has room only for zero or one drop.
        ASSERT_LE(blood.points.size(), 1u);
        ++frames[blood.points.size()];
        for (size_t k = 0; k < blood.points.size(); ++k) {
            EXPECT_EQ(blood.types[k], 3);
            EXPECT_GE(blood.speeds[k].x, -3.0f);
            EXPECT_LE(blood.speeds[k].x, 3.0f);
            EXPECT_GE(blood.speeds[k].y, 0.0f);
            EXPECT_LE(blood.speeds[k].y, 5.0f);
        }
    }
    EXPECT_GT(frames[0], 0u) << "some frames bleed nothing";
    EXPECT_GT(frames[1], 0u) << "some frames bleed one drop";

    // Without a jaw bone she drinks but bleeds nothing.
    makeHeroine(false);
    // A negative index marks a bone the model lacks. The check makes sure the rest really runs
    // without a jaw.
    ASSERT_LT(heroine->bodyBones[23], 0);
    // The victim and duration given earlier were set before makeHeroine, so they are set again
    // through heroine.
    heroine->feedVictim = &victim;
    heroine->feedDuration = 100.0f;
    blood.points.clear();
    for (int32_t i = 0; i < 20; ++i) {
        runRule(69, 15.0f);
    }
    EXPECT_THAT(blood.points, IsEmpty());
    EXPECT_EQ(victim.kinds.back(), 3);
}

// In state 75 the bite camera's distance grows by 2 a second up to 33. A distance that starts
// beyond the limit, such as 40, is brought to 33 in a single frame.
TEST_F(FeedTest, FeedingOffTheGroundTurnsTheVictimAndBacksTheBiteCameraOut) {
    Heroine& hero = *heroine;
    hero.feedDuration = 100.0f;
    hero.biteCamDistance = 20.0f;
    hero.controls.strafe = 0.8f;
    hero.controls.turn = 0.8f;
    hero.feedFromBehind = 0;
    const SHeroFrame frame = runRule(75, 15.0f);
    EXPECT_EQ(frame.requestedState, 75);
    EXPECT_FLOAT_EQ(hero.biteCamDistance, 20.0f + 2.0f * kDt);
    // From the front she faces the victim's yaw turned round.
    EXPECT_NEAR(hero.feedPoint.y, 0.3f + kPi, 1e-5f);
    EXPECT_THAT(victim.kinds, ElementsAre(3));
    // The camera never passes its far distance.
    hero.biteCamDistance = 40.0f;
    runRule(75, 15.0f);
    EXPECT_EQ(hero.biteCamDistance, 33.0f);
}

// The release runs the seize's blend backwards: frame 5 gives 1, frame 15 gives 0.5 and frame 25
// gives 0, so her yaw goes from the reply's 1.2 back to the stored 0.2. Only at 0 may the state
// change, to 45 from 70 and 72 and to 33 from 73.
TEST_F(FeedTest, ReleaseBlendsBackToTheStoredYawThenRecovers) {
    struct SCase {
        int32_t state;
        float motionFrame;
        float blend;
        int32_t requested;
        bool changeAllowed;
    };
    const SCase cases[] = {{70, 15.0f, 0.5f, kNone, false},
                           {72, 5.0f, 1.0f, kNone, false},
                           {70, 25.0f, 0.0f, 45, true},
                           {72, 25.0f, 0.0f, 45, true},
                           {73, 25.0f, 0.0f, 33, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " at " + std::to_string(c.motionFrame));
        Heroine& hero = *heroine;
        victim.kinds.clear();
        hero.feedPoint = {0.0f, 0.2f, 0.0f};
        const SHeroFrame frame = runRule(c.state, c.motionFrame);
        // The release still asks the victim with request 0 on its frames, since the blend needs
        // the alignment from the reply.
        EXPECT_THAT(victim.kinds, ElementsAre(0));
        EXPECT_FLOAT_EQ(hero.feedBlend, c.blend);
        EXPECT_EQ(frame.requestedState, c.requested);
        EXPECT_EQ(frame.changeAllowed, c.changeAllowed);
        EXPECT_FLOAT_EQ(hero.feedVictimYaw, 0.2f);
        EXPECT_NEAR(hero.angles.y, 0.2f + c.blend, 1e-4f);
        if (c.blend > 0.0f) {
            EXPECT_FLOAT_EQ(hero.bonePoseOverride.weight, c.blend);
        }
    }
}

// The flag is raised only when a victim was really told: the second call sends nothing, and a call
// without a victim leaves feedReleased at 0.
TEST_F(FeedTest, SendFeedEndTellsTheVictimOnceAndNeedsOne) {
    Heroine& hero = *heroine;
    hero.sendFeedEnd();
    hero.sendFeedEnd();
    EXPECT_THAT(victim.kinds, ElementsAre(7));
    EXPECT_EQ(hero.feedReleased, 1);
    hero.feedVictim = nullptr;
    hero.feedReleased = 0;
    hero.sendFeedEnd();
    EXPECT_EQ(hero.feedReleased, 0);
}

// A victim that is dormant, or that was destroyed while she still had it as feedVictim, gets no
// request, and the feed does not count as released.
TEST_F(FeedTest, SendFeedEndLeavesAVictimThatIsGoneAlone) {
    Heroine& hero = *heroine;
    victim.createStatus = CREATE_DORMANT;
    hero.sendFeedEnd();
    victim.createStatus = CREATE_LIVE;
    EXPECT_THAT(victim.kinds, IsEmpty());
    EXPECT_EQ(hero.feedReleased, 0);

    FeedVictim* const gone = new FeedVictim;
    hero.feedVictim = gone;
    delete gone;
    hero.sendFeedEnd();
    EXPECT_EQ(hero.feedReleased, 0);
}

// One closed room; the heroine feeds off the ground inside it.
class FeedPushTest : public FeedTest {
protected:
    void TearDown() override {
        // gPortalSet is global, so the room would otherwise outlast the test. It was loaded after
        // SetUp and therefore goes before the base teardown.
        gPortalSet.free();
        FeedTest::TearDown();
    }
    // One room with a wall across it at x = wallX, facing -x.
    void loadRoom(const float wallX) {
        levelwriter::SGridOptions grid;
        grid.rooms = 1;
        room = levelwriter::gridRoomBox(grid, 0);
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(grid);
        const float y = room.min[1];
        const float z = (room.min[2] + room.max[2]) * 0.5f;
        // The corner order decides which way the wall faces: its first two edges run along -y and
        // +z, and their cross product points along -x, towards the heroine. The wall is 40 by 40,
        // centred on the floor line and the middle of the room.
        const std::array<float, 12> quad = {wallX, y + 20.0f, z - 20.0f, wallX, y - 20.0f, z - 20.0f,
                                            wallX, y - 20.0f, z + 20.0f, wallX, y + 20.0f, z + 20.0f};
        level.rooms[0].collisionParts.push_back(levelwriter::quadCollisionPart("wall", {quad}, GROUND_CONCRETE));
        const std::string bytes = levelwriter::levelBinary(level);
        std::filesystem::create_directories("models");
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before the load below reads it.
        std::ofstream("models/grid.bst", std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        gPortalSet.load("grid");
    }
    levelwriter::SBox room{};
};

// Ending the feed off the ground sets gFeedReleaseOffset to the way from her to the anchor,
// expressed in her own axes. When a wall lies between the two, the offset is zero but the change
// to 72 still happens.
TEST_F(FeedPushTest, EndingOffTheGroundPushesHerBackToTheAnchorUnlessTheWayIsBlocked) {
    levelwriter::SGridOptions grid;
    grid.rooms = 1;
    const levelwriter::SBox box = levelwriter::gridRoomBox(grid, 0);
    const CVector inside = {(box.min[0] + box.max[0]) * 0.5f, box.min[1] + 1.0f, (box.min[2] + box.max[2]) * 0.5f};
    loadRoom(inside.x + 5.0f);
    Heroine& hero = *heroine;
    // The hold keeps the anchor 3.5 behind the victim (she feeds from behind): the victim stands
    // where that puts the anchor at the point given.
    const auto anchorAt = [&](const CVector& anchor) {
        // Placed here first only to set the rotation, which the transform below needs to turn the
        // 3.5 backwards into a world offset. Moving the victim by minus that offset then puts the
        // anchor on the given point.
        victim.setPositionAndOrientation(anchor, CVector{0.0f, 0.3f, 0.0f});
        CVector behind;
        victim.rotation.transform(behind, CVector{0.0f, 0.0f, -3.5f});
        victim.setPositionAndOrientation(anchor - behind, victim.angles);
    };
    // Facing +x (as the victim's alignment turns her), the anchor 3 along world +z lies 3 to her
    // left.
    victim.reply.alignAngles = {0.0f, kHalfPi, 0.0f};
    hero.setPositionAndOrientation(inside, CVector{0.0f, kHalfPi, 0.0f});
    anchorAt(inside + CVector{0.0f, 0.0f, 3.0f});
    // No blood drawn makes the drink end within the single frame that is run.
    victim.reply.bloodDrawn = 0;
    SHeroFrame frame = runRule(75, 15.0f);
    EXPECT_NEAR(hero.feedAnchor.z, inside.z + 3.0f, 1e-4f);
    EXPECT_EQ(frame.requestedState, 72);
    EXPECT_NEAR(gFeedReleaseOffset.x, -3.0f, 1e-4f);
    EXPECT_NEAR(gFeedReleaseOffset.z, 0.0f, 1e-4f);

    // Beyond the wall: no push.
    hero.feedReleased = 0;
    // The anchor is 10 along +x and the wall only 5, so the straight way crosses it. The zero
    // offset also shows that the -3 of the first part was overwritten.
    anchorAt(inside + CVector{10.0f, 0.0f, 0.0f});
    frame = runRule(75, 15.0f);
    EXPECT_NEAR(hero.feedAnchor.x, inside.x + 10.0f, 1e-4f);
    EXPECT_EQ(frame.requestedState, 72);
    EXPECT_EQ(gFeedReleaseOffset.length(), 0.0f);
}

}  // namespace

namespace {

// The rules' requests taken as the per-frame process takes them: a state change when the rule
// allows one, then the motion plays on by the frame step.
class FeedWalkTest : public FeedTest {
protected:
    // Each pass runs the rule on a fresh frame, applies its request and then advances the motion.
    // The state is recorded after the advance, so the pass that enters a state lists it before
    // that state's own rule has run.
    void step(const int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            SHeroFrame frame = frameOf();
            heroine->applyStateRule(frame);
            if (frame.changeAllowed && frame.requestedState >= 0) {
                heroine->motion.setDesiredState(frame.requestedState);
            }
            float t = kDt;
            heroine->motion.advance(&t);
            states.push_back(heroine->currentMotionState());
        }
    }
    bool visited(const int32_t state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
    std::vector<int32_t> states;
};

TEST_F(FeedWalkTest, FeedsOffTheGroundFromSeizeToRelease) {
    Heroine& hero = *heroine;
    putInState(71, 0.0f);
    // Seized at normalized frame 2, drained for 2 + 2 x 0.5 s, released over two phases.
    step(30 + 95 + 30);
    // The final state says nothing of the path taken, so the drink and the release are looked up
    // in the recorded states.
    EXPECT_TRUE(visited(75));
    EXPECT_TRUE(visited(72));
    EXPECT_EQ(hero.currentMotionState(), 45);
    EXPECT_FLOAT_EQ(hero.feedDuration, 3.0f);
    EXPECT_EQ(hero.feedReleased, 1);
    EXPECT_EQ(std::count(victim.kinds.begin(), victim.kinds.end(), 7), 1);
    // About 3 s of drinking at 50 / 3 hit points a second, healing 1.75 times that.
    EXPECT_NEAR(hero.hitPoints, 500.0f + 50.0f * 1.75f, 50.0f / 3.0f * kDt * 1.75f * 1.5f);
    EXPECT_NEAR(hero.angles.y, hero.feedPoint.y, 1e-5f);
}

// The hold's rule asks only for its own state, so ten more steps leave her in 68 and the test
// itself moves the motion on to the drink.
TEST_F(FeedWalkTest, HoldsUntilTheMotionMovesOnThenDrinksAndLetsGo) {
    Heroine& hero = *heroine;
    putInState(67, 0.0f);
    step(30);
    EXPECT_EQ(hero.currentMotionState(), 68);
    step(10);
    EXPECT_EQ(hero.currentMotionState(), 68) << "the hold lasts as long as its motion";
    // The hold's motion ends into the drink, as the heroine's motion list has it.
    hero.motion.setDesiredState(69);
    victim.hitPoints = 0.0f;
    hero.feedTime = 0.0f;
    // Replaces the 3 seconds measured at the end of the seize, so the drink ends within the steps
    // that follow.
    hero.feedDuration = 0.5f;
    step(15 + 30);
    EXPECT_TRUE(visited(70));
    EXPECT_EQ(hero.currentMotionState(), 45);
    EXPECT_THAT(std::vector<int32_t>(victim.kinds.begin(), victim.kinds.begin() + 2), ElementsAre(0, 0));
    // One hold request for each frame the rule ran in the hold.
    EXPECT_EQ(std::count(victim.kinds.begin(), victim.kinds.end(), 2), std::count(states.begin(), states.end(), 68) - 1);
    EXPECT_GT(std::count(victim.kinds.begin(), victim.kinds.end(), 3), 0);
    EXPECT_EQ(std::count(victim.kinds.begin(), victim.kinds.end(), 7), 1);
}

}  // namespace
