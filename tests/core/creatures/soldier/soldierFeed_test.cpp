// Feeding on a soldier: mount types, resisting, the stab, the bite, drinks and breaking free.
#include "tests/core/creatures/soldier/SoldierFeedFixture.h"
#include "core/anim/skeleton.h"
#include "core/characters/heroine/mainchar.h"
#include "support/angles.h"
#include "tools/creatures/soldierrig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Not equal even to itself, so results are checked with finite() or against the value that must
// take its place, not by comparing with this.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Adds nothing of its own; it gives these tests a suite name. Unlike the scene tests, the bodies
// here call no process(): they put him in a pose, send one request and read what he asks for.
class SoldierFeedTest : public SoldierFeedFixture {};

// ---------------------------------------------------------------------------------------------
// Mount types and the query

TEST_F(SoldierFeedTest, MountTypeFollowsTheMotionTheBodyAndTheSide) {
    // A hidden part of -1 leaves the body whole. Mount types 0 and 1 are lying on his back and on
    // his front, 2 and 3 standing from the front and from behind, and 5 means that he cannot be
    // mounted.
    struct Case {
        const char* what;
        int32_t state;
        int32_t hidden;
        bool behind;
        int32_t type;
        int32_t mount;
    };
    // The side counts only while he stands: 317 from behind is still type 0, while state 1 changes
    // from 2 to 3. Soldier type 6 cannot be mounted standing from behind, and a missing right
    // shin, waist, torso2 or torso3 gives 5 in any pose listed.
    const Case cases[] = {
        {"on his back", 316, -1, false, 1, 0},
        {"on his back, from behind", 317, -1, true, 1, 0},
        {"slammed from the front", 326, -1, false, 1, 0},
        {"on his front", 319, -1, false, 1, 1},
        {"slammed from behind", 325, -1, true, 1, 1},
        {"standing, front", 1, -1, false, 1, 2},
        {"standing, behind", 1, -1, true, 1, 3},
        {"standing mounted", 313, -1, false, 1, 2},
        {"blood storm", 230, -1, true, 1, 3},
        {"infested", 332, -1, false, 1, 2},
        {"jetpack from behind", 1, -1, true, 6, 5},
        {"jetpack from the front", 1, -1, false, 6, 2},
        {"jetpack on his back, from behind", 316, -1, true, 6, 0},
        {"no right shin", 316, S::kPartRShin, false, 1, 5},
        {"no waist", 1, S::kPartWaist, false, 1, 5},
        {"no torso2", 319, S::kPartTorso2, false, 1, 5},
        {"no torso3", 1, S::kPartTorso3, true, 1, 5},
        {"not a state of any group", 2, -1, false, 1, 5},
        {"crouched state 25", 25, -1, false, 1, 5},
    };
    TestWalker& heroine = prey({0.0f, 0.0f, 0.0f});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new soldier for each row, since a part hidden for one row would stay hidden in the
        // next.
        GuardedSoldier& s = fedSoldier();
        s.soldierType = k.type;
        pose(s, k.state);
        if (k.hidden >= 0) {
            show(s, k.hidden, false);
        }
        EXPECT_EQ(s.mountTypeFor(k.state, k.behind), k.mount);
        const SReply reply = feed(s, &heroine, 0, asked(k.behind ? 1 : 0));
        // Two things refuse the query: mount type 5 and a death state. The storm motion 230
        // therefore has mount type 3 and is refused all the same, because he is already dying in
        // it.
        EXPECT_EQ(reply.handled, k.mount != 5 && s.deathState() == 0 ? 1 : 0);
        // The amount is written whether or not the query is granted: 100 + 10 in every row.
        EXPECT_EQ(reply.fields.drain, 110.0f) << "hit points + 10";
    }
}

TEST_F(SoldierFeedTest, QueryRefusesTheDeadTheStalkerAndTheUnmountable) {
    TestWalker& heroine = prey({0.0f, 0.0f, 0.0f});
    GuardedSoldier& s = fedSoldier();
    SReply reply = feed(s, &heroine, 0);
    EXPECT_EQ(reply.handled, 1);
    EXPECT_EQ(reply.fields.drain, 110.0f);
    EXPECT_EQ(reply.fields.alignPosition.x, s.lastMountPosition.x) << "the placement is written";

    pose(s, 260);
    reply = feed(s, &heroine, 0);
    EXPECT_EQ(reply.handled, 0) << "dead";

    GuardedSoldier& drained = fedSoldier();
    // The amount offered is hit points plus 10, so -10 gives exactly 0, the edge at which nothing
    // is left to offer.
    drained.hitPoints = -10.0f;
    EXPECT_EQ(feed(drained, &heroine, 0).handled, 0) << "no blood left: amount 0";

    GuardedSoldier& stalker = fedSoldier("stalker.dfm");
    stalker.soldierType = 9;
    const CVector kept = stalker.lastMountPosition;
    SFeedFields mine;
    // Values that no placement of his would give, so that a reply which still holds them shows
    // that nothing was written.
    mine.alignPosition = {7.0f, 8.0f, 9.0f};
    // The last argument sends the result flag in already raised; the 0 that comes back was
    // therefore set by the soldier.
    reply = feed(stalker, &heroine, 0, mine, 1);
    EXPECT_EQ(reply.handled, 0);
    EXPECT_EQ(reply.fields.alignPosition.x, 7.0f) << "no placement for the stalker";
    EXPECT_EQ(stalker.lastMountPosition.x, kept.x);
}

