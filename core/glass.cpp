#include "core/glass.h"

// The record is filled in and registered with the glass's own module.
SActorType CGlass::actorType;
int32_t CGlass::loadedVersion = 12;
