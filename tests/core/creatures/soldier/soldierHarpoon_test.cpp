// The heroine's harpoon on a soldier: hook, pull, drag, slam and tear.
#include "tests/core/creatures/soldier/SoldierFeedFixture.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Serves as a pull that is not a number in the drag test. NaN compares unequal even to itself, so
// had it reached the position, the equality check there would fail.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class SoldierHarpoonTest : public SoldierFeedFixture {
protected:
    // Matches the category anywhere in a played name, so "hurt" finds a file whose exact name
    // varies. The log keeps growing, so a test clears it before the command, or an earlier sound
    // would satisfy the check.
    bool spoke(const char* const category) const {
        return std::any_of(sounds.played.begin(), sounds.played.end(),
                           [&](const std::string& p) { return p.find(category) != std::string::npos; });
    }
};

// ---------------------------------------------------------------------------------------------
// The hook

TEST_F(SoldierHarpoonTest, HookSaysWhetherHeCanBeCaughtAndWhere) {
    struct Case {
        const char* what;
        int32_t state;
        int32_t stance;
        // Slot of the one part to hide before the hook, or -1 to leave him whole.
        int32_t hidden;
        bool controlled;
        bool caught;
    };
    // The last two rows differ only in the rider: a missing right shin refuses the hook until
    // whoIsControllingMe is set, and then he is caught again.
    const Case cases[] = {
        {"whole and standing", 1, 2, -1, false, true},
        {"crouched", 1, 1, -1, false, true},
        {"lying down", 316, 0, -1, false, false},
        {"in a guard move 38", 38, 2, -1, false, false},
        {"in a guard move 51", 51, 2, -1, false, false},
        {"no torso2", 1, 2, S::kPartTorso2, false, false},
        {"no left shin", 1, 2, S::kPartLShin, false, false},
        {"no right shin", 1, 2, S::kPartRShin, false, false},
        {"no right shin, ridden", 1, 2, S::kPartRShin, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        pose(s, k.state);
        s.stance = k.stance;
        if (k.hidden >= 0) {
            show(s, k.hidden, false);
        }
        if (k.controlled) {
            s.whoIsControllingMe = &heroine;
        }
        const SHarpoonReply reply = harpoon(s, &heroine, 0);
        // The handled flag and the point must agree: a refused hook returns no point, so a caller
        // may test either.
        EXPECT_EQ(reply.handled, k.caught ? 1 : 0);
        EXPECT_EQ(reply.exchange.hasPoint(), k.caught);
        if (k.caught) {
            const CVector spine = s.getBoneWorldPos(s.soldierBones[S::kBoneSpine2]);
            EXPECT_LT((reply.exchange.point - spine).length(), 1e-4f);
        }
        // Checked outside the branch above because the six chain values come back even when the
        // hook is refused. They are compared exactly, without a tolerance.
        const float chain[6] = {-2.901f, -2.436f, -1.673f, -1.36769f, -1.61115f, -0.30418f};
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(reply.exchange.harpoonParams[i], chain[i]);
        }
        // A refused hook also alerts him: one guard call in mode 2 with a hold, and the heroine as
        // his victim. The size is asserted, not just expected, because the next lines index the
        // first entry.
        ASSERT_EQ(s.guards.size(), 1u);
        EXPECT_EQ(s.guards[0].mode, 2);
        EXPECT_NE(s.guards[0].hold, 0);
        EXPECT_EQ(s.victimInfo.victim, &heroine);
        EXPECT_EQ(s.victimInfo.sightState, 2);
    }
    // Already his victim: the sight state stays.
    GuardedSoldier& s = fedSoldier();
    TestWalker& heroine = feeder(s);
    s.victimInfo.victim = &heroine;
    // Differs from the 2 that a new victim gets in the cases above, so an overwrite would show.
    s.victimInfo.sightState = 1;
    harpoon(s, &heroine, 0);
    EXPECT_EQ(s.victimInfo.sightState, 1);
}

// ---------------------------------------------------------------------------------------------
// The pull

