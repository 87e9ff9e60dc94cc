/*
 * Adds to the base actor only static data shared by emitters.
 */
#pragma once
#include "core/actor.h"

#include <cstdint>

class CEmitter : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
};
