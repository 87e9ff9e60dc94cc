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

void CMainCharacter::chooseHandTargets() {
}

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

bool CMainCharacter::freeHolster(int32_t, int32_t&) {
    return false;
}

void CMainCharacter::dropAllGuns() {
}
