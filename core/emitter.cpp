#include "core/emitter.h"

// The record is filled in and registered with the class's own module.
SActorType CEmitter::actorType;
int32_t CEmitter::loadedVersion = 23;
