// The twins' disc: loose and homing throws, bounces, cuts, the return, the catch and swaps.
#include "tests/core/creatures/GeminiFixture.h"
#include "core/actors/damage.h"
#include "support/angles.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using G = CGemini;

class GeminiDiscTest : public GeminiFixture {
protected:
    // The twin's throw direction in the world.
    static CVector throwDirection(const CGemini& g) {
        CVector t;
        g.rotation.transform(t, CVector{-1.0f, 1.0f, 0.6f});
        return t * (1.0f / t.length());
    }
    static bool finite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    // A flying disc of the state at the point with the velocity.
    static void fly(CGemini& g, const int32_t state, const CVector& at, const CVector& velocity) {
        g.discState = state;
        g.discPosition = at;
        g.discVelocity = velocity;
        g.discHitSomeone = false;
        g.discBounces = 0;
    }
};

// Without a victim the disc flies loose at the disc speed within 40 degrees of yaw and of pitch
// around the up-left-forward throw direction; the throw sounds and the loop start.
TEST_F(GeminiDiscTest, AThrowWithoutAVictimFliesLooseInTheCone) {
    CGemini& g = twin(1, CVector{32.0f, 0.0f, 10.0f}, 0.7f);
    const CVector t = throwDirection(g);
    CVector tAngles;
    directionToAngles(tAngles, t);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        seedRandom(seed);
        g.discState = G::kDiscInHand;
        g.throwDisc();
        EXPECT_EQ(g.discState, G::kDiscLoose);
        EXPECT_NEAR(g.discVelocity.length(), G::kDiscSpeed, 1e-2f);
        CVector a;
        directionToAngles(a, g.discVelocity);
        EXPECT_LE(std::fabs(wrapAngle(a.y - tAngles.y)), 0.6982f) << seed;
        EXPECT_LE(std::fabs(wrapAngle(a.x - tAngles.x)), 0.6982f) << seed;
    }
    EXPECT_EQ(playedCount("twin-throw.wav"), 20);
    EXPECT_EQ(playedCount("blade-loop1.wav"), 20);
    EXPECT_TRUE(g.isVisible());
    // A second throw while the disc flies does nothing.
    const CVector v = g.discVelocity;
    g.throwDisc();
    EXPECT_EQ(g.discVelocity.x, v.x);
}

// At a victim ahead with a clear line the disc homes on her last aim point; behind the wall it is
// thrown in the cone and stays thrown.
TEST_F(GeminiDiscTest, AThrowAtAVictimHomesWhenTheLineIsClear) {
    CGemini& g = twin(0, CVector{32.0f, 0.0f, 10.0f});
    TestVictim& her = hero(CVector{32.0f, 0.0f, 25.0f});
    g.victimInfo.victim = &her;
    g.throwDisc();
    EXPECT_EQ(g.discState, G::kDiscHoming);
    EXPECT_NEAR(g.discVelocity.length(), G::kDiscSpeed, 1e-2f);
    EXPECT_GT(g.discVelocity.z, 0.0f);

    g.discState = G::kDiscInHand;
    her.position = CVector{32.0f, 0.0f, 40.0f};
    her.updateBoundingBox();
    g.throwDisc();
    EXPECT_EQ(g.discState, G::kDiscThrown) << "the wall at z 30 stands between";
}

// A thrown disc bouncing off the wall with the victim hidden behind it bounces on, and the fifth
// bounce makes it loose; each bounce sounds unless the last still plays.
TEST_F(GeminiDiscTest, TheFifthBounceMakesTheDiscLoose) {
    CGemini& g = twin(1, CVector{32.0f, 0.0f, 10.0f});
    TestVictim& her = hero(CVector{32.0f, 0.0f, 45.0f});
    g.victimInfo.victim = &her;
    g.discReadyTimer = 0.0f;
    for (int32_t bounce = 1; bounce <= 5; ++bounce) {
        fly(g, G::kDiscThrown, CVector{32.0f, 3.0f, 28.0f}, CVector{0.0f, 0.0f, G::kDiscSpeed});
        g.discBounces = bounce - 1;
        g.updateDisc(0.1f);
        EXPECT_EQ(g.discBounces, bounce);
        EXPECT_EQ(g.discState, bounce < 5 ? G::kDiscThrown : G::kDiscLoose) << bounce;
        EXPECT_FLOAT_EQ(g.discPosition.z, 28.0f) << "a bounce does not move the disc";
        EXPECT_LT(g.discVelocity.z, 0.0f) << "away from the wall";
        EXPECT_NEAR(g.discVelocity.length(), G::kDiscSpeed, 1e-2f);
    }
    EXPECT_EQ(playedCount("blade-rico.wav"), 5);
    EXPECT_FLOAT_EQ(g.discReadyTimer, 2.0f) << "held while the disc flies";

    // A homing disc that meets the wall goes loose; a loose one bounces or comes back.
    fly(g, G::kDiscHoming, CVector{32.0f, 3.0f, 28.0f}, CVector{0.0f, 0.0f, G::kDiscSpeed});
    g.updateDisc(0.1f);
    EXPECT_EQ(g.discState, G::kDiscLoose);
    int32_t returned = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        seedRandom(seed);
        fly(g, G::kDiscLoose, CVector{32.0f, 3.0f, 28.0f}, CVector{0.0f, 0.0f, G::kDiscSpeed});
        g.updateDisc(0.1f);
        returned += g.discState == G::kDiscReturning ? 1 : 0;
        EXPECT_TRUE(g.discState == G::kDiscReturning || g.discState == G::kDiscLoose);
    }
    EXPECT_GT(returned, 3);
    EXPECT_LT(returned, 17);
}

