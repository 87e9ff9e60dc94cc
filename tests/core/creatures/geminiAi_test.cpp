// The twins' AI: attack triggers, retreat, motions, strikes, blocks, sidesteps, cover and throws.
#include "tests/core/creatures/GeminiFixture.h"
#include "core/actors/damage.h"
#include "support/angles.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using G = CGemini;

class GeminiAiTest : public GeminiFixture {
protected:
    // The heroine at the distance and bearing (degrees, positive to the twin's right as the twin
    // reckons bearings) from the twin.
    CVector around(const CGemini& g, const float distance, const float degrees) const {
        const float b = degrees * kPi / 180.0f;
        CVector local{std::sin(b) * distance, 0.0f, std::cos(b) * distance};
        CVector world;
        g.localToWorld(world, local);
        return world;
    }
    static bool isMelee(const int32_t state) { return state == 66 || state == 67 || state == 68 || state == 69 || state == 70; }
    static bool isPower(const int32_t state) { return state >= G::kStatePowerFirst && state <= G::kStatePowerLast; }
    static void calm(CGemini& g) {
        g.standAmbientTimer = 5.0f;
        g.standRegularTimer = 30.0f;
    }
};

// The attack triggers by distance and timers, the heroine straight ahead.
TEST_F(GeminiAiTest, AttackTriggersByDistanceAndTimers) {
    struct SCase {
        float distance;
        float powerTimer;
        float attackTimer;
        // 0 no attack, 1 melee, 2 power.
        int32_t expected;
    };
    const SCase cases[] = {
        {7.0f, 3.0f, 0.0f, 0}, {12.5f, 0.0f, 0.0f, 2}, {13.5f, 0.0f, 0.0f, 0},
        {5.0f, 3.0f, 0.0f, 1}, {5.0f, 3.0f, 1.0f, 0},  {6.0f, 2.0f, 0.0f, 1},
    };
    for (const SCase& c : cases) {
        actors.clear();
        CGemini& g = twin(1);
        TestVictim& her = hero(CVector{32.0f, 0.0f, 10.0f + c.distance});
        g.scriptVictim = &her;
        g.discReadyTimer = 2.0f;
        g.powerAttackTimer = c.powerTimer;
        g.attackTimer = c.attackTimer;
        g.process(kFrame);
        EXPECT_EQ(g.victimInfo.victim, &her);
        const int32_t kind = isPower(g.desiredState) ? 2 : isMelee(g.desiredState) ? 1 : 0;
        EXPECT_EQ(kind, c.expected) << c.distance << " state " << g.desiredState;
    }
}

// The heroine more than 5 units above sends the twin into a retreat.
TEST_F(GeminiAiTest, AHeroineFarAboveMakesItRetreat) {
    CGemini& g = twin(0);
    TestVictim& her = hero(CVector{32.0f, 6.0f, 20.0f});
    g.scriptVictim = &her;
    g.goal = kGoalChase;
    g.discReadyTimer = 2.0f;
    g.thinkStep(kFrame);
    EXPECT_EQ(g.goal, kGoalRetreat);
    EXPECT_FALSE(isSetPoint(g.destination));
}

