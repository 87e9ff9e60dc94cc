// The 3D layer's 2D-scale mode flag.
#include "engine/scale2DMode.h"

int32_t g2DScaleMode = 0;
