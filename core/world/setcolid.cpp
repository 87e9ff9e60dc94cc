// Collision queries: the shapes, their set-up, results and the tests against the set.
#include "core/world/setcolid.h"

#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/props/breakable.h"
#include "core/props/curtain.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "support/fatal.h"

#include <cmath>
#include <cstring>

namespace {

// Added to each bounding box on top of the shape's radius, so that a flat triangle still gets a
// box with some thickness and rounding at the edges rejects no contact.
constexpr float kBoundsMargin = 0.05f;
// The probe starts 2.0 above the point and runs 100.0 down from there, so it ends 98.0 below the
// point. A point at height 10 is probed from 12 to -88.
constexpr float kGroundProbeRise = 2.0f;
constexpr float kGroundProbeDepth = 100.0f;
// The reach of a water actor below and above its box, measured along the actor's own y axis.
constexpr float kWaterBelow = 100.0f;
constexpr float kWaterAbove = 5.0f;

// crossProduct takes its output as the middle argument; this wrapper keeps the operands in reading
// order.
CVector cross(const CVector& a, const CVector& b) {
    CVector out;
    return crossProduct(a, out, b);
}

float lengthSquared(const CVector& v) {
    return dot(v, v);
}

CVector grown(const CVector& v, const float by) {
    return CVector{v.x + by, v.y + by, v.z + by};
}

void growBox(CBoundingBox3D& box, const float by) {
    box.min = grown(box.min, -by);
    box.max = grown(box.max, by);
}

// Unit direction and length of v; a zero direction when the length is not positive.
void directionOf(const CVector& v, CVector& direction, float& length) {
    length = v.length();
    if (length > 0.0f) {
        direction = v * (1.0f / length);
    } else {
        direction.zero();
    }
}

// Moving shapes accept contacts up to 1/12 unit behind their start.
float movingBackoff(const float length) {
    // The result is a fraction of the motion, not a distance: a motion of length 2 gives about
    // -0.0417, which is 1/12 unit behind the start. Without motion it is 0, which also avoids the
    // division.
    return length > 0.0f ? -(1.0f / 12.0f) / length : 0.0f;
}

// The transposed matrix undoes the orientation only while it is a pure rotation. Under that
// condition lengths, radii and motion fractions mean the same in both frames.
CVector pointToLocal(const CVector& p, const CVector& position, const CMatrix& orientation) {
    CVector out;
    return orientation.transformTransposed(out, p - position);
}

// Directions have no place, so the position is not subtracted; using pointToLocal on a motion
// would skew it by the actor's position.
CVector directionToLocal(const CVector& d, const CMatrix& orientation) {
    CVector out;
    return orientation.transformTransposed(out, d);
}

void setCorner(float* const corner, const CVector& p) {
    corner[0] = p.x;
    corner[1] = p.y;
    corner[2] = p.z;
}

// The normal of a contact whose summed radius is 0 has no direction of its own: the motion
// reversed stands in, and the zero vector when there is no motion either.
CVector contactNormal(const CVector& away, const CVector& motionDirection) {
    const float length = away.length();
    if (length > 0.0f) {
        return away * (1.0f / length);
    }
    return motionDirection * -1.0f;
}

// Two triangles for each side of the box, indexing the corners as getCorner numbers them: the four
// corners of a side share one bit of their index. The winding gives the normal that prepareFaces
// compares with the motion, so swapping two indices changes which faces take part in a sweep.
const int32_t kBoxFaceIndices[12][3] = {{0, 2, 3}, {0, 3, 1}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5},
                                        {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3}, {5, 7, 6}, {5, 6, 4}};

// Indices into the three squares of setBodyShape: 0 to 3 at the feet, 4 to 7 at step height, 8 to
// 11 at the top. Two triangles close the bottom, eight form each ring of sides and two close the
// top, 20 in all.
const int32_t kBodyFaceIndices[20][3] = {{0, 1, 3},  {1, 2, 3},  {4, 5, 0},  {5, 1, 0},  {1, 5, 2},
                                         {5, 6, 2},  {6, 7, 2},  {7, 3, 2},  {7, 4, 3},  {4, 0, 3},
                                         {8, 9, 4},  {9, 5, 4},  {11, 8, 7}, {8, 4, 7},  {10, 11, 6},
                                         {11, 7, 6}, {9, 10, 5}, {10, 6, 5}, {11, 10, 8}, {10, 9, 8}};

// Copies the corner indices and nothing else. Normals, sweep matrices, bounds and skip flags stay
// stale until prepareFaces runs.
void setFaces(CCollisionInfo& query, const int32_t (*indices)[3], const int32_t count) {
    query.faceCount = count;
    for (int32_t f = 0; f < count; ++f) {
        for (int32_t k = 0; k < 3; ++k) {
            query.faces[f].index[k] = indices[f][k];
        }
    }
}

// The set's water actors in mission order.
int32_t setWaterActors(CBraskActor* const*& list) {
    list = gSet->waterActors;
    return gSet->waterActorCount;
}

}  // namespace

// The normal goes into the fourth float of each corner, x in a, y in b and z in c, where
// triangleNormal reads it back. The corners must be final before this is called, and their winding
// decides which way the normal points.
void computeTriangleNormal(SCollisionTriangle& triangle) {
    const CVector a = firstCorner(triangle);
    const CVector b = secondCorner(triangle);
    const CVector c = thirdCorner(triangle);
    CVector n = cross(b - a, c - b);
    normalizeVector(n);
    triangle.a[3] = n.x;
    triangle.b[3] = n.y;
    triangle.c[3] = n.z;
}

// ---------------------------------------------------------------------------------------------
// Shapes

void CCollisionInfo::setSegment(const CVector& start, const CVector& end) {
    // Sets the geometry only: fraction and the hit fields keep what they held. Hits are measured
    // as a fraction of segDelta, so segDelta must stay the full, unshortened vector.
    shape = kShapeSegment;
    segStart = start;
    segEnd = end;
    segDelta = end - start;
    directionOf(segDelta, segDir, segLength);
    backoffFraction = 0.0f;
}

// The motion fields are cleared because the query may have held a moving shape before. No bounds
// are computed, as the reject tests use the centre and radius of this shape directly.
void CCollisionInfo::setSphere(const CVector& centre, const float radius) {
    shape = kShapeSphere;
    sphereCentre = centre;
    sphereRadius = radius;
    sphereRadiusSq = radius * radius;
    motion.zero();
    motionDir.zero();
    motionLength = 0.0f;
    backoffFraction = 0.0f;
}

// The bounds cover the motion up to the current fraction, so the motion has to be set first and
// the caller's fraction should already be in place.
void CCollisionInfo::setMovingSphere(const CVector& centre, const float radius, const CVector& newMotion) {
    shape = kShapeMovingSphere;
    sphereCentre = centre;
    sphereRadiusSq = radius * radius;
    sphereRadius = radius;
    setMotion(newMotion);
    computeMovingSphereBounds();
}

