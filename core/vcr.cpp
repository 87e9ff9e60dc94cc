/*
 * Defines the global gVcr, whose init and kill do nothing.
 */
#include "core/vcr.h"

CVcr gVcr;

void CVcr::init() {
}

void CVcr::kill() {
}
