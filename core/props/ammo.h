#pragma once
#include "core/actors/actor.h"
#include "core/anim/CKeyFramedModelInstance.h"

#include <cstdint>

constexpr int32_t kAmmoClassNameSize = 64;

// A pick-up: a keyframed model the heroine collects ammunition from.
class CAmmo : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    const SActorType* getActorType() const override { return &actorType; }

    CKeyFramedModelInstance model;
    char weaponClassName[kAmmoClassNameSize] = "CGun";
    int32_t ammoCount = 20;
    int32_t ammoType = 0;

    CAmmo();

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    // 2 for a hero, else 0.
    int32_t getInteractionType(CBraskActor* other) override;
    void exchangeProperties() override;

    void setAmmoCount(int32_t count);
    // Every class shows the same model for now; it is loaded at once.
    void setWeaponClass(const char* className);
};
