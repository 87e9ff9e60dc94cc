/*
 * Registers CTrigger during static initialisation, with its factory, class version 15 and
 * CBraskActor as parent type.
 */
#include "core/trigger.h"

SActorType CTrigger::actorType;
int32_t CTrigger::loadedVersion = 15;

namespace {

const SActorTypeRegistrar registerTrigger(CTrigger::actorType, "CTrigger", newActorOfClass<CTrigger>,
                                          &CTrigger::loadedVersion, 15, &CBraskActor::actorType, sizeof(CTrigger));

}  // namespace