TEST_F(SoldierHarpoonTest, PullIsResistedOrStaggersHimTowardTheHeroine) {
    struct Case {
        const char* what;
        // Places the heroine behind him, and also decides which value harpoonedFromFront starts
        // with and which one it must end with.
        bool behind;
        int32_t type;
        bool controlled;
        int32_t stance;
        float hitPoints;
        float morale;
        // -1: nothing requested.
        int32_t requested;
        // Expected handled value, which also picks the checks below: 1 means he staggers and
        // turns, 0 means he stays where he is. The yaw of a row with 0 is not read.
        uint8_t follows;
        float yaw;
    };
    const float kYaw = 0.4f;
    // From the front an officer (type 7) gives way only when health or morale is low: 20 points or
    // a morale of 0.1 is enough by itself. From behind he staggers even when whole, while type 9
    // and a ridden soldier still resist. Stance 3 swaps 321 for 327 and 322 for 328.
    const Case cases[] = {
        {"plain, in front", false, 1, false, 2, 100.0f, 1.0f, 321, 1, kYaw},
        {"plain, in front, flying", false, 1, false, 3, 100.0f, 1.0f, 327, 1, kYaw},
        {"officer, in front", false, 7, false, 2, 100.0f, 1.0f, -1, 0, 0.0f},
        {"officer at a fifth of his health", false, 7, false, 2, 20.0f, 1.0f, 321, 1, kYaw},
        {"officer without morale", false, 7, false, 2, 100.0f, 0.1f, 321, 1, kYaw},
        {"ridden, in front", false, 1, true, 2, 100.0f, 1.0f, 62, 0, 0.0f},
        {"plain, behind", true, 1, false, 2, 100.0f, 1.0f, 322, 1, kYaw + kPi},
        {"plain, behind, flying", true, 1, false, 3, 100.0f, 1.0f, 328, 1, kYaw + kPi},
        {"officer, behind", true, 7, false, 2, 100.0f, 1.0f, 322, 1, kYaw + kPi},
        {"stalker, behind", true, 9, false, 2, 100.0f, 1.0f, 61, 0, 0.0f},
        {"ridden, behind", true, 1, true, 2, 100.0f, 1.0f, 61, 0, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s, k.behind);
        s.soldierType = k.type;
        s.stance = k.stance;
        s.hitPoints = k.hitPoints;
        s.morale = k.morale;
        if (k.controlled) {
            s.whoIsControllingMe = &heroine;
        }
        // Starts him moving, so that a zero speed afterwards proves the resisted pull stopped him.
        s.velocity = {1.0f, 2.0f, 3.0f};
        s.desiredState = -1;
        // Starts with the wrong side on purpose. A pull that moves him must correct it, and a
        // resisted one must leave it wrong, so both outcomes can be told apart.
        s.harpoonedFromFront = k.behind ? 1 : 0;
        // The spray list outlives each case; without this the blood of the ridden row would count
        // for the rows after it.
        gore.sprayList.clear();
        SHarpoonExchange ask;
        ask.angles = {0.0f, kYaw, 0.0f};
        const SHarpoonReply reply = harpoon(s, &heroine, 1, ask);
        EXPECT_EQ(reply.handled, k.follows);
        EXPECT_EQ(s.desiredState, k.requested);
        if (k.follows != 0) {
            // Compared modulo a full turn, since his own yaw may be wrapped: from behind 0.4 + pi
            // is about 3.54, which equals -2.74. The yaw in the reply is compared directly, so it
            // has to come back as 3.54.
            EXPECT_NEAR(std::remainder(s.angles.y - k.yaw, 2.0f * kPi), 0.0f, 1e-5f);
            EXPECT_FLOAT_EQ(reply.exchange.angles.y, k.yaw);
            EXPECT_EQ(s.harpoonedFromFront, k.behind ? 0 : 1);
        } else {
            EXPECT_EQ(s.velocity.length(), 0.0f) << "he stands his ground";
            EXPECT_EQ(s.harpoonedFromFront, k.behind ? 1 : 0);
        }
        // Only the row that is both ridden and pulled from the front expects blood; the one ridden
        // from behind must leave the list empty.
        EXPECT_EQ(!gore.sprayList.empty(), k.controlled && !k.behind) << "a ridden soldier bleeds from the spine";
    }
}

TEST_F(SoldierHarpoonTest, PullNeedsBothShinsAndDropsTheHeavyGun) {
    GuardedSoldier& s = fedSoldier();
    TestWalker& heroine = feeder(s);
    show(s, S::kPartLShin, false);
    s.desiredState = -1;
    EXPECT_EQ(harpoon(s, &heroine, 1, SHarpoonExchange{}, 1).handled, 0);
    EXPECT_EQ(s.desiredState, -1);

    GuardedSoldier& armed = fedSoldier();
    TestWalker& front = feeder(armed);
    arm(armed, 8);
    armed.holdingHeavyGun = 1;
    // Puts him in the very state a frontal pull would request. The pull must still be handled and
    // the gun dropped, but with no new request, so desiredState keeps its -1.
    pose(armed, 321);
    armed.desiredState = -1;
    EXPECT_EQ(harpoon(armed, &front, 1).handled, 1);
    EXPECT_EQ(armed.desiredState, -1) << "321 already plays";
    EXPECT_EQ(armed.heldGun(), nullptr);
    EXPECT_EQ(armed.holdingHeavyGun, 0);

    GuardedSoldier& lost = fedSoldier();
    EXPECT_EQ(harpoon(lost, nullptr, 1, SHarpoonExchange{}, 1).handled, 0) << "no harpooner to stagger toward";
}

