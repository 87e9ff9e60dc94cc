#include "core/boxActor.h"

SActorType CBoxActor::actorType;
int32_t CBoxActor::loadedVersion = 36;

namespace {

// The box's own module adds what it loads and does; this is what level logic reaches.
const SActorTypeRegistrar registerBoxActor(CBoxActor::actorType, "CBoxActor", newActorOfClass<CBoxActor>,
                                           &CBoxActor::loadedVersion, 36, &CBraskActor::actorType, sizeof(CBoxActor));

}  // namespace
