#pragma once
#include "core/actor.h"
#include "core/platform.h"
#include "core/weapon.h"

#include <cstdint>

constexpr int32_t kLeverTextSize = 64;

// ---- the doors, levers and box actors as far as level logic reaches them; their own module
// fills in the rest ----

class CDoor : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // 0 closed, 1 opening, 2 open, 3 closing.
    int32_t doorState = 0;
    // Sets the state and repositions the door.
    virtual void setDoorState(int32_t state);
    // Raises the door's open event, as a character that reached it asks.
    void raiseOpenEvent();
    // ---- door approach ----
    // Where a character coming from the point stands to work the door, the offset taken from the
    // side it comes from.
    virtual void getOpenStandPos(CVector& out, const CVector& offset, const CVector& from);
};

class CLever : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    float param = 0.0f;
    char onEvent[kLeverTextSize] = {};
    char offEvent[kLeverTextSize] = {};
    char sound[kLeverTextSize] = {};
    CLever* linkedLever = nullptr;
    // A crossing of 0 or 1 runs the off or on event (and, unless quiet, plays the sound); the
    // value passes to the linked levers.
    void setParam(float value, bool quiet);
};

class CBoxActor : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    int32_t lightState = 0;
};

// ---- the platforms, triggers, spot lights and weapons as far as the level script reaches them;
// their own module fills in the rest ----

class CTrigger : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // The actor that last set the trigger off; null before anything did.
    CBraskActor* lastActivator = nullptr;
};

class CSpotLight : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // The actor the light turns to follow; null for none.
    CBraskActor* trackedActor = nullptr;
};

// ---- breakables as far as the heroine's melee targeting reaches them ----
// A breakable's hit points: above 0 while it can still be broken. Until the breakables land a
// stand-in (core/mainRules.cpp) counts every one as intact.
float breakableHitPoints(const CBraskActor* breakable);
