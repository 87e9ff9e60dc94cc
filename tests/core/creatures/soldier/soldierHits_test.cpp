// A hit on a soldier: quadrants, reactions, cool-down, knock-downs and knock-back.
#include "tests/core/creatures/EffectRecorders.h"
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "core/actors/damage.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/effects/bodyPart.h"
#include "core/game/game.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

using S = CSoldier;
// Chosen from the flinch range 187..191.
constexpr int32_t kFlinch = -2;

// A soldier whose class motion range, death state and speech the test controls and sees.
class WatchedSoldier : public CSoldier {
public:
    // Returned by inClassMotionRange() whatever motion is set, so a test can combine an answer
    // with a state number freely: one reaction case sets it true in state 1, while the
    // fallen-death cases pair it with states 314 to 320.
    bool inRange = false;
    // Returned by deathState(). While it stays 0, die() can run its full path on the same soldier
    // again and again; 1 makes the soldier count as already dying.
    int32_t dying = 0;
    // The categories passed to playSpeech, in call order. An empty list means the soldier stayed
    // silent.
    std::vector<int32_t> spoken;
    bool inClassMotionRange() override { return inRange; }
    int32_t deathState() override { return dying; }
    using CSoldier::playSpeech;
    // Records the category instead of speaking. Overriding one overload would hide the base
    // class's other playSpeech overloads by name, which is why the using-declaration stands above
    // it.
    void playSpeech(const int32_t category) override { spoken.push_back(category); }
};

// A hit from the direction of the yaw in the soldier's own frame (no source), on the slot's part.
SDamageInfo hitFrom(const CSoldier& s, const float yawDegrees, const int32_t slot, const int32_t type = kDamageBullet,
                    const int32_t kind = 0) {
    // Leaves the source unset, so hitDirection() has to work from the hit point. Tests that need
    // an attacker set the source afterwards, and the hit point then no longer decides the
    // direction.
    SDamageInfo hit;
    hit.damageType = type;
    hit.damageCode = kind;
    hit.amount = 10.0f;
    // Slots are the soldier's own numbering, while hitPart is an index into the model's parts, so
    // the slot goes through soldierParts. A negative slot gives -1, a hit on no part.
    hit.hitPart = slot >= 0 ? s.soldierParts[slot] : -1;
    // In the soldier's frame +z is ahead and +x is to its right. Yaw 0 gives (0, 2, 5), 90 gives
    // (5, 2, 0), -90 gives (-5, 2, 0), and 180 gives a point 5 behind with x as good as 0.
    hit.hitPoint =
        CVector{std::sin(yawDegrees * kDegreesToRadians) * 5.0f, 2.0f, std::cos(yawDegrees * kDegreesToRadians) * 5.0f};
    return hit;
}

// Adds two recorders to the soldier fixture and keeps the global body part pool empty between
// tests, since tests here count its entries from 0.
class SoldierHitsTest : public SoldierFixture {
protected:
    // The pool is emptied after the base set-up and, in TearDown, before the base tear-down, so
    // the reset runs while the base fixture is in place both times.
    void SetUp() override {
        SoldierFixture::SetUp();
        resetBodyParts();
    }
    void TearDown() override {
        resetBodyParts();
        SoldierFixture::TearDown();
    }
    // A standing, whole soldier in its ready state, free and unhurt.
    WatchedSoldier& standing(const char* const model = "soldier.dfm", const CVector& at = {32.0f, 0.0f, 10.0f},
                             const float yaw = 0.0f) {
        // Tests call this several times and hold the returned references side by side, for
        // instance a soldier and its two allies. Loops call it for a new soldier where a case
        // would leave its mark on the next one.
        WatchedSoldier& s = soldier<WatchedSoldier>(model, at, yaw);
        s.motion.setMotion(creaturerig::kSoldierReadyState, 0.0f);
        // Stance 2 is upright on its feet. The tables below also use 0 for down, 1 for crouched
        // and 3 for flying.
        s.stance = 2;
        // A running timer would turn a plain bullet reaction into a flinch, so it starts at 0.
        s.hurtTimer = 0.0f;
        // The dress may leave the hat and the cigarette out; the tests want their slots.
        if (s.soldierParts[S::kPartHat] < 0) {
            fillSlot(s, S::kPartHat, "helmet");
            // A hat added here is also switched on. A hat the soldier already had keeps its
            // status, and chooseHitReaction is told separately, by its last argument, whether the
            // hat was on.
            s.motion.setPartStatus(s.soldierParts[S::kPartHat], 1);
        }
        if (s.soldierParts[S::kPartCigarette] < 0) {
            fillSlot(s, S::kPartCigarette, "cig1");
        }
        return s;
    }
    // Switches the part of a filled slot on or off. The fatal assertion needs a function returning
    // void and leaves only this helper: the calling test runs on, with the part's status
    // unchanged.
    static void show(CSoldier& s, const int32_t slot, const bool shown) {
        ASSERT_GE(s.soldierParts[slot], 0) << "slot " << slot << " has a part";
        s.motion.setPartStatus(s.soldierParts[slot], shown ? 1 : 0);
    }
    // A gun of the type in the soldier's right hand.
    CGun& arm(CSoldier& s, const int32_t gunType) {
        // Ownership passes to the fixture through place(), so the reference stays usable after the
        // soldier has dropped the gun, and tests can read its rounds and trigger then.
        auto gun = std::make_unique<CGun>();
        gun->gunType = gunType;
        CGun& g = place(std::move(gun));
        // Hand 1 is made the right hand and tied to the right hand's bone before the pick-up,
        // which takes that same index. Tests later pass s.rightHand to dropWeaponChance to reach
        // this gun.
        s.rightHand = 1;
        s.carryHands[1].bone = s.soldierBones[S::kBoneRHand];
        s.pickupObjectNow(1, &g, 0.0f, nullptr);
        return g;
    }
    // A flinch is a random pick from five states, so it is checked as a range. The marker -2
    // cannot be mistaken for a real expectation: states are not negative, and -1 already means no
    // reaction.
    static void expectReaction(const int32_t got, const int32_t expected, const char* const what) {
        if (expected == kFlinch) {
            EXPECT_TRUE(got >= 187 && got <= 191) << what << ": a flinch 187..191, got " << got;
        } else {
            EXPECT_EQ(got, expected) << what;
        }
    }

    // Collects blood sprays and mists, so a test can read position, count and direction of what
    // would have been shown.
    GoreRecorder gore;
    // Collects launched grenades with their fuse and hit record.
    DebrisRecorder fire;
};

// ---------------------------------------------------------------------------------------------
// Where a blow came from

