// Axis-aligned boxes.
#include "support/CBoundingBox3D.h"

#include "support/xform.h"

#include <cmath>

namespace {

// Keeps a box as two corner points and works on it one axis at a time, these helpers turning index
// 0 or 1 into x or y and any other into z. An empty box is inverted, min at 1e37 and max at -1e37,
// so that the first point or box added sets both ends without a special case. setFromPoints and
// transform overwrite the box, whereas addPoint and addBox extend what is there and need clear or
// a valid box first.
float& axis(CVector& v, const int a) {
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}

float axis(const CVector& v, const int a) {
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}

}  // namespace

CBoundingBox3D& CBoundingBox3D::clear() {
    min.set(kBoxEmpty, kBoxEmpty, kBoxEmpty);
    max.set(-kBoxEmpty, -kBoxEmpty, -kBoxEmpty);
    return *this;
}

bool CBoundingBox3D::isEmpty() const {
    // One inverted axis is enough; a box around a single point has min equal to max and is not
    // empty.
    return min.x > max.x || min.y > max.y || min.z > max.z;
}

void CBoundingBox3D::addPoint(const CVector& point) {
    for (int a = 0; a < 3; ++a) {
        if (axis(point, a) < axis(min, a)) {
            axis(min, a) = axis(point, a);
        }
        // Not an else: on a cleared box the first point is below min and above max at once and
        // must set both.
        if (axis(point, a) > axis(max, a)) {
            axis(max, a) = axis(point, a);
        }
    }
}

// Adding a cleared box changes nothing, as its min of 1e37 is never lower and its max of -1e37
// never higher.
void CBoundingBox3D::addBox(const CBoundingBox3D& other) {
    for (int a = 0; a < 3; ++a) {
        if (axis(other.min, a) < axis(min, a)) {
            axis(min, a) = axis(other.min, a);
        }
        if (axis(other.max, a) > axis(max, a)) {
            axis(max, a) = axis(other.max, a);
        }
    }
}

void CBoundingBox3D::setFromPoints(const int count, const CVector* const points) {
    min = points[0];
    max = points[0];
    for (int i = 1; i < count; ++i) {
        for (int a = 0; a < 3; ++a) {
            const float v = axis(points[i], a);
            if (v < axis(min, a)) {
                // An else is enough here, because min and max both start from a real point and no
                // value can lie outside both.
                axis(min, a) = v;
            } else if (v > axis(max, a)) {
                axis(max, a) = v;
            }
        }
    }
}

CVector& CBoundingBox3D::getCorner(CVector& out, const int bits) const {
    // For example bits 5 gives max x, min y and max z.
    out.x = (bits & 1) ? max.x : min.x;
    out.y = (bits & 2) ? max.y : min.y;
    out.z = (bits & 4) ? max.z : min.z;
    return out;
}

CVector& CBoundingBox3D::clampPoint(const CVector& point, CVector& out) const {
    out = point;
    for (int a = 0; a < 3; ++a) {
        if (axis(out, a) < axis(min, a)) {
            axis(out, a) = axis(min, a);
        }
        if (axis(out, a) > axis(max, a)) {
            axis(out, a) = axis(max, a);
        }
    }
    return out;
}

bool CBoundingBox3D::overlaps(const CBoundingBox3D& other) const {
    return !(min.x > other.max.x || max.x < other.min.x || min.y > other.max.y || max.y < other.min.y ||
             min.z > other.max.z || max.z < other.min.z);
}

bool CBoundingBox3D::overlapsSphere(const CVector& centre, const float radius) const {
    CVector nearest;
    // The clamped centre is the box point nearest to it, and the centre itself when inside, which
    // makes the distance 0. Comparing squares saves a root.
    clampPoint(centre, nearest);
    const CVector d = nearest - centre;
    return d.x * d.x + d.y * d.y + d.z * d.z <= radius * radius;
}

float CBoundingBox3D::getRadius() const {
    return 0.5f * (max - min).length();
}

