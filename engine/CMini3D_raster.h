#pragma once
#include "engine/SRasterEdge.h"

#include <cstdint>

// The software rasteriser's edge table, rebuilt for every primitive: the edges stored, the first row
// of the highest edge and the end row of the lowest. Each thread that draws bands has its own.
constexpr int32_t kEdgeTableSize = 16;
extern thread_local SRasterEdge gEdgeTable[kEdgeTableSize];
extern thread_local int32_t gEdgeCount;
extern thread_local int32_t gLowestFirstRow;
extern thread_local int32_t gHighestEndRow;

struct SWorkVertex;

// CMini3D::rasterTriangle drawing only the frame rows from bandTop up to bandBottom (exclusive):
// each row gets exactly the pixels the whole triangle gives it.
void rasterTriangleRows(const SWorkVertex* a, const SWorkVertex* b, const SWorkVertex* c, int32_t bandTop,
                        int32_t bandBottom);
// The same for a triangle known to pass the cull test.
void rasterFacingTriangleRows(const SWorkVertex* a, const SWorkVertex* b, const SWorkVertex* c, int32_t bandTop,
                              int32_t bandBottom);
// CMini3D::rasterPolygon drawing only the rows from bandTop up to bandBottom (exclusive), for a
// polygon of 3 to 16 vertices known to pass the cull test.
void rasterFacingPolygonRows(const SWorkVertex* polygon, int32_t count, int32_t bandTop, int32_t bandBottom);
// The rows the software spans can draw in the current frame.
int32_t rasterRowLimit();

// Buffer mode: the buffer's bits per pixel (32 or 8) and the bounds of its spans, rows top to
// bottom (exclusive), columns in 16.16 and the right column as an integer.
extern int32_t gBufferBitsPerPixel;
extern int32_t gBufferTop;
extern int32_t gBufferBottom;
extern int32_t gBufferLeft;
extern int32_t gBufferRight;
extern int32_t gBufferRightColumn;
