#pragma once
#include "core/characters/character.h"

#include <cstdint>

constexpr int32_t kHeroVersion = 14;

// The base of the characters players drive. Abstract: the weapon operations are the subclass's.
class CHero : public CCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    // Since the last damage reaction.
    float timeSinceHurt = 0.0f;
    // 1 the heroine, 2 the mentor, 3 the butcheress, 4 a second heroine type.
    int32_t heroType = 1;

    CHero();
    ~CHero() override;

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    // Triggers see a hero only while it is off the ground, or dying.
    int32_t isAvailable() const override;
    void exchangeProperties() override;
    void kill(int32_t damageType, const CVector* point, float force) override;

    // Puts the weapons away (true) or draws them (false).
    virtual void holsterWeapon(bool holster) = 0;
    virtual bool isWeaponDrawn() = 0;
};

// The heroine's class, for the callers that name it beside the heroes.
#include "core/characters/heroine/mainchar.h"