// ---------------------------------------------------------------------------------------------
// The mount

TEST_F(SoldierFeedTest, MountIsResistedOrTaken) {
    // A requested state of 36, 48 or 60 is a motion of resistance, 313, 315 and 318 are the
    // mounted ones, and standing is the flag sent back with an accepted mount.
    struct Case {
        const char* what;
        int32_t type;
        int32_t state;
        float hitPoints;
        float morale;
        bool behind;
        bool gun;
        bool controlled;
        int32_t stance;
        // -1: the requested state stays as it was.
        int32_t requested;
        uint8_t accepted;
        int32_t standing;
    };
    // Type 3 resists on his feet from the front, with 36 if he holds a gun and 48 if not. He gives
    // in at 25 of 100 hit points, at morale 0.2, lying down or from behind. Type 9 resists even
    // when slammed down, and type 5 only with a gun or while controlled. Slammed soldiers who are
    // accepted ask for no new motion.
    const Case cases[] = {
        {"elite with a gun resists", 3, 1, 100.0f, 1.0f, false, true, false, 2, 36, 0, 0},
        {"elite without a gun resists", 3, 1, 100.0f, 1.0f, false, false, false, 2, 48, 0, 0},
        {"elite at a quarter of his health", 3, 1, 25.0f, 1.0f, false, true, false, 2, 313, 1, 1},
        {"elite at a fifth of his morale", 3, 1, 100.0f, 0.2f, false, true, false, 2, 313, 1, 1},
        {"elite lying down", 3, 316, 100.0f, 1.0f, false, true, false, 0, 315, 1, 0},
        {"elite from behind", 3, 1, 100.0f, 1.0f, true, false, false, 2, 313, 1, 1},
        {"stalker from behind", 9, 1, 100.0f, 1.0f, true, false, false, 2, 60, 0, 0},
        {"jetpack from the front", 6, 1, 100.0f, 1.0f, false, false, false, 2, 48, 0, 0},
        {"type 5 on his own gives in", 5, 1, 100.0f, 1.0f, false, false, false, 2, 313, 1, 1},
        {"type 5 ridden resists", 5, 1, 100.0f, 1.0f, false, false, true, 2, 48, 0, 0},
        {"type 5 with a gun resists", 5, 1, 100.0f, 1.0f, false, true, false, 2, 36, 0, 0},
        {"elite slammed down", 3, 326, 100.0f, 1.0f, false, false, false, 2, -1, 1, 0},
        {"stalker slammed down", 9, 326, 100.0f, 1.0f, false, false, false, 2, 48, 0, 0},
        {"plain soldier", 1, 1, 100.0f, 1.0f, false, true, false, 2, 313, 1, 1},
        {"plain soldier on his front", 1, 319, 100.0f, 1.0f, false, false, false, 2, 318, 1, 0},
        {"plain soldier slammed from behind", 1, 325, 100.0f, 1.0f, true, false, false, 2, -1, 1, 0},
        {"cannot be mounted", 1, 2, 100.0f, 1.0f, false, false, false, 2, -1, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s, k.behind);
        s.soldierType = k.type;
        s.hitPoints = k.hitPoints;
        s.morale = k.morale;
        s.stance = k.stance;
        if (k.gun) {
            arm(s);
        }
        if (k.controlled) {
            s.whoIsControllingMe = &heroine;
        }
        pose(s, k.state);
        // A state found nowhere in the requested column, so a request that leaves the desired
        // state alone can be told from one that sets it.
        s.desiredState = 7;
        debugText().clear();
        const SReply reply = feed(s, &heroine, 1, asked(k.behind ? 1 : 0));
        EXPECT_EQ(s.desiredState, k.requested >= 0 ? k.requested : 7);
        EXPECT_EQ(reply.fields.mountAccepted, k.accepted);
        EXPECT_EQ(reply.handled, k.accepted) << "the accept byte answers the mount";
        // Only a refusal with a motion of resistance starts the 1.3 s. The soldier who cannot be
        // mounted at all is refused too, but his timer stays at 0.
        EXPECT_EQ(s.resistTimer, k.accepted == 0 && k.requested >= 0 ? 1.3f : 0.0f);
        if (k.accepted != 0) {
            EXPECT_EQ(reply.fields.standingMountFlag, k.standing);
            EXPECT_EQ(s.drainLevel, 4);
        }
        // The attempt alone makes her his victim in sight; refused mounts set this just as
        // accepted ones do.
        EXPECT_EQ(s.victimInfo.victim, &heroine);
        EXPECT_EQ(s.victimInfo.sightState, 1);
        const int32_t mount = s.mountTypeFor(k.state, k.behind);
        // The expected line is built from the mount type he reports himself, so the text and the
        // rule cannot drift apart. snprintf cuts at the size of the buffer, which the line with
        // its two short numbers does not reach.
        char line[96];
        std::snprintf(line, sizeof line, "CSoldier::feedOnMe(eFeedStateMount) mountType = %d, fromBehind = %d\n",
                      mount, k.behind ? 1 : 0);
        EXPECT_THAT(debugText(), testing::HasSubstr(line));
    }
}

