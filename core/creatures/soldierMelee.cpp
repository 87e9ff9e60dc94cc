/*
 * Guarding ignores both arguments and changes nothing, and dodging always reports false.
 */
#include "core/creatures/soldier.h"

void CSoldier::guard(const int32_t, const int32_t) {
}

bool CSoldier::dodge() {
    return false;
}
