// Guns: the type table and its fallbacks, muzzle offsets and mode shares, firing by ammunition
// type with its hit records, rumble, flash and shell, dry and thrown fire, the zoom bonus, reload,
// the sound throttle, the handle rings and the repeating shot sound, and guns read from missions.
#include "tests/core/characters/GunFixture.h"
#include "MathsExpect.h"
#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "support/CInStreamMemory.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>

using gunfixture::GunFixture;
using gunfixture::kBoxMax;
using gunfixture::kBoxMin;
using gunfixture::rumbles;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A soldier-like carrier: any character that is not the player's heroine.
class Shooter : public CCharacter {};

int32_t countPlayed(const std::vector<std::string>& played, const std::string& name) {
    return static_cast<int32_t>(std::count(played.begin(), played.end(), name));
}

// The clamp keeps the cosine inside acos's domain: rounding can put parallel vectors just above 1,
// and the NaN that follows would fail every comparison made with it. Neither vector may have zero
// length, as the lengths are divided by.
float angleBetween(const CVector& a, const CVector& b) {
    const float c = dot(a, b) / (a.length() * b.length());
    return std::acos(std::min(1.0f, std::max(-1.0f, c)));
}

// Rows of the type table as the written rules give them; range 1000 from start-up.
struct SStatsRow {
    int32_t type;
    const char* model;
    int32_t gunClass;
    int32_t ammoType;  // -99: the set-up leaves it alone
    int32_t carryKind;
    float minDamage, maxDamage;
    // What refillClip leaves in the gun, not what set-up leaves: a new gun of type 8 still holds
    // 30 after set-up and drops to 7 on the refill.
    int32_t clip;
    // The range is compared with forwardLength, which is a separate value from effectiveRange. The
    // two can differ widely, as in type 0 with 1000 and 60, or lie either way round, as in type 10
    // with 30 and 40.
    float fireRate, range, effectiveRange;
};
const SStatsRow kStatsRows[] = {
    {0, "GREASEGUN.SMF", 4, 12, 1, 20, 60, 30, 4, 1000, 60},
    {5, "G43.SMF", 3, 16, 3, 180, 220, 10, 0.5f, 1000, 200},
    {7, "FORGOT_GUN.SMF", 1, -99, 4, 17, 25, 300, 5, 1000, 200},
    {8, "G43.SMF", 2, 14, 3, 20, 60, 7, 1, 40, 30},
    {10, "G43.SMF", 0, 5, 3, 100, 150, 1000, 50, 30, 40},
    {15, "TATERMASHER.SMF", 0, -1, 2, 100, 200, 1, 5, 1000, 200},
    {24, "BROWNING.SMF", 3, 14, 3, 20, 60, 5, 0.5f, 40, 30},
    {30, "MG08.SMF", 4, 11, 3, 50, 90, 50, 15, 1000, 160},
    {33, "OFFICERHEAD.SMF", 1, 14, 1, 20, 60, 8, 1, 40, 30},
    {34, "M1918BAR.SMF", 4, 11, 3, 40, 80, 40, 13, 1000, 200},
    // Outside the table: type 2's stats, its carry kind, the fallback model and class.
    {-1, "G43.SMF", 1, -99, 1, 30, 70, 8, 1.5f, 1000, 80},
    {35, "G43.SMF", 1, -99, 1, 30, 70, 8, 1.5f, 1000, 80},
    {1000000, "G43.SMF", 1, -99, 1, 30, 70, 8, 1.5f, 1000, 80},
};

TEST_F(GunFixture, SetUpTakesTheTypesModelStatsAndShotSound) {
    for (const SStatsRow& row : kStatsRows) {
        SCOPED_TRACE(row.type);
        CGun gun;
        // 77 is a marker that no row expects, so a set-up that leaves the ammunition type alone
        // can be told from one that writes it.
        gun.ammoType = 77;
        // The list is emptied for each row because the check below wants exactly one cached sound
        // per set-up.
        sounds.cached.clear();
        setUpGun(gun, row.type);
        EXPECT_STREQ(gun.model.modelName, row.model);
        EXPECT_EQ(gun.gunType, row.type) << "the stored type stays";
        EXPECT_EQ(gun.gunClass, row.gunClass);
        EXPECT_EQ(gun.ammoType, row.ammoType == -99 ? 77 : row.ammoType);
        EXPECT_EQ(gun.carryKind, row.carryKind);
        EXPECT_EQ(gun.minDamage, row.minDamage);
        EXPECT_EQ(gun.maxDamage, row.maxDamage);
        EXPECT_EQ(gun.fireRate, row.fireRate);
        EXPECT_EQ(gun.forwardLength, row.range);
        EXPECT_EQ(gun.effectiveRange, row.effectiveRange);
        EXPECT_EQ(gun.ammoCount, 30) << "outside editing the cartridges stay";
        gun.refillClip();
        EXPECT_EQ(gun.ammoCount, row.clip);
        ASSERT_EQ(sounds.cached.size(), 1u);
        // The expected name is built from the gun's own stem, so this checks only that set-up
        // caches the file the stem leads to. The stems themselves are pinned in
        // NamesStemsAndGroups.
        EXPECT_EQ(sounds.cached[0], std::string(gun.getSoundStem()) + "-single.wav");
    }
}