// Keeps motion, its direction, its length and the backoff in step. A motion of (3, 0, 4) gives
// length 5, direction (0.6, 0, 0.8) and a backoff of about -0.0167. Writing motion directly would
// leave the other three wrong.
void CCollisionInfo::setMotion(const CVector& newMotion) {
    motion = newMotion;
    directionOf(motion, motionDir, motionLength);
    backoffFraction = movingBackoff(motionLength);
}

void CCollisionInfo::setArc(const CVector& start, const CVector& velocity, const CVector& acceleration,
                            const float duration) {
    shape = kShapeArc;
    arcStart = start;
    arcVelocity = velocity;
    arcAccel = acceleration;
    // For an arc, fraction is a time in the units of the velocity, not a share from 0 to 1. It
    // must be stored before computeArcBounds, which reads it as the duration.
    fraction = duration;
    computeArcBounds();
    backoffFraction = 0.0f;
}

// Also fills the sphere radius and motion, because the capsule's two ends are swept as spheres.
// Only sphereCentre stays unset; collideSphere, collideCylinder and collideCapsule point it at one
// end and then at the other.
void CCollisionInfo::setMovingCapsule(const CVector& a, const CVector& b, const float radius,
                                      const CVector& newMotion) {
    shape = kShapeCapsule;
    capsuleA = a;
    capsuleB = b;
    capsuleRadius = radius;
    capsuleMotion = newMotion;
    capsuleDelta = b - a;
    sphereRadius = radius;
    sphereRadiusSq = radius * radius;
    setMotion(newMotion);
    computeCapsuleBounds();
}

// The faces are swept along faceMotion, which is not set here. It has to be in place before the
// call, or prepareFaces must run again afterwards, since faces without motion are skipped.
void CCollisionInfo::setBoxFaces(const CBoundingBox3D& box) {
    shape = kShapeFaceList;
    vertexCount = 8;
    for (int32_t i = 0; i < 8; ++i) {
        box.getCorner(vertices[i], i);
    }
    setFaces(*this, kBoxFaceIndices, 12);
    prepareFaces();
}

// Stacks three squares: the foot square at the base, then two of full half width at step height
// and at the top. With base 0, step 0.5 and height 1.8 they lie at 0, 0.5 and 1.8. A foot half
// width below the full one makes the lower ring of sides slope inwards. As in setBoxFaces,
// faceMotion is expected from the caller.
void CCollisionInfo::setBodyShape(const CVector& base, const float halfWidth, const float height,
                                  const float stepHeight, const float footHalfWidth) {
    shape = kShapeFaceList;
    vertexCount = 12;
    const float heights[3] = {base.y, base.y + stepHeight, base.y + height};
    const float halves[3] = {footHalfWidth, halfWidth, halfWidth};
    for (int32_t level = 0; level < 3; ++level) {
        const float h = halves[level];
        const float y = heights[level];
        // The corners run round the square in the same direction at each level, which
        // kBodyFaceIndices relies on for its winding.
        CVector* const square = &vertices[level * 4];
        square[0].set(base.x - h, y, base.z - h);
        square[1].set(base.x + h, y, base.z - h);
        square[2].set(base.x + h, y, base.z + h);
        square[3].set(base.x - h, y, base.z + h);
    }
    setFaces(*this, kBodyFaceIndices, 20);
    prepareFaces();
}

void CCollisionInfo::setTriangle(const CVector& p0, const CVector& p1, const CVector& p2) {
    shape = kShapeStaticFaceList;
    vertexCount = 3;
    vertices[0] = p0;
    vertices[1] = p1;
    vertices[2] = p2;
    faceCount = 1;
    faces[0].index[0] = 0;
    faces[0].index[1] = 1;
    faces[0].index[2] = 2;
    float longest = lengthSquared(p1 - p0);
    longest = std::fmax(longest, lengthSquared(p2 - p1));
    longest = std::fmax(longest, lengthSquared(p0 - p2));
    // Replaces the caller's fraction by a length: four times the longest edge. Edges of 3, 4 and 5
    // give 20. The squares are compared first, so a single root is enough.
    fraction = std::sqrt(longest) * 4.0f;
    prepareFaces();
}

// ---------------------------------------------------------------------------------------------
// Ignore list

void CCollisionInfo::ignoreActor(CBraskActor* const actor) {
    // A negative count means that every actor is ignored, as hasIgnoredActor shows, so there is
    // nothing to add.
    if (ignoreCount < 0) {
        return;
    }
    for (int32_t i = 0; i < ignoreCount; ++i) {
        if (ignoredActors[i] == actor) {
            return;
        }
    }
    // An actor the class filter already covers needs no slot in the limited list.
    if (classFilter[0] != '\0' && actorIsA(actor, classFilter)) {
        return;
    }
    // Duplicates and filtered actors have returned by now, so only a new entry can meet the limit.
    // Unlike a full class filter, a full list is fatal.
    if (ignoreCount >= kMaxIgnoredActors) {
        FATAL_ERROR("%s", "CCollisionInfo::ignoreActor - too many!");
    }
    ignoredActors[ignoreCount++] = actor;
}

// The filter is one string of class names joined by '|', which actorIsA takes as a whole. A null
// name is ignored, and a name that does not fit is logged and left out.
void CCollisionInfo::ignoreClass(const char* const className) {
    if (className == nullptr) {
        return;
    }
    const size_t used = std::strlen(classFilter);
    const size_t added = std::strlen(className) + (used > 0 ? 1 : 0);
    // Equality is refused too, because the terminator needs a byte: 10 used characters plus a name
    // of 5 and its separator make 16, which takes a buffer of 17.
    if (used + added >= sizeof(classFilter)) {
        debugPrintf("CCollisionInfo::ignoreClass - no room for %s in the filter\n", className);
        return;
    }
    // "|%s" after an earlier name; the length was checked above.
    char* out = classFilter + used;
    if (used > 0) {
        *out++ = '|';
    }
    // The extra byte copies the terminator, which keeps the filter a valid string for the next
    // strlen.
    std::memcpy(out, className, std::strlen(className) + 1);
}

// Asks the explicit list first and the class filter second; a negative count answers yes for any
// actor.
bool CCollisionInfo::hasIgnoredActor(const CBraskActor* const actor) const {
    if (ignoreCount < 0) {
        return true;
    }
    for (int32_t i = 0; i < ignoreCount; ++i) {
        if (ignoredActors[i] == actor) {
            return true;
        }
    }
    return classFilter[0] != '\0' && actorIsA(actor, classFilter);
}

// ---------------------------------------------------------------------------------------------
// Results and frames

