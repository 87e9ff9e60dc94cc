#pragma once

// The projectile and explosion pools.
class CFire {
public:
    // Empties every pool.
    void reset();
};

extern CFire* gFire;
