#pragma once
#include "support/CBoundingBox3D.h"
#include "support/CMatrix.h"
#include "support/CVector.h"

#include <cstddef>
#include <cstdint>

class CBraskActor;
class CSimpleModel;
class C3DModel;

// A collision triangle: corners A, B, C of four floats, the fourth float of each holding one
// component of the unit normal (x in A, y in B, z in C).
struct SCollisionTriangle {
    float a[4];
    float b[4];
    float c[4];
};
static_assert(sizeof(SCollisionTriangle) == 48);
static_assert(offsetof(SCollisionTriangle, a) == 0 && offsetof(SCollisionTriangle, b) == 16 &&
              offsetof(SCollisionTriangle, c) == 32);

// normalize((B - A) x (C - B)) into the three normal words; zero for a degenerate triangle.
void computeTriangleNormal(SCollisionTriangle& triangle);

// Shape kinds.
constexpr int32_t kShapeNone = 0;
constexpr int32_t kShapeSegment = 1;
constexpr int32_t kShapeSphere = 2;
constexpr int32_t kShapeFaceList = 3;
constexpr int32_t kShapeMovingSphere = 4;
constexpr int32_t kShapeArc = 5;
constexpr int32_t kShapeCapsule = 6;
constexpr int32_t kShapeStaticFaceList = 7;

// Purposes; the portal set picks the collision parts a query passes through by them.
constexpr int32_t kPurposeMovement = 0;
constexpr int32_t kPurposeLineOfSight = 1;
constexpr int32_t kPurposeDamage = 2;
constexpr int32_t kPurposeLighting = 3;
constexpr int32_t kPurposeCamera = 4;
constexpr int32_t kPurposeProjectile = 5;
constexpr int32_t kPurposeBlood = 6;

constexpr int32_t kMaxQueryVertices = 12;
constexpr int32_t kMaxQueryFaces = 20;
constexpr int32_t kMaxIgnoredActors = 12;
constexpr int32_t kClassFilterSize = 32;
constexpr float kNoHitFraction = 1.00001f;

// One open time range of an arc; the lists hold at most kMaxTimeIntervals, sorted.
struct STimeInterval {
    float start;
    float end;
};
constexpr int32_t kMaxTimeIntervals = 4;

// One collision question against the level, an actor or a triangle list, and its answer. A plain
// value: copies are whole copies, results and ignore list included.
class CCollisionInfo {
public:
    // One face of a face list.
    struct SFace {
        int32_t index[3] = {0, 0, 0};
        // Turned away from the motion of a moving list; tests pass it by.
        bool skip = false;
        CVector normal = {0.0f, 0.0f, 0.0f};
        // Inverse of the rows A - C, B - C and the motion, for faces that face the motion.
        CMatrix sweep = {};
        CBoundingBox3D bounds = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    };

