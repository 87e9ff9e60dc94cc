// Muzzle flashes: following the weapon that fired, their opacity and drawing state, and whether
// any flash is active.
#include "tests/core/effects/FireEffectsFixture.h"
#include "TestActors.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/props/weapon.h"
#include "engine/CMini3D.h"
#include "support/angles.h"
#include "tools/models/modelwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const SActorType flashWeaponType = unregisteredTypeRecord("TestFlashWeapon", &CWeapon::actorType);

// A weapon whose muzzle sits at (0, 1, 2) in its own frame.
class FlashWeapon : public CWeapon {
public:
    const SActorType* getActorType() const override { return &flashWeaponType; }
    CVector& getMuzzleOffset(CVector& out) override { return out.set(0.0f, 1.0f, 2.0f); }
};

class MuzzleFlashTest : public FireEffectsFixture {};

// An owned flash moves to the weapon's muzzle with the weapon's angles each update; one without an
// owner stays where it was made with its random roll.
TEST_F(MuzzleFlashTest, AnOwnedFlashFollowsItsWeapon) {
    FlashWeapon weapon;
    weapon.position.set(10.0f, 2.0f, 10.0f);
    weapon.angles.set(0.0f, kPi / 2.0f, 0.3f);
    weapon.rotation.setAngles(weapon.angles);
    CMatrix aim;
    aim.setAngles(CVector{0.2f, 0.5f, 0.0f});
    fire.createMuzzleFlash(CVector{1.0f, 2.0f, 3.0f}, aim, &weapon);
    fire.createMuzzleFlash(CVector{4.0f, 5.0f, 6.0f}, aim, nullptr);
    CMuzzleFlash& owned = CFire::muzzleFlashes[0];
    CMuzzleFlash& loose = CFire::muzzleFlashes[1];
    EXPECT_EQ(CFire::muzzleFlashCursor, 2);
    EXPECT_EQ(owned.life, 0.05f);
    EXPECT_NEAR(owned.angles.x, 0.2f, 1e-5f);
    EXPECT_NEAR(owned.angles.y, 0.5f, 1e-5f);
    EXPECT_GE(owned.angles.z, 0.0f);
    EXPECT_LE(owned.angles.z, kPi);
    const float looseRoll = loose.angles.z;

    for (int32_t step = 0; step < 2; ++step) {
        weapon.position = weapon.position + CVector{1.0f, 0.0f, 0.5f};
        owned.update();
        loose.update();
        CVector muzzle;
        weapon.rotation.transform(muzzle, CVector{0.0f, 1.0f, 2.0f});
        EXPECT_NEAR(owned.position.x, weapon.position.x + muzzle.x, 1e-5f) << "step " << step;
        EXPECT_NEAR(owned.position.y, weapon.position.y + muzzle.y, 1e-5f);
        EXPECT_NEAR(owned.position.z, weapon.position.z + muzzle.z, 1e-5f);
        EXPECT_EQ(owned.angles.z, 0.3f) << "the weapon's roll, not the random one";
        EXPECT_EQ(loose.position.x, 4.0f);
        EXPECT_EQ(loose.angles.z, looseRoll);
    }
    EXPECT_NEAR(owned.position.x, 12.0f + 2.0f, 1e-4f) << "the muzzle two units along the turned z axis";
}

// Active while any flash has life left: a flash lives 0.05 s, two frames of 1/30 s.
TEST_F(MuzzleFlashTest, IsActiveWhileAnyFlashHasLifeLeft) {
    EXPECT_FALSE(fire.isMuzzleFlashActive());
    CMatrix aim;
    aim.setIdentity();
    fire.createMuzzleFlash(CVector{1.0f, 2.0f, 3.0f}, aim, nullptr);
    EXPECT_TRUE(fire.isMuzzleFlashActive());
    CFire::muzzleFlashes[0].update();
    EXPECT_TRUE(fire.isMuzzleFlashActive());
    CFire::muzzleFlashes[0].update();
    EXPECT_FALSE(fire.isMuzzleFlashActive());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    fire.createMuzzleFlash(CVector{nan, 2.0f, 3.0f}, aim, nullptr);
    EXPECT_FALSE(fire.isMuzzleFlashActive()) << "a flash at no real place is not made";
}

// The flash model is drawn additive and unlit at opacity life x 3 + 0.25 (at most 1); afterwards
// the normal state is back and the fog switch as it was.
TEST_F(MuzzleFlashTest, OpacityFollowsTheLifeLeftAndTheStateIsRestored) {
    folder.write("models/newflash.smb", modelwriter::smbBinary(gunfixture::boxModel()));
    CFire::flashModel().setName("newflash.smf");
    CFire::flashModel().preCache();
    struct Case {
        float life;
        float opacity;
        int32_t fog;
    };
    const Case cases[] = {{0.05f, 0.4f, 1}, {0.02f, 0.31f, 0}, {0.5f, 1.0f, 1}};
    for (const Case& c : cases) {
        CMuzzleFlash flash;
        flash.life = c.life;
        flash.position.set(0.0f, 0.0f, 10.0f);
        CMini3D::fogEnabled = c.fog;
        vyxnull::clearCalls();
        flash.render();
        EXPECT_FALSE(vyxnull::lists().empty()) << "drawn";
        EXPECT_NEAR(CMini3D::alpha, c.opacity, 1e-5f) << "life " << c.life;
        EXPECT_EQ(CMini3D::fogEnabled, c.fog);
        EXPECT_EQ(CMini3D::destBlend, 0);
        EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
        EXPECT_EQ(CMini3D::renderFlags, 192);
        EXPECT_EQ(CMini3D::lightingEnabled, 1);
        EXPECT_EQ(CMini3D::matrixDepth, 0);
    }
    CMini3D::fogEnabled = 0;
    CFire::flashModel().setName("");
}

}  // namespace
