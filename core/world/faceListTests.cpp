// Face lists against triangles: still and moving faces.
#include "core/world/faceListTests.h"

#include "core/world/triangleTests.h"

#include <cassert>
#include <cmath>

namespace {

// Stands for no distance found; callers compare against it to tell whether a real pair was
// measured.
constexpr float kFar = 1e30f;

CVector cross(const CVector& a, const CVector& b) {
    return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A degenerate triangle has no direction, so its hit normal becomes zero instead of dividing by
// zero.
CVector normalisedOrZero(const CVector& v) {
    const float length = v.length();
    if (length > 0.0f) {
        return v * (1.0f / length);
    }
    return CVector{0.0f, 0.0f, 0.0f};
}

// The face's vertices, or false when the face names a vertex the list does not hold.
bool faceVertices(const CCollisionInfo& query, const SFace& face, CVector* out) {
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t index = face.index[k];
        // The index is held against the array's capacity too, because vertexCount alone does not
        // prove that the entry exists.
        if (index < 0 || index >= query.vertexCount || index >= kMaxQueryVertices) {
            return false;
        }
        out[k] = query.vertices[index];
    }
    return true;
}

// Clamps the count to 0..kMaxQueryFaces, so the loops over it stay inside the face array.
int32_t faceTotal(const CCollisionInfo& query) {
    return query.faceCount < 0 ? 0 : (query.faceCount > kMaxQueryFaces ? kMaxQueryFaces : query.faceCount);
}

}  // namespace

bool trianglesSeparatedOnAxis(const CVector& axis, const CVector* const first, const CVector* const second) {
    // Parallel edges give a zero cross product, on which both triangles project to 0 and would
    // look separated. The negated comparison also turns away NaN.
    if (!(dot(axis, axis) >= 1e-6f)) {
        return false;
    }
    float minA = dot(axis, first[0]);
    float maxA = minA;
    float minB = dot(axis, second[0]);
    float maxB = minB;
    for (int32_t k = 1; k < 3; ++k) {
        const float a = dot(axis, first[k]);
        const float b = dot(axis, second[k]);
        minA = std::fmin(minA, a);
        maxA = std::fmax(maxA, a);
        minB = std::fmin(minB, b);
        maxB = std::fmax(maxB, b);
    }
    // Touching counts as apart: the ranges 0..2 and 2..5 are separated. Coplanar triangles share
    // one value on their common normal, so up to rounding they are separated too.
    return minA >= maxB || minB >= maxA;
}

int32_t clipBaryPolygon(const float* const normal, const float d, const CBaryClipVert* const in, const int32_t count,
                        CBaryClipVert* const out) {
    // With 9 vertices in, 10 may come out, which just fills the output array; 10 in could overrun
    // it.
    if (count < 3 || count >= kBaryPolygonSize) {
        return 0;
    }
    const auto value = [&](const CBaryClipVert& p) { return normal[0] * p.u + normal[1] * p.v + normal[2] * p.t - d; };
    int32_t written = 0;
    // Starting from the last vertex includes the closing edge of the polygon.
    const CBaryClipVert* previous = &in[count - 1];
    float a = value(*previous);
    for (int32_t i = 0; i < count; ++i) {
        const CBaryClipVert& current = in[i];
        const float b = value(current);
        const bool previousInside = a > 0.0f;
        const bool currentInside = b > 0.0f;
        if (previousInside != currentInside) {
            // The share of the way from previous to current at which the value reaches 0: for a =
            // 3 and b = -1 it is 0.75. Exactly one end is above 0 here, so a - b cannot be 0.
            const float g = a / (a - b);
            const float h = 1.0f - g;
            out[written++] = CBaryClipVert{previous->u * h + current.u * g, previous->v * h + current.v * g,
                                           previous->t * h + current.t * g, previous->bits | current.bits};
        }
        if (currentInside) {
            out[written++] = current;
        }
        previous = &current;
        a = b;
    }
    // A convex cut adds at most one vertex.
    assert(written <= count + 1 && written <= kBaryPolygonSize);
    return written;
}