void CCollisionInfo::clearResults() {
    // Indices are cleared to -1 because 0 is a valid index, while ground type 0 stands for none.
    // The fraction, hitPoint and hitTriangleVerts are not touched here.
    hitNormal.zero();
    hitGroundType = 0;
    hitActor = nullptr;
    hitRoom = -1;
    hitPart = -1;
    hitModelPart = -1;
    hitTriangle = -1;
    hitFace = -1;
    hitPartFlags = 0;
    hitKind = 0;
}

// Each accepted contact goes through here. It shortens the query to the new fraction, so that a
// later contact has to be at least as near, and rebuilds what depends on that length. As it clears
// the hit fields, callers write the normal and indices afterwards.
void CCollisionInfo::resetResults(const float newFraction) {
    fraction = newFraction;
    clearResults();
    // The static sphere and the static faces do not depend on the fraction, so they fall to the
    // default. Only the segment and the arc get a hitPoint from their path; the sweeps of the
    // other shapes store their own.
    switch (shape) {
        case kShapeSegment:
            hitPoint = segStart + segDelta * fraction;
            break;
        case kShapeFaceList:
            // The swept bounds of each face end at the current fraction, so they are rebuilt along
            // with the normals and sweep matrices.
            prepareFaces();
            break;
        case kShapeMovingSphere:
            computeMovingSphereBounds();
            break;
        case kShapeArc:
            hitPoint = arcPosition(fraction);
            computeArcBounds();
            break;
        case kShapeCapsule:
            computeCapsuleBounds();
            break;
        default:
            break;
    }
}

// The normal is stored after the reset, which zeroes hitNormal. For the same reason the argument
// must not be a reference to this query's own hitNormal.
void CCollisionInfo::recordSegmentHit(const float t, const CVector& normal) {
    resetResults(t);
    hitNormal = normal;
}

// Covers the sphere from its start to where the fraction ends the motion, grown by the radius and
// the margin. A radius of 0.5 grows the box by 0.55 on each side.
void CCollisionInfo::computeMovingSphereBounds() {
    bounds.clear();
    bounds.addPoint(sphereCentre);
    bounds.addPoint(sphereCentre + motion * fraction);
    growBox(bounds, sphereRadius + kBoundsMargin);
}

// The box of both end points at the start and at the current fraction also holds the points
// between them, as the motion is straight.
void CCollisionInfo::computeCapsuleBounds() {
    bounds.clear();
    bounds.addPoint(capsuleA);
    bounds.addPoint(capsuleB);
    bounds.addPoint(capsuleA + capsuleMotion * fraction);
    bounds.addPoint(capsuleB + capsuleMotion * fraction);
    growBox(bounds, capsuleRadius + kBoundsMargin);
}

// Constant acceleration: start + v*t + a*t*t/2. With a velocity of 10 and an acceleration of -20,
// time 0.5 gives 5 - 2.5 = 2.5 above the start.
CVector CCollisionInfo::arcPosition(const float t) const {
    return arcStart + arcVelocity * t + arcAccel * (0.5f * t * t);
}

// Each axis follows its own parabola, whose extremes are its two ends or its turning point. With
// velocity 10, acceleration -20 and duration 2, the end lies 20 below the start and the turn at
// time 0.5 lies 2.5 above it, so the axis spans -20 to 2.5. No margin is added.
void CCollisionInfo::computeArcBounds() {
    bounds.min = arcStart;
    bounds.max = arcStart;
    const float duration = fraction;
    bounds.addPoint(arcPosition(duration));
    float* const low[3] = {&bounds.min.x, &bounds.min.y, &bounds.min.z};
    float* const high[3] = {&bounds.max.x, &bounds.max.y, &bounds.max.z};
    const float start[3] = {arcStart.x, arcStart.y, arcStart.z};
    const float velocity[3] = {arcVelocity.x, arcVelocity.y, arcVelocity.z};
    const float accel[3] = {arcAccel.x, arcAccel.y, arcAccel.z};
    for (int32_t axis = 0; axis < 3; ++axis) {
        // An axis turns at a positive time only when velocity and acceleration have opposite
        // signs. The test also keeps a zero acceleration out of the division below.
        if (!(velocity[axis] * accel[axis] < 0.0f)) {
            continue;
        }
        // The turning point of this axis, when it falls within the open time.
        const float turn = -velocity[axis] / accel[axis];
        if (turn > 0.0f && turn < duration) {
            const float value = start[axis] + velocity[axis] * turn + 0.5f * accel[axis] * turn * turn;
            *low[axis] = std::fmin(*low[axis], value);
            *high[axis] = std::fmax(*high[axis], value);
        }
    }
}

// Derives all per-face data from the vertices, indices, faceMotion and fraction, and must run
// again when one of them changes. Faces that cannot take part are marked with skip, and the
// query's bounds cover the faces that remain.
void CCollisionInfo::prepareFaces() {
    backoffFraction = -0.0001f;
    if (shape == kShapeFaceList) {
        const float length = faceMotion.length();
        if (length > 0.0f) {
            // Half a unit behind the start, as a fraction of the motion: a motion of length 100
            // gives -0.005. Static or unmoving faces keep the tiny default set above.
            backoffFraction = -0.5f / length;
        }
    } else {
        // A static face list must not inherit motion from an earlier use of the query.
        faceMotion.zero();
    }
    bounds.clear();
    // The counts are clamped to the array sizes, so a bad count can neither read nor write outside
    // the arrays.
    const int32_t vertexTotal = vertexCount < 0 ? 0 : (vertexCount > kMaxQueryVertices ? kMaxQueryVertices : vertexCount);
    const int32_t faceTotal = faceCount < 0 ? 0 : (faceCount > kMaxQueryFaces ? kMaxQueryFaces : faceCount);
    for (int32_t f = 0; f < faceTotal; ++f) {
        SFace& face = faces[f];
        face.skip = false;
        face.bounds.clear();
        face.normal.zero();
        bool indicesValid = true;
        for (const int32_t index : face.index) {
            indicesValid = indicesValid && index >= 0 && index < vertexTotal;
        }
        if (!indicesValid) {
            // A face naming a vertex the list does not hold takes part in nothing.
            face.skip = true;
            continue;
        }
        const CVector& a = vertices[face.index[0]];
        const CVector& b = vertices[face.index[1]];
        const CVector& c = vertices[face.index[2]];
        CVector n = cross(b - a, c - b);
        const float length = n.length();
        // A face without area keeps the zero normal. In a moving list the direction test below
        // then skips it; in a static list it stays.
        if (length > 0.0f) {
            face.normal = n * (1.0f / length);
        }
        if (shape == kShapeFaceList) {
            const CVector ac = a - c;
            const CVector bc = b - c;
            // A sweep matrix that cannot be inverted (a sliver too thin for single precision)
            // counts as turned away, like a degenerate face.
            const float determinant = dot(ac, cross(bc, faceMotion));
            // Only faces whose normal points along the motion can lead the sweep. The comparison
            // is negated so that a NaN also counts as a failure.
            if (!(dot(face.normal, faceMotion) >= 1e-5f) || determinant == 0.0f || !std::isfinite(determinant)) {
                face.skip = true;
                continue;
            }
            // The rows are two edges from corner c and the motion. The inverse expresses an offset
            // from c as weights of the two edges plus a share of the motion, so the row order
            // matters to whoever reads the matrix.
            face.sweep.m[0] = ac.x, face.sweep.m[1] = ac.y, face.sweep.m[2] = ac.z;
            face.sweep.m[3] = bc.x, face.sweep.m[4] = bc.y, face.sweep.m[5] = bc.z;
            face.sweep.m[6] = faceMotion.x, face.sweep.m[7] = faceMotion.y, face.sweep.m[8] = faceMotion.z;
            face.sweep.invert();
            // Each corner is added at its start, at the current fraction and at the backoff behind
            // the start, so a contact accepted slightly behind the start still lies within the
            // box.
            for (const CVector* p : {&a, &b, &c}) {
                face.bounds.addPoint(*p);
                face.bounds.addPoint(*p + faceMotion * fraction);
                face.bounds.addPoint(*p + faceMotion * backoffFraction);
            }
        } else {
            face.bounds.addPoint(a);
            face.bounds.addPoint(b);
            face.bounds.addPoint(c);
        }
        growBox(face.bounds, kBoundsMargin);
        bounds.addPoint(face.bounds.min);
        bounds.addPoint(face.bounds.max);
    }
    // With every face skipped, the bare vertices stand in, so that the box tests still have a
    // place to work with. Without valid vertices the bounds stay empty and are not grown.
    if (bounds.isEmpty()) {
        for (int32_t i = 0; i < vertexTotal; ++i) {
            bounds.addPoint(vertices[i]);
        }
        if (!bounds.isEmpty()) {
            growBox(bounds, kBoundsMargin);
        }
    }
}

