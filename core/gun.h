#pragma once
#include "core/door.h"

#include <cstdint>

// Every firearm and throwable the characters carry. Its own module adds the gun types, the shot
// and the settings; the carry hands only need a gun to stop firing when it is let go.
class CGun : public CWeapon {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // Lets go of the trigger and ends a looping shot sound.
    virtual void stopFiring();

    // The weapon type 0..34; its stats come with the gun module.
    int32_t gunType = 0;
    // 0 two-handed, 1 one-handed, 2 thrown, 3 heavy, 4 placeholder.
    int32_t carryKind = 0;
};
