// Tangent bases of bump-mapped meshes and the ray tests of the static models' ray casts.

#include "engine/CMini3D.h"
#include "support/fatal.h"

#include <cmath>
#include <cstdlib>

namespace {

// Two separate jobs on plain float and vertex data. The tangent code solves each triangle's
// texture mapping for its tangent and binormal, sums them at the corners, then makes each vertex's
// pair perpendicular to its normal; the variant for basis vertices copies its data into the plain
// layout, runs the same code and copies the result back. The ray tests return a fraction along the
// given direction or segment, or kNoHit, and write their optional outputs only on a hit.
CVector cross(const CVector& a, const CVector& b) {
    return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v scaled to length 1, or zero when its length is not positive.
CVector normalised(const CVector& v) {
    const float length = squareRoot(dot(v, v));
    // The negated test also catches a NaN length, so neither case reaches the division.
    if (!(length > 0.0f)) {
        return CVector{0.0f, 0.0f, 0.0f};
    }
    return v * (1.0f / length);
}

CVector load(const float* const v) {
    return CVector{v[0], v[1], v[2]};
}

void store(float* const out, const CVector& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

CVector position(const SVertex& v) {
    return CVector{v.x, v.y, v.z};
}

CVector normal(const SVertex& v) {
    return CVector{v.nx, v.ny, v.nz};
}

void addInto(float* const out, const CVector& v) {
    out[0] += v.x;
    out[1] += v.y;
    out[2] += v.z;
}

}  // namespace

void CMini3D::computeTangentBasis(const SVertex* const vertices, const int32_t vertexCount,
                                  const uint16_t* const indices, const int32_t triangles, SBasis* const out) {
    if (out == nullptr) {
        return;
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        out[i] = SBasis{};
    }
    for (int32_t t = 0; t < triangles; ++t) {
        const uint16_t* const corner = indices + t * 3;
        // A corrupt index list must not reach past the vertices.
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) {
            continue;
        }
        const SVertex& v0 = vertices[corner[0]];
        const SVertex& v1 = vertices[corner[1]];
        const SVertex& v2 = vertices[corner[2]];
        const float du1 = v1.u - v0.u;
        const float dv1 = v1.v - v0.v;
        const float du2 = v2.u - v0.u;
        const float dv2 = v2.v - v0.v;
        const CVector dP1 = position(v1) - position(v0);
        const CVector dP2 = position(v2) - position(v0);
        // Solves dP1 = du1 T + dv1 B and dP2 = du2 T + dv2 B for T and B. With du1 = dv2 = 2 and
        // dv1 = du2 = 0, det is 4 and T is dP1 x 2 / 4, half the edge.
        const float det = du1 * dv2 - dv1 * du2;
        CVector tangent{0.0f, 0.0f, 0.0f};
        CVector binormal{0.0f, 0.0f, 0.0f};
        // A triangle whose texture coordinates collapse to a line or a point has no solution; it
        // adds zero to its corners instead of dividing by almost nothing.
        if (std::fabs(det) > 1e-20f) {
            tangent = (dP1 * dv2 - dP2 * dv1) * (1.0f / det);
            binormal = (dP2 * du1 - dP1 * du2) * (1.0f / det);
        }
        // Unit length before summing gives each triangle equal weight at its corners, whatever its
        // size or texture density.
        tangent = normalised(tangent);
        binormal = normalised(binormal);
        for (int32_t k = 0; k < 3; ++k) {
            addInto(out[corner[k]].tangent, tangent);
            addInto(out[corner[k]].binormal, binormal);
        }
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        CVector tangent = normalised(load(out[i].tangent));
        CVector binormal = normalised(load(out[i].binormal));
        // A mirrored mapping gives a left-handed pair. Only this local normal is turned to match
        // it, so the cross products below keep the directions of tangent and binormal; the
        // vertex's own normal stays as it was.
        CVector n = normal(vertices[i]);
        if (dot(n, cross(tangent, binormal)) < 0.0f) {
            n = n * -1.0f;
        }
        // The vector leaning further toward the normal is rebuilt from the other one, then the
        // other is rebuilt from it, which leaves both perpendicular to the normal. A vertex used
        // by no triangle has two zero vectors here and keeps them.
        if (std::fabs(dot(binormal, n)) > std::fabs(dot(tangent, n))) {
            binormal = cross(n, tangent);
            tangent = cross(binormal, n);
        } else {
            tangent = cross(binormal, n);
            binormal = cross(n, tangent);
        }
        store(out[i].tangent, normalised(tangent));
        store(out[i].binormal, normalised(binormal));
    }
}

void CMini3D::computeVertexBasis(SVertexBasis* const vertices, const int32_t vertexCount,
                                 const uint16_t* const indices, const int32_t triangles, const int32_t set) {
    // Also keeps a negative count from becoming a huge size in the allocation below.
    if (vertexCount <= 0) {
        return;
    }
    SVertex* const copy = static_cast<SVertex*>(alloc32(vertexCount));
    SBasis* const basis = static_cast<SBasis*>(std::malloc(static_cast<size_t>(vertexCount) * sizeof(SBasis)));
    if (basis == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        const SVertexBasis& from = vertices[i];
        // Only set 2 selects the second pair of texture coordinates; any other value means the
        // first.
        const bool second = set == 2;
        copy[i] = SVertex{from.x, from.y, from.z, from.nx, from.ny, from.nz, second ? from.u2 : from.u, second ? from.v2 : from.v};
    }
    computeTangentBasis(copy, vertexCount, indices, triangles, basis);
    for (int32_t i = 0; i < vertexCount; ++i) {
        for (int32_t k = 0; k < 3; ++k) {
            vertices[i].tangent[k] = basis[i].tangent[k];
            vertices[i].binormal[k] = basis[i].binormal[k];
        }
    }
    std::free(basis);
    free32(copy);
}

float CMini3D::intersectTriangle(const float* const origin, const float* const direction, const SVertex* const a,
                                 const SVertex* const b, const SVertex* const c, SVertex* const hit, const float limit) {
    const CVector o = load(origin);
    const CVector d = load(direction);
    const CVector pa = position(*a);
    const CVector e1 = position(*b) - pa;
    const CVector e2 = position(*c) - pa;
    const CVector n = cross(e1, e2);
    const float denom = dot(n, d);
    // Only the front of the triangle can be hit.
    if (!(denom < 0.0f)) {
        return kNoHit;
    }
    // The plane is met at t = l / denom. As denom is negative, l <= 0 means t >= 0 and l > denom x
    // limit means t < limit, decided before dividing. With denom -2 and limit 1, l = -1 passes as
    // t = 0.5, while l = -2 lies exactly on the limit and misses.
    const float l = dot(n, pa) - dot(n, o);
    if (!(l <= 0.0f && l > denom * limit)) {
        return kNoHit;
    }
    const float t = l / denom;
    const CVector p = o + d * t;

    // Project onto the plane of the two axes other than the normal's dominant one.
    const float ax = std::fabs(n.x);
    // Up to its sign, det below equals the normal component of the dropped axis, so dropping the
    // largest one keeps the division well conditioned.
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    int32_t i = 0;
    int32_t j = 1;
    if (ax > ay && ax > az) {
        i = 1;
        j = 2;
    } else if (ay >= ax && ay > az) {
        i = 0;
        j = 2;
    }
    const float f1[3] = {e1.x, e1.y, e1.z};
    const float f2[3] = {e2.x, e2.y, e2.z};
    const float q[3] = {p.x - pa.x, p.y - pa.y, p.z - pa.z};
    const float det = f1[i] * f2[j] - f1[j] * f2[i];
    if (det == 0.0f) {
        return kNoHit;
    }
    // Solves q = beta f1 + gamma f2 in the two kept axes. With f1 = (4, 0), f2 = (0, 4) and q =
    // (1, 2), det is 16, beta 4 / 16 = 0.25, gamma 8 / 16 = 0.5 and alpha 0.25. Points on an edge
    // count as hits.
    const float beta = (q[i] * f2[j] - q[j] * f2[i]) / det;
    const float gamma = (f1[i] * q[j] - f1[j] * q[i]) / det;
    const float alpha = 1.0f - beta - gamma;
    if (!(beta >= 0.0f && gamma >= 0.0f && alpha >= 0.0f)) {
        return kNoHit;
    }
    if (hit != nullptr) {
        const float length = n.length();
        const CVector unit = length > 0.0f ? n * (1.0f / length) : n;
        hit->x = p.x;
        hit->y = p.y;
        hit->z = p.z;
        hit->nx = unit.x;
        hit->ny = unit.y;
        hit->nz = unit.z;
        hit->u = alpha * a->u + beta * b->u + gamma * c->u;
        hit->v = alpha * a->v + beta * b->v + gamma * c->v;
    }
    return t;
}

// Finds for each axis where the segment reaches the slab's near face; the latest of these is the
// only possible entry point. The result is a fraction of the segment, from 0 to 1.
float CMini3D::intersectBox(const float* const origin, const float* const segment, const float* const min,
                            const float* const max, float* const normal) {
    float t[3];
    float sign[3];
    bool inside = true;
    for (int32_t k = 0; k < 3; ++k) {
        if (origin[k] < min[k]) {
            // Passing means the segment covers the gap, so segment[k] is positive and the division
            // gives at most 1. A gap of 2 on a segment of 4 gives 0.5.
            if (!(min[k] - origin[k] <= segment[k])) {
                return kNoHit;
            }
            t[k] = (min[k] - origin[k]) / segment[k];
            sign[k] = -1.0f;
            inside = false;
        } else if (origin[k] > max[k]) {
            if (!(segment[k] <= max[k] - origin[k])) {
                return kNoHit;
            }
            t[k] = (max[k] - origin[k]) / segment[k];
            sign[k] = 1.0f;
            inside = false;
        } else {
            // Already between these two faces: -1 loses to the positive fraction of an axis that
            // has to be entered.
            t[k] = -1.0f;
            sign[k] = 0.0f;
        }
    }
    // An origin inside the box or on its surface hits at once, with a normal facing back along the
    // segment.
    if (inside) {
        if (normal != nullptr) {
            store(normal, normalised(load(segment) * -1.0f));
        }
        return 0.0f;
    }
    int32_t axis = 0;
    if (t[2] > t[0] && t[2] > t[1]) {
        axis = 2;
    } else if (t[1] > t[0]) {
        axis = 1;
    }
    for (int32_t k = 0; k < 3; ++k) {
        if (k == axis) {
            continue;
        }
        // At the entry point the other two axes must lie within the box, or the segment passes
        // beside it.
        const float entry = origin[k] + t[axis] * segment[k];
        if (!(entry >= min[k] && entry <= max[k])) {
            return kNoHit;
        }
    }
    if (normal != nullptr) {
        normal[0] = 0.0f;
        normal[1] = 0.0f;
        normal[2] = 0.0f;
        normal[axis] = sign[axis];
    }
    return t[axis];
}
