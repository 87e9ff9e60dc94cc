#pragma once
#include "core/characters/character.h"

#include <cstdint>

// ---- the creatures as far as level logic reaches them; their own modules fill in the rest ----

class CSoldier : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // Sets the victim and starts a grenade throw at it.
    virtual void tossGrenade(CCharacter* target);
    // Throws the cigarette when the motion allows it.
    virtual void spitOutCigarette();
    // True while the soldier cannot be taken as a host.
    bool isBusy() override;
    // ---- the soldier's answer to an ally's call, asked by the enemy base ----
    using CEnemy::playSpeech;
    // The soldier's speech line of the category (10 hurtresponse, 16 panicresponse).
    virtual void playSpeech(int32_t category);

    // Which kind of soldier the model makes it; type 10 draws its bump pass without a third texture.
    int32_t soldierType = 0;
};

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

class CDaemite : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    CBraskActor* host = nullptr;
    int32_t variant = 0;
    // Starts the infestation of the soldier; refused (with a debug message) when there is a host
    // already, no host given, a host that is not a soldier, or a busy one. True when started.
    bool infectVictim(CBraskActor* soldier, bool variantFlag);
};

class CHeinrich : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // Attacks at the position; target may be null.
    virtual void strike(CCharacter* target, const CVector& position);
};
