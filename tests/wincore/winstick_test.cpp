// Pads: calibration, polling, hats, the virtual pad and start-up from the settings.
#include "wincore/winstick.h"

#include "engine/CIniFile.h"
#include "platform/joystick.h"
#include "tests/common/TestFolder.h"
#include "wincore/CWindow.h"
#include "wincore/inputidle.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Drives the pad code from raw readings up to the settings file. The first two tests call the axis
// mapping directly with made-up calibrations. The fixture tests attach a virtual joystick, bind it
// to slot 0, set its axes, buttons or hat, poll, and then read the result from gControllers. That
// array, axisCalibration and calibrationMode are globals shared by the tests, so whatever a test
// changes has to be put back or set again before the next one relies on it.
TEST(NormalizeAxisTest, MapsThroughTheCalibration) {
    struct Case {
        int32_t raw;
        float expected;
    };
    // Each side of the centre is scaled by its own span: 50 is half of the 100 below the centre
    // and gives -0.5, while 200 is half of the 200 above it and gives 0.5. Readings beyond min or
    // max, such as -100 and 400, are clamped to the ends.
    const Case cases[] = {{50, -0.5f}, {100, 0.0f}, {200, 0.5f}, {400, 1.0f}, {-100, -1.0f}, {0, -1.0f}, {300, 1.0f}};
    for (const Case& c : cases) {
        // The calibration is built anew for each case because normalizeAxis can write to it in a
        // calibrating mode. The fields are in the order min, max, centre.
        SAxisCalibration calibration = {0, 300, 100};
        EXPECT_FLOAT_EQ(normalizeAxis(c.raw, calibration, -1.0f, 1.0f), c.expected) << c.raw;
    }
    // With min equal to the centre the lower span is zero, so a reading of 20 must yield the
    // middle value instead of a division by zero.
    SAxisCalibration flatLow = {100, 300, 100};
    EXPECT_FLOAT_EQ(normalizeAxis(20, flatLow, -1.0f, 1.0f), 0.0f) << "min equal to the centre";
    SAxisCalibration unit = {0, 300, 100};
    // The result is stretched to the requested range: 200 lies halfway up the upper side, and
    // halfway from the middle 0.5 to 1.0 is 0.75.
    EXPECT_FLOAT_EQ(normalizeAxis(200, unit, 0.0f, 1.0f), 0.75f);
}

TEST(NormalizeAxisTest, ExtremeCalibrationValuesDoNotOverflow) {
    // The distance from min to max is 4294967294 here, which does not fit in an int32_t.
    SAxisCalibration wide = {-2147483647, 2147483647, 0};
    EXPECT_FLOAT_EQ(normalizeAxis(2147483647, wide, -1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(normalizeAxis(-2147483647, wide, -1.0f, 1.0f), -1.0f);
    calibrationMode = kCalibrateRange;
    // Min starts at the top and max at the bottom, so the first reading replaces both. Subtracting
    // them before that would overflow.
    SAxisCalibration fresh = {2147483647, -2147483647, 0};
    normalizeAxis(2147483000, fresh, -1.0f, 1.0f);
    // The mode is global, and left on it would let later calls of normalizeAxis alter their
    // calibrations.
    calibrationMode = kCalibrateNone;
    EXPECT_EQ(fresh.centre, 2147483000) << "min, max and centre all become the reading";
}

// As in the program, the main window exists; without a display it never has the keyboard focus.
class VirtualPadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(createMainWindow(), nullptr); }

    void SetUp() override {
        initInputDevices();
        // Four axes, twelve buttons and one hat; the tests below count on this layout. The id is
        // the port that setupController takes.
        mId = plat::joystick::attachVirtual(4, 12, 1);
        ASSERT_GE(mId, 0) << "virtual joystick";
        for (SAxisCalibration& axis : axisCalibration[0]) {
            // Raw readings are the virtual axis value plus 32768, so this calibration covers the
            // full range from -32768 to 32767 with rest at 0.
            axis = {0, 65535, 32768};
        }
        setupController(0, kControllerGamePad, mId);
    }
    void TearDown() override {
        releaseController(0);
        // Slot 1 is bound by only one test, but releasing it here keeps that binding from reaching
        // the next test. Both slots are let go before their joystick is detached.
        releaseController(1);
        plat::joystick::detachVirtual(mId);
        killInputDevices();
    }
    int mId = -1;
};

