// The vampire's leaps at its victim, its strikes and the drain grab.
#include "VampireArena.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Used for checking launches: after t seconds a leap has risen s.y * t - 16 * t * t. A launch
// solved with any other gravity would miss the point in expectLaunchReaches().
constexpr float kGravity = 32.0f;

class VampireLeapTest : public VampireArena {
protected:
    // The vampire in flight (state 42) at the point, facing the yaw.
    V& flyer(const CVector& at, const float yaw = 0.0f) {
        V& v = arenaVampire(at, yaw);
        // This motion is what puts the vampire in state 42; together with stance 3 it makes
        // tryLeap() carry on a flight instead of starting one.
        v.motion.setMotionByName("leapsolve", 0.0f);
        v.stance = 3;
        v.onGround = 0;
        // Three different nonzero components, so that a velocity that is lost, zeroed or has its
        // axes swapped by the wall probe shows up in the test.
        v.velocity = CVector{1.0f, 2.0f, 3.0f};
        return v;
    }
    // The kBone constants index vampireBones, which gives the model's own bone number. Tests place
    // victims by this point, so it must be read after the vampire has its final place and motion.
    static CVector boneAt(V& v, const int32_t bone) { return v.getBoneWorldPos(v.vampireBones[bone]); }
    // Whether the stored launch carries the vampire from its place to the point.
    static void expectLaunchReaches(const V& v, const CVector& target, const float maxSpeed) {
        const CVector s = v.leapVelocity;
        const float speed = s.length();
        EXPECT_GE(speed, 32.0f);
        EXPECT_LT(speed, maxSpeed);
        // Measured from where the vampire stands now, so call this before anything moves it after
        // tryLeap().
        const CVector d = target - v.position;
        const float across = std::sqrt(d.x * d.x + d.z * d.z);
        const float level = std::sqrt(s.x * s.x + s.z * s.z);
        // Guards the division below. A failed ASSERT here leaves this helper, not the calling
        // test.
        ASSERT_GT(level, 0.0f);
        // The level speed is constant in flight, so it alone gives the flight time. For a point
        // 100 ahead and 5 up, a level speed of 50 takes 2 seconds, and s.y must be 34.5: 34.5 * 2
        // - 16 * 4 = 5.
        const float t = across / level;
        EXPECT_NEAR(s.y * t - 0.5f * kGravity * t * t, d.y, 0.05f) << "lands on the point";
        // The flat cross product is zero when launch and direction lie on one line. Scaling the
        // tolerance by both lengths makes it a limit of 0.01 on the sine of the angle, about half
        // a degree, at any distance.
        EXPECT_NEAR(s.x * d.z - s.z * d.x, 0.0f, 1e-2f * across * level) << "straight at it";
    }
};

// ---------------------------------------------------------------------------------------------
// Leaps

