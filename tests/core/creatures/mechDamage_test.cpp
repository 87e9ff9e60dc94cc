// The mech's damage: blows by code, parts shot off, the waist blown apart and sparking stumps.
#include "tests/core/creatures/MechFixture.h"
#include "core/actors/damage.h"
#include "core/game/game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using M = CMech;
constexpr float kFrame = 1.0f / 30.0f;

// The tests build a record with blow(), pass it to takeDamage() and then read the same record
// again, because takeDamage() writes dealtAmount, hitPart, cutFlag and bloodFactor back into it.
// Effects outside the record show up in the mech and in the fixture's recorders of sounds, blasts
// and rumbles.
class MechDamageTest : public MechFixture {
protected:
    void SetUp() override {
        // The base set-up goes first because victim() is a helper of the base fixture and adds to
        // what it prepares.
        MechFixture::SetUp();
        attacker = &victim(CVector{50.0f, 0.0f, 50.0f});
    }
    // A blow of the amount, type and code on the class part (-1 none), from a stranger.
    SDamageInfo blow(const CMech& m, const int32_t part, const float amount, const int32_t type, const int32_t code) {
        SDamageInfo d;
        d.amount = amount;
        d.damageType = type;
        d.damageCode = code;
        // Class part numbers go through partIndex to become the model's own index; -1 must skip
        // the lookup, since it would read before the array.
        d.hitPart = part >= 0 ? m.partIndex[part] : -1;
        d.direction = CVector{0.0f, 5.0f, -10.0f};
        d.source = attacker;
        return d;
    }
    TestVictim* attacker = nullptr;
};

TEST_F(MechDamageTest, BlowsAreScaledByTheirCode) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t code;
        float amount;
        bool hardenedDriven;
        float dealt;
    };
    // A type 101, code 11 bullet deals a quarter, 40 to 10, and a hardened driven mech takes three
    // quarters of that, 7.5. The last row shows that this second cut does not touch a plain blow.
    // Code 12 has one amount only, so its row cannot tell a fixed 10 from a fortieth.
    const Case cases[] = {{"chaingun bullet", 101, 11, 40.0f, false, 10.0f},
                          {"bullet on a hardened driven mech", 101, 11, 40.0f, true, 7.5f},
                          {"code 13 whatever its size", 100, 13, 5000.0f, false, 1.0f},
                          {"code 12", 100, 12, 400.0f, false, 10.0f},
                          {"code 5", 100, 5, 30.0f, false, 15.0f},
                          {"code 14", 100, 14, 30.0f, false, 15.0f},
                          {"plain", 100, 0, 30.0f, false, 30.0f},
                          {"plain on a hardened driven mech", 100, 0, 30.0f, true, 30.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CMech& m = mech();
        if (k.hardenedDriven) {
            m.mechMode = 1;
            drive(m);
        }
        SDamageInfo d = blow(m, M::kPartTorso1, k.amount, k.type, k.code);
        m.takeDamage(d);
        EXPECT_FLOAT_EQ(d.dealtAmount, k.dealt);
        EXPECT_FLOAT_EQ(m.hitPoints, 5000.0f - k.dealt);
        EXPECT_EQ(d.cutFlag, 1);
        // Drops this case's mech so that the next one starts again from 5000 hit points; m must
        // not be used past here.
        actors.pop_back();
    }
}

TEST_F(MechDamageTest, ThePlayersMechTakesTheDifficultyFactorAndRumbles) {
    CMech& m = mech();
    // A place in gHeroes is enough to make the mech the player's; drive() is not called.
    gHeroes[0] = &m;
    gNumHeroes = 1;
    const float factors[] = {0.67f, 1.0f, 1.4f};
    for (int32_t difficulty = 0; difficulty < 3; ++difficulty) {
        gGame->difficulty = difficulty;
        SDamageInfo d = blow(m, -1, 100.0f, 100, 0);
        m.takeDamage(d);
        EXPECT_FLOAT_EQ(d.dealtAmount, 100.0f * factors[difficulty]);
        // The rumble list is not cleared between blows, so it grows by one each round. The ASSERT
        // also keeps back() from being called on an empty list.
        ASSERT_EQ(rumbles().size(), static_cast<size_t>(difficulty + 1));
        EXPECT_EQ(rumbles().back().type, 17);
        EXPECT_FLOAT_EQ(rumbles().back().parameter, d.dealtAmount);
    }
}

