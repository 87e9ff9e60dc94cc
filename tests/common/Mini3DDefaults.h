#pragma once
#include <cstdint>

// The 3D layer's state as a fresh program has it, for the fields tests change; no software drawing
// threads running.
void restoreLayerDefaults();
// A 64 x 48 viewport seen by a camera at the origin looking along +z, depths 1 to 100: a model
// point (x, y, z) lands at (32 + 32 x / z, 24 - 32 y / z).
void useTestCamera();

// The null back end on a screen of the size for 2D drawing tests: the 3D layer and a texture cache
// of 64 made, the 2D layer's screen size set; close puts them back as they were.
class CNullTestScreen {
public:
    // False when the back end does not bind or take the mode.
    bool open(int32_t width, int32_t height);
    void close();

private:
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};