    bool stopAtFirstHit = false;
    int32_t shape = kShapeNone;
    int32_t purpose = kPurposeMovement;
    CVector segStart = {0.0f, 0.0f, 0.0f};
    CVector segEnd = {0.0f, 0.0f, 0.0f};
    CVector segDelta = {0.0f, 0.0f, 0.0f};
    CVector segDir = {0.0f, 0.0f, 0.0f};
    float segLength = 0.0f;
    CVector sphereCentre = {0.0f, 0.0f, 0.0f};
    float sphereRadius = 0.0f;
    float sphereRadiusSq = 0.0f;
    CVector motion = {0.0f, 0.0f, 0.0f};
    CVector motionDir = {0.0f, 0.0f, 0.0f};
    float motionLength = 0.0f;
    int32_t vertexCount = 0;
    CVector vertices[kMaxQueryVertices] = {};
    int32_t faceCount = 0;
    SFace faces[kMaxQueryFaces] = {};
    CVector faceMotion = {0.0f, 0.0f, 0.0f};
    CVector arcStart = {0.0f, 0.0f, 0.0f};
    CVector arcVelocity = {0.0f, 0.0f, 0.0f};
    CVector arcAccel = {0.0f, 0.0f, 0.0f};
    CVector capsuleA = {0.0f, 0.0f, 0.0f};
    CVector capsuleB = {0.0f, 0.0f, 0.0f};
    float capsuleRadius = 0.0f;
    CVector capsuleMotion = {0.0f, 0.0f, 0.0f};
    CVector capsuleDelta = {0.0f, 0.0f, 0.0f};
    // What the query can still touch (shapes 3 to 7); follows fraction.
    CBoundingBox3D bounds = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    // How far along its motion the query may still hit; the time left for an arc, the contact
    // distance for a static face list.
    float fraction = kNoHitFraction;
    CVector hitPoint = {0.0f, 0.0f, 0.0f};
    CVector hitNormal = {0.0f, 0.0f, 0.0f};
    int32_t hitGroundType = 0;
    CBraskActor* hitActor = nullptr;
    int32_t hitRoom = -1;
    int32_t hitPart = -1;
    int32_t hitModelPart = -1;
    int32_t hitTriangle = -1;
    // Corners of the triangle hit, in the frame the test ran in.
    CVector hitTriangleVerts[3] = {};
    int32_t hitFace = -1;
    int32_t hitPartFlags = 0;
    // What kind of thing was hit, set by the actor's hit test (16 a character); 0 none.
    int32_t hitKind = 0;
    // -1: every actor is ignored.
    int32_t ignoreCount = 0;
    CBraskActor* ignoredActors[kMaxIgnoredActors] = {};
    // Actors whose class matches this filter expression are ignored; empty for none.
    char classFilter[kClassFilterSize] = {};
    // Smallest fraction a test accepts: contacts a little behind the start still count.
    float backoffFraction = 0.0f;
    // The portal set's walk tests actors only, no room geometry.
    bool actorsOnly = false;

    CCollisionInfo() = default;

    // Shapes. None touches fraction, the results, the ignore list or purpose (setArc and
    // setTriangle set fraction as their shape's start).
    void setSegment(const CVector& start, const CVector& end);
    void setSphere(const CVector& centre, float radius);
    void setMovingSphere(const CVector& centre, float radius, const CVector& newMotion);
    // A new motion for a moving sphere; kind and bounds stay.
    void setMotion(const CVector& newMotion);
    void setArc(const CVector& start, const CVector& velocity, const CVector& acceleration, float duration);
    void setMovingCapsule(const CVector& a, const CVector& b, float radius, const CVector& newMotion);
    // The twelve triangles of a box, moved by the stored faceMotion.
    void setBoxFaces(const CBoundingBox3D& box);
    // A character's body: foot square of half width footHalfWidth at base, a square of half
    // width halfWidth at the step height and at the full height; moved by the stored faceMotion.
    void setBodyShape(const CVector& base, float halfWidth, float height, float stepHeight, float footHalfWidth);
    void setTriangle(const CVector& p0, const CVector& p1, const CVector& p2);

    // Ignore list and class filter.
    void ignoreActor(CBraskActor* actor);
    // Adds a class name to the filter as an alternative; a name that would not fit is refused.
    void ignoreClass(const char* className);
    void ignoreAllActors() { ignoreCount = -1; }
    bool ignoresAllActors() const { return ignoreCount < 0; }
    bool hasIgnoredActor(const CBraskActor* actor) const;

    // Results.
    void clearResults();
    // Commits a closer hit: the new fraction, no earlier results, the shape shrunk to it.
    void resetResults(float newFraction);
    // A copy of this query in the frame of an object at position with orientation.
    void toLocalSpace(const CVector& position, const CMatrix& orientation, CCollisionInfo& out) const;
    // Takes a closer hit of a local query back into this one.
    void toWorldSpace(const CVector& position, const CMatrix& orientation, const CCollisionInfo& local);
    void prepareFaces();
    // Records a segment hit at t with the surface normal (the actors' hit tests use it).
    void recordSegmentHit(float t, const CVector& normal);

    // Derived bounds of the moving shapes for the current fraction.
    void computeMovingSphereBounds();
    void computeCapsuleBounds();
    void computeArcBounds();
    // The arc's point at time t.
    CVector arcPosition(float t) const;