// Melee and power attacks by twin and bearing: the same draws give each twin its own states, a
// front power attack plays its sound, and a bearing outside the table falls back to combat idle.
TEST_F(GeminiAiTest, MotionChoiceByTwinBearingAndDraw) {
    CGemini& sigmund = twin(0);
    CGemini& simon = twin(1, CVector{32.0f, 0.0f, 40.0f}, kPi);
    TestVictim& her = hero(CVector{32.0f, 0.0f, 25.0f});
    struct SRow {
        float degrees;
        int32_t states[5];
    };
    const SRow rows[] = {
        {0.0f, {72, 76, 80, 88, 84}},   {175.0f, {73, 77, 81, 89, 85}}, {-90.0f, {74, 78, 82, 90, 86}},
        {90.0f, {71, 75, 79, 87, 83}},  {40.0f, {1, 1, 1, 1, 1}},
    };
    std::set<int32_t> seenDraws;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        for (const SRow& row : rows) {
            for (CGemini* const g : {&simon, &sigmund}) {
                her.position = around(*g, 4.0f, row.degrees);
                g->victimInfo.victim = &her;
                g->aiWordB = 2;
                calm(*g);
                putInState(*g, 0);
                seedRandom(seed);
                const int32_t r = randomInt(0, 4);
                seenDraws.insert(r);
                seedRandom(seed);
                buttonStatePress(g->controls.buttons[G::kButtonPower]);
                g->chooseMotion();
                int32_t expected = row.states[r];
                if (r == 4 && g == &sigmund && expected != 1) {
                    expected += 8;
                }
                EXPECT_EQ(g->desiredState, expected) << row.degrees << " draw " << r;
                if (row.degrees != 40.0f) {
                    EXPECT_NEAR(g->yawDelta, row.degrees * kPi / 180.0f, 1e-3f);
                }
            }
        }
    }
    EXPECT_EQ(seenDraws.size(), 5u) << "every column met";
    EXPECT_GT(playedCount("flipsmash_lev3H_N.wav") + playedCount("kickpunch_lev3_N.wav") +
                  playedCount("backhand_lev1H_N.wav"),
              0);

    // Melee: the same draw, different states.
    const int32_t kSim[3] = {66, 67, 70};
    const int32_t kSig[3] = {69, 68, 70};
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        for (CGemini* const g : {&simon, &sigmund}) {
            her.position = around(*g, 4.0f, 0.0f);
            g->victimInfo.victim = &her;
            calm(*g);
            putInState(*g, 0);
            seedRandom(seed);
            const int32_t r = randomInt(0, 2);
            seedRandom(seed);
            buttonStatePress(g->controls.buttons[G::kButtonMelee]);
            g->chooseMotion();
            EXPECT_EQ(g->desiredState, g == &simon ? kSim[r] : kSig[r]);
        }
    }
    // Without a victim an attack button gives the combat idle; throw gives each twin's throw.
    sigmund.victimInfo.victim = nullptr;
    putInState(sigmund, 0);
    buttonStatePress(sigmund.controls.buttons[G::kButtonMelee]);
    sigmund.chooseMotion();
    EXPECT_EQ(sigmund.desiredState, 1);
    for (CGemini* const g : {&simon, &sigmund}) {
        putInState(*g, 0);
        buttonStatePress(g->controls.buttons[G::kButtonThrow]);
        g->chooseMotion();
        EXPECT_EQ(g->desiredState, g == &simon ? 60 : 61);
    }
}

// A strike that lands ends the attack at once in combat idle with the melee pause; a miss lets the
// motion run on and starts the power pause.
TEST_F(GeminiAiTest, StrikesEndOnAHitAndPauseAfterAMiss) {
    CGemini& g = twin(1);
    const CVector hand = g.getBoneWorldPos(g.classBone[G::kBoneLHand]);
    TestVictim& her = hero(CVector{hand.x, 0.0f, hand.z});
    g.victimInfo.victim = &her;
    putInState(g, 66);
    g.attackSerial = newDamageSerial();
    playTo(g, 1.2f);
    g.process(kFrame);
    ASSERT_EQ(her.blows.size(), 1u);
    EXPECT_EQ(her.blows[0].damageType, 100);
    EXPECT_GE(her.blows[0].amount, 50.0f);
    EXPECT_LE(her.blows[0].amount, 60.0f);
    EXPECT_EQ(g.desiredState, 1);
    EXPECT_GE(g.attackTimer, 0.8f);
    EXPECT_LE(g.attackTimer, 1.2f);
    EXPECT_EQ(playedCount("soldier-punch?.wav @ 3"), 1);

    // A power strike with a kick: "kick1.wav", the power pause.
    putInState(g, 79);
    g.attackSerial = newDamageSerial();
    CVector foot = g.getBoneWorldPos(g.classBone[G::kBoneRFoot]);
    foot.y = 0.0f;
    her.setPositionAndOrientation(foot, CVector{0.0f, 0.0f, 0.0f});
    her.updateBoundingBox();
    playTo(g, 1.2f);
    g.process(kFrame);
    ASSERT_EQ(her.blows.size(), 2u);
    EXPECT_EQ(her.blows[1].damageType, 110);
    EXPECT_GE(her.blows[1].amount, 210.0f);
    EXPECT_LE(her.blows[1].amount, 250.0f);
    EXPECT_GE(g.powerAttackTimer, 4.0f);
    EXPECT_LE(g.powerAttackTimer, 6.0f);
    EXPECT_EQ(playedCount("kick1.wav @ 3"), 1);

    her.position = CVector{5.0f, 0.0f, 60.0f};
    putInState(g, 67);
    g.powerAttackTimer = 0.0f;
    playTo(g, 2.2f);
    g.process(kFrame);
    EXPECT_EQ(her.blows.size(), 2u);
    EXPECT_EQ(g.currentState(), 67) << "a miss lets the motion finish";
    EXPECT_GE(g.powerAttackTimer, 3.0f - kFrame);
    EXPECT_LE(g.powerAttackTimer, 5.0f);
}