TEST_F(VampireLeapTest, LeapsOnlyAtAVictimAheadInRangeOrAbove) {
    struct SCase {
        const char* what;
        CVector vampire;
        CVector victim;
        // The measured distance when not the true one.
        float distance;
        float coolDown;
        bool leaps;
    };
    // The range runs from 10 to 60, both ends included. A victim above waives the lower end but
    // not the upper: the ledge case is 9 across and 4 up, about 9.85 in all, and still leaps. The
    // two angle cases keep the victim 20 away and shift it sideways by about 0.70 and 1.05, so the
    // aim limit lies between 2 and 3 degrees.
    const SCase cases[] = {
        // The rule reads the measured distance; the victim stands where a launch can be solved.
        {"9 away, same level", {32, 0, 2}, {32, 0, 22}, 9.0f, 0.0f, false},
        {"9 away, on the ledge 4 up", {32, 0, 40}, {32, kLedgeHeight, 49}, -1.0f, 0.0f, true},
        {"10 away", {32, 0, 2}, {32, 0, 22}, 10.0f, 0.0f, true},
        {"40 away", {32, 0, 2}, {32, 0, 42}, -1.0f, 0.0f, true},
        {"60 away", {32, 0, 2}, {32, 0, 42}, 60.0f, 0.0f, true},
        {"61 away", {32, 0, 2}, {32, 0, 42}, 61.0f, 0.0f, false},
        {"61 away and above", {32, 0, 40}, {32, kLedgeHeight, 49}, 61.0f, 0.0f, false},
        {"2 degrees off",
         {32, 0, 2},
         {32.0f + 20.0f * std::sin(2.0f * kDegreesToRadians), 0, 2.0f + 20.0f * std::cos(2.0f * kDegreesToRadians)},
         -1.0f,
         0.0f,
         true},
        {"3 degrees off",
         {32, 0, 2},
         {32.0f + 20.0f * std::sin(3.0f * kDegreesToRadians), 0, 2.0f + 20.0f * std::cos(3.0f * kDegreesToRadians)},
         -1.0f,
         0.0f,
         false},
        {"cooling down", {32, 0, 2}, {32, 0, 22}, -1.0f, 0.5f, false},
    };
    for (const SCase& c : cases) {
        V& v = arenaVampire(c.vampire);
        TestVictim& victim = victimAt(c.victim);
        hunt(v, victim);
        // Comes after hunt(), so that the forced distance is the one tryLeap() reads. The victim
        // itself stays put, and the launch is still solved for its real place.
        if (c.distance > 0.0f) {
            v.victimInfo.distance = c.distance;
        }
        v.leapCoolDown = c.coolDown;
        // An unset destination and a launch of sevens are markers: a refused leap must leave both
        // as they are.
        v.destination = nonePoint();
        v.leapVelocity = CVector{7.0f, 7.0f, 7.0f};
        EXPECT_EQ(v.tryLeap(), c.leaps) << c.what;
        EXPECT_EQ(pressed(v, 3), c.leaps) << c.what;
        if (c.leaps) {
            // The leap aims 2 above the victim's position, not at its feet.
            const CVector target = {victim.position.x, victim.position.y + 2.0f, victim.position.z};
            EXPECT_EQ(v.stance, 3) << c.what;
            EXPECT_FLOAT_EQ(v.destination.z, target.z) << c.what;
            EXPECT_FLOAT_EQ(v.destination.y, target.y) << c.what;
            EXPECT_FLOAT_EQ(v.leapPoint.y, target.y) << c.what;
            EXPECT_GE(v.leapCoolDown, 2.0f);
            EXPECT_LE(v.leapCoolDown, 3.0f);
            EXPECT_FLOAT_EQ(v.leapVector.z, 0.0f);
            // A leap at a victim must stay below speed 64; the player's leap further down is
            // allowed up to 128.
            expectLaunchReaches(v, target, 64.0f);
        } else {
            EXPECT_EQ(v.stance, 2) << c.what;
            EXPECT_FALSE(isSetPoint(v.destination)) << c.what;
            EXPECT_FLOAT_EQ(v.leapCoolDown, c.coolDown) << c.what;
            EXPECT_FLOAT_EQ(v.leapVelocity.y, 7.0f) << c.what;
        }
        // Clears the arena so that no victim or vampire of this case can affect the next one.
        actors.clear();
    }
}

