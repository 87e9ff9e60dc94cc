#pragma once
#include "core/actor.h"

#include <cstdint>

// ---- the camera path actor as far as level logic names it; its own module adds the path ----

class CCameraPathActor : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
    // The camera at the time along the path: position, angles and focal length. False while the
    // actor holds no path (until the path comes with its own module, always).
    bool getCameraAt(float time, CVector& position, CVector& angles, float& focalLength) const;
    // The time of the path's last key; false while the actor holds no path (until the path comes
    // with its own module, always).
    virtual bool getLastKeyTime(float& time) const;
};
