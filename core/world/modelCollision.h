#pragma once
#include "core/world/setcolid.h"

#include <cstdint>

// The twelve triangles of a box by corner number (bit 1 x maximum, 2 y maximum, 4 z maximum),
// two per face in the order x min, x max, y min, y max, z min, z max, all wound outward.
extern const int32_t kBoxTriangleCorners[12][3];
