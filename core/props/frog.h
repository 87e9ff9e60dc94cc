#pragma once
#include "core/characters/character.h"

#include <cstdint>

// An ambient frog: rests, now and then hops in a new direction with a croak, and stays near where
// it was put. It cannot be hit or hurt, never dies, and thinks only while it is on screen.
class CFrog : public CCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    const SActorType* getActorType() const override { return &actorType; }

    // Seconds to the next hop.
    float hopTimer = 0.0f;
    CVector homePosition = {0.0f, 0.0f, 0.0f};
    float homeRadius = 10.0f;

    CFrog();

    void setup() override;
    void process(float step) override;
    bool hitTest(CCollisionInfo& query) override;
    void takeDamage(SDamageInfo& damage) override;
    int32_t deathState() override { return 0; }
    void exchangeProperties() override;

    // Plays the motions for the time; a motion that uses none of it cannot hold the frame.
    virtual void advanceMotion(float time);
};
