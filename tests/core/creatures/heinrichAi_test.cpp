// Heinrich's AI: his victim, the goal table, evasion, fire breath and melee, fleeing and guns.
#include "tests/core/creatures/HeinrichFixture.h"
#include "tests/core/characters/GunFixture.h"
#include "EventMission.h"
#include "core/actors/damage.h"
#include "core/props/wayPoint.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

using H = CHeinrich;

// Each test places actors with the fixture's helpers, sets fields of a CHeinrich by hand, runs one
// step such as think, chooseMotion, resolveAttack or takeDamage, and reads the fields back.
// Calling a single step keeps the others from overwriting what was set. Table tests clear the
// actors before each row, so references from one row must not be used in the next.
class HeinrichAiTest : public HeinrichFixture {
protected:
    // The heroine stand-in as hero 0.
    TestVictim& heroine(const CVector& at) {
        // gHeroes holds a plain pointer and owns nothing. A test that clears the actors has to
        // call this again, or null the slot, before it runs code that looks at the heroes.
        TestVictim& v = prey<TestVictim>(at);
        gHeroes[0] = &v;
        gNumHeroes = 1;
        return v;
    }
    CWayPoint& wayPoint(const char* const name, const CVector& at) {
        // The way point gets its name and position before it is placed. snprintf is bounded by the
        // name buffer, so a longer name is cut and still terminated.
        auto w = std::make_unique<CWayPoint>();
        std::snprintf(w->name, sizeof(w->name), "%s", name);
        w->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        return place(std::move(w));
    }
    // Exactly 1 counts as pressed. chooseMotion sets a button it has used to 0, so this asks for a
    // press that is still waiting.
    static bool pressed(const CHeinrich& h, const int32_t button) { return h.controls.buttons[button].state == 1; }
    // The default part of -1 stands for a blow that struck no particular part. Fields not set here
    // keep the defaults of SDamageInfo.
    static SDamageInfo blow(CBraskActor* const source, const float amount, const int32_t type, const int32_t part = -1) {
        SDamageInfo d;
        d.amount = amount;
        d.damageType = type;
        d.source = source;
        d.hitPart = part;
        return d;
    }
};

// ---------------------------------------------------------------------------------------------
// The victim

