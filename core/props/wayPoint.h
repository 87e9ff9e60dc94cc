#pragma once
#include "core/actors/actor.h"

#include <cstdint>

// An invisible marker naming a spot; other code finds way points by class and name.
class CWayPoint : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 3;

    CWayPoint();

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    int32_t renderSecondPass() override;
    void exchangeProperties() override;

private:
    // Blocks of version 2 and below were written by a trigger: its placement is kept.
    void loadTriggerBlock(int32_t version);
};
