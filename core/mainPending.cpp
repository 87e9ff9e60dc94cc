/*
 * Gives the heroine's weapon handling fixed answers, so guns are neither picked up, moved nor
 * dropped. Only aimTargetBefore compares real data.
 */
#include "core/mainchar.h"

// Stand-ins until the heroine's scripted fights and weapon hands land: they find nothing and change
// nothing.

void CMainCharacter::pickUpGuns() {
}

void CMainCharacter::updateWeaponHands(float) {
}

void CMainCharacter::cycleWeaponMode() {
}

void CMainCharacter::chooseHandTargets() {
}

// Squared distances order the same way as distances, which saves the root: 4 comes before 9 as 2
// does before 3. The strict comparison puts neither of two equal entries first, as the standard
// sorting functions require.
bool CMainCharacter::aimTargetBefore(const STargetEntry& a, const STargetEntry& b) {
    return a.distanceSq < b.distanceSq;
}

CCharacter* CMainCharacter::findNearestHostile() {
    return nullptr;
}

int32_t CMainCharacter::compareGuns(CBraskActor*, CBraskActor*) {
    return 0;
}

int32_t CMainCharacter::bestHolster(int32_t) {
    return -1;
}

// The reference is not written when the answer is false, so the result must be tested before the
// slot is read.
bool CMainCharacter::freeHolster(int32_t, int32_t&) {
    return false;
}

void CMainCharacter::dropAllGuns() {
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
