#pragma once
#include "support/CBoundingBox3D.h"
#include "support/CVector.h"

#include <cstdint>

class CBraskActor;

// A collision triangle: corners A, B, C of four floats, the fourth float of each holding one
// component of the unit normal (x in A, y in B, z in C).
struct SCollisionTriangle {
    float a[4];
    float b[4];
    float c[4];
};
static_assert(sizeof(SCollisionTriangle) == 48);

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

constexpr int32_t kMaxQueryVertices = 12;
constexpr int32_t kMaxQueryFaces = 20;
constexpr int32_t kMaxIgnoredActors = 12;
constexpr float kNoHitFraction = 1.00001f;

struct SFace {
    int32_t v[3];
};

// One collision question against the level and its actors, and its answer.
class CCollisionInfo {
public:
    bool stopAtFirstHit = false;
    int32_t shape = kShapeNone;
    int32_t purpose = 0;
    // Tests actors only, no world geometry.
    bool actorsOnly = false;
    CVector segStart = {0.0f, 0.0f, 0.0f};
    CVector segEnd = {0.0f, 0.0f, 0.0f};
    CVector segDelta = {0.0f, 0.0f, 0.0f};
    CVector segDir = {0.0f, 0.0f, 0.0f};
    float segLength = 0.0f;
    CVector sphereCentre = {0.0f, 0.0f, 0.0f};
    float sphereRadius = 0.0f;
    float sphereRadiusSq = 0.0f;
    CVector motion = {0.0f, 0.0f, 0.0f};
    int32_t vertexCount = 0;
    CVector vertices[kMaxQueryVertices] = {};
    int32_t faceCount = 0;
    SFace faces[kMaxQueryFaces] = {};
    CVector faceMotion = {0.0f, 0.0f, 0.0f};
    // Start points of the moving sphere, arc and capsule.
    CVector arcStart = {0.0f, 0.0f, 0.0f};
    CVector capsuleA = {0.0f, 0.0f, 0.0f};
    CBoundingBox3D bounds = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    float fraction = kNoHitFraction;
    CVector hitPoint = {0.0f, 0.0f, 0.0f};
    CVector hitNormal = {0.0f, 0.0f, 0.0f};
    int32_t hitGroundType = 0;
    CBraskActor* hitActor = nullptr;
    int32_t hitRoom = -1;
    int32_t hitPart = -1;
    int32_t hitTriangle = -1;
    int32_t hitPartFlags = 0;
    int32_t ignoreCount = 0;
    CBraskActor* ignoredActors[kMaxIgnoredActors] = {};
    float backoffFraction = 0.0f;

    CCollisionInfo() = default;

    void setSegment(const CVector& start, const CVector& end);
    void setSphere(const CVector& centre, float radius);
    // Face list: bounds of the vertices swept by the motion.
    void prepareFaces();
    void ignoreAllActors() { ignoreCount = -1; }
    bool ignoresAllActors() const { return ignoreCount == -1; }
    void ignoreActor(CBraskActor* actor);
    bool hasIgnoredActor(const CBraskActor* actor) const;
    // True when the shape cannot touch the box or the sphere.
    bool rejectBox(const CBoundingBox3D& box) const;
    bool rejectSphere(const CVector& centre, float radius) const;
    // The shape test on each triangle; true when one is hit nearer than the current hit. Only
    // segments are tested against triangles here.
    bool testTriangleList(const SCollisionTriangle* triangles, int32_t count);
    // Records a hit at a fraction of a segment with the surface normal.
    void recordSegmentHit(float t, const CVector& normal);
};