// Copies the whole query, then turns its geometry into the given frame and rebuilds what was
// derived from it. The fraction carries over unchanged because a rigid transform keeps lengths;
// toWorldSpace relies on that to bring a hit back.
void CCollisionInfo::toLocalSpace(const CVector& position, const CMatrix& orientation, CCollisionInfo& out) const {
    out = *this;
    switch (shape) {
        case kShapeSegment:
            out.segStart = pointToLocal(segStart, position, orientation);
            out.segDelta = directionToLocal(segDelta, orientation);
            out.segDir = directionToLocal(segDir, orientation);
            // The end is rebuilt from the turned start and delta, which keeps the three
            // consistent. segLength needs no update under a rotation.
            out.segEnd = out.segStart + out.segDelta;
            out.hitPoint = out.segStart + out.segDelta * fraction;
            break;
        case kShapeSphere:
            out.sphereCentre = pointToLocal(sphereCentre, position, orientation);
            break;
        case kShapeFaceList:
        case kShapeStaticFaceList: {
            const int32_t count = vertexCount < 0 ? 0 : (vertexCount > kMaxQueryVertices ? kMaxQueryVertices : vertexCount);
            for (int32_t i = 0; i < count; ++i) {
                out.vertices[i] = pointToLocal(vertices[i], position, orientation);
            }
            // The motion has to be turned before prepareFaces, which builds the sweep matrices and
            // bounds from it.
            out.faceMotion = directionToLocal(faceMotion, orientation);
            out.prepareFaces();
            break;
        }
        case kShapeMovingSphere:
            out.sphereCentre = pointToLocal(sphereCentre, position, orientation);
            out.setMotion(directionToLocal(motion, orientation));
            out.computeMovingSphereBounds();
            break;
        case kShapeCapsule:
            out.capsuleA = pointToLocal(capsuleA, position, orientation);
            out.capsuleB = pointToLocal(capsuleB, position, orientation);
            out.capsuleDelta = directionToLocal(capsuleDelta, orientation);
            out.capsuleMotion = directionToLocal(capsuleMotion, orientation);
            // Refreshes the motion fields that the end sphere sweeps use; capsuleMotion alone
            // would leave those in the old frame.
            out.setMotion(out.capsuleMotion);
            out.computeCapsuleBounds();
            break;
        case kShapeArc:
            // Carried like the others, so that an arc can be tested in an actor's frame.
            out.arcStart = pointToLocal(arcStart, position, orientation);
            out.arcVelocity = directionToLocal(arcVelocity, orientation);
            out.arcAccel = directionToLocal(arcAccel, orientation);
            out.computeArcBounds();
            out.hitPoint = out.arcPosition(fraction);
            break;
        default:
            break;
    }
}

void CCollisionInfo::toWorldSpace(const CVector& position, const CMatrix& orientation, const CCollisionInfo& local) {
    // toLocalSpace copied the fraction, and an accepted contact stores a new one, so an unchanged
    // value means that the local test brought nothing nearer. The exact comparison is intended.
    if (local.fraction == fraction) {
        return;
    }
    // Shortens the world query and clears its hit fields, so it must come before the copies below.
    // hitRoom, hitPart, hitPartFlags and hitKind are not copied and stay cleared.
    resetResults(local.fraction);
    CVector turned;
    hitPoint = orientation.transform(turned, local.hitPoint) + position;
    // A normal is only rotated; adding the position would spoil it.
    orientation.transform(hitNormal, local.hitNormal);
    hitModelPart = local.hitModelPart;
    hitTriangle = local.hitTriangle;
    hitFace = local.hitFace;
    hitGroundType = local.hitGroundType;
    hitActor = local.hitActor;
}

// ---------------------------------------------------------------------------------------------
// Rejects

int32_t clipIntervals(STimeInterval* const intervals, const int32_t count, const float lo, const float hi) {
    // Works in place: kept never passes i, so no interval is overwritten before it is read.
    // Clipping {0, 1} and {2, 4} to 0.5..3 leaves {0.5, 1} and {2, 3}.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        STimeInterval interval = intervals[i];
        // Stopping here requires the intervals to be in ascending order. Intervals that merely
        // touch a limit are dropped, so none of zero length is created.
        if (interval.start >= hi) {
            break;
        }
        if (interval.end <= lo) {
            continue;
        }
        interval.start = std::fmax(interval.start, lo);
        interval.end = std::fmin(interval.end, hi);
        intervals[kept++] = interval;
    }
    return kept;
}