TEST_F(SoldierHitsTest, QuadrantsSplitAtFortyFiveAndOneHundredThirtyFiveDegrees) {
    // Angles in radians, positive to the right. The limits themselves belong to the sides:
    // 0.7853982 (45 degrees) is already right and 2.3561945 (135 degrees) still is, while 0.78 is
    // front and 2.3562 is back. The left side mirrors this, and both kPi and -kPi are back.
    const struct {
        float angle;
        int32_t quadrant;
    } kCases[] = {
        {0.0f, S::kQuadrantFront},         {0.78f, S::kQuadrantFront},       {-0.78f, S::kQuadrantFront},
        {0.7853982f, S::kQuadrantRight},   {kHalfPi, S::kQuadrantRight},     {2.3561945f, S::kQuadrantRight},
        {2.3562f, S::kQuadrantBack},       {kPi, S::kQuadrantBack},          {-kPi, S::kQuadrantBack},
        {-2.3562f, S::kQuadrantBack},      {-2.3561945f, S::kQuadrantLeft},  {-kHalfPi, S::kQuadrantLeft},
        {-0.7853982f, S::kQuadrantLeft},
    };
    for (const auto& k : kCases) {
        EXPECT_EQ(S::hitQuadrant(k.angle), k.quadrant) << k.angle;
    }
    // Both a zero vector and one with unusable numbers must come out as exactly 0, so a hit
    // without a usable direction is handled as one from the front instead of spreading NaN into
    // later turns and pushes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(S::hitAngle(CVector{0.0f, 0.0f, 0.0f}), 0.0f) << "no direction is straight ahead";
    EXPECT_EQ(S::hitAngle(CVector{nan, 0.0f, nan}), 0.0f) << "an unusable direction is straight ahead";
    EXPECT_NEAR(S::hitAngle(CVector{-1.0f, 0.0f, 0.0f}), -kHalfPi, 1e-6f) << "left is negative";
}

TEST_F(SoldierHitsTest, TheSourceDecidesTheDirectionInTheSoldiersOwnFrame) {
    // The soldier faces +x; its hit point would say "behind".
    WatchedSoldier& s = standing("soldier.dfm", CVector{32.0f, 0.0f, 10.0f}, kHalfPi);
    // Ten units along +x from the soldier, which is where it faces at a yaw of 90 degrees, so in
    // its own frame the attacker is at z = 10.
    TestWalker& attacker = prey(CVector{42.0f, 0.0f, 10.0f});
    // Without a source the hit point decides, and it lies behind. The same record is reused below
    // with only the source added, so the change from back to front can come from nothing else.
    SDamageInfo hit = hitFrom(s, 180.0f, S::kPartTorso1);
    EXPECT_EQ(S::hitQuadrant(S::hitAngle(s.hitDirection(hit))), S::kQuadrantBack);
    hit.source = &attacker;
    const CVector d = s.hitDirection(hit);
    EXPECT_NEAR(d.z, 10.0f, 1e-3f) << "the source ahead of the soldier";
    EXPECT_EQ(S::hitQuadrant(S::hitAngle(d)), S::kQuadrantFront);
    // Hit record and soldier stay the same and only the attacker moves, which shows that the
    // direction is worked out anew from the source's current position on each call.
    attacker.position = CVector{32.0f, 0.0f, 20.0f};
    EXPECT_EQ(S::hitQuadrant(S::hitAngle(s.hitDirection(hit))), S::kQuadrantLeft) << "+z lies to its left";
}

// ---------------------------------------------------------------------------------------------
// Reactions

TEST_F(SoldierHitsTest, ReactionsFollowTheQuadrantTable) {
    // One row of the reaction table: yaw in degrees, the slot hit, damage type, stance, whether a
    // controller is set, the hat flag handed to chooseHitReaction, and the state expected back.
    struct SCase {
        const char* what;
        float yaw;
        int32_t slot;
        int32_t type;
        int32_t stance;
        bool controlled;
        bool hatOn;
        int32_t expected;
    };
    // Rows also fix which rule wins. Type 110 knocks down a free standing soldier, yet a crouched
    // one gives 207 or 208, a controlled one 209 and a flying one 124. The hat gives 192 even with
    // type 110 or a controller. For arms, a side hit is split at its middle: the left arm gives
    // 193 at -60 degrees and 195 at -120. Knock-downs give 213 from behind, 217 from the front,
    // 221 from the left and 225 from the right.
    const SCase kCases[] = {
        {"head knocked down from behind", 180, S::kPartHead2, 110, 2, false, true, 213},
        {"head from behind", 180, S::kPartHead2, kDamageBullet, 2, false, true, 197},
        {"hat on, from behind", 180, S::kPartHat, kDamageBullet, 2, false, true, 192},
        {"hat on, from the left, knocked down", -90, S::kPartHat, 110, 2, false, true, 192},
        {"hat off counts as head", 180, S::kPartHat, kDamageBullet, 2, false, false, 197},
        {"crouched, from the front", 10, S::kPartHead2, 110, 1, false, true, 207},
        {"crouched, from behind", 170, S::kPartHead2, 110, 1, false, true, 208},
        {"crouched beats the controlled column", 170, S::kPartTorso1, kDamageBullet, 1, true, true, 208},
        {"controlled, behind", 180, S::kPartLShin, 110, 2, true, true, 209},
        {"controlled, left", -90, S::kPartHead3, kDamageBullet, 2, true, true, 211},
        {"controlled, right", 90, S::kPartRArm, kDamageBullet, 2, true, true, 212},
        {"controlled, front", 0, S::kPartTorso1, kDamageBullet, 2, true, true, 210},
        {"controlled, hat on", 0, S::kPartHat, kDamageBullet, 2, true, true, 192},
        {"flying, behind", 180, S::kPartHead2, 110, 3, false, true, 124},
        {"flying, left", -90, S::kPartTorso1, kDamageBullet, 3, false, true, 126},
        {"flying, right", 90, S::kPartTorso1, kDamageBullet, 3, false, true, 127},
        {"flying, front", 0, S::kPartTorso1, kDamageBullet, 3, false, true, 125},
        {"behind: left arm", 180, S::kPartLForeArm, kDamageBullet, 2, false, true, 193},
        {"behind: right arm", 180, S::kPartRHand, kDamageBullet, 2, false, true, 194},
        {"behind: right leg", 180, S::kPartRThigh, kDamageBullet, 2, false, true, 202},
        {"behind: left leg", 180, S::kPartLShin, kDamageBullet, 2, false, true, 201},
        {"behind: other", 180, S::kPartTorso1, kDamageBullet, 2, false, true, 203},
        {"left: head", -90, S::kPartHead3, kDamageBullet, 2, false, true, 199},
        {"left: left arm ahead", -60, S::kPartLArm, kDamageBullet, 2, false, true, 193},
        {"left: left arm behind", -120, S::kPartLArm, kDamageBullet, 2, false, true, 195},
        {"left: right arm", -90, S::kPartRForeArm, kDamageBullet, 2, false, true, 205},
        {"left: right leg", -90, S::kPartRShin, kDamageBullet, 2, false, true, 205},
        {"left: left leg", -90, S::kPartLThigh, kDamageBullet, 2, false, true, 201},
        {"left: other", -90, S::kPartWaist, kDamageBullet, 2, false, true, 205},
        {"left: knocked down", -90, S::kPartLThigh, 117, 2, false, true, 221},
        {"right: head", 90, S::kPartHead2, kDamageBullet, 2, false, true, 200},
        {"right: left arm", 90, S::kPartLHand, kDamageBullet, 2, false, true, 206},
        {"right: right arm ahead", 60, S::kPartRArm, kDamageBullet, 2, false, true, 194},
        {"right: right arm behind", 120, S::kPartRArm, kDamageBullet, 2, false, true, 196},
        {"right: right leg", 90, S::kPartRThigh, kDamageBullet, 2, false, true, 202},
        {"right: left leg", 90, S::kPartLShin, kDamageBullet, 2, false, true, 206},
        {"right: other", 90, S::kPartTorso2, kDamageBullet, 2, false, true, 206},
        {"right: knocked down", 90, S::kPartTorso2, 116, 2, false, true, 225},
        {"front: head", 0, S::kPartHead2, kDamageBullet, 2, false, true, 198},
        {"front: left arm", 20, S::kPartLArm, kDamageBullet, 2, false, true, 195},
        {"front: right arm", -20, S::kPartRArm, kDamageBullet, 2, false, true, 196},
        {"front: right leg", 0, S::kPartRShin, kDamageBullet, 2, false, true, 202},
        {"front: left leg", 0, S::kPartLThigh, kDamageBullet, 2, false, true, 201},
        {"front: other", 0, S::kPartTorso1, kDamageBullet, 2, false, true, 204},
        {"front: no part", 0, -1, kDamageBullet, 2, false, true, 204},
        {"front: knocked down", 0, S::kPartHead2, 111, 2, false, true, 217},
    };
    WatchedSoldier& s = standing();
    TestWalker& controller = prey(CVector{0.0f, 0.0f, 0.0f});
    for (const SCase& k : kCases) {
        // The soldier is shared by the whole table, so stance and controller are written in each
        // pass. The push is cleared as well, because types 111 and 116 add one.
        s.stance = k.stance;
        s.whoIsControllingMe = k.controlled ? &controller : nullptr;
        s.pushVelocity = CVector{0.0f, 0.0f, 0.0f};
        SDamageInfo hit = hitFrom(s, k.yaw, k.slot, k.type);
        expectReaction(s.chooseHitReaction(hit, s.currentState(), k.hatOn), k.expected, k.what);
    }
}

