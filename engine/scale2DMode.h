#pragma once
#include <cstdint>

// The 3D layer's 2D-scale mode flag: set while the layer draws at 2D scale (0 after set-up). The
// world's second-pass props draw nothing while it is set.
extern int32_t g2DScaleMode;
