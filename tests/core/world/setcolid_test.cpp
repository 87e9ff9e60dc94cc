// Collision queries: their derived values, bounds, box faces, rejects and the drivers.
#include "TestFolder.h"
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/world/setcolid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Tolerance for values that should agree apart from float rounding. Checks on points carried
// through a rotation and an offset pass a wider one, 1e-3 or 2e-3, because coordinates reach tens
// of units there.
constexpr float kEps = 1e-4f;

// Uses the non-fatal EXPECT form, so one call reports the three axes together even when the first
// is off. The label in `what` tells repeated calls in a test apart.
void expectVector(const CVector& got, const CVector& want, const char* what, const float eps = kEps) {
    EXPECT_NEAR(got.x, want.x, eps) << what << " x";
    EXPECT_NEAR(got.y, want.y, eps) << what << " y";
    EXPECT_NEAR(got.z, want.z, eps) << what << " z";
}

// Inclusive on the faces and widened by `slack` on both sides. A NaN coordinate makes its
// comparison false, so a broken point counts as outside and fails the caller's check. The arc test
// passes a slack of 0 to demand exact containment.
bool boxHolds(const CBoundingBox3D& box, const CVector& p, const float slack = 1e-4f) {
    return p.x >= box.min.x - slack && p.x <= box.max.x + slack && p.y >= box.min.y - slack &&
           p.y <= box.max.y + slack && p.z >= box.min.z - slack && p.z <= box.max.z + slack;
}

// Stores the corners as given and does not sort them, so the caller must pass min at or below max
// on each axis. The broken-query test relies on this to get NaN or infinity into a box.
CBoundingBox3D makeBox(const CVector& min, const CVector& max) {
    CBoundingBox3D box;
    box.min = min;
    box.max = max;
    return box;
}

// An actor class of its own, for the class filter.
class FilteredActor : public CBraskActor {
public:
    // Returned by getActorType() below and registered under the name "TestColFiltered", which is
    // how a class filter given as text can find actors of this class.
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
};
// Defined above the registrar on purpose: statics in one source file are initialised from top to
// bottom, so the type record exists before the registrar's constructor is handed a reference to
// it.
SActorType FilteredActor::actorType;
int32_t FilteredActor::loadedVersion;
// Registers the type during static initialisation, before the tests run, with CBraskActor as its
// parent. The class filter test needs the name given here to match the one it passes to
// ignoreClass().
const SActorTypeRegistrar registerFilteredActor(FilteredActor::actorType, "TestColFiltered",
                                                newActorOfClass<FilteredActor>, &FilteredActor::loadedVersion, 1,
                                                &CBraskActor::actorType, sizeof(FilteredActor));

// Counterpart to FilteredActor: it reports the type of its base class, so a filter naming
// "TestColFiltered" must leave it alone.
class PlainTypedActor : public CBraskActor {
public:
    const SActorType* getActorType() const override { return &CBraskActor::actorType; }
};

TEST(CollisionQuery, ANewQueryHasNoHitAndIgnoresNothing) {
    const CCollisionInfo query;
    // The no-hit fraction lies just above 1, so a hit at the very end of the motion, at 1.0, is
    // still closer than no hit. The comparison is exact because the value is a constant and not a
    // computed result.
    EXPECT_EQ(query.fraction, 1.00001f);
    EXPECT_FALSE(query.stopAtFirstHit);
    EXPECT_EQ(query.shape, kShapeNone);
    EXPECT_EQ(query.purpose, kPurposeMovement);
    EXPECT_EQ(query.backoffFraction, 0.0f);
    // Unset indices are -1 because 0 is a real index: the triangle list test gets hitTriangle 0
    // for a hit on the first entry. Ground type and part flags use 0 for unset instead.
    for (const int32_t index : {query.hitRoom, query.hitPart, query.hitModelPart, query.hitTriangle, query.hitFace}) {
        EXPECT_EQ(index, -1);
    }
    EXPECT_EQ(query.hitActor, nullptr);
    EXPECT_EQ(query.hitGroundType, 0);
    EXPECT_EQ(query.hitPartFlags, 0);
    EXPECT_EQ(query.ignoreCount, 0);
    EXPECT_STREQ(query.classFilter, "");
}

TEST(CollisionQuery, SegmentsAndSpheresStoreTheirDerivedValues) {
    CCollisionInfo query;
    // Set before the setter to show that setSegment() does not restore it, so a reused query keeps
    // its old limit until the caller changes it. setArc() and setTriangle() differ: they replace
    // the fraction with the duration and the reach.
    query.fraction = 0.5f;
    query.setSegment(CVector{1.0f, 2.0f, 3.0f}, CVector{1.0f, 2.0f, 7.0f});
    EXPECT_EQ(query.shape, kShapeSegment);
    expectVector(query.segDelta, CVector{0.0f, 0.0f, 4.0f}, "delta");
    expectVector(query.segDir, CVector{0.0f, 0.0f, 1.0f}, "direction");
    EXPECT_FLOAT_EQ(query.segLength, 4.0f);
    EXPECT_EQ(query.fraction, 0.5f) << "setters leave the fraction";

    // Start equals end, so there is no length to divide by. The direction must come out as zero
    // and not NaN, or later dot products with it would be spoiled.
    query.setSegment(CVector{1.0f, 1.0f, 1.0f}, CVector{1.0f, 1.0f, 1.0f});
    EXPECT_EQ(query.segLength, 0.0f);
    expectVector(query.segDir, CVector{0.0f, 0.0f, 0.0f}, "zero-length direction");

    // Reuses the query that held a segment. A resting sphere has no motion, so its motion length
    // and back-off are 0, while the squared radius (3 * 3 = 9) is stored ready for distance tests.
    query.setSphere(CVector{0.0f, 1.0f, 0.0f}, 3.0f);
    EXPECT_EQ(query.shape, kShapeSphere);
    EXPECT_FLOAT_EQ(query.sphereRadiusSq, 9.0f);
    EXPECT_EQ(query.motionLength, 0.0f);
    EXPECT_EQ(query.backoffFraction, 0.0f);
}