TEST_F(SoldierHitsTest, ACoolingDownOrFallenSoldierOnlyFlinches) {
    // Here the blow comes from behind each time. What varies is what may hold back the full
    // reaction: the timer, the current state, or the class motion range.
    struct SCase {
        const char* what;
        float hurt;
        int32_t type;
        int32_t kind;
        int32_t state;
        bool inRange;
        int32_t slot;
        int32_t expected;
    };
    // With the timer running, a plain bullet only flinches, but a hat hit, a blade, type 115 and a
    // knock-down by type or by kind still get their full reaction. With the timer at 0, states 215
    // and 318 flinch by themselves, even against type 110.
    const SCase kCases[] = {
        {"a bullet while the timer runs", 2.0f, kDamageBullet, 0, 1, false, S::kPartHead2, kFlinch},
        {"the hat while the timer runs", 2.0f, kDamageBullet, 0, 1, false, S::kPartHat, 192},
        {"a blade while the timer runs", 2.0f, kDamageBlade, 0, 1, false, S::kPartHead2, 197},
        {"a tear while the timer runs", 2.0f, 115, 0, 1, false, S::kPartHead2, 197},
        {"a knock-down while the timer runs", 2.0f, 110, 0, 1, false, S::kPartHead2, 213},
        {"a knock-down kind while the timer runs", 2.0f, kDamageBullet, 10, 1, false, S::kPartTorso1, 213},
        {"knocked down already", 0.0f, 110, 0, 215, false, S::kPartHead2, kFlinch},
        {"in the state range 315..320", 0.0f, kDamageBullet, 0, 318, false, S::kPartHead2, kFlinch},
        {"in the class motion range", 0.0f, kDamageBullet, 0, 1, true, S::kPartHat, 192},
        {"the timer just run out", 0.0f, kDamageBullet, 0, 1, false, S::kPartHead2, 197},
    };
    for (const SCase& k : kCases) {
        WatchedSoldier& s = standing();
        // The state is set on the motion and also passed as an argument below, so both sources
        // agree whichever one the code reads.
        s.motion.setMotion(k.state, 0.0f);
        s.hurtTimer = k.hurt;
        s.inRange = k.inRange;
        SDamageInfo hit = hitFrom(s, 180.0f, k.slot, k.type, k.kind);
        expectReaction(s.chooseHitReaction(hit, k.state, true), k.expected, k.what);
    }
}

TEST_F(SoldierHitsTest, TheCoolDownRunsOutWithTheSoldiersTimers) {
    WatchedSoldier& s = standing();
    s.hurtTimer = 2.0f;
    // 2.0 less 1.5 leaves 0.5, still a flinch. The next step takes off 1.0, which would give -0.5,
    // and the timer must stop at exactly 0 instead.
    s.updateTimers(1.5f);
    SDamageInfo hit = hitFrom(s, 180.0f, S::kPartHead2);
    expectReaction(s.chooseHitReaction(hit, s.currentState(), true), kFlinch, "half a second left");
    s.updateTimers(1.0f);
    EXPECT_EQ(s.hurtTimer, 0.0f) << "stops at 0";
    expectReaction(s.chooseHitReaction(hit, s.currentState(), true), 197, "run out");
    // Set again so that setup() has something to clear; the timer was already 0 from running out.
    s.hurtTimer = 2.0f;
    s.setup();
    EXPECT_EQ(s.hurtTimer, 0.0f) << "set-up clears it";
}

TEST_F(SoldierHitsTest, WithoutBothShinsAFallenSoldierDoesNotReact) {
    WatchedSoldier& s = standing();
    // With one shin gone a full reaction is still possible, but a flinch needs both. That is why
    // the same hit gives 197 with the timer at 0 and -1 once it runs.
    show(s, S::kPartLShin, false);
    SDamageInfo hit = hitFrom(s, 180.0f, S::kPartHead2);
    EXPECT_EQ(s.chooseHitReaction(hit, s.currentState(), true), 197) << "one shin still stands";
    s.hurtTimer = 2.0f;
    EXPECT_EQ(s.chooseHitReaction(hit, s.currentState(), true), -1) << "no flinch without both shins";
    // With the second shin gone, even a hat hit gives -1, although the hat gets its reaction
    // through the timer and the class range elsewhere. The timer is back at 0, so the missing
    // shins alone explain the result.
    show(s, S::kPartRShin, false);
    s.hurtTimer = 0.0f;
    SDamageInfo hat = hitFrom(s, 180.0f, S::kPartHat);
    EXPECT_EQ(s.chooseHitReaction(hat, s.currentState(), true), -1) << "no shin: not on its feet";
}