TEST_F(HeinrichAiTest, TheVictimAlternatesBetweenTheHeroineAndThePartner) {
    struct Case {
        const char* what;
        bool partner;
        // The heroine is placed along +z and the partner along -x from him, so the two distances
        // can be varied independently without the characters overlapping.
        float heroineDistance;
        float partnerDistance;
        int current;  // 0 none, 1 heroine, 2 partner
        bool partnerGrowing;
        int expected;
    };
    const Case cases[] = {
        {"no partner", false, 12.0f, 8.0f, 0, false, 1},
        {"partner nearer", true, 12.0f, 8.0f, 0, false, 2},
        {"a tie goes to the partner", true, 10.0f, 10.0f, 0, false, 2},
        {"heroine nearer", true, 8.0f, 12.0f, 0, false, 1},
        {"after the partner the heroine", true, 12.0f, 8.0f, 2, false, 1},
        {"after the heroine the partner", true, 8.0f, 12.0f, 1, false, 2},
        {"a growing partner is no victim", true, 8.0f, 12.0f, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        // The set keeps its own actor count apart from the actors list, so both are emptied for a
        // fresh row.
        gSet->actorCount = 0;
        CHeinrich& h = heinrich({32.0f, 0.0f, 10.0f});
        TestVictim& hero = heroine({32.0f, 0.0f, 10.0f + c.heroineDistance});
        CBeliar* mate = nullptr;
        if (c.partner) {
            mate = &beliar({32.0f - c.partnerDistance, 0.0f, 10.0f});
            h.partner = mate;
            if (c.partnerGrowing) {
                putInState(*mate, CBeliar::kStateGrowing);
            }
        }
        // The cast gives both branches the common type CCharacter*. Without it the conditional
        // would mix pointers to two sibling classes and not compile.
        h.victimInfo.victim = c.current == 1 ? static_cast<CCharacter*>(&hero) : c.current == 2 ? mate : nullptr;
        // Zero in both timers makes a new choice due within this single think. A test that wants
        // to keep its victim sets them above zero instead.
        h.victimRecheckTimer = 0.0f;
        h.victimScanTimer = 0.0f;
        h.awareness = 1.0f;
        h.think(0.01f);
        CCharacter* const expected = c.expected == 1 ? static_cast<CCharacter*>(&hero) : c.expected == 2 ? mate : nullptr;
        EXPECT_EQ(h.victimInfo.victim, expected);
        if (expected != nullptr) {
            // A new victim also sets how long he is kept: 20 to 30 for the partner, 40 to 60 for
            // the heroine. The row that ends without a victim has no such range to check.
            const float t = h.victimRecheckTimer;
            EXPECT_TRUE(expected == mate ? t >= 20.0f && t <= 30.0f : t >= 40.0f && t <= 60.0f) << t;
        }
    }
}

TEST_F(HeinrichAiTest, BeyondGuardDistanceTheVictimIsKept) {
    CHeinrich& h = heinrich({32.0f, 0.0f, 10.0f});
    // She stands 500 away, so think leaves alone a victim who is neither the heroine nor the
    // partner. The goal table and the evasion test place her at z 600 for the same reason.
    heroine({32.0f, 0.0f, 10.0f + 500.0f});
    TestVictim& other = prey<TestVictim>({30.0f, 0.0f, 10.0f});
    h.victimInfo.victim = &other;
    h.think(0.01f);
    EXPECT_EQ(h.victimInfo.victim, &other);
}

TEST_F(HeinrichAiTest, CaptureOrAScriptedNoneLeavesHimWithoutAVictim) {
    CHeinrich& h = heinrich();
    TestVictim& hero = heroine({32.0f, 0.0f, 14.0f});
    h.victimInfo.victim = &hero;
    gEventList->setGameFlag("Capture", true);
    h.think(0.01f);
    EXPECT_EQ(h.victimInfo.victim, nullptr);
    // The flag has to be off again before the second half, or it would empty the victim by itself
    // and the scripted value would prove nothing.
    gEventList->setGameFlag("Capture", false);
    // kNoVictim is a marker of its own: it orders him to have no victim, while nullptr means that
    // no script has a say and he chooses freely.
    h.scriptVictim = kNoVictim;
    h.think(0.01f);
    EXPECT_EQ(h.victimInfo.victim, nullptr);
    h.scriptVictim = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Goals, destinations and buttons

TEST_F(HeinrichAiTest, TheGoalTable) {
    struct Case {
        const char* what;
        int32_t goal;
        bool victim;
        // In the rows below, 1 goes with a victim he sees and 2 with one he has lost. The rows
        // without a victim use 0.
        int32_t sight;
        float distance;
        int32_t expected;
    };
    // Sight decides between chase and search, and distance between chase and attack: 3 is within
    // reach, 20 is not. None, flee, swipe and retreat keep their goal even with a visible victim
    // at 3, so something other than this table has to end them.
    const Case cases[] = {
        {"none stays", kGoalNone, true, 1, 3.0f, kGoalNone},
        {"relaxed sees the victim", kGoalRelaxed, true, 1, 20.0f, kGoalChase},
        {"relaxed loses it", kGoalRelaxed, true, 2, 20.0f, kGoalSearch},
        {"relaxed alone", kGoalRelaxed, false, 0, 0.0f, kGoalRelaxed},
        {"search finds", kGoalSearch, true, 1, 20.0f, kGoalChase},
        {"search goes on", kGoalSearch, true, 2, 20.0f, kGoalSearch},
        {"chase within reach", kGoalChase, true, 1, 3.0f, kGoalAttack},
        {"attack out of reach", kGoalAttack, true, 1, 20.0f, kGoalChase},
        {"chase loses the victim", kGoalChase, true, 2, 20.0f, kGoalSearch},
        {"chase alone", kGoalChase, false, 0, 0.0f, kGoalRelaxed},
        {"flee stays", kGoalFlee, true, 1, 3.0f, kGoalFlee},
        {"pick-up ends relaxed", H::kGoalPickupWeapon, true, 1, 3.0f, kGoalRelaxed},
        {"find weapon without one", kGoalFindWeapon, true, 1, 3.0f, kGoalRelaxed},
        {"swipe stays", H::kGoalSwipeAttack, true, 1, 3.0f, H::kGoalSwipeAttack},
        {"retreat stays", kGoalRetreat, true, 1, 3.0f, kGoalRetreat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        CHeinrich& h = heinrich();
        TestVictim& v = prey<TestVictim>({32.0f, 0.0f, 10.0f + c.distance});
        // The heroine far off: the victim is the test's.
        heroine({32.0f, 0.0f, 600.0f});
        h.goal = c.goal;
        h.victimInfo.victim = c.victim ? &v : nullptr;
        h.victimInfo.sightState = c.sight;
        // The distance given here matches the place of the victim, so the row holds whether think
        // measures it anew or uses the stored value.
        h.victimInfo.distance = c.distance;
        h.think(0.01f);
        EXPECT_EQ(h.goal, c.expected);
    }
}

TEST_F(HeinrichAiTest, AVictimOverheadSendsHimEvading) {
    CHeinrich& h = heinrich();
    // The victim is 8 up but only half a unit aside in x and z. Walking closer would gain nothing,
    // so the chase turns into evading and no destination is set.
    TestVictim& v = prey<TestVictim>({32.5f, 8.0f, 10.5f});
    heroine({32.0f, 0.0f, 600.0f});
    h.goal = kGoalChase;
    h.victimInfo.victim = &v;
    h.victimInfo.sightState = 1;
    h.think(0.01f);
    EXPECT_EQ(h.goal, kGoalEvading);
    EXPECT_FALSE(isSetPoint(h.destination));
}

TEST_F(HeinrichAiTest, CloseCombatAlternatesFireBreathAndMelee) {
    CHeinrich& h = heinrich();
    TestVictim& v = prey<TestVictim>({32.0f, 0.0f, 13.0f});
    h.goal = kGoalAttack;
    h.victimInfo.victim = &v;
    h.victimInfo.sightState = 1;
    h.victimInfo.distance = 3.0f;
    // moveMode() returns a reference, so this assignment changes his mode directly.
    h.moveMode() = 2;
    // With the cooldown at zero the first call chooses the breath and raises the cooldown to at
    // least 5. The next step of 0.01 cannot run that down, so the second call has to choose melee,
    // and it must also release the breath button of the first.
    h.breathCooldown = 0.0f;
    h.chooseTactics(0.01f);
    EXPECT_TRUE(pressed(h, H::kButtonBreathLow));
    EXPECT_GE(h.breathCooldown, 5.0f);
    h.chooseTactics(0.01f);
    EXPECT_TRUE(pressed(h, H::kButtonMelee)) << "the cooldown runs: a melee attack";
    EXPECT_FALSE(pressed(h, H::kButtonBreathLow));
    // Only the height changes, from 0 to 2, which is enough to switch from the low to the high
    // breath. The cooldown is zeroed again by hand, as otherwise melee would be chosen.
    v.setPositionAndOrientation({32.0f, 2.0f, 13.0f}, CVector{0.0f, 0.0f, 0.0f});
    h.breathCooldown = 0.0f;
    h.chooseTactics(0.01f);
    EXPECT_TRUE(pressed(h, H::kButtonBreathHigh)) << "a victim higher up: the high breath";
}

TEST_F(HeinrichAiTest, WithoutFleePointsTheStrikeEndsRelaxedAndTheFleeTimerRestarts) {
    CHeinrich& h = heinrich();
    TestVictim& hero = heroine({32.0f, 0.0f, 20.0f});
    h.victimInfo.victim = &hero;
    h.victimInfo.sightState = 1;
    // Both victim timers are above zero so that think keeps the heroine, and the flee timer alone
    // is due. That turns the chase into a strike on the spot: mode 2 with the strike point at his
    // own position, the same mode that strike() gives for such a point.
    h.victimScanTimer = 5.0f;
    h.victimRecheckTimer = 5.0f;
    h.fleeTimer = 0.0f;
    h.goal = kGoalChase;
    h.think(0.01f);
    EXPECT_EQ(h.goal, H::kGoalSwipeAttack);
    EXPECT_EQ(h.strikeMode, 2);
    EXPECT_FLOAT_EQ(h.strikePoint.z, h.position.z);
    // The strike is followed by a flight, and chooseDestination looks for its point. The scene has
    // no way points, so he falls back to relaxed, and the new timer of 30 to 120 keeps him from
    // trying again at once.
    h.chooseDestination();
    EXPECT_EQ(h.goal, kGoalRelaxed);
    EXPECT_GE(h.fleeTimer, 30.0f);
    EXPECT_LE(h.fleeTimer, 120.0f);
}

TEST_F(HeinrichAiTest, AnEmptyGunIsDroppedRestockedWhenItsTimeIsUp) {
    CHeinrich& h = heinrich();
    CGun& g = gun({0.0f, 0.0f, 0.0f}, 1);
    arm(h, g);
    // No ammunition and no holding time left make him let go of the gun in this think. The gun
    // itself lives on among the actors, so it can be read afterwards, and its new load lies
    // between one round and the clip size of its type.
    g.ammoCount = 0;
    h.gunHoldTimer = 0.0f;
    h.think(0.01f);
    EXPECT_EQ(h.carryHands[1].carried, nullptr);
    EXPECT_GE(g.ammoCount, 1);
    EXPECT_LE(g.ammoCount, gunStats(1).clip);
}

// ---------------------------------------------------------------------------------------------
// Motions

TEST_F(HeinrichAiTest, MeleeByBearingAndDistance) {
    struct Case {
        float bearing;
        float distance;
        // A value of -1 marks the close range, where one of three separate states is drawn instead
        // of a single expected one.
        int32_t base;  // the combination's first state at r = 0, or the plain state
        bool combination;
    };
    // Bearing 0 is +z and 90 is +x, as the sine and cosine below place the victim. At distance 8
    // the four main directions each have a combination, 30 degrees lies off them and gives the
    // plain state 1, and at distance 5 a close attack is drawn.
    const Case cases[] = {{0.0f, 8.0f, 72, true},   {90.0f, 8.0f, 71, true},  {-90.0f, 8.0f, 74, true},
                          {180.0f, 8.0f, 73, true}, {30.0f, 8.0f, 1, false}, {0.0f, 5.0f, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        actors.clear();
        CHeinrich& h = heinrich();
        const CVector at = h.position + CVector{std::sin(c.bearing * kDegreesToRadians), 0.0f,
                                                std::cos(c.bearing * kDegreesToRadians)} *
                                            c.distance;
        TestVictim& v = prey<TestVictim>(at);
        h.victimInfo.victim = &v;
        // chooseMotion is called without think, so nothing else would fill in the distance he
        // judges by.
        h.victimInfo.distance = c.distance;
        h.moveMode() = 2;
        h.attackCooldown = 0.0f;
        // A new attack has to take a new serial, since a serial lands only one blow on a victim.
        // With the old one, the second attack would be ignored.
        const uint32_t before = h.attackSerial;
        buttonStatePress(h.controls.buttons[H::kButtonMelee]);
        h.chooseMotion();
        if (c.combination) {
            // A combination is the base plus four times a draw from 0 to 5. For base 72 that
            // allows 72, 76, 80, 84, 88 and 92, so the remainder test rejects states that belong
            // to another direction.
            EXPECT_EQ((h.desiredState - c.base) % 4, 0);
            EXPECT_GE(h.desiredState, c.base);
            EXPECT_LE(h.desiredState, c.base + 20);
        } else if (c.base >= 0) {
            EXPECT_EQ(h.desiredState, c.base);
        } else {
            EXPECT_TRUE(h.desiredState == 57 || h.desiredState == 58 || h.desiredState == 69) << h.desiredState;
        }
        EXPECT_NE(h.attackSerial, before);
        // The press is used up by the choice. If it stayed at 1, the next call would start the
        // attack again.
        EXPECT_EQ(h.controls.buttons[H::kButtonMelee].state, 0);
    }
}

TEST_F(HeinrichAiTest, GunStatesByCarryKind) {
    struct Case {
        int32_t type;
        int32_t stand;
        int32_t aim;
        int32_t drop;
    };
    // Types by carry kind: 1 one-handed, 3 heavy, 0 two-handed.
    for (const Case& c : {Case{1, 9, 95, 105}, Case{5, 10, 96, 104}, Case{4, 11, 97, 106}}) {
        SCOPED_TRACE(c.type);
        actors.clear();
        CHeinrich& h = heinrich();
        CGun& g = gun({0.0f, 0.0f, 0.0f}, c.type);
        arm(h, g);
        // Turning with no button pressed still gives the standing state of the carry kind, for
        // example 9 for type 1.
        h.controls.turn = -1.0f;
        h.chooseMotion();
        EXPECT_EQ(h.desiredState, c.stand);
        h.controls.turn = 0.0f;
        buttonStatePress(h.controls.buttons[H::kButtonFire]);
        h.chooseMotion();
        EXPECT_EQ(h.desiredState, c.aim);
        buttonStatePress(h.controls.buttons[H::kButtonDrop]);
        h.chooseMotion();
        EXPECT_EQ(h.desiredState, c.drop);
    }
    actors.clear();
    CHeinrich& h = heinrich();
    // Type 11 counts as an explosive, so choosing to drop it also starts the timer that holds back
    // his fire.
    CGun& rocket = gun({0.0f, 0.0f, 0.0f}, 11);
    arm(h, rocket);
    buttonStatePress(h.controls.buttons[H::kButtonDrop]);
    h.chooseMotion();
    EXPECT_FLOAT_EQ(h.noFireTimer, 3.0f) << "an explosive being dropped";
}

// ---------------------------------------------------------------------------------------------
// Attack moments

TEST_F(HeinrichAiTest, ASwingHitsOnceButTheBreathBurnsEveryFrame) {
    CHeinrich& h = heinrich();
    TestVictim& v = prey<TestVictim>(h.position);
    h.attackSerial = newDamageSerial();
    // The swing is felt at a bone, so the victim is put right on it. The box is refreshed after
    // each move by hand so that the hit test finds the victim at the new place.
    v.setPositionAndOrientation(h.getBoneWorldPos(h.classBone[17]), CVector{0.0f, 0.0f, 0.0f});
    v.updateBoundingBox();
    h.resolveAttack(65, false);
    EXPECT_EQ(playedCount("soldier-punch?.wav @ 3"), 1);
    // The serial stays the same across all three calls, as it does through the frames of one
    // swing, so the repeats add no blow.
    h.resolveAttack(65, false);
    h.resolveAttack(65, false);
    ASSERT_EQ(v.blows.size(), 1u) << "one serial, one blow";
    EXPECT_EQ(v.blows[0].damageType, 100);
    EXPECT_GE(v.blows[0].amount, 20.0f);
    EXPECT_LE(v.blows[0].amount, 30.0f);
    EXPECT_EQ(v.blows[0].source, &h);
    EXPECT_GE(h.attackTimer, 0.8f);
    EXPECT_EQ(h.desiredState, 1);

    v.blows.clear();
    // A breath starts with a serial of its own.
    h.attackSerial = newDamageSerial();
    // The victim is set one unit below the breath point, which puts that point inside its body
    // rather than at its feet.
    v.setPositionAndOrientation(h.getBreathPoint(true) - CVector{0.0f, 1.0f, 0.0f}, CVector{0.0f, 0.0f, 0.0f});
    v.updateBoundingBox();
    for (int32_t i = 0; i < 3; ++i) {
        h.resolveAttack(59, false);
    }
    EXPECT_EQ(v.blows.size(), 3u) << "the breath takes a new serial each time it hits";

    v.blows.clear();
    h.attackSerial = newDamageSerial();
    v.setPositionAndOrientation(h.getBoneWorldPos(h.classBone[16]), CVector{0.0f, 0.0f, 0.0f});
    v.updateBoundingBox();
    // State 87 is 71 plus four times 4, the fifth set of the combination for the right side, and
    // 83 below is the fourth. Both run with the same serial and the same victim, so the blow of 83
    // lands only because 87 has not used the serial up.
    h.resolveAttack(87, false);
    EXPECT_TRUE(v.blows.empty()) << "the fifth and sixth sets do no damage";
    // The first swing has already logged this sound, so the log is emptied to count only the
    // forearm blow.
    sounds.played.clear();
    h.resolveAttack(83, false);
    ASSERT_EQ(v.blows.size(), 1u);
    EXPECT_GE(h.attackCooldown, 4.0f);
    EXPECT_EQ(playedCount("soldier-punch?.wav @ 3"), 1) << "the forearm blow plays the punch with its extension";
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(HeinrichAiTest, OnlyBeliarAndTheDoridOredBladeWearHimDown) {
    CHeinrich& h = heinrich();
    CBeliar& b = beliar({40.0f, 0.0f, 10.0f});
    // Dorid Ored is read from the heroine's controls, so this test uses a TestHeroine and enters
    // her as hero 0 by hand, because heroine() makes a TestVictim.
    TestHeroine& heroineChar = prey<TestHeroine>({32.0f, 0.0f, 14.0f});
    gHeroes[0] = &heroineChar;
    gNumHeroes = 1;

    // The amount of 200 is first cut to 50, which is what dealtAmount reports, and the armour then
    // leaves 35 of it to come off the hit points: 1500 becomes 1465.
    SDamageInfo fromBeliar = blow(&b, 200.0f, 110);
    h.takeDamage(fromBeliar);
    EXPECT_FLOAT_EQ(h.hitPoints, 1500.0f - 35.0f);
    EXPECT_FLOAT_EQ(fromBeliar.dealtAmount, 50.0f);
    EXPECT_EQ(playedCount("Heinrich-hurt?.wav"), 1);

    // The copy is made after the first call and carries its serial along, so takeDamage recognises
    // a repeat and reports nothing dealt.
    SDamageInfo again = fromBeliar;
    h.takeDamage(again);
    EXPECT_FLOAT_EQ(again.dealtAmount, 0.0f) << "the same serial";
    EXPECT_FLOAT_EQ(h.hitPoints, 1500.0f - 35.0f);

    // Losing hit points and reacting are separate: this blow costs him nothing, yet it detaches
    // the cigarette, records the lasting event and chooses a hurt state from 110 to 123.
    SDamageInfo plain = blow(&heroineChar, 60.0f, 103);
    h.takeDamage(plain);
    EXPECT_FLOAT_EQ(h.hitPoints, 1500.0f - 35.0f) << "outside Dorid Ored the blade takes nothing";
    EXPECT_EQ(pieces.size(), 1u) << "but the cigarette flies";
    EXPECT_FALSE(h.hasPart(H::kPartCig1));
    EXPECT_GE(gEventList->findPersistentEvent("HeinrichSpitOutCigarette"), 0);
    EXPECT_GE(h.desiredState, 110);
    EXPECT_LE(h.desiredState, 123);

    heroineChar.controls.viewModeRequest = kViewModeDoridOred;
    SDamageInfo raging = blow(&heroineChar, 60.0f, 103);
    h.takeDamage(raging);
    EXPECT_FLOAT_EQ(h.hitPoints, 1500.0f - 35.0f - 21.0f);
    EXPECT_EQ(pieces.size(), 1u) << "the cigarette goes once";
    // The damage type matters as well as the mode: she is still in Dorid Ored, but type 101 takes
    // nothing, and he stays at 1444.
    SDamageInfo wrongType = blow(&heroineChar, 60.0f, 101);
    h.takeDamage(wrongType);
    EXPECT_FLOAT_EQ(h.hitPoints, 1500.0f - 35.0f - 21.0f);

    // NaN is false in every ordered comparison and can slip through a simple limit, after which
    // the hit points would be NaN for good. A negative amount would heal him. The part 9999 shows
    // that an index beyond the model is tolerated too.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -50.0f}) {
        SDamageInfo odd = blow(&b, bad, 110, 9999);
        h.takeDamage(odd);
        EXPECT_FLOAT_EQ(h.hitPoints, 1500.0f - 56.0f);
    }
    SDamageInfo huge = blow(&b, 1e30f, 110, -1);
    h.takeDamage(huge);
    EXPECT_FLOAT_EQ(h.hitPoints, 1500.0f - 56.0f - 35.0f) << "a blow takes at most 50 before the armour";
}

TEST_F(HeinrichAiTest, DeathPicksItsStateAndEventByBearingAndAttacker) {
    struct Case {
        const char* what;
        float bearing;
        int32_t part;
        bool byHeroine;
        int32_t state;
        const char* event;
    };
    // The state follows from the bearing of the attacker together with the part struck: from ahead
    // it is 142, but 139 when a shin is hit. The event depends only on who dealt the blow.
    const Case cases[] = {{"ahead", 0.0f, -1, false, 142, "BeliarKilledHeinrich"},
                          {"behind, head", 180.0f, H::kPartHead1, false, 135, "BeliarKilledHeinrich"},
                          {"right", 90.0f, -1, true, 144, "KessaKilledHeinrich"},
                          {"left, head", -90.0f, H::kPartEye, false, 137, "BeliarKilledHeinrich"},
                          {"legs from ahead", 0.0f, H::kPartLShin, false, 139, "BeliarKilledHeinrich"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        // The heroine of an earlier row is gone once the actors are cleared, so the pointer must
        // not outlive her.
        gHeroes[0] = nullptr;
        // Several rows expect the same event. Without this, one recorded by an earlier row would
        // satisfy the check even if the current death recorded none.
        gEventList->clearMissionState();
        CHeinrich& h = heinrich();
        const CVector at =
            h.position +
            CVector{std::sin(c.bearing * kDegreesToRadians), 0.0f, std::cos(c.bearing * kDegreesToRadians)} * 5.0f;
        CCharacter* source = nullptr;
        if (c.byHeroine) {
            TestHeroine& hero = prey<TestHeroine>(at);
            // Outside this mode her blade takes no hit points, and he would survive with his
            // single one.
            hero.controls.viewModeRequest = kViewModeDoridOred;
            gHeroes[0] = &hero;
            source = &hero;
        } else {
            source = &beliar(at);
        }
        // One hit point is far less than the blow takes, so the result shows that hit points stop
        // at exactly 0 and do not go below.
        h.hitPoints = 1.0f;
        // Part constants are the class's own numbering, while a blow names a part of the model, so
        // the constant is translated through partIndex.
        SDamageInfo d = blow(source, 100.0f, 103, c.part >= 0 ? h.partIndex[c.part] : -1);
        h.takeDamage(d);
        EXPECT_FLOAT_EQ(h.hitPoints, 0.0f);
        EXPECT_EQ(h.desiredState, c.state);
        EXPECT_GE(gEventList->findPersistentEvent(c.event), 0);
        EXPECT_EQ(playedCount("Heinrich-Die-impale.wav"), 1);
        // takeDamage only requests the death state. No update runs here to carry it out, so the
        // motion is set by hand, and the second blow then meets a Heinrich who is already dying.
        h.motion.setMotion(c.state, 0.0f);
        SDamageInfo after = blow(source, 100.0f, 103);
        h.takeDamage(after);
        EXPECT_EQ(playedCount("Heinrich-Die-impale.wav"), 1) << "no second death";
        sounds.played.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Guns and way points

TEST_F(HeinrichAiTest, FindWeaponPrefersTheFartherGunOfEqualWeightAndNeverTheLastChosen) {
    CHeinrich& h = heinrich({32.0f, 0.0f, 10.0f});
    // From x 32 the near pistol is 20 away and the far one 30. Both are type 1, so their weight is
    // equal and distance decides.
    CGun& nearPistol = gun({12.0f, 0.0f, 10.0f}, 1);
    CGun& farPistol = gun({62.0f, 0.0f, 10.0f}, 1);
    gun({32.0f, 93.0f, 12.0f}, 1);   // between the bands
    gun({36.0f, 0.0f, 12.0f}, 15);   // never type 15
    CGun& carried = gun({30.0f, 0.0f, 10.0f}, 1);
    TestWalker& holder = prey({0.0f, 0.0f, 0.0f});
    // A gun in someone's hands is not up for choice, however close it lies.
    carried.carriedByActor = &holder;
    EXPECT_EQ(h.findWeapon("CWeapon"), 3);
    EXPECT_EQ(h.pickup(), &farPistol);
    EXPECT_EQ(h.chosenWeapon.get(), &farPistol);
    // This clears only the pick-up target. chosenWeapon still remembers the far pistol, and that
    // memory makes the second search turn to the near one.
    h.setPickup(nullptr);
    EXPECT_EQ(h.findWeapon("CWeapon"), 3);
    EXPECT_EQ(h.pickup(), &nearPistol) << "the last chosen weighs -20";
    // A chosen gun that is destroyed leaves no dangling pick-up target.
    for (auto& actor : actors) {
        if (actor.get() == &nearPistol) {
            actor.reset();
        }
    }
    EXPECT_EQ(h.pickup(), nullptr);
    EXPECT_EQ(h.targetObject, nullptr);
}

TEST_F(HeinrichAiTest, FleePointsAreTheFarthestFromTheVictimWithinReach) {
    CHeinrich& h = heinrich({32.0f, 0.0f, 10.0f});
    TestVictim& v = prey<TestVictim>({32.0f, 0.0f, 14.0f});
    EXPECT_FALSE(h.chooseFleeWayPoint()) << "no victim";
    h.victimInfo.victim = &v;
    EXPECT_FALSE(h.chooseFleeWayPoint()) << "no flee point";
    // Measured from the victim at z 14, the first point is about 12.6 away and the second about
    // 20.6, so the second wins. The plain way point is farther still at about 53, but it is not
    // taken as a flee point.
    wayPoint("HeinrichFlee1", {20.0f, 0.0f, 10.0f});
    wayPoint("HeinrichFlee2", {50.0f, 0.0f, 4.0f});
    wayPoint("WayPoint9", {5.0f, 0.0f, 60.0f});
    EXPECT_TRUE(h.chooseFleeWayPoint());
    EXPECT_FLOAT_EQ(h.fleePoint.x, 50.0f);
    // The three way points were placed last, so these calls remove exactly them. With none left,
    // success can only come from the flee point already held, as the same scene returned false
    // before any was chosen.
    actors.pop_back();
    actors.pop_back();
    actors.pop_back();
    EXPECT_TRUE(h.chooseFleeWayPoint()) << "an earlier point is kept";
}

TEST_F(HeinrichAiTest, TheScriptedStrike) {
    CHeinrich& h = heinrich();
    TestVictim& v = prey<TestVictim>({20.0f, 0.0f, 20.0f});
    // The target is taken from the victim's position and the strike point from the argument. A
    // point away from him gives mode 1, his own position gives mode 2.
    h.strike(&v, CVector{5.0f, 0.0f, 5.0f});
    EXPECT_EQ(h.strikeMode, 1);
    EXPECT_EQ(h.goal, H::kGoalSwipeAttack);
    EXPECT_FLOAT_EQ(h.strikeTarget.x, 20.0f);
    EXPECT_FLOAT_EQ(h.strikePoint.x, 5.0f);
    h.strike(&v, h.position);
    EXPECT_EQ(h.strikeMode, 2);
    // Without a victim there is nothing to strike, and the mode falls back to 0 even though a
    // strike was under way.
    h.strike(nullptr, CVector{5.0f, 0.0f, 5.0f});
    EXPECT_EQ(h.strikeMode, 0);
}

// ---------------------------------------------------------------------------------------------
// Guns

// A victim with three target points one above another in its own frame.
class PointedVictim : public TestVictim {
public:
    // Setting this to 0 gives a victim without target points, which makes fireGun fall back on the
    // centre.
    int32_t pointCount = 3;
    // The override fills the caller's array without knowing its size, so pointCount must stay
    // within what the caller provides. Index i lies at height i + 1, so the height of the aim
    // tells which point was chosen.
    int32_t getTargetPoints(CVector* points) override {
        for (int32_t i = 0; i < pointCount; ++i) {
            points[i] = CVector{0.0f, static_cast<float>(i + 1), 0.0f};
        }
        return pointCount;
    }
};

TEST_F(HeinrichAiTest, FireGunAimsAtTheTargetPointOfTheVictimsBearing) {
    gunfixture::ProjectileLog shots;
    // A shot needs a bullet model to load, so a simple box is written under that name before any
    // gun fires.
    folder.write("models/bullet.smb", modelwriter::smbBinary(gunfixture::boxModel()));
    struct Case {
        const char* what;
        CVector offset;  // of the victim from him; he faces +z
        int32_t index;   // the target point aimed at
    };
    // The index falls as the victim moves round to his back: 2 ahead, 1 beside and 0 behind.
    // Ahead, the aim is therefore 3 above the victim's position.
    const Case cases[] = {
        {"ahead: the last point", {0.0f, 0.0f, 20.0f}, 2},
        {"beside: the middle one", {20.0f, 0.0f, 0.0f}, 1},
        {"behind: the first", {0.0f, 0.0f, -20.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        CHeinrich& h = heinrich({32.0f, 0.0f, 10.0f});
        PointedVictim& v = prey<PointedVictim>(h.position + c.offset);
        h.victimInfo.victim = &v;
        CGun& g = gun({0.0f, 0.0f, 0.0f}, 1);
        arm(h, g);
        putInState(h, 9);
        const int32_t ammo = g.ammoCount;
        // fireGun turns the gun towards the aim for the shot, so its angles are saved to prove
        // that they are restored afterwards.
        const CVector angles = g.angles;
        EXPECT_TRUE(h.fireGun());
        EXPECT_EQ(g.ammoCount, ammo - 1);
        EXPECT_NEAR(h.aimPoint.x, v.position.x, 1e-3f);
        EXPECT_NEAR(h.aimPoint.y, v.position.y + static_cast<float>(c.index + 1), 1e-3f);
        EXPECT_NEAR(h.aimPoint.z, v.position.z, 1e-3f);
        EXPECT_FLOAT_EQ(g.angles.y, angles.y) << "the gun is turned back";
        ASSERT_FALSE(shots.bullets.empty());
        const gunfixture::SBullet& b = shots.bullets.back();
        const CVector toAim = h.aimPoint - b.start;
        // The quotient is the cosine of the angle between the bullet's path and the line to the
        // aim. A value above 0.95 allows about 18 degrees of spread.
        EXPECT_GT(dot(b.direction, toAim) / (b.direction.length() * toAim.length()), 0.95f) << "shot at the aim";
        shots.bullets.clear();
        EXPECT_GT(h.attackRange, 6.0f) << "a gun's range";
    }
}

TEST_F(HeinrichAiTest, FireGunShootsOnlyWhenItMay) {
    gunfixture::ProjectileLog shots;
    folder.write("models/bullet.smb", modelwriter::smbBinary(gunfixture::boxModel()));
    struct Case {
        const char* what;
        bool armed;
        bool victim;
        int32_t state;
        // Here -1 leaves the gun with the load it came with, and 0 empties it.
        int32_t ammo;
        bool fires;
    };
    const Case cases[] = {
        {"a listed state", true, true, 9, -1, true},
        {"a standing state not listed", true, true, 0, -1, false},
        {"no gun", false, true, 9, -1, false},
        {"no victim", true, false, 9, -1, false},
        {"an empty gun", true, true, 9, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        CHeinrich& h = heinrich({32.0f, 0.0f, 10.0f});
        PointedVictim& v = prey<PointedVictim>({32.0f, 0.0f, 30.0f});
        h.victimInfo.victim = c.victim ? &v : nullptr;
        // The gun is made even in the row without one in his hands, so its ammunition can be
        // compared in each row.
        CGun& g = gun({0.0f, 0.0f, 0.0f}, 1);
        if (c.armed) {
            arm(h, g);
        }
        if (c.ammo >= 0) {
            g.ammoCount = c.ammo;
        }
        putInState(h, c.state);
        // The count is taken after the row's own load is set. A refused shot must leave it
        // unchanged, and a fired one takes exactly one round.
        const int32_t ammo = g.ammoCount;
        EXPECT_EQ(h.fireGun(), c.fires);
        EXPECT_EQ(g.ammoCount, c.fires ? ammo - 1 : ammo);
    }
    // A victim without target points is aimed at in its centre.
    actors.clear();
    CHeinrich& h = heinrich({32.0f, 0.0f, 10.0f});
    PointedVictim& v = prey<PointedVictim>({32.0f, 0.0f, 30.0f});
    v.pointCount = 0;
    h.victimInfo.victim = &v;
    CGun& g = gun({0.0f, 0.0f, 0.0f}, 1);
    arm(h, g);
    putInState(h, 9);
    EXPECT_TRUE(h.fireGun());
    CVector centre;
    v.getCenter(centre);
    EXPECT_NEAR(h.aimPoint.y, centre.y, 1e-3f);
}

TEST_F(HeinrichAiTest, AClearShotNeedsAVictimOnTheGroundNoNearHeroineAndNoNearWall) {
    // The positions below are offsets from the arena's centre, and the wall row needs the arena's
    // geometry to block the shot.
    loadArena();
    const CVector& c = CBeliar::kArenaCentre;
    struct Case {
        const char* what;
        CVector him;
        CVector victim;
        bool onGround;
        bool heroine;
        bool clear;
    };
    // The heroine blocks the shot at 30 away but not at 60. In the wall row the victim is 32 away
    // and not the heroine, so only the wall can be the reason for the refusal.
    const Case cases[] = {
        {"open floor", {0.0f, 0.0f, -30.0f}, {0.0f, 0.0f, 30.0f}, true, false, true},
        {"in the air", {0.0f, 0.0f, -30.0f}, {0.0f, 0.0f, 30.0f}, false, false, false},
        {"the heroine near", {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 20.0f}, true, true, false},
        {"the heroine far", {0.0f, 0.0f, -30.0f}, {0.0f, 0.0f, 30.0f}, true, true, true},
        {"a wall just ahead", {0.0f, 0.0f, 38.0f}, {0.0f, 0.0f, 70.0f}, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        actors.clear();
        // The slot still points at the heroine of an earlier row, and the rows without her must
        // find no hero at all.
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        CHeinrich& h = heinrich(c + k.him);
        // In the rows with the heroine she is herself the victim, so her distance and the victim's
        // are one and the same.
        TestVictim& v = k.heroine ? heroine(c + k.victim) : prey<TestVictim>(c + k.victim);
        v.onGround = k.onGround ? 1 : 0;
        h.victimInfo.victim = &v;
        CGun& g = gun({0.0f, 0.0f, 0.0f}, 1);
        arm(h, g);
        EXPECT_EQ(h.hasClearShot(), k.clear);
    }
    gHeroes[0] = nullptr;
    gNumHeroes = 0;
    actors.clear();
    CHeinrich& h = heinrich(c);
    EXPECT_FALSE(h.hasClearShot()) << "no victim";
}

}  // namespace