TEST_F(GunFixture, StartUpGivesTheFullRangeToAllButSixTypes) {
    for (int32_t type = 0; type < kGunTypeCount; ++type) {
        // Type 10 gets 30, types 8, 9, 24, 25 and 33 get 40, and the rest get 1000. A new
        // short-range type has to be added to this condition as well as to the stats.
        const float expected = type == 10 ? 30.0f : (type == 8 || type == 9 || type == 24 || type == 25 || type == 33) ? 40.0f : 1000.0f;
        EXPECT_EQ(gunStats(type).range, expected) << type;
    }
}

TEST_F(GunFixture, AFreshGunHoldsThirtyCartridgesAndEditingRefillsAtSetUp) {
    CGun fresh;
    EXPECT_EQ(fresh.ammoCount, 30);
    EXPECT_EQ(fresh.gunType, 0);
    CGun edited;
    // Starting from 1 makes the refill visible: the 2 expected at the end is neither this value
    // nor the 30 of a fresh gun.
    edited.ammoCount = 1;
    // Edit mode has to be on before the set-up call, since it is set-up that decides whether to
    // refill.
    gMission.editMode = 1;
    setUpGun(edited, 9);
    EXPECT_EQ(edited.ammoCount, 2);
}

TEST_F(GunFixture, ACustomGunKeepsItsModelAndValuesAndCachesOnlyItsShotSound) {
    // The model is written as .smb while the gun names it .smf, and the name must still read .smf
    // after set-up.
    folder.write("models/custom.smb", modelwriter::smbBinary(gunfixture::boxModel()));
    CGun gun;
    // The flag and the values below must be in place before set-up, which would otherwise
    // overwrite them with the stats of the type.
    gun.isCustomGun = 1;
    gun.model.setName("custom.smf");
    gun.minDamage = 7.0f;
    gun.maxDamage = 9.0f;
    gun.fireRate = 3.0f;
    gun.ammoType = 13;
    gun.carryKind = 1;
    sounds.cached.clear();
    // The type still matters for a custom gun: 12 selects the MG32 shot sound, although none of
    // that type's stats are taken. The matcher also fails if a second sound is cached.
    setUpGun(gun, 12);
    EXPECT_STREQ(gun.model.modelName, "custom.smf");
    EXPECT_EQ(gun.minDamage, 7.0f);
    EXPECT_EQ(gun.maxDamage, 9.0f);
    EXPECT_EQ(gun.fireRate, 3.0f);
    EXPECT_EQ(gun.ammoType, 13);
    EXPECT_THAT(sounds.cached, ElementsAre("MG32-single.wav"));
}

TEST_F(GunFixture, NamesStemsAndGroups) {
    const struct {
        int32_t type;
        const char* name;
        const char* stem;
    } rows[] = {{0, "Greaser SMG", "Waxgun-Sub"}, {7, "Gun", "luger"},          {8, "PumpShotgun", "45"},
                {10, "FlameThrower", "45"},       {15, "Grenade", "45"},        {21, "Dynamite", "45"},
                {28, "SMP34 Artil SMG", "SMP-Sub"}, {34, "M1918 GAR", "gar"},   {-2, "Gun", "45"},
                {35, "Gun", "45"}};
    for (const auto& row : rows) {
        CGun gun;
        // The type is assigned without a set-up, so the name and the stem must come from gunType
        // alone. Types -2 and 35 take the fallbacks "Gun" and "45", which some types inside the
        // table also use.
        gun.gunType = row.type;
        EXPECT_STREQ(gun.getDisplayName(), row.name) << row.type;
        EXPECT_STREQ(gun.getSoundStem(), row.stem) << row.type;
    }
    std::vector<int32_t> small, rifles, explosive, automatic;
    // The scan runs three types past each end of the table, so a group test that accepts an
    // outside type shows up as an extra element. Types are visited in rising order, which is the
    // order the lists below must have.
    for (int32_t type = -3; type < kGunTypeCount + 3; ++type) {
        // The tests are independent because groups overlap: types 0 and 3 are both small arms and
        // automatic, types 27 and 28 both rifles and automatic. An else-if chain would lose the
        // second membership.
        if (CGun::isSmallArmType(type)) small.push_back(type);
        if (CGun::isRifleType(type)) rifles.push_back(type);
        if (CGun::isExplosiveType(type)) explosive.push_back(type);
        if (CGun::isAutomaticSoundType(type)) automatic.push_back(type);
    }
    EXPECT_THAT(small, ElementsAre(0, 1, 2, 3, 14, 16, 19, 22, 26));
    EXPECT_THAT(rifles, ElementsAre(13, 18, 23, 27, 28));
    EXPECT_THAT(explosive, ElementsAre(11, 15, 21, 31, 32));
    EXPECT_THAT(automatic, ElementsAre(0, 3, 4, 6, 12, 27, 28, 30));
}