TEST_F(SoldierHitsTest, KnockDownsByTypeAndKindRenewTheAttackSerialAndSomePush) {
    // Knocking down and pushing are separate: 110, 117 and bullet kind 10 knock down without a
    // push, while 116, 111 and bullet kind 14 do both. The last three rows do neither, so a kind
    // that is not 0 is not enough by itself.
    const struct {
        int32_t type;
        int32_t kind;
        bool knockedDown;
        bool pushed;
    } kCases[] = {
        {110, 0, true, false}, {116, 0, true, true},  {117, 0, true, false},
        {111, 0, true, true},  {kDamageBullet, 14, true, true}, {kDamageBullet, 10, true, false},
        {kDamageBullet, 0, false, false}, {kDamageBlade, 5, false, false}, {100, 11, false, false},
    };
    WatchedSoldier& s = standing();
    for (const auto& k : kCases) {
        // Push and serial are set anew for each row. The serial starts at 7 so that any change
        // from it shows a knock-down, and an untouched 7 shows that the attack goes on.
        s.pushVelocity = CVector{0.0f, 0.0f, 0.0f};
        s.attackSerial = 7;
        SDamageInfo hit = hitFrom(s, 180.0f, S::kPartTorso1, k.type, k.kind);
        // Only the size of the z part matters for a blow from behind: -4 becomes a push of +4,
        // forward and away from the blow. It is below the limit of 10 that some types have, so the
        // rows agree.
        hit.direction = CVector{3.0f, 1.0f, -4.0f};
        const int32_t reaction = s.chooseHitReaction(hit, s.currentState(), true);
        EXPECT_EQ(reaction, k.knockedDown ? 213 : 203) << k.type << "/" << k.kind;
        EXPECT_EQ(s.attackSerial != 7, k.knockedDown) << k.type << "/" << k.kind << ": the swing ends";
        EXPECT_EQ(s.pushVelocity.z, k.pushed ? 4.0f : 0.0f) << k.type << "/" << k.kind;
    }
}

TEST_F(SoldierHitsTest, AFreeStandingStalkerIsKnockedDownAQuarterOfTheTime) {
    WatchedSoldier& s = standing("stalker.dfm");
    // The rule under test belongs to type 9, so a model that gave another type would make the
    // counts below meaningless.
    ASSERT_EQ(s.soldierType, 9);
    TestWalker& controller = prey(CVector{0.0f, 0.0f, 0.0f});
    // Counts knock-downs in 400 plain bullet hits. The reaction itself is ignored; a serial that
    // no longer is 0 marks the knock-down, so it must be cleared before each hit.
    const auto knockDowns = [&](const int32_t stance, CBraskActor* const by) {
        s.stance = stance;
        s.whoIsControllingMe = by;
        int32_t count = 0;
        for (int32_t i = 0; i < 400; ++i) {
            s.attackSerial = 0;
            SDamageInfo hit = hitFrom(s, 180.0f, S::kPartTorso1);
            s.chooseHitReaction(hit, s.currentState(), true);
            count += s.attackSerial != 0 ? 1 : 0;
        }
        return count;
    };
    const int32_t free = knockDowns(2, nullptr);
    // A quarter of 400 is 100, with a standard deviation of about 8.7. Limits of 60 and 140 lie
    // more than four deviations away, so chance rarely breaks them, while a rate of a half, 200,
    // would.
    EXPECT_GT(free, 60);
    EXPECT_LT(free, 140);
    EXPECT_EQ(knockDowns(2, &controller), 0) << "a controlled stalker";
    EXPECT_EQ(knockDowns(1, nullptr), 0) << "a crouched stalker";
}

// ---------------------------------------------------------------------------------------------
// Knock-back

TEST_F(SoldierHitsTest, KnockBackPushesAwayFromTheQuadrant) {
    // The push takes the size of the direction's part along the quadrant's axis and points it away
    // from the blow. With the direction (-12, 3, 15), type 116 from behind gives z = 15, and from
    // the left x = 12. Type 111 and bullet kind 14 stop at 10, so the same 15 and 12 both become
    // 10. The vertical 3 is dropped.
    const struct {
        float yaw;
        int32_t type;
        int32_t kind;
        CVector push;
    } kCases[] = {
        {180, 116, 0, {0, 0, 15}},  {0, 116, 0, {0, 0, -15}},  {-90, 116, 0, {12, 0, 0}}, {90, 116, 0, {-12, 0, 0}},
        {180, 111, 0, {0, 0, 10}},  {0, kDamageBullet, 14, {0, 0, -10}}, {-90, 111, 0, {10, 0, 0}},
        {90, kDamageBullet, 14, {-10, 0, 0}},
    };
    WatchedSoldier& s = standing();
    for (const auto& k : kCases) {
        // The comparisons below are exact, so a push left from the row before must not remain.
        s.pushVelocity = CVector{0.0f, 0.0f, 0.0f};
        SDamageInfo hit = hitFrom(s, k.yaw, S::kPartTorso1, k.type, k.kind);
        hit.direction = CVector{-12.0f, 3.0f, 15.0f};
        s.knockBack(k.yaw * kDegreesToRadians, hit);
        EXPECT_EQ(s.pushVelocity.x, k.push.x) << k.yaw << " " << k.type << "/" << k.kind;
        EXPECT_EQ(s.pushVelocity.y, 0.0f);
        EXPECT_EQ(s.pushVelocity.z, k.push.z) << k.yaw << " " << k.type << "/" << k.kind;
        EXPECT_EQ(s.yawDelta, 0.0f) << "no source, no turn";
    }
    // An angle of kPi selects the back quadrant, whose push comes from the z part. That part is
    // infinite here, and the result must be 0, not a capped or endless push.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SDamageInfo bad = hitFrom(s, 180.0f, S::kPartTorso1, 116);
    bad.direction = CVector{nan, nan, std::numeric_limits<float>::infinity()};
    s.knockBack(kPi, bad);
    EXPECT_EQ(s.pushVelocity.z, 0.0f) << "a force that is not a number pushes nowhere";
}

TEST_F(SoldierHitsTest, KnockBackTurnsTheQuadrantsMiddleOntoTheSource) {
    // Degrees in the soldier's frame before and after the turn. A source at -100 is in the left
    // quadrant, whose middle is -90, so a turn of 10 degrees puts it there. One at 30 is in front
    // and ends at 0, and one at 160 is behind and ends at 180.
    const struct {
        float sourceYaw;
        float settlesAt;
    } kCases[] = {{30, 0}, {-30, 0}, {-100, -90}, {-50, -90}, {100, 90}, {130, 90}, {160, 180}, {-170, -180}};
    for (const auto& k : kCases) {
        WatchedSoldier& s = standing("soldier.dfm", CVector{32.0f, 0.0f, 10.0f}, 0.3f);
        CVector world;
        // The offset is converted with the soldier's own yaw of 0.3, so the attacker stands 8
        // units away at exactly the case's angle in the soldier's frame.
        s.localToWorld(world, CVector{std::sin(k.sourceYaw * kDegreesToRadians) * 8.0f, 0.0f,
                                      std::cos(k.sourceYaw * kDegreesToRadians) * 8.0f});
        TestWalker& attacker = prey(world);
        SDamageInfo hit = hitFrom(s, 0.0f, S::kPartTorso1, 116);
        hit.source = &attacker;
        // knockBack only stores the turn in yawDelta; the soldier's facing changes in
        // applyPendingTurn, which also clears it. The direction has to be measured again after
        // both calls.
        s.knockBack(S::hitAngle(s.hitDirection(hit)), hit);
        s.applyPendingTurn();
        const float now = S::hitAngle(s.hitDirection(hit));
        // The remainder brings the difference into -pi..pi, so an angle measured as 180 degrees
        // matches an expected -180 instead of being a full circle off.
        EXPECT_NEAR(std::remainder(now - k.settlesAt * kDegreesToRadians, kTwoPi), 0.0f, 1e-3f)
            << "source at " << k.sourceYaw << " degrees settles at " << k.settlesAt;
        EXPECT_EQ(s.yawDelta, 0.0f) << "the turn is applied once";
    }
}