// The block answer to the heroine's attacks: start states by mode, sector and twin; holds that
// alternate every 0.25 s; Dorid Ored blocks but lets the blow count; too far, nothing.
TEST_F(GeminiAiTest, BlocksByModeSectorAndTwin) {
    struct SCase {
        int32_t twinIndex;
        int32_t mode;
        float degrees;
        int32_t stateBefore;
        float switchTimer;
        int32_t expected;
    };
    const SCase cases[] = {
        {1, 1, 0.0f, 0, 0.0f, 27},    {0, 1, 0.0f, 0, 0.0f, 39},   {1, 2, 30.0f, 0, 0.0f, 23},
        {0, 3, -40.0f, 0, 0.0f, 43},  {1, 2, 60.0f, 0, 0.0f, 27},  {0, 3, 60.0f, 0, 0.0f, 35},
        {1, 2, -60.0f, 0, 0.0f, 31},  {1, 3, -80.0f, 0, 0.0f, 23}, {1, 5, 0.0f, 0, 0.0f, 23},
        {1, 2, 0.0f, 24, 0.0f, 25},   {1, 2, 0.0f, 24, 0.1f, 24},  {1, 2, 0.0f, 23, 0.1f, 25},
        {0, 2, 0.0f, 35, 0.0f, 36},   {0, 3, 70.0f, 37, 0.0f, 36}, {1, 1, -70.0f, 23, 0.0f, 24},
    };
    for (const SCase& c : cases) {
        actors.clear();
        CGemini& g = twin(c.twinIndex);
        TestVictim& her = hero(CVector{0.0f, 0.0f, 0.0f});
        her.position = around(g, 5.0f, c.degrees);
        putInState(g, c.stateBefore);
        g.desiredState = -1;
        g.blockSwitchTimer = c.switchTimer;
        g.blockHoldTimer = 0.0f;
        g.powerAttackTimer = 2.0f;
        g.reactToHeroGrab(c.mode);
        EXPECT_EQ(g.desiredState, c.expected) << c.twinIndex << " mode " << c.mode << " at " << c.degrees;
        EXPECT_EQ(g.powerAttackTimer, 0.0f);
        EXPECT_EQ(g.blockCounts, c.mode != 5);
        if (c.stateBefore == 0 || c.switchTimer == 0.0f) {
            EXPECT_FLOAT_EQ(g.blockHoldTimer, 1.0f);
        }
    }
    // Beyond 10 units nothing; from behind a sidestep instead.
    actors.clear();
    CGemini& g = twin(1);
    TestVictim& her = hero(around(g, 11.0f, 0.0f));
    g.desiredState = -1;
    g.reactToHeroGrab(2);
    EXPECT_EQ(g.desiredState, -1);
    her.position = around(g, 5.0f, 150.0f);
    g.reactToHeroGrab(2);
    EXPECT_TRUE(g.desiredState == 47 || g.desiredState == 48) << g.desiredState;
}

// A held block alternates its pair every 0.25 s and is released when its hold runs out.
TEST_F(GeminiAiTest, AHeldBlockAlternatesThenReleases) {
    CGemini& g = twin(1);
    putInState(g, 28);
    g.blockHoldTimer = 1.0f;
    g.blockSwitchTimer = 0.25f;
    std::set<int32_t> seen;
    int32_t released = -1;
    for (int32_t frame = 0; frame < 45 && released < 0; ++frame) {
        g.process(kFrame);
        seen.insert(g.currentState());
        if (g.currentState() == 30) {
            released = frame;
        }
    }
    EXPECT_TRUE(seen.count(28) == 1 && seen.count(29) == 1) << "both holds";
    EXPECT_GE(released, 28);
    EXPECT_LE(released, 32) << "released about 1 s on";
}

// A sidestep needs the heroine ahead within 20 degrees, 22 clear units along world x and floor
// 5 below its end.
TEST_F(GeminiAiTest, SidestepsNeedRoomAndFloor) {
    struct SCase {
        CVector at;
        float heroDegrees;
        bool allowLeft;
        bool allowRight;
    };
    // A wall across x at x = 60, both faces.
    levelwriter::SGridOptions options;
    options.rooms = 1;
    levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
    level.rooms[0].collisionParts.push_back(levelwriter::quadCollisionPart(
        "side", {{60, 0, 0, 60, 0, 64, 60, 32, 64, 60, 32, 0}, {60, 0, 64, 60, 0, 0, 60, 32, 0, 60, 32, 64}}, 3));
    loadLevel(level);
    addColourTexture("white", 0xFFFFFFFF);
    const SCase cases[] = {
        {{32.0f, 0.0f, 10.0f}, 0.0f, true, true},
        {{45.0f, 0.0f, 10.0f}, 0.0f, true, false},
        {{32.0f, 10.0f, 10.0f}, 0.0f, false, false},
        {{32.0f, 0.0f, 10.0f}, 30.0f, false, false},
    };
    for (const SCase& c : cases) {
        actors.clear();
        CGemini& g = twin(0, c.at);
        TestVictim& her = hero(CVector{0.0f, 0.0f, 0.0f});
        her.position = around(g, 5.0f, c.heroDegrees);
        g.victimInfo.victim = &her;
        std::set<int32_t> states;
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            seedRandom(seed);
            g.desiredState = -1;
            putInState(g, 1);
            g.desiredState = -1;
            const bool stepped = g.trySidestep();
            EXPECT_EQ(stepped, g.desiredState >= 0);
            if (stepped) {
                states.insert(g.desiredState);
            }
        }
        EXPECT_EQ(states.count(47) == 1, c.allowRight) << c.at.x << "," << c.at.y;
        EXPECT_EQ(states.count(48) == 1, c.allowLeft) << c.at.x << "," << c.at.y;
    }
}

