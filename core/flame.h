/*
 * Declares an actor class with its shared type record and version number.
 */
#pragma once
#include "core/actor.h"

#include <cstdint>

class CFlame : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
};
