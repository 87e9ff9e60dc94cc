/*
 * Reading and writing the main settings both do nothing here.
 */
#include "core/inivar.h"

void readMainSettings() {
}

void writeMainSettings() {
}