TEST_F(VirtualPadTest, PollFillsTheControllerRecord) {
    // A reference, so the checks after each poll see the updated record.
    const SControllerState& pad = gControllers[0];
    EXPECT_EQ(pad.connected, 1);
    EXPECT_EQ(pad.axisPresent[2], 1);
    EXPECT_EQ(pad.axisPresent[3], 1);
    EXPECT_EQ(pad.axisPresent[4], 0);
    EXPECT_EQ(pad.hasDpad, 1);

    plat::joystick::setVirtualAxis(mId, 0, 32767);
    plat::joystick::setVirtualAxis(mId, 1, -32768);
    plat::joystick::setVirtualButton(mId, 3, true);
    // Hat angles are in hundredths of a degree, clockwise from up: 4500 is up and right, hence
    // dpadX 1 and dpadY -1. The hat also appears as buttons 28 to 31.
    plat::joystick::setVirtualHat(mId, 0, 4500);
    pollInputDevices();
    EXPECT_FLOAT_EQ(pad.axes[0], 1.0f);
    EXPECT_FLOAT_EQ(pad.axes[1], -1.0f);
    EXPECT_EQ(pad.buttons[3], 1);
    EXPECT_EQ(pad.buttonChanges[3], 1);
    EXPECT_EQ(pad.dpadX, 1);
    EXPECT_EQ(pad.dpadY, -1);
    EXPECT_EQ(pad.buttons[29], 1) << "right";
    EXPECT_EQ(pad.buttons[30], 1) << "up";
    EXPECT_EQ(pad.buttons[28] + pad.buttons[31], 0);
    EXPECT_EQ(pad.dpadXChange, 1);
    EXPECT_FLOAT_EQ(pad.idleTime, 0.0f);

    plat::joystick::setVirtualButton(mId, 3, false);
    // 0xFFFF is the released hat, not an angle.
    plat::joystick::setVirtualHat(mId, 0, 0xFFFF);
    pollInputDevices();
    EXPECT_EQ(pad.previousButtons[3], 1);
    EXPECT_EQ(pad.buttons[3], 0);
    // The change fields mark presses only: button 3 goes from 1 to 0 and the hat leaves the right,
    // yet both changes read 0. The release shows only by comparing with the previous values.
    EXPECT_EQ(pad.buttonChanges[3], 0);
    EXPECT_EQ(pad.dpadXChange, 0);
    EXPECT_EQ(pad.previousDpadX, 1);
}

TEST_F(VirtualPadTest, HatAnglesGiveDirections) {
    struct Case {
        uint32_t angle;
        int32_t h, v;
    };
    const Case cases[] = {{0, 0, -1},      {4500, 1, -1},  {9000, 1, 0},   {13500, 1, 1},
                          {18000, 0, 1},   {22500, -1, 1}, {27000, -1, 0}, {31500, -1, -1}};
    for (const Case& c : cases) {
        plat::joystick::setVirtualHat(mId, 0, c.angle);
        pollInputDevices();
        EXPECT_EQ(gControllers[0].dpadX, c.h) << c.angle;
        EXPECT_EQ(gControllers[0].dpadY, c.v) << c.angle;
    }
}

TEST_F(VirtualPadTest, UnpolledAndMissingControllers) {
    // Slot 1 shares the joystick with slot 0, so the button press below reaches slot 0 while slot
    // 1 stays untouched.
    setupController(1, kControllerUnpolled, mId);
    plat::joystick::setVirtualButton(mId, 0, true);
    pollInputDevices();
    EXPECT_EQ(gControllers[1].buttons[0], 0) << "type 4 is never polled";
    EXPECT_EQ(gControllers[1].connected, 1);

    setupController(1, kControllerGamePad, 7);
    EXPECT_EQ(gControllers[1].connected, 0) << "no such joystick";
    // Pulling the joystick out while button 0 is held: the next poll must clear the button along
    // with the connected flag, or it would stay pressed.
    plat::joystick::detachVirtual(mId);
    pollInputDevices();
    EXPECT_EQ(gControllers[0].connected, 0);
    EXPECT_EQ(gControllers[0].buttons[0], 0);
    // TearDown detaches mId, so it needs a joystick that is attached again.
    mId = plat::joystick::attachVirtual(4, 12, 1);
}

TEST_F(VirtualPadTest, CalibrationFollowsTheStick) {
    resetControllerCalibration(0);
    EXPECT_FALSE(isControllerCalibrated(0)) << "min, centre and max are equal";
    plat::joystick::setVirtualAxis(mId, 0, -20000);
    plat::joystick::setVirtualAxis(mId, 1, -20000);
    plat::joystick::setVirtualAxis(mId, 2, -20000);
    plat::joystick::setVirtualAxis(mId, 3, -20000);
    // Range calibration widens min and max to the current reading, so it is called once at each
    // extreme: -20000 + 32768 = 12768, and later 20000 + 32768 = 52768.
    calibrateControllerRange(0);
    for (int axis = 0; axis < 4; ++axis) {
        plat::joystick::setVirtualAxis(mId, axis, 20000);
    }
    calibrateControllerRange(0);
    for (int axis = 0; axis < 4; ++axis) {
        plat::joystick::setVirtualAxis(mId, axis, 100);
    }
    // The centre is taken last, with the stick near rest: 100 + 32768 = 32868. A poll at the same
    // position then gives exactly 0.
    calibrateControllerCenter(0);
    EXPECT_TRUE(isControllerCalibrated(0));
    EXPECT_EQ(axisCalibration[0][0].min, 12768);
    EXPECT_EQ(axisCalibration[0][0].max, 52768);
    EXPECT_EQ(axisCalibration[0][0].centre, 32868);
    pollInputDevices();
    EXPECT_FLOAT_EQ(gControllers[0].axes[0], 0.0f);
}

