#pragma once
#include "engine/SRasterEdge.h"

#include <cstdint>

// The software rasteriser's edge table, rebuilt for every primitive: the edges stored, the first row
// of the highest edge and the end row of the lowest.
constexpr int32_t kEdgeTableSize = 16;
extern SRasterEdge gEdgeTable[kEdgeTableSize];
extern int32_t gEdgeCount;
extern int32_t gLowestFirstRow;
extern int32_t gHighestEndRow;

// Buffer mode: the buffer's bits per pixel (32 or 8) and the bounds of its spans, rows top to
// bottom (exclusive), columns in 16.16 and the right column as an integer.
extern int32_t gBufferBitsPerPixel;
extern int32_t gBufferTop;
extern int32_t gBufferBottom;
extern int32_t gBufferLeft;
extern int32_t gBufferRight;
extern int32_t gBufferRightColumn;
