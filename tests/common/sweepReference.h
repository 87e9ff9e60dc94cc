#pragma once
// Brute-force first contacts of moving spheres and capsules in double precision, by fine
// stepping of the gap along the motion and bisection of the step that closes it. Shared by the
// collision tests and benchmarks as the reference the swept contacts are compared with.
#include <algorithm>
#include <cmath>

namespace sweepref {

struct D3 {
    double x;
    double y;
    double z;
};

inline D3 operator+(const D3& a, const D3& b) {
    return D3{a.x + b.x, a.y + b.y, a.z + b.z};
}
inline D3 operator-(const D3& a, const D3& b) {
    return D3{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline D3 operator*(const D3& a, const double s) {
    return D3{a.x * s, a.y * s, a.z * s};
}
inline double dot(const D3& a, const D3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline D3 cross(const D3& a, const D3& b) {
    return D3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const D3& a) {
    return std::sqrt(dot(a, a));
}

// Distance from a point to the segment a..b.
inline double pointSegmentDistance(const D3& p, const D3& a, const D3& b) {
    const D3 ab = b - a;
    const double l2 = dot(ab, ab);
    double t = l2 > 0.0 ? dot(p - a, ab) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return length(p - (a + ab * t));
}

// Distance between the segments p0..p1 and q0..q1: the closest pair over the clamped
// parameters, found by checking the interior solution and every end against the other segment.
inline double segmentSegmentDistance(const D3& p0, const D3& p1, const D3& q0, const D3& q1) {
    double best = std::min({pointSegmentDistance(p0, q0, q1), pointSegmentDistance(p1, q0, q1),
                            pointSegmentDistance(q0, p0, p1), pointSegmentDistance(q1, p0, p1)});
    const D3 d1 = p1 - p0;
    const D3 d2 = q1 - q0;
    const D3 r = p0 - q0;
    const double a = dot(d1, d1);
    const double e = dot(d2, d2);
    const double b = dot(d1, d2);
    const double denominator = a * e - b * b;
    if (denominator > 1e-12 * a * e) {
        const double c = dot(d1, r);
        const double f = dot(d2, r);
        const double s = (b * f - c * e) / denominator;
        const double t = (a * f - b * c) / denominator;
        if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0) {
            best = std::min(best, length((p0 + d1 * s) - (q0 + d2 * t)));
        }
    }
    return best;
}

// Distance from a point to the infinite line through a with direction d, and the point's
// parameter along d (in units of d).
inline double pointLineDistance(const D3& p, const D3& a, const D3& d, double* along) {
    const double l2 = dot(d, d);
    const double t = dot(p - a, d) / l2;
    if (along != nullptr) {
        *along = t;
    }
    return length(p - (a + d * t));
}

// Closest points of the infinite lines a + d u and q + e s: false when they are parallel.
inline bool lineLineClosest(const D3& a, const D3& d, const D3& q, const D3& e, double* u, double* s) {
    const D3 r = a - q;
    const double dd = dot(d, d);
    const double ee = dot(e, e);
    const double de = dot(d, e);
    const double denominator = dd * ee - de * de;
    if (!(denominator > 1e-12 * dd * ee)) {
        return false;
    }
    const double dr = dot(d, r);
    const double er = dot(e, r);
    *u = (de * er - dr * ee) / denominator;
    *s = (dd * er - de * dr) / denominator;
    return true;
}

struct SContact {
    bool found = false;
    double time = 0.0;
    // The smallest gap seen on the step grid over the whole range: near 0 marks a grazing case.
    double smallestGap = 1e300;
};

// The first time in [0, end] at which gap(t) <= 0, refined to double precision.
template <class Gap>
SContact firstContact(const Gap& gap, const double end, const int steps) {
    SContact contact;
    for (int i = 0; i <= steps; ++i) {
        const double t = end * static_cast<double>(i) / static_cast<double>(steps);
        const double g = gap(t);
        contact.smallestGap = std::min(contact.smallestGap, g);
        if (g <= 0.0 && !contact.found) {
            contact.found = true;
            if (i == 0) {
                continue;
            }
            double lo = end * static_cast<double>(i - 1) / static_cast<double>(steps);
            double hi = t;
            for (int k = 0; k < 60; ++k) {
                const double mid = 0.5 * (lo + hi);
                if (gap(mid) <= 0.0) {
                    hi = mid;
                } else {
                    lo = mid;
                }
            }
            contact.time = hi;
        }
    }
    return contact;
}

}  // namespace sweepref
