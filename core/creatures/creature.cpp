#include "core/creatures/creature.h"

#include "core/actors/event.h"
#include "support/fatal.h"

SActorType CMutate::actorType;
int32_t CMutate::loadedVersion = 5;
SActorType CQueen::actorType;
int32_t CQueen::loadedVersion = 3;

namespace {

// Their own modules add what they load and do; these are the calls level logic makes.
const SActorTypeRegistrar registerMutate(CMutate::actorType, "CMutate", newActorOfClass<CMutate>, &CMutate::loadedVersion, 5,
                                         &CEnemy::actorType, sizeof(CMutate));
const SActorTypeRegistrar registerQueen(CQueen::actorType, "CQueen", newActorOfClass<CQueen>, &CQueen::loadedVersion, 3,
                                        &CEnemy::actorType, sizeof(CQueen));

}  // namespace

// The body-part motions and the attack come with the creatures' own modules.
void CQueen::reveal() {
    gEventList->setPersistentEvent("RevealQueen", true);
}
