#include "engine/scale2DMode.h"

int32_t g2DScaleMode = 0;
