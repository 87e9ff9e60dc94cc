/*
 * Declares a CBraskActor subclass that adds only static type data.
 */
#pragma once
#include "core/actor.h"

#include <cstdint>

class CCurtain : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
};
