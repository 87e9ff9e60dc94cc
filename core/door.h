#pragma once
#include "core/actor.h"
#include "core/lever.h"
#include "core/platform.h"
#include "core/spotLight.h"
#include "core/trigger.h"
#include "core/weapon.h"

#include <cstdint>

// ---- the door as far as level logic reaches it; its own module fills in the rest ----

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

