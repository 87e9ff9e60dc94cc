/*
 * Answers the questions about the heroine's moves with fixed values: each state test says no, and
 * the actions change nothing. Callers therefore see no attack, grab or throw begin, whatever state
 * they pass in.
 */
#include "core/mainchar.h"

// Stand-ins: the controls and moves fill these in.

bool CMainCharacter::isStandingState(int32_t) {
    return false;
}
bool CMainCharacter::isAttackState(int32_t) {
    return false;
}
bool CMainCharacter::isQuickTurnState(int32_t) {
    return false;
}
bool CMainCharacter::isAirborneState(int32_t) {
    return false;
}
bool CMainCharacter::isHarpoonState(int32_t) {
    return false;
}
bool CMainCharacter::isAirHarpoonState(int32_t) {
    return false;
}
bool CMainCharacter::isPowerMoveState(int32_t) {
    return false;
}
bool CMainCharacter::isComboStartState(int32_t) {
    return false;
}
bool CMainCharacter::isMeleeRefusedState(int32_t) {
    return false;
}
int32_t CMainCharacter::attackLevel(int32_t) {
    return 0;
}
// The answer is 10 whatever the arguments, not 0 as in attackLevel.
int32_t CMainCharacter::chooseAttack(int32_t, int32_t) {
    return 10;
}
// Hands the given state back, so the caller's choice stands.
int32_t CMainCharacter::rageAttack(const int32_t s) {
    return s;
}
// The state is passed by reference and left untouched, so the caller keeps the one it came with.
void CMainCharacter::chooseLocomotionState(int32_t&) {
}
void CMainCharacter::blendLocomotion() {
}
void CMainCharacter::walkToScriptDest(const CVector&, int32_t&) {
}
void CMainCharacter::meleeAttack(int32_t, int32_t&) {
}
bool CMainCharacter::strikeByState(int32_t) {
    return false;
}
int32_t CMainCharacter::playSwingSound(int32_t, int32_t) {
    return 1;
}
void CMainCharacter::weaponAttack(int32_t, int32_t&) {
}
bool CMainCharacter::throwGrenade(SWeaponHand&) {
    return false;
}
void CMainCharacter::quickTurn() {
}
bool CMainCharacter::startGrab(int32_t&) {
    return false;
}
int32_t CMainCharacter::targetKind(CBraskActor*) {
    return 0;
}
void CMainCharacter::updateBladeSweeps() {
}
void CMainCharacter::updateTrails(int32_t, float, float) {
}
// Reports false, but still clears the ground pointer, so a caller that reads it finds null and not
// an old actor; null may be passed when the ground is not wanted.
bool CMainCharacter::probeMove(const CVector&, CBraskActor** const ground) {
    if (ground != nullptr) {
        *ground = nullptr;
    }
    return false;
}
