#pragma once
#include "core/actor.h"

#include <cstdint>

// ---- the camera path actor as far as level logic names it; its own module adds the path ----

class CCameraPathActor : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
};