float CBoundingBox3D::getOriginRadius() const {
    // The farthest corner has the larger absolute value on each axis: min (-3, 0, 0) and max (1,
    // 4, 0) give 3, 4, 0 and a radius of 5.
    const float x = std::fmax(std::fabs(min.x), std::fabs(max.x));
    const float y = std::fmax(std::fabs(min.y), std::fabs(max.y));
    const float z = std::fmax(std::fabs(min.z), std::fabs(max.z));
    return std::sqrt(x * x + y * y + z * z);
}

// Axis a owns bits 2a and 2a + 1, so a point above in y sets 2 << 2 = 8. If two points share a set
// bit, the segment between them misses the box.
int CBoundingBox3D::outcode(const CVector& point) const {
    int code = 0;
    for (int a = 0; a < 3; ++a) {
        if (axis(point, a) < axis(min, a)) {
            code |= 1 << (2 * a);
        }
        if (axis(point, a) > axis(max, a)) {
            code |= 2 << (2 * a);
        }
    }
    return code;
}

// source must be a different box, since each row writes this box while later rows still read
// source.
void CBoundingBox3D::transform(const CBoundingBox3D& source, const SXform& xf) {
    for (int i = 0; i < 3; ++i) {
        float lo = xf.m[i][3];
        float hi = xf.m[i][3];
        for (int j = 0; j < 3; ++j) {
            const float a = xf.m[i][j];
            if (a > 0.0f) {
                lo += a * axis(source.min, j);
                hi += a * axis(source.max, j);
            } else {
                // A negative factor swaps the ends: -2 times the range 1..3 is -6..-2, so the low
                // end comes from max.
                lo += a * axis(source.max, j);
                hi += a * axis(source.min, j);
            }
        }
        axis(min, i) = lo;
        axis(max, i) = hi;
    }
}

// A cleared box becomes the huge box from -1e37 to 1e37, no longer an empty one.
void CBoundingBox3D::sortAxes() {
    for (int a = 0; a < 3; ++a) {
        if (axis(min, a) > axis(max, a)) {
            const float t = axis(min, a);
            axis(min, a) = axis(max, a);
            axis(max, a) = t;
        }
    }
}

float CBoundingBox3D::intersectRay(const CVector& origin, const CVector& delta, CVector* const normal) const {
    float t[3];
    float sign[3] = {0.0f, 0.0f, 0.0f};
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        const float o = axis(origin, a);
        const float d = axis(delta, a);
        if (o < axis(min, a)) {
            const float gap = axis(min, a) - o;
            // gap is positive, so this also rejects a ray that stands still or moves away on this
            // axis. Past it d is at least gap, which keeps the division off zero and t in 0..1.
            if (gap > d) {
                return kBoxEmpty;
            }
            t[a] = gap / d;
            sign[a] = -1.0f;
            inside = false;
        } else if (o > axis(max, a)) {
            const float gap = axis(max, a) - o;
            if (gap < d) {
                return kBoxEmpty;
            }
            t[a] = gap / d;
            sign[a] = 1.0f;
            inside = false;
        } else {
            // Below any real fraction, so an axis on which the origin is already between the faces
            // is not chosen as the entry.
            t[a] = -1.0f;
        }
    }
    if (inside) {
        if (normal != nullptr) {
            const float length = delta.length();
            if (length > 0.0f) {
                normal->set(-delta.x / length, -delta.y / length, -delta.z / length);
            } else {
                normal->zero();
            }
        }
        return 0.0f;
    }
    // The ray is in the box only once it has passed the near face on each axis, so the latest
    // crossing is the entry. From x = -2 with delta 4, a face at -1 is reached at 1 / 4 = 0.25.
    int entry = 0;
    if (t[1] > t[entry]) {
        entry = 1;
    }
    if (t[2] > t[entry]) {
        entry = 2;
    }
    for (int a = 0; a < 3; ++a) {
        // The entry axis lies on its face by construction, and rounding could push it just
        // outside, so it is not tested.
        if (a == entry) {
            continue;
        }
        const float v = axis(origin, a) + t[entry] * axis(delta, a);
        if (v < axis(min, a) || v > axis(max, a)) {
            return kBoxEmpty;
        }
    }
    if (normal != nullptr) {
        normal->zero();
        axis(*normal, entry) = sign[entry];
    }
    return t[entry];
}
