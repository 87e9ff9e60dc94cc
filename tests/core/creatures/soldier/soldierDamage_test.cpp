// What a hit does to a soldier: damage by part, severing and gore, guard, the stalker, dying.
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/effects/bodyPart.h"
#include "core/game/game.h"
#include "core/world/groundType.h"
#include "core/world/setcolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using S = CSoldier;

// recordSpawn is a free function with no fixture to write to, so its tallies live at namespace
// scope. SetUp has to reset them, or the pieces of one test would be counted in the next.
int32_t gSpawnCount = 0;
std::vector<int32_t> gSpawnKinds;
CBodyPart gPieces[8];

// Stands in for the real thrower of severed pieces. The count goes up before it is used as an
// index, so the first piece handed out is gPieces[1], the eighth is gPieces[0] and the ninth is
// gPieces[1] again. The result is never null, but beyond eight spawns the pieces share storage.
CBodyPart* recordSpawn(const CVector&, const CVector&, const CVector*, CBraskActor*, const int32_t kind) {
    ++gSpawnCount;
    gSpawnKinds.push_back(kind);
    return &gPieces[gSpawnCount % 8];
}

// The soldier fixture with severed pieces counted instead of thrown, blood recorded, a fresh event
// list and the gore switches as a test sets them.
class SoldierDamageTest : public SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        *gEventList = CEventList();
        setBodyPartSpawner(recordSpawn);
        gSpawnCount = 0;
        gSpawnKinds.clear();
        for (CBodyPart& piece : gPieces) {
            piece.clear();
        }
        // Both switches belong to the shared game object, so their old values are taken before
        // they are overwritten and TearDown puts them back.
        savedBloodFlag = gGame->bloodFlag;
        savedGore = gGame->gratuitousDismemberment;
        // The starting point for each test is blood on and the gore cheat off. Tests that need
        // another mix set it themselves after this.
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
    }
    void TearDown() override {
        actors.clear();
        // Null takes recordSpawn out again, so that soldiers hit in other fixtures do not feed
        // these counters.
        setBodyPartSpawner(nullptr);
        for (CBodyPart& piece : gPieces) {
            piece.clear();
        }
        gGame->bloodFlag = savedBloodFlag;
        gGame->gratuitousDismemberment = savedGore;
        *gEventList = CEventList();
        SoldierFixture::TearDown();
    }

    // A soldier standing ready with every body part shown and a helmet for a hat.
    CSoldier& target(const char* const model = "soldier.dfm") {
        // Tests lean on the soldier starting with 250 hit points: several never set them and still
        // expect 220 after an arm hit that costs 30.
        CSoldier& s = soldier(model);
        s.motion.setMotion(creaturerig::kSoldierReadyState, 0.0f);
        s.stance = 2;
        for (int32_t slot = 0; slot <= S::kPartTorso3; ++slot) {
            s.motion.setPartStatus(s.soldierParts[slot], 1);
        }
        // Only an empty hat slot is filled. A hat that the dress has already put there stays, and
        // either one is shown by the line that follows.
        if (s.soldierParts[S::kPartHat] < 0) {
            fillSlot(s, S::kPartHat, "helmet");
        }
        s.motion.setPartStatus(s.soldierParts[S::kPartHat], 1);
        // A cigarette would fly off with every hit.
        s.motion.setPartStatus(s.soldierParts[S::kPartCigarette], 0);
        return s;
    }
    // Builds the standard hit: 60 points, an even sever chance and a push along z. A negative slot
    // makes a hit on no particular part. Tests change the fields they care about before passing it
    // to takeDamage, which also writes its results back into it.
    static SDamageInfo bullet(const CSoldier& s, const int32_t slot, const float amount = 60.0f) {
        SDamageInfo hit;
        hit.damageType = kDamageBullet;
        hit.amount = amount;
        hit.severChance = 0.5f;
        // hitPart is an index into the model's parts, not a slot number, so the slot is translated
        // through this soldier's own table. The hit must therefore be built for the soldier it is
        // going to strike.
        hit.hitPart = slot >= 0 ? s.soldierParts[slot] : -1;
        hit.direction = CVector{0.0f, 0.0f, 5.0f};
        return hit;
    }
    // The first gear slot that holds a part strapped to the body.
    static int32_t strapOnSlot(const CSoldier& s) {
        // The search starts at the sheathed knife and so skips the body slots before it. It gives
        // -1 when the model has no such gear, which the caller must check before using the slot.
        for (int32_t slot = S::kPartKnifeSheathed; slot < S::kPartCount; ++slot) {
            if (s.soldierParts[slot] >= 0 && s.isStrapOnPart(s.soldierParts[slot])) {
                return slot;
            }
        }
        return -1;
    }

    GoreRecorder gore;
    int32_t savedBloodFlag = 1;
    int32_t savedGore = 0;
};

