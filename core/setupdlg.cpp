/*
 * Provides the set-up options entry point, whose body is empty.
 */
#include "core/setupdlg.h"

void runSetupOptions() {
}
