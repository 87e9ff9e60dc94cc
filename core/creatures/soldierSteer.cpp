/*
 * Steering takes a time step, ignores it and changes nothing.
 */
#include "core/creatures/soldier.h"

void CSoldier::steer(const float) {
}
