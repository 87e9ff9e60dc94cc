#pragma once
#include "core/effects/particle.h"

#include <cstdint>

// The fuse of a grenade thrown by a gun or an emitter.
constexpr float kGrenadeFuse = 3.0f;
// A thrower tests a grenade's arc this much short of its landing, which lies on the target.
constexpr float kArcShortening = 0.05f;

// A thrown grenade (kind 0) or stick of dynamite (kind 1).
class CGrenade : public CBraskParticle {
public:
    float effectTimer = 0.0f;
    float fuse = 0.0f;
    int32_t bounceSound = 0;
    int32_t fuseSound = 0;
    int32_t kind = 0;
    CVector angles = {0.0f, 0.0f, 0.0f};
    CVector spin = {0.0f, 0.0f, 0.0f};

    void update() override;
    void render() override;
    bool onHit(const CVector& normal) override;
};
