#include "core/mainchar.h"

// Stand-ins until the heroine's rules, rails, feeding victims, harpoon, scripted fights and weapon
// hands land: they find nothing and change nothing.

void CMainCharacter::updateRailSlide(float, CVector&, int32_t&) {
}

int32_t CMainCharacter::handleJumpButton(float, int32_t&) {
    return currentMotionState();
}

void CMainCharacter::updateHarpoon(float, int32_t&) {
}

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
