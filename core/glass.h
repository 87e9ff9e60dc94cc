#pragma once
#include "core/actor.h"

#include <cstdint>

// ---- the glass pane as far as the world's drawing and events reach it; its own module fills in
// the rest ----

class CGlass : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    // Read by the event condition isBroken.
    int32_t brokenFlag = 0;
    // Width (local x, centred), height (local y, up from the position) and thickness (local z).
    CVector glassSize = {4.0f, 4.0f, 0.1f};
    // Nonzero: the world pass draws the reflection in the pane before the rest of the world.
    int32_t mirrorFlag = 0;
    // The pane itself; false when it is out of view.
    bool drawPane();
};
