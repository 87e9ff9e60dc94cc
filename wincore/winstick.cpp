#include "wincore/winstick.h"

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