// ---------------------------------------------------------------------------------------------
// Damage by part

TEST_F(SoldierDamageTest, ABulletOfSixtyTakesByThePartStruck) {
    // Losses for a hit of 60: the head doubles it to 120, the hat lets a tenth through, an arm
    // halves it to 30, and torso, waist or no part at all take it whole.
    const struct {
        int32_t slot;
        float loss;
    } cases[] = {{S::kPartHead1, 120.0f}, {S::kPartHat, 6.0f},   {S::kPartLArm, 30.0f},
                 {S::kPartTorso2, 60.0f}, {S::kPartWaist, 60.0f}, {-1, 60.0f}};
    for (const auto& c : cases) {
        CSoldier& s = target();
        s.hitPoints = 250.0f;
        SDamageInfo hit = bullet(s, c.slot);
        s.takeDamage(hit);
        EXPECT_FLOAT_EQ(250.0f - s.hitPoints, c.loss) << "slot " << c.slot;
        // dealtAmount must report what was really taken, after scaling by part, and not the 60
        // that was sent in.
        EXPECT_FLOAT_EQ(hit.dealtAmount, c.loss) << "slot " << c.slot;
        // The hit carries a sever chance of 0.5, yet none of these may cut a part off or throw a
        // piece.
        EXPECT_EQ(hit.severed, 0) << "slot " << c.slot;
        EXPECT_EQ(gSpawnCount, 0) << "slot " << c.slot;
    }
    CSoldier& s = target();
    const int32_t gear = strapOnSlot(s);
    ASSERT_GE(gear, 0);
    SDamageInfo hit = bullet(s, gear);
    s.takeDamage(hit);
    EXPECT_FLOAT_EQ(250.0f - s.hitPoints, 60.0f) << "strap-on gear keeps its amount";
}

TEST_F(SoldierDamageTest, SoldierFireOnAnOfficerIsCutAndSometimesMisses) {
    // An arm hit of 60 would cost 30, and the cut for soldier fire leaves three sixteenths of
    // that, 5.625. With marksmanship 1, or with the officer in stance 1, the same shot must cost
    // nothing.
    const struct {
        float marksmanship;
        int32_t stance;
        float loss;
    } cases[] = {{0.0f, 2, 5.625f}, {1.0f, 2, 0.0f}, {0.0f, 1, 0.0f}};
    for (const auto& c : cases) {
        CSoldier& officer = target("ggg_officer.dfm");
        // The reduced losses are tied to this soldier type, so a model that yielded another type
        // would make the table meaningless. The assertion stops the test there.
        ASSERT_EQ(officer.soldierType, 7);
        officer.stance = c.stance;
        officer.hitPoints = 250.0f;
        CSoldier& shooter = soldier("soldier.dfm", CVector{32.0f, 0.0f, 20.0f});
        shooter.marksmanship = c.marksmanship;
        SDamageInfo hit = bullet(officer, S::kPartLArm);
        // The source is what makes this a soldier's shot. The hits in the part table above have
        // none and are not reduced.
        hit.source = &shooter;
        officer.takeDamage(hit);
        EXPECT_FLOAT_EQ(250.0f - officer.hitPoints, c.loss) << c.marksmanship << " " << c.stance;
    }
}

