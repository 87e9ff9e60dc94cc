#pragma once
#include "core/actor.h"

#include <cstdint>

// ---- the box actor as far as level logic reaches it; its own module fills in the rest ----

class CBoxActor : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    int32_t lightState = 0;
};
