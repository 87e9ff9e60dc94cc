#pragma once
#include "support/CVector.h"

#include <cstdint>

// One blast: a light, flames and one damage pass.
class CExplosion {
public:
    CVector centre = {0.0f, 0.0f, 0.0f};
    // 1 when set up, falling by 0.5 a second; 0 idle.
    float intensity = 0.0f;
    float radius = 0.0f;
    float strength = 0.0f;
    uint8_t damagePending = 0;

    // The direction has no effect.
    void setup(const CVector& position, float radius, float strength, int32_t noDebris, const CVector& direction);
    void update();

private:
    // Hurts every actor within the radius that the level does not wall off, once.
    void damageActors();
};
