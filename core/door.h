#pragma once
#include "core/actor.h"
#include "core/lever.h"
#include "core/platform.h"
#include "core/spotLight.h"
#include "core/trigger.h"
#include "core/weapon.h"

#include <cstdint>

// ---- the doors and box actors as far as level logic reaches them; their own module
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

class CBoxActor : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    int32_t lightState = 0;
};

// ---- breakables as far as the heroine's melee targeting reaches them ----
// A breakable's hit points: above 0 while it can still be broken. Until the breakables land a
// stand-in (core/mainRules.cpp) counts every one as intact.
float breakableHitPoints(const CBraskActor* breakable);
