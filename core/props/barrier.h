#pragma once
#include "core/actors/actor.h"

#include <cstdint>

constexpr int32_t kBarrierClassListSize = 200;

// An invisible box that stops movement, optionally only that of chosen actor classes.
class CBarrier : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 2;
    const SActorType* getActorType() const override { return &actorType; }

    // Width, height, depth.
    CVector size = {5.0f, 5.0f, 5.0f};
    int32_t addToPathGrid = 1;
    // A class-filter expression; empty stops every mover.
    char effectClassNameList[kBarrierClassListSize] = {};

    void setup() override;
    int32_t renderSecondPass() override;
    bool hitTest(CCollisionInfo& query) override;
    void enterSet() override;
    void exchangeProperties() override;
};
