#include "core/creatures/creature.h"

#include "core/actors/event.h"
#include "support/fatal.h"

SActorType CHeinrich::actorType;
int32_t CHeinrich::loadedVersion = 4;

namespace {

// Their own modules add what they load and do; these are the calls level logic makes.
const SActorTypeRegistrar registerHeinrich(CHeinrich::actorType, "CHeinrich", newActorOfClass<CHeinrich>, &CHeinrich::loadedVersion, 4,
                                           &CEnemy::actorType, sizeof(CHeinrich));

}  // namespace

// The attack comes with the creature's own module.
void CHeinrich::strike(CCharacter*, const CVector&) {
}