TEST_F(SoldierDamageTest, EachSerialCountsOnceAndTheInvulnerableTakeNothing) {
    CSoldier& s = target();
    SDamageInfo hit = bullet(s, S::kPartLArm);
    s.takeDamage(hit);
    EXPECT_FLOAT_EQ(s.hitPoints, 220.0f);
    EXPECT_EQ(s.recentlyHit, 1);
    EXPECT_GT(s.hurtTimer, 0.0f);
    SDamageInfo again = bullet(s, S::kPartLArm);
    // With the first hit's serial this counts as the same hit arriving a second time, although it
    // is a separate object.
    again.serial = hit.serial;
    // A value that cannot come from the hit is planted here, so the zero checked afterwards proves
    // that takeDamage writes the field even when it ignores the hit.
    again.dealtAmount = 99.0f;
    s.takeDamage(again);
    EXPECT_FLOAT_EQ(s.hitPoints, 220.0f);
    EXPECT_FLOAT_EQ(again.dealtAmount, 0.0f);

    // The gore cheat is switched on together with invulnerability, because under the cheat a
    // forearm hit takes the forearm off. Hit points and arm both staying shows that the flag stops
    // the whole hit and not just the loss.
    s.invulnerableFlag = 1;
    gGame->gratuitousDismemberment = 1;
    SDamageInfo shot = bullet(s, S::kPartLForeArm);
    s.takeDamage(shot);
    EXPECT_FLOAT_EQ(s.hitPoints, 220.0f);
    EXPECT_TRUE(s.hasPart(S::kPartLForeArm));
}

// ---------------------------------------------------------------------------------------------
// Dismemberment

TEST_F(SoldierDamageTest, TheGoreCheatSeversThePartStruckAndShowsItsStumps) {
    gGame->gratuitousDismemberment = 1;
    // Each row gives the slot struck, slots that must be gone and bones that must now show. A
    // forearm cut also takes the hand and the forearm's own bone, and bares the upper arm's bone.
    // The left arm hangs from torso 2 in the body tree, yet a cut at torso 3 takes the left
    // forearm too, so the tree alone does not explain what falls.
    const struct {
        int32_t slot;
        std::vector<int32_t> gone;
        std::vector<int32_t> stumps;
    } cases[] = {
        {S::kPartLForeArm, {S::kPartLForeArm, S::kPartLHand, S::kPartLForeArmBone}, {S::kPartLArmBone}},
        {S::kPartRShin, {S::kPartRShin, S::kPartRShinBone}, {S::kPartRThighBone}},
        {S::kPartHead2, {S::kPartHead2, S::kPartHead3, S::kPartHat}, {S::kPartHeadBone}},
        {S::kPartTorso3, {S::kPartTorso3, S::kPartLForeArm, S::kPartRForeArm, S::kPartHead1}, {}},
        {S::kPartTorso2, {S::kPartTorso2, S::kPartLForeArm, S::kPartRForeArm}, {}},
    };
    for (const auto& c : cases) {
        CSoldier& s = target();
        // The counter runs on across soldiers, so it is reset for each row. Otherwise the check
        // for at least one piece would pass on the pieces of the row before.
        gSpawnCount = 0;
        SDamageInfo hit = bullet(s, c.slot);
        hit.bloodFactor = 1.0f;
        s.takeDamage(hit);
        EXPECT_EQ(hit.severed, 1) << "slot " << c.slot;
        // The sever raises the blood factor of the hit itself from 1 to 7, so whoever holds the
        // hit afterwards sees the larger value.
        EXPECT_FLOAT_EQ(hit.bloodFactor, 7.0f) << "slot " << c.slot;
        EXPECT_GE(gSpawnCount, 1) << "slot " << c.slot;
        for (const int32_t gone : c.gone) {
            EXPECT_FALSE(s.hasPart(gone)) << "slot " << c.slot << " piece " << gone;
        }
        for (const int32_t stump : c.stumps) {
            EXPECT_TRUE(s.hasPart(stump)) << "slot " << c.slot << " stump " << stump;
        }
        EXPECT_FLOAT_EQ(s.sinceLastSever, 0.0f);
    }
}

TEST_F(SoldierDamageTest, AWaistCutTakesBothLegs) {
    gGame->gratuitousDismemberment = 1;
    CSoldier& s = target();
    // The shins are checked because they hang at the far end of the legs, below the thighs, so
    // their loss shows that the cut was carried all the way down. Each leg is thrown as one piece,
    // which makes two.
    SDamageInfo hit = bullet(s, S::kPartWaist);
    s.takeDamage(hit);
    EXPECT_FALSE(s.hasPart(S::kPartLShin));
    EXPECT_FALSE(s.hasPart(S::kPartRShin));
    EXPECT_EQ(gSpawnCount, 2);
    // The hit went in with a direction of zero along y, so an upward part above 10 can only have
    // been written by takeDamage.
    EXPECT_GT(hit.direction.y, 10.0f);
}

