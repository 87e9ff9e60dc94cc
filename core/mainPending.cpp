#include "core/mainchar.h"

// Stand-ins until the heroine's scripted fights and weapon hands land: they find nothing and change
// nothing.

void CMainCharacter::updateScriptedFight() {
}

bool CMainCharacter::setFightState(int32_t) {
    return false;
}

void CMainCharacter::pickUpGuns() {
}

void CMainCharacter::updateWeaponHands(float) {
}

void CMainCharacter::cycleWeaponMode() {
}

void CMainCharacter::chooseHandTargets() {
}

bool CMainCharacter::aimTargetBefore(const STargetEntry& a, const STargetEntry& b) {
    return a.distanceSq < b.distanceSq;
}
