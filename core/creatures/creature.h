#pragma once
#include "core/characters/character.h"
#include "core/creatures/daemite.h"
#include "core/creatures/daemiteCluster.h"
#include "core/creatures/heinrich.h"
#include "core/creatures/soldier.h"

#include <cstdint>

// ---- the creatures as far as level logic reaches them; their own modules fill in the rest ----

class CMutate : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
};

class CQueen : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // Sets the reveal motion state and turns on the persistent event "RevealQueen".
    virtual void reveal();
};