TEST_F(SoldierFeedTest, MountDropsTheHeavyGunAndNeedsTheGround) {
    GuardedSoldier& s = fedSoldier();
    TestWalker& heroine = feeder(s);
    arm(s, 8);
    // The flag is set by hand beside the gun; the mount has to clear the flag and empty his hand
    // as well.
    s.holdingHeavyGun = 1;
    feed(s, &heroine, 1);
    EXPECT_EQ(s.holdingHeavyGun, 0);
    EXPECT_EQ(s.heldGun(), nullptr) << "dropped for certain";

    struct Case {
        const char* what;
        int32_t onGround;
        float height;
        float rise;
        int32_t state;
        uint8_t accepted;
    };
    // A mount needs the ground flag, or less than 0.5 of height without rising, or a slam motion.
    // The first row is 3 units up and passes on the flag alone; 0.4 passes at rest and fails while
    // rising at 1; 0.6 passes only in state 326.
    const Case cases[] = {
        {"on the ground", 1, 3.0f, 0.0f, 1, 1},
        {"just above", 0, 0.4f, 0.0f, 1, 1},
        {"just above but rising", 0, 0.4f, 1.0f, 1, 0},
        {"0.6 above", 0, 0.6f, 0.0f, 1, 0},
        {"0.6 above, slammed", 0, 0.6f, 0.0f, 326, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& t = fedSoldier();
        pose(t, k.state);
        t.onGround = k.onGround;
        // The ground is lowered beneath him instead of lifting him, so his position stays what the
        // fixture made it.
        t.groundHeight = t.position.y - k.height;
        t.velocity.y = k.rise;
        const SReply reply = feed(t, &heroine, 1);
        EXPECT_EQ(reply.fields.mountAccepted, k.accepted);
        EXPECT_EQ(reply.handled, k.accepted);
        // Every request in the air fails, whatever its step set.
        const SReply query = feed(t, &heroine, 0);
        // Spells out the same rule again for the query, which must agree with the mount even
        // though the mount before it may have changed his request.
        EXPECT_EQ(query.handled, k.onGround != 0 || (k.height < 0.5f && k.rise <= 0.0f) || k.state == 326 ? 1 : 0);
    }
}

TEST_F(SoldierFeedTest, MountStartsTheFeedTimerOnce) {
    struct Case {
        const char* what;
        bool behind;
        int32_t stance;
        float hitPoints;
        float maxHitPoints;
        float expected;
    };
    // The rows fit 4 s plus 7 s times the share of blood lost, and 4 s more from behind: half his
    // blood gives 4 + 3.5 = 7.5. Without a maximum the share left counts as 0, so 4 + 7 = 11. The
    // fourth row makes 14.3 that way and still expects 15, the longest timer the scene tests
    // allow.
    const Case cases[] = {
        {"whole, front, on his feet", false, 2, 100.0f, 100.0f, 4.0f},
        {"half his blood", false, 2, 50.0f, 100.0f, 7.5f},
        {"from behind", true, 2, 100.0f, 100.0f, 8.0f},
        {"from behind, lying, 10 %", true, 0, 10.0f, 100.0f, 15.0f},
        {"no maximum", false, 2, 100.0f, 0.0f, 11.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s, k.behind);
        s.stance = k.stance;
        s.hitPoints = k.hitPoints;
        s.maxHitPoints = k.maxHitPoints;
        feed(s, &heroine, 1, asked(k.behind ? 1 : 0));
        EXPECT_FLOAT_EQ(s.feedTimer, k.expected);
        // Two seconds is less than each starting value above, so a timer started afresh would
        // show.
        s.feedTimer = 2.0f;
        feed(s, &heroine, 1, asked(k.behind ? 1 : 0));
        EXPECT_EQ(s.feedTimer, 2.0f) << "a running timer is kept";
    }
}

// ---------------------------------------------------------------------------------------------
// The stab

TEST_F(SoldierFeedTest, StabPlaysTheGroundStabOfTheSide) {
    // A null motion means that the stab is refused and the motion that plays must stay.
    struct Case {
        const char* what;
        int32_t state;
        float frame;
        const char* motion;
        float expectedFrame;
        uint8_t accepted;
        bool warned;
    };
    // Her frame is kept within the motion: 999 becomes its last frame, and one that is not a
    // number becomes 0. Only the standing soldier causes the warning; the one without a waist is
    // refused without it.
    const Case cases[] = {
        {"on his back", 315, 4.0f, "groundstabbedback", 4.0f, 1, false},
        {"on his front", 318, 3.0f, "groundstabbedfront", 3.0f, 1, false},
        {"past the end", 315, 999.0f, "groundstabbedback", static_cast<float>(creaturerig::kSoldierStabFrames), 1,
         false},
        {"not a number", 318, kNaN, "groundstabbedfront", 0.0f, 1, false},
        {"standing", 1, 4.0f, nullptr, 0.0f, 0, true},
        {"no waist", 315, 4.0f, nullptr, 0.0f, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        pose(s, k.state);
        // The part to hide is chosen by the row's label, so renaming that row would leave the
        // waist in place and change what it tests.
        if (std::string(k.what) == "no waist") {
            show(s, S::kPartWaist, false);
        }
        debugText().clear();
        SFeedFields ask;
        ask.frame = k.frame;
        // Sent in raised, so that the 0 in the reply proves the stab clears it even when it
        // refuses.
        ask.ended = 1;
        const SReply reply = feed(s, &heroine, 2, ask);
        EXPECT_EQ(reply.handled, k.accepted);
        EXPECT_EQ(reply.fields.ended, 0) << "the broke-free flag is cleared";
        EXPECT_THAT(debugText(), testing::HasSubstr("CSoldier::feedOnMe(eFeedStateStab)\n"));
        EXPECT_EQ(debugText().find("WARNING: We're not in a state that we can be stabbed!") != std::string::npos,
                  k.warned);
        if (k.motion != nullptr) {
            EXPECT_STREQ(s.motion.getCurrentMotion()->name, k.motion);
            EXPECT_EQ(s.motion.curFrameNumber, k.expectedFrame);
        } else {
            EXPECT_EQ(s.currentState(), k.state) << "the motion stays";
        }
        // If the desired state lagged behind the stab motion, the next frame would pull him out of
        // it.
        EXPECT_EQ(s.desiredState, s.currentState()) << "the controller keeps what plays";
    }
}

// ---------------------------------------------------------------------------------------------
// The bite and the drinks

TEST_F(SoldierFeedTest, DrainLevelFallsWithTheFeedTimer) {
    struct Case {
        float timer;
        int32_t level;
    };
    // Each edge belongs to the lower level: 10.6 is 4 and 10.5 is 3, 6.8 is 3 and 6.75 is 2, 1.6
    // is 2 and 1.5 is 1. The edges are 70, 45 and 10 % of 15 s, and all three are exact as floats,
    // so testing right on them is reliable.
    const Case cases[] = {{15.0f, 4}, {10.6f, 4}, {10.5f, 3}, {6.8f, 3}, {6.75f, 2}, {1.6f, 2}, {1.5f, 1}, {0.0f, 1}};
    for (const Case& k : cases) {
        // The bite and both drinks share this step: each sets the level from the timer and takes 5
        // of his 100 points.
        for (const int32_t state : {3, 4, 5}) {
            SCOPED_TRACE(testing::Message() << k.timer << " in feed state " << state);
            GuardedSoldier& s = fedSoldier();
            TestWalker& heroine = feeder(s);
            pose(s, 313);
            s.feedTimer = k.timer;
            s.drainLevel = 4;
            const SReply reply = feed(s, &heroine, state, asked(0, 5.0f));
            EXPECT_EQ(s.drainLevel, k.level);
            EXPECT_EQ(reply.handled, 1);
            EXPECT_EQ(reply.fields.bloodDrawn, 1);
            EXPECT_EQ(s.hitPoints, 95.0f);
        }
    }
}

TEST_F(SoldierFeedTest, BiteTurnsTheMountedIntoTheirDrainedMotions) {
    struct Case {
        int32_t state;
        float timer;
        int32_t stance;
        int32_t requested;
        int32_t stanceAfter;
    };
    // The mounted states 313, 316 and 319 turn into 314, 317 and 320, and the lying ones also
    // bring the stance to 0. A soldier still in state 1 follows only on his feet and with enough
    // time left: 10 s does it, 1 s does not. In 314 he is drained already and asks for nothing.
    const Case cases[] = {
        {313, 15.0f, 2, 314, 2}, {316, 15.0f, 1, 317, 0}, {319, 15.0f, 1, 320, 0},
        {1, 10.0f, 2, 314, 2},   {1, 1.0f, 2, -1, 2},     {1, 10.0f, 0, -1, 0},
        {314, 10.0f, 2, -1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        pose(s, k.state);
        s.stance = k.stance;
        s.feedTimer = k.timer;
        // No state has this number, so it still stands where the bite makes no request.
        s.desiredState = -1;
        // Tilted on two axes so that the bite has something to straighten; the turn of 1.0 about
        // the upright axis must survive.
        s.setPositionAndOrientation(s.position, CVector{0.3f, 1.0f, 0.2f});
        feed(s, &heroine, 3, asked(0, 1.0f));
        EXPECT_EQ(s.desiredState, k.requested);
        EXPECT_EQ(s.stance, k.stanceAfter);
        EXPECT_EQ(s.angles.x, 0.0f) << "upright";
        EXPECT_EQ(s.angles.z, 0.0f);
        EXPECT_FLOAT_EQ(s.angles.y, 1.0f);
    }
}

TEST_F(SoldierFeedTest, BiteDropsTheLiveGrenadeAndTheCigarette) {
    GuardedSoldier& s = fedSoldier();
    TestWalker& heroine = feeder(s);
    // Both slots are filled and shown before the bite, since a missing part at the end means
    // something only if it was there at the start.
    fillSlot(s, S::kPartGrenade3, "grenade3");
    fillSlot(s, S::kPartCigarette, "cig1");
    show(s, S::kPartGrenade3, true);
    show(s, S::kPartCigarette, true);
    pose(s, 313);
    s.feedTimer = 10.0f;
    feed(s, &heroine, 3, asked(0, 1.0f));
    // The grenade does not just vanish from his hand: one grenade has to turn up in the world. The
    // cigarette is simply gone.
    EXPECT_EQ(debris.grenades.size(), 1u);
    EXPECT_FALSE(s.hasPart(S::kPartGrenade3));
    EXPECT_FALSE(s.hasPart(S::kPartCigarette));
}

TEST_F(SoldierFeedTest, BreakingFreeReadsTheLevelOfThePreviousDrink) {
    struct Case {
        const char* what;
        float timerAtDrink;
        int32_t stateThen;
        bool breaksFree;
    };
    // The first drink stores a level from its timer: 1.4 s gives 1, 1.6 s gives 2. The second
    // meets him with 0.5 s left but tests the stored level, so the 1.6 s row goes on being drained
    // although its timer is already below the edge. Standing soldiers do not break free even at
    // level 1.
    const Case cases[] = {
        {"drained on his back at 1.4 s", 1.4f, 317, true},
        {"drained on his front at 1.4 s", 1.4f, 320, true},
        {"drained on his back at 1.6 s", 1.6f, 317, false},
        {"standing drained at 1.4 s", 1.4f, 314, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        // The first drink is taken in 316, not yet a drained state, so the state of the row counts
        // only at the second.
        pose(s, 316);
        s.feedTimer = k.timerAtDrink;
        feed(s, &heroine, 4, asked(0, 1.0f));
        pose(s, k.stateThen);
        s.feedTimer = 0.5f;
        const float before = s.hitPoints;
        const SReply reply = feed(s, &heroine, 5, asked(0, 1.0f));
        EXPECT_EQ(s.brokeFree, k.breaksFree ? 1 : 0);
        EXPECT_EQ(reply.fields.ended, k.breaksFree ? 1 : 0);
        EXPECT_EQ(reply.handled, k.breaksFree ? 0 : 1);
        // The drink during which he breaks free takes no blood; otherwise it costs the 1 point
        // asked for.
        EXPECT_EQ(s.hitPoints, k.breaksFree ? before : before - 1.0f);
        if (k.breaksFree) {
            EXPECT_EQ(reply.fields.drain, 0.0f);
        } else {
            EXPECT_EQ(s.drainLevel, 1) << "the new level after the test";
        }
    }
}

TEST_F(SoldierFeedTest, DrinksTurnTheStandingSoldierAndTakeOnlyUsableBlood) {
    struct Case {
        const char* what;
        int32_t state;
        float yawChange;
        float amount;
        float yaw;
        float hitPoints;
    };
    // Each starts at a yaw of 1. Standing, the change is added: 1 + 0.5 = 1.5 and 1 - 0.25 = 0.75;
    // lying, it is ignored. A yaw that is not a number turns nothing, and an amount that is not a
    // number or is negative takes nothing, since taking -20 would heal him.
    const Case cases[] = {
        {"standing mounted", 313, 0.5f, 2.0f, 1.5f, 98.0f},
        {"standing drained", 314, -0.25f, 2.0f, 0.75f, 98.0f},
        {"on his back", 316, 0.5f, 2.0f, 1.0f, 98.0f},
        {"yaw not a number", 313, kNaN, 2.0f, 1.0f, 98.0f},
        {"amount not a number", 313, 0.0f, kNaN, 1.0f, 100.0f},
        {"negative amount", 313, 0.0f, -20.0f, 1.0f, 100.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        pose(s, k.state);
        s.feedTimer = 10.0f;
        s.setPositionAndOrientation(s.position, CVector{0.0f, 1.0f, 0.0f});
        SFeedFields ask = asked(0, k.amount);
        ask.yawChange = k.yawChange;
        const SReply reply = feed(s, &heroine, 4, ask);
        EXPECT_FLOAT_EQ(s.angles.y, k.yaw);
        EXPECT_EQ(s.hitPoints, k.hitPoints);
        // Unusable input must not reach the placement either, because she is put where the reply
        // says.
        EXPECT_TRUE(finite(reply.fields.alignPosition));
        EXPECT_TRUE(finite(reply.fields.alignAngles));
    }
    GuardedSoldier& dry = fedSoldier();
    TestWalker& heroine = feeder(dry);
    pose(dry, 313);
    dry.hitPoints = 0.0f;
    // The result flag goes in raised and must come back 0: at 0 hit points a drink is refused and
    // leaves them at 0 rather than below.
    const SReply reply = feed(dry, &heroine, 5, asked(0, 1.0f), 1);
    EXPECT_EQ(reply.handled, 0) << "no blood left";
    EXPECT_EQ(dry.hitPoints, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// The blood storm

TEST_F(SoldierFeedTest, BloodStormStartsTheDeathMotionAndWoundsByPhase) {
    GuardedSoldier& s = fedSoldier();
    TestWalker& heroine = feeder(s);
    pose(s, 313);
    SFeedFields ask = asked(0, 3.0f);
    ask.bloodTarget = {40.0f, 5.0f, 20.0f};
    SReply reply = feed(s, &heroine, 6, ask, 1);
    // The storm switches the motion within the request itself; no frame and no jump is needed
    // before the check.
    EXPECT_EQ(s.currentState(), 230);
    EXPECT_STREQ(s.motion.getCurrentMotion()->name, "blood_storm_death");
    // Neither the starting frame nor the tween rate is held to one value, so both are checked as
    // ranges.
    EXPECT_GE(s.motion.curFrameNumber, 0.0f);
    EXPECT_LE(s.motion.curFrameNumber, 14.0f);
    EXPECT_EQ(s.motion.tweenType, 6);
    EXPECT_GE(s.motion.tweenRate, 2.0f);
    EXPECT_LE(s.motion.tweenRate, 10.0f);
    EXPECT_EQ(reply.handled, 1) << "the result flag is left";
    EXPECT_EQ(s.hitPoints, 97.0f);

    // First phase: sprays with chance 0.45 (on a soldier the storm's first frame has not touched).
    resetBodyParts();
    gore.streams.clear();
    GuardedSoldier& t = fedSoldier();
    // Frame 7 lies between 1 and 2 in normalized frames, the first phase. The two asserts guard
    // that, as a rig with other frames would otherwise test another phase unnoticed.
    pose(t, 230, 7.0f);
    ASSERT_TRUE(t.hasPart(S::kPartHat));
    ASSERT_GT(t.motion.getNormalizedFrame(), 1.0f);
    ASSERT_LT(t.motion.getNormalizedFrame(), 2.0f);
    constexpr int32_t kTries = 200;
    for (int32_t i = 0; i < kTries; ++i) {
        feed(t, &heroine, 6, ask);
    }
    // 200 tries at 0.45 give 90 streams on average with a spread of about 7, so 60 and 120 lie
    // some four spreads away and chance should hardly ever fail the test.
    EXPECT_GT(gore.streams.size(), 60u);
    EXPECT_LT(gore.streams.size(), 120u);
    EXPECT_EQ(gBodyPartPool.usedCount, 0) << "sprays cut nothing off";
    // Each stream has to end at the target sent with the request, whose x is 40.
    for (const GoreRecorder::SStream& stream : gore.streams) {
        EXPECT_EQ(stream.to.x, 40.0f);
    }

    // Second phase: the hat flies off, once (a fresh soldier: the sprays dissolved the other's parts).
    GuardedSoldier& u = fedSoldier();
    pose(u, 230, 12.0f);
    ASSERT_TRUE(u.hasPart(S::kPartHat));
    feed(u, &heroine, 6, ask);
    EXPECT_FALSE(u.hasPart(S::kPartHat));
    EXPECT_EQ(gBodyPartPool.usedCount, 1);
    // A second request in the same phase finds the hat gone and must not throw another part, so
    // the count stays at 1.
    feed(u, &heroine, 6, ask);
    EXPECT_EQ(gBodyPartPool.usedCount, 1);

    // Third phase: he tumbles and parts fly; the hat stays with its body part.
    pose(u, 230, 17.0f);
    ASSERT_GT(u.motion.getNormalizedFrame(), 3.0f);
    const CVector before = u.angles;
    for (int32_t i = 0; i < 10; ++i) {
        feed(u, &heroine, 6, ask);
        EXPECT_FALSE(u.hasPart(S::kPartHat)) << "never drawn twice";
    }
    EXPECT_GT(u.angles.z, before.z);
    EXPECT_GT(u.angles.x, before.x);
    // One request may roll him by at most 2 pi / 30, about 0.21, which is a full turn in a second
    // of 30 frames; ten of them stay below about 2.1.
    EXPECT_LE(u.angles.z - before.z, 10.0f * 2.0f * kPi / 30.0f);
    EXPECT_GT(gBodyPartPool.usedCount, 1);
}

TEST_F(SoldierFeedTest, BloodStormWithoutATargetBleedsAtTheSoldier) {
    GuardedSoldier& s = fedSoldier();
    TestWalker& heroine = feeder(s);
    pose(s, 230, 17.0f);
    SFeedFields ask = asked(0, 1.0f);
    // One component that is not a number is enough to make the target unusable; the streams must
    // still end at a finite point.
    ask.bloodTarget = {kNaN, 0.0f, 0.0f};
    // A frame this long would turn him by an enormous angle if the step were scaled by it without
    // a limit.
    gGame->frameStep = 1e9f;
    for (int32_t i = 0; i < 5; ++i) {
        feed(s, &heroine, 6, ask);
    }
    EXPECT_TRUE(finite(s.angles)) << "a huge frame turns a bounded step";
    for (const GoreRecorder::SStream& stream : gore.streams) {
        EXPECT_TRUE(finite(stream.to));
    }
}

// ---------------------------------------------------------------------------------------------
// The release

TEST_F(SoldierFeedTest, ReleaseGetsUpOrDies) {
    struct Case {
        const char* what;
        int32_t state;
        int32_t type;
        float morale;
        float hitPoints;
        int32_t requested;
    };
    // Types 7 and 9 get up with the motion one above the plain soldier's: 220 for 219, 216 for
    // 215. Standing, morale 0.3 leads to 312 and 0.5 to state 1. A requested state of -2 stands
    // for death, reached with 0 hit points, or with 50 when he cannot be mounted at all.
    const Case cases[] = {
        {"plain, on his back", 315, 1, 1.0f, 50.0f, 219},
        {"officer, on his back", 317, 7, 1.0f, 50.0f, 220},
        {"plain, on his front", 318, 1, 1.0f, 50.0f, 215},
        {"stalker, on his front", 320, 9, 1.0f, 50.0f, 216},
        {"standing, morale 0.3", 313, 1, 0.3f, 50.0f, 312},
        {"standing, morale 0.5", 314, 1, 0.5f, 50.0f, 1},
        {"standing, drained", 314, 1, 0.5f, 0.0f, -2},
        {"cannot be mounted", 2, 1, 1.0f, 50.0f, -2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        pose(s, k.state);
        s.soldierType = k.type;
        s.morale = k.morale;
        s.hitPoints = k.hitPoints;
        // Timer, level and disarmed flag start away from 0, so that the checks below see the
        // release clear them.
        s.feedTimer = 5.0f;
        s.drainLevel = 3;
        s.disarmed = 1;
        debugText().clear();
        feed(s, &heroine, 7);
        EXPECT_THAT(debugText(), testing::HasSubstr("CSoldier::feedOnMe(eFeedStateRelease)\n"));
        EXPECT_EQ(s.feedTimer, 0.0f);
        EXPECT_EQ(s.drainLevel, 0);
        if (k.requested == -2) {
            EXPECT_EQ(s.hitPoints, 0.0f);
            // Which death motion he picks is left open; any state from 229 to 258 will do.
            EXPECT_GE(s.desiredState, 229) << "a death motion";
            EXPECT_LE(s.desiredState, 258);
        } else {
            EXPECT_EQ(s.desiredState, k.requested);
            // The soldier and his motion controller must ask for the same state, or one would pull
            // him out of what the other began.
            EXPECT_EQ(s.motion.desiredState, k.requested);
            EXPECT_EQ(s.disarmed, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The placement

TEST_F(SoldierFeedTest, MountingInfoFollowsThePelvis) {
    // The placement is a fixed offset in the space of the pelvis bone, carried along by that
    // bone's matrix, so it changes with the pose. Frame 12 is posed first, as it is the one that
    // must match the table in mountAlignments; frame 0 then shows that the result is not a stored
    // value.
    GuardedSoldier& s = fedSoldier();
    const int32_t pelvis = s.soldierBones[S::kBonePelvis];
    const int32_t stand = s.motion.getMotionList()->findMotion("standgetmounted", 1);
    const CVector offset = {-0.0261874f, 0.784594f, 0.93694f};
    CVector seen[2];
    for (int32_t i = 0; i < 2; ++i) {
        s.motion.applyMotionFrame(stand, i == 0 ? 12.0f : 0.0f, -1);
        CVector expected;
        transformPoint(expected, offset, *s.motion.getBoneMatrix(pelvis));
        getTranslation(s.getMountingInfo(2), seen[i]);
        EXPECT_LT((seen[i] - expected).length(), 1e-4f);
    }
    EXPECT_GT((seen[0] - seen[1]).length(), 0.5f) << "another pose, another placement";
    EXPECT_LT((seen[0] - S::mountAlignments[2].offset).length(), 1e-4f) << "set-up samples frame 12";

    // Types 4 and 5 have no placement and end the process with code 1. EXPECT_EXIT runs the call
    // in a child process, so the test itself goes on, and it looks for the message in the child's
    // error output.
    EXPECT_EXIT(s.getMountingInfo(4), testing::ExitedWithCode(1),
                testing::HasSubstr("CSoldier::getMountingInfo - Mount Type Not Defined"));
    EXPECT_EXIT(s.getMountingInfo(5), testing::ExitedWithCode(1),
                testing::HasSubstr("CSoldier::getMountingInfo - Mount Type Not Defined"));
}

TEST_F(SoldierFeedTest, PlacementIsTheAlignmentCarriedToTheWorld) {
    // Placed away from the origin and turned by 0.7, so a placement left in the soldier's own
    // space would not pass for one in the world.
    GuardedSoldier& s = fedSoldier("soldier.dfm", {20.0f, 2.0f, 30.0f}, 0.7f);
    TestWalker& heroine = feeder(s);
    struct Case {
        int32_t state;
        int32_t mount;
        bool ownPose;
    };
    // In the mounted and drained states 313, 314, 317 and 320 the placement follows the pose he is
    // in; before that, in 1, 316 and 319, it comes from the table of alignments.
    const Case cases[] = {{1, 2, false}, {316, 0, false}, {319, 1, false}, {313, 2, true},
                          {314, 2, true}, {317, 0, true},  {320, 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        pose(s, k.state);
        const SReply reply = feed(s, &heroine, 0);
        CVector local;
        if (k.ownPose) {
            getTranslation(s.getMountingInfo(k.mount), local);
        } else {
            local = S::mountAlignments[k.mount].offset;
        }
        CVector expected;
        s.localToWorld(expected, local);
        EXPECT_LT((reply.fields.alignPosition - expected).length(), 1e-3f);
        // The reply and the soldier's stored placement must be the same, because the stored one is
        // handed out again once he can no longer be mounted.
        EXPECT_EQ(s.lastMountPosition.x, reply.fields.alignPosition.x);
        EXPECT_EQ(s.lastMountAngles.y, reply.fields.alignAngles.y);
        EXPECT_TRUE(finite(reply.fields.alignAngles));
    }
    // A soldier that can no longer be mounted hands over the last placement.
    const CVector last = s.lastMountPosition;
    // Without the shin his mount type is 5, for which no placement can be worked out, and asking
    // getMountingInfo() for it would end the process. The bite must therefore repeat the stored
    // one and be refused.
    show(s, S::kPartRShin, false);
    const SReply reply = feed(s, &heroine, 3, asked(0, 1.0f));
    EXPECT_EQ(reply.fields.alignPosition.x, last.x);
    EXPECT_EQ(reply.fields.alignPosition.z, last.z);
    EXPECT_EQ(reply.handled, 0);
}

TEST_F(SoldierFeedTest, UnknownFeedStatesDoNothing) {
    // One below, one just above and one far above the valid states 0 to 7. Each goes in with the
    // result flag raised and must come back with 0, with neither blood taken nor a motion
    // requested.
    for (const int32_t state : {-1, 8, 1000}) {
        SCOPED_TRACE(state);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        const int32_t requested = s.desiredState;
        const SReply reply = feed(s, &heroine, state, asked(0, 5.0f), 1);
        EXPECT_EQ(reply.handled, 0);
        EXPECT_EQ(s.hitPoints, 100.0f);
        EXPECT_EQ(s.desiredState, requested);
    }
    GuardedSoldier& s = fedSoldier();
    // All eight states go to the same soldier in turn without a feeder, so the later ones also
    // meet whatever the earlier ones left behind, up to the release.
    for (int32_t state = 0; state < 8; ++state) {
        feed(s, nullptr, state, asked(0, 1.0f));
        EXPECT_TRUE(finite(s.lastMountPosition)) << "no feeder: " << state;
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up

TEST_F(SoldierFeedTest, SetUpStartsTheDropAndSeverClocks) {
    // Nothing is sent to him between set-up and the checks, so the clocks can be compared exactly
    // with their starting value.
    GuardedSoldier& fresh = fedSoldier();
    EXPECT_EQ(fresh.sinceWeaponDropped, 6.0f) << "set-up starts both clocks at 6";
    EXPECT_EQ(fresh.sinceLastSever, 6.0f);
}

}  // namespace
