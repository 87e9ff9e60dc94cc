#pragma once
#include <cstdint>

class CIniFile;

// Controllers and the mouse device.

constexpr int32_t kControllerSlots = 4;
constexpr int32_t kControllerAxes = 6;  // X, Y, Z, R, U, V
constexpr int32_t kControllerButtons = 32;

// Controller types: 0 none, 2 game pad, 4 a record that is never polled; any other nonzero type
// is polled like a game pad.
constexpr int32_t kControllerNone = 0;
constexpr int32_t kControllerGamePad = 2;
constexpr int32_t kControllerUnpolled = 4;

struct SControllerState {
    int32_t type;
    int32_t connected;
    int32_t axisPresent[kControllerAxes];
    int32_t hasDpad;
    float axes[kControllerAxes];  // -1..1
    int32_t dpadXChange;          // written whenever the direction changes
    int32_t dpadYChange;
    int32_t buttonChanges[kControllerButtons];
    int32_t dpadX;  // -1 left, 0, 1 right
    int32_t previousDpadX;
    int32_t dpadY;  // -1 up, 0, 1 down
    int32_t previousDpadY;
    int32_t buttons[kControllerButtons];
    int32_t previousButtons[kControllerButtons];
    float idleTime;  // seconds since this controller last showed input
};

extern SControllerState gControllers[kControllerSlots];

// Raw readings of one axis that map onto its range.
struct SAxisCalibration {
    int32_t min;
    int32_t max;
    int32_t centre;
};

// 0 normal; 1 widens the range by each reading; 2 takes the reading as the centre.
constexpr int32_t kCalibrateNone = 0;
constexpr int32_t kCalibrateRange = 1;
constexpr int32_t kCalibrateCentre = 2;

extern int32_t joystickIds[kControllerSlots];
extern SAxisCalibration axisCalibration[kControllerSlots][kControllerAxes];
extern int32_t calibrationMode;

void initInputDevices();
void killInputDevices();
// Reads the controllers and the mouse device; once per pump.
void pollInputDevices();
// The mouse device reports motion past the screen's edges (relative mode) while the main window
// is full screen and the program is in the foreground; called whenever either changes.
void updateMouseMode();

void pollController(int32_t slot);
// Sets a slot up for a joystick and polls all input.
void setupController(int32_t slot, int32_t type, int32_t joystickId);
void releaseController(int32_t slot);

// Calibration for the game's calibration menus.
void resetControllerCalibration(int32_t slot);
void calibrateControllerRange(int32_t slot);
void calibrateControllerCenter(int32_t slot);
bool isControllerCalibrated(int32_t slot);

// Maps a raw reading onto low..high through the axis's calibration (which calibration mode may
// change first).
float normalizeAxis(int32_t raw, SAxisCalibration& calibration, float low, float high);

// The controller keys of the main settings file (section "Control").
void readControllerSettings(CIniFile& ini);
void writeControllerSettings(CIniFile& ini);
