#pragma once
#include "support/CVector.h"

#include <cstdint>

struct SVertex;

// Thin camera-facing strands (chain links, rope-ladder ropes and rungs): each is two crossed
// quads, one across the camera's up vector and one across its side vector.
constexpr int32_t kCrossedStripVertices = 8;
constexpr int32_t kCrossedStripIndices = 12;

// The camera's side and up vectors (its rotation without roll, every element scaled).
void crossedStripAxes(float scale, CVector& side, CVector& up);
// The eight vertices of the strand from a to b: a + up, a - up, a + side, a - side, then the same
// at b; u runs along the strand, v across it.
void writeCrossedStripVertices(SVertex* out, const CVector& a, const CVector& b, const CVector& side, const CVector& up,
                               const CVector& normal);
// The strand's four triangles, its vertices numbered from first.
void writeCrossedStripIndices(uint16_t* out, uint16_t first);