// Keeps the times at which c0 + c1*t + c2*t*t/2 is positive and returns how many intervals remain.
// The list must be ascending and hold no negative times, because the linear shortcuts only
// consider t from 0 on.
int32_t clipIntervalsByQuadratic(STimeInterval* const intervals, const int32_t count, const float c0, const float c1,
                                 const float c2) {
    // Coefficients from broken input bound nothing sensible: nothing is left.
    if (!std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(c2)) {
        return 0;
    }
    if (c2 == 0.0f) {
        // Starting at or below zero, a line turns positive only by rising: c0 = -2 and c1 = 4 keep
        // the times after 0.5.
        if (c0 <= 0.0f) {
            return c1 <= 0.0f ? 0 : clipIntervals(intervals, count, -c0 / c1, 1e30f);
        }
        return c1 >= 0.0f ? count : clipIntervals(intervals, count, -1e30f, -c0 / c1);
    }
    // The factor is 2 instead of the usual 4 because c2 enters the polynomial halved. The same
    // halving makes the roots below divide by c2 alone.
    const float discriminant = c1 * c1 - 2.0f * c2 * c0;
    // Without two distinct roots the curve never changes sign, so the sign of c0 decides for all
    // times.
    if (!(discriminant > 0.0f)) {
        return c0 <= 0.0f ? 0 : count;
    }
    const float root = std::sqrt(discriminant);
    float r1 = (-c1 - root) / c2;
    float r2 = (-c1 + root) / c2;
    // A negative c2 swaps the roots. For c0 = 1, c1 = 1, c2 = -4 they come out as 1 and -0.5.
    if (r1 > r2) {
        swapFloats(r1, r2);
    }
    // A curve that opens downwards is positive between its roots, so one clip is enough.
    if (c2 < 0.0f) {
        return clipIntervals(intervals, count, r1, r2);
    }
    // Outside (r1, r2): an interval holding the gap splits in two. A list is never allowed to
    // grow past its capacity; an interval that cannot split stays whole, which only keeps more.
    STimeInterval out[kMaxTimeIntervals];
    // Needs a separate buffer, as one interval read can become two written. With roots 1 and 2,
    // {0, 5} becomes {0, 1} and {2, 5}, while an interval wholly inside the gap has neither part
    // and disappears.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const STimeInterval interval = intervals[i];
        const bool before = interval.start < r1;
        const bool after = interval.end > r2;
        if (before && after && kept + 2 > kMaxTimeIntervals) {
            if (kept < kMaxTimeIntervals) {
                out[kept++] = interval;
            }
            continue;
        }
        if (before && kept < kMaxTimeIntervals) {
            out[kept++] = STimeInterval{interval.start, std::fmin(interval.end, r1)};
        }
        if (after && kept < kMaxTimeIntervals) {
            out[kept++] = STimeInterval{std::fmax(interval.start, r2), interval.end};
        }
    }
    for (int32_t i = 0; i < kept; ++i) {
        intervals[i] = out[i];
    }
    return kept;
}

// True means that the shape cannot touch the box, so the caller may skip its contents; false
// promises no contact. An unknown shape is rejected.
bool CCollisionInfo::rejectBox(const CBoundingBox3D& box) const {
    switch (shape) {
        case kShapeSegment: {
            const float t = box.intersectRay(segStart, segDelta, nullptr);
            // The whole segment counts here, even when a hit has already shortened the fraction.
            // The negated form rejects a NaN as well.
            return !(t >= 0.0f && t <= 1.0f);
        }
        case kShapeSphere:
            return !box.overlapsSphere(sphereCentre, sphereRadius);
        case kShapeFaceList:
        case kShapeCapsule:
        case kShapeStaticFaceList:
            return !bounds.overlaps(box);
        case kShapeMovingSphere:
            // The box is replaced by the sphere round it, which can keep a box that a finer test
            // would drop but loses none. A box of 2 x 2 x 2 gets a radius of about 1.73.
            return rejectSphere((box.min + box.max) * 0.5f, (box.max - box.min).length() * 0.5f);
        case kShapeArc: {
            if (!bounds.overlaps(box)) {
                return true;
            }
            // Starts with the whole flight as one interval and cuts away the times outside each of
            // the six sides. What is left are the times at which the arc is inside the box on
            // every axis at once; an empty list rejects it.
            STimeInterval intervals[kMaxTimeIntervals] = {{0.0f, fraction}};
            int32_t count = 1;
            const float start[3] = {arcStart.x, arcStart.y, arcStart.z};
            const float velocity[3] = {arcVelocity.x, arcVelocity.y, arcVelocity.z};
            const float accel[3] = {arcAccel.x, arcAccel.y, arcAccel.z};
            const float low[3] = {box.min.x, box.min.y, box.min.z};
            const float high[3] = {box.max.x, box.max.y, box.max.z};
            for (int32_t axis = 0; axis < 3; ++axis) {
                // Positive while the arc is above the low side, with 0.01 of slack. The second
                // call measures from the high side down, hence the negated velocity and
                // acceleration.
                count = clipIntervalsByQuadratic(intervals, count, start[axis] - low[axis] + 0.01f, velocity[axis],
                                                 accel[axis]);
                if (count == 0) {
                    return true;
                }
                count = clipIntervalsByQuadratic(intervals, count, high[axis] - start[axis] + 0.01f, -velocity[axis],
                                                 -accel[axis]);
                if (count == 0) {
                    return true;
                }
            }
            return false;
        }
        default:
            return true;
    }
}

bool CCollisionInfo::rejectSphere(const CVector& centre, const float radius) const {
    switch (shape) {
        case kShapeSegment: {
            const CVector d = centre - segStart;
            // Positive when the start already lies inside the sphere, which settles the matter.
            const float c = radius * radius - lengthSquared(d);
            if (c > 0.0f) {
                return false;
            }
            const float t = dot(d, segDir);
            // t*t + c is the squared half chord that the line cuts from the sphere; negative means
            // the line passes beside it. A negative t puts the sphere behind the start.
            if (t < 0.0f || t * t + c < 0.0f) {
                return true;
            }
            const float reach = segLength * fraction;
            if (t <= reach) {
                return false;
            }
            // The centre lies past the shortened end, so the end itself must be within the half
            // chord. For radius 1 and a centre 5 along and 0.6 aside the squared half chord is
            // 0.64: a reach of 4.5 gives 0.25 and touches, a reach of 4 gives 1 and is rejected.
            return !((t - reach) * (t - reach) <= t * t + c);
        }
        case kShapeSphere: {
            const float r = sphereRadius + radius;
            return !(r * r >= lengthSquared(centre - sphereCentre));
        }
        case kShapeFaceList:
        case kShapeCapsule:
        case kShapeStaticFaceList:
            return !bounds.overlapsSphere(centre, radius);
        case kShapeMovingSphere: {
            const CVector d = centre - sphereCentre;
            const float t = dot(d, motionDir);
            // With the radii added, the moving sphere becomes a point on a line. It is inside from
            // t - root to t + root, and that span must overlap 0 to motionLength. Without motion t
            // is 0 and only the distance decides.
            const float r = radius + sphereRadius;
            const float e = t * t + r * r - lengthSquared(d);
            if (!(e >= 0.0f)) {
                return true;
            }
            const float root = std::sqrt(e);
            return !(t - root <= motionLength && t + root >= 0.0f);
        }
        case kShapeArc: {
            // No arc reaches an actor's sphere; the sphere's box is a sound answer.
            CBoundingBox3D box;
            box.min = grown(centre, -radius);
            box.max = grown(centre, radius);
            return rejectBox(box);
        }
        default:
            return true;
    }
}