TEST_F(VampireLeapTest, AnUnsolvableLeapChangesNothing) {
    V& v = arenaVampire({32.0f, 0.0f, 2.0f});
    // The aim point is 104 up. Climbing that far needs an upward speed of sqrt(2 * 32 * 104),
    // about 82, which is over the limit of 64, so no launch exists.
    TestVictim& victim = victimAt({32.0f, 102.0f, 22.0f});
    hunt(v, victim);
    // Puts the victim within the 10 to 60 range, so the refusal has to come from the launch and
    // not from the distance rule.
    v.victimInfo.distance = 30.0f;
    // Every result field gets a value of its own first. tryLeap() has to solve the launch before
    // it writes any of them, or a failed leap would leave a half-changed vampire.
    v.destination = CVector{1.0f, 0.0f, 1.0f};
    v.leapPoint = CVector{5.0f, 5.0f, 5.0f};
    v.leapVector = CVector{0.0f, 0.0f, 9.0f};
    v.leapVelocity = CVector{7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(v.tryLeap());
    EXPECT_EQ(v.stance, 2);
    EXPECT_FALSE(pressed(v, 3));
    EXPECT_FLOAT_EQ(v.destination.x, 1.0f);
    EXPECT_FLOAT_EQ(v.leapCoolDown, 0.0f);
    EXPECT_FLOAT_EQ(v.leapPoint.x, 5.0f);
    EXPECT_FLOAT_EQ(v.leapVector.z, 9.0f);
    EXPECT_FLOAT_EQ(v.leapVelocity.y, 7.0f);
}

TEST_F(VampireLeapTest, APlayerDrivenVampireLeapsAheadWithoutACoolDown) {
    V& ai = arenaVampire({32.0f, 0.0f, 10.0f});
    EXPECT_FALSE(ai.tryLeap()) << "the AI never leaps at nothing";
    EXPECT_EQ(ai.stance, 2);

    V& v = arenaVampire({32.0f, 0.0f, 10.0f});
    // With the AI off no victim is needed: the leap goes to a point straight ahead, here 100 along
    // +z and 5 up.
    v.aiInControl = 0;
    ASSERT_TRUE(v.tryLeap());
    const CVector target = {32.0f, 5.0f, 110.0f};
    EXPECT_NEAR(v.destination.x, target.x, 1e-3f);
    EXPECT_NEAR(v.destination.y, target.y, 1e-3f);
    EXPECT_NEAR(v.destination.z, target.z, 1e-3f);
    EXPECT_EQ(v.stance, 3);
    EXPECT_TRUE(pressed(v, 3));
    // A success at a victim sets 2 to 3 seconds here; the player's leap leaves it at zero.
    EXPECT_FLOAT_EQ(v.leapCoolDown, 0.0f);
    expectLaunchReaches(v, target, 128.0f);
}

TEST_F(VampireLeapTest, AFlightGoesOnUntilItLandsStrikesOrMeetsAWall) {
    // In open air: the leap button stays down.
    V& open = flyer({32.0f, 10.0f, 30.0f});
    // In flight the result means "keep going": true holds button 3 down, false lets it go.
    EXPECT_TRUE(open.tryLeap());
    EXPECT_TRUE(pressed(open, 3));
    EXPECT_EQ(open.wallHit, 0);
    EXPECT_FLOAT_EQ(open.position.z, 30.0f);

    // Facing the wall at z = 0: the probe finds it and puts everything back.
    V& walled = flyer({32.0f, 10.0f, 3.0f}, kPi);
    EXPECT_TRUE(walled.tryLeap());
    EXPECT_TRUE(pressed(walled, 3));
    EXPECT_EQ(walled.wallHit, 1);
    EXPECT_NEAR(walled.wallPoint.z, 0.0f, 0.5f);
    EXPECT_NEAR(walled.wallPoint.x, 32.0f, 0.5f);
    EXPECT_FLOAT_EQ(walled.position.x, 32.0f);
    EXPECT_FLOAT_EQ(walled.position.y, 10.0f);
    EXPECT_FLOAT_EQ(walled.position.z, 3.0f);
    EXPECT_FLOAT_EQ(walled.velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(walled.velocity.y, 2.0f);
    EXPECT_FLOAT_EQ(walled.velocity.z, 3.0f);
    EXPECT_EQ(walled.onGround, 0);

    // Down on the ground: the button is let go.
    V& landed = flyer({32.0f, 0.0f, 30.0f});
    landed.onGround = 1;
    landed.velocity = CVector{0.0f, 0.0f, 0.0f};
    // Pressed beforehand, so the check below sees a release and not a button that was never down.
    buttonStatePress(landed.controls.buttons[3]);
    EXPECT_FALSE(landed.tryLeap());
    EXPECT_FALSE(pressed(landed, 3));

    // Not leaping (stance 0) in flight, or cooling down: nothing.
    V& fallen = flyer({20.0f, 10.0f, 30.0f});
    fallen.stance = 0;
    EXPECT_FALSE(fallen.tryLeap());
    V& cooling = flyer({44.0f, 10.0f, 30.0f});
    // The cooldown wins even over a flight already under way in state 42 with stance 3.
    cooling.leapCoolDown = 1.0f;
    EXPECT_FALSE(cooling.tryLeap());
    EXPECT_FALSE(pressed(cooling, 3));

    // Leaping in another state: kept going.
    V& takeOff = arenaVampire({32.0f, 0.0f, 20.0f});
    // State 41 with stance 3 is not the flight state, yet the leap must not be dropped there or
    // the button would come up before the vampire is in the air.
    putInState(takeOff, 41);
    takeOff.stance = 3;
    EXPECT_TRUE(takeOff.tryLeap());
    EXPECT_TRUE(pressed(takeOff, 3));
}

TEST_F(VampireLeapTest, AFlightThatStrikesItsVictimLands) {
    V& v = flyer({32.0f, 10.0f, 30.0f});
    // The victim's origin is put 3 below the hand, so the hand meets its body rather than its
    // feet.
    TestVictim& victim = victimAt(boneAt(v, V::kBoneRHand) - CVector{0.0f, 3.0f, 0.0f});
    hunt(v, victim);
    buttonStatePress(v.controls.buttons[3]);
    EXPECT_FALSE(v.tryLeap());
    EXPECT_FALSE(pressed(v, 3));
    // The strike ends the flight by requesting state 43, the same request the table below expects
    // from attackHit() in state 42.
    EXPECT_EQ(v.motion.desiredState, 43);
    ASSERT_EQ(victim.blows.size(), 1u) << "both hands share one record";
    EXPECT_GE(v.rageMeter, 10.0f);
    EXPECT_EQ(playedCount("vamp-hit?.wav"), 1);
}

// ---------------------------------------------------------------------------------------------
// Attack hits

TEST_F(VampireLeapTest, EachAttackStrikesWithItsLimbAndAmount) {
    enum EPlace { kRightHand, kLeftHand, kRightFoot, kFarAway };
    // "lands" is whether the victim takes a blow, "ends" is what attackHit() returns. They differ:
    // states 86 and 50 land blows and still return false, so the attack goes on.
    struct SCase {
        int32_t state;
        int32_t side;
        EPlace victimAt;
        bool lands;
        bool ends;
        float least;
        float most;
        // -1: no state requested.
        int32_t requested;
    };
    // The side picks the limb, but not alike in all states: side 0 is the right hand in 88, 91 and
    // 86 and the left hand in 90. State 89 reaches the right foot with either side, and 42 strikes
    // with the left hand even at side 0. States 87 and 43 strike nothing, even with a victim at
    // the hand.
    const SCase cases[] = {
        {88, 0, kRightHand, true, true, 250.0f, 300.0f, 0},   {88, 1, kRightHand, false, false, 0, 0, -1},
        {88, 1, kLeftHand, true, true, 250.0f, 300.0f, 0},    {90, 0, kLeftHand, true, true, 250.0f, 300.0f, 0},
        {90, 0, kRightHand, false, false, 0, 0, -1},          {90, 1, kRightHand, true, true, 250.0f, 300.0f, 0},
        {91, 0, kRightHand, true, true, 150.0f, 200.0f, 0},   {91, 1, kRightHand, false, false, 0, 0, -1},
        {89, 0, kRightFoot, true, true, 250.0f, 350.0f, 0},   {89, 1, kRightFoot, true, true, 250.0f, 350.0f, 0},
        {89, 0, kRightHand, false, false, 0, 0, -1},          {86, 0, kRightHand, true, false, 5.0f, 10.0f, -1},
        {86, 1, kRightHand, false, false, 0, 0, -1},          {86, 1, kLeftHand, true, false, 5.0f, 10.0f, -1},
        {86, 2, kRightHand, false, false, 0, 0, -1},          {50, 0, kRightFoot, true, false, 50.0f, 70.0f, -1},
        {50, 1, kFarAway, false, false, 0, 0, -1},            {42, 0, kLeftHand, true, true, 50.0f, 70.0f, 43},
        {42, 0, kFarAway, false, false, 0, 0, -1},            {87, 0, kRightHand, false, false, 0, 0, -1},
        {43, 1, kRightHand, false, false, 0, 0, -1},
    };
    for (const SCase& c : cases) {
        // The sound lists outlive a case, so they are emptied for the exact counts below to hold.
        sounds.played.clear();
        sounds.killed.clear();
        V& v = arenaVampire();
        // Known starting values: the serial must reach the blow, 77 stands for a hit sound still
        // playing, and the rage of 1 shows whether a hit adds to the meter or overwrites it.
        v.attackSerial = 1234;
        v.attackSound = 77;
        v.rageMeter = 1.0f;
        CVector at = {10.0f, 0.0f, 40.0f};
        if (c.victimAt == kRightFoot) {
            at = boneAt(v, V::kBoneRFoot);
            at.y = 0.0f;
        } else if (c.victimAt != kFarAway) {
            // Raised clear of the feet.
            at = boneAt(v, c.victimAt == kRightHand ? V::kBoneRHand : V::kBoneLHand) - CVector{0.0f, 1.0f, 0.0f};
        }
        TestVictim& victim = victimAt(at);
        const std::string what = std::to_string(c.state) + " side " + std::to_string(c.side);
        EXPECT_EQ(v.attackHit(c.state, c.side), c.ends) << what;
        // Must be an ASSERT, since blows[0] is read below when a blow is expected.
        ASSERT_EQ(victim.blows.size(), c.lands ? 1u : 0u) << what;
        EXPECT_EQ(v.motion.desiredState, c.requested) << what;
        if (!c.lands) {
            EXPECT_FLOAT_EQ(v.rageMeter, 1.0f) << what;
            EXPECT_TRUE(sounds.played.empty()) << what;
            actors.clear();
            continue;
        }
        const SDamageInfo& blow = victim.blows[0];
        EXPECT_EQ(blow.damageType, kDamageGeneric) << what;
        EXPECT_EQ(blow.source, &v) << what;
        EXPECT_GE(blow.amount, c.least) << what;
        EXPECT_LE(blow.amount, c.most) << what;
        if (c.state == 50) {
            EXPECT_NE(blow.serial, 1234u) << "the wall blow has a serial of its own";
        } else {
            EXPECT_EQ(blow.serial, 1234u) << what;
        }
        // State 86 adds half of its damage as rage, so a blow of 8 takes the meter from 1 to 5.
        // The other hits add a flat 10, giving 11.
        const float rise = c.state == 86 ? 1.0f + blow.amount * 0.5f : 11.0f;
        if (c.state == 50) {
            EXPECT_GE(v.rageMeter, 11.0f) << "10 per foot that landed";
        } else {
            EXPECT_FLOAT_EQ(v.rageMeter, rise) << what;
        }
        ASSERT_EQ(sounds.played.size(), 1u) << what;
        EXPECT_EQ(sounds.played[0], "vamp-hit?.wav");
        // The new handle replaces 77, so the old sound has to be stopped before the handle is
        // overwritten.
        EXPECT_EQ(v.attackSound, sounds.lastHandle);
        ASSERT_EQ(sounds.killed.size(), 1u);
        EXPECT_EQ(sounds.killed[0], 77) << "the last hit sound is stopped first";
        actors.clear();
    }
}

TEST_F(VampireLeapTest, TheWallBlowStrikesEveryFrameWithANewSerial) {
    V& v = arenaVampire();
    v.attackSerial = 1234;
    TestVictim& victim = victimAt(CVector{boneAt(v, V::kBoneLFoot).x, 0.0f, boneAt(v, V::kBoneLFoot).z});
    // Two calls in a row with nothing reset between them: both must land, each under its own
    // serial, and neither ends the attack.
    EXPECT_FALSE(v.attackHit(50, 0));
    EXPECT_FALSE(v.attackHit(50, 0));
    ASSERT_EQ(victim.blows.size(), 2u);
    EXPECT_NE(victim.blows[0].serial, victim.blows[1].serial);
}

TEST_F(VampireLeapTest, AnAttackWithoutASerialTakesOne) {
    V& v = arenaVampire();
    TestVictim& victim = victimAt(boneAt(v, V::kBoneRHand) - CVector{0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(v.attackHit(88, 0));
    ASSERT_EQ(victim.blows.size(), 1u);
    EXPECT_NE(victim.blows[0].serial, 0u);
    // The serial taken is also stored on the vampire, so later hits of the same attack can share
    // it.
    EXPECT_EQ(victim.blows[0].serial, v.attackSerial);
}

TEST_F(VampireLeapTest, TheDrainGrabBitesWhatTheHandHoldsAndHeals) {
    V& v = arenaVampire();
    v.attackSerial = 555;
    v.hitPoints = 400.0f;
    v.rageMeter = 20.0f;
    // Nonzero, so that its reset by the full heal further down can be seen.
    v.frenzyTimer = 8.0f;
    TestVictim& held = victimAt(boneAt(v, V::kBoneRHand) - CVector{0.0f, 1.0f, 0.0f});
    TestVictim& beyond = victimAt({32.0f, 0.0f, 16.0f});
    // The grab returns false although it bites, so a landed bite does not end it.
    EXPECT_FALSE(v.attackHit(92, 0));
    ASSERT_EQ(held.blows.size(), 1u);
    EXPECT_TRUE(beyond.blows.empty()) << "farther than 4";
    const SDamageInfo& bite = held.blows[0];
    EXPECT_EQ(bite.damageType, kDamageBlade);
    EXPECT_EQ(bite.source, &v);
    EXPECT_EQ(bite.serial, 555u);
    EXPECT_EQ(bite.hitStyle, 3);
    EXPECT_FLOAT_EQ(bite.severChance, 1.0f);
    EXPECT_EQ(bite.hitPart, -1) << "a victim without a model reports no part";
    EXPECT_GE(bite.amount, 10.0f);
    EXPECT_LE(bite.amount, 20.0f);
    // A quarter of the damage comes back as health: a bite of 12 heals 3.
    EXPECT_FLOAT_EQ(v.hitPoints, 400.0f + bite.amount * 0.25f);
    EXPECT_FLOAT_EQ(v.rageMeter, 20.0f) << "no rage from a bite";
    EXPECT_EQ(playedCount("vamp-hit?.wav"), 1);

    // The left hand (side 1) holds nothing; no third hand.
    EXPECT_FALSE(v.attackHit(93, 1));
    EXPECT_FALSE(v.attackHit(93, 2));
    EXPECT_EQ(held.blows.size(), 1u);

    // Healed past the maximum: full, and the frenzy is over.
    v.attackSerial = 556;
    // One point below the maximum of 800. Even a bite of 10 heals 2.5 and would give 801.5, so the
    // result has to be capped.
    v.hitPoints = 799.0f;
    v.frenzied = 1;
    EXPECT_FALSE(v.attackHit(93, 0));
    ASSERT_EQ(held.blows.size(), 2u);
    EXPECT_FLOAT_EQ(v.hitPoints, 800.0f);
    EXPECT_FLOAT_EQ(v.rageMeter, -10.0f);
    EXPECT_FLOAT_EQ(v.frenzyTimer, 0.0f);
    // The full heal zeroes the timer; the frenzied flag is checked after the timers have run once
    // on it.
    v.updateTimers(0.1f);
    EXPECT_EQ(v.frenzied, 0);

    // No maximum at all: no NaN.
    v.attackSerial = 557;
    v.maxHitPoints = 0.0f;
    v.attackHit(92, 0);
    // With a maximum of zero the health is capped to zero. A NaN would fail this comparison too.
    EXPECT_FLOAT_EQ(v.hitPoints, 0.0f);
}

}  // namespace
