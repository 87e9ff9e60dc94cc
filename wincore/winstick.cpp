// Controllers: polling, calibration and the mouse device.
#include "wincore/winstick.h"

#include "engine/CIniFile.h"
#include "platform/joystick.h"
#include "platform/mouse.h"
#include "support/fatal.h"
#include "wincore/CWindow.h"
#include "wincore/inputidle.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Game controllers are polled into gControllers, one record per slot, and relative mouse motion is
// added to the sums kept with the message pump. pollInputDevices drives a pass: for each slot
// pollController saves the previous state, reads the device, scales the axes with axisCalibration
// and records what changed, after which the result is mapped to keys. calibrationMode is shared
// with normalizeAxis, which adjusts the calibration itself during a range or centre poll.
// setupController gives a slot its type and opens its device, and the settings functions load and
// store types and calibration.
SControllerState gControllers[kControllerSlots] = {};
int32_t joystickIds[kControllerSlots] = {0, 1, 2, 3};
int32_t calibrationMode = kCalibrateNone;

namespace {

constexpr int32_t kRawMax = 65535;
constexpr int32_t kRawCentre = 32768;
// On the -1..1 scale: smaller deflections do not count as input and leave the idle time running.
constexpr float kIdleAxisLimit = 0.1f;
constexpr uint32_t kHatCentred = 0xFFFF;
constexpr int32_t kHatButtonLeft = 28;
constexpr int32_t kHatButtonRight = 29;
constexpr int32_t kHatButtonUp = 30;
constexpr int32_t kHatButtonDown = 31;
constexpr int32_t kAxisButtons = 28;  // buttons 28..31 are the d-pad when a hat is read

constexpr SAxisCalibration kDefaultCalibration = {0, kRawMax, kRawCentre};

bool gMouseDevice = false;

bool isPolledType(const int32_t type) {
    return type != kControllerNone && type != kControllerUnpolled;
}

// The d-pad direction of a hat angle in hundredths of a degree.
void hatDirection(const uint32_t angle, int32_t& h, int32_t& v) {
    h = 0;
    v = 0;
    // Each direction covers 45 degrees around its axis, and up wraps through 0: 33750 and above or
    // 2250 and below. 9000 gives h = 1, v = 0 (right); 22500 gives h = -1, v = 1 (down and left).
    if (angle <= 2250 || angle >= 33750) {
        v = -1;
    } else if (angle <= 6750) {
        h = 1;
        v = -1;
    } else if (angle <= 11250) {
        h = 1;
    } else if (angle <= 15750) {
        h = 1;
        v = 1;
    } else if (angle <= 20250) {
        v = 1;
    } else if (angle <= 24750) {
        h = -1;
        v = 1;
    } else if (angle <= 29250) {
        h = -1;
    } else {
        h = -1;
        v = -1;
    }
}

void readDevice(const int32_t slot) {
    SControllerState& c = gControllers[slot];
    plat::joystick::Reading reading;
    if (!plat::joystick::poll(joystickIds[slot], reading)) {
        c.connected = 0;
        std::fill(std::begin(c.axes), std::end(c.axes), 0.0f);
        // Zeroed buttons differ from the saved previous ones, so recordChanges reports a button
        // held at the moment of loss as released.
        std::fill(std::begin(c.buttons), std::end(c.buttons), 0);
        return;
    }
    c.connected = 1;
    for (int32_t axis = 0; axis < 4; ++axis) {
        // Axes 0 and 1 are read on every device, 2 and 3 only when setupController found them; an
        // absent one keeps the 0 from set-up.
        if (axis < 2 || c.axisPresent[axis] != 0) {
            c.axes[axis] = normalizeAxis(static_cast<int32_t>(reading.axes[axis]), axisCalibration[slot][axis], -1.0f, 1.0f);
        }
    }
    for (int32_t button = 0; button < kAxisButtons; ++button) {
        c.buttons[button] = (reading.buttons >> button) & 1;
    }
    c.dpadX = 0;
    c.dpadY = 0;
    // The centred value 65535 has to be kept away from hatDirection, whose first test (33750 and
    // above) would take it for up.
    if (c.hasDpad != 0 && reading.hat != kHatCentred) {
        hatDirection(reading.hat, c.dpadX, c.dpadY);
    }
    c.buttons[kHatButtonLeft] = c.dpadX < 0 ? 1 : 0;
    c.buttons[kHatButtonRight] = c.dpadX > 0 ? 1 : 0;
    c.buttons[kHatButtonUp] = c.dpadY < 0 ? 1 : 0;
    c.buttons[kHatButtonDown] = c.dpadY > 0 ? 1 : 0;
}

void recordChanges(SControllerState& c) {
    if (c.dpadX != c.previousDpadX) {
        c.dpadXChange = c.dpadX;
    }
    if (c.dpadY != c.previousDpadY) {
        c.dpadYChange = c.dpadY;
    }
    for (int32_t button = 0; button < kControllerButtons; ++button) {
        if (c.buttons[button] != c.previousButtons[button]) {
            // Written only on a change, 1 for a press and 0 for a release; polls without a change
            // leave the last value standing.
            c.buttonChanges[button] = c.buttons[button];
        }
    }
}

bool showsInput(const SControllerState& c) {
    if (c.dpadX != 0 || c.dpadY != 0) {
        return true;
    }
    for (const int32_t button : c.buttons) {
        if (button != 0) {
            return true;
        }
    }
    for (const float axis : c.axes) {
        if (std::fabs(axis) > kIdleAxisLimit) {
            return true;
        }
    }
    return false;
}

void pollOnce(const int32_t slot, const int32_t mode) {
    // The mode is set for one poll of one slot; left on, every later poll would go on changing the
    // calibration.
    calibrationMode = mode;
    pollController(slot);
    calibrationMode = kCalibrateNone;
}

bool isSlot(const int32_t slot) {
    return slot >= 0 && slot < kControllerSlots;
}

}  // namespace

