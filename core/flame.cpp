#include "core/flame.h"

// The record is filled in and registered with the class's own module.
SActorType CFlame::actorType;
int32_t CFlame::loadedVersion = 11;