// ---------------------------------------------------------------------------------------------
// Triangle drivers

bool CCollisionInfo::testShapeTriangle(const SCollisionTriangle& triangle) {
    switch (shape) {
        case kShapeSegment:
            return testSegmentTriangle(triangle);
        case kShapeSphere:
            return testSphereTriangle(triangle);
        case kShapeFaceList:
            return testMovingFacesTriangle(triangle);
        case kShapeMovingSphere:
            return testMovingSphereTriangle(triangle);
        case kShapeArc:
            return testArcTriangle(triangle);
        case kShapeCapsule:
            return testMovingCapsuleTriangle(triangle);
        case kShapeStaticFaceList:
            return testFacesTriangle(triangle);
        default:
            return false;
    }
}

// The corners are stored after a hit only, in the frame of the tested triangle. resetResults does
// not clear them, so they mean something only together with a hit.
bool CCollisionInfo::testTriangleRecord(const SCollisionTriangle& triangle) {
    if (!testShapeTriangle(triangle)) {
        return false;
    }
    hitTriangleVerts[0] = firstCorner(triangle);
    hitTriangleVerts[1] = secondCorner(triangle);
    hitTriangleVerts[2] = thirdCorner(triangle);
    return true;
}

bool CCollisionInfo::testTriangle(const CVector& p0, const CVector& p1, const CVector& p2) {
    SCollisionTriangle triangle;
    setCorner(triangle.a, p0);
    setCorner(triangle.b, p1);
    setCorner(triangle.c, p2);
    // The record is local and starts without a normal, so this must come before the test.
    computeTriangleNormal(triangle);
    return testTriangleRecord(triangle);
}

bool CCollisionInfo::testTriangleList(const SCollisionTriangle* const triangles, const int32_t count) {
    bool hit = false;
    for (int32_t i = 0; i < count; ++i) {
        if (testTriangleRecord(triangles[i])) {
            // Set after the test, because resetResults puts the index back to -1. Without
            // stopAtFirstHit the loop goes on, and a later hit replaces the earlier index.
            hitTriangle = i;
            hit = true;
            if (stopAtFirstHit) {
                return true;
            }
        }
    }
    return hit;
}

// ---------------------------------------------------------------------------------------------
// Small routines

int32_t classifyDistance(const float d, const float planeDistance) {
    // Returns 1 below the plane, 2 above it and 0 within 0.0001 of it.
    if (d < planeDistance - 0.0001f) {
        return 1;
    }
    if (d > planeDistance + 0.0001f) {
        return 2;
    }
    return 0;
}

float tripleProduct(const CVector& a, const CVector& b, const CVector& c) {
    return dot(a, cross(b, c));
}

// Expects the point to lie in the triangle's plane: only its projection is tested, so a point off
// the plane can pass too.
bool isPointInTriangle(const CVector& point, const SCollisionTriangle& triangle) {
    const CVector n = triangleNormal(triangle);
    const CVector a = firstCorner(triangle);
    const CVector p = point - a;
    const CVector b = secondCorner(triangle) - a;
    const CVector c = thirdCorner(triangle) - a;
    const float nx = std::fabs(n.x);
    const float ny = std::fabs(n.y);
    const float nz = std::fabs(n.z);
    float pi, pj, bi, bj, ci, cj;
    // Drops the axis along which the normal is largest. The projection then keeps as much of the
    // triangle's area as possible, which keeps det away from zero.
    if (nz >= std::fmax(nx, ny)) {
        pi = p.x, pj = p.y, bi = b.x, bj = b.y, ci = c.x, cj = c.y;
    } else if (ny >= nx) {
        pi = p.x, pj = p.z, bi = b.x, bj = b.z, ci = c.x, cj = c.z;
    } else {
        pi = p.y, pj = p.z, bi = b.y, bj = b.z, ci = c.y, cj = c.z;
    }
    const float det = bi * cj - bj * ci;
    if (det == 0.0f) {
        return false;
    }
    // u and v are the weights of the second and third corner, and what is left to 1 belongs to the
    // first. With b = (4, 0), c = (0, 4) and p = (1, 2), det is 16, u is 0.25, v is 0.5 and the
    // rest 0.25: inside. Points on an edge count as inside.
    const float u = (pi * cj - pj * ci) / det;
    const float v = (bi * pj - bj * pi) / det;
    return u >= 0.0f && v >= 0.0f && 1.0f - u - v >= 0.0f;
}

float trianglePlaneDistance(const SCollisionTriangle& triangle) {
    return dot(triangleNormal(triangle), firstCorner(triangle));
}

CVector triangleNormal(const SCollisionTriangle& triangle) {
    return CVector{triangle.a[3], triangle.b[3], triangle.c[3]};
}

CVector firstCorner(const SCollisionTriangle& triangle) {
    return CVector{triangle.a[0], triangle.a[1], triangle.a[2]};
}

CVector secondCorner(const SCollisionTriangle& triangle) {
    return CVector{triangle.b[0], triangle.b[1], triangle.b[2]};
}

CVector thirdCorner(const SCollisionTriangle& triangle) {
    return CVector{triangle.c[0], triangle.c[1], triangle.c[2]};
}

CVector boxExtent(const CBoundingBox3D& box) {
    return box.max - box.min;
}

// The divisor must not be 0; nothing here checks it.
CVector divideVector(const CVector& v, const float s) {
    const float k = 1.0f / s;
    return CVector{v.x * k, v.y * k, v.z * k};
}

void swapFloats(float& a, float& b) {
    const float t = a;
    a = b;
    b = t;
}

// ---------------------------------------------------------------------------------------------
// Swept contacts

