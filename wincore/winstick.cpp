#include "wincore/winstick.h"

SControllerState gControllers[kControllerSlots] = {};

void initInputDevices() {
}

void killInputDevices() {
}

void readControllerSettings(CIniFile& ini) {
    (void)ini;
}

void writeControllerSettings(CIniFile& ini) {
    (void)ini;
}

void pollInputDevices() {
}