SAxisCalibration axisCalibration[kControllerSlots][kControllerAxes] = {
    {kDefaultCalibration, kDefaultCalibration, kDefaultCalibration, kDefaultCalibration, kDefaultCalibration,
     kDefaultCalibration},
    {kDefaultCalibration, kDefaultCalibration, kDefaultCalibration, kDefaultCalibration, kDefaultCalibration,
     kDefaultCalibration},
    {kDefaultCalibration, kDefaultCalibration, kDefaultCalibration, kDefaultCalibration, kDefaultCalibration,
     kDefaultCalibration},
    {kDefaultCalibration, kDefaultCalibration, kDefaultCalibration, kDefaultCalibration, kDefaultCalibration,
     kDefaultCalibration},
};

float normalizeAxis(const int32_t raw, SAxisCalibration& calibration, const float low, const float high) {
    // Calibration values come from the settings file: 64-bit arithmetic keeps sums in range.
    if (calibrationMode == kCalibrateRange) {
        // The range only widens. After a reset, samples 1000 and 61000 give the centre (1000 +
        // 61000) / 2 = 31000, which replaces a centre set earlier.
        calibration.min = std::min(calibration.min, raw);
        calibration.max = std::max(calibration.max, raw);
        calibration.centre = static_cast<int32_t>((static_cast<int64_t>(calibration.min) + calibration.max) / 2);
    } else if (calibrationMode == kCalibrateCentre) {
        calibration.centre = raw;
    }
    const double mid = (static_cast<double>(low) + high) * 0.5;
    const double value = raw;
    const double min = calibration.min;
    const double max = calibration.max;
    const double centre = calibration.centre;
    // The two sides of the centre are scaled apart, so a stick that rests off the middle still
    // reaches both ends. With limits 0 and 65535, centre 32768 and a result range of -1..1, raw
    // 16384 gives -1 + 1 * 16384 / 32768 = -0.5 and raw 32768 gives 0. A side of no width is
    // skipped to avoid a division by zero and leaves mid.
    double result = mid;
    if (raw < calibration.centre) {
        if (calibration.min < calibration.centre) {
            result = low + (mid - low) * (value - min) / (centre - min);
        }
    } else if (calibration.centre < calibration.max) {
        result = high + (mid - high) * (value - max) / (centre - max);
    }
    // A raw value outside the calibrated range would otherwise overshoot low or high.
    return static_cast<float>(std::clamp(result, static_cast<double>(low), static_cast<double>(high)));
}

void pollController(const int32_t slot) {
    if (!isSlot(slot) || !isPolledType(gControllers[slot].type)) {
        return;
    }
    SControllerState& c = gControllers[slot];
    c.previousDpadX = c.dpadX;
    c.previousDpadY = c.dpadY;
    std::copy(std::begin(c.buttons), std::end(c.buttons), std::begin(c.previousButtons));
    readDevice(slot);
    recordChanges(c);
    if (showsInput(c)) {
        c.idleTime = 0.0f;
    }
}

void pollInputDevices() {
    // Advanced before the polls, so that a slot with input ends the pass at an idle time of 0.
    advanceControllerIdleTimers();
    for (int32_t slot = 0; slot < kControllerSlots; ++slot) {
        pollController(slot);
    }
    int32_t dx = 0;
    int32_t dy = 0;
    if (gMouseDevice && plat::mouse::readRelative(dx, dy)) {
        mouseMotionX += dx;
        mouseMotionY += dy;
    }
    mapControllersToKeys();
}

void initInputDevices() {
    plat::joystick::init();
    int32_t dx = 0;
    int32_t dy = 0;
    gMouseDevice = plat::mouse::readRelative(dx, dy);  // also drops motion from before start
    if (!gMouseDevice) {
        debugPrintf("CONTROL: Failed to create mouse device, return code %08X\n", 0xFFFFFFFFu);
    }
    updateMouseMode();
    pollInputDevices();
}

void killInputDevices() {
    // Cleared first, because updateMouseMode reads it and then frees the pointer.
    gMouseDevice = false;
    updateMouseMode();
    plat::joystick::shutdown();
}

// Has to run again whenever one of the three conditions changes, as onActivateApp and the init and
// kill functions see to for theirs.
void updateMouseMode() {
    // A window, and the desktop behind a program in the background, need the pointer free.
    plat::mouse::setRelativeMode(gMouseDevice && windowModeFlag == 0 && appActive != 0);
}

