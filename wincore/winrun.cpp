#include "wincore/winrun.h"

void initTimer() {
}

void killTimer() {
}