bool CCollisionInfo::sweepSphereSegment(const CVector& p, const CVector& q, const float extraRadius) {
    const float r = sphereRadius + extraRadius;
    const CVector& c = sphereCentre;
    const CVector e = q - p;
    const float length = e.length();
    if (!(length > 1e-5f)) {
        return false;
    }
    const CVector u = e * (1.0f / length);
    // The start offset and the motion across the segment's line, both negated.
    const CVector across = p + u * dot(u, c - p) - c;
    const CVector w = u * dot(u, motion) - motion;
    const float a = lengthSquared(w);
    // A motion along the segment never changes the distance to its line, so there is no side
    // contact to solve for.
    if (!(a > 1e-4f)) {
        return false;
    }
    const float b = 2.0f * dot(across, w);
    const float cc = lengthSquared(across) - r * r;
    const float disc = b * b - 4.0f * a * cc;
    if (!(disc >= 0.0f)) {
        return false;
    }
    const float t = (0.5f / a) * (-b - std::sqrt(disc));
    // Accepts a contact from the backoff behind the start up to the nearest one so far. A sphere
    // that is deep in the cylinder at the start entered before the backoff and reports nothing.
    if (!(t >= backoffFraction && t <= fraction && t <= 1.0f)) {
        return false;
    }
    const CVector moved = c + motion * t;
    const float along = dot(u, moved - p);
    if (!(along >= 0.0f && along <= length)) {
        return false;
    }
    // Must come before the normal and the point are stored, as it clears hitNormal and shortens
    // the query.
    resetResults(t);
    const CVector h = p + u * along;
    hitNormal = contactNormal(moved - h, motionDir);
    // The contact lies on the surface of the tested cylinder, extraRadius out from its axis.
    hitPoint = h + hitNormal * extraRadius;
    return true;
}

// Works in distance along the motion instead of fractions. A point 5 ahead with a summed radius of
// 1 is met after s = 4, which is t = 0.4 for a motion of length 10.
bool CCollisionInfo::sweepSpherePoint(const CVector& p, const float extraRadius) {
    const float r = sphereRadius + extraRadius;
    const CVector toPoint = p - sphereCentre;
    const float k = dot(toPoint, motionDir);
    const float disc = k * k + r * r - lengthSquared(toPoint);
    if (!(disc > 0.0f)) {
        return false;
    }
    const float s = k - std::sqrt(disc);
    // With a motion of length 0 both limits are 0 and the strict comparisons cannot both hold, so
    // the division below is never reached.
    if (!(s > backoffFraction * motionLength && s < fraction * motionLength)) {
        return false;
    }
    const float t = s / motionLength;
    resetResults(t);
    hitNormal = contactNormal(sphereCentre + motion * t - p, motionDir);
    hitPoint = p + hitNormal * extraRadius;
    return true;
}

// Contact between the capsule's axis and the segment, both away from their ends. It treats them as
// infinite lines, solves for when their gap equals the summed radius, then checks that the nearest
// points lie within both.
bool CCollisionInfo::sweepCapsuleSegment(const CVector& p, const CVector& q, const float extraRadius) {
    const float r = sphereRadius + extraRadius;
    const CVector& a = capsuleA;
    const CVector& d = capsuleDelta;
    const CVector& m = capsuleMotion;
    const CVector e = p - q;
    const CVector n = cross(d, e);
    const float n2 = lengthSquared(n);
    // Parallel lines have no single pair of nearest points, so they are left to the end sweeps.
    if (!(n2 >= 1e-6f)) {
        return false;
    }
    const float inverse = 1.0f / n2;
    const CVector f = q - a;
    const float s0 = dot(cross(f, d), n) * inverse;
    const float u0 = dot(cross(f, e), n) * inverse;
    // w0 is the gap between the nearest points of the two lines at the start, and rate is its
    // change over the whole motion. At time t the gap is w0 + rate*t, which gives the quadratic
    // below.
    const CVector w0 = f + e * s0 - d * u0;
    const CVector rate = e * (dot(cross(d, m), n) * inverse) - m - d * (dot(cross(e, m), n) * inverse);
    const float qa = lengthSquared(rate);
    // A motion that leaves the gap between the lines unchanged cannot bring them together.
    if (!(std::fabs(qa) >= 1e-6f)) {
        return false;
    }
    const float qb = 2.0f * dot(w0, rate);
    const float qc = lengthSquared(w0) - r * r;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (!(disc > 0.0f)) {
        return false;
    }
    const float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
    if (!(t <= fraction && t >= backoffFraction)) {
        return false;
    }
    const CVector moved = a + m * t;
    const CVector g = q - moved;
    // The nearest points slide along as the capsule moves, so they are found again at time t. u
    // runs from capsuleA to capsuleB and s from q to p; outside 0 to 1 the contact belongs to an
    // end.
    const float u = dot(cross(g, e), n) * inverse;
    const float s = dot(cross(g, d), n) * inverse;
    if (!(u >= 0.0f && u <= 1.0f && s >= 0.0f && s <= 1.0f)) {
        return false;
    }
    resetResults(t);
    const CVector h = q + e * s;
    hitNormal = contactNormal(moved + d * u - h, motionDir);
    hitPoint = h + hitNormal * extraRadius;
    return true;
}

// The point, grown by extraRadius, against the side of the moving capsule. It is solved like
// sweepSphereSegment with the roles exchanged: the axis moves and the point stands still.
bool CCollisionInfo::sweepCapsulePoint(const CVector& p, const float extraRadius) {
    const float r = capsuleRadius + extraRadius;
    const CVector& a = capsuleA;
    const CVector& m = capsuleMotion;
    CVector axis;
    float axisLength = 0.0f;
    // A capsule without length gets a zero axis and axisLength 0. The terms along the axis then
    // vanish and the test becomes that of a sphere at capsuleA.
    directionOf(capsuleDelta, axis, axisLength);
    const CVector across = m - axis * dot(axis, m);
    const CVector f = p - a;
    const CVector w = axis * dot(axis, f) - f;
    const float qa = lengthSquared(across);
    if (!(std::fabs(qa) >= 1e-6f)) {
        return false;
    }
    const float qb = 2.0f * dot(w, across);
    const float qc = lengthSquared(w) - r * r;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (!(disc > 0.0f)) {
        return false;
    }
    const float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
    if (!(t <= fraction && t >= backoffFraction)) {
        return false;
    }
    const CVector moved = a + m * t;
    const float s = dot(axis, p - moved);
    // Beyond either end of the axis the contact belongs to the end spheres, which collideSphere
    // sweeps separately.
    if (!(s >= 0.0f && s <= axisLength)) {
        return false;
    }
    resetResults(t);
    hitNormal = contactNormal(moved + axis * s - p, motionDir);
    hitPoint = p + hitNormal * extraRadius;
    return true;
}