    // Cheap rejects: true when the query cannot touch the box or the sphere.
    bool rejectBox(const CBoundingBox3D& box) const;
    bool rejectSphere(const CVector& centre, float radius) const;

    // Triangle drivers.
    bool testTriangle(const CVector& p0, const CVector& p1, const CVector& p2);
    bool testTriangleRecord(const SCollisionTriangle& triangle);
    bool testTriangleList(const SCollisionTriangle* triangles, int32_t count);
    // The test of the query's shape on one triangle; kind 0 or above 7 tests nothing.
    bool testShapeTriangle(const SCollisionTriangle& triangle);

    // The shape tests against one triangle.
    bool testSegmentTriangle(const SCollisionTriangle& triangle);
    bool testSphereTriangle(const SCollisionTriangle& triangle);
    bool testMovingFacesTriangle(const SCollisionTriangle& triangle);
    bool testMovingSphereTriangle(const SCollisionTriangle& triangle);
    bool testArcTriangle(const SCollisionTriangle& triangle);
    bool testMovingCapsuleTriangle(const SCollisionTriangle& triangle);
    bool testFacesTriangle(const SCollisionTriangle& triangle);
    // The moving sphere's body against one triangle; approach is the motion's (negative) dot
    // product with the triangle's normal. The capsule test runs it for both ends.
    bool sweepSphereTriangle(const SCollisionTriangle& triangle, float approach);

    // Drivers over an actor's geometry in the query's frame: a mesh (frame 0), a model of parts
    // and a box.
    bool collideSimpleModel(CSimpleModel& model);
    bool collideModel(C3DModel& model);
    bool collideBox(const CBoundingBox3D& box);

    // Swept contacts of a moving sphere or capsule with a segment or a point thickened by
    // extraRadius; each commits its contact and answers whether it did.
    bool sweepSphereSegment(const CVector& p, const CVector& q, float extraRadius);
    bool sweepSpherePoint(const CVector& p, float extraRadius);
    bool sweepCapsuleSegment(const CVector& p, const CVector& q, float extraRadius);
    bool sweepCapsulePoint(const CVector& p, float extraRadius);
    // A moving sphere or capsule against a sphere, a cylinder's side and a whole capsule.
    bool collideSphere(const CVector& centre, float radius);
    bool collideCylinder(const CVector& p, const CVector& q, float radius);
    bool collideCapsule(const CVector& p, const CVector& q, float radius);
};

// Face records of the face lists are the query's own.
using SFace = CCollisionInfo::SFace;

// Interval lists of arcs: clipping to [lo, hi] and to c0 + c1 t + 0.5 c2 t^2 >= 0. Both work
// in place on a sorted list of at most kMaxTimeIntervals and answer the new count.
int32_t clipIntervals(STimeInterval* intervals, int32_t count, float lo, float hi);
int32_t clipIntervalsByQuadratic(STimeInterval* intervals, int32_t count, float c0, float c1, float c2);

// Small routines the shape tests share.
// 1 when d lies below the plane distance by more than 0.0001, 2 above, 0 on it.
int32_t classifyDistance(float d, float planeDistance);
float tripleProduct(const CVector& a, const CVector& b, const CVector& c);
// Whether a point in the triangle's plane lies inside it, tested in the plane that drops the
// normal's largest axis.
bool isPointInTriangle(const CVector& point, const SCollisionTriangle& triangle);
float trianglePlaneDistance(const SCollisionTriangle& triangle);
CVector triangleNormal(const SCollisionTriangle& triangle);
CVector firstCorner(const SCollisionTriangle& triangle);
CVector secondCorner(const SCollisionTriangle& triangle);
CVector thirdCorner(const SCollisionTriangle& triangle);
CVector boxExtent(const CBoundingBox3D& box);
CVector divideVector(const CVector& v, float s);
void swapFloats(float& a, float& b);

constexpr float kNoWaterHeight = -999.9f;

// The water search over water actors in list order: the world height of the top of the first
// actor's box that governs the point (inside it across, from 100 below to 5 above it), else
// kNoWaterHeight.
float findWaterActorHeight(const CVector& point, CBraskActor* const* actors, int32_t count);
