/*
 * Answers collision questions posed as a shape, with exact triangle hits for segments and quick
 * rejection of boxes and spheres. A setter or prepareFaces stores the shape's bounds, the reject
 * tests skip distant geometry, and testTriangleList lowers fraction as it finds nearer hits. That
 * fraction is shared state: it shortens later reject tests and limits later triangle lists. The
 * setters leave it alone, so a reused query is still limited by its earlier hit.
 */
#include "core/collision.h"

#include "core/portal.h"

#include <cmath>

namespace {

CVector cross(const CVector& a, const CVector& b) {
    return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const CVector& a, const CVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

CVector corner(const float* c) {
    return CVector{c[0], c[1], c[2]};
}

}  // namespace

// The winding sets the side: A (0,0,0), B (1,0,0), C (1,1,0) give (0,0,1). The edge tests in
// testTriangleList rely on this same winding.
void computeTriangleNormal(SCollisionTriangle& triangle) {
    const CVector a = corner(triangle.a);
    const CVector b = corner(triangle.b);
    const CVector c = corner(triangle.c);
    CVector n = cross(b - a, c - b);
    const float length = n.length();
    if (length > 0.0f) {
        n = n * (1.0f / length);
    } else {
        // A zero normal gives a zero denominator in testTriangleList, which then skips the
        // triangle.
        n.zero();
    }
    triangle.a[3] = n.x;
    triangle.b[3] = n.y;
    triangle.c[3] = n.z;
}

void CCollisionInfo::setSegment(const CVector& start, const CVector& end) {
    shape = kShapeSegment;
    segStart = start;
    segEnd = end;
    segDelta = end - start;
    segLength = segDelta.length();
    if (segLength > 0.0f) {
        segDir = segDelta * (1.0f / segLength);
    } else {
        // With no direction, rejectSphere measures from the start point.
        segDir.zero();
    }
    bounds.clear();
    bounds.addPoint(start);
    bounds.addPoint(end);
}

void CCollisionInfo::setSphere(const CVector& centre, const float radius) {
    shape = kShapeSphere;
    sphereCentre = centre;
    sphereRadius = radius;
    sphereRadiusSq = radius * radius;
    motion.zero();
    const CVector r{radius, radius, radius};
    bounds.min = centre - r;
    bounds.max = centre + r;
}

void CCollisionInfo::prepareFaces() {
    bounds.clear();
    const int32_t count = vertexCount < 0 ? 0 : (vertexCount > kMaxQueryVertices ? kMaxQueryVertices : vertexCount);
    // An unanswered query holds 1.00001, so the sweep is capped at the full motion. After a hit it
    // ends at the hit.
    const float reach = fraction > 1.0f ? 1.0f : fraction;
    for (int32_t i = 0; i < count; ++i) {
        bounds.addPoint(vertices[i]);
        bounds.addPoint(vertices[i] + faceMotion * reach);
    }
}

void CCollisionInfo::ignoreActor(CBraskActor* const actor) {
    // A full list, or one set to ignore all actors, stays as it is.
    if (ignoreCount >= 0 && ignoreCount < kMaxIgnoredActors) {
        ignoredActors[ignoreCount++] = actor;
    }
}

bool CCollisionInfo::hasIgnoredActor(const CBraskActor* const actor) const {
    if (ignoreCount < 0) {
        return true;
    }
    for (int32_t i = 0; i < ignoreCount; ++i) {
        if (ignoredActors[i] == actor) {
            return true;
        }
    }
    return false;
}

bool CCollisionInfo::rejectBox(const CBoundingBox3D& box) const {
    if (shape == kShapeSegment) {
        // Cutting the ray at the nearest hit so far also rejects boxes that lie wholly behind that
        // hit.
        const float reach = fraction > 1.0f ? 1.0f : fraction;
        return box.intersectRay(segStart, segDelta * reach, nullptr) > 1.0f;
    }
    if (shape == kShapeSphere) {
        return !box.overlapsSphere(sphereCentre, sphereRadius);
    }
    return !bounds.overlaps(box);
}

bool CCollisionInfo::rejectSphere(const CVector& centre, const float radius) const {
    if (shape == kShapeSegment) {
        // Distance from the centre to the nearest point of the segment.
        const float reach = (fraction > 1.0f ? 1.0f : fraction) * segLength;
        float t = dot(centre - segStart, segDir);
        // With length 10 and fraction 0.5 the reach is 5, so a centre projecting to 8 is measured
        // from the point at 5.
        t = t < 0.0f ? 0.0f : (t > reach ? reach : t);
        const CVector d = segStart + segDir * t - centre;
        return dot(d, d) > radius * radius;
    }
    if (shape == kShapeSphere) {
        const CVector d = centre - sphereCentre;
        const float r = radius + sphereRadius;
        return dot(d, d) > r * r;
    }
    // Other shapes compare boxes, which may keep a near miss at a corner.
    CBoundingBox3D sphereBox;
    sphereBox.min = centre - CVector{radius, radius, radius};
    sphereBox.max = centre + CVector{radius, radius, radius};
    return !bounds.overlaps(sphereBox);
}

void CCollisionInfo::recordSegmentHit(const float t, const CVector& normal) {
    fraction = t;
    hitPoint = segStart + segDelta * t;
    hitNormal = normal;
}

bool CCollisionInfo::testTriangleList(const SCollisionTriangle* const triangles, const int32_t count) {
    if (shape != kShapeSegment) {
        return false;
    }
    bool hit = false;
    for (int32_t i = 0; i < count; ++i) {
        const SCollisionTriangle& tri = triangles[i];
        const CVector n{tri.a[3], tri.b[3], tri.c[3]};
        const float denominator = dot(n, segDelta);
        if (denominator == 0.0f) {
            continue;
        }
        const CVector a = corner(tri.a);
        const CVector b = corner(tri.b);
        const CVector c = corner(tri.c);
        const float t = dot(n, a - segStart) / denominator;
        // An equal t keeps the earlier hit. The test against 1 is needed because fraction starts
        // slightly above it.
        if (t < backoffFraction || t >= fraction || t > 1.0f) {
            continue;
        }
        const CVector p = segStart + segDelta * t;
        // The point must lie on the inner side of the three edges; one exactly on an edge counts
        // as inside.
        if (dot(cross(b - a, p - a), n) < 0.0f || dot(cross(c - b, p - b), n) < 0.0f ||
            dot(cross(a - c, p - c), n) < 0.0f) {
            continue;
        }
        recordSegmentHit(t, n);
        hitActor = nullptr;
        hitTriangle = i;
        // Room and part come from globals, which must be set before the call.
        hitRoom = collisionRoomUnderTest;
        hitPart = collisionPartUnderTest;
        hit = true;
        if (stopAtFirstHit) {
            return true;
        }
    }
    return hit;
}
