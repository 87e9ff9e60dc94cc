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

void initInputDevices();
void killInputDevices();
// Reads the controllers and the mouse device; once per pump.
void pollInputDevices();

// The controller keys of the main settings file (section "Control").
void readControllerSettings(CIniFile& ini);
void writeControllerSettings(CIniFile& ini);
