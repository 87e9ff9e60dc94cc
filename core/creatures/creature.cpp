#include "core/creatures/creature.h"

#include "core/actors/event.h"
#include "support/fatal.h"

SActorType CQueen::actorType;
int32_t CQueen::loadedVersion = 3;
SActorType CHeinrich::actorType;
int32_t CHeinrich::loadedVersion = 4;

namespace {

// Their own modules add what they load and do; these are the calls level logic makes.
const SActorTypeRegistrar registerQueen(CQueen::actorType, "CQueen", newActorOfClass<CQueen>, &CQueen::loadedVersion, 3,
                                        &CEnemy::actorType, sizeof(CQueen));
const SActorTypeRegistrar registerHeinrich(CHeinrich::actorType, "CHeinrich", newActorOfClass<CHeinrich>, &CHeinrich::loadedVersion, 4,
                                           &CEnemy::actorType, sizeof(CHeinrich));

}  // namespace

// The body-part motions and the attack come with the creatures' own modules.
void CQueen::reveal() {
    gEventList->setPersistentEvent("RevealQueen", true);
}

void CHeinrich::strike(CCharacter*, const CVector&) {
}
