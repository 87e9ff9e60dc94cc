#pragma once
#include <cstdint>

// Game controllers by device number (0 = the first attached).
namespace plat::joystick {

struct Caps {
    bool hasZ = false;
    bool hasR = false;
    bool hasHat = false;
};

struct Reading {
    uint32_t axes[4] = {};    // X, Y, Z, R, each 0..65535 (32768 at rest)
    uint32_t buttons = 0;     // bit i = button i down
    uint32_t hat = 0xFFFF;    // hundredths of a degree clockwise from up, 0xFFFF centred
};

// Starts the joystick subsystem; false when it cannot run (then no device answers). Every call
// below starts it on first use, so devices answer before the program's input start-up too.
// Devices are read whether or not a window of the program has the keyboard focus.
bool init();
// Closes the devices and ends the start made by init or a first use.
void shutdown();

int count();
// Opens a device and reports what it has; false when there is no such device.
bool open(int id, Caps& caps);
// The device's current state; false when it does not answer.
bool poll(int id, Reading& reading);
// Runs the low- and high-frequency motors (0..1) for the given milliseconds; false when the
// device has no motors. Strengths of 0 stop them.
bool rumble(int id, float low, float high, uint32_t milliseconds);

// Virtual devices for tests: a device number, or -1. Virtual devices have motors whose last
// request lastVirtualRumble reports. They stay attached across shutdown and init, like a pad
// that is plugged in, until detached.
int attachVirtual(int axes, int buttons, int hats);
// The motor strengths (0..65535) of the last request to a virtual device; false when none came.
bool lastVirtualRumble(int id, uint16_t& low, uint16_t& high);
void detachVirtual(int id);
void setVirtualAxis(int id, int axis, int16_t value);
void setVirtualButton(int id, int button, bool down);
// Hat directions as poll reports them (0..35900, 0xFFFF centred).
void setVirtualHat(int id, int hat, uint32_t angle);

}  // namespace plat::joystick