// Two characters in one frame's path are each cut once for 100..200 with the ripping sound; the disc
// then turns back, and the partner is never cut.
TEST_F(GeminiDiscTest, TheDiscCutsEachCharacterInItsPathOnceThenReturns) {
    CGemini& g = twin(0, CVector{10.0f, 0.0f, 10.0f});
    CGemini& other = twin(1, CVector{32.0f, 0.0f, 5.0f});
    pair(g, other);
    TestVictim& first = prey<TestVictim>(CVector{32.0f, 0.0f, 12.0f});
    TestVictim& second = prey<TestVictim>(CVector{32.0f, 0.0f, 17.0f});
    fly(g, G::kDiscLoose, CVector{32.0f, 3.0f, 2.0f}, CVector{0.0f, 0.0f, G::kDiscSpeed});
    g.updateDisc(0.3f);
    ASSERT_EQ(first.blows.size(), 1u);
    ASSERT_EQ(second.blows.size(), 1u);
    for (const TestVictim* const victim : {&first, &second}) {
        const SDamageInfo& cut = victim->blows[0];
        EXPECT_EQ(cut.damageType, 110);
        EXPECT_EQ(cut.damageCode, 3);
        EXPECT_EQ(cut.source, &g);
        EXPECT_GE(cut.amount, 100.0f);
        EXPECT_LE(cut.amount, 200.0f);
    }
    EXPECT_FLOAT_EQ(other.hitPoints, 2000.0f);
    EXPECT_EQ(playedCount("glaives-ripping?.wav"), 2);
    EXPECT_TRUE(g.discHitSomeone);
    g.updateDisc(kFrame);
    EXPECT_EQ(g.discState, G::kDiscReturning);
    EXPECT_EQ(first.blows.size(), 1u);
}

// Homing steers at the victim only beyond 20 units.
TEST_F(GeminiDiscTest, HomingStopsSteeringWithinTwentyUnits) {
    CGemini& g = twin(1, CVector{10.0f, 0.0f, 5.0f});
    TestVictim& her = hero(CVector{10.0f, 0.0f, 60.0f});
    g.victimInfo.victim = &her;
    struct SCase {
        float distance;
        bool steers;
    };
    for (const SCase c : {SCase{15.0f, false}, SCase{25.0f, true}}) {
        fly(g, G::kDiscHoming, CVector{10.0f + c.distance, 3.0f, 60.0f}, CVector{0.0f, G::kDiscSpeed, 0.0f});
        g.updateDisc(0.001f);
        EXPECT_EQ(g.discVelocity.y == G::kDiscSpeed, !c.steers) << c.distance;
        if (c.steers) {
            EXPECT_LT(g.discVelocity.x, 0.0f);
        }
    }
    // An aim point on the disc itself keeps the velocity finite.
    her.position = CVector{10.0f, 0.0f, 60.0f};
    CVector points[kMaxCreatureTargetPoints];
    const int32_t count = her.getTargetPoints(points);
    CVector aim = count > 0 ? points[count - 1] : (her.box.min + her.box.max) * 0.5f;
    if (count == 0) {
        aim.y += 0.3f * (her.box.max.y - her.box.min.y);
    }
    her.localToWorld(g.discPosition, aim);
    g.discVelocity = CVector{1.0f, 0.0f, 0.0f};
    g.aimDisc();
    EXPECT_TRUE(finite(g.discVelocity));
}

