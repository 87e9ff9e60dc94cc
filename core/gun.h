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
};