// ---------------------------------------------------------------------------------------------
// Drag, slam and let go

TEST_F(SoldierHarpoonTest, DragMovesHimByThePullWithAScream) {
    for (const bool fromFront : {true, false}) {
        SCOPED_TRACE(fromFront ? "from the front" : "from behind");
        // He is turned by 0.7 so that a pull wrongly taken in his own axes would show: (1, 0.5)
        // would come out near (1.09, -0.26) or (0.44, 1.03), far outside the tolerance of 0.001.
        GuardedSoldier& s = fedSoldier("soldier.dfm", {32.0f, 0.0f, 10.0f}, 0.7f);
        TestWalker& heroine = feeder(s);
        s.harpoonedFromFront = fromFront ? 1 : 0;
        // An arbitrary handle for speech under way; the drag must put it in the killed list before
        // or along with the scream.
        s.urgentSpeechHandle = 77;
        sounds.played.clear();
        sounds.killed.clear();
        SHarpoonExchange ask;
        ask.pull = {1.0f, 0.0f, 0.5f};
        const CVector before = s.position;
        const SHarpoonReply reply = harpoon(s, &heroine, 2, ask);
        EXPECT_EQ(reply.handled, 1);
        EXPECT_EQ(s.desiredState, fromFront ? 324 : 323);
        ASSERT_EQ(sounds.played.size(), 1u);
        EXPECT_EQ(sounds.played[0], "harpoon-scream?.wav");
        EXPECT_EQ(s.voiceHandle, sounds.lastHandle);
        EXPECT_NE(std::find(sounds.killed.begin(), sounds.killed.end(), 77), sounds.killed.end()) << "speech stops";
        const CVector moved = s.position - before;
        EXPECT_NEAR(moved.x, 1.0f, 1e-3f) << "the pull is in world axes";
        EXPECT_NEAR(moved.z, 0.5f, 1e-3f);

        // While the scream plays no other starts; a pull that is not a number moves nothing.
        sounds.stillPlaying = {s.voiceHandle};
        // Only x is NaN, yet the whole pull has to be dropped, because one bad component would
        // spoil his position for good.
        ask.pull = {kNaN, 0.0f, 0.0f};
        const CVector there = s.position;
        harpoon(s, &heroine, 2, ask);
        EXPECT_EQ(sounds.played.size(), 1u);
        EXPECT_EQ(s.position.x, there.x);
        // The list is shared by both passes, and a leftover handle could keep the next soldier
        // from screaming.
        sounds.stillPlaying.clear();
    }
}

