#pragma once

// Controllers and the mouse device.
void initInputDevices();
void killInputDevices();