// ---------------------------------------------------------------------------------------------
// Drops

TEST_F(SoldierHitsTest, GunsAreDroppedByChanceExceptByALiveStalkerOrAControlledBomber) {
    struct SCase {
        const char* what;
        const char* model;
        float hitPoints;
        bool controlled;
        int32_t dying;
        int32_t gunType;
        float chance;
        bool dropped;
    };
    // Chance decides only where no exception applies. A stalker keeps its gun while it has hit
    // points, and a controlled soldier keeps gun type 11 until it is dying, though it can lose
    // type 2. These rows use a chance of 1, so a gun that stays was held back by the rule and not
    // by luck.
    const SCase kCases[] = {
        {"a rifleman, sure chance", "soldier.dfm", 100, false, 0, 2, 1.0f, true},
        {"a rifleman, no chance", "soldier.dfm", 100, false, 0, 2, 0.0f, false},
        {"a live stalker", "stalker.dfm", 100, false, 0, 2, 1.0f, false},
        {"a dead stalker", "stalker.dfm", 0, false, 0, 2, 1.0f, true},
        {"a controlled soldier's launcher", "soldier.dfm", 100, true, 0, 11, 1.0f, false},
        {"a controlled soldier's rifle", "soldier.dfm", 100, true, 0, 2, 1.0f, true},
        {"a dying controlled soldier's launcher", "soldier.dfm", 100, true, 1, 11, 1.0f, true},
        {"a free soldier's launcher", "soldier.dfm", 100, false, 0, 11, 1.0f, true},
    };
    TestWalker& controller = prey(CVector{0.0f, 0.0f, 0.0f});
    for (const SCase& k : kCases) {
        WatchedSoldier& s = standing(k.model);
        CGun& gun = arm(s, k.gunType);
        // Confirms what the table relies on: of the two gun types used here, 11 is explosive and 2
        // is not.
        ASSERT_EQ(CGun::isExplosiveType(k.gunType), k.gunType == 11);
        s.hitPoints = k.hitPoints;
        s.whoIsControllingMe = k.controlled ? &controller : nullptr;
        s.dying = k.dying;
        // A drop sets this timer back to 0. Starting at 6 and with the trigger held, a refused
        // drop can be seen to leave both untouched.
        s.sinceWeaponDropped = 6.0f;
        gun.triggerHeld = 1;
        s.dropWeaponChance(s.rightHand, k.chance);
        EXPECT_EQ(s.heldGun() == nullptr, k.dropped) << k.what;
        EXPECT_EQ(s.sinceWeaponDropped, k.dropped ? 0.0f : 6.0f) << k.what;
        EXPECT_EQ(gun.triggerHeld, k.dropped ? 0 : 1) << k.what << ": a dropped gun stops firing";
    }
    // An empty hand and the hand indexes -1 and 99 must all be accepted and do nothing. The timer
    // is not set here: 6 is the value a new soldier starts with.
    WatchedSoldier& bare = standing();
    bare.dropWeaponChance(bare.rightHand, 1.0f);
    bare.dropWeaponChance(-1, 1.0f);
    bare.dropWeaponChance(99, 1.0f);
    EXPECT_EQ(bare.sinceWeaponDropped, 6.0f) << "nothing in the hand, nothing dropped";
}

TEST_F(SoldierHitsTest, AnEmptyGunIsDroppedWithSomeRoundsLeft) {
    // Gathers the distinct counts from 40 drops. Each lies between 1 and the clip size, and at
    // least four different ones must appear, which a fixed refill would fail.
    std::set<int32_t> counts;
    for (int32_t i = 0; i < 40; ++i) {
        WatchedSoldier& s = standing();
        CGun& gun = arm(s, 2);
        gun.ammoCount = 0;
        s.dropWeaponChance(s.rightHand, 1.0f);
        ASSERT_EQ(s.heldGun(), nullptr);
        EXPECT_GE(gun.ammoCount, 1);
        EXPECT_LE(gun.ammoCount, gunStats(2).clip);
        counts.insert(gun.ammoCount);
    }
    EXPECT_GT(counts.size(), 3u) << "a random count each time";
    WatchedSoldier& s = standing();
    CGun& loaded = arm(s, 2);
    // Three rounds are neither topped up nor drawn at random; the refill is for a count of 0 only.
    loaded.ammoCount = 3;
    s.dropWeaponChance(s.rightHand, 1.0f);
    EXPECT_EQ(loaded.ammoCount, 3) << "a loaded gun keeps its rounds";
}

TEST_F(SoldierHitsTest, APulledGrenadeFallsLiveAndTheSoldiersTakeCover) {
    WatchedSoldier& s = standing();
    // One ally stands 8 units from the soldier and the other 53, on either side of the warning
    // distance. Both begin relaxed, so a change of goal can only come from the warning.
    WatchedSoldier& ally = standing("soldier.dfm", CVector{40.0f, 0.0f, 10.0f});
    WatchedSoldier& farAlly = standing("soldier.dfm", CVector{32.0f, 0.0f, 63.0f});
    ally.goal = kGoalRelaxed;
    farAlly.goal = kGoalRelaxed;
    s.allies[0] = &ally;
    s.allies[1] = &farAlly;
    // The grenade part being shown is what marks a pulled grenade in the hand; the count alone
    // does not. Two grenades and a set destination are there so that the decrease and the clearing
    // can be seen.
    show(s, S::kPartGrenade3, true);
    s.grenadeCount = 2;
    s.grenadeReleasePoint = CVector{1.0f, 4.0f, 0.5f};
    s.destination = CVector{10.0f, 0.0f, 10.0f};
    s.dropLiveGrenade();

    ASSERT_EQ(fire.grenades.size(), 1u);
    // Refers into the recorder's vector, so it is read before the second drop, which could move
    // the elements if it added one.
    const DebrisRecorder::SGrenade& g = fire.grenades[0];
    // The release point is in the soldier's frame, the recorded grenade in the world's, so the
    // point is converted before comparing. The grenade has no speed of its own: it is let go, not
    // thrown.
    CVector start;
    s.localToWorld(start, s.grenadeReleasePoint);
    EXPECT_NEAR((g.position - start).length(), 0.0f, 1e-4f);
    EXPECT_EQ(g.velocity.length(), 0.0f);
    EXPECT_EQ(g.fuse, 3.0f);
    EXPECT_EQ(g.kind, 0);
    EXPECT_EQ(g.hit.damageType, kDamageBullet);
    EXPECT_EQ(g.hit.amount, 100.0f);
    EXPECT_EQ(g.hit.source, &s);
    EXPECT_EQ(g.hit.bloodFactor, 0.4f);
    EXPECT_EQ(g.hit.severChance, 1.0f);
    EXPECT_EQ(s.grenadeCount, 1);
    EXPECT_FALSE(s.hasPart(S::kPartGrenade3));
    EXPECT_EQ(s.goal, kGoalTakeCover);
    EXPECT_GE(s.coverTimer, 4.0f);
    EXPECT_LE(s.coverTimer, 6.0f);
    // The place to take cover from is the soldier's own position, and the old destination is given
    // up so that it does not keep walking there.
    EXPECT_EQ((s.rememberedPoint - s.position).length(), 0.0f);
    EXPECT_FALSE(isSetPoint(s.destination));
    EXPECT_EQ(ally.goal, kGoalTakeCover) << "an ally near the grenade";
    EXPECT_EQ(farAlly.goal, kGoalRelaxed) << "an ally far from it";

    // One grenade is still counted, but the part is hidden since the first drop, so the second
    // call launches nothing and takes nothing off the count.
    s.dropLiveGrenade();
    EXPECT_EQ(fire.grenades.size(), 1u) << "no grenade in the hand";
    EXPECT_EQ(s.grenadeCount, 1);
}