TEST_F(SoldierHarpoonTest, SlamThrowsHimDownAndLetGoRecovers) {
    for (const bool fromFront : {true, false}) {
        SCOPED_TRACE(fromFront ? "from the front" : "from behind");
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        fillSlot(s, S::kPartGrenade3, "grenade3");
        show(s, S::kPartGrenade3, true);
        s.harpoonedFromFront = fromFront ? 1 : 0;
        s.flying = 1;
        sounds.played.clear();
        // Dropped grenades pile up over both passes, so the check counts one more than before, not
        // a total of one.
        const size_t grenades = debris.grenades.size();
        harpoon(s, &heroine, 4);
        EXPECT_EQ(s.desiredState, fromFront ? 326 : 325);
        EXPECT_EQ(s.flying, 0);
        EXPECT_EQ(debris.grenades.size(), grenades + 1) << "the live grenade drops";
        EXPECT_TRUE(spoke("hurt"));
    }
    struct Case {
        const char* what;
        int32_t state;
        bool recovers;
    };
    const Case cases[] = {{"standing", 1, true}, {"mounted on his front", 318, false}, {"dead", 260, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        pose(s, k.state);
        // The recovery is read from the motion's own desiredState, not the soldier's field of the
        // same name that the other tests check. Clearing it first keeps an older request from
        // passing as 204.
        s.motion.desiredState = -1;
        harpoon(s, &heroine, 5);
        // A row that does not recover only rules out 204; it accepts whatever else is requested.
        EXPECT_EQ(s.motion.desiredState == 204, k.recovers);
    }
    GuardedSoldier& s = fedSoldier();
    TestWalker& heroine = feeder(s);
    // Command 3 is accepted but must change neither his health nor his requested state, so both
    // are saved first.
    const float hp = s.hitPoints;
    const int32_t requested = s.desiredState;
    EXPECT_EQ(harpoon(s, &heroine, 3).handled, 1);
    EXPECT_EQ(s.hitPoints, hp);
    EXPECT_EQ(s.desiredState, requested);
}

// ---------------------------------------------------------------------------------------------
// The tear

TEST_F(SoldierHarpoonTest, RippablePartsAreTheLimbsHeadsAndSmallKit) {
    CSoldier s;
    for (int32_t slot = 0; slot < S::kPartCount; ++slot) {
        // Part numbers are offset from slot numbers, slot 5 holding 105, so canRipPart passes only
        // if it looks the part up in soldierParts and does not treat its argument as a slot.
        s.soldierParts[slot] = 100 + slot;
    }
    const std::vector<int32_t> rippable = {S::kPartLArm,  S::kPartLForeArm, S::kPartRArm,      S::kPartRForeArm,
                                           S::kPartLThigh, S::kPartLShin,   S::kPartRThigh,    S::kPartRShin,
                                           S::kPartHead1, S::kPartHat,      S::kPartLHand,     S::kPartRHand,
                                           S::kPartHead2, S::kPartHead3,    S::kPartBeltPouch, S::kPartSmallPouch,
                                           S::kPartPouch, S::kPartHandCigarette, S::kPartBadge};
    for (int32_t slot = 0; slot < S::kPartCount; ++slot) {
        // The small kit from binoculars to cigarette is accepted as a slot range, so a slot
        // inserted between those two counts as rippable here without being listed.
        const bool listed = std::find(rippable.begin(), rippable.end(), slot) != rippable.end() ||
                            (slot >= S::kPartBinoculars1 && slot <= S::kPartCigarette);
        EXPECT_EQ(s.canRipPart(100 + slot), listed) << slot;
    }
    // Neither number is stored in a slot: -1 stands for no part, and 99 lies just below the first
    // stored value, 100.
    EXPECT_FALSE(s.canRipPart(-1));
    EXPECT_FALSE(s.canRipPart(99));
}

TEST_F(SoldierHarpoonTest, TearTakesThePartOrLandsABlow) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t state;
        float hitPoints;
        // Negative values are markers, not slots: -1 leaves the request's part at its default, -2
        // asks for the left arm after hiding it, and -3 asks for part 999.
        int32_t slot;
        bool torn;
        bool blow;
        bool dies;
    };
    // Each row runs once, so its outcome must not hang on chance; a whole plain soldier's arm
    // belongs in TearChanceByTypeAndHealth. The torso1 rows at 50 points show that states 316, 230
    // and 324 hold off death, while 329 does not.
    const Case cases[] = {
        {"arm of a wounded soldier", 1, 1, 60.0f, S::kPartLArm, true, false, false},
        {"head of a wounded soldier", 1, 1, 60.0f, S::kPartHead1, true, false, false},
        {"torso1 of a wounded soldier", 1, 1, 60.0f, S::kPartTorso1, false, true, true},
        {"torso1 of a whole soldier", 1, 1, 100.0f, S::kPartTorso1, false, true, false},
        {"torso1 while mounted", 1, 316, 50.0f, S::kPartTorso1, false, true, false},
        {"torso1 in the blood storm", 1, 230, 50.0f, S::kPartTorso1, false, true, false},
        {"torso1 while dragged", 1, 324, 50.0f, S::kPartTorso1, false, true, false},
        {"torso1 past the harpoon states", 1, 329, 50.0f, S::kPartTorso1, false, true, true},
        {"whole officer's arm", 7, 1, 100.0f, S::kPartLArm, false, true, false},
        {"stalker", 9, 1, 10.0f, S::kPartLArm, false, false, false},
        {"a hidden part", 1, 1, 10.0f, -2, false, false, false},
        {"no part", 1, 1, 10.0f, -1, false, false, false},
        {"a part past the model's", 1, 1, 10.0f, -3, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The pool is checked for exactly one used body below, so parts torn in earlier rows must
        // be gone.
        resetBodyParts();
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        s.soldierType = k.type;
        pose(s, k.state);
        s.hitPoints = k.hitPoints;
        SHarpoonExchange ask;
        if (k.slot >= 0) {
            ask.part = s.soldierParts[k.slot];
        } else if (k.slot == -2) {
            ask.part = s.soldierParts[S::kPartLArm];
            show(s, S::kPartLArm, false);
        } else if (k.slot == -3) {
            ask.part = 999;
        }
        s.desiredState = -1;
        sounds.played.clear();
        const SHarpoonReply reply = harpoon(s, &heroine, 6, ask);
        EXPECT_EQ(reply.exchange.severedPart != nullptr, k.torn);
        if (k.torn) {
            EXPECT_FALSE(s.motion.getPartStatus(ask.part));
            EXPECT_EQ(gBodyPartPool.usedCount, 1);
            // A torn part costs no health by itself; only the blow does.
            EXPECT_EQ(s.hitPoints, k.hitPoints);
        }
        if (k.blow) {
            EXPECT_TRUE(spoke("hurt"));
            // A blow takes 65 points. At 100 he keeps 35; at 60 he dies and is set to 0. Where the
            // state holds off death the result goes below zero: 50 - 65 leaves -15.
            EXPECT_EQ(s.hitPoints, k.dies ? 0.0f : k.hitPoints - 65.0f);
            EXPECT_TRUE(s.motion.getPartStatus(ask.part)) << "nothing comes off";
        }
        if (!k.torn && !k.blow) {
            EXPECT_EQ(s.hitPoints, k.hitPoints);
            EXPECT_EQ(s.desiredState, -1);
        }
        if (k.dies) {
            EXPECT_GE(s.desiredState, 229) << "a death motion";
        }
    }
}

