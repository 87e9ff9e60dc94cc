#pragma once
#include "engine/vertexFormats.h"

#include <cstdint>

// The 3D layer's software path for the lists the back end does not take: each list is prepared
// into the working list (transformed, lit, fogged, outcodes) and drawn. The flags are the list's
// composed flags.
namespace mini3dSoftware {

// Stops the program when a list has more vertices than the working list holds.
void checkListSize(int32_t count);
void polyList(const SVertex* vertices, int32_t count, uint16_t* indices, int32_t triangles);
void polyList(const SVertexD3DL* vertices, int32_t count, uint16_t* indices, int32_t triangles);
// Four vertices in two triangles, without hardwareActive, go as one quadrilateral.
void polyList(const SVertexD3DTL* vertices, int32_t count, uint16_t* indices, int32_t triangles);
// Strips: segment i joins vertex i and vertex i + 1.
void lineList(const SVertexD3DL* vertices, int32_t count, int32_t flags);
void lineList(const SVertexD3DTL* vertices, int32_t count);
void dotList(const SVertexD3DL* vertices, int32_t count, int32_t flags);
void dotList(const SVertexD3DTL* vertices, int32_t count);
// One screen-space segment: to the back end's line list when active, otherwise, without
// hardwareActive, a line of the start vertex's colour clipped to the clip rectangle.
void drawSegment(const SVertexD3DTL* segment, int32_t flags);

}  // namespace mini3dSoftware
