#include "core/curtain.h"

// The record is filled in and registered with the class's own module.
SActorType CCurtain::actorType;
int32_t CCurtain::loadedVersion = 10;
