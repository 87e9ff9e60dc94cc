#pragma once
#include "support/CVector.h"

#include <cstdint>

// The level-wide water surface. Only the level and its glide are here so far; the simulated
// grid and its drawing come with the water surface module.
class CWater {
public:
    float opacity = 0.75f;
    int32_t waterR = 2;
    int32_t waterG = 136;
    int32_t waterB = 130;
    float level = -33.5f;
    float targetLevel = -33.5f;
    float levelTime = 0.0f;

    // Seconds above 0 glide to the level; otherwise it changes at once.
    void setLevel(float target, float seconds);
    // One frame of dt seconds (stand-in: nothing moves yet).
    void update(float dt);
    // The surface height at a point; without a grid, the level.
    float getHeight(const CVector& point) const;
    // The simulated grid's set-up, release and drawing (stand-ins until the grid exists).
    void setup();
    void release();
    void draw();
};

extern CWater* gWater;