// A returning disc within one frame's travel of the hand is caught and its loop stops; a frame of
// 0 leaves everything finite; event 12001 catches at once.
TEST_F(GeminiDiscTest, TheReturningDiscIsCaught) {
    CGemini& g = twin(0);
    const CVector hand = g.getDiscHandTransform();
    g.discSound = 55;
    fly(g, G::kDiscReturning, hand + CVector{0.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    g.updateDisc(kFrame);
    EXPECT_EQ(g.discState, G::kDiscReturning);
    EXPECT_NEAR((g.discPosition - hand).length(), 10.0f - G::kDiscSpeed * kFrame, 0.05f);
    g.updateDisc(0.0f);
    EXPECT_TRUE(finite(g.discPosition));
    EXPECT_TRUE(finite(g.discVelocity));
    EXPECT_EQ(g.discState, G::kDiscReturning);
    g.updateDisc(0.2f);
    EXPECT_EQ(g.discState, G::kDiscInHand);
    EXPECT_NE(std::find(sounds.killed.begin(), sounds.killed.end(), 55), sounds.killed.end());
    // Right at the hand with a frame of 0: caught, no division by zero.
    fly(g, G::kDiscReturning, hand, CVector{0.0f, 0.0f, 0.0f});
    g.updateDisc(0.0f);
    EXPECT_EQ(g.discState, G::kDiscInHand);
    EXPECT_TRUE(finite(g.discVelocity));
}

// A disc more than 200 units from its twin is slammed back into the hand the same frame.
TEST_F(GeminiDiscTest, AnEscapedDiscIsBackInTheHand) {
    CGemini& g = twin(1);
    fly(g, G::kDiscLoose, g.position + CVector{201.0f, 0.0f, 0.0f}, CVector{G::kDiscSpeed, 0.0f, 0.0f});
    g.updateDisc(kFrame);
    EXPECT_EQ(g.discState, G::kDiscInHand);
    EXPECT_NE(debugText().find("GEMINI: **WARNING** Disc escaped the world!  Slamming it back into my hand..."),
              std::string::npos);
    fly(g, G::kDiscLoose, g.position + CVector{10.0f, 2.0f, 0.0f}, CVector{0.0f, G::kDiscSpeed, 0.0f});
    g.discPosition.x = std::nanf("");
    g.updateDisc(kFrame);
    EXPECT_EQ(g.discState, G::kDiscInHand) << "a lost position counts as escaped";
}

// With both discs loose twin 0 swaps them, trails and all, then waits 20 s; twin 1 never swaps.
TEST_F(GeminiDiscTest, TwinZeroSwapsLooseDiscsThenCoolsDown) {
    CGemini& sigmund = twin(0, CVector{20.0f, 0.0f, 10.0f});
    CGemini& simon = twin(1, CVector{44.0f, 0.0f, 10.0f});
    pair(sigmund, simon);
    const CVector sigAt{22.0f, 8.0f, 12.0f};
    const CVector simAt{42.0f, 8.0f, 12.0f};
    fly(sigmund, G::kDiscLoose, sigAt, CVector{0.0f, G::kDiscSpeed, 0.0f});
    fly(simon, G::kDiscLoose, simAt, CVector{0.0f, -G::kDiscSpeed, 0.0f});
    simon.discTrail.addSegment(CVector{1.0f, 1.0f, 1.0f}, 1.0f, CVector{2.0f, 2.0f, 2.0f}, 1.0f);

    simon.updateDisc(kFrame);
    EXPECT_EQ(simon.swapCooldown, 0.0f);
    EXPECT_EQ(debugText().find("GEMINI: Swapping discs..."), std::string::npos) << "twin 1 never swaps";
    const CMotionBlurStrip simonTrail = simon.discTrail;
    const CVector simonDisc = simon.discPosition;
    sigmund.updateDisc(kFrame);
    EXPECT_NE(debugText().find("GEMINI: Swapping discs..."), std::string::npos);
    EXPECT_FLOAT_EQ(sigmund.swapCooldown, 20.0f);
    EXPECT_FLOAT_EQ(sigmund.discPosition.x, simonDisc.x);
    EXPECT_FLOAT_EQ(sigmund.discVelocity.y, -G::kDiscSpeed);
    EXPECT_GT(simon.discPosition.y, sigAt.y) << "simon flies sigmund's disc on";
    EXPECT_EQ(sigmund.discTrail.count, simonTrail.count);
    EXPECT_EQ(sigmund.discTrail.writeIndex, simonTrail.writeIndex);
    EXPECT_EQ(sigmund.discTrail.points[0].position.x, simonTrail.points[0].position.x);

    // Within the cool-down no second swap; once it has run out, another.
    sigmund.swapCooldown = 5.0f;
    const CVector before = sigmund.discPosition;
    sigmund.updateDisc(kFrame);
    EXPECT_EQ(sigmund.discState, G::kDiscLoose);
    EXPECT_NEAR(sigmund.discPosition.y, before.y - G::kDiscSpeed * kFrame, 1e-3f) << "its own disc flew on";
}

// Motion events: the swing sound, the throw and the catch.
TEST_F(GeminiDiscTest, MotionEventsThrowCatchAndSwing) {
    CGemini& g = twin(1);
    putInState(g, 60);
    g.advanceMotion(0.5f);
    EXPECT_GE(g.discState, G::kDiscThrown) << "event 12000";
    putInState(g, 62);
    g.advanceMotion(0.2f);
    EXPECT_EQ(g.discState, G::kDiscInHand) << "event 12001";
    putInState(g, 66);
    g.advanceMotion(0.1f);
    EXPECT_EQ(playedCount("swing?.wav"), 1);
    // Blade1 shows only while the disc is in the hand; blade2 never.
    g.discState = G::kDiscLoose;
    g.process(kFrame);
    EXPECT_FALSE(g.hasPart(G::kPartBlade1));
    EXPECT_FALSE(g.hasPart(G::kPartBlade2));
    // The cinematic flag calls the disc back.
    gGame->letterboxMode = 1;
    g.process(kFrame);
    EXPECT_EQ(g.discState, G::kDiscInHand);
    EXPECT_TRUE(g.hasPart(G::kPartBlade1));
}

}  // namespace