TEST_F(SoldierDamageTest, BloodAndTheGoreCheatDecideEverySever) {
    // With blood off and no cheat even a certain sever must not happen. The cheat alone is enough
    // with blood off, and blood alone is enough when the chance is 1.
    const struct {
        int32_t bloodFlag;
        int32_t gore;
        bool severs;
    } cases[] = {{0, 0, false}, {0, 1, true}, {1, 0, true}};
    for (const auto& c : cases) {
        gGame->bloodFlag = c.bloodFlag;
        gGame->gratuitousDismemberment = c.gore;
        CSoldier& s = target();
        SDamageInfo hit = bullet(s, S::kPartLArm);
        hit.severChance = 1.0f;
        s.takeDamage(hit);
        EXPECT_EQ(!s.hasPart(S::kPartLArm), c.severs) << c.bloodFlag << " " << c.gore;
    }
}

TEST_F(SoldierDamageTest, AnExplosionBlowsApartOnlyASoldierItKills) {
    // From 250 hit points an amount of 100 leaves him alive and whole, while 400 kills. The sever
    // chance is 1 in both rows, so only dying can account for the difference.
    const struct {
        float amount;
        bool apart;
    } cases[] = {{100.0f, false}, {400.0f, true}};
    for (const auto& c : cases) {
        CSoldier& s = target();
        SDamageInfo hit = bullet(s, -1, c.amount);
        hit.damageType = 111;
        hit.severChance = 1.0f;
        s.takeDamage(hit);
        EXPECT_EQ(s.blownApart != 0, c.apart) << c.amount;
        EXPECT_EQ(s.hasPart(S::kPartTorso2), !c.apart) << c.amount;
        EXPECT_EQ(hit.severed != 0, c.apart) << c.amount;
        EXPECT_EQ(gSpawnCount > 0, c.apart) << c.amount;
        gSpawnCount = 0;
    }
}

TEST_F(SoldierDamageTest, AGuardedBladeRingsOnTheHandsFromTheFrontOnly) {
    // The attacker stands at the same x in both rows. At z 20 she is in front of him and the blade
    // is turned aside; at z 0 she is behind him and the hand comes off.
    const struct {
        float attackerZ;
        bool cut;
    } cases[] = {{20.0f, false}, {0.0f, true}};
    for (const auto& c : cases) {
        CSoldier& s = target();
        s.motion.setMotion(36, 0.0f);
        s.heroGuard = 1;
        s.hitSoundTimer = 0.0f;
        TestWalker& heroine = prey(CVector{32.0f, 0.0f, c.attackerZ});
        // Cleared after both actors are made, so playedCount sees only the sounds of this one hit.
        sounds.played.clear();
        SDamageInfo hit = bullet(s, S::kPartLHand, 20.0f);
        hit.damageType = kDamageBlade;
        hit.severChance = 1.0f;
        hit.source = &heroine;
        s.takeDamage(hit);
        EXPECT_EQ(!s.hasPart(S::kPartLHand), c.cut) << c.attackerZ;
        EXPECT_EQ(playedCount("hit-metal"), c.cut ? 0 : 1) << c.attackerZ;
        EXPECT_EQ(hit.response, c.cut ? 0 : 5) << c.attackerZ;
        // cutFlag reads the other way round from its name: it is 1 when the blade was turned and 0
        // when the hand was cut off.
        EXPECT_EQ(hit.cutFlag, c.cut ? 0 : 1) << "a blade that cut no part touches";
    }
}

// ---------------------------------------------------------------------------------------------
// The stalker