// The settings are read (start-up step 4) long before the input devices start (step 15). The pad
// is plugged in before the program starts; whatever attaching it did, the program's own start of
// the pads is undone before the settings are read, as it has not happened yet at that step.
TEST(ControllerStartTest, PadReadFromTheSettingsBeforeInputStartsHasItsDpadAndAxes) {
    const int id = plat::joystick::attachVirtual(4, 12, 1);
    ASSERT_GE(id, 0) << "virtual joystick";
    killInputDevices();
    for (SAxisCalibration& axis : axisCalibration[0]) {
        axis = {0, 65535, 32768};
    }
    TestFolder folder;
    // Type 2 is the game pad, and the port is the id of the joystick attached above.
    folder.write("kessa.ini",
                 "[Control]\r\nController_0_type=2\r\nController_0_pc_port=" + std::to_string(id) + "\r\n");
    {
        CIniFile ini(folder.file("kessa.ini").c_str(), "Control");
        readControllerSettings(ini);
    }
    const SControllerState& pad = gControllers[0];
    EXPECT_EQ(pad.connected, 1);
    EXPECT_EQ(pad.axisPresent[2], 1) << "Z";
    EXPECT_EQ(pad.axisPresent[3], 1) << "R";
    EXPECT_EQ(pad.hasDpad, 1);

    plat::joystick::setVirtualHat(id, 0, 27000);
    plat::joystick::setVirtualAxis(id, 2, 32767);
    plat::joystick::setVirtualAxis(id, 3, -32768);
    // The slot is polled directly, since the input devices have not been started yet.
    pollController(0);
    EXPECT_EQ(pad.dpadX, -1);
    EXPECT_EQ(pad.buttons[28], 1) << "left";
    EXPECT_FLOAT_EQ(pad.axes[2], 1.0f);
    EXPECT_FLOAT_EQ(pad.axes[3], -1.0f);

    initInputDevices();
    EXPECT_EQ(gControllers[0].connected, 1) << "starting the input devices keeps the pad";
    EXPECT_EQ(gControllers[0].hasDpad, 1);
    // No fixture cleans up here, so the test itself frees slot 0 and the joystick.
    releaseController(0);
    plat::joystick::detachVirtual(id);
    killInputDevices();
}

TEST_F(VirtualPadTest, SettingsRoundTrip) {
    TestFolder folder;
    const std::string file = folder.write("controls.ini", "[Control]\r\n");
    axisCalibration[0][1] = {10, 60000, 30000};
    {
        // The inner scope destroys the ini object before the file is read back, so anything it
        // writes on destruction is included.
        CIniFile ini(file.c_str(), "Control");
        writeControllerSettings(ini);
    }
    const std::string text = readFile(file);
    EXPECT_NE(text.find("Controller_0_pc_stick"), std::string::npos);
    EXPECT_NE(text.find("Controller_0_axis_1_max"), std::string::npos);
    EXPECT_EQ(text.find("Controller_1_pc_stick"), std::string::npos) << "empty slots keep only their type";
    EXPECT_EQ(text.find("Controller_1_axis"), std::string::npos);

    // Axis 1 gets a min and a max but no centre. The max of -7 lies below the min of 5 and is
    // still expected back as written, so reading does not sort or reject the pair.
    folder.write("read.ini", "[Control]\r\nController_0_type=2\r\nController_0_pc_port=" + std::to_string(mId) +
                                 "\r\nController_0_axis_1_min=5\r\nController_0_axis_1_max=-7\r\n");
    // Values unlike those in the file show which fields were read and which were kept.
    axisCalibration[0][1] = {1, 2, 3};
    CIniFile ini(folder.file("read.ini").c_str(), "Control");
    readControllerSettings(ini);
    EXPECT_EQ(gControllers[0].type, kControllerGamePad);
    EXPECT_EQ(gControllers[0].connected, 1);
    EXPECT_EQ(axisCalibration[0][1].min, 5);
    EXPECT_EQ(axisCalibration[0][1].max, -7);
    EXPECT_EQ(axisCalibration[0][1].centre, 3) << "a missing key keeps the table value";
    EXPECT_EQ(gControllers[2].type, 0);
}

}  // namespace
