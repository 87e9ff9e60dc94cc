#pragma once
#include <cstdint>

// The immediate-mode 3D layer.
class CMini3D {
public:
    static int32_t init();
    static void kill();
    static void restoreVideoMode();
    // The drawing area in screen pixels; also sets the 2D clip rectangle.
    static void setViewport(float left, float top, float right, float bottom);
};
