#pragma once
#include "core/actors/actor.h"
#include "core/props/cameraKeys.h"

#include <cstdint>

// The most evaluations setup makes to find the box of the path.
constexpr int32_t kMaxCameraPathSamples = 3600;

// An invisible placed actor holding a camera path; the cinematic camera samples it each frame.
class CCameraPathActor : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    const SActorType* getActorType() const override { return &actorType; }

    CCameraPath path;

    // The box of the path's positions (the actor moves to its centre); never drawn.
    void setup() override;
    void exchangeProperties() override;

    // The camera at the time along the path: position, angles and focal length. False while the
    // path has no keys.
    bool getCameraAt(float time, CVector& position, CVector& angles, float& focalLength) const;
    // The start time of the path's last key; false while the path has no keys.
    virtual bool getLastKeyTime(float& time) const;
};
