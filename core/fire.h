#pragma once
#include "support/CVector.h"

#include <cstdint>

// The projectile and explosion pools, drawn with the solid geometry and after the water.
class CFire {
public:
    // Empties every pool.
    void reset();
    static void renderOpaque();
    static void renderTransparent();
    // Chunks resting on faces that were just switched off fall again.
    void dropChunksOnHiddenFaces();
    // An explosion of the size at the position; the second magnitude scales its damage.
    virtual ~CFire() = default;
    virtual void createExplosion(const CVector& position, float size, float magnitude, int32_t genericDamage,
                         const CVector& motion);
};

extern CFire* gFire;
