#include "core/character.h"

// The character classes are registered as abstract: their behaviour comes with the characters.
SActorType CCharacter::actorType;
int32_t CCharacter::loadedVersion = 1;
SActorType CEnemy::actorType;
int32_t CEnemy::loadedVersion = 1;
SActorType CHero::actorType;
int32_t CHero::loadedVersion = 1;
SActorType CMainCharacter::actorType;
int32_t CMainCharacter::loadedVersion = 1;

namespace {

const SActorTypeRegistrar registerCharacter(CCharacter::actorType, "CCharacter", nullptr, &CCharacter::loadedVersion,
                                            1, &CBraskActor::actorType, sizeof(CCharacter));
const SActorTypeRegistrar registerEnemy(CEnemy::actorType, "CEnemy", nullptr, &CEnemy::loadedVersion, 1,
                                        &CCharacter::actorType, sizeof(CEnemy));
const SActorTypeRegistrar registerHero(CHero::actorType, "CHero", nullptr, &CHero::loadedVersion, 1,
                                       &CCharacter::actorType, sizeof(CHero));
const SActorTypeRegistrar registerMainCharacter(CMainCharacter::actorType, "CMainCharacter", nullptr,
                                                &CMainCharacter::loadedVersion, 1, &CHero::actorType,
                                                sizeof(CMainCharacter));

}  // namespace

int32_t CCharacter::deathState() {
    return createStatus == CREATE_LIVE ? 0 : 2;
}

bool CCharacter::hasWeapon() const {
    return false;
}

bool CCharacter::isSpeaking() const {
    return false;
}

bool CCharacter::isScriptWalkDone() {
    return true;
}

bool CHero::isWeaponDrawn() {
    return false;
}
