#pragma once
#include "core/characters/character.h"
#include "core/creatures/daemite.h"
#include "core/creatures/daemiteCluster.h"
#include "core/creatures/mutate.h"
#include "core/creatures/queen.h"
#include "core/creatures/soldier.h"

#include <cstdint>

// ---- the creatures as far as level logic reaches them; their own modules fill in the rest ----

class CHeinrich : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // Attacks at the position; target may be null.
    virtual void strike(CCharacter* target, const CVector& position);
};
