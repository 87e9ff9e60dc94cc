/*
 * Builds each distance from simpler ones. Two triangles are compared by running every edge of one
 * against the other. A segment first looks for a crossing and otherwise takes the least distance
 * from its ends to the triangle and from itself to the three edges. Points go through the closest
 * point on the triangle, and nothing is kept between calls.
 */
#pragma once
// Exact distances between points, segments and triangles in double precision, the references the
// shape tests against a triangle are compared with.
#include "sweepReference.h"

#include <algorithm>
#include <cmath>

namespace triref {

using sweepref::cross;
using sweepref::D3;
using sweepref::dot;
using sweepref::length;

// The closest point of the triangle a, b, c to p, by the triangle's Voronoi regions.
inline D3 closestPointOnTriangle(const D3& p, const D3& a, const D3& b, const D3& c) {
    const D3 ab = b - a;
    const D3 ac = c - a;
    const D3 ap = p - a;
    const double d1 = dot(ab, ap);
    const double d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0) {
        return a;
    }
    const D3 bp = p - b;
    const double d3 = dot(ab, bp);
    const double d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) {
        return b;
    }
    // vc is the unscaled weight of c, not positive when p projects onto or beyond edge ab. For an
    // edge of length 4 with p beside it 1 from a, d1 = 4 and d3 = -12, so the point lies at 4 / 16
    // = 0.25.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        return a + ab * (d1 / (d1 - d3));
    }
    const D3 cp = p - c;
    const double d5 = dot(ab, cp);
    const double d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) {
        return c;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        return a + ac * (d2 / (d2 - d6));
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Inside the face, b and c get their share of the summed weights; starting from a leaves it
    // the rest.
    const double denominator = 1.0 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

inline double pointTriangleDistance(const D3& p, const D3& a, const D3& b, const D3& c) {
    return length(p - closestPointOnTriangle(p, a, b, c));
}

// Where the segment p..q crosses the triangle's plane inside the triangle, as a parameter.
inline bool segmentCrossesTriangle(const D3& p, const D3& q, const D3& a, const D3& b, const D3& c, double* at) {
    const D3 n = cross(b - a, c - a);
    const double dp = dot(n, p - a);
    const double dq = dot(n, q - a);
    // Equal values mean a segment parallel to the plane, which would divide by zero below. An end
    // exactly on the plane still goes on.
    if ((dp > 0.0 && dq > 0.0) || (dp < 0.0 && dq < 0.0) || dp == dq) {
        return false;
    }
    const double t = dp / (dp - dq);
    const D3 x = p + (q - p) * t;
    const double s0 = dot(n, cross(b - a, x - a));
    const double s1 = dot(n, cross(c - b, x - b));
    const double s2 = dot(n, cross(a - c, x - c));
    if (s0 < 0.0 || s1 < 0.0 || s2 < 0.0) {
        return false;
    }
    if (at != nullptr) {
        *at = t;
    }
    return true;
}

inline double segmentTriangleDistance(const D3& p, const D3& q, const D3& a, const D3& b, const D3& c) {
    // A segment through the middle has its ends and all edges at a positive distance, so the
    // minimum below would miss the contact.
    if (segmentCrossesTriangle(p, q, a, b, c, nullptr)) {
        return 0.0;
    }
    return std::min({pointTriangleDistance(p, a, b, c), pointTriangleDistance(q, a, b, c),
                     sweepref::segmentSegmentDistance(p, q, a, b), sweepref::segmentSegmentDistance(p, q, b, c),
                     sweepref::segmentSegmentDistance(p, q, c, a)});
}

inline double triangleTriangleDistance(const D3* f, const D3* t) {
    double best = 1e300;
    for (int k = 0; k < 3; ++k) {
        best = std::min(best, segmentTriangleDistance(f[k], f[(k + 1) % 3], t[0], t[1], t[2]));
        best = std::min(best, segmentTriangleDistance(t[k], t[(k + 1) % 3], f[0], f[1], f[2]));
    }
    return best;
}

}  // namespace triref
