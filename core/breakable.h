#pragma once
#include "core/actor.h"

#include <cstdint>

// ---- breakables as far as level logic and the heroine's targeting reach them; their own module
// fills in the rest ----

class CBreakable : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
};

// A breakable's hit points: above 0 while it can still be broken. Until the breakables land a
// stand-in counts every one as intact.
float breakableHitPoints(const CBraskActor* breakable);
