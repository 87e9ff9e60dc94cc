// Pad rumble: the effect table, durations in slow motion, motors and requests.
#include "wincore/rumble.h"

#include "platform/joystick.h"
#include "wincore/gameLink.h"
#include "wincore/winstick.h"

#include <gtest/gtest.h>

namespace {

// The game's slow motion and the player's pad, as the game would hand them down.
float gTimeFactor = 1.0f;
int32_t gControllerIndex = 0;

// The link's callbacks read the two file-scope variables at call time, so a test steers slow
// motion and the pad by assigning to them, without installing a new link.
class RumbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        SGameLink link = {};
        link.timeFactor = [] { return gTimeFactor; };
        link.controllerIndex = [] { return gControllerIndex; };
        setGameLink(link);
    }
    // The link and these variables are globals that outlive the fixture. Without the reset, slow
    // motion or an enabled rumble would carry over into the next test.
    void TearDown() override {
        setGameLink({});
        gTimeFactor = 1.0f;
        gControllerIndex = 0;
        vibrationOption = 1;
        vibrationAllowed = 0;
    }
};

TEST_F(RumbleTest, EffectTableGivesStrengthsAndDurations) {
    struct Case {
        int32_t type;
        float p;
        float first, second, duration;
    };
    const Case cases[] = {
        {1, 0, 0.75f, 0.75f, 0.5f},  {2, 30, 0.0f, 0.4f, 0.5f},    {2, 90, 0.5f, 0.9f, 0.5f},
        {17, 80, 0.5f, 0.8f, 0.5f},  {8, 55, 0.5f, 0.8f, 0.5f},    {8, 0, 0.0f, 0.4f, 0.5f},
        {4, 2, 0.0f, 0.4f, 0.5f},    {4, 5, 0.5f, 1.0f, 0.5f},     {6, 50, 0.0f, 0.2f, 2.0f},
        {5, 0, 0.98f, 0.98f, 1.5f},  {18, 0, 0.75f, 0.75f, 1.0f},  {14, 0, 0.0f, 0.75f, 0.5f},
        {13, 0, 0.0f, 0.4f, 0.5f},   {19, 0, 0.75f, 0.75f, 0.75f}, {42, 0, 0.5f, 0.5f, 0.75f},
    };
    for (const Case& c : cases) {
        // The 2.0 passed last comes back as the duration only in the row for type 6. The other
        // durations stand unscaled because the time factor is 1 here.
        const SRumbleEffect effect = rumbleEffect(c.type, 0, c.p, 2.0f);
        EXPECT_NEAR(effect.firstMotor, c.first, 1e-5f) << "type " << c.type << " p " << c.p;
        EXPECT_NEAR(effect.secondMotor, c.second, 1e-5f) << "type " << c.type << " p " << c.p;
        EXPECT_NEAR(effect.duration, c.duration, 1e-5f) << "type " << c.type;
    }
}

TEST_F(RumbleTest, DurationFollowsSlowMotionExceptForCameraShake) {
    gTimeFactor = 0.5f;
    // Type 1 lasts 0.5 in the table, and 0.5 x 0.5 = 0.25. Type 6 returns the 2.0 it was given.
    EXPECT_FLOAT_EQ(rumbleEffect(1, 0, 0, 0).duration, 0.25f);
    EXPECT_FLOAT_EQ(rumbleEffect(6, 0, 0, 2.0f).duration, 2.0f);
}

TEST_F(RumbleTest, SelectionKeepsOneMotor) {
    // Type 1 drives both motors at 0.75. Selection 1 keeps the first motor, 2 keeps the second,
    // and the other one gets 0.
    EXPECT_FLOAT_EQ(rumbleEffect(1, 1, 0, 0).secondMotor, 0.0f);
    EXPECT_FLOAT_EQ(rumbleEffect(1, 1, 0, 0).firstMotor, 0.75f);
    EXPECT_FLOAT_EQ(rumbleEffect(1, 2, 0, 0).firstMotor, 0.0f);
    EXPECT_FLOAT_EQ(rumbleEffect(1, 2, 0, 0).secondMotor, 0.75f);
}

TEST_F(RumbleTest, RequestsReachTheControllerMotors) {
    initInputDevices();
    const int id = plat::joystick::attachVirtual(2, 4, 0);
    ASSERT_GE(id, 0);
    setupController(0, kControllerGamePad, id);
    // lastVirtualRumble gives false until a request has reached the pad, so the two cases that
    // send nothing must come before the one that sends.
    uint16_t low = 0;
    uint16_t high = 0;

    vibrationOption = 0;
    enableRumble();
    EXPECT_EQ(vibrationAllowed, 0);
    startRumble(1, 0, 0, 0);
    EXPECT_FALSE(plat::joystick::lastVirtualRumble(id, low, high)) << "option off: nothing sent";

    vibrationOption = 1;
    enableRumble();
    gControllerIndex = -1;
    startRumble(1, 0, 0, 0);
    EXPECT_FALSE(plat::joystick::lastVirtualRumble(id, low, high)) << "no controller: nothing sent";

    gControllerIndex = 0;
    startRumble(2, 0, 90, 0);
    ASSERT_TRUE(plat::joystick::lastVirtualRumble(id, low, high));
    // The strengths are scaled to 16 bits and cut, not rounded: 0.5 x 65535 = 32767.5 becomes
    // 32767.
    EXPECT_EQ(low, static_cast<uint16_t>(0.5f * 65535.0f));
    EXPECT_EQ(high, static_cast<uint16_t>(0.9f * 65535.0f));
    updateRumble();

    disableRumble();
    EXPECT_EQ(vibrationAllowed, 0);
    // Stopping is itself a request to the pad: the last one received now holds zero for both
    // motors.
    ASSERT_TRUE(plat::joystick::lastVirtualRumble(id, low, high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0) << "stopped";

    releaseController(0);
    plat::joystick::detachVirtual(id);
    killInputDevices();
}

}  // namespace
