#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorHandle.h"
#include "core/anim/CKeyFramedModelInstance.h"

#include <cstdint>

// A lamp on a post that the level script can make follow an actor: the head tilts and turns
// toward it, the post only turns. It casts no light of its own.
class CSpotLight : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    const SActorType* getActorType() const override { return &actorType; }

    CKeyFramedModelInstance postModel;
    CKeyFramedModelInstance topModel;
    // The actor aimed at, set by the script's turnToFace; empty for none, and once it is destroyed.
    SActorHandle trackedActor;

    CSpotLight();

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    void exchangeProperties() override;

    // The tracked actor while it still exists; a destroyed one is forgotten.
    CBraskActor* liveTarget();
};