float segmentDistanceSquared(const CVector& a0, const CVector& a1, const CVector& b0, const CVector& b1) {
    const CVector da = a1 - a0;
    const CVector db = b1 - b0;
    const CVector n = cross(da, db);
    const float n2 = dot(n, n);
    if (!(n2 >= 1e-10f)) {
        return kFar;
    }
    const CVector w = b0 - a0;
    // Projects the offset between the starts onto each line's parameter. For a from (0, 0, 0) to
    // (1, 0, 0) and b from (0.25, -0.5, 2) to (0.25, 0.5, 2), sa is 0.25, sb is 0.5 and the
    // squared distance is 4.
    const float sa = std::fmin(std::fmax(dot(w, cross(db, n)) / n2, 0.0f), 1.0f);
    const float sb = std::fmin(std::fmax(dot(w, cross(da, n)) / n2, 0.0f), 1.0f);
    const CVector gap = (a0 + da * sa) - (b0 + db * sb);
    return dot(gap, gap);
}

// Looks for a separating axis among the two normals and the nine cross products of edges; a face
// for which none is found intersects the triangle. The reported distance is measured between
// corners, not surfaces.
bool CCollisionInfo::testFacesTriangle(const SCollisionTriangle& triangle) {
    if (triangleOutsideBox(triangle, bounds)) {
        return false;
    }
    const CVector t[3] = {firstCorner(triangle), secondCorner(triangle), thirdCorner(triangle)};
    const CVector n = triangleNormal(triangle);
    const CVector e[3] = {t[1] - t[0], t[2] - t[1], t[0] - t[2]};
    bool hit = false;
    const int32_t total = faceTotal(*this);
    for (int32_t f = 0; f < total; ++f) {
        const SFace& face = faces[f];
        CVector v[3];
        if (face.skip || !faceVertices(*this, face, v)) {
            continue;
        }
        // The two normals go first because they may spare the nine edge axes.
        if (trianglesSeparatedOnAxis(face.normal, v, t) || trianglesSeparatedOnAxis(n, v, t)) {
            continue;
        }
        const CVector fe[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
        bool separated = false;
        for (int32_t k = 0; k < 3 && !separated; ++k) {
            for (int32_t j = 0; j < 3 && !separated; ++j) {
                separated = trianglesSeparatedOnAxis(cross(fe[j], e[k]), v, t);
            }
        }
        if (separated) {
            continue;
        }
        float closest = kFar;
        for (const CVector& p : v) {
            for (const CVector& q : t) {
                const CVector gap = p - q;
                closest = std::fmin(closest, dot(gap, gap));
            }
        }
        // A tie replaces the earlier hit.
        if (closest <= fraction * fraction) {
            resetResults(std::sqrt(closest));
            hitFace = f;
            hitNormal = normalisedOrZero(n);
            hit = true;
        }
    }
    return hit;
}

// Carries the triangle into each face's sweep space, where the swept face is the prism u > 0, v >
// 0, u + v < 1, and clips it to that prism. The smallest remaining t is the moment of contact,
// from which the hit normal is then chosen.
bool CCollisionInfo::testMovingFacesTriangle(const SCollisionTriangle& triangle) {
    const CVector n = triangleNormal(triangle);
    const CVector& m = faceMotion;
    // The faces must move against the triangle's front face.
    if (!(dot(m, n) < 0.0f) || triangleOutsideBox(triangle, bounds)) {
        return false;
    }
    const CVector t[3] = {firstCorner(triangle), secondCorner(triangle), thirdCorner(triangle)};
    const float plane = dot(n, t[0]);
    bool hit = false;
    const int32_t total = faceTotal(*this);
    for (int32_t f = 0; f < total; ++f) {
        const SFace& face = faces[f];
        CVector v[3];
        if (face.skip || !faceVertices(*this, face, v)) {
            continue;
        }
        // Sweep coordinates (u, v, t) of the triangle's corners.
        CVector s[3];
        for (int32_t k = 0; k < 3; ++k) {
            // Measured from v[2], so u and v weigh v[0] and v[1], and v[2] gets the rest, 1 - u -
            // v.
            face.sweep.transformTransposed(s[k], t[k] - v[2]);
        }
        bool someU = false, someV = false, someInside = false, someAfterBackoff = false, someBefore = false;
        for (const CVector& p : s) {
            someU = someU || p.x > 0.0f;
            someV = someV || p.y > 0.0f;
            someInside = someInside || p.x + p.y < 1.0f;
            someAfterBackoff = someAfterBackoff || p.z >= backoffFraction;
            someBefore = someBefore || p.z < fraction;
        }
        // A cheap rejection before clipping: if no corner meets one of these conditions, no point
        // of the triangle does. Passing is no proof of a hit, since different corners may meet
        // different conditions.
        if (!(someU && someV && someInside && someAfterBackoff && someBefore)) {
            continue;
        }
        CBaryClipVert first[kBaryPolygonSize];
        CBaryClipVert second[kBaryPolygonSize];
        first[0] = CBaryClipVert{s[0].x, s[0].y, s[0].z, 1};
        first[1] = CBaryClipVert{s[1].x, s[1].y, s[1].z, 2};
        first[2] = CBaryClipVert{s[2].x, s[2].y, s[2].z, 4};
        static constexpr float kUPositive[3] = {1.0f, 0.0f, 0.0f};
        static constexpr float kVPositive[3] = {0.0f, 1.0f, 0.0f};
        // With d = -1 this keeps 1 - u - v > 0: the point (0.25, 0.5) gives 0.25 and stays, (0.75,
        // 0.5) gives -0.25 and is cut.
        static constexpr float kInsideFace[3] = {-1.0f, -1.0f, 0.0f};
        static constexpr float kBeforeFraction[3] = {0.0f, 0.0f, -1.0f};
        // The cuts alternate between the two arrays, since a cut cannot write over its own input.
        // Three corners grow to at most 7 vertices over the four cuts, within the array size.
        int32_t count = clipBaryPolygon(kUPositive, 0.0f, first, 3, second);
        if (count <= 2) {
            continue;
        }
        count = clipBaryPolygon(kVPositive, 0.0f, second, count, first);
        if (count <= 2) {
            continue;
        }
        count = clipBaryPolygon(kInsideFace, -1.0f, first, count, second);
        if (count <= 2) {
            continue;
        }
        // A triangle wholly behind the face's start position.
        bool reached = false;
        for (int32_t i = 0; i < count; ++i) {
            reached = reached || second[i].t >= 0.0f;
        }
        if (!reached) {
            continue;
        }
        // Keeps t < fraction, so contacts later than the current limit are dropped.
        count = clipBaryPolygon(kBeforeFraction, -fraction, second, count, first);
        if (count <= 2) {
            continue;
        }
        float contact = fraction;
        bool found = false;
        for (int32_t i = 0; i < count; ++i) {
            // Vertices before backoffFraction are passed over: with a backoff of -0.1 and a
            // fraction of 1, the values -0.3, 0.2 and 0.6 give a contact at 0.2.
            if (first[i].t < contact && first[i].t >= backoffFraction) {
                contact = first[i].t;
                found = true;
            }
        }
        if (!found) {
            continue;
        }
        CVector normal = n;
        // Uses the whole triangle's corners, not the clipped ones. It also holds when a corner is
        // reached first: depths 0.2, 0.5 and 0.9 with contact 0.2 are all above, and the face's
        // reversed normal is taken.
        const bool allBelow = s[0].z < contact + 1e-4f && s[1].z < contact + 1e-4f && s[2].z < contact + 1e-4f;
        const bool allAbove = s[0].z > contact - 1e-4f && s[1].z > contact - 1e-4f && s[2].z > contact - 1e-4f;
        if (allBelow || allAbove) {
            // The face met the triangle flat.
            normal = face.normal * -1.0f;
        } else {
            bool behind = false;
            bool inFront = false;
            for (const CVector& p : v) {
                // A face wholly on one side of the plane keeps the triangle's own normal.
                const int32_t side = classifyDistance(dot(n, p), plane);
                behind = behind || side == 1;
                inFront = inFront || side == 2;
            }
            if (behind && inFront) {
                // The face straddles the triangle's plane: the closest pair of edges gives the
                // contact's direction.
                const CVector moved = m * contact;
                float best = kFar;
                for (int32_t k = 0; k < 3; ++k) {
                    for (int32_t j = 0; j < 3; ++j) {
                        const CVector& ta = t[k];
                        const CVector& tb = t[(k + 1) % 3];
                        // The face's edges are compared where they stand at the moment of contact,
                        // not at their start.
                        const CVector fa = v[j] + moved;
                        const CVector fb = v[(j + 1) % 3] + moved;
                        const float distance = segmentDistanceSquared(ta, tb, fa, fb);
                        // Nearly parallel pairs answer kFar and so never win; if all do, the
                        // triangle's normal stays.
                        if (distance < best) {
                            best = distance;
                            normal = cross(tb - ta, fb - fa);
                        }
                    }
                }
                // The cross product's sign depends on the edges' direction, so it is turned to
                // point against the face's normal.
                if (best < kFar && dot(normal, face.normal) > 0.0f) {
                    normal = normal * -1.0f;
                }
            }
        }
        resetResults(contact);
        hitFace = f;
        hitNormal = normalisedOrZero(normal);
        hit = true;
    }
    return hit;
}