TEST_F(SoldierDamageTest, TheStalkerStopsAtEachThresholdAndRaisesItsAmbushOnce) {
    gGame->gratuitousDismemberment = 1;
    // A blow of 500 costs him only 25, from 1100 to 1075. From 1010 a loss of 25 would reach 985
    // but stops at 1000 with stage 1, and from 805 it would reach 780 but stops at 800 with stage
    // 2.
    const struct {
        float hitPoints;
        float amount;
        float after;
        int32_t stage;
    } cases[] = {{1100.0f, 500.0f, 1075.0f, 0}, {1010.0f, 25.0f, 1000.0f, 1}, {805.0f, 25.0f, 800.0f, 2}};
    for (const auto& c : cases) {
        *gEventList = CEventList();
        CSoldier& s = target("stalker.dfm");
        ASSERT_EQ(s.soldierType, 9);
        s.hitPoints = c.hitPoints;
        SDamageInfo hit = bullet(s, S::kPartLForeArm, c.amount);
        s.takeDamage(hit);
        EXPECT_FLOAT_EQ(s.hitPoints, c.after) << c.hitPoints;
        EXPECT_EQ(hit.response, 5);
        EXPECT_TRUE(s.hasPart(S::kPartLForeArm)) << "a stalker loses no part";
        EXPECT_EQ(s.ambushStage, c.stage);
        // Events up to the reached stage must be present and the later ones absent. In the last
        // row a fresh stalker goes straight to stage 2, so a single hit has to raise both the
        // first and the second.
        for (int32_t k = 1; k <= 5; ++k) {
            const std::string event = "StalkerAmbush" + std::to_string(k);
            EXPECT_EQ(gEventList->findPersistentEvent(event.c_str()) >= 0, k <= c.stage) << event;
        }
        if (c.stage > 0) {
            EXPECT_EQ(s.desiredState, creaturerig::kSoldierDropItemState);
            EXPECT_GE(s.stalkerDropTimer, 10.0f);
            // An ordinary hit sets recentlyHit to 1, but reaching a stage leaves it at 0 while he
            // goes into the drop-item state.
            EXPECT_EQ(s.recentlyHit, 0);
        }
    }
    // A stage raised once is not raised again.
    CSoldier& s = target("stalker.dfm");
    s.hitPoints = 1010.0f;
    SDamageInfo first = bullet(s, S::kPartLArm, 25.0f);
    s.takeDamage(first);
    // The event is taken out by hand, so if the second hit raised the stage again it would
    // reappear and the last check would fail.
    gEventList->setPersistentEvent("StalkerAmbush1", false);
    SDamageInfo second = bullet(s, S::kPartLArm, 5.0f);
    s.takeDamage(second);
    // 1000 less 5 is 995: the arm hit counts in full, not halved as it is for the plain soldier.
    EXPECT_FLOAT_EQ(s.hitPoints, 995.0f);
    EXPECT_LT(gEventList->findPersistentEvent("StalkerAmbush1"), 0);
}

// ---------------------------------------------------------------------------------------------
// Death, fed-on states and bad input

TEST_F(SoldierDamageTest, ALethalHitStartsDyingOutsideTheFedOnStates) {
    // The hit of 60 takes 10 hit points below zero in all rows, but in states 313, 314 and 328 it
    // must not start a death. This exemption is wider than inClassMotionRange, which is false for
    // 313.
    const struct {
        int32_t state;
        bool dies;
    } cases[] = {{creaturerig::kSoldierReadyState, true}, {313, false}, {314, false}, {328, false}};
    for (const auto& c : cases) {
        CSoldier& s = target();
        s.motion.setMotion(c.state, 0.0f);
        s.hitPoints = 10.0f;
        SDamageInfo hit = bullet(s, S::kPartTorso2);
        s.takeDamage(hit);
        EXPECT_LE(s.hitPoints, 0.0f);
        // 229 to 258 are the states for which deathState gives 1, so the wish for one of them is
        // the start of dying.
        EXPECT_EQ(s.desiredState >= 229 && s.desiredState <= 258, c.dies) << c.state << " " << s.desiredState;
    }
}

TEST_F(SoldierDamageTest, MoraleIsNeverDividedByNoHitPoints) {
    for (const float amount : {0.0f, 10.0f}) {
        CSoldier& s = target();
        // In state 314 a lethal hit does not start a death, so the soldier can stand at zero hit
        // points and still be hit.
        s.motion.setMotion(314, 0.0f);
        s.hitPoints = 0.0f;
        // Dividing by the hit points here would give 0/0 for the first amount and 10/0 for the
        // second. Morale must come through as exactly 1 in both.
        s.morale = 1.0f;
        SDamageInfo hit = bullet(s, S::kPartTorso2, amount);
        s.takeDamage(hit);
        EXPECT_FLOAT_EQ(s.morale, 1.0f) << amount;
        EXPECT_TRUE(std::isfinite(s.hitPoints));
    }
    CSoldier& s = target();
    s.maxHitPoints = 0.0f;
    s.soldierType = 3;
    SDamageInfo hit = bullet(s, S::kPartLArm);
    s.takeDamage(hit);
    EXPECT_TRUE(std::isfinite(s.hitPoints));
    EXPECT_TRUE(std::isfinite(s.morale));
}

