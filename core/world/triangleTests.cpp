// Shape tests against one triangle: segments, spheres, arcs and capsules.
#include "core/world/triangleTests.h"

#include <cmath>

namespace {

CVector cross(const CVector& a, const CVector& b) {
    return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float axisOf(const CVector& v, const int32_t axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

}  // namespace

bool triangleOutsideBox(const SCollisionTriangle& triangle, const CBoundingBox3D& box) {
    for (int32_t k = 0; k < 3; ++k) {
        const float lo = axisOf(box.min, k);
        const float hi = axisOf(box.max, k);
        if (triangle.a[k] <= lo && triangle.b[k] <= lo && triangle.c[k] <= lo) {
            return true;
        }
        if (triangle.a[k] >= hi && triangle.b[k] >= hi && triangle.c[k] >= hi) {
            return true;
        }
    }
    return false;
}

bool triangleWeights(const CVector& n, const CVector& t0, const CVector& t1, const CVector& t2, const CVector& point,
                     float& beta, float& gamma) {
    const float nx = std::fabs(n.x);
    const float ny = std::fabs(n.y);
    const float nz = std::fabs(n.z);
    // The kept axes (i, j).
    int32_t i = 0;
    int32_t j = 1;
    if (nx > ny) {
        if (nz < nx) {
            i = 1, j = 2;
        }
    } else if (nz < ny) {
        i = 0, j = 2;
    }
    const CVector e1 = t1 - t0;
    const CVector e2 = t2 - t0;
    const CVector p = point - t0;
    const float e1i = axisOf(e1, i), e1j = axisOf(e1, j);
    const float e2i = axisOf(e2, i), e2j = axisOf(e2, j);
    const float pi = axisOf(p, i), pj = axisOf(p, j);
    const float det = e1i * e2j - e1j * e2i;
    if (det == 0.0f) {
        return false;
    }
    beta = (pi * e2j - pj * e2i) / det;
    gamma = (e1i * pj - e1j * pi) / det;
    return true;
}

bool pointInsideTriangle(const CVector& point, const SCollisionTriangle& triangle) {
    float beta = 0.0f;
    float gamma = 0.0f;
    if (!triangleWeights(triangleNormal(triangle), firstCorner(triangle), secondCorner(triangle),
                         thirdCorner(triangle), point, beta, gamma)) {
        return false;
    }
    // Written so that a NaN weight is outside.
    return beta >= 0.0f && gamma >= 0.0f && 1.0f - beta - gamma >= 0.0f;
}

bool CCollisionInfo::testSegmentTriangle(const SCollisionTriangle& triangle) {
    const CVector n = triangleNormal(triangle);
    const float a = dot(n, segDelta);
    // Parallel to the plane or reaching it from behind.
    if (!(a < 0.0f)) {
        return false;
    }
    const float e = dot(n, firstCorner(triangle)) - dot(n, segStart);
    // The start lies behind the plane.
    if (!(e <= 0.0f)) {
        return false;
    }
    // The crossing must lie strictly before the current fraction.
    if (!(e > a * fraction)) {
        return false;
    }
    const float t = e / a;
    if (!pointInsideTriangle(segStart + segDelta * t, triangle)) {
        return false;
    }
    resetResults(t);
    hitNormal = n;
    return true;
}

bool CCollisionInfo::testSphereTriangle(const SCollisionTriangle& triangle) {
    const CVector t0 = firstCorner(triangle);
    const CVector t1 = secondCorner(triangle);
    const CVector t2 = thirdCorner(triangle);
    const CVector& c = sphereCentre;
    // Unnormalised, from the corners: the record's normal is only what the hit reports.
    const CVector bigN = cross(t1 - t0, t2 - t1);
    const float delta = dot(bigN, c - t0);
    const float n2 = dot(bigN, bigN);
    if (!(delta * delta <= sphereRadiusSq * n2) || !(n2 > 0.0f)) {
        return false;
    }
    const CVector projected = c - bigN * (delta / n2);
    float beta = 0.0f;
    float gamma = 0.0f;
    if (!triangleWeights(bigN, t0, t1, t2, projected, beta, gamma)) {
        return false;
    }
    // Each clamp passes half the excess to the other weight; the remainder is left as it comes.
    if (beta < 0.0f) {
        gamma -= beta * 0.5f;
        beta = 0.0f;
    } else if (beta > 1.0f) {
        gamma -= (beta - 1.0f) * 0.5f;
        beta = 1.0f;
    }
    if (gamma < 0.0f) {
        beta -= gamma * 0.5f;
        gamma = 0.0f;
    } else if (gamma > 1.0f) {
        beta -= (gamma - 1.0f) * 0.5f;
        gamma = 1.0f;
    }
    const float alpha = 1.0f - beta - gamma;
    const CVector q = t0 * alpha + t1 * beta + t2 * gamma;
    const CVector gap = q - c;
    const float gap2 = dot(gap, gap);
    if (!(gap2 <= sphereRadiusSq)) {
        return false;
    }
    const float distance = std::sqrt(gap2);
    const float f = sphereRadius > 0.0f ? distance / sphereRadius : distance;
    // A tie replaces the earlier hit.
    if (!(f <= fraction)) {
        return false;
    }
    resetResults(f);
    hitPoint = q;
    hitNormal = triangleNormal(triangle);
    return true;
}

bool CCollisionInfo::testArcTriangle(const SCollisionTriangle& triangle) {
    const CVector n = triangleNormal(triangle);
    const CVector t0 = firstCorner(triangle);
    const float a = 0.5f * dot(n, arcAccel);
    const float b = dot(n, arcVelocity);
    const float c = dot(n, arcStart) - dot(n, t0);
    float t = 0.0f;
    if (a == 0.0f) {
        if (!(b < 0.0f)) {
            return false;
        }
        const float e = dot(n, t0) - dot(n, arcStart);
        // Start behind, or a crossing not strictly before the fraction.
        if (!(e <= 0.0f) || !(e > b * fraction)) {
            return false;
        }
        t = e / b;
    } else {
        const float disc = b * b - 4.0f * a * c;
        if (!(disc >= 0.0f)) {
            return false;
        }
        const float root = std::sqrt(disc);
        // Not negative, not after the fraction (a tie counts) and moving against the front face.
        const auto takes = [&](const float time) {
            return time >= 0.0f && time <= fraction && dot(n, arcVelocity + arcAccel * time) < 0.0f;
        };
        const float first = (-b - root) / (2.0f * a);
        const float second = (root - b) / (2.0f * a);
        if (takes(first)) {
            t = first;
        } else if (takes(second)) {
            t = second;
        } else {
            return false;
        }
    }
    if (!pointInsideTriangle(arcPosition(t), triangle)) {
        return false;
    }
    resetResults(t);
    hitNormal = n;
    return true;
}

bool CCollisionInfo::testMovingSphereTriangle(const SCollisionTriangle& triangle) {
    const float approach = dot(motion, triangleNormal(triangle));
    if (!(approach < 0.0f) || triangleOutsideBox(triangle, bounds)) {
        return false;
    }
    return sweepSphereTriangle(triangle, approach);
}

bool CCollisionInfo::sweepSphereTriangle(const SCollisionTriangle& triangle, const float approach) {
    const CVector n = triangleNormal(triangle);
    const CVector t0 = firstCorner(triangle);
    const CVector t1 = secondCorner(triangle);
    const CVector t2 = thirdCorner(triangle);
    const CVector& c = sphereCentre;
    const float plane = dot(n, t0);
    const float centre = dot(n, c);
    // A centre behind the plane meets nothing of this triangle, not even its edges.
    if (!(centre >= plane)) {
        return false;
    }
    const float t = (plane - centre + sphereRadius) / approach;
    if (!(t < 1.0f && t < fraction)) {
        return false;
    }
    if (t > backoffFraction) {
        const CVector contact = c + motion * t - n * sphereRadius;
        if (pointInsideTriangle(contact, triangle)) {
            resetResults(t);
            hitPoint = contact;
            hitNormal = n;
            return true;
        }
    }
    bool hit = sweepSphereSegment(t0, t1, 0.0f);
    hit = sweepSphereSegment(t1, t2, 0.0f) || hit;
    hit = sweepSphereSegment(t2, t0, 0.0f) || hit;
    hit = sweepSpherePoint(t0, 0.0f) || hit;
    hit = sweepSpherePoint(t1, 0.0f) || hit;
    hit = sweepSpherePoint(t2, 0.0f) || hit;
    return hit;
}

bool CCollisionInfo::testMovingCapsuleTriangle(const SCollisionTriangle& triangle) {
    const float approach = dot(capsuleMotion, triangleNormal(triangle));
    if (!(approach < 0.0f) || triangleOutsideBox(triangle, bounds)) {
        return false;
    }
    const CVector t0 = firstCorner(triangle);
    const CVector t1 = secondCorner(triangle);
    const CVector t2 = thirdCorner(triangle);
    const int out0 = bounds.outcode(t0);
    const int out1 = bounds.outcode(t1);
    const int out2 = bounds.outcode(t2);
    if ((out0 & out1 & out2) != 0) {
        return false;
    }
    bool edgeHit = false;
    if ((out0 & out1) == 0) {
        edgeHit = sweepCapsuleSegment(t0, t1, 0.0f) || edgeHit;
    }
    if ((out1 & out2) == 0) {
        edgeHit = sweepCapsuleSegment(t1, t2, 0.0f) || edgeHit;
    }
    if ((out2 & out0) == 0) {
        edgeHit = sweepCapsuleSegment(t2, t0, 0.0f) || edgeHit;
    }
    // Corners inside the bounds are tried whether or not an edge was hit: a capsule's side can
    // meet a raised corner well before it meets the far edge, and skipping the corners after
    // that edge hit would let it pass into the corner.
    bool hit = edgeHit;
    if (out0 == 0) {
        hit = sweepCapsulePoint(t0, 0.0f) || hit;
    }
    if (out1 == 0) {
        hit = sweepCapsulePoint(t1, 0.0f) || hit;
    }
    if (out2 == 0) {
        hit = sweepCapsulePoint(t2, 0.0f) || hit;
    }
    // The end spheres sweep with the capsule's radius and motion, which the capsule's setter
    // mirrors into the sphere fields.
    sphereCentre = capsuleA;
    hit = sweepSphereTriangle(triangle, approach) || hit;
    sphereCentre = capsuleB;
    hit = sweepSphereTriangle(triangle, approach) || hit;
    return hit;
}
