#pragma once
#include <cstdint>

// The immediate-mode 3D layer.
class CMini3D {
public:
    static int32_t init();
    static void kill();
    static void restoreVideoMode();
};