void setupController(const int32_t slot, const int32_t type, const int32_t joystickId) {
    if (!isSlot(slot)) {
        return;
    }
    SControllerState& c = gControllers[slot];
    // The wipe also clears the previous button states, so a button held during set-up is recorded
    // as a fresh press by the poll at the end.
    std::memset(&c, 0, sizeof(c));
    c.type = type;
    joystickIds[slot] = joystickId;
    c.connected = 1;
    if (isPolledType(type)) {
        plat::joystick::Caps caps;
        if (!plat::joystick::open(joystickId, caps)) {
            c.connected = 0;
        } else {
            c.axisPresent[0] = 1;
            c.axisPresent[1] = 1;
            c.axisPresent[2] = caps.hasZ ? 1 : 0;
            c.axisPresent[3] = caps.hasR ? 1 : 0;
            c.hasDpad = caps.hasHat ? 1 : 0;
        }
    }
    pollInputDevices();
}

void releaseController(const int32_t slot) {
    if (isSlot(slot)) {
        // The slot's entries in joystickIds and axisCalibration are kept.
        std::memset(&gControllers[slot], 0, sizeof(gControllers[slot]));
    }
}

void resetControllerCalibration(const int32_t slot) {
    if (!isSlot(slot)) {
        return;
    }
    for (SAxisCalibration& axis : axisCalibration[slot]) {
        // Minimum and maximum start swapped, so the first sample replaces both. Raw 30000 makes
        // minimum, maximum and centre 30000, which normalizeAxis turns into 0 and
        // isControllerCalibrated rejects until range polls have seen the axis move.
        axis = {2147483647, -2147483647, 0};
    }
    pollOnce(slot, kCalibrateRange);
}

void calibrateControllerRange(const int32_t slot) {
    pollOnce(slot, kCalibrateRange);
}

void calibrateControllerCenter(const int32_t slot) {
    // Belongs after the range polls, since each of those puts the centre back to the midpoint.
    pollOnce(slot, kCalibrateCentre);
}

bool isControllerCalibrated(const int32_t slot) {
    if (!isSlot(slot)) {
        return false;
    }
    for (int32_t axis = 0; axis < kControllerAxes; ++axis) {
        const SAxisCalibration& a = axisCalibration[slot][axis];
        // Absent axes are passed over, since after a reset an axis that is not read keeps the
        // swapped limits. A slot with no present axis therefore returns true.
        if (gControllers[slot].axisPresent[axis] != 0 && !(a.min < a.centre && a.centre < a.max)) {
            return false;
        }
    }
    return true;
}

void readControllerSettings(CIniFile& ini) {
    char key[64];
    for (int32_t slot = 0; slot < kControllerSlots; ++slot) {
        int32_t type = 0;
        int32_t port = slot;
        std::snprintf(key, sizeof(key), "Controller_%d_type", slot);
        ini.getInt(key, &type);
        std::snprintf(key, sizeof(key), "Controller_%d_pc_port", slot);
        ini.getInt(key, &port);
        // The poll inside still scales with the earlier calibration; the values read below go
        // straight into the table that normalizeAxis uses and count from the next poll.
        setupController(slot, type, port);
        for (int32_t axis = 0; axis < kControllerAxes; ++axis) {
            SAxisCalibration& a = axisCalibration[slot][axis];
            std::snprintf(key, sizeof(key), "Controller_%d_axis_%d_min", slot, axis);
            ini.getInt(key, &a.min);
            std::snprintf(key, sizeof(key), "Controller_%d_axis_%d_max", slot, axis);
            ini.getInt(key, &a.max);
            std::snprintf(key, sizeof(key), "Controller_%d_axis_%d_center", slot, axis);
            ini.getInt(key, &a.centre);
        }
    }
}

void writeControllerSettings(CIniFile& ini) {
    char key[64];
    for (int32_t slot = 0; slot < kControllerSlots; ++slot) {
        const int32_t type = gControllers[slot].type;
        std::snprintf(key, sizeof(key), "Controller_%d_type", slot);
        ini.setInt(key, type);
        if (type == kControllerNone) {
            continue;
        }
        std::snprintf(key, sizeof(key), "Controller_%d_pc_stick", slot);
        ini.setInt(key, joystickIds[slot]);
        // pollController skips an unpolled type, so its axes are never scaled and no calibration
        // is stored.
        if (type == kControllerUnpolled) {
            continue;
        }
        for (int32_t axis = 0; axis < kControllerAxes; ++axis) {
            const SAxisCalibration& a = axisCalibration[slot][axis];
            std::snprintf(key, sizeof(key), "Controller_%d_axis_%d_min", slot, axis);
            ini.setInt(key, a.min);
            std::snprintf(key, sizeof(key), "Controller_%d_axis_%d_max", slot, axis);
            ini.setInt(key, a.max);
            std::snprintf(key, sizeof(key), "Controller_%d_axis_%d_center", slot, axis);
            ini.setInt(key, a.centre);
        }
    }
}
