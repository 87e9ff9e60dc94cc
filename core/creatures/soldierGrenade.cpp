/*
 * Always declines a grenade throw: decideGrenadeThrow answers false whatever the soldier's state.
 */
#include "core/creatures/soldier.h"

bool CSoldier::decideGrenadeThrow() {
    return false;
}
