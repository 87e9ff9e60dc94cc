#pragma once

// The gore and blood pools.
void initGorePools();
void freeGorePools();

// The gore of the level: blood splats and the particles drawn after the water.
class CGore {
public:
    void renderSplats();
    void renderParticles();
};

extern CGore* gGore;
