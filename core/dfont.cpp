/*
 * Provides font setup and teardown as calls that do nothing.
 */
#include "core/dfont.h"

void initFonts() {
}

void killFonts() {
}
