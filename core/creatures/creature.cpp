#include "core/creatures/creature.h"

#include "core/actors/event.h"
#include "support/fatal.h"

SActorType CMutate::actorType;
int32_t CMutate::loadedVersion = 5;
SActorType CQueen::actorType;
int32_t CQueen::loadedVersion = 3;
SActorType CDaemite::actorType;
int32_t CDaemite::loadedVersion = 4;
SActorType CHeinrich::actorType;
int32_t CHeinrich::loadedVersion = 4;

namespace {

// Their own modules add what they load and do; these are the calls level logic makes.
const SActorTypeRegistrar registerMutate(CMutate::actorType, "CMutate", newActorOfClass<CMutate>, &CMutate::loadedVersion, 5,
                                         &CEnemy::actorType, sizeof(CMutate));
const SActorTypeRegistrar registerQueen(CQueen::actorType, "CQueen", newActorOfClass<CQueen>, &CQueen::loadedVersion, 3,
                                        &CEnemy::actorType, sizeof(CQueen));
const SActorTypeRegistrar registerDaemite(CDaemite::actorType, "CDaemite", newActorOfClass<CDaemite>, &CDaemite::loadedVersion, 4,
                                          &CEnemy::actorType, sizeof(CDaemite));
const SActorTypeRegistrar registerHeinrich(CHeinrich::actorType, "CHeinrich", newActorOfClass<CHeinrich>, &CHeinrich::loadedVersion, 4,
                                           &CEnemy::actorType, sizeof(CHeinrich));

}  // namespace

// The body-part motions and the attack come with the creatures' own modules.
void CQueen::reveal() {
    gEventList->setPersistentEvent("RevealQueen", true);
}

bool CDaemite::infectVictim(CBraskActor* const soldier, const bool variantFlag) {
    if (host != nullptr) {
        debugPrintf("CDaemite::infectVictim - %s already has a host\n", name);
        return false;
    }
    if (soldier == nullptr) {
        debugPrintf("CDaemite::infectVictim - no host given\n");
        return false;
    }
    if (!isActorOfType(soldier, CSoldier::actorType.hash)) {
        debugPrintf("CDaemite::infectVictim - %s is not a soldier\n", soldier->name);
        return false;
    }
    if (static_cast<CSoldier*>(soldier)->isBusy()) {
        debugPrintf("CDaemite::infectVictim - %s is busy\n", soldier->name);
        return false;
    }
    host = soldier;
    variant = variantFlag ? 1 : 0;
    return true;
}

void CHeinrich::strike(CCharacter*, const CVector&) {
}
