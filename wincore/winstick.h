#pragma once

class CIniFile;

// Controllers and the mouse device.
void initInputDevices();
void killInputDevices();
// Reads the controllers and the mouse device; once per pump.
void pollInputDevices();

// The controller keys of the main settings file (section "Control").
void readControllerSettings(CIniFile& ini);
void writeControllerSettings(CIniFile& ini);