// Tests a still sphere against the moving sphere or capsule; other shapes report no hit. A capsule
// is tested as its two end spheres and its side.
bool CCollisionInfo::collideSphere(const CVector& centre, const float radius) {
    if (shape == kShapeMovingSphere) {
        return sweepSpherePoint(centre, radius);
    }
    if (shape != kShapeCapsule || rejectSphere(centre, radius)) {
        return false;
    }
    // sphereCentre serves as working storage here and is left at capsuleB. The shape stays a
    // capsule, so resetResults still rebuilds the capsule's bounds.
    sphereCentre = capsuleA;
    bool hit = sweepSpherePoint(centre, radius);
    sphereCentre = capsuleB;
    // The sweep stands before the || so that it runs even after a hit. Each hit shortens the
    // fraction, so the results end up describing the nearest contact.
    hit = sweepSpherePoint(centre, radius) || hit;
    hit = sweepCapsulePoint(centre, radius) || hit;
    return hit;
}

// Covers only the side between p and q, with no caps at the ends; collideCapsule is the closed
// form.
bool CCollisionInfo::collideCylinder(const CVector& p, const CVector& q, const float radius) {
    if (shape == kShapeMovingSphere) {
        return sweepSphereSegment(p, q, radius);
    }
    if (shape != kShapeCapsule) {
        return false;
    }
    sphereCentre = capsuleA;
    bool hit = sweepSphereSegment(p, q, radius);
    sphereCentre = capsuleB;
    hit = sweepSphereSegment(p, q, radius) || hit;
    hit = sweepCapsuleSegment(p, q, radius) || hit;
    return hit;
}

// A still capsule is put together from spheres at p and q and the cylinder between them. The
// common box is tried first, as it spares all the sweeps when the query passes by.
bool CCollisionInfo::collideCapsule(const CVector& p, const CVector& q, const float radius) {
    if (shape != kShapeMovingSphere && shape != kShapeCapsule) {
        return false;
    }
    CBoundingBox3D box;
    box.clear();
    box.addPoint(p);
    box.addPoint(q);
    growBox(box, radius);
    if (rejectBox(box)) {
        return false;
    }
    bool hit = collideSphere(p, radius);
    hit = collideSphere(q, radius) || hit;
    if (shape == kShapeMovingSphere) {
        if (sweepSphereSegment(p, q, radius)) {
            return true;
        }
        return hit;
    }
    // collideSphere leaves sphereCentre at either end, or untouched when it rejects early, so both
    // ends are set again for the side sweeps.
    sphereCentre = capsuleA;
    hit = sweepSphereSegment(p, q, radius) || hit;
    sphereCentre = capsuleB;
    hit = sweepSphereSegment(p, q, radius) || hit;
    if (sweepCapsuleSegment(p, q, radius)) {
        return true;
    }
    return hit;
}

// ---------------------------------------------------------------------------------------------
// The set's entry points

bool CBraskSet::collide(CCollisionInfo& query) {
    return gPortalSet.collide(query);
}

int32_t CBraskSet::damageActors(CCollisionInfo& query, SDamageInfo& damage) {
    return gPortalSet.damageActors(query, damage);
}

// Works on a copy and writes it back at the end, so a lent query comes out with the probe's shape
// and geometry in place of its own. The caller has to set its shape again before reusing it.
float CBraskSet::getGroundHeight(const CVector& point, const float halfSize, CCollisionInfo* const query) {
    const CVector start{point.x, point.y + kGroundProbeRise, point.z};
    CCollisionInfo probe;
    if (query != nullptr) {
        probe = *query;
    }
    if (halfSize > 0.0f) {
        probe.shape = kShapeFaceList;
        probe.vertexCount = 4;
        probe.vertices[0].set(start.x - halfSize, start.y, start.z - halfSize);
        probe.vertices[1].set(start.x + halfSize, start.y, start.z - halfSize);
        probe.vertices[2].set(start.x + halfSize, start.y, start.z + halfSize);
        probe.vertices[3].set(start.x - halfSize, start.y, start.z + halfSize);
        // The winding must give normals along the downward motion, since prepareFaces skips faces
        // turned the other way.
        static const int32_t kProbeFaces[2][3] = {{0, 1, 3}, {1, 2, 3}};
        setFaces(probe, kProbeFaces, 2);
        // Has to be set before prepareFaces, which would otherwise sweep the square along the
        // motion left in the copied query.
        probe.faceMotion.set(0.0f, -kGroundProbeDepth, 0.0f);
        probe.prepareFaces();
    } else {
        probe.setSegment(start, CVector{start.x, start.y - kGroundProbeDepth, start.z});
    }
    // The result of a miss is the probe's lower end, 98.0 below the point. For a point at 10 the
    // probe starts at 12: a miss returns -88 and a hit at fraction 0.12 returns 0.
    float height = start.y - kGroundProbeDepth;
    if (gPortalSet.collide(probe)) {
        height = start.y - kGroundProbeDepth * probe.fraction;
    }
    // Applies whenever no ground type is known, after a miss as well, so the caller never reads 0
    // here unless the default itself is 0.
    if (probe.hitGroundType == 0) {
        probe.hitGroundType = defaultGroundType;
    }
    if (query != nullptr) {
        *query = probe;
    }
    return height;
}

// The first actor in list order whose volume holds the point decides, even when a later one has a
// higher surface. Null entries are passed over.
float findWaterActorHeight(const CVector& point, CBraskActor* const* const actors, const int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const CBraskActor* const actor = actors[i];
        if (actor == nullptr) {
            continue;
        }
        const CMatrix& r = actor->rotation;
        const CBoundingBox3D& box = actor->box;
        const CVector local = pointToLocal(point, actor->position, r);
        // The test runs in the actor's frame, so rotated water works. A box from -1 to 0 in y
        // takes points from -101 to 5, which lets points deep below or slightly above the surface
        // find it.
        if (local.x >= box.min.x && local.x <= box.max.x && local.z >= box.min.z && local.z <= box.max.z &&
            local.y >= box.min.y - kWaterBelow && local.y <= box.max.y + kWaterAbove) {
            // Only the world height of the surface point over local x and z is needed, so just the
            // matrix row for y is applied to it. Tilted water thus gets a height that varies
            // across it; without rotation this is position.y + box.max.y.
            return actor->position.y + r.m[3] * local.x + r.m[4] * box.max.y + r.m[5] * local.z;
        }
    }
    return kNoWaterHeight;
}

float CBraskSet::getWaterHeight(const CVector& point) {
    // Water of the portal set takes precedence: when it is present, the water actors are not asked
    // at all.
    if (gPortalSet.waterPresent != 0) {
        return gPortalSet.getWaterHeight(point);
    }
    CBraskActor* const* list = nullptr;
    const int32_t count = setWaterActors(list);
    return findWaterActorHeight(point, list, count);
}

bool CBraskSet::isUnderWater(const CVector& point) {
    // A point exactly on the surface is not under water. The value for no water lies so far down
    // that ordinary points compare as above it.
    return point.y < getWaterHeight(point);
}

void CBraskSet::actorMoved(CBraskActor*) {
}

void CBraskSet::actorChanged(CBraskActor*) {
}

void CBraskSet::actorListChanged() {
}
