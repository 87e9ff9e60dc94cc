#include "wincore/winstick.h"

void initInputDevices() {
}

void killInputDevices() {
}

void pollInputDevices() {
}
