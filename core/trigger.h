#pragma once
#include "core/actor.h"

// A trigger volume: its stand-in as far as the level script reaches it.
class CTrigger : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // The actor that last set the trigger off; null before anything did.
    CBraskActor* lastActivator = nullptr;
};
