// The heroine's aim limits: each hand's box widened and raised by her look pitch, and the test of
// a world point against a box from her aim origin, with her upper-body turn and the gun layer.
#include "core/characters/layerAction.h"
#include "core/characters/heroine/mainchar.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

class AimTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved[0] = gArmAngleBoxA;
        saved[1] = gArmAngleBoxB;
        saved[2] = gArmAngleBoxC;
        // The set-up's tables: right hand -19..100 degrees of yaw, left -100..19, gun layer +-39.
        gArmAngleBoxA = {{-0.855211f, -0.331613f, -kPi}, {0.855211f, 1.745329f, kPi}};
        gArmAngleBoxB = {{-0.855211f, -1.745329f, -kPi}, {0.855211f, 0.331613f, kPi}};
        gArmAngleBoxC = {{-0.855211f, -0.680678f, -kPi}, {0.855211f, 0.680678f, kPi}};
        hero = std::make_unique<CMainCharacter>();
        hero->position = {0.0f, 0.0f, 0.0f};
        hero->setBoundingBox({-1.0f, 0.0f, -1.0f}, {1.0f, 4.0f, 1.0f});
        hero->updateBounds();
    }
    void TearDown() override {
        gArmAngleBoxA = saved[0];
        gArmAngleBoxB = saved[1];
        gArmAngleBoxC = saved[2];
    }

    // A point at the yaw and pitch (degrees) seen from her aim origin, 3.5 behind her centre.
    static CVector pointAt(const float yawDegrees, const float pitchDegrees, const float range) {
        const float yaw = yawDegrees * kDegreesToRadians;
        const float pitch = pitchDegrees * kDegreesToRadians;
        return {range * std::sin(yaw) * std::cos(pitch), 2.0f - range * std::sin(pitch),
                -3.5f + range * std::cos(yaw) * std::cos(pitch)};
    }

    CBoundingBox3D saved[3];
    std::unique_ptr<CMainCharacter> hero;
};

}  // namespace

TEST_F(AimTest, HandLimitsAreTheirTablesWidenedAndRaisedByTheLookPitch) {
    struct SCase {
        int32_t side;
        float scale;
        float pitch;
        int32_t mode;
        CBoundingBox3D expected;
    };
    const SCase cases[] = {
        {1, 0.0f, 0.0f, 2, {{-0.855211f, -1.745329f, -kPi}, {0.855211f, 0.331613f, kPi}}},
        {2, 0.0f, 0.0f, 2, {{-0.855211f, -0.331613f, -kPi}, {0.855211f, 1.745329f, kPi}}},
        {2, 0.5f, 0.1f, 1,
         {{-1.5f * 0.855211f + 0.1f, -1.5f * 0.331613f, -1.5f * kPi}, {1.5f * 0.855211f + 0.1f, 1.5f * 1.745329f, 1.5f * kPi}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.side);
        SWeaponHand hand;
        hand.side = c.side;
        hero->viewPitch = c.pitch;
        CBoundingBox3D box;
        EXPECT_EQ(hero->getAimLimits(hand, c.mode, box, c.scale), c.mode == 2);
        EXPECT_FLOAT_EQ(box.min.x, c.expected.min.x);
        EXPECT_FLOAT_EQ(box.min.y, c.expected.min.y);
        EXPECT_FLOAT_EQ(box.min.z, c.expected.min.z);
        EXPECT_FLOAT_EQ(box.max.x, c.expected.max.x);
        EXPECT_FLOAT_EQ(box.max.y, c.expected.max.y);
        EXPECT_FLOAT_EQ(box.max.z, c.expected.max.z);
    }
}

TEST_F(AimTest, ABadHandSideIsFatal) {
    SWeaponHand hand;
    hand.side = 3;
    CBoundingBox3D box;
    EXPECT_DEATH(hero->getAimLimits(hand, 2, box, 0.0f), "side 3");
}

TEST_F(AimTest, PointsOutsideTheBoxRangeOrBehindHerCannotBeAimedAt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The harpoon's box: pitch +-32, yaw +-60 degrees.
    const CBoundingBox3D box = {{-32.0f * kDegreesToRadians, -60.0f * kDegreesToRadians, -kPi},
                                {32.0f * kDegreesToRadians, 60.0f * kDegreesToRadians, kPi}};
    struct SCase {
        const char* name;
        CVector point;
        float bodyYawDegrees;
        bool gunLayer;
        bool outside;
    };
    const SCase cases[] = {
        {"straight ahead", pointAt(0.0f, 0.0f, 20.0f), 0.0f, false, false},
        {"inside the yaw", pointAt(55.0f, 0.0f, 20.0f), 0.0f, false, false},
        {"past the yaw", pointAt(65.0f, 0.0f, 20.0f), 0.0f, false, true},
        {"past the yaw the other way", pointAt(-65.0f, 0.0f, 20.0f), 0.0f, false, true},
        {"below the pitch", pointAt(0.0f, 35.0f, 20.0f), 0.0f, false, true},
        {"behind her", {0.0f, 2.0f, -5.0f}, 0.0f, false, true},
        {"beyond the range", pointAt(0.0f, 0.0f, 60.0f), 0.0f, false, true},
        {"not a number", {nan, 2.0f, 10.0f}, 0.0f, false, true},
        // Her upper body turned 20 degrees to the right brings a point at 75 degrees to 55.
        {"turned toward it", pointAt(75.0f, 0.0f, 20.0f), 20.0f, false, false},
        {"turned away from it", pointAt(45.0f, 0.0f, 20.0f), -20.0f, false, true},
        // While a gun action has weight the gun layer's 39 degrees count instead.
        {"gun layer narrows it", pointAt(45.0f, 0.0f, 20.0f), 0.0f, true, true},
        {"gun layer keeps the middle", pointAt(30.0f, 0.0f, 20.0f), 0.0f, true, false},
    };
    SLayerActionSet gunSet;
    gunSet.count = 1;
    gunSet.actions[0].from = 0;
    gunSet.actions[0].to = 16;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        hero->bodyTurn = quatRotationY(c.bodyYawDegrees * kDegreesToRadians);
        hero->rightArmLayer.set = c.gunLayer ? &gunSet : nullptr;
        hero->rightArmLayer.index = 0;
        hero->rightArmLayer.t = 0.5f;
        EXPECT_EQ(hero->isOutsideAimLimits(44.5f * 44.5f, c.point, box), c.outside);
    }
}

TEST_F(AimTest, HerOrientationCarriesTheTest) {
    const CBoundingBox3D box = {{-0.5f, -0.5f, -kPi}, {0.5f, 0.5f, kPi}};
    hero->angles = {0.0f, kHalfPi, 0.0f};
    hero->applyOrientation();
    // Facing +x, a point ahead on +x is inside and one on +z is outside.
    EXPECT_FALSE(hero->isOutsideAimLimits(400.0f, {15.0f, 2.0f, 0.0f}, box));
    EXPECT_TRUE(hero->isOutsideAimLimits(400.0f, {0.0f, 2.0f, 15.0f}, box));
}