TEST_F(SoldierHarpoonTest, TearChanceByTypeAndHealth) {
    struct Case {
        const char* what;
        int32_t type;
        float hitPoints;
        float maxHitPoints;
        int32_t slot;
        // Bounds on the count out of 200, wide enough for random spread. One in five averages 40
        // with a deviation of about 5.7, so 20 to 60 allows some 3.5 deviations each way; one in
        // ten averages 20.
        int32_t least;
        int32_t most;
    };
    // Of 200 tears on fresh soldiers.
    const Case cases[] = {
        {"plain soldier, one in five", 1, 100.0f, 100.0f, S::kPartLArm, 20, 60},
        {"whole officer never", 7, 100.0f, 100.0f, S::kPartLArm, 0, 0},
        {"officer at 90 %, one in ten", 7, 90.0f, 100.0f, S::kPartLArm, 8, 35},
        {"officer at 70 %, one in five", 7, 70.0f, 100.0f, S::kPartLArm, 20, 60},
        {"officer without a maximum, one in five", 7, 100.0f, 0.0f, S::kPartLArm, 20, 60},
        {"officer's badge always", 7, 100.0f, 100.0f, S::kPartBadge, 200, 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        int32_t torn = 0;
        for (int32_t i = 0; i < 200; ++i) {
            resetBodyParts();
            // Drops the previous try's actors and, with the reset above, its body part, so that
            // 200 tries cannot fill the pool and lower the count.
            actors.clear();
            GuardedSoldier& s = fedSoldier(k.slot == S::kPartBadge ? "ss_officer.dfm" : "soldier.dfm");
            TestWalker& heroine = feeder(s);
            s.soldierType = k.type;
            s.hitPoints = k.hitPoints;
            s.maxHitPoints = k.maxHitPoints;
            if (k.slot == S::kPartBadge) {
                fillSlot(s, S::kPartBadge, "badge");
                show(s, S::kPartBadge, true);
            }
            SHarpoonExchange ask;
            ask.part = s.soldierParts[k.slot];
            if (harpoon(s, &heroine, 6, ask).exchange.severedPart != nullptr) {
                ++torn;
            }
            // Matters for the row with a maximum of 0, where a health share worked out by division
            // would be infinite or NaN and could leak into his hit points.
            EXPECT_TRUE(std::isfinite(s.hitPoints));
        }
        EXPECT_GE(torn, k.least);
        EXPECT_LE(torn, k.most);
    }
}

TEST_F(SoldierHarpoonTest, UnknownCommandsDoNothing) {
    // Takes -1 from below, 7 as the first number past the tear command 6, and 100 from far beyond.
    for (const int32_t command : {-1, 7, 100}) {
        SCOPED_TRACE(command);
        GuardedSoldier& s = fedSoldier();
        TestWalker& heroine = feeder(s);
        const int32_t requested = s.desiredState;
        const SHarpoonReply reply = harpoon(s, &heroine, command, SHarpoonExchange{}, 1);
        EXPECT_EQ(reply.handled, 0);
        EXPECT_FALSE(reply.exchange.hasPoint());
        EXPECT_EQ(s.desiredState, requested);
        // Stricter than a refused hook, which still sets the guard and the victim: an unknown
        // command must leave both untouched.
        EXPECT_TRUE(s.guards.empty());
        EXPECT_EQ(s.victimInfo.victim, nullptr);
    }
}

}  // namespace