// Throws 300 hits at a few soldiers and checks rules that hold for any input: numbers stay finite,
// hit points never rise, no piece is thrown without a part vanishing, and a repeated hit does
// nothing.
TEST_F(SoldierDamageTest, RandomHitsNeverHealCountOnceAndSeverOnlyShownParts) {
    gGame->gratuitousDismemberment = 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float amounts[] = {nan, -40.0f, 1.0e30f, inf, 5.0f, 60.0f};
    const int32_t types[] = {101, 103, 110, 111, 114, 115, 116, 117, -7, 9999};
    const int32_t kinds[] = {0, 5, 10, 11, 12, 13, 14, 16, -1, 77};
    // A fixed seed makes the run repeatable, so the index printed by a failed check leads back to
    // the same hit.
    seedRandom(5);
    CSoldier* s = nullptr;
    for (int32_t i = 0; i < 300; ++i) {
        // One soldier takes twenty hits before the next is made, with plain soldiers and stalkers
        // taking turns. Later hits thus also land on bodies already torn or dead.
        if (i % 20 == 0) {
            s = &target(i % 40 == 0 ? "soldier.dfm" : "stalker.dfm");
        }
        const int32_t partCount = s->motion.getModelPtr()->partCount;
        std::vector<bool> before(partCount);
        for (int32_t p = 0; p < partCount; ++p) {
            before[p] = s->motion.getPartStatus(p);
        }
        SDamageInfo hit;
        hit.damageType = types[randomInt(0, 9)];
        hit.damageCode = kinds[randomInt(0, 9)];
        hit.amount = amounts[randomInt(0, 5)];
        // The range runs from -1, for no part, to a little past the last part, so takeDamage has
        // to cope with indexes the model does not have.
        hit.hitPart = randomInt(-1, partCount + 3);
        hit.severChance = randomChance(0.5f) ? nan : randomFloat(0.0f, 1.0f);
        hit.direction = randomChance(0.2f) ? CVector{nan, inf, 0.0f} : CVector{0.0f, 1.0f, 1.0f};
        const float hitPoints = s->hitPoints;
        gSpawnCount = 0;
        s->takeDamage(hit);
        ASSERT_TRUE(std::isfinite(s->hitPoints)) << i;
        ASSERT_TRUE(std::isfinite(s->morale)) << i;
        EXPECT_LE(s->hitPoints, hitPoints) << i;
        int32_t newlyHidden = 0;
        for (int32_t p = 0; p < partCount; ++p) {
            // Counts parts that were shown before the hit and are hidden now. Stumps that appear
            // do not count.
            newlyHidden += before[p] && !s->motion.getPartStatus(p) ? 1 : 0;
        }
        // One piece can carry several parts, so there may be fewer pieces than hidden parts but
        // never more.
        EXPECT_LE(gSpawnCount, newlyHidden) << i;
        const float after = s->hitPoints;
        // The copy is made after the first call and keeps the serial, so it must be ignored
        // whatever odd values it carries.
        SDamageInfo repeat = hit;
        s->takeDamage(repeat);
        EXPECT_FLOAT_EQ(s->hitPoints, after) << i;
        EXPECT_FLOAT_EQ(repeat.dealtAmount, 0.0f) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Hit test, aim points, death state

TEST_F(SoldierDamageTest, HelmetsJetpacksAndHardKitAnswerAsMetal) {
    // The segment flag matters only for some gear: binoculars are metal with it and not without,
    // while helmet and jetpack are metal even without it. Officer's hat, badge and arm stay soft
    // with the flag set.
    const struct {
        const char* model;
        int32_t slot;
        const char* part;
        bool segment;
        bool metal;
    } cases[] = {
        {"soldier.dfm", S::kPartHat, "helmet", false, true},       {"ss_officer.dfm", S::kPartHat, "officerhat", true, false},
        {"ggg_jetpack.dfm", S::kPartJetpack, "jetpack", false, true}, {"soldier.dfm", S::kPartBinoculars1, "binoculars1", true, true},
        {"soldier.dfm", S::kPartBinoculars1, "binoculars1", false, false}, {"soldier.dfm", S::kPartLArm, "larm", true, false},
        {"ss_officer.dfm", S::kPartBadge, "badge", true, false},
    };
    for (const auto& c : cases) {
        CSoldier& s = target(c.model);
        // The named part is put in the slot by hand, so a row does not depend on what the dress
        // happened to choose.
        fillSlot(s, c.slot, c.part);
        ASSERT_GE(s.soldierParts[c.slot], 0) << c.model << " " << c.part;
        EXPECT_EQ(s.isMetalPart(s.soldierParts[c.slot], c.segment), c.metal) << c.model << " " << c.part;
    }
    CSoldier& s = target();
    // Indexes outside the model must simply answer no, since a hit on no part carries -1.
    EXPECT_FALSE(s.isMetalPart(-1, true));
    EXPECT_FALSE(s.isMetalPart(9999, true));
    CCollisionInfo miss;
    miss.purpose = kPurposeDamage;
    // The segment drops straight down 40 units to his side, so it misses him, and a miss must not
    // leave metal as the ground type.
    miss.setSegment(s.position + CVector{40.0f, 20.0f, 0.0f}, s.position + CVector{40.0f, -1.0f, 0.0f});
    EXPECT_FALSE(s.hitTest(miss));
    EXPECT_NE(miss.hitGroundType, GROUND_METAL);
}

TEST_F(SoldierDamageTest, AimPointsFollowTheShownPartsAndTheControlledHead) {
    CSoldier& s = target();
    CVector points[20];
    // A whole body gives 14 points. The last is the head bone and the first lies at the height of
    // the right calf.
    EXPECT_EQ(s.getTargetPoints(points), 14);
    // In his own frame, as every reader takes aim points: back in the world they are the bones.
    const CVector head = s.getBoneWorldPos(s.soldierBones[S::kBoneHead]);
    CVector world;
    s.localToWorld(world, points[13]);
    EXPECT_NEAR(world.x, head.x, 1e-4f);
    EXPECT_NEAR(world.y, head.y, 1e-4f);
    EXPECT_NEAR(world.z, head.z, 1e-4f);
    s.localToWorld(world, points[0]);
    EXPECT_NEAR(world.y, s.getBoneWorldPos(s.soldierBones[S::kBoneRCalf]).y, 1e-4f);
    for (const int32_t slot : {S::kPartHead1, S::kPartHead2, S::kPartHead3, S::kPartLShin}) {
        s.motion.setPartStatus(s.soldierParts[slot], 0);
    }
    // Hiding three head parts and one shin takes four points away, 14 to 10.
    EXPECT_EQ(s.getTargetPoints(points), 10);
    TestWalker& rider = prey(CVector{0.0f, 0.0f, 0.0f});
    s.whoIsControllingMe = &rider;
    // Under control the three head points come back although the head is still hidden, 10 to 13.
    // The shin's point stays away.
    EXPECT_EQ(s.getTargetPoints(points), 13);
    // The soldier holds a bare pointer to the rider, so it is cleared before TearDown empties the
    // actors.
    s.whoIsControllingMe = nullptr;
}

TEST_F(SoldierDamageTest, TheDeathStateAndTheFedOnRangeFollowTheMotionState) {
    // The rows sit on both sides of each border: 229 to 258 give 1, 259 to 284 give 2, anything
    // else listed gives 0, and the fed-on range is 314 to 320 with both ends included.
    const struct {
        int32_t state;
        int32_t death;
        bool fedOn;
    } cases[] = {{228, 0, false}, {229, 1, false}, {258, 1, false}, {259, 2, false}, {284, 2, false},
                 {285, 0, false}, {313, 0, false}, {314, 0, true},  {320, 0, true},  {321, 0, false}};
    CSoldier& s = target();
    for (const auto& c : cases) {
        s.motion.setMotion(c.state, 0.0f);
        EXPECT_EQ(s.deathState(), c.death) << c.state;
        EXPECT_EQ(s.inClassMotionRange(), c.fedOn) << c.state;
    }
    // State 1 is in neither death range, so the 2 that follows comes from createStatus alone.
    s.motion.setMotion(1, 0.0f);
    s.createStatus = 0;
    EXPECT_EQ(s.deathState(), 2);
    s.createStatus = CREATE_LIVE;
}

}  // namespace
