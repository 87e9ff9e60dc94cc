#pragma once
#include "engine/vertexFormats.h"
#include "support/CVector.h"

#include <cstdint>

// One pre-lit vertex at a point, with its colour (0xAARRGGBB) and texture coordinates.
inline void setPrelitVertex(SVertexD3DL& vertex, const CVector& point, const uint32_t colour, const float u,
                            const float v) {
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.z = point.z;
    vertex.reserved = 0;
    vertex.color = colour;
    vertex.specular = 0;
    vertex.u = u;
    vertex.v = v;
}
