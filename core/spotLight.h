#pragma once
#include "core/actor.h"

// A spot light on a post: its stand-in as far as the level script reaches it.
class CSpotLight : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // The actor the light turns to follow; null for none.
    CBraskActor* trackedActor = nullptr;
};
