#pragma once

// Controllers and the mouse device.
void initInputDevices();
void killInputDevices();
// Reads the controllers and the mouse device; once per pump.
void pollInputDevices();
