#include "core/mainchar.h"

// Stand-ins until the heroine's scripted fights and weapon hands land: they find nothing and change
// nothing.

void CMainCharacter::updateScriptedFight() {
}

bool CMainCharacter::setFightState(int32_t) {
    return false;
}

void CMainCharacter::updateWeaponHands(float) {
}

void CMainCharacter::cycleWeaponMode() {
}

int32_t CMainCharacter::desiredHandAction(SWeaponHand&) {
    return 0;
}

void CMainCharacter::onHandActionReached(SWeaponHand&, int32_t) {
}

int32_t CMainCharacter::holsterAction(const SWeaponHand&, int32_t) {
    return 12;
}

bool CMainCharacter::mustPutAway(SWeaponHand&) {
    return false;
}

void CMainCharacter::dropHandWeapon(SWeaponHand&) {
}

void CMainCharacter::storeHandWeapon(SWeaponHand&) {
}

void CMainCharacter::moveCarriedGun(int32_t, int32_t) {
}

void CMainCharacter::bindArmLayer(SWeaponHand&) {
}

bool CMainCharacter::gunFitsMode(SWeaponHand&, bool) {
    return true;
}

CBraskActor* CMainCharacter::pickGunForMode(int32_t, CBraskActor*) {
    return nullptr;
}
