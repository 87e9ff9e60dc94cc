// The weapon base: its defaults, cartridges, refire timer, forward vector and shot origin, its
// property block by class version, the box it drops with, and the base's own muzzle point.
#include "tests/core/characters/GunFixture.h"
#include "MathsExpect.h"
#include "TestActors.h"
#include "TestMissionActors.h"
#include "core/actors/actorProperty.h"
#include "support/CInStreamMemory.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using gunfixture::GunFixture;
using testing::HasSubstr;
using gunfixture::kBoxMax;
using gunfixture::kBoxMin;

namespace {

// The name has to match the one in the actorBlock() calls below, which build the text that these
// weapons load.
const SActorType plainType = unregisteredTypeRecord("TestPlainWeapon", &CWeapon::actorType);

// A weapon kind with nothing of its own.
class PlainWeapon : public CWeapon {
public:
    const SActorType* getActorType() const override { return &plainType; }
};

// These values matter beyond construction: a property block of an old version lacks some keys, and
// the weapon then keeps what is checked here, as the version 1 row further down shows.
TEST(WeaponTest, Defaults) {
    const PlainWeapon weapon;
    EXPECT_EQ(weapon.fireRate, 1.0f);
    EXPECT_EQ(weapon.ammoCount, 20);
    EXPECT_EQ(weapon.ammoCapacity, 20);
    EXPECT_EQ(weapon.ammoType, 0);
    EXPECT_EQ(weapon.forwardLength, 200.0f);
    EXPECT_EQ(weapon.effectiveRange, 200.0f);
    EXPECT_EQ(weapon.minDamage, 5.0f);
    EXPECT_EQ(weapon.maxDamage, 10.0f);
    EXPECT_EQ(weapon.boxWeight, 5.0f);
    EXPECT_STREQ(weapon.model.modelName, "gat.smf");
}

// An empty weapon is not counted into negative ammunition (which would be saved and shown).
TEST(WeaponTest, FireTakesACartridgeOnlyWhenThereIsOne) {
    PlainWeapon weapon;
    weapon.ammoCount = 1;
    EXPECT_TRUE(weapon.fire());
    EXPECT_EQ(weapon.ammoCount, 0);
    EXPECT_FALSE(weapon.fire());
    EXPECT_EQ(weapon.ammoCount, 0);
    weapon.ammoCount = -3;
    EXPECT_FALSE(weapon.fire());
    EXPECT_EQ(weapon.ammoCount, -3) << "a negative count from a file is left alone";
}

TEST(WeaponTest, TimersRunDownToZeroAndReadinessFollowsTheRefireTimer) {
    PlainWeapon weapon;
    weapon.weaponState = 1;  // held: no box to step
    weapon.refireTimer = 0.25f;
    weapon.setPickupFlashTimer(2.0f);
    EXPECT_FALSE(weapon.isReadyToFire());
    // The refire timer goes from 0.25 to 0.05, still not ready. The next 0.2 would take it to
    // -0.15, so it is held at exactly 0 and the weapon is ready. The flash timer is likewise
    // stopped at 0 by the step of 5 s.
    weapon.process(0.2f);
    EXPECT_FALSE(weapon.isReadyToFire());
    EXPECT_FLOAT_EQ(weapon.pickupFlashTimer, 1.8f);
    weapon.process(0.2f);
    EXPECT_EQ(weapon.refireTimer, 0.0f);
    EXPECT_TRUE(weapon.isReadyToFire());
    weapon.process(5.0f);
    EXPECT_EQ(weapon.pickupFlashTimer, 0.0f);
}

TEST(WeaponTest, TheForwardVectorIsTheLocalZAxisScaledByTheRange) {
    PlainWeapon weapon;
    weapon.angles = {0.0f, static_cast<float>(M_PI / 2), 0.0f};
    // The angles do not affect the vector until applyOrientation() turns them into the rotation,
    // from which the expected axis is taken as well.
    weapon.applyOrientation();
    // The length comes from forwardLength; effectiveRange stays at its default of 200 here and
    // must not show in the result.
    weapon.forwardLength = 40.0f;
    CVector out;
    CVector axis;
    weapon.rotation.transform(axis, CVector{0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(vectorNear(weapon.getForwardVector(out), axis * 40.0f, 1e-4f));
    EXPECT_NEAR(std::fabs(out.x), 40.0f, 1e-4f) << "a quarter turn of yaw points it along x";
}

TEST(WeaponTest, CarriersAndDrops) {
    PlainWeapon weapon;
    PlainWeapon holder;
    weapon.onPickedUp(&holder);
    EXPECT_EQ(weapon.getCarrier(), &holder);
    // A state other than 0 is set so that the reset done by onDropped() can be seen. The drop also
    // lets go of the carrier and starts the simulation time afresh at 5 s.
    weapon.weaponState = 2;
    const CVector spin{0.0f, 3.0f, 0.0f};
    weapon.onDropped(&spin);
    EXPECT_EQ(weapon.getCarrier(), nullptr);
    EXPECT_EQ(weapon.weaponState, 0);
    EXPECT_EQ(weapon.simTimer, 5.0f);
}

// Property blocks at the versions whose layouts differ.
TEST(WeaponTest, PropertiesByStoredClassVersion) {
    // Each row gives the values expected after loading the same stored properties at that version.
    // Version 5 brings the 7 cartridges but keeps the fire rate at 1; version 8 adds the rate of
    // 3, version 10 the damage of 44 and the light, and version 11 the range of 120. A null
    // carrier means the block has no carrier line.
    const struct {
        int32_t version;
        int32_t ammoCount;
        float fireRate;
        float maxDamage;
        int32_t light;
        float range;
        const char* carrier;
    } rows[] = {
        {1, 20, 1.0f, 10.0f, 0, 200.0f, nullptr},    {3, 20, 1.0f, 10.0f, 0, 200.0f, "Holder"},
        {5, 7, 1.0f, 10.0f, 0, 200.0f, "Holder"},    {8, 7, 3.0f, 10.0f, 0, 200.0f, "Holder"},
        {10, 7, 3.0f, 44.0f, 1, 200.0f, "Holder"},   {11, 7, 3.0f, 44.0f, 1, 120.0f, "Holder"},
    };
    static PlainWeapon holder;
    std::snprintf(holder.name, sizeof(holder.name), "Holder");
    setPropertyActorFinder([](const char* n) -> CBraskActor* { return std::string(n) == "Holder" ? &holder : nullptr; });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
        missionwriter::SWeaponProps props;
        props.modelName = "pistol.smf";
        props.carriedByActor = "Holder";
        props.ammoCount = 7;
        props.descriptiveName = "an old pistol";
        props.fireRate = 3.0f;
        props.maxDamage = 44.0f;
        props.canAttachLight = 1;
        props.effectiveRange = 120.0f;
        missionwriter::weaponProps(lines, row.version, props);
        const std::string text = missionwriter::actorBlock("TestPlainWeapon", "Pistol", lines);
        resetLoadedVersions();
        // load() picks the weapon layout by this static value, so it is set for each row, after
        // the reset and before reading.
        CWeapon::loadedVersion = row.version;
        PlainWeapon weapon;
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        CBraskActor::load(&weapon, in);
        EXPECT_STREQ(weapon.model.modelName, "pistol.smf");
        EXPECT_EQ(weapon.carriedByActor, row.carrier != nullptr ? &holder : nullptr);
        EXPECT_EQ(weapon.ammoCount, row.ammoCount);
        EXPECT_EQ(weapon.fireRate, row.fireRate);
        EXPECT_EQ(weapon.maxDamage, row.maxDamage);
        EXPECT_EQ(weapon.canAttachLight, row.light);
        EXPECT_EQ(weapon.effectiveRange, row.range);
        weapon.carriedByActor = nullptr;
    }
    // These tests have no fixture to clean up after them, so the global finder and versions are
    // put back by hand.
    setPropertyActorFinder(nullptr);
    resetLoadedVersions();
}

// A reserved reference in the carrier line is a marker, not an actor to carry the weapon.
TEST(WeaponTest, AReservedCarrierReferenceReadsAsNoCarrier) {
    missionwriter::CBlock lines;
    missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
    // The model name and the carrier are the whole weapon part at this version, which is why
    // loadedVersion is set to 3 below; a higher version would expect more lines than there are.
    lines.string("pistol.smf", "modelName").reservedRef(0xFFFFFFFFu, "carriedByActor");
    const std::string text = missionwriter::actorBlock("TestPlainWeapon", "Pistol", lines);
    resetLoadedVersions();
    CWeapon::loadedVersion = 3;
    PlainWeapon weapon;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&weapon, in);
    EXPECT_EQ(weapon.getCarrier(), nullptr);
    resetLoadedVersions();
    // The marker gives no carrier, but the weapon must remember it: saving writes ffffffff again
    // instead of an empty reference, so loading and saving does not alter the block.
    EXPECT_THAT(actorPropertyText(weapon), HasSubstr("ffffffff\t\t// carriedByActor")) << "a save writes it back";
}

// The weapon base on a model with a known box.
class WeaponModelTest : public GunFixture {};

TEST_F(WeaponModelTest, SetUpTakesTheModelsBoxAndItsMuzzleIsTheTopOfTheFront) {
    PlainWeapon weapon;
    weapon.model.setName("G43.SMF");
    weapon.position = {10.0f, 20.0f, 30.0f};
    weapon.applyOrientation();
    // setup() builds the box body from the model, position and rotation, so all three are set
    // first. The centre offset (0, 0.1, 0.5) added to (10, 20, 30) gives the expected (10, 20.1,
    // 30.5).
    weapon.setup();
    EXPECT_TRUE(vectorNear(weapon.box.min, CVector{kBoxMin[0], kBoxMin[1], kBoxMin[2]}, 1e-6f));
    EXPECT_TRUE(vectorNear(weapon.box.max, CVector{kBoxMax[0], kBoxMax[1], kBoxMax[2]}, 1e-6f));
    // The box body sits on the model's box around its centre.
    EXPECT_TRUE(vectorNear(weapon.simBox.position, CVector{10.0f, 20.1f, 30.5f}, 1e-5f));
    EXPECT_TRUE(vectorNear(weapon.simBox.size, CVector{0.2f, 0.6f, 2.0f}, 1e-5f));
    CVector out;
    // The muzzle is given in the weapon's own space, so the position of (10, 20, 30) does not
    // appear in it: the middle across, the top and the front of the box.
    EXPECT_TRUE(vectorNear(weapon.getMuzzleOffset(out), CVector{0.0f, kBoxMax[1], kBoxMax[2]}, 1e-6f));
    // The shot starts 2 behind the muzzle along z. On this box, which is 2 long, that is its rear
    // end, at the same height.
    EXPECT_TRUE(vectorNear(weapon.getShotOrigin(out), CVector{0.0f, kBoxMax[1], kBoxMax[2] - 2.0f}, 1e-6f));
}

TEST_F(WeaponModelTest, ADroppedWeaponSimulatesForFiveSecondsAtMost) {
    PlainWeapon weapon;
    weapon.model.setName("G43.SMF");
    weapon.position = {0.0f, 100.0f, 0.0f};
    weapon.applyOrientation();
    weapon.setup();
    // A null spin is allowed: the weapon is dropped without a turn, but the box must still wake
    // up. As it does not rotate, its offset from the origin stays (0, 0.1, 0.5) while falling.
    weapon.onDropped(nullptr);
    ASSERT_NE(weapon.simBox.awake, 0);
    // No world: it falls without landing, and the origin keeps its place on the box.
    weapon.process(0.5f);
    EXPECT_LT(weapon.position.y, 100.0f);
    EXPECT_TRUE(vectorNear(weapon.simBox.position - weapon.position, CVector{0.0f, 0.1f, 0.5f}, 1e-4f));
    // With the step above, ten steps of 0.5 make exactly 5 s. The value 0.5 has no rounding error,
    // so the timer can be compared with 0 exactly.
    for (int32_t i = 0; i < 9; ++i) {
        weapon.process(0.5f);
    }
    EXPECT_EQ(weapon.simTimer, 0.0f);
    EXPECT_EQ(weapon.simBox.awake, 0);
    const float stopped = weapon.position.y;
    weapon.process(0.5f);
    EXPECT_EQ(weapon.position.y, stopped);
    // A box that sleeps stops at once.
    weapon.onDropped(nullptr);
    // The new drop has set the timer to 5 s again. Putting the box to sleep by hand must end the
    // simulation at the next step, with the timer at 0 and the weapon not moved, long before the
    // time is up.
    weapon.simBox.awake = 0;
    weapon.process(0.1f);
    EXPECT_EQ(weapon.simTimer, 0.0f);
    EXPECT_EQ(weapon.position.y, stopped);
}

}  // namespace
