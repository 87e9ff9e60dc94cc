#include "core/breakable.h"

// The record is filled in and registered with the breakables' own module.
SActorType CBreakable::actorType;
int32_t CBreakable::loadedVersion = 12;

float breakableHitPoints(const CBraskActor*) {
    return 1.0f;
}