TEST(CollisionQuery, MovingSpheresAndCapsulesCarryMotionBackoffAndBounds) {
    CCollisionInfo sphere;
    sphere.setMovingSphere(CVector{0.0f, 0.0f, 0.0f}, 0.5f, CVector{0.0f, 0.0f, 6.0f});
    EXPECT_EQ(sphere.shape, kShapeMovingSphere);
    EXPECT_FLOAT_EQ(sphere.motionLength, 6.0f);
    expectVector(sphere.motionDir, CVector{0.0f, 0.0f, 1.0f}, "direction");
    // The back-off is a fixed distance of 1/12 turned into a fraction of the motion, negative
    // because it lies behind the start. With a motion of 6 it is -(1/12)/6, about -0.0139.
    EXPECT_FLOAT_EQ(sphere.backoffFraction, -(1.0f / 12.0f) / 6.0f);
    // Radius 0.5 plus a margin of 0.05 gives 0.55 on the axes without motion. Along z the far side
    // adds the motion times the starting fraction, 6 * 1.00001.
    expectVector(sphere.bounds.min, CVector{-0.55f, -0.55f, -0.55f}, "min");
    expectVector(sphere.bounds.max, CVector{0.55f, 0.55f, 6.0f * 1.00001f + 0.55f}, "max");

    // setMotion() recomputes direction, length and back-off, here -(1/12)/3, about -0.0278, but
    // leaves the bounds at those of the old motion. A caller that needs bounds for the new motion
    // has to set the shape again.
    sphere.setMotion(CVector{3.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(sphere.backoffFraction, -(1.0f / 12.0f) / 3.0f);
    expectVector(sphere.bounds.max, CVector{0.55f, 0.55f, 6.0f * 1.00001f + 0.55f}, "bounds stay");

    CCollisionInfo still;
    // With zero motion both the direction and the back-off would divide by zero, so they must be
    // exactly 0. The bounds shrink to the resting sphere: 1 - 1 - 0.05 = -0.05 and 1 + 1 + 0.05 =
    // 2.05.
    still.setMovingSphere(CVector{1.0f, 1.0f, 1.0f}, 1.0f, CVector{0.0f, 0.0f, 0.0f});
    expectVector(still.motionDir, CVector{0.0f, 0.0f, 0.0f}, "no direction");
    EXPECT_EQ(still.backoffFraction, 0.0f);
    expectVector(still.bounds.min, CVector{-0.05f, -0.05f, -0.05f}, "sphere box min");
    expectVector(still.bounds.max, CVector{2.05f, 2.05f, 2.05f}, "sphere box max");

    CCollisionInfo capsule;
    // Has to come before setMovingCapsule(), which builds the bounds from the current fraction.
    // Half of the motion of 4 is 2, so max x is 2 + 0.25 + 0.05 = 2.3. Max y is also 2.3, but from
    // the capsule's upper end at y 2.
    capsule.fraction = 0.5f;
    capsule.setMovingCapsule(CVector{0.0f, 0.0f, 0.0f}, CVector{0.0f, 2.0f, 0.0f}, 0.25f, CVector{4.0f, 0.0f, 0.0f});
    EXPECT_EQ(capsule.shape, kShapeCapsule);
    // The capsule also fills the sphere's radius and motion fields, so code that reads those finds
    // the same values. Setting a capsule must keep both sets in step.
    EXPECT_EQ(capsule.sphereRadius, 0.25f);
    EXPECT_EQ(capsule.sphereRadiusSq, 0.0625f);
    expectVector(capsule.capsuleDelta, CVector{0.0f, 2.0f, 0.0f}, "delta");
    expectVector(capsule.motion, CVector{4.0f, 0.0f, 0.0f}, "mirrored motion");
    EXPECT_FLOAT_EQ(capsule.backoffFraction, -(1.0f / 12.0f) / 4.0f);
    expectVector(capsule.bounds.min, CVector{-0.3f, -0.3f, -0.3f}, "capsule min");
    expectVector(capsule.bounds.max, CVector{2.3f, 2.3f, 0.3f}, "capsule max at half the motion");
}

TEST(CollisionQuery, ArcBoundsHoldTheApexWithinTheOpenTime) {
    // Height follows y = v t + 0.5 g t^2 with g = -10, so the apex comes at t = v / 10. It raises
    // the bounds only if that time lies between 0 and the duration; otherwise the higher of the
    // two end points is the top.
    const struct {
        const char* what;
        float velocityY;
        float duration;
        float maxY;
    } cases[] = {
        {"apex inside the time", 10.0f, 3.0f, 5.0f},       // apex at t = 1, y = 10 - 5
        {"apex after the time", 10.0f, 0.5f, 3.75f},       // end point: 5 - 1.25
        {"thrown down: no apex", -2.0f, 1.0f, 0.0f},       // start is the top
    };
    for (const auto& c : cases) {
        CCollisionInfo arc;
        arc.setArc(CVector{0.0f, 0.0f, 0.0f}, CVector{1.0f, c.velocityY, 0.0f}, CVector{0.0f, -10.0f, 0.0f},
                   c.duration);
        EXPECT_EQ(arc.shape, kShapeArc);
        // For an arc the fraction is a time in the units of the duration, not a share from 0 to 1.
        // Here it starts at the full duration, so code that compares fractions must not mix arcs
        // with other shapes.
        EXPECT_EQ(arc.fraction, c.duration) << c.what;
        EXPECT_EQ(arc.backoffFraction, 0.0f);
        EXPECT_NEAR(arc.bounds.max.y, c.maxY, kEps) << c.what;
        // The velocity along x is 1, so the end lies at x equal to the duration. The match within
        // kEps also shows that arc bounds do not carry the 0.05 margin that the sphere and face
        // bounds have.
        EXPECT_NEAR(arc.bounds.max.x, c.duration, kEps) << c.what;
        // Walks 51 points of the curve with zero slack. A bound taken from the two end points
        // alone would fail in the first case, whose top lies between them.
        for (int32_t i = 0; i <= 50; ++i) {
            EXPECT_TRUE(boxHolds(arc.bounds, arc.arcPosition(c.duration * static_cast<float>(i) / 50.0f), 0.0f))
                << c.what << " step " << i;
        }
    }
    // Shrinking the time moves hitPoint and the bounds to the new end.
    CCollisionInfo arc;
    arc.setArc(CVector{0.0f, 0.0f, 0.0f}, CVector{1.0f, 10.0f, 0.0f}, CVector{0.0f, -10.0f, 0.0f}, 3.0f);
    // The new end at t = 0.5 comes before the apex at t = 1, so max y has to drop from 5 to the
    // height of the end point, 5 - 1.25 = 3.75. Keeping the old apex in the bounds would fail
    // here.
    arc.resetResults(0.5f);
    expectVector(arc.hitPoint, CVector{0.5f, 3.75f, 0.0f}, "arc hit point");
    EXPECT_NEAR(arc.bounds.max.y, 3.75f, kEps);
}

TEST(CollisionQuery, BoxFacesFollowTheCornerOrderAndFaceOutwards) {
    CCollisionInfo query;
    // The motion is set before setBoxFaces(), which works out the skip flags, back-off and bounds
    // from it. Setting it afterwards would need another prepareFaces() call.
    query.faceMotion = CVector{0.0f, 0.0f, 0.0f};
    const CBoundingBox3D box = makeBox(CVector{-1.0f, 0.0f, -2.0f}, CVector{1.0f, 3.0f, 2.0f});
    query.setBoxFaces(box);
    EXPECT_EQ(query.shape, kShapeFaceList);
    ASSERT_EQ(query.vertexCount, 8);
    ASSERT_EQ(query.faceCount, 12);
    // The corner number is a bit pattern: bit 0 picks max x, bit 1 max y and bit 2 max z. Corner 2
    // is therefore max y alone, and corner 7 is box.max. The face index lists depend on this
    // order.
    expectVector(query.vertices[0], box.min, "corner 0");
    expectVector(query.vertices[1], CVector{1.0f, 0.0f, -2.0f}, "corner 1: x max");
    expectVector(query.vertices[2], CVector{-1.0f, 3.0f, -2.0f}, "corner 2: y max");
    expectVector(query.vertices[4], CVector{-1.0f, 0.0f, 2.0f}, "corner 4: z max");
    expectVector(query.vertices[7], box.max, "corner 7");
    const CVector centre{0.0f, 1.5f, 0.0f};
    for (int32_t f = 0; f < 12; ++f) {
        const SFace& face = query.faces[f];
        const CVector& a = query.vertices[face.index[0]];
        const CVector toFace = a - centre;
        // The vector from the box centre to a corner of an outward face has a positive dot product
        // with its normal. A face with reversed winding gives a negative one, and would then be
        // skipped or kept for the wrong motion.
        EXPECT_GT(face.normal.x * toFace.x + face.normal.y * toFace.y + face.normal.z * toFace.z, 0.0f)
            << "face " << f << " faces outwards";
        EXPECT_NEAR(face.normal.length(), 1.0f, kEps);
        EXPECT_TRUE(face.skip) << "a list at rest faces no motion";
    }
    // No face counts without motion, so the bounds are the vertices' box grown by 0.05.
    expectVector(query.bounds.min, CVector{-1.05f, -0.05f, -2.05f}, "fallback min");
    expectVector(query.bounds.max, CVector{1.05f, 3.05f, 2.05f}, "fallback max");
}

// The body is three stacked squares of four vertices: the narrow foot at the base (0 to 3), full
// width at step height (4 to 7) and full width at the top (8 to 11). The foot's smaller half width
// makes the lower sides slope outwards up to the step height.
TEST(CollisionQuery, BodyShapeHasItsThreeSquares) {
    CCollisionInfo query;
    query.faceMotion = CVector{0.0f, 0.0f, 1.0f};
    // Base (10, 0, 20), half width 1, height 6, step 2, foot half width 0.5.
    query.setBodyShape(CVector{10.0f, 0.0f, 20.0f}, 1.0f, 6.0f, 2.0f, 0.5f);
    ASSERT_EQ(query.vertexCount, 12);
    ASSERT_EQ(query.faceCount, 20);
    const CVector want[12] = {{9.5f, 0.0f, 19.5f}, {10.5f, 0.0f, 19.5f}, {10.5f, 0.0f, 20.5f}, {9.5f, 0.0f, 20.5f},
                              {9.0f, 2.0f, 19.0f}, {11.0f, 2.0f, 19.0f}, {11.0f, 2.0f, 21.0f}, {9.0f, 2.0f, 21.0f},
                              {9.0f, 6.0f, 19.0f}, {11.0f, 6.0f, 19.0f}, {11.0f, 6.0f, 21.0f}, {9.0f, 6.0f, 21.0f}};
    for (int32_t i = 0; i < 12; ++i) {
        expectVector(query.vertices[i], want[i], ("vertex " + std::to_string(i)).c_str());
    }
    // The last triangle belongs to the top square. Its corners run 10, 9, 8 because the order sets
    // the side the normal points to, so reversing it would turn the cap inwards.
    EXPECT_EQ(query.faces[19].index[0], 10);
    EXPECT_EQ(query.faces[19].index[1], 9);
    EXPECT_EQ(query.faces[19].index[2], 8);
    // Face lists back off by a distance of 0.5, not the 1/12 used for spheres and capsules. The
    // motion has length 1 here, so the fraction is -0.5.
    EXPECT_FLOAT_EQ(query.backoffFraction, -0.5f);
    // Faces looking along +z take part and reach along the motion; the others are skipped.
    int32_t facing = 0;
    for (int32_t f = 0; f < 20; ++f) {
        const SFace& face = query.faces[f];
        // The motion is one unit along z, so normal.z is the dot product of normal and motion.
        // Faces that are edge-on or turned away fall below 1e-5 and must be skipped, since they
        // cannot lead the sweep.
        EXPECT_EQ(face.skip, !(face.normal.z >= 1e-5f)) << "face " << f;
        facing += face.skip ? 0 : 1;
    }
    // Guards the loop above: if no face took part, the bounds check below would be testing the
    // fallback box instead of the sweep.
    EXPECT_GT(facing, 0);
    // The far side of the body is at z = 20 + 1 = 21. The motion of 1 times the no-hit fraction
    // and the 0.05 margin come on top.
    EXPECT_NEAR(query.bounds.max.z, 21.0f + 1.00001f + 0.05f, kEps);
}

TEST(CollisionQuery, SweepMatricesInvertTheFaceRowsAndTheMotion) {
    CCollisionInfo query;
    // Fills the face list by hand, without a shape setter, so prepareFaces() has to be called
    // here. It must run again after a change to vertices, faces or motion, because normals, sweep
    // matrices, skip flags and bounds derive from them.
    query.shape = kShapeFaceList;
    query.vertexCount = 3;
    query.vertices[0] = {0.0f, 0.0f, 0.0f};
    query.vertices[1] = {0.0f, 1.0f, 0.0f};
    query.vertices[2] = {1.0f, 0.0f, 0.0f};
    query.faceCount = 1;
    query.faces[0].index[0] = 0;
    query.faces[0].index[1] = 1;
    query.faces[0].index[2] = 2;
    query.faceMotion = {0.0f, 0.0f, -4.0f};
    query.prepareFaces();
    const SFace& face = query.faces[0];
    ASSERT_FALSE(face.skip) << "normal -z faces the motion";
    EXPECT_FLOAT_EQ(query.backoffFraction, -0.125f);
    // The rows are the two edges that meet at the third corner, followed by the motion. Inverting
    // this matrix lets a sweep solve for the position on the face and the fraction of the motion
    // in one multiplication. It has no inverse if the motion lies in the face's plane.
    const CVector rows[3] = {query.vertices[0] - query.vertices[2], query.vertices[1] - query.vertices[2],
                             query.faceMotion};
    // M M^-1 is the identity.
    CMatrix m;
    // Writes the elements row by row. Reading them as columns would give the transpose, and the
    // product below would no longer be the identity.
    m.m[0] = rows[0].x, m.m[1] = rows[0].y, m.m[2] = rows[0].z;
    m.m[3] = rows[1].x, m.m[4] = rows[1].y, m.m[5] = rows[1].z;
    m.m[6] = rows[2].x, m.m[7] = rows[2].y, m.m[8] = rows[2].z;
    CMatrix product;
    CMatrix::multiply(product, m, face.sweep);
    for (int32_t i = 0; i < 9; ++i) {
        // In a 3 by 3 matrix stored in nine elements the diagonal sits at 0, 4 and 8, the
        // multiples of 4.
        EXPECT_NEAR(product.m[i], (i % 4 == 0) ? 1.0f : 0.0f, kEps) << "element " << i;
    }
    // The face's box reaches along the whole motion and back by the back-off.
    EXPECT_NEAR(face.bounds.min.z, -4.0f * 1.00001f - 0.05f, kEps);
    // The back-off fraction of -0.125 times the motion of -4 puts the start of the sweep 0.5 in
    // front of the face, at z = 0.5. The margin of 0.05 is added to that.
    EXPECT_NEAR(face.bounds.max.z, 0.5f + 0.05f, kEps);

    // Moving away from its only face: skipped, and the bounds fall back to the vertices' box.
    query.faceMotion = {0.0f, 0.0f, 4.0f};
    // A second run on the same face shows that earlier results are replaced: the skip flag is set
    // and the old face bounds become empty. Old bounds left in place would keep reaching along a
    // motion that is gone.
    query.prepareFaces();
    EXPECT_TRUE(query.faces[0].skip);
    EXPECT_TRUE(query.faces[0].bounds.isEmpty());
    expectVector(query.bounds.min, CVector{-0.05f, -0.05f, -0.05f}, "turned away: min");
    expectVector(query.bounds.max, CVector{1.05f, 1.05f, 0.05f}, "turned away: max");

    // Degenerate faces and faces naming missing vertices take part in nothing, and nothing traps.
    query.vertices[1] = query.vertices[0];
    // Index 7 is out of range for the three vertices present. prepareFaces() must check the
    // indices before it reads the corners, and mark the face as skipped.
    query.faces[1].index[0] = 0;
    query.faces[1].index[1] = 2;
    query.faces[1].index[2] = 7;
    query.faceCount = 2;
    query.prepareFaces();
    EXPECT_TRUE(query.faces[0].skip);
    // Two equal corners give an edge of length zero and a zero cross product. The normal has to
    // stay zero, not become NaN from normalising it.
    expectVector(query.faces[0].normal, CVector{0.0f, 0.0f, 0.0f}, "degenerate normal");
    EXPECT_TRUE(query.faces[1].skip);
}

TEST(CollisionQuery, ATriangleQueryReachesFourTimesItsLongestEdge) {
    CCollisionInfo query;
    // A 3-4-5 right triangle: the longest edge is 5, so the reach is 4 * 5 = 20. The reach is
    // stored as the fraction, while the bounds stay close around the triangle, grown by 0.05.
    query.setTriangle(CVector{0.0f, 0.0f, 0.0f}, CVector{3.0f, 0.0f, 0.0f}, CVector{0.0f, 4.0f, 0.0f});
    EXPECT_EQ(query.shape, kShapeStaticFaceList);
    EXPECT_FLOAT_EQ(query.fraction, 20.0f);
    EXPECT_FLOAT_EQ(query.backoffFraction, -0.0001f);
    EXPECT_FALSE(query.faces[0].skip);
    expectVector(query.faces[0].normal, CVector{0.0f, 0.0f, 1.0f}, "normal");
    expectVector(query.bounds.min, CVector{-0.05f, -0.05f, -0.05f}, "min");
    expectVector(query.bounds.max, CVector{3.05f, 4.05f, 0.05f}, "max");
}

TEST(CollisionQuery, TheIgnoreListHoldsTwelveActors) {
    CBraskActor actors[13];
    CCollisionInfo query;
    for (int32_t i = 0; i < 12; ++i) {
        query.ignoreActor(&actors[i]);
        // The second call for the same actor must change nothing. If duplicates took up slots, the
        // list would be full after six actors and the seventh would end the process.
        query.ignoreActor(&actors[i]);
    }
    EXPECT_EQ(query.ignoreCount, 12) << "an actor already listed is not added again";
    EXPECT_TRUE(query.hasIgnoredActor(&actors[11]));
    EXPECT_FALSE(query.hasIgnoredActor(&actors[12]));

    const DeathTestFolder inFolder;
    // EXPECT_EXIT runs the call in a child process, so the exit with code 1 does not stop the test
    // and the parent's query still holds its twelve entries for the checks below.
    EXPECT_EXIT(query.ignoreActor(&actors[12]), ExitedWithCode(1), HasSubstr("CCollisionInfo::ignoreActor - too many!"));

    query.ignoreAllActors();
    EXPECT_TRUE(query.ignoresAllActors());
    // The same call that ended the process above is accepted once actors are ignored as a whole,
    // since nothing has to be added to the full list. The stored entries are kept.
    query.ignoreActor(&actors[12]);
    EXPECT_EQ(query.ignoredActors[0], &actors[0]) << "the list stays";
    EXPECT_TRUE(query.hasIgnoredActor(&actors[12]));
    // With the ignore-all state set, the answer no longer depends on the actor, so even a null
    // pointer counts as ignored and must not be dereferenced.
    EXPECT_TRUE(query.hasIgnoredActor(nullptr));
}

TEST(CollisionQuery, TheClassFilterJoinsNamesAndIgnoresMatchingActors) {
    CCollisionInfo query;
    // Names are joined with '|', and the separator appears only between two names. It uses up one
    // character of the filter's limited space.
    query.ignoreClass("CCharacter");
    query.ignoreClass("TestColFiltered");
    EXPECT_STREQ(query.classFilter, "CCharacter|TestColFiltered");

    FilteredActor filtered;
    PlainTypedActor plain;
    // An actor whose class the filter covers does not take one of the twelve slots, so the count
    // stays 0. This works in one direction: the filter has to be set before the actor is added.
    query.ignoreActor(&filtered);
    EXPECT_EQ(query.ignoreCount, 0) << "the filter already covers it";
    EXPECT_TRUE(query.hasIgnoredActor(&filtered));
    EXPECT_FALSE(query.hasIgnoredActor(&plain));
    query.ignoreActor(&plain);
    EXPECT_EQ(query.ignoreCount, 1);

    // 31 characters fit with the terminator; a name that would not fit leaves the filter as it was.
    CCollisionInfo full;
    full.ignoreClass("ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // 26
    full.ignoreClass("ABCD");                        // 26 + 5 = 31
    EXPECT_STREQ(full.classFilter, "ABCDEFGHIJKLMNOPQRSTUVWXYZ|ABCD");
    // Adding "X" would need 31 + 1 + 1 = 33 characters. The name is dropped whole, because a
    // cut-off name could match a different class or none.
    full.ignoreClass("X");
    EXPECT_STREQ(full.classFilter, "ABCDEFGHIJKLMNOPQRSTUVWXYZ|ABCD");
    CCollisionInfo longName;
    // One name of 33 characters is too long even for an empty filter, so the filter stays empty
    // and no truncated start of the name is stored.
    longName.ignoreClass("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456");
    EXPECT_STREQ(longName.classFilter, "");
}

TEST(CollisionQuery, ACloserCommitClearsEveryFieldOfTheEarlierHit) {
    CBraskActor actor;
    CCollisionInfo query;
    query.setSegment(CVector{0.0f, 0.0f, 0.0f}, CVector{10.0f, 0.0f, 0.0f});
    // First commit at 0.8. The hit fields are filled afterwards because resetResults() clears
    // them; a caller that commits a hit has to keep the same order, or it loses its own results.
    query.resetResults(0.8f);
    query.hitNormal = {0.0f, 1.0f, 0.0f};
    query.hitGroundType = 5;
    query.hitActor = &actor;
    query.hitRoom = 3;
    query.hitPart = 4;
    query.hitModelPart = 5;
    query.hitTriangle = 6;
    query.hitFace = 7;
    query.hitPartFlags = 0x200;
    // A closer hit need not set each field itself. Without this clearing, a hit on an actor
    // followed by a closer one on the world would still report the actor.
    query.resetResults(0.25f);
    EXPECT_EQ(query.fraction, 0.25f);
    // The point is derived from the segment and the new fraction: 10 * 0.25 = 2.5 along x.
    expectVector(query.hitPoint, CVector{2.5f, 0.0f, 0.0f}, "hit point at the new fraction");
    expectVector(query.hitNormal, CVector{0.0f, 0.0f, 0.0f}, "normal");
    EXPECT_EQ(query.hitGroundType, 0);
    EXPECT_EQ(query.hitActor, nullptr);
    for (const int32_t index : {query.hitRoom, query.hitPart, query.hitModelPart, query.hitTriangle, query.hitFace}) {
        EXPECT_EQ(index, -1);
    }
    EXPECT_EQ(query.hitPartFlags, 0);

    // A copy is whole: results, ignore list and filter come along.
    query.ignoreActor(&actor);
    query.ignoreClass("CDoor");
    const CCollisionInfo copy = query;
    // Comparing raw bytes covers the whole object, so a field added later is checked without a
    // change to this test.
    EXPECT_EQ(std::memcmp(&copy, &query, sizeof(CCollisionInfo)), 0);
}

// Random queries of every kind into random frames and back.
class FrameProperty : public ::testing::Test {
protected:
    // A fixed seed repeats the same draws on each run of a build, so a failing round can be
    // reproduced. The label made from kind and round then points to the query.
    std::mt19937 random{35};
    float uniform(const float lo, const float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
    CVector point(const float range = 20.0f) {
        return CVector{uniform(-range, range), uniform(-range, range), uniform(-range, range)};
    }
    // Each branch goes through the public setters, so the derived values and bounds under test are
    // the ones real callers get. The default branch builds the triangle query, the last kind in
    // the caller's loop.
    CCollisionInfo randomQuery(const int32_t kind) {
        CCollisionInfo q;
        switch (kind) {
            case kShapeSegment:
                q.setSegment(point(), point());
                break;
            case kShapeSphere:
                q.setSphere(point(), uniform(0.1f, 3.0f));
                break;
            case kShapeFaceList:
                // Assigned before setBoxFaces(), which reads it while preparing the faces.
                q.faceMotion = point(5.0f);
                // The lower corner lies in -5..5 and the upper one in 5..15 on each axis, so min
                // can't exceed max, which makeBox() would not correct.
                q.setBoxFaces(makeBox(point(5.0f), point(5.0f) + CVector{10.0f, 10.0f, 10.0f}));
                break;
            case kShapeMovingSphere:
                q.setMovingSphere(point(), uniform(0.1f, 3.0f), point(8.0f));
                break;
            case kShapeArc:
                q.setArc(point(), point(10.0f), CVector{0.0f, -9.8f, 0.0f}, uniform(0.5f, 3.0f));
                break;
            case kShapeCapsule:
                q.setMovingCapsule(point(), point(), uniform(0.1f, 2.0f), point(8.0f));
                break;
            default:
                q.setTriangle(point(), point(), point());
                break;
        }
        return q;
    }
};

// Samples of everything the shape can still touch, for the bounds checks.
std::vector<CVector> shapeSamples(const CCollisionInfo& q) {
    std::vector<CVector> out;
    for (int32_t i = 0; i <= 20; ++i) {
        const float t = q.fraction * static_cast<float>(i) / 20.0f;
        switch (q.shape) {
            case kShapeMovingSphere:
                // The six points along the axes are where a sphere touches its axis-aligned box,
                // so they suffice to test the bounds. Other surface points lie further inside.
                for (const CVector& d : {CVector{1, 0, 0}, CVector{-1, 0, 0}, CVector{0, 1, 0}, CVector{0, -1, 0},
                                         CVector{0, 0, 1}, CVector{0, 0, -1}}) {
                    out.push_back(q.sphereCentre + q.motion * t + d * q.sphereRadius);
                }
                break;
            case kShapeCapsule:
                // Both ends and the middle of the capsule's axis, each with the same six extreme
                // points. The box is convex, so holding the ends implies holding what lies between
                // them.
                for (const float s : {0.0f, 0.5f, 1.0f}) {
                    for (const CVector& d : {CVector{1, 0, 0}, CVector{-1, 0, 0}, CVector{0, 1, 0}, CVector{0, -1, 0},
                                             CVector{0, 0, 1}, CVector{0, 0, -1}}) {
                        out.push_back(q.capsuleA + q.capsuleDelta * s + q.capsuleMotion * t + d * q.capsuleRadius);
                    }
                }
                break;
            case kShapeArc:
                // For an arc, t is already a time, because the fraction holds the open duration.
                out.push_back(q.arcPosition(t));
                break;
            case kShapeFaceList:
                for (int32_t f = 0; f < q.faceCount; ++f) {
                    // Skipped faces do not count towards the bounds, so their corners may lie
                    // outside them and must not be sampled.
                    if (q.faces[f].skip) {
                        continue;
                    }
                    for (const int32_t v : q.faces[f].index) {
                        out.push_back(q.vertices[v] + q.faceMotion * t);
                    }
                }
                break;
            case kShapeStaticFaceList:
                for (int32_t v = 0; v < q.vertexCount; ++v) {
                    out.push_back(q.vertices[v]);
                }
                break;
            default:
                break;
        }
    }
    return out;
}

TEST_F(FrameProperty, EveryShapeIsBoundedCarriedIntoAFrameAndBack) {
    for (int32_t round = 0; round < 40; ++round) {
        for (int32_t kind = kShapeSegment; kind <= kShapeStaticFaceList; ++kind) {
            const CCollisionInfo world = randomQuery(kind);
            for (const CVector& p : shapeSamples(world)) {
                // Fatal, unlike the checks further down: once the bounds are wrong in the world,
                // the comparisons in the local frame would just add noise.
                ASSERT_TRUE(boxHolds(world.bounds, p, 1e-3f)) << "kind " << kind << " round " << round;
            }
            CMatrix orientation;
            orientation.setAngles(CVector{uniform(-3.0f, 3.0f), uniform(-3.0f, 3.0f), uniform(-3.0f, 3.0f)});
            const CVector position = point(50.0f);
            CCollisionInfo local;
            world.toLocalSpace(position, orientation, local);
            EXPECT_EQ(local.shape, kind);
            // Undoes toLocalSpace() by rotating first and adding the position second. Points go
            // through this helper. Directions use orientation.transform() alone, since the offset
            // must not be added to them.
            const auto back = [&](const CVector& p) {
                CVector out;
                return orientation.transform(out, p) + position;
            };
            const std::string what = "kind " + std::to_string(kind) + " round " + std::to_string(round);
            switch (kind) {
                case kShapeSegment:
                    expectVector(back(local.segStart), world.segStart, what.c_str(), 1e-3f);
                    expectVector(back(local.segEnd), world.segEnd, what.c_str(), 1e-3f);
                    EXPECT_NEAR(local.segLength, world.segLength, 1e-4f);
                    break;
                case kShapeSphere:
                case kShapeMovingSphere:
                    expectVector(back(local.sphereCentre), world.sphereCentre, what.c_str(), 1e-3f);
                    // Rotation and translation keep lengths, so motion length and back-off must
                    // survive the change of frame. A resting sphere shares this case, with both
                    // values at 0.
                    EXPECT_NEAR(local.motionLength, world.motionLength, 1e-3f);
                    EXPECT_NEAR(local.backoffFraction, world.backoffFraction, 1e-5f);
                    break;
                case kShapeCapsule:
                    expectVector(back(local.capsuleA), world.capsuleA, what.c_str(), 1e-3f);
                    expectVector(back(local.capsuleB), world.capsuleB, what.c_str(), 1e-3f);
                    // The capsule mirrors its motion in the general motion field. Both copies have
                    // to be turned into the frame, or code that reads the other one would sweep in
                    // a world direction.
                    expectVector(local.motion, local.capsuleMotion, what.c_str());
                    break;
                case kShapeArc:
                    // Compares a point on the curve, not the raw fields, so one check covers
                    // start, velocity and acceleration. The wider tolerance allows for the
                    // rounding of the three terms that are summed.
                    expectVector(back(local.arcPosition(0.7f)), world.arcPosition(0.7f), what.c_str(), 2e-3f);
                    break;
                default:
                    for (int32_t v = 0; v < world.vertexCount; ++v) {
                        expectVector(back(local.vertices[v]), world.vertices[v], what.c_str(), 1e-3f);
                    }
                    break;
            }
            // Local bounds must be rebuilt around the turned shape. Carrying over the world box
            // would fail for most orientations, because a rotated box is no longer aligned with
            // the axes.
            for (const CVector& p : shapeSamples(local)) {
                ASSERT_TRUE(boxHolds(local.bounds, p, 1e-3f)) << "local " << what;
            }

            // A hit found in the frame comes back with its point and normal turned into the world.
            CCollisionInfo unchanged = world;
            // Nothing was hit in the frame, so the fraction has not dropped and the world query
            // must keep each byte, an earlier hit included. This lets a caller convert back
            // without first checking for a hit.
            unchanged.toWorldSpace(position, orientation, local);
            EXPECT_EQ(std::memcmp(&unchanged, &world, sizeof(CCollisionInfo)), 0) << "same fraction: untouched";

            CCollisionInfo result = world;
            // A leftover room from an earlier hit. Together with the 7 placed in the local query
            // below, it shows that the -1 expected at the end is neither the old value nor the
            // local one.
            result.hitRoom = 9;
            const float closer = local.fraction * 0.5f;
            // Lowers the fraction first, which clears the hit fields and places hitPoint on the
            // path. The made-up hit is written after that, so it is not wiped.
            local.resetResults(closer);
            local.hitPoint = CVector{1.0f, 2.0f, 3.0f};
            local.hitNormal = CVector{0.0f, 1.0f, 0.0f};
            local.hitTriangle = 4;
            local.hitModelPart = 2;
            local.hitFace = 1;
            local.hitGroundType = GROUND_METAL;
            local.hitRoom = 7;
            result.toWorldSpace(position, orientation, local);
            EXPECT_EQ(result.fraction, closer);
            expectVector(result.hitPoint, back(CVector{1.0f, 2.0f, 3.0f}), what.c_str(), 1e-3f);
            CVector normal;
            // The expected normal is rotated without the position offset. Adding the offset would
            // turn a unit direction into a point far from the origin.
            orientation.transform(normal, CVector{0.0f, 1.0f, 0.0f});
            expectVector(result.hitNormal, normal, what.c_str());
            EXPECT_EQ(result.hitTriangle, 4);
            EXPECT_EQ(result.hitModelPart, 2);
            EXPECT_EQ(result.hitFace, 1);
            EXPECT_EQ(result.hitGroundType, GROUND_METAL);
            EXPECT_EQ(result.hitRoom, -1) << "rooms are the world walk's to fill";
            // Taking over the closer hit also shortens the world query, so its bounds are checked
            // once more at the halved fraction.
            for (const CVector& p : shapeSamples(result)) {
                ASSERT_TRUE(boxHolds(result.bounds, p, 1e-3f)) << "shrunk " << what;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rejects

TEST(CollisionRejects, IntervalsClipToQuadratics) {
    // The coefficients describe c0 + c1 t + 0.5 c2 t^2, with the half on the last term, and the
    // parts of 0..4 where this is at least 0 are kept. Example: -1 + 2t reaches 0 at t = 0.5,
    // which leaves 0.5..4.
    const struct {
        const char* what;
        float c0, c1, c2;
        std::vector<STimeInterval> want;
    } cases[] = {
        {"linear, never positive", -1.0f, -1.0f, 0.0f, {}},
        {"linear, positive later", -1.0f, 2.0f, 0.0f, {{0.5f, 4.0f}}},
        {"linear, always", 1.0f, 0.0f, 0.0f, {{0.0f, 4.0f}}},
        {"linear, positive until", 1.0f, -1.0f, 0.0f, {{0.0f, 1.0f}}},
        {"no roots, positive", 1.0f, 0.0f, 1.0f, {{0.0f, 4.0f}}},
        {"no roots, negative", -1.0f, 0.0f, -1.0f, {}},
        // 0.5 (t - 1)(t - 3) >= 0: c0 1.5, c1 -2, c2 1: the interval splits around (1, 3).
        {"split", 1.5f, -2.0f, 1.0f, {{0.0f, 1.0f}, {3.0f, 4.0f}}},
        // -0.5 (t - 1)(t - 3) >= 0: only [1, 3].
        {"between the roots", -1.5f, 2.0f, -1.0f, {{1.0f, 3.0f}}},
        {"broken coefficients", NAN, 1.0f, 1.0f, {}},
        {"infinite coefficients", 1.0f, INFINITY, 0.0f, {}},
    };
    for (const auto& c : cases) {
        // The starting list is a single interval inside an array of full capacity, because the
        // routine works in place and may split one interval into two.
        STimeInterval list[kMaxTimeIntervals] = {{0.0f, 4.0f}};
        const int32_t count = clipIntervalsByQuadratic(list, 1, c.c0, c.c1, c.c2);
        // Fatal on a wrong count, since the loop below indexes both lists by it.
        ASSERT_EQ(count, static_cast<int32_t>(c.want.size())) << c.what;
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_NEAR(list[i].start, c.want[i].start, kEps) << c.what;
            EXPECT_NEAR(list[i].end, c.want[i].end, kEps) << c.what;
        }
    }
    // Clipping walks the sorted list: intervals at or past hi end it, those at or before lo go.
    STimeInterval list[kMaxTimeIntervals] = {{0.0f, 1.0f}, {2.0f, 3.0f}, {4.0f, 5.0f}, {6.0f, 7.0f}};
    // The range here is 1 to 4. The interval 0..1 merely touches lo and goes, 2..3 stays, and 4..5
    // starts at hi and ends the walk, which is possible because the list is sorted.
    ASSERT_EQ(clipIntervals(list, 4, 1.0f, 4.0f), 1);
    EXPECT_EQ(list[0].start, 2.0f);
    EXPECT_EQ(list[0].end, 3.0f);

    // Random coefficient runs never grow a list beyond four intervals or unsort it.
    std::mt19937 random(4202);
    std::uniform_real_distribution<float> any(-5.0f, 5.0f);
    for (int32_t run = 0; run < 2000; ++run) {
        STimeInterval intervals[kMaxTimeIntervals] = {{0.0f, 3.0f}};
        int32_t count = 1;
        // Stops as soon as the list is empty, since no interval is left to clip or check.
        for (int32_t step = 0; step < 6 && count > 0; ++step) {
            // On even steps c2 is 1, an upward parabola that is negative between its roots and can
            // cut a hole in an interval. Three such cuts can already turn one interval into four,
            // so the random odd steps put pressure on the capacity.
            count = clipIntervalsByQuadratic(intervals, count, any(random), any(random), step % 2 == 0 ? 1.0f : any(random));
            ASSERT_LE(count, kMaxTimeIntervals);
            for (int32_t i = 0; i < count; ++i) {
                ASSERT_LE(intervals[i].start, intervals[i].end);
                if (i > 0) {
                    // Neighbours may touch but not overlap, and they stay in ascending order. The
                    // early stop in the clipping walk depends on this.
                    ASSERT_LE(intervals[i - 1].end, intervals[i].start);
                }
            }
        }
    }
}

TEST(CollisionRejects, BoxesByKind) {
    const CBoundingBox3D box = makeBox(CVector{0.0f, 0.0f, 0.0f}, CVector{2.0f, 2.0f, 2.0f});
    const struct {
        const char* what;
        CVector start;
        CVector end;
        bool reject;
    } segments[] = {
        {"starts inside", {1.0f, 1.0f, 1.0f}, {5.0f, 5.0f, 5.0f}, false},
        {"ends on a face", {-3.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, false},
        {"passes through", {-3.0f, 1.0f, 1.0f}, {5.0f, 1.0f, 1.0f}, false},
        {"stops short", {-3.0f, 1.0f, 1.0f}, {-0.1f, 1.0f, 1.0f}, true},
        {"beside", {-3.0f, 3.0f, 1.0f}, {5.0f, 3.0f, 1.0f}, true},
    };
    for (const auto& c : segments) {
        CCollisionInfo query;
        query.setSegment(c.start, c.end);
        // Set after setSegment(), and so small that a test limited to the fraction would reject
        // the passing case. rejectSphere() behaves differently for segments: it does stop at the
        // fraction.
        query.fraction = 0.01f;  // the whole segment counts, not only up to the fraction
        EXPECT_EQ(query.rejectBox(box), c.reject) << c.what;
    }

    CCollisionInfo sphere;
    sphere.setSphere(CVector{3.0f, 1.0f, 1.0f}, 1.0f);
    // The centre is exactly one radius from the face at x = 2, and touching counts as contact. At
    // 3.5 the gap of 1.5 exceeds the radius of 1.
    EXPECT_FALSE(sphere.rejectBox(box)) << "sphere touching a face";
    sphere.setSphere(CVector{3.5f, 1.0f, 1.0f}, 1.0f);
    EXPECT_TRUE(sphere.rejectBox(box));

    CCollisionInfo moving;
    moving.setMovingSphere(CVector{-5.0f, 1.0f, 1.0f}, 0.5f, CVector{10.0f, 0.0f, 0.0f});
    EXPECT_FALSE(moving.rejectBox(box));
    moving.setMovingSphere(CVector{-5.0f, 5.0f, 1.0f}, 0.5f, CVector{10.0f, 0.0f, 0.0f});
    // The box's sphere is centred at (1, 1, 1) with radius sqrt(3), about 1.73. The path at y = 5
    // passes 4 away, more than the summed radii of about 2.23.
    EXPECT_TRUE(moving.rejectBox(box)) << "passes above the box's sphere";

    CCollisionInfo faces;
    // Moving down by 2 takes the lower side from y 3.5 to 1.5, below the box top at 2, so the
    // query has to be kept.
    faces.faceMotion = {0.0f, -2.0f, 0.0f};
    faces.setBoxFaces(makeBox(CVector{0.5f, 3.5f, 0.5f}, CVector{1.5f, 4.0f, 1.5f}));
    EXPECT_FALSE(faces.rejectBox(box)) << "the box falls within reach";
    faces.faceMotion = {0.0f, 1.0f, 0.0f};
    // The shape is set again because the new motion changes which faces take part and how far the
    // bounds reach. Even backed off by 0.5 from the lowest corner, with the 0.05 margin, it gets
    // no lower than 2.95, above the box top at 2.
    faces.setBoxFaces(makeBox(CVector{0.5f, 3.5f, 0.5f}, CVector{1.5f, 4.0f, 1.5f}));
    EXPECT_TRUE(faces.rejectBox(box));

    CCollisionInfo none;
    EXPECT_TRUE(none.rejectBox(box)) << "kind 0";
    EXPECT_TRUE(none.rejectSphere(CVector{1.0f, 1.0f, 1.0f}, 5.0f));
    // An unknown kind is treated like no shape at all and rejected, so a bad value ends the query
    // early and does not reach a shape-specific routine.
    none.shape = 8;
    EXPECT_TRUE(none.rejectBox(box)) << "kind 8";
    EXPECT_TRUE(none.rejectSphere(CVector{1.0f, 1.0f, 1.0f}, 5.0f));
}

TEST(CollisionRejects, AnArcOverABoxItNeverEntersIsRejected) {
    const CBoundingBox3D box = makeBox(CVector{4.0f, 0.0f, -1.0f}, CVector{6.0f, 2.0f, 1.0f});
    CCollisionInfo arc;
    // x = t, y = 20 t - 2 t^2: over x 4..6 the arc flies at y 48 to 50, far above the box, while
    // its bounds (up to the apex at y 50, back to y 0 at t = 10) overlap it.
    arc.setArc(CVector{0.0f, 0.0f, 0.0f}, CVector{1.0f, 20.0f, 0.0f}, CVector{0.0f, -4.0f, 0.0f}, 10.0f);
    // Confirms that the plain bounds test can't settle this case. The rejection below therefore
    // has to come from the curve itself, checked against the box over time.
    ASSERT_TRUE(arc.bounds.overlaps(box));
    EXPECT_TRUE(arc.rejectBox(box));
    // y = 1.2 t - 0.2 t^2 passes y 1.0 at x 5, through the box.
    arc.setArc(CVector{0.0f, 0.0f, 0.0f}, CVector{1.0f, 1.2f, 0.0f}, CVector{0.0f, -0.4f, 0.0f}, 10.0f);
    EXPECT_FALSE(arc.rejectBox(box));
    // The same arc with its open time ended before the box is rejected.
    arc.resetResults(3.0f);
    // After 3 time units the arc has reached x = 3, short of the box that begins at x = 4.
    EXPECT_TRUE(arc.rejectBox(box));
}

TEST(CollisionRejects, SpheresByKind) {
    const struct {
        const char* what;
        CVector centre;
        float radius;
        bool reject;
    } segment[] = {
        {"start inside", {0.5f, 0.0f, 0.0f}, 1.0f, false},
        {"beside the middle", {5.0f, 0.9f, 0.0f}, 1.0f, false},
        {"behind the start", {-3.0f, 0.0f, 0.0f}, 1.0f, true},
        {"too far aside", {5.0f, 1.1f, 0.0f}, 1.0f, true},
        {"beyond the end, end inside", {10.5f, 0.0f, 0.0f}, 1.0f, false},
        {"beyond the end", {11.5f, 0.0f, 0.0f}, 1.0f, true},
    };
    for (const auto& c : segment) {
        CCollisionInfo query;
        query.setSegment(CVector{0.0f, 0.0f, 0.0f}, CVector{10.0f, 0.0f, 0.0f});
        // Replaces the slightly larger no-hit value, so the segment's reach is exactly its length
        // of 10 in the cases above. The sphere at 11.5 is then 1.5 past the end, more than its
        // radius of 1.
        query.fraction = 1.0f;
        EXPECT_EQ(query.rejectSphere(c.centre, c.radius), c.reject) << c.what;
    }
    CCollisionInfo shortened;
    shortened.setSegment(CVector{0.0f, 0.0f, 0.0f}, CVector{10.0f, 0.0f, 0.0f});
    // The reach left is 0.5 * 10 = 5, and the sphere at 8 with radius 1 begins at 7. With the full
    // segment the same sphere would be hit.
    shortened.fraction = 0.5f;
    EXPECT_TRUE(shortened.rejectSphere(CVector{8.0f, 0.0f, 0.0f}, 1.0f)) << "beyond the reach left";

    CCollisionInfo sphere;
    sphere.setSphere(CVector{0.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_FALSE(sphere.rejectSphere(CVector{3.0f, 0.0f, 0.0f}, 2.0f)) << "touching";
    EXPECT_TRUE(sphere.rejectSphere(CVector{3.01f, 0.0f, 0.0f}, 2.0f));

    CCollisionInfo moving;
    moving.setMovingSphere(CVector{0.0f, 0.0f, 0.0f}, 1.0f, CVector{10.0f, 0.0f, 0.0f});
    // Small on purpose: at a tenth of the motion the sphere would stop at x = 1, yet the one at x
    // = 9 must still be kept. Moving spheres use the whole motion here, unlike segments.
    moving.fraction = 0.1f;
    EXPECT_FALSE(moving.rejectSphere(CVector{5.0f, 3.0f, 0.0f}, 2.0f)) << "passing at exactly the summed radii";
    EXPECT_FALSE(moving.rejectSphere(CVector{9.0f, 0.0f, 0.0f}, 1.0f)) << "the whole motion counts";
    EXPECT_TRUE(moving.rejectSphere(CVector{5.0f, 3.01f, 0.0f}, 2.0f));
    // The radii add up to 3. Centres 3.5 behind the start or 3.5 past the end at x = 10 are out of
    // reach, although the infinite line through the path would meet both.
    EXPECT_TRUE(moving.rejectSphere(CVector{-3.5f, 0.0f, 0.0f}, 2.0f)) << "behind";
    EXPECT_TRUE(moving.rejectSphere(CVector{13.5f, 0.0f, 0.0f}, 2.0f)) << "past the end";

    CCollisionInfo capsule;
    capsule.setMovingCapsule(CVector{0.0f, 0.0f, 0.0f}, CVector{0.0f, 2.0f, 0.0f}, 0.5f, CVector{4.0f, 0.0f, 0.0f});
    EXPECT_FALSE(capsule.rejectSphere(CVector{2.0f, 1.0f, 0.0f}, 0.1f));
    // The capsule's top is at 2 + 0.5 = 2.5, while the sphere's lowest point is at 4.9.
    EXPECT_TRUE(capsule.rejectSphere(CVector{2.0f, 5.0f, 0.0f}, 0.1f));

    CCollisionInfo broken;
    broken.setSegment(CVector{NAN, 0.0f, 0.0f}, CVector{1.0f, 0.0f, 0.0f});
    // A NaN makes comparisons false, so a test written as "too far, so reject" would let it
    // through. The reject has to be phrased so that a failed comparison ends in rejection.
    EXPECT_TRUE(broken.rejectSphere(CVector{0.0f, 0.0f, 0.0f}, 1.0f)) << "NaN touches nothing";
    broken.setMovingSphere(CVector{0.0f, 0.0f, 0.0f}, 1.0f, CVector{INFINITY, 0.0f, 0.0f});
    EXPECT_TRUE(broken.rejectSphere(CVector{5.0f, 0.0f, 0.0f}, 1.0f));
}

// ---------------------------------------------------------------------------------------------
// Triangle drivers and small routines

SCollisionTriangle floorTriangle(const float y, const float x0 = 0.0f) {
    SCollisionTriangle t;
    const float corners[3][3] = {{x0, y, 0.0f}, {x0, y, 4.0f}, {x0 + 4.0f, y, 0.0f}};
    std::memcpy(t.a, corners[0], sizeof(corners[0]));
    std::memcpy(t.b, corners[1], sizeof(corners[1]));
    std::memcpy(t.c, corners[2], sizeof(corners[2]));
    // The normal is stored in the triangle, so it has to be recomputed whenever the corners are
    // changed by hand.
    computeTriangleNormal(t);
    return t;
}

TEST(CollisionDrivers, TriangleListsFindTheClosestOrTheFirstHit) {
    // The ray at x = 1, z = 1 falls from y 0 to -10 and meets entries 0, 2 and 3 at fractions 0.5,
    // 0.2 and 0.6. Entry 1 starts at x = 50 and is missed. The closest one is neither first nor
    // last, so the driver must compare them.
    const SCollisionTriangle list[] = {floorTriangle(-5.0f), floorTriangle(-8.0f, 50.0f), floorTriangle(-2.0f),
                                       floorTriangle(-6.0f)};
    EXPECT_EQ(triangleNormal(list[0]).y, 1.0f);
    CCollisionInfo closest;
    closest.setSegment(CVector{1.0f, 0.0f, 1.0f}, CVector{1.0f, -10.0f, 1.0f});
    EXPECT_TRUE(closest.testTriangleList(list, 4));
    EXPECT_EQ(closest.hitTriangle, 2);
    EXPECT_NEAR(closest.fraction, 0.2f, kEps);
    expectVector(closest.hitTriangleVerts[2], CVector{4.0f, -2.0f, 0.0f}, "corners of the hit");

    CCollisionInfo first;
    // Ends the walk at the first entry that is hit, whatever its distance, so the result depends
    // on the list's order: entry 0 at 0.5 and not entry 2 at 0.2.
    first.stopAtFirstHit = true;
    first.setSegment(CVector{1.0f, 0.0f, 1.0f}, CVector{1.0f, -10.0f, 1.0f});
    EXPECT_TRUE(first.testTriangleList(list, 4));
    EXPECT_EQ(first.hitTriangle, 0);
    EXPECT_NEAR(first.fraction, 0.5f, kEps);

    CCollisionInfo miss;
    miss.setSegment(CVector{30.0f, 0.0f, 1.0f}, CVector{30.0f, -10.0f, 1.0f});
    EXPECT_FALSE(miss.testTriangleList(list, 4));
    EXPECT_EQ(miss.hitTriangle, -1);

    CCollisionInfo single;
    single.setSegment(CVector{1.0f, 0.0f, 1.0f}, CVector{1.0f, -10.0f, 1.0f});
    // Takes bare corners with no normal, so the driver has to compute one itself from the corner
    // order.
    EXPECT_TRUE(single.testTriangle(CVector{0.0f, -3.0f, 0.0f}, CVector{0.0f, -3.0f, 4.0f}, CVector{4.0f, -3.0f, 0.0f}));
    expectVector(single.hitNormal, CVector{0.0f, 1.0f, 0.0f}, "computed normal");
    expectVector(single.hitTriangleVerts[1], CVector{0.0f, -3.0f, 4.0f}, "second corner");

    for (const int32_t kind : {kShapeNone, 8, -1}) {
        CCollisionInfo nothing = closest;
        nothing.shape = kind;
        // The copy still holds the closest hit's fraction of 0.2. Restoring the no-hit value makes
        // sure the false result is due to the shape kind and not to an earlier, closer hit.
        nothing.fraction = kNoHitFraction;
        EXPECT_FALSE(nothing.testTriangleList(list, 4)) << "kind " << kind;
    }
}

// Queries built from broken simulation output: every kind set up with NaN, infinite or degenerate
// data answers no hit and rejects without trapping.
TEST(CollisionDrivers, BrokenQueriesHitNothing) {
    const SCollisionTriangle list[] = {floorTriangle(-1.0f), floorTriangle(-2.0f)};
    const CBoundingBox3D box = makeBox(CVector{-10.0f, -10.0f, -10.0f}, CVector{10.0f, 10.0f, 10.0f});
    const float bad[] = {NAN, INFINITY, -INFINITY};
    for (const float v : bad) {
        const CVector p{v, 0.0f, 1.0f};
        const CVector zero{0.0f, 0.0f, 0.0f};
        // One query per shape kind, each with the bad value in a different kind of input: a
        // position, a motion, a radius, a velocity or triangle corners.
        std::vector<CCollisionInfo> queries(7);
        queries[0].setSegment(p, CVector{1.0f, -5.0f, 1.0f});
        queries[1].setSphere(p, 1.0f);
        queries[2].faceMotion = p;
        queries[2].setBoxFaces(makeBox(p, CVector{1.0f, 1.0f, 1.0f}));
        queries[3].setMovingSphere(CVector{1.0f, 0.0f, 1.0f}, v, CVector{0.0f, -5.0f, 0.0f});
        queries[4].setArc(CVector{1.0f, 0.0f, 1.0f}, p, CVector{0.0f, -9.8f, 0.0f}, 2.0f);
        // Besides the broken end, the radius and the motion are zero, which puts the divisions by
        // length to the test at the same time.
        queries[5].setMovingCapsule(p, CVector{1.0f, 0.0f, 1.0f}, 0.0f, zero);
        queries[6].setTriangle(p, p, p);
        for (CCollisionInfo& q : queries) {
            // The answers are ignored because a query with broken data may go either way here. The
            // calls just have to return, and the triangle test that follows must still report no
            // hit.
            q.rejectBox(box);
            q.rejectSphere(CVector{0.0f, 0.0f, 0.0f}, 1.0f);
            EXPECT_FALSE(q.testTriangleList(list, 2)) << "kind " << q.shape << " with " << v;
            EXPECT_EQ(q.hitTriangle, -1);
        }
        EXPECT_TRUE(queries[4].rejectBox(box)) << "an arc with broken velocity reaches nothing";
    }
}

TEST(CollisionDrivers, SmallRoutines) {
    // Returns 1 below the plane, 2 above it and 0 within a small tolerance. A difference of
    // 0.00005 counts as on the plane, one of 0.01 does not.
    EXPECT_EQ(classifyDistance(0.99f, 1.0f), 1);
    EXPECT_EQ(classifyDistance(1.00005f, 1.0f), 0);
    EXPECT_EQ(classifyDistance(0.99995f, 1.0f), 0);
    EXPECT_EQ(classifyDistance(1.01f, 1.0f), 2);
    EXPECT_FLOAT_EQ(tripleProduct(CVector{1, 0, 0}, CVector{0, 1, 0}, CVector{0, 0, 1}), 1.0f);
    // Swapping the first two vectors flips the sign, so the argument order carries the
    // orientation.
    EXPECT_FLOAT_EQ(tripleProduct(CVector{0, 1, 0}, CVector{1, 0, 0}, CVector{0, 0, 1}), -1.0f);

    // One triangle in each projection plane: normal along z, y and x.
    SCollisionTriangle t = floorTriangle(2.0f);
    // The distance is the dot product of the normal (0, 1, 0) with a corner, hence the height 2.
    EXPECT_FLOAT_EQ(trianglePlaneDistance(t), 2.0f);
    EXPECT_TRUE(isPointInTriangle(CVector{1.0f, 2.0f, 1.0f}, t));
    EXPECT_TRUE(isPointInTriangle(CVector{0.0f, 2.0f, 0.0f}, t)) << "a corner is inside";
    // The point lies exactly on the long edge, where x + z = 4. Edges count as inside, so a ray
    // through the seam between two triangles can't slip past both.
    EXPECT_TRUE(isPointInTriangle(CVector{2.0f, 2.0f, 2.0f}, t)) << "the long edge is inside";
    EXPECT_FALSE(isPointInTriangle(CVector{3.0f, 2.0f, 3.0f}, t));
    const float wall[3][3] = {{0, 0, 5}, {4, 0, 5}, {0, 4, 5}};
    // Copies three floats, 12 bytes, per corner. The stored normal still belongs to the old
    // corners until the next call recomputes it.
    std::memcpy(t.a, wall[0], 12), std::memcpy(t.b, wall[1], 12), std::memcpy(t.c, wall[2], 12);
    computeTriangleNormal(t);
    // The magnitude alone matters here: the largest normal component decides which axis is dropped
    // for the flat inside test, and its sign does not change that.
    EXPECT_NEAR(std::fabs(triangleNormal(t).z), 1.0f, kEps);
    EXPECT_TRUE(isPointInTriangle(CVector{1.0f, 1.0f, 5.0f}, t));
    EXPECT_FALSE(isPointInTriangle(CVector{-1.0f, 1.0f, 5.0f}, t));
    const float side[3][3] = {{7, 0, 0}, {7, 4, 0}, {7, 0, 4}};
    std::memcpy(t.a, side[0], 12), std::memcpy(t.b, side[1], 12), std::memcpy(t.c, side[2], 12);
    computeTriangleNormal(t);
    EXPECT_NEAR(std::fabs(triangleNormal(t).x), 1.0f, kEps);
    EXPECT_TRUE(isPointInTriangle(CVector{7.0f, 1.0f, 1.0f}, t));
    // With x dropped, the point is (3, 3) against legs of 4, and 3 + 3 = 6 is beyond the long
    // edge.
    EXPECT_FALSE(isPointInTriangle(CVector{7.0f, 3.0f, 3.0f}, t));
    expectVector(thirdCorner(t), CVector{7.0f, 0.0f, 4.0f}, "third corner");

    // A degenerate triangle has a zero normal and holds no point.
    const float line[3][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    std::memcpy(t.a, line[0], 12), std::memcpy(t.b, line[1], 12), std::memcpy(t.c, line[2], 12);
    computeTriangleNormal(t);
    expectVector(triangleNormal(t), CVector{0.0f, 0.0f, 0.0f}, "degenerate normal");
    EXPECT_FALSE(isPointInTriangle(CVector{1.0f, 1.0f, 1.0f}, t));

    expectVector(boxExtent(makeBox(CVector{1, 2, 3}, CVector{2, 4, 6})), CVector{1, 2, 3}, "extent");
    expectVector(divideVector(CVector{2, 4, 8}, 4.0f), CVector{0.5f, 1.0f, 2.0f}, "divide");
    float a = 1.0f;
    float b = 2.0f;
    swapFloats(a, b);
    EXPECT_EQ(a, 2.0f);
    EXPECT_EQ(b, 1.0f);
}

}  // namespace
