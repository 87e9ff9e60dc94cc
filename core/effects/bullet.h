#pragma once
#include "core/actors/actorHandle.h"
#include "core/actors/damage.h"
#include "support/CVector.h"

#include <cstdint>

class CBraskActor;

// Weapon kinds of a hit record that change how a bullet flies.
constexpr int32_t kWeaponMissile = 10;
constexpr int32_t kWeaponFastBullet = 16;

// A bullet, fast bullet or missile in flight.
class CBullet {
public:
    // The last sound this entry started; stays with the entry.
    int32_t soundHandle = 0;
    CVector position = {0.0f, 0.0f, 0.0f};
    float speed = 0.0f;
    float speedGrowth = 0.0f;
    CVector start = {0.0f, 0.0f, 0.0f};
    CVector direction = {0.0f, 0.0f, 0.0f};
    CVector endPoint = {0.0f, 0.0f, 0.0f};
    CVector endNormal = {0.0f, 0.0f, 0.0f};
    // Who fired; empty once that actor is gone.
    SActorHandle shooter;
    // What fired (the gun), named as the hits' source; empty once that actor is gone.
    SActorHandle source;
    int32_t active = 0;
    float smokeTimer = 0.0f;
    // Weapon kind in subtype, shooter in owner, ground type at the end in hitMaterial, and the
    // stop flag (the bullet ends at the first actor it hits) in explosive.
    SDamageInfo hit = {};
    uint8_t bulletHole = 0;

    void update();
    void render();

private:
    // Speed, loop sound, smoke and light of a missile.
    void updateMissile(float dt);
    // A fly-by sound when the bullet is about to pass the listener.
    void startFlyBy(const CVector& velocity);
};
