#pragma once

// The projectile and explosion pools, drawn with the solid geometry and after the water.
class CFire {
public:
    // Empties every pool.
    void reset();
    static void renderOpaque();
    static void renderTransparent();
};

extern CFire* gFire;
