#pragma once
#include <cstdint>

struct SWorkVertex;

// Software triangles and polygons drawn by several threads at once: the frame's rows are taken in
// bands by the threads, and a thread draws the list's triangles (or the polygon) that reach its
// band clipped to it, so each row is drawn by one thread in the list's order and comes out as if
// drawn by one thread. The threads are chosen from the list's work and from how the machine lately
// kept up.

// Draws the triangles in order as CMini3D::rasterTriangle would; triangles with an index past
// count are left out. The drawing state must not change until it returns.
void rasterTriangleList(const SWorkVertex* list, int32_t count, const uint16_t* indices, int32_t triangles);

// Draws a convex polygon of 3 to 16 vertices that passes the cull test as CMini3D::rasterPolygon
// would, its rows shared by the threads as a list's. The drawing state must not change until it
// returns.
void rasterPolygonShared(const SWorkVertex* polygon, int32_t count);

// The threads drawing (the caller's included): the processor count, at most 16, unless set.
// Setting 0 returns to the processor count; 1 draws on the caller's thread alone.
void setRasterThreadCount(int32_t count);
int32_t rasterThreadCount();
// Stops the worker threads; they start again when next needed.
void releaseRasterThreads();
