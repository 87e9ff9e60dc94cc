#include "core/character.h"

#include "core/actorType.h"
#include "core/script.h"

// The character classes' records, with their format versions; their behaviour comes with the
// characters.
SActorType CCharacter::actorType;
int32_t CCharacter::loadedVersion = 16;
SActorType CEnemy::actorType;
int32_t CEnemy::loadedVersion = 19;
SActorType CHero::actorType;
int32_t CHero::loadedVersion = 14;
SActorType CMainCharacter::actorType;
int32_t CMainCharacter::loadedVersion = 2;

namespace {

// Abstract classes register without a factory and with size 0.
const SActorTypeRegistrar registerCharacter(CCharacter::actorType, "CCharacter", nullptr, &CCharacter::loadedVersion,
                                            16, &CBraskActor::actorType, 0);
const SActorTypeRegistrar registerEnemy(CEnemy::actorType, "CEnemy", nullptr, &CEnemy::loadedVersion, 19,
                                        &CCharacter::actorType, 0);
const SActorTypeRegistrar registerHero(CHero::actorType, "CHero", nullptr, &CHero::loadedVersion, 14,
                                       &CCharacter::actorType, 0);
const SActorTypeRegistrar registerMainCharacter(CMainCharacter::actorType, "CMainCharacter",
                                                newActorOfClass<CMainCharacter>, &CMainCharacter::loadedVersion, 2,
                                                &CHero::actorType, sizeof(CMainCharacter));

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

// The voice and the mouth come with the characters; the line's time and the script's speaker are
// kept here.
void CCharacter::speak(const char*, const float duration, CLipSyncData*, bool) {
    gScript->clearSpeaker(this);
    speechTimer = duration;
}

bool CCharacter::isScriptWalkDone() {
    return true;
}

// Damage, death and the carry hands come with the character classes.
void CCharacter::hurt(int32_t, float) {
}

void CCharacter::kill(int32_t, const CVector*, float) {
}

void CCharacter::clearControls() {
    controls = SCharacterControls();
}

int32_t CCharacter::findHand(const char*) {
    return -1;
}

int32_t CCharacter::handCount() {
    return 0;
}

CBraskActor* CCharacter::handItem(int32_t) {
    return nullptr;
}

void CCharacter::pickupObjectNow(CBraskActor*, int32_t, const SXform&) {
}

void CCharacter::releaseHand(int32_t, bool) {
}

CMotionController* CCharacter::getMotionController() {
    return nullptr;
}

void CMainCharacter::dumpWeapons() {
}

bool CHero::isWeaponDrawn() {
    return false;
}

namespace {
// The object whose address marks a disabled victim.
char noVictimMarker;
}  // namespace

CBraskActor* const kNoVictim = reinterpret_cast<CBraskActor*>(&noVictimMarker);

// The level script's calls wait for the character classes; until then they change nothing.
void CCharacter::setFollowTarget(CBraskActor*, float, float) {
}

void CCharacter::setScriptWalkTimer(float) {
}

void CCharacter::setDoorToOpen(CBraskActor*) {
}

bool CCharacter::isDoorCleared() {
    return true;
}

void CCharacter::setEyes(int32_t, int32_t, float) {
}

void CCharacter::setMouth(int32_t, float) {
}

void CCharacter::setLookAtTarget(CBraskActor*) {
}

void CCharacter::walkToActor(CBraskActor*) {
}

void CHero::holsterWeapon(bool) {
}

void CCharacter::startGesture(const char*) {
}

// Models and severing come with the character classes.
CDeformableModelInstance* CCharacter::getModelInstance() {
    return nullptr;
}

bool CCharacter::severPart(CBodyPart*, int32_t, int32_t, int32_t) {
    return false;
}

CBraskActor* gHeroes[kMaxHeroes] = {};
int32_t gNumHeroes = 0;

// The character's set-up as a hero comes with the characters.
void prepareCharacterAsHero(CBraskActor*) {
}

void setCharacterPlayer(CBraskActor* const character, const int32_t player) {
    if (character != nullptr && actorIsA(character, "CCharacter")) {
        static_cast<CCharacter*>(character)->playerIndex = player;
    }
}