// The cover point behind a pillar as seen from the heroine, its distance clamped to 2..20.
TEST_F(GeminiAiTest, CoverPointsBehindThePillar) {
    CGemini& g = twin(1);
    CGemini& other = twin(0, CVector{10.0f, 0.0f, 10.0f});
    TestVictim& her = hero(CVector{0.0f, 0.0f, 0.0f});
    TestVictim& pillar = prey<TestVictim>(CVector{20.0f, 3.0f, 40.0f});
    struct SCase {
        CVector victim;
        bool found;
        CVector point;
    };
    const SCase cases[] = {
        {{20.0f, 0.0f, 50.0f}, true, {20.0f, 0.0f, 30.0f}},
        {{20.0f, 0.0f, 41.0f}, true, {20.0f, 0.0f, 38.0f}},
        {{20.0f, 0.0f, 80.0f}, true, {20.0f, 0.0f, 20.0f}},
        {{50.0f, 0.0f, 40.0f}, true, {0.0f, 0.0f, 40.0f}},
        {{20.2f, 0.0f, 40.2f}, false, {32.0f, 0.0f, 10.0f}},
    };
    g.victimInfo.victim = &her;
    for (const SCase& c : cases) {
        her.position = c.victim;
        EXPECT_EQ(g.findCoverPoint(&pillar), c.found);
        EXPECT_NEAR((g.destination - c.point).length(), 0.0f, 1e-3f) << c.victim.x << "," << c.victim.z;
    }
    // Not while the partner blocks or is engaged, nor without a victim.
    her.position = CVector{20.0f, 0.0f, 50.0f};
    pair(g, other);
    putInState(other, 40);
    g.destination = nonePoint();
    EXPECT_FALSE(g.findCoverPoint(&pillar));
    EXPECT_FALSE(isSetPoint(g.destination));
    putInState(other, 0);
    g.partnerEngaged = true;
    EXPECT_FALSE(g.findCoverPoint(&pillar));
    g.partnerEngaged = false;
    EXPECT_TRUE(g.findCoverPoint(&pillar));
    g.victimInfo.victim = nullptr;
    EXPECT_FALSE(g.findCoverPoint(&pillar));
}

// The throw decision: a far heroine ahead draws a throw once the disc is ready; a loose disc takes
// the turn; the nearer twin throws when its partner engages her.
TEST_F(GeminiAiTest, ThrowDecision) {
    CGemini& g = twin(1);
    TestVictim& her = hero(CVector{32.0f, 0.0f, 45.0f});
    g.victimInfo.victim = &her;
    g.discReadyTimer = 1.0f;
    EXPECT_FALSE(g.decideThrow()) << "not ready";
    g.discReadyTimer = 0.0f;
    EXPECT_TRUE(g.decideThrow());
    EXPECT_TRUE(buttonStateIsHeld(g.controls.buttons[G::kButtonThrow]));
    her.position = CVector{32.0f, 0.0f, 20.0f};
    EXPECT_FALSE(g.decideThrow()) << "too near";
    her.position = CVector{32.0f, 0.0f, -25.0f};
    EXPECT_FALSE(g.decideThrow()) << "behind";
    g.discState = G::kDiscLoose;
    EXPECT_TRUE(g.decideThrow()) << "the disc is away";
    g.discState = G::kDiscInHand;

    CGemini& other = twin(0, CVector{32.0f, 0.0f, -20.0f});
    pair(g, other);
    her.position = CVector{32.0f, 0.0f, 45.0f};
    g.discReadyTimer = 0.0f;
    EXPECT_FALSE(g.decideThrow()) << "the partner is farther from her: this twin closes in";
    other.position = CVector{32.0f, 0.0f, 60.0f};
    putInState(other, 24);
    g.discReadyTimer = 2.0f;
    EXPECT_TRUE(g.decideThrow()) << "the partner blocks her";
    EXPECT_TRUE(g.partnerEngaged);
}

}  // namespace