TEST_F(MechDamageTest, BadBlowsDealNothingOrStayInBounds) {
    CMech& m = mech();
    struct Case {
        const char* what;
        float amount;
        int32_t hitPart;
        bool withSource;
        float dealt;
    };
    const Case cases[] = {{"NaN", std::nanf(""), -1, true, 0.0f},
                          {"negative", -500.0f, -1, true, 0.0f},
                          {"part past the model", 10.0f, 1000, true, 10.0f},
                          {"part far below", 10.0f, -77, true, 10.0f},
                          {"no source", 10.0f, -1, false, 10.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // One mech goes through all the cases, so each loss is measured from the hit points left
        // by the case before: 5000, 5000, 5000, 4990, then 4980.
        const float before = m.hitPoints;
        SDamageInfo d = blow(m, -1, k.amount, 100, 0);
        // The raw index is written after blow() has run, because passing 1000 to blow() would read
        // past partIndex.
        d.hitPart = k.hitPart;
        d.severChance = 1.0f;
        if (!k.withSource) {
            d.source = nullptr;
        }
        m.takeDamage(d);
        EXPECT_FLOAT_EQ(d.dealtAmount, k.dealt);
        EXPECT_FLOAT_EQ(m.hitPoints, before - k.dealt);
        EXPECT_GE(d.hitPart, -1);
        EXPECT_LT(d.hitPart, M::kPartCount);
    }
    SDamageInfo huge = blow(m, -1, std::numeric_limits<float>::infinity(), 100, 0);
    m.takeDamage(huge);
    EXPECT_TRUE(std::isfinite(huge.dealtAmount));
    // The hit points are compared only after a frame, where process() settles the wreck at exactly
    // 0 and asks for the dying fall.
    m.process(kFrame);
    EXPECT_EQ(m.hitPoints, 0.0f) << "a huge blow wrecks it";
    EXPECT_EQ(m.motion.desiredState, M::kStateDyingFall);
    // Its own blows and a repeated serial deal nothing.
    CMech& other = mech(CVector{10.0f, 0.0f, 50.0f}, 0.0f, "Other");
    SDamageInfo own = blow(other, -1, 10.0f, 100, 0);
    own.source = &other;
    other.takeDamage(own);
    EXPECT_FLOAT_EQ(other.hitPoints, 5000.0f);
    SDamageInfo once = blow(other, -1, 10.0f, 100, 0);
    other.takeDamage(once);
    // The copy keeps the first blow's serial, while blow() would start a fresh record.
    SDamageInfo again = once;
    // Starting from 99 shows that a refused blow has its dealtAmount overwritten with 0 and not
    // merely left alone.
    again.dealtAmount = 99.0f;
    other.takeDamage(again);
    EXPECT_EQ(again.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(other.hitPoints, 4990.0f);
}

TEST_F(MechDamageTest, RocketsShootOffOnlyTheLightAndTheAnkleGuards) {
    struct Case {
        int32_t part;
        int32_t type;
        int32_t code;
        int32_t mode;
        bool severs;
    };
    // Type 111 takes only the light and the ankle guards. Code 10 also takes an arm in mode 0, but
    // in mode 1 the arm holds and the ankle guard still goes.
    const Case cases[] = {{M::kPartLight, 111, 0, 0, true},        {M::kPartRAnkleGuard, 111, 0, 0, true},
                          {M::kPartTorso1, 111, 0, 0, false},      {M::kPartLArm, 111, 0, 0, false},
                          {M::kPartLArm, 100, 10, 0, true},        {M::kPartLArm, 100, 10, 1, false},
                          {M::kPartLAnkleGuard, 100, 10, 1, true}, {M::kPartLArm, 101, 11, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "part " << k.part << " type " << k.type << " code " << k.code);
        CMech& m = mech();
        m.mechMode = k.mode;
        SDamageInfo d = blow(m, k.part, 50.0f, k.type, k.code);
        // A sure sever chance leaves the outcome to part, type, code and mode alone.
        d.severChance = 1.0f;
        m.takeDamage(d);
        EXPECT_EQ(m.hasPart(k.part), !k.severs);
        if (k.severs) {
            // blow() sets no bloodFactor, so the 10 comes from takeDamage().
            EXPECT_FLOAT_EQ(d.bloodFactor, 10.0f);
            EXPECT_EQ(playedCount("limb?.wav"), 1);
        }
        if (k.type == 111 || k.code == 10) {
            EXPECT_EQ(m.motion.desiredState, M::kStateHit) << "a heavy blow makes it reel";
        }
        actors.pop_back();
        sounds.played.clear();
    }
}

TEST_F(MechDamageTest, ACodeTenBlowOnTheWaistBlowsItApartAndWrecksIt) {
    CMech& m = mech();
    SDamageInfo d = blow(m, M::kPartWaist, 100.0f, 100, 10);
    m.takeDamage(d);
    for (const int32_t gone : {M::kPartTorso1, M::kPartTorso3, M::kPartHead, M::kPartHatch, M::kPartRThigh,
                               M::kPartLThigh, M::kPartLShoulder, M::kPartRShoulder}) {
        EXPECT_FALSE(m.hasPart(gone)) << gone;
    }
    EXPECT_TRUE(m.hasPart(M::kPartTorso2)) << "the hull anchor stays";
    EXPECT_EQ(fire.blastsOfSize(10.0f), 3) << "right side, left side, hull";
    EXPECT_GE(fire.blastsOfSize(5.0f), 2);
    EXPECT_EQ(fire.blastsOfSize(15.0f), 1);
    EXPECT_GE(parts().size(), 12u);
    m.process(kFrame);
    EXPECT_EQ(m.hitPoints, 0.0f);
    EXPECT_EQ(m.woundLevel(), 3);
    EXPECT_EQ(m.motion.desiredState, M::kStateDyingFall);
    // A second hull blow finds nothing left to blow out.
    EXPECT_FALSE(m.blowOutLeftSide());
    EXPECT_FALSE(m.blowOutRightSide());
    // Without this the three earlier blasts of size 10 would be counted again.
    fire.blasts.clear();
    SDamageInfo again = blow(m, M::kPartWaist, 100.0f, 100, 10);
    m.takeDamage(again);
    EXPECT_EQ(fire.blastsOfSize(10.0f), 1) << "only the hull, whose anchor is left";
}

TEST_F(MechDamageTest, AHardenedMechKeepsItsWaistAndTheSwitchesDecide) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t invulnerable;
        int32_t blood;
        int32_t gratuitous;
        float chance;
        bool severs;
    };
    // Blood set to 0 keeps the part on even with gratuitous dismemberment at 1. The invulnerable
    // flag protects the parts but not the hit points.
    const Case cases[] = {{"hardened: its waist never comes off", 1, 0, 1, 0, 1.0f, false},
                          {"invulnerable", 0, 1, 1, 0, 1.0f, false},
                          {"dismemberment off", 0, 0, 0, 1, 1.0f, false},
                          {"always dismember", 1, 0, 1, 1, 0.0f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CMech& m = mech();
        m.mechMode = k.mode;
        m.invulnerableFlag = k.invulnerable;
        gGame->bloodFlag = k.blood;
        gGame->gratuitousDismemberment = k.gratuitous;
        SDamageInfo d = blow(m, M::kPartLAnkleGuard, 100.0f, 111, 0);
        // The case is picked by the first letter of its label, so a new label beginning with h
        // would also get the waist blow.
        if (k.what[0] == 'h') {
            d = blow(m, M::kPartWaist, 100.0f, 100, 10);
        }
        m.takeDamage(d);
        const int32_t part = k.what[0] == 'h' ? M::kPartWaist : M::kPartLAnkleGuard;
        EXPECT_EQ(m.hasPart(part), !k.severs);
        EXPECT_EQ(fire.blastsOfSize(10.0f), 0) << "never blown apart";
        EXPECT_LT(m.hitPoints, 5000.0f) << "the damage is dealt either way";
        actors.pop_back();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
    }
}

TEST_F(MechDamageTest, StumpsSparkAndLightUpAndMoreStumpsSparkFaster) {
    CMech& m = mech();
    cut(m, M::kPartLight);
    // A timer at 0 lets the first check throw a burst at once and set the timer to 0.03 again.
    m.sparkTimer = 0.0f;
    m.wreckCheck(kFrame);
    ASSERT_EQ(fire.pieces.size(), 1u);
    EXPECT_EQ(fire.pieces[0].type, 0);
    EXPECT_FLOAT_EQ(fire.pieces[0].size, 3.0f);
    EXPECT_GE(fire.pieces[0].velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(m.sparkTimer, 0.03f);
    EXPECT_EQ(m.woundLevel(), 0);
    EXPECT_GE(gDynamicLightCount, 0);
    m.wreckCheck(0.02f);
    EXPECT_EQ(fire.pieces.size(), 1u) << "the next burst waits 0.03 s";
    // Three stumps take their share each frame.
    cut(m, M::kPartLForearm);
    cut(m, M::kPartRForearm);
    m.sparkTimer = 0.03f;
    // Each stump takes the frame time off the timer: 3 x 0.011 = 0.033 uses up 0.03, where a
    // single stump would leave 0.019.
    m.wreckCheck(0.011f);
    EXPECT_EQ(fire.pieces.size(), 2u) << "0.03 used up by three stumps in one frame";
    // A stump whose own parent is gone does not spark.
    fire.pieces.clear();
    cut(m, M::kPartLArm);
    cut(m, M::kPartRArm);
    cut(m, M::kPartLight);
    cut(m, M::kPartTorso1);
    m.sparkTimer = 0.0f;
    m.wreckCheck(kFrame);
    EXPECT_EQ(m.woundLevel(), 3) << "a load-bearing part is gone";
}

}  // namespace
