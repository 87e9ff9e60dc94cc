#pragma once
#include "core/world/setcolid.h"

#include <cstdint>

// Operations of the face-list tests (kinds 3 and 7; the tests themselves are members of
// CCollisionInfo).

// A vertex of a polygon in a moving face's sweep space: the weights of the face's first two
// vertices, the part of the motion, and which world-triangle corners it derives from (1 T0, 2 T1,
// 4 T2, joined for points cut between them).
struct CBaryClipVert {
    float u;
    float v;
    float t;
    int32_t bits;
};

// Polygons are clipped in arrays of this many vertices; each clip adds at most one.
constexpr int32_t kBaryPolygonSize = 10;

// True when the (unnormalised) axis separates the triangles: their projections only touch or lie
// apart. Axes whose squared length is below 1e-6 separate nothing.
bool trianglesSeparatedOnAxis(const CVector& axis, const CVector* first, const CVector* second);

// Keeps the part of the polygon where normal . (u, v, t) - d > 0; answers the output count. Fewer
// than 3 input vertices give none; so does an input too large for the output to hold.
int32_t clipBaryPolygon(const float* normal, float d, const CBaryClipVert* in, int32_t count, CBaryClipVert* out);

// Squared distance between the segments a0..a1 and b0..b1 from their lines' closest points, each
// parameter clamped to the segment on its own; 1e30 for (nearly) parallel segments.
float segmentDistanceSquared(const CVector& a0, const CVector& a1, const CVector& b0, const CVector& b1);
