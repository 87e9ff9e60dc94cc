#include "core/mainchar.h"

// Stand-ins until the heroine's rules, rails, feeding victims, harpoon, scripted fights and weapon
// hands land: they find nothing and change nothing.

CCharacter* CMainCharacter::findTauntTarget() {
    return nullptr;
}

void CMainCharacter::chooseMeleeTarget(int32_t) {
    aimTarget = nullptr;
    aimTargetKind = 0;
}

int32_t CMainCharacter::getMotionTimeEffect() {
    return 0;
}

bool CMainCharacter::resolveSpiralKickContact(int32_t&, bool) {
    return false;
}

void CMainCharacter::updatePrompts() {
}

void CMainCharacter::chooseFeedVictim() {
    feedVictim = nullptr;
}

CVector& CMainCharacter::getFeedVictimHeadPoint(CVector& out) {
    out = position;
    return out;
}

void CMainCharacter::startBiteCamera() {
}

void CMainCharacter::updateBiteCamera() {
}

void CMainCharacter::updateFeedHold(int32_t& turnKind, float& turnAmount, float, CBraskActor*) {
    turnKind = 0;
    turnAmount = 0.0f;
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
