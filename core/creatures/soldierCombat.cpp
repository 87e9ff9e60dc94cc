/*
 * Sets attackRange from the held weapon, or to 6 without a positive range.
 */
#include "core/creatures/soldier.h"

void CSoldier::updateAttackRange() {
    const float range = getHeldWeaponRange(this);
    attackRange = range > 0.0f ? range : 6.0f;
}

bool CSoldier::canFireAtVictim() {
    return false;
}

bool CSoldier::startKnifeMove(const bool) {
    return false;
}
