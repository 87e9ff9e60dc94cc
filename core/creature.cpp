/*
 * Sets up the type records of five creature classes, registers them under CEnemy's type during
 * static initialisation, and gives their operations small bodies that mostly store a value. The
 * operation with real conditions is infectVictim, which ties a daemite to one soldier and asks
 * that soldier whether it is busy.
 */
#include "core/creature.h"

#include "core/event.h"
#include "support/fatal.h"

// Kept above the registrars: objects in one source file are initialised from top to bottom, so
// each record is ready before its registrar uses it.
SActorType CSoldier::actorType;
int32_t CSoldier::loadedVersion = 0;
SActorType CBeliar::actorType;
int32_t CBeliar::loadedVersion = 0;
SActorType CQueen::actorType;
int32_t CQueen::loadedVersion = 0;
SActorType CDaemite::actorType;
int32_t CDaemite::loadedVersion = 0;
SActorType CHeinrich::actorType;
int32_t CHeinrich::loadedVersion = 0;

namespace {

// Registered without a factory until their own modules build them.
const SActorTypeRegistrar registerSoldier(CSoldier::actorType, "CSoldier", nullptr, &CSoldier::loadedVersion, 0,
                                          &CEnemy::actorType, 0);
const SActorTypeRegistrar registerBeliar(CBeliar::actorType, "CBeliar", nullptr, &CBeliar::loadedVersion, 0,
                                         &CEnemy::actorType, 0);
const SActorTypeRegistrar registerQueen(CQueen::actorType, "CQueen", nullptr, &CQueen::loadedVersion, 0,
                                        &CEnemy::actorType, 0);
const SActorTypeRegistrar registerDaemite(CDaemite::actorType, "CDaemite", nullptr, &CDaemite::loadedVersion, 0,
                                          &CEnemy::actorType, 0);
const SActorTypeRegistrar registerHeinrich(CHeinrich::actorType, "CHeinrich", nullptr, &CHeinrich::loadedVersion, 0,
                                           &CEnemy::actorType, 0);

}  // namespace

// The throws, the body-part motions and the attack come with the creatures' own modules.
void CSoldier::tossGrenade(CCharacter* const target) {
    victim = target;
}

void CSoldier::spitOutCigarette() {
}

bool CSoldier::isBusy() {
    return false;
}

void CBeliar::scaleFromScript(const int32_t size) {
    sizeLevel = size;
}

void CBeliar::giveParts() {
}

void CQueen::reveal() {
    gEventList->setPersistentEvent("RevealQueen", true);
}

// Takes a host only while there is none. Each refusal returns before host and variant are written,
// so a failed call leaves the daemite unchanged. The null test must precede the type test and the
// messages that print the soldier's name.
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
    // The cast relies on the type test just above.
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
