#pragma once
#include "support/CVector.h"

// The weights of one cardinal-spline segment at a parameter. The four control values are the
// point before the segment, its start, its end and the point after it; the curve passes through
// the start at u = 0 and the end at u = 1.
struct SSplineBasis {
    float pos[4];
    float deriv[4];

    // Both weight sets for u (0..1 inside the segment); tension 0 is the Catmull-Rom spline,
    // 1 gives zero-length tangents at the control points.
    void set(float u, float tension);
    CVector& point(CVector& out, const CVector& p0, const CVector& p1, const CVector& p2, const CVector& p3) const;
    // The derivative by u, not normalised.
    CVector& tangent(CVector& out, const CVector& p0, const CVector& p1, const CVector& p2, const CVector& p3) const;
    float scalar(float a, float b, float c, float d) const;
    // Angles in radians, unwrapped so that no step between neighbours exceeds half a turn; the
    // result is not wrapped back.
    float angle(float a, float b, float c, float d) const;
};