TEST_F(SoldierHitsTest, AMutantOrAControlledSoldierWarnsNoAllies) {
    TestWalker& controller = prey(CVector{0.0f, 0.0f, 0.0f});
    // Each pass has just one reason for silence: first the soldier type with no controller, then a
    // controller with type 1. The ally stands at the distance where the test above has it warned.
    for (const bool mutant : {true, false}) {
        WatchedSoldier& s = standing();
        WatchedSoldier& ally = standing("soldier.dfm", CVector{40.0f, 0.0f, 10.0f});
        ally.goal = kGoalRelaxed;
        s.allies[0] = &ally;
        s.soldierType = mutant ? kTypeDiseased : 1;
        s.whoIsControllingMe = mutant ? nullptr : &controller;
        show(s, S::kPartGrenade3, true);
        s.grenadeCount = 1;
        s.dropLiveGrenade();
        // The soldier itself still takes cover in both passes; only the call to its allies is left
        // out.
        EXPECT_EQ(s.goal, kGoalTakeCover) << mutant;
        EXPECT_EQ(ally.goal, kGoalRelaxed) << mutant;
    }
}

TEST_F(SoldierHitsTest, TheCigaretteFliesOffOnlyWhenInTheMouth) {
    WatchedSoldier& s = standing();
    // The slot may be filled while the part is hidden, so the part is shown first. Spitting hides
    // it again, which is what makes the second call do nothing.
    show(s, S::kPartCigarette, true);
    s.spitOutCigarette();
    EXPECT_FALSE(s.hasPart(S::kPartCigarette));
    EXPECT_EQ(gBodyPartPool.usedCount, 1) << "it flies as a body part";
    s.spitOutCigarette();
    EXPECT_EQ(gBodyPartPool.usedCount, 1) << "none left to spit";
}

// The spat-out cigarette is kit: it neither bleeds nor hides when the gore setting is off.
TEST_F(SoldierHitsTest, TheSpatCigaretteNeitherBleedsNorHidesWithTheGore) {
    struct SGoreOff {
        // The member initializer runs before the constructor's body, so the old setting is saved
        // before it is overwritten. The destructor puts it back even when a fatal assertion leaves
        // the test early, so later tests see the setting they expect.
        int32_t saved = gGame->dorvelFlag;
        SGoreOff() { gGame->dorvelFlag = 1; }
        ~SGoreOff() { gGame->dorvelFlag = saved; }
    } goreOff;
    WatchedSoldier& s = standing();
    // Without this, a blood type of 0 on the cigarette could simply have been copied from a
    // soldier that does not bleed.
    ASSERT_NE(s.bloodType, 0);
    show(s, S::kPartCigarette, true);
    s.spitOutCigarette();
    ASSERT_EQ(gBodyPartPool.usedCount, 1);
    // The pool was emptied in SetUp and holds one entry, so that entry is the cigarette.
    const CBodyPart& cigarette = gBodyPartPool.entries[0];
    EXPECT_EQ(cigarette.bloodType, 0);
    EXPECT_TRUE(cigarette.isShown()) << "seen with the gore off";
}

