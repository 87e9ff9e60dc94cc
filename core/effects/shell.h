#pragma once
#include "core/effects/particle.h"

#include <cstdint>

class C3DModel;

// An ejected cartridge shell; it bounces on the floor under its start point.
class CShell : public CBraskParticle {
public:
    CVector angles = {0.0f, 0.0f, 0.0f};
    // The third component stays 0.
    CVector spin = {0.0f, 0.0f, 0.0f};
    int32_t bounceCount = 0;
    // Not owned.
    C3DModel* model = nullptr;

    CShell();
    void update() override;
    void render() override;
    bool onHit(const CVector& normal) override;
};