TEST_F(GunFixture, CarryTypeByCarryKind) {
    // Pairs of carry kind and expected carry type. The four valid kinds give single bits, but not
    // in order: kind 0 gives 2 and kind 1 gives 1, so the result can't be computed as a shift by
    // the kind. Kinds below 0 or above 3 give 0.
    const int32_t expected[][2] = {{0, 2}, {1, 1}, {2, 8}, {3, 4}, {4, 0}, {-1, 0}, {5, 0}};
    for (const auto& row : expected) {
        CGun gun;
        gun.carryKind = row[0];
        EXPECT_EQ(gun.getCarryType(), row[1]) << row[0];
    }
}

TEST_F(GunFixture, MuzzleOffsetsSharesAndTheRearOfTheBox) {
    // Centre of the box in x and y, at its largest z. Types 8, 10, 15 and 21 are expected to have
    // their muzzle here, worked out from the model's box.
    const CVector boxFront{(kBoxMin[0] + kBoxMax[0]) / 2, (kBoxMin[1] + kBoxMax[1]) / 2, kBoxMax[2]};
    const struct {
        int32_t type;
        CVector muzzle;
        // Percentages for modes 0 to 3. Each row adds up to 100, which a changed entry should
        // keep.
        int32_t shares[4];
    } rows[] = {
        {0, {0.0f, 0.24f, 1.29f}, {50, 50, 0, 0}},   {6, {0.12f, -0.09f, 3.01f}, {0, 0, 0, 100}},
        {8, boxFront, {0, 0, 0, 100}},               {9, {-0.05f, 0.24f, 1.63f}, {0, 0, 0, 100}},
        {10, boxFront, {0, 0, 0, 100}},              {15, boxFront, {0, 0, 100, 0}},
        {21, boxFront, {0, 0, 100, 0}},              {33, {-0.01f, 0.24f, 0.03f}, {85, 15, 0, 0}},
        {4, {0.0f, 0.3f, 1.95f}, {99, 1, 0, 0}},
        // Outside the table: type 2's entries.
        {-7, {0.0f, 0.15f, 0.5f}, {30, 70, 0, 0}},   {35, {0.0f, 0.15f, 0.5f}, {30, 70, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        CGun gun;
        setUpGun(gun, row.type);
        CVector out;
        EXPECT_TRUE(vectorNear(gun.getMuzzleOffset(out), row.muzzle, 1e-6f));
        // The shot starts 2 units behind the muzzle along the gun's z axis. For type 6 the muzzle
        // is at z 3.01 and the shot origin at 1.01; for type 0 it goes from 1.29 to -0.71, behind
        // the gun's own origin.
        EXPECT_TRUE(vectorNear(gun.getShotOrigin(out), row.muzzle - CVector{0.0f, 0.0f, 2.0f}, 1e-6f));
        // The rear point lies on the gun's axis with x and y at 0, unlike the box front, which
        // uses the centre of the box.
        EXPECT_TRUE(vectorNear(gun.getRearOffset(out), (CVector{0.0f, 0.0f, kBoxMin[2]}), 1e-6f));
        for (int32_t mode = 0; mode < 4; ++mode) {
            EXPECT_EQ(gun.getWeaponModeShare(mode), row.shares[mode]) << mode;
        }
        // A mode outside 0 to 3 has a share of 0 for every type tried, including the two outside
        // the table.
        EXPECT_EQ(gun.getWeaponModeShare(-1), 0);
        EXPECT_EQ(gun.getWeaponModeShare(4), 0);
    }
}

TEST_F(GunFixture, RollDamageIsHalfARollAndNothingForAmmunitionSix) {
    CGun gun;
    gun.minDamage = 40.0f;
    gun.maxDamage = 60.0f;
    // The roll is random, so twenty samples are held to the limits: 40 to 60 halved is 20 to 30.
    for (int32_t i = 0; i < 20; ++i) {
        const float roll = gun.rollDamage();
        EXPECT_GE(roll, 20.0f);
        EXPECT_LE(roll, 30.0f);
    }
    // The damage limits are still 40 and 60 here, so the zero comes from the ammunition type
    // alone.
    gun.ammoType = 6;
    EXPECT_EQ(gun.rollDamage(), 0.0f);
}

// What one shot of each ammunition type launches, for a soldier and for the heroine.
TEST_F(GunFixture, EachAmmunitionTypeLaunchesItsShot) {
    const struct {
        const char* what;
        int32_t type;
        bool heroine;
        int32_t bullets;
        int32_t grenades;
        float severChance;  // of the shot (pellets 0.45)
        uint8_t explosive;
        // The expected rumble type. Only rows fired by the heroine have one, and the grenade
        // launcher gives none even for her.
        int32_t rumble;  // -1 none
    } rows[] = {
        {"shotgun, soldier", 8, false, 5, 0, 0.45f, 0, -1},
        {"shotgun, heroine", 8, true, 15, 0, 0.45f, 0, 9},
        {"type 24, soldier", 24, false, 10, 0, 0.45f, 0, -1},
        {"type 24, heroine", 24, true, 10, 0, 0.45f, 0, 9},
        {"grenade launcher", 31, true, 0, 1, 0.05f, 1, -1},
        {"heavy rifle", 5, true, 1, 0, 1.0f, 0, 9},
        {"rocket", 11, true, 1, 0, 1.0f, 1, 7},
        {"pistol, heroine", 2, true, 1, 0, 0.05f, 0, 8},
        {"pistol, soldier", 2, false, 1, 0, 0.05f, 0, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Sounds are limited per type and presented frame, so each row starts on a frame of its
        // own.
        nextFrame();
        projectiles.bullets.clear();
        projectiles.grenades.clear();
        rumbles().clear();
        Shooter carrier;
        CGun gun;
        setUpGun(gun, row.type);
        gun.onPickedUp(&carrier);
        // Being in gHeroes[0] is all that makes the carrier the heroine. The same type 8 then
        // fires 15 pellets instead of 5 and adds a rumble.
        gHeroes[0] = row.heroine ? &carrier : nullptr;
        ASSERT_TRUE(gun.fire());
        gHeroes[0] = nullptr;
        // The gun has not been turned, so the offsets are added without a rotation. The lambda
        // gives the out parameter a local to write to and returns the muzzle offset by value.
        const CVector origin = gun.position + CVector{0.0f, 0.0f, -2.0f} + [&] {
            CVector m;
            return gun.getMuzzleOffset(m);
        }();
        ASSERT_EQ(static_cast<int32_t>(projectiles.bullets.size()), row.bullets);
        ASSERT_EQ(static_cast<int32_t>(projectiles.grenades.size()), row.grenades);
        std::vector<uint32_t> serials;
        // Spread in radians: 15 degrees for pellets, none for types 5 and 11, 1 degree for other
        // single bullets.
        const float spread = row.bullets > 1 ? 0.2617994f : (row.type == 5 || row.type == 11) ? 0.0f : 0.017453292f;
        for (const gunfixture::SBullet& b : projectiles.bullets) {
            EXPECT_TRUE(vectorNear(b.start, origin, 1e-5f));
            // The factor 1.5 leaves room above the nominal spread: pellets may stray 22.5 degrees
            // and a pistol bullet 1.5. For types 5 and 11 only the small tolerance remains.
            EXPECT_LE(angleBetween(b.direction, {0.0f, 0.0f, 1.0f}), spread * 1.5f + 1e-4f);
            EXPECT_EQ(b.hit.severChance, row.severChance);
            EXPECT_EQ(b.hit.damageType, kDamageBullet);
            EXPECT_EQ(b.hit.subtype, gun.ammoType);
            EXPECT_EQ(b.hit.source, &gun);
            EXPECT_EQ(b.hit.owner, &carrier);
            EXPECT_EQ(b.hit.bloodFactor, 0.4f);
            EXPECT_EQ(b.hit.explosive, row.explosive);
            // The hit record carries the gun's forward direction at length 20, the same for each
            // pellet, and not the scattered direction in which the bullet flies.
            EXPECT_TRUE(vectorNear(b.hit.direction, (CVector{0.0f, 0.0f, 20.0f}), 1e-4f));
            // Damage is half a roll, as in rollDamage: type 5 with 180 to 220 must land between 90
            // and 110.
            EXPECT_GE(b.hit.amount, gun.minDamage / 2);
            EXPECT_LE(b.hit.amount, gun.maxDamage / 2);
            serials.push_back(b.hit.serial);
        }
        // std::unique drops only neighbouring duplicates, so the serials are sorted first. If it
        // returns the end, nothing was dropped and all serials differ.
        std::sort(serials.begin(), serials.end());
        EXPECT_EQ(std::unique(serials.begin(), serials.end()), serials.end()) << "each pellet has its own serial";
        for (const gunfixture::SGrenade& g : projectiles.grenades) {
            EXPECT_TRUE(vectorNear(g.start, origin, 1e-5f));
            // A grenade leaves straight along the gun at speed 50, with no spread.
            EXPECT_TRUE(vectorNear(g.launch, (CVector{0.0f, 0.0f, 50.0f}), 1e-4f));
            EXPECT_EQ(g.fuse, 3.0f);
            EXPECT_EQ(g.kind, 0);
            EXPECT_EQ(g.hit.explosive, 1);
            EXPECT_EQ(g.hit.severChance, row.severChance);
        }
        if (row.rumble < 0) {
            EXPECT_TRUE(rumbles().empty());
        } else {
            ASSERT_EQ(rumbles().size(), 1u);
            EXPECT_EQ(rumbles()[0].type, row.rumble);
            // Rumble type 8 passes on the damage of the bullet just fired; types 7 and 9 pass 0.
            EXPECT_EQ(rumbles()[0].parameter, row.rumble == 8 ? projectiles.bullets[0].hit.amount : 0.0f);
        }
        // One shot costs one cartridge however many pellets it launches: 30 becomes 29 even for
        // the heroine's 15.
        EXPECT_EQ(gun.ammoCount, 29);
    }
}

TEST_F(GunFixture, AShotUsesACartridgeSetsTheRefireDelayFlashesAndEjectsAShell) {
    CGun gun;
    setUpGun(gun, 1);
    // The gun is turned so that an offset added without rotation would miss the expected
    // positions. applyOrientation has to follow, since the checks below read gun.rotation and not
    // the angles.
    gun.angles = {0.0f, 1.0f, 0.0f};
    gun.applyOrientation();
    ASSERT_TRUE(gun.fire());
    EXPECT_EQ(gun.ammoCount, 29);
    EXPECT_EQ(gun.refireTimer, 0.5f);
    EXPECT_EQ(gun.triggerHeld, 1);
    EXPECT_EQ(gun.shotFired, 1);
    ASSERT_EQ(projectiles.flashes.size(), 1u);
    CVector muzzle;
    // The flash sits at the muzzle itself, rotated with the gun, and not at the shot origin 2
    // units behind it.
    gun.rotation.transform(muzzle, CVector{0.0f, 0.2f, 0.83f});
    EXPECT_TRUE(vectorNear(projectiles.flashes[0].position, gun.position + muzzle, 1e-5f));
    EXPECT_EQ(projectiles.flashes[0].owner, &gun);
    ASSERT_EQ(projectiles.shells.size(), 1u);
    const gunfixture::SShell& shell = projectiles.shells[0];
    EXPECT_TRUE(vectorNear(shell.position, gun.position, 1e-6f));
    EXPECT_TRUE(vectorNear(shell.angles, gun.angles, 1e-6f));
    EXPECT_EQ(shell.model, getKeyFramedModel("bullet.smf"));
    // Two rotations keep the length of (3, 3, -4); the turns stay within 22.5 degrees.
    EXPECT_NEAR(shell.launch.length(), std::sqrt(34.0f), 1e-4f);
    // The launch direction before its random turns. Each of the two turns adds at most 22.5
    // degrees, so the shell may leave up to 45 degrees away from this.
    CVector unturned;
    gun.rotation.transform(unturned, CVector{3.0f, 3.0f, -4.0f});
    EXPECT_LE(angleBetween(shell.launch, unturned), 2 * 0.3926991f + 1e-4f);
    // Not ready: nothing happens.
    EXPECT_FALSE(gun.fire());
    EXPECT_EQ(gun.ammoCount, 29);
    EXPECT_EQ(projectiles.flashes.size(), 1u);
    // Processing for exactly the length of the delay is enough to make the gun ready again.
    gun.process(0.5f);
    EXPECT_TRUE(gun.fire());
}

TEST_F(GunFixture, TheRocketLauncherEjectsNoShell) {
    CGun gun;
    setUpGun(gun, 11);
    ASSERT_TRUE(gun.fire());
    EXPECT_TRUE(projectiles.shells.empty());
    // The bullet proves that the shot went out, so the missing shell is not just the result of a
    // shot that never happened.
    EXPECT_EQ(projectiles.bullets.size(), 1u);
}

TEST_F(GunFixture, AnEmptyGunClicksAndWaits) {
    for (const int32_t cartridges : {0, -3}) {
        SCOPED_TRACE(cartridges);
        // Both passes use the same type, so the new frame keeps the sound of the first from
        // counting against the second.
        nextFrame();
        sounds.played.clear();
        CGun gun;
        setUpGun(gun, 0);
        gun.ammoCount = cartridges;
        EXPECT_FALSE(gun.fire());
        EXPECT_EQ(gun.ammoCount, cartridges) << "an empty gun's count is left alone";
        // The click does not use the gun's own stem, which is "Waxgun-Sub" for type 0.
        EXPECT_THAT(sounds.played, ElementsAre("45-dry-!.wav"));
        // Although fire returns false, it sets a delay, so holding the trigger on an empty gun
        // does not click on each frame.
        EXPECT_FLOAT_EQ(gun.refireTimer, 0.666f);
        EXPECT_EQ(gun.shotFired, 0);
        EXPECT_EQ(gun.triggerHeld, 0);
        EXPECT_TRUE(projectiles.bullets.empty());
        EXPECT_TRUE(projectiles.flashes.empty());
        EXPECT_TRUE(projectiles.shells.empty());
    }
}

TEST_F(GunFixture, AThrownWeaponIsSpentAndDormantWithoutAProjectile) {
    for (const int32_t type : {15, 21}) {
        SCOPED_TRACE(type);
        CGun gun;
        setUpGun(gun, type);
        // A running delay stops an ordinary gun from firing. The success below shows that a thrown
        // weapon ignores it.
        gun.refireTimer = 1.0f;
        sounds.played.clear();
        EXPECT_TRUE(gun.fire());
        // The whole count goes, from 30 to 0, and not a single cartridge.
        EXPECT_EQ(gun.ammoCount, 0);
        EXPECT_EQ(gun.createStatus, CREATE_DORMANT);
        EXPECT_TRUE(projectiles.bullets.empty());
        EXPECT_TRUE(projectiles.grenades.empty());
        EXPECT_TRUE(projectiles.flashes.empty());
        EXPECT_TRUE(sounds.played.empty());
    }
}

TEST_F(GunFixture, ZoomMakesAShotHarderAndLikelierToSever) {
    for (const int32_t viewMode : {0, 2}) {
        for (const int32_t type : {2, 8}) {
            SCOPED_TRACE(viewMode * 100 + type);
            nextFrame();
            projectiles.bullets.clear();
            Shooter carrier;
            carrier.controls.viewModeRequest = viewMode;
            CGun gun;
            setUpGun(gun, type);
            // Equal limits take the chance out of the roll, which is then always 40 halved, or 20.
            // They are set after the set-up, which writes the type's own limits.
            gun.minDamage = gun.maxDamage = 40.0f;
            gun.onPickedUp(&carrier);
            ASSERT_TRUE(gun.fire());
            ASSERT_FALSE(projectiles.bullets.empty());
            const SDamageInfo& hit = projectiles.bullets[0].hit;
            // Zoom multiplies the damage by 1.5, for pellets as well: 20 becomes 30.
            EXPECT_EQ(hit.amount, viewMode == 2 ? 30.0f : 20.0f);
            // Only the single bullet gains from zoom here, from 0.05 to 0.75. Pellets keep 0.45 in
            // both views.
            EXPECT_EQ(hit.severChance, type == 8 ? 0.45f : viewMode == 2 ? 0.75f : 0.05f);
        }
    }
}

TEST_F(GunFixture, AFireRateOfZeroOrLessPutsNoDelayBetweenShots) {
    // 1e-39 is above zero but too small to invert: 1 divided by it exceeds the largest float,
    // about 3.4e38, and becomes infinite. Such a rate has to count as zero, or the gun would never
    // be ready again.
    for (const float rate : {0.0f, -2.0f, 1e-39f}) {
        SCOPED_TRACE(rate);
        CGun gun;
        // Only a custom gun keeps the fire rate given to it; otherwise set-up would put the rate
        // of type 2 in its place.
        gun.isCustomGun = 1;
        gun.fireRate = rate;
        gun.model.setName("G43.SMF");
        setUpGun(gun, 2);
        EXPECT_TRUE(gun.fire());
        EXPECT_EQ(gun.refireTimer, 0.0f);
        EXPECT_TRUE(gun.fire());
    }
}

TEST_F(GunFixture, ReloadPlaysTheLoadSoundAndRefills) {
    CGun gun;
    setUpGun(gun, 14);
    gun.ammoCount = 1;
    // This call is the reload: it fills the clip of type 14 from 1 to 6 and starts the load sound,
    // whose handle the gun keeps.
    gun.applyWeaponType();
    EXPECT_EQ(gun.ammoCount, 6);
    EXPECT_THAT(sounds.played, ElementsAre("cole44-load.wav"));
    EXPECT_EQ(gun.loadSoundHandle, sounds.lastHandle);
    // Still playing: no second load sound, though the clip refills.
    sounds.playingHandle = gun.loadSoundHandle;
    nextFrame();
    gun.ammoCount = 0;
    gun.applyWeaponType();
    EXPECT_EQ(gun.ammoCount, 6);
    EXPECT_EQ(sounds.played.size(), 1u);
    // In a cinematic nothing plays.
    sounds.playingHandle = -1;
    nextFrame();
    gGame->letterboxMode = 1;
    // A pick-up normally plays the load sound. With nothing playing and a new frame begun,
    // letterboxMode is the only thing left to keep it quiet.
    gun.onPickedUp(nullptr);
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(GunFixture, OneSoundPerTypePerPresentedFrame) {
    CGun first, second, other;
    setUpGun(first, 2);
    setUpGun(second, 2);
    setUpGun(other, 14);
    nextFrame();
    ASSERT_TRUE(first.fire());
    // This shot succeeds but stays silent, since the first gun has used the slot of type 2 in this
    // frame. Type 14 has its own slot and is heard.
    ASSERT_TRUE(second.fire());
    ASSERT_TRUE(other.fire());
    // The load sound shares the slot with the shot sound, so it is dropped here and heard only
    // after the next frame begins.
    second.applyWeaponType();
    EXPECT_THAT(sounds.played, ElementsAre("Leug-Pistol-single.wav", "cole44-single.wav"));
    nextFrame();
    second.applyWeaponType();
    EXPECT_EQ(sounds.played.back(), "Leug-Pistol-load.wav");
    // A type outside the table has a throttle slot of its own.
    CGun odd;
    setUpGun(odd, 99);
    odd.fire();
    EXPECT_EQ(sounds.played.back(), "45-single.wav");
    CGun odder;
    setUpGun(odder, -4);
    // Types 99 and -4 share one slot, so the second shot in the same frame is silent and
    // "45-single.wav" has been played once in all.
    odder.fire();
    EXPECT_EQ(countPlayed(sounds.played, "45-single.wav"), 1);
}

TEST_F(GunFixture, ShotSoundsAlternateHandlesAndTheRingsCutTheOldest) {
    for (const bool heroine : {false, true}) {
        SCOPED_TRACE(heroine);
        // The sound state is global. Without the reset the second pass would begin with the
        // handles of the first and stop those too.
        gGunSoundState = SGunSoundState{};
        sounds.killed.clear();
        Shooter carrier;
        CGun gun;
        setUpGun(gun, 2);
        // Carried without a pick-up, so no load sound takes a slot.
        gun.carriedByActor = &carrier;
        gHeroes[0] = heroine ? &carrier : nullptr;
        // The heroine's shots go through a ring of 4 handles, those of other carriers through a
        // ring of 5.
        const int32_t ring = heroine ? 4 : 5;
        std::vector<int32_t> handles;
        for (int32_t shot = 0; shot <= ring; ++shot) {
            // A new frame lets each shot be heard and so get a handle of its own; clearing the
            // refire timer below lets it fire at once.
            nextFrame();
            gun.refireTimer = 0.0f;
            ASSERT_TRUE(gun.fire());
            handles.push_back(sounds.lastHandle);
        }
        gHeroes[0] = nullptr;
        // Each shot stops the handle it replaces (two back); the ring's last play cut its first.
        std::vector<int32_t> expected;
        // With a ring of 5 the six shots stop h0, h1, h2, h3 and then h0 again; with a ring of 4
        // the five shots stop h0, h1, h2 and then h0. The first handle appears twice because the
        // two mechanisms work independently, and on the last shot the replaced handle is stopped
        // before the ring's oldest.
        for (int32_t shot = 2; shot <= ring; ++shot) {
            expected.push_back(handles[shot - 2]);
            if (shot == ring) {
                expected.push_back(handles[0]);
            }
        }
        EXPECT_EQ(sounds.killed, expected);
    }
}

TEST_F(GunFixture, AnAutomaticTypeRepeatsItsShotSoundWhileTheTriggerIsHeld) {
    Shooter carrier;
    CGun gun;
    setUpGun(gun, 0);
    gun.onPickedUp(&carrier);
    gGame->frameStep = 0.05f;
    // Cleared after the pick-up, which may have played a load sound.
    sounds.played.clear();
    nextFrame();
    ASSERT_TRUE(gun.fire());
    EXPECT_FLOAT_EQ(gun.loopSoundTimer, 0.105f);
    // 0.105 s at 0.05 s a frame: the third frame after the shot repeats it.
    std::vector<int32_t> perFrame;
    for (int32_t frame = 0; frame < 3; ++frame) {
        nextFrame();
        const size_t before = sounds.played.size();
        // The gun is not fired again in this loop, so the repeat comes from process alone. The
        // timer runs 0.055, 0.005 and then below zero, which gives the one sound in the third
        // frame.
        gun.process(0.05f);
        perFrame.push_back(static_cast<int32_t>(sounds.played.size() - before));
    }
    EXPECT_THAT(perFrame, ElementsAre(0, 0, 1));
    EXPECT_EQ(sounds.played.back(), "Waxgun-Sub-single.wav");
    gun.stopFiring();
    EXPECT_EQ(gun.triggerHeld, 0);
    EXPECT_EQ(gun.shotFired, 0);
    EXPECT_EQ(gun.loopSoundTimer, 0.0f);
    const size_t stopped = sounds.played.size();
    for (int32_t frame = 0; frame < 5; ++frame) {
        nextFrame();
        gun.process(0.05f);
    }
    EXPECT_EQ(sounds.played.size(), stopped);
    // Dropped with the trigger held: the trigger lets go.
    gun.refireTimer = 0.0f;
    ASSERT_TRUE(gun.fire());
    gun.onDropped(nullptr);
    nextFrame();
    gun.process(0.05f);
    // The trigger is checked after the drop and one process call together, so the test does not
    // fix which of them releases it.
    EXPECT_EQ(gun.triggerHeld, 0);
}

TEST_F(GunFixture, TheClassIsRegisteredWithAFactory) {
    const SActorType* const type = findActorType("CGun");
    // The addresses are compared: the lookup must return the class's own type object, not an equal
    // copy.
    ASSERT_EQ(type, &CGun::actorType);
    EXPECT_EQ(type->parent, &CWeapon::actorType);
    EXPECT_EQ(type->currentVersion, 2);
    CBraskActor* const made = createActorByClassName("CGun");
    EXPECT_NE(castActor<CGun>(made), nullptr);
    EXPECT_EQ(static_cast<CGun*>(made)->ammoCount, 30);
    destroyActor(made);
}

// Gun blocks at gun versions 1 and 2, typed and custom, read by the mission and set up.
TEST_F(GunFixture, MissionGunsAtBothClassVersions) {
    const struct {
        int32_t version;
        int32_t type;
        int32_t custom;
        const char* model;
        float minDamage;
        // Every row expects the 12 cartridges written to the mission, so set-up after loading must
        // not refill the clip.
        int32_t ammoCount;
    } rows[] = {
        {1, 5, 0, "GREASEGUN.SMF", 20.0f, 12},  // version 1 has no type: type 0
        {2, 5, 0, "G43.SMF", 180.0f, 12},
        {2, 24, 1, "luger.SMF", 3.0f, 12},
        {2, 40, 0, "G43.SMF", 30.0f, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version * 100 + row.type);
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
        missionwriter::SWeaponProps weapon;
        // The stored model and the minimum damage of 3 survive only in the custom row. In the
        // others set-up replaces them: type 5 gives 180, and type 40, outside the table, falls
        // back to 30.
        weapon.modelName = "luger.SMF";
        weapon.ammoCount = row.ammoCount;
        weapon.minDamage = 3.0f;
        missionwriter::weaponProps(lines, 11, weapon);
        missionwriter::gunProps(lines, row.version, row.type, row.custom);
        missionwriter::SMission mission;
        mission.sets = {"hall"};
        // The versions listed here must match those the property blocks above were written with,
        // since they tell the reader which layout to expect.
        mission.classes = {{"CBraskActor", kActorVersion}, {"CWeapon", 11}, {"CGun", row.version}};
        missionwriter::addActor(mission, "CGun", "Gun1", lines);
        const std::string text = missionwriter::missionText(mission);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        gMission.loadFromStream(in, true);
        CGun* const gun = castActor<CGun>(gMission.findActor("Gun1"));
        ASSERT_NE(gun, nullptr);
        gun->setup();
        EXPECT_EQ(gun->gunType, row.version >= 2 ? row.type : 0);
        EXPECT_EQ(gun->isCustomGun, row.custom);
        EXPECT_STREQ(gun->model.modelName, row.model);
        EXPECT_EQ(gun->minDamage, row.minDamage);
        EXPECT_EQ(gun->ammoCount, row.ammoCount);
        // The mission and the loaded class versions are cleared before the next row, which may
        // declare another version of CGun. The gun pointer must not be used after this.
        gMission.freeMemory();
        resetLoadedVersions();
    }
}

TEST(GunDeathTest, AMissingModelIsTheCachesFatalErrorNamingIt) {
    const DeathTestFolder inFolder;
    // The statement runs in a child process, so the exit does not end the test program. The
    // matcher looks for the model name of type 13 in what the child wrote to stderr.
    EXPECT_EXIT(
        {
            CGun gun;
            gun.gunType = 13;
            gun.setup();
        },
        ::testing::ExitedWithCode(1), HasSubstr("JENNINGSRIFLE.SMF"));
}

}  // namespace
