#pragma once

// The level's global water surface.
class CWater {
public:
    void setup();
    void release();
    void draw();
};

extern CWater* gWater;
