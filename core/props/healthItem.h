#pragma once
#include "core/actors/actor.h"
#include "core/anim/CKeyFramedModelInstance.h"

#include <cstdint>

class CCharacter;

// A pick-up that gives hit points, a number of times.
class CHealthItem : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 3;
    CKeyFramedModelInstance model;
    // Uses left.
    int32_t useCount = 1;
    // Hit points given per use.
    float hpRestored = 50.0f;

    CHealthItem();

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    void process(float step) override;
    int32_t render() override;
    // 2 for a hero, else 0.
    int32_t getInteractionType(CBraskActor* other) override;
    void exchangeProperties() override;

    // Heals the character by one use, never above its maximum hit points nor below what it has;
    // the uses left.
    int32_t use(CCharacter* character);
};