TEST_F(SoldierHitsTest, TheSpineBleedsUpOrDown) {
    for (const bool forward : {true, false}) {
        WatchedSoldier& s = standing();
        // The recorders outlive a pass of the loop, so they are emptied for the counts of exactly
        // one spray, mist and sound to hold in the second pass too.
        gore.sprayList.clear();
        gore.mists.clear();
        sounds.played.clear();
        s.hitSoundTimer = 0.0f;
        s.bleedFromSpine(forward);
        const CVector spine = s.getBoneWorldPos(s.soldierBones[S::kBoneSpine2]);
        ASSERT_EQ(gore.sprayList.size(), 1u);
        const GoreRecorder::SSpray& spray = gore.sprayList[0];
        EXPECT_EQ(spray.count, 20);
        EXPECT_EQ(spray.bloodType, s.bloodType);
        EXPECT_NEAR((spray.at - spine).length(), 0.0f, 1e-4f);
        EXPECT_LE(std::fabs(spray.direction.x), 1.0f);
        EXPECT_LE(std::fabs(spray.direction.y), 1.0f);
        // The flag picks the sign of z. Turning the sign round for the second pass lets one range
        // of 3 to 5 check both, while x and y may stray by at most 1 either way.
        EXPECT_GE(forward ? spray.direction.z : -spray.direction.z, 3.0f) << forward;
        EXPECT_LE(forward ? spray.direction.z : -spray.direction.z, 5.0f) << forward;
        ASSERT_EQ(gore.mists.size(), 1u);
        EXPECT_NEAR((gore.mists[0] - spine).length(), 0.0f, 1e-4f);
        EXPECT_EQ(playedCount("limb?.wav @ .2"), 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Death motions

TEST_F(SoldierHitsTest, AStandingSoldierDiesByQuadrantAndPart) {
    // The direction is given as a vector, not as an angle, so the boundary rows can sit exactly on
    // 45 and 135 degrees.
    struct SCase {
        CVector from;
        int32_t slot;
        int32_t expected;
    };
    // From a side, only the leg on that side matters, and it is split by ahead or behind: a left
    // leg hit from (-5, 0, 1) gives 237 and from (-5, 0, -1) gives 238, while the right leg falls
    // back to the side's general 241. Hat and head share the head row. A zero direction counts as
    // the front. (1, 0, 1.01) is just inside the front, so it gives 240 where (1, 0, 1) gives 242.
    const SCase kCases[] = {
        {{0, 0, -5}, S::kPartHat, 233},    {{0, 0, -5}, S::kPartLThigh, 238}, {{0, 0, -5}, S::kPartRShin, 238},
        {{0, 0, -5}, S::kPartTorso1, 239}, {{-5, 0, 0}, S::kPartHead2, 235}, {{-5, 0, 1}, S::kPartLThigh, 237},
        {{-5, 0, -1}, S::kPartLShin, 238}, {{-5, 0, 1}, S::kPartRThigh, 241}, {{-5, 0, 0}, S::kPartTorso1, 241},
        {{5, 0, 0}, S::kPartHead3, 236},   {{5, 0, 1}, S::kPartRThigh, 237},  {{5, 0, -1}, S::kPartRShin, 238},
        {{5, 0, 1}, S::kPartLThigh, 242},  {{5, 0, 0}, S::kPartLArm, 242},    {{0, 0, 5}, S::kPartHead2, 234},
        {{0, 0, 5}, S::kPartLShin, 237},   {{0, 0, 5}, S::kPartRThigh, 237},  {{0, 0, 5}, S::kPartTorso1, 240},
        {{0, 0, 0}, S::kPartTorso1, 240},  {{0, 0, 0}, -1, 240},
        // The boundaries: 45 and 135 degrees belong to the side rows.
        {{-1, 0, 1}, S::kPartTorso1, 241}, {{1, 0, 1}, S::kPartTorso1, 242},  {{-1, 0, -1}, S::kPartTorso1, 241},
        {{1, 0, -1}, S::kPartTorso1, 242}, {{-1, 0, -1}, S::kPartLShin, 238}, {{1, 0, 1.01f}, S::kPartTorso1, 240},
        {{1, 0, -1.01f}, S::kPartTorso1, 239},
    };
    for (const SCase& k : kCases) {
        WatchedSoldier& s = standing();
        SDamageInfo hit = hitFrom(s, 0.0f, k.slot);
        // Replaces the point made by hitFrom, whose sine and cosine could round a boundary case to
        // the wrong side.
        hit.hitPoint = k.from;
        s.die(hit);
        EXPECT_EQ(s.hitPoints, 0.0f);
        // The chosen state has to reach both the soldier and its motion; a state set on only one
        // would leave the two disagreeing.
        EXPECT_EQ(s.desiredState, k.expected) << k.from.x << "," << k.from.z << " slot " << k.slot;
        EXPECT_EQ(s.motion.desiredState, k.expected);
    }
}

TEST_F(SoldierHitsTest, DeathByStanceControllerAndBody) {
    // Here hidden is the slot to switch off, or -1 for none, and first and last are the limits of
    // the accepted states. They differ only for a controlled soldier, whose death is accepted
    // anywhere in 251..254.
    struct SCase {
        const char* what;
        int32_t stance;
        bool controlled;
        int32_t state;
        bool inRange;
        int32_t hidden;
        int32_t bodyState;
        CVector from;
        int32_t first;
        int32_t last;
    };
    const CVector ahead = {0, 0, 5};
    const CVector behind = {0, 0, -5};
    // A controller beats the crouched rows. A missing shin matters only in certain motions, such
    // as 215 or 227; in 1 or 217 the choice falls through to the standing table, giving 240 from
    // ahead and 239 from behind. Down in the class range, 315 and 317 give 247, 318 and 320 give
    // 246, and 314 finds no death motion, so -1.
    const SCase kCases[] = {
        {"down, whole", 0, false, 1, false, -1, 0, ahead, 229, 229},
        {"down, no lower torso", 0, false, 1, false, S::kPartTorso2, 0, ahead, 267, 267},
        {"down, no waist", 0, false, 1, false, S::kPartWaist, 0, ahead, 267, 267},
        {"down, crawling without a waist", 0, false, 91, false, S::kPartWaist, 0, ahead, 229, 229},
        {"down in the class range, 315", 0, false, 315, true, -1, 0, ahead, 247, 247},
        {"down in the class range, 317", 0, false, 317, true, -1, 0, ahead, 247, 247},
        {"down in the class range, 318", 0, false, 318, true, -1, 0, ahead, 246, 246},
        {"down in the class range, 320", 0, false, 320, true, -1, 0, ahead, 246, 246},
        {"down in the class range, 314", 0, false, 314, true, -1, 0, ahead, -1, -1},
        {"controlled, standing", 2, true, 1, false, -1, 0, ahead, 251, 254},
        {"controlled, crouched", 1, true, 1, false, -1, 0, ahead, 251, 254},
        {"legless in 215", 2, false, 215, false, S::kPartLShin, 0, ahead, 262, 262},
        {"legless in 216", 2, false, 216, false, S::kPartRShin, 0, ahead, 262, 262},
        {"legless in 219", 2, false, 219, false, S::kPartLShin, 0, ahead, 263, 263},
        {"legless in 224", 2, false, 224, false, S::kPartLShin, 0, ahead, 265, 265},
        {"legless in 227", 2, false, 227, false, S::kPartRShin, 0, ahead, 264, 264},
        {"legless in 228", 2, false, 228, false, S::kPartLShin, 0, ahead, 264, 264},
        {"legless standing falls through", 2, false, 1, false, S::kPartLShin, 0, ahead, 240, 240},
        {"legless in 217 falls through", 2, false, 217, false, S::kPartLShin, 0, behind, 239, 239},
        {"no waist", 2, false, 1, false, -1, 5, ahead, 232, 232},
        {"crouched, from behind", 1, false, 1, false, -1, 0, behind, 244, 244},
        {"crouched, from ahead", 1, false, 1, false, -1, 0, ahead, 245, 245},
        {"crouched, no direction", 1, false, 1, false, -1, 0, {0, 0, 0}, 245, 245},
    };
    TestWalker& controller = prey(CVector{0.0f, 0.0f, 0.0f});
    for (const SCase& k : kCases) {
        // Hidden parts and the body state would carry over to the next row, so each row gets a new
        // soldier.
        WatchedSoldier& s = standing();
        s.motion.setMotion(k.state, 0.0f);
        s.stance = k.stance;
        s.whoIsControllingMe = k.controlled ? &controller : nullptr;
        s.inRange = k.inRange;
        s.bodyState = k.bodyState;
        if (k.hidden >= 0) {
            show(s, k.hidden, false);
        }
        SDamageInfo hit = hitFrom(s, 0.0f, S::kPartTorso1);
        hit.hitPoint = k.from;
        s.die(hit);
        EXPECT_GE(s.desiredState, k.first) << k.what;
        EXPECT_LE(s.desiredState, k.last) << k.what;
        EXPECT_EQ(s.motion.desiredState, s.desiredState) << k.what;
    }
}

TEST_F(SoldierHitsTest, AFlyingSoldierLightsItsJetpackOnce) {
    WatchedSoldier& s = standing();
    s.stance = 3;
    SDamageInfo first = hitFrom(s, 0.0f, S::kPartTorso1);
    // die() takes the record by reference and may change its amount: 50 becomes 5 for the hit that
    // lights the jetpack. The caller must expect to read back a different value.
    first.amount = 50.0f;
    s.die(first);
    EXPECT_EQ(s.desiredState, 257);
    EXPECT_EQ(first.amount, 5.0f) << "the first fatal hit is cut to a tenth";
    EXPECT_EQ(playedCount("jetPack-damage.wav"), 1);
    EXPECT_NE(s.jetpackBurnSound, 0);
    EXPECT_EQ(s.jetpackBurning, 1);
    EXPECT_GE(s.jetpackFuse, 3.0f);
    EXPECT_LE(s.jetpackFuse, 5.0f);

    // The fuse is a random 3 to 5 seconds, so its value is kept to prove that the second hit does
    // not draw a new one.
    const float fuse = s.jetpackFuse;
    // Makes the recorder report the burn sound as still playing, as it would be when the second
    // hit follows closely.
    sounds.stillPlaying.push_back(s.jetpackBurnSound);
    SDamageInfo second = hitFrom(s, 0.0f, S::kPartTorso1);
    second.amount = 50.0f;
    s.die(second);
    EXPECT_EQ(s.desiredState, 257);
    EXPECT_EQ(second.amount, 50.0f) << "a hit while the jetpack burns keeps its amount";
    EXPECT_EQ(s.jetpackFuse, fuse);
    EXPECT_EQ(playedCount("jetPack-damage.wav"), 1);
}

TEST_F(SoldierHitsTest, ACrushingDeathKnocksBackAndAnyDeathCriesOutOnlyWhole) {
    WatchedSoldier& s = standing();
    SDamageInfo crush = hitFrom(s, 180.0f, S::kPartTorso1, 116);
    // Type 116 from behind pushes by the size of z, so 6 becomes a push of +6. The bullet below
    // gets the same direction and must push nothing.
    crush.direction = CVector{0.0f, 0.0f, 6.0f};
    s.die(crush);
    EXPECT_EQ(s.pushVelocity.z, 6.0f) << "pushed forward, away from the blow behind";
    EXPECT_EQ(s.spoken, std::vector<int32_t>{11}) << "a whole, silent soldier cries out";

    WatchedSoldier& shot = standing();
    SDamageInfo bullet = hitFrom(shot, 180.0f, S::kPartTorso1);
    bullet.direction = CVector{0.0f, 0.0f, 6.0f};
    shot.die(bullet);
    EXPECT_EQ(shot.pushVelocity.z, 0.0f) << "a bullet does not";

    WatchedSoldier& maimed = standing();
    // Any loss of body parts is shown by a body state other than 0; 1 is enough to silence the
    // cry.
    maimed.bodyState = 1;
    SDamageInfo hit = hitFrom(maimed, 0.0f, S::kPartTorso1);
    maimed.die(hit);
    EXPECT_TRUE(maimed.spoken.empty()) << "a dismembered soldier dies silently";

    WatchedSoldier& talking = standing();
    // A handle counts as speech in progress only if the sound is still playing, so the number goes
    // into the recorder's list as well. The soldier is whole, which leaves its own voice as the
    // reason for silence.
    talking.voiceHandle = 77;
    sounds.stillPlaying.push_back(77);
    talking.die(hit);
    EXPECT_TRUE(talking.spoken.empty()) << "not over its own voice";
}

TEST_F(SoldierHitsTest, ASecondDeathOnlyZeroesHitPoints) {
    WatchedSoldier& s = standing();
    // Marks the soldier as already dying. The state 5 is a marker that no death motion uses, and
    // the crushing hit would push by 6 and raise a cry on a first death, so each check below would
    // notice if die() went on.
    s.dying = 1;
    s.desiredState = 5;
    s.hitPoints = 40.0f;
    SDamageInfo hit = hitFrom(s, 180.0f, S::kPartTorso1, 116);
    hit.direction = CVector{0.0f, 0.0f, 6.0f};
    s.die(hit);
    EXPECT_EQ(s.hitPoints, 0.0f);
    EXPECT_EQ(s.desiredState, 5);
    EXPECT_EQ(s.pushVelocity.z, 0.0f);
    EXPECT_TRUE(s.spoken.empty());
}

TEST_F(SoldierHitsTest, RandomRecordsGiveKnownStatesAndFiniteMotion) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 3e38f;
    // Mixes ordinary numbers with huge, infinite and NaN ones. The two values near the float limit
    // are finite but overflow as soon as they are squared, as when a length is taken.
    const float values[] = {0.0f, -1.0f, 5.0f, -1e6f, huge, -huge, nan, std::numeric_limits<float>::infinity()};
    const auto pick = [&]() { return values[randomInt(0, 7)]; };
    WatchedSoldier& s = standing();
    TestWalker& source = prey(CVector{30.0f, 0.0f, 12.0f});
    const int32_t partCount = s.motion.getModelPtr()->partCount;
    // One soldier goes through 300 rounds. It never counts as dying, so die() chooses a death
    // motion anew each time, from whatever the previous rounds left behind.
    for (int32_t i = 0; i < 300; ++i) {
        s.motion.setMotion(randomInt(0, S::kStateCount - 1), 0.0f);
        // Goes one past the known stances 0 to 3 at either end; damage types, kinds and part
        // indexes below also run outside their usual ranges, with part indexes passing both ends
        // of the model's list.
        s.stance = randomInt(-1, 4);
        s.hurtTimer = randomChance(0.5f) ? 0.0f : 2.0f;
        s.pushVelocity = CVector{0.0f, 0.0f, 0.0f};
        s.yawDelta = 0.0f;
        SDamageInfo hit;
        hit.damageType = randomInt(-5, 130);
        hit.damageCode = randomInt(-2, 20);
        hit.amount = pick();
        hit.hitPart = randomInt(-3, partCount + 3);
        hit.hitPoint = CVector{pick(), pick(), pick()};
        hit.direction = CVector{pick(), pick(), pick()};
        hit.source = randomChance(0.3f) ? &source : nullptr;
        const int32_t reaction = s.chooseHitReaction(hit, s.currentState(), randomChance(0.5f));
        // These ranges take in the states of the tables above: 124 to 127 for flying, 187 to 225
        // for flinches, hits and knock-downs, and -1 for none. Another number would mean a bad
        // record had led to an unrelated motion.
        EXPECT_TRUE(reaction == -1 || (reaction >= 124 && reaction <= 127) || (reaction >= 187 && reaction <= 225))
            << reaction;
        EXPECT_TRUE(std::isfinite(s.pushVelocity.x) && std::isfinite(s.pushVelocity.z));
        EXPECT_TRUE(std::isfinite(s.yawDelta));
        // The same record goes on to die(), after the reaction may already have added a push and a
        // turn, so the final check on the push covers both calls together.
        s.die(hit);
        EXPECT_EQ(s.hitPoints, 0.0f);
        EXPECT_TRUE(s.desiredState == -1 || (s.desiredState >= 229 && s.desiredState <= 267)) << s.desiredState;
        EXPECT_TRUE(std::isfinite(s.pushVelocity.x) && std::isfinite(s.pushVelocity.z));
    }
}

}  // namespace
