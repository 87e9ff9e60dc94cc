// Swept sphere and capsule contacts against segments and points, beside a reference.
#include "core/world/setcolid.h"
#include "sweepReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using sweepref::D3;

// Default tolerance for single precision results. It allows a fraction such as 0.4 or a unit
// normal to differ by a few rounding steps; tests that need a tighter or looser bound pass or
// write their own.
constexpr float kEps = 1e-4f;

// Compares component by component, so the tolerance bounds x, y and z separately and not the
// length of the difference. EXPECT_NEAR doesn't stop the test, so one call can report up to three
// wrong components under the same label.
void expectVector(const CVector& got, const CVector& want, const std::string& what, const float eps = kEps) {
    EXPECT_NEAR(got.x, want.x, eps) << what << " x";
    EXPECT_NEAR(got.y, want.y, eps) << what << " y";
    EXPECT_NEAR(got.z, want.z, eps) << what << " z";
}

// Widening float to double is exact, so the reference starts from the very same numbers as the
// query and differs from it only in the arithmetic that follows.
D3 toD3(const CVector& v) {
    return D3{v.x, v.y, v.z};
}

CCollisionInfo movingSphere(const CVector& centre, const float radius, const CVector& motion) {
    CCollisionInfo query;
    query.setMovingSphere(centre, radius, motion);
    return query;
}

TEST(SweptContacts, ASphereMovingAlongASegmentMissesItsSideAndMeetsItsEnd) {
    CCollisionInfo query = movingSphere(CVector{-5.0f, 0.0f, 0.0f}, 1.0f, CVector{10.0f, 0.0f, 0.0f});
    // The motion is parallel to the segment, so the distance to its line never shrinks and the
    // side has no first contact. The end has to be found by the separate point sweep below.
    EXPECT_FALSE(query.sweepSphereSegment(CVector{0.0f, 0.0f, 0.0f}, CVector{2.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(query.sweepSpherePoint(CVector{0.0f, 0.0f, 0.0f}, 0.0f));
    // The centre starts at x -5 and touches the point when it reaches x -1, which is 4 of the 10
    // units of motion.
    EXPECT_NEAR(query.fraction, 0.4f, kEps);
    expectVector(query.hitNormal, CVector{-1.0f, 0.0f, 0.0f}, "normal from the point towards the sphere");
    expectVector(query.hitPoint, CVector{0.0f, 0.0f, 0.0f}, "contact on the point");
}

TEST(SweptContacts, ATieAtTheCurrentFractionReplacesASegmentHitButNotAPointHit) {
    // Radius 1 from y 2 down by 2: touches the x axis at fraction 0.5 exactly.
    CCollisionInfo query = movingSphere(CVector{0.0f, 2.0f, 0.0f}, 1.0f, CVector{0.0f, -2.0f, 0.0f});
    // The starting fraction is set to exactly the fraction of the coming contact, (2 - 1) / 2 =
    // 0.5, so both sweeps below face a tie and not a nearer or farther hit.
    query.resetResults(0.5f);
    // An arbitrary marker for an earlier hit. It must be set after resetResults and survive the
    // rejected point sweep; the accepted segment sweep puts it back to -1.
    query.hitTriangle = 9;
    EXPECT_FALSE(query.sweepSpherePoint(CVector{0.0f, 0.0f, 0.0f}, 0.0f)) << "a point contact must be closer";
    EXPECT_EQ(query.hitTriangle, 9);
    EXPECT_TRUE(query.sweepSphereSegment(CVector{-5.0f, 0.0f, 0.0f}, CVector{5.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_EQ(query.fraction, 0.5f);
    EXPECT_EQ(query.hitTriangle, -1) << "the tie replaced the earlier hit";
    expectVector(query.hitNormal, CVector{0.0f, 1.0f, 0.0f}, "normal");
    expectVector(query.hitPoint, CVector{0.0f, 0.0f, 0.0f}, "on the segment");
}

TEST(SweptContacts, ContactsALittleBehindTheStartCount) {
    // Motion length 12: the back-off is 1/12 of a unit.
    const struct {
        const char* what;
        float startY;
        bool hit;
    } cases[] = {
        {"overlapping by 0.05", 0.95f, true},
        {"overlapping by 0.1", 0.9f, false},
        {"apart", 1.5f, true},
    };
    // The sweep direction is straight down on a point at the origin, so the gap is startY - 1. An
    // overlap of 0.05 is within the back-off of about 0.083 and counts; 0.1 is beyond it and
    // doesn't.
    for (const auto& c : cases) {
        CCollisionInfo query = movingSphere(CVector{0.0f, c.startY, 0.0f}, 1.0f, CVector{0.0f, -12.0f, 0.0f});
        EXPECT_EQ(query.sweepSpherePoint(CVector{0.0f, 0.0f, 0.0f}, 0.0f), c.hit) << c.what;
        if (c.hit) {
            // The fraction is not clamped to zero: starting at 0.95 gives -0.05 / 12, about
            // -0.0042, while 1.5 gives 0.5 / 12, about 0.0417. The tolerance is tighter than kEps
            // because the values themselves are this small.
            EXPECT_NEAR(query.fraction, (c.startY - 1.0f) / 12.0f, 1e-6f) << c.what;
        }
    }
}

TEST(SweptContacts, CapsulesMeetSegmentsAndPointsWithTheirSide) {
    const CVector a{0.0f, 0.0f, 0.0f};
    const CVector b{0.0f, 2.0f, 0.0f};
    // The axis stands on y from 0 to 2 and moves along x towards targets at x 2. Contact comes at
    // x 2 - 0.5 - extra, so 1.5 / 4 = 0.375 without extra radius and 1.25 / 4 = 0.3125 with 0.25.
    // The hit point then sits at 2 - 0.25 = 1.75, on the thickened target.
    const struct {
        float extra;
        float fraction;
        CVector hitPoint;
    } cases[] = {{0.0f, 0.375f, {2.0f, 1.0f, 0.0f}}, {0.25f, 0.3125f, {1.75f, 1.0f, 0.0f}}};
    for (const auto& c : cases) {
        CCollisionInfo query;
        query.setMovingCapsule(a, b, 0.5f, CVector{4.0f, 0.0f, 0.0f});
        EXPECT_TRUE(query.sweepCapsuleSegment(CVector{2.0f, 1.0f, -1.0f}, CVector{2.0f, 1.0f, 1.0f}, c.extra));
        EXPECT_NEAR(query.fraction, c.fraction, kEps);
        expectVector(query.hitNormal, CVector{-1.0f, 0.0f, 0.0f}, "normal");
        expectVector(query.hitPoint, c.hitPoint, "hit point moved out by the extra radius");

        // A fresh query is used because the point lies at the same x as the segment and is met at
        // the same fraction, so the result of the segment sweep must not compete with it.
        CCollisionInfo point;
        point.setMovingCapsule(a, b, 0.5f, CVector{4.0f, 0.0f, 0.0f});
        EXPECT_TRUE(point.sweepCapsulePoint(CVector{2.0f, 1.5f, 0.0f}, c.extra));
        EXPECT_NEAR(point.fraction, c.fraction, kEps);
        expectVector(point.hitPoint, CVector{c.hitPoint.x, 1.5f, 0.0f}, "point contact");
    }

    CCollisionInfo query;
    query.setMovingCapsule(a, b, 0.5f, CVector{4.0f, 0.0f, 0.0f});
    EXPECT_FALSE(query.sweepCapsuleSegment(CVector{2.0f, 5.0f, -1.0f}, CVector{2.0f, 5.0f, 1.0f}, 0.0f))
        << "the closest axis point lies beyond the capsule's end";
    // The capsule's side does reach this segment's x during the motion, but with parallel
    // directions there is no single closest pair of points, so the sweep reports no contact.
    EXPECT_FALSE(query.sweepCapsuleSegment(CVector{2.0f, 0.0f, 0.0f}, CVector{2.0f, 3.0f, 0.0f}, 0.0f))
        << "a segment parallel to the axis";
    EXPECT_FALSE(query.sweepCapsulePoint(CVector{2.0f, 2.6f, 0.0f}, 0.0f)) << "beyond the end";
    CCollisionInfo along;
    // The point lies on the line of the axis and the motion keeps it there, so its distance to
    // that line never changes. The rounded end would arrive at (5 - 2 - 0.5) / 4 = 0.625, but that
    // contact doesn't belong to the side sweep.
    along.setMovingCapsule(a, b, 0.5f, CVector{0.0f, 4.0f, 0.0f});
    EXPECT_FALSE(along.sweepCapsulePoint(CVector{0.0f, 5.0f, 0.0f}, 0.0f)) << "motion along the axis";
}

TEST(SweptContacts, ACapsuleEndSphereCatchesWhatItsSideMisses) {
    const CVector a{0.0f, 0.0f, 0.0f};
    const CVector b{0.0f, 2.0f, 0.0f};
    CCollisionInfo query;
    query.setMovingCapsule(a, b, 0.5f, CVector{0.0f, 0.0f, 4.0f});
    // Side contact impossible (above the end); the end sphere at b meets it at dz = sqrt(0.2).
    EXPECT_TRUE(query.collideSphere(CVector{0.0f, 2.4f, 2.0f}, 0.1f));
    // The summed radius is 0.6 and the target is 0.4 above b, which leaves sqrt(0.36 - 0.16) =
    // sqrt(0.2) along z. The fraction is therefore about (2 - 0.447) / 4 = 0.388.
    EXPECT_NEAR(query.fraction, (2.0f - std::sqrt(0.2f)) / 4.0f, kEps);
    // Testing the end spheres writes to the query's sphereCentre, a side effect that is pinned
    // here: code that reads the field after collideSphere finds b in it, not a.
    expectVector(query.sphereCentre, b, "end spheres leave the centre at b");
    CCollisionInfo above;
    above.setMovingCapsule(a, b, 0.5f, CVector{0.0f, 0.0f, 4.0f});
    // At y 3 the target is 1 unit above b, more than the summed radius of 0.6, so neither the side
    // nor an end can reach it. The two misses come first, so the hit below is measured on a query
    // that has not yet accepted a contact.
    EXPECT_FALSE(above.collideSphere(CVector{0.0f, 3.0f, 2.0f}, 0.1f));
    EXPECT_FALSE(above.collideCylinder(CVector{0.0f, 3.0f, 2.0f}, CVector{1.0f, 3.0f, 2.0f}, 0.1f));
    EXPECT_TRUE(above.collideCylinder(CVector{-1.0f, 1.0f, 2.0f}, CVector{1.0f, 1.0f, 2.0f}, 0.1f));
    // The cylinder crosses the path at the height of the capsule's side, so contact comes at z 2 -
    // 0.5 - 0.1 = 1.4 of the 4 units.
    EXPECT_NEAR(above.fraction, 1.4f / 4.0f, kEps);
}

TEST(SweptContacts, OnlyMovingSpheresAndCapsulesCollideWithCapsules) {
    const CVector p{0.0f, 0.0f, 0.0f};
    const CVector q{0.0f, 1.0f, 0.0f};
    CCollisionInfo segment;
    // The queries are placed where they would meet the target if their kind were handled: this
    // segment runs straight through the capsule from p to q, and the resting sphere below encloses
    // much of it. The expected misses thus come from the kind of query and not from distance.
    segment.setSegment(CVector{-5.0f, 0.5f, 0.0f}, CVector{5.0f, 0.5f, 0.0f});
    CCollisionInfo sphere;
    sphere.setSphere(p, 2.0f);
    CCollisionInfo arc;
    arc.setArc(CVector{-5.0f, 0.5f, 0.0f}, CVector{10.0f, 0.0f, 0.0f}, CVector{0.0f, 0.0f, 0.0f}, 1.0f);
    CCollisionInfo faces;
    faces.faceMotion = {10.0f, 0.0f, 0.0f};
    CBoundingBox3D box;
    box.min = {-6.0f, 0.0f, -1.0f};
    box.max = {-5.0f, 1.0f, 1.0f};
    faces.setBoxFaces(box);
    CCollisionInfo still;
    still.setTriangle(p, q, CVector{1.0f, 0.0f, 0.0f});
    // The loop takes pointers, so the calls act on the queries set up above and not on copies of
    // them.
    for (CCollisionInfo* query : {&segment, &sphere, &arc, &faces, &still}) {
        EXPECT_FALSE(query->collideCapsule(p, q, 0.5f)) << "kind " << query->shape;
        EXPECT_FALSE(query->collideSphere(p, 0.5f)) << "kind " << query->shape;
        EXPECT_FALSE(query->collideCylinder(p, q, 0.5f)) << "kind " << query->shape;
    }
    CCollisionInfo moving = movingSphere(CVector{-5.0f, 0.5f, 0.0f}, 0.5f, CVector{10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(moving.collideCapsule(p, q, 0.5f));
    // The moving sphere is the counterexample to the loop: the radii sum to 1, so the centre stops
    // at x -1 after 4 of 10 units. Its height of 0.5 lies between p and q, so the side is met and
    // the normal is purely along x.
    EXPECT_NEAR(moving.fraction, 0.4f, kEps);
    expectVector(moving.hitNormal, CVector{-1.0f, 0.0f, 0.0f}, "side normal");
    expectVector(moving.hitPoint, CVector{-0.5f, 0.5f, 0.0f}, "on the capsule's surface");
}

TEST(SweptContacts, AZeroSummedRadiusTakesTheMotionReversedAsItsNormal) {
    // With no radius on either side, the centre lies exactly on the segment at contact. The
    // difference between the two is a zero vector with no direction to normalise, so the normal
    // has to come from the motion.
    CCollisionInfo query = movingSphere(CVector{0.0f, 1.0f, 0.0f}, 0.0f, CVector{0.0f, -2.0f, 0.0f});
    EXPECT_TRUE(query.sweepSphereSegment(CVector{-1.0f, 0.0f, 0.0f}, CVector{1.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_NEAR(query.fraction, 0.5f, kEps);
    expectVector(query.hitNormal, CVector{0.0f, 1.0f, 0.0f}, "motion reversed");
    expectVector(query.hitPoint, CVector{0.0f, 0.0f, 0.0f}, "on the segment");
}

TEST(SweptContacts, BrokenInputHitsNothing) {
    const CVector nan{NAN, 0.0f, 0.0f};
    const CVector inf{INFINITY, 0.0f, 0.0f};
    const CVector zero{0.0f, 0.0f, 0.0f};
    const CVector p{0.0f, 0.0f, 0.0f};
    const CVector q{0.0f, 1.0f, 0.0f};
    // Each row breaks one thing and keeps the rest plausible. The last row starts overlapping the
    // target, so it checks that a missing motion gives no hit even when the shapes already touch.
    const struct {
        const char* what;
        CVector centre;
        float radius;
        CVector motion;
    } spheres[] = {
        {"NaN centre", nan, 1.0f, {1.0f, 0.0f, 0.0f}},
        {"NaN radius", {-3.0f, 0.0f, 0.0f}, NAN, {5.0f, 0.0f, 0.0f}},
        {"infinite motion", {-3.0f, 0.0f, 0.0f}, 1.0f, inf},
        {"no motion", {-3.0f, 0.0f, 0.0f}, 1.0f, zero},
        {"no motion, touching", {-0.5f, 0.0f, 0.0f}, 1.0f, zero},
    };
    for (const auto& c : spheres) {
        CCollisionInfo query = movingSphere(c.centre, c.radius, c.motion);
        EXPECT_FALSE(query.sweepSpherePoint(p, 0.0f)) << c.what;
        EXPECT_FALSE(query.sweepSphereSegment(p, q, 0.0f)) << c.what;
        EXPECT_FALSE(query.collideCapsule(p, q, 0.5f)) << c.what;
        EXPECT_EQ(query.hitTriangle, -1) << c.what;
        CCollisionInfo capsule;
        // The axis is given a length of 1 along z so that the misses come from the broken value in
        // the row and not from the zero-length axis, which has its own check further down.
        capsule.setMovingCapsule(c.centre, c.centre + CVector{0.0f, 0.0f, 1.0f}, c.radius, c.motion);
        EXPECT_FALSE(capsule.sweepCapsulePoint(p, 0.0f)) << c.what;
        // This segment is not parallel to the capsule's z axis, so the parallel case can't be what
        // rejects it.
        EXPECT_FALSE(capsule.sweepCapsuleSegment(p, CVector{1.0f, 1.0f, 0.0f}, 0.0f)) << c.what;
        EXPECT_FALSE(capsule.collideCapsule(p, q, 0.5f)) << c.what;
    }
    CCollisionInfo query = movingSphere(CVector{-3.0f, 0.0f, 0.0f}, 1.0f, CVector{6.0f, 0.0f, 0.0f});
    // A sphere with the extra radius would reach p at (3 - 1.5) / 6 = 0.25, but a segment without
    // length has no direction and so no side to meet.
    EXPECT_FALSE(query.sweepSphereSegment(p, p, 0.5f)) << "zero-length segment";
    CCollisionInfo capsule;
    capsule.setMovingCapsule(p, p, 1.0f, CVector{6.0f, 0.0f, 0.0f});
    EXPECT_FALSE(capsule.sweepCapsuleSegment(q, q + CVector{0.0f, 0.0f, 1.0f}, 0.0f)) << "zero-length axis";
}

// Seeded comparisons with the brute-force first contact. The window is the whole motion;
// grazing contacts and contacts at the very ends of a segment, where single and double precision
// may honestly disagree, are left out.
class SweepReference : public ::testing::Test {
protected:
    // Cases drawn per shape pairing; expectEnoughCompared derives its minimum from this number.
    static constexpr int kCases = 400;
    static constexpr int kSteps = 4000;
    // In units of motion fraction, not distance. It serves both as the allowed disagreement and as
    // the margin around fraction 1 inside which a found contact is left out.
    static constexpr double kTimeTolerance = 1e-3;
    // In units of distance: a case whose smallest gap is this close to zero barely touches or
    // barely misses, and rounding could decide it either way.
    static constexpr double kGrazing = 2e-3;

    // The fixture is built anew for each test, so each one starts from the same seed and doesn't
    // depend on which tests ran before. Adding or removing a draw inside a loop shifts the values
    // of the cases after it.
    std::mt19937 random{4212};
    float uniform(const float lo, const float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
    // Braced initialisers are evaluated left to right, so x, y and z take consecutive draws in
    // that order.
    CVector point(const float range) { return CVector{uniform(-range, range), uniform(-range, range), uniform(-range, range)}; }

    // A point near where the shape passes, so that about half the cases meet.
    CVector nearPath(const CVector& from, const CVector& motion, const float spread) {
        // The factor runs from slightly behind the start to slightly past the end of the motion,
        // so some targets are out of reach in time; the spread adds misses to the side.
        return from + motion * uniform(-0.1f, 1.2f) + point(spread);
    }

    // Both counters are shared by the cases of a test and read at its end, so a loop that runs
    // more than one group must clear them between groups.
    int compared = 0;
    int hits = 0;

    // Checks one case against the reference contact; false when it was left out as ambiguous.
    bool compare(const sweepref::SContact& contact, const double startGap, const bool ambiguous, const bool hit,
                 const float fraction, const std::string& what) {
        // Starts closer than 0.01, or overlapping, are dropped because the sweep also accepts
        // contacts a little behind the start. The caller's ambiguous flag discards a case only
        // when the reference found a contact; a reference miss is still compared.
        if (startGap <= 0.01 || std::fabs(contact.smallestGap) < kGrazing ||
            (contact.found && (ambiguous || std::fabs(contact.time - 1.0) < kTimeTolerance))) {
            return false;
        }
        ++compared;
        hits += contact.found ? 1 : 0;
        EXPECT_EQ(hit, contact.found) << what;
        // Times are compared only when both sides report a hit, since a miss has no contact time;
        // a disagreement has already been reported by the line above.
        if (hit && contact.found) {
            EXPECT_NEAR(fraction, contact.time, kTimeTolerance) << what;
        }
        // True means that the case was compared, not that it agreed, so callers also test hit
        // before they look at the contact data.
        return true;
    }

    template <class Gap>
    static sweepref::SContact reference(const Gap& gap) {
        // The gap is a function of the motion fraction that gives a signed distance, negative on
        // overlap. Ending the search at kNoHitFraction gives the reference the same upper limit as
        // a query without a hit.
        return sweepref::firstContact(gap, static_cast<double>(kNoHitFraction), kSteps);
    }

    void expectEnoughCompared() {
        // Guards against a comparison that passes because nearly everything was left out or
        // missed. With 400 cases more than 100 must be compared; if 250 are, between 26 and 249 of
        // them must be hits, so at least one miss is needed too.
        EXPECT_GT(compared, kCases / 4);
        EXPECT_GT(hits, compared / 10);
        EXPECT_LT(hits, compared);
    }
};

TEST_F(SweepReference, SpherePoint) {
    for (int i = 0; i < kCases; ++i) {
        const CVector c = point(3.0f);
        const float r = uniform(0.2f, 1.0f);
        const CVector m = point(6.0f);
        const CVector p = nearPath(c, m, 1.5f);
        const float extra = uniform(0.0f, 0.5f);
        CCollisionInfo query = movingSphere(c, r, m);
        const bool hit = query.sweepSpherePoint(p, extra);
        const auto gap = [&](const double t) {
            return sweepref::length(toD3(c) + toD3(m) * t - toD3(p)) - (r + extra);
        };
        if (compare(reference(gap), gap(0.0), false, hit, query.fraction, "case " + std::to_string(i)) && hit) {
            // The distance is r and not r + extra: the hit point lies on the target thickened by
            // extra, where the moving sphere touches it, and not at p itself.
            EXPECT_NEAR((c + m * query.fraction - query.hitPoint).length(), r, 1e-3f) << "case " << i;
        }
    }
    expectEnoughCompared();
}

TEST_F(SweepReference, SphereSegment) {
    for (int i = 0; i < kCases; ++i) {
        const CVector c = point(3.0f);
        const float r = uniform(0.2f, 1.0f);
        const CVector m = point(6.0f);
        const CVector middle = nearPath(c, m, 1.5f);
        const CVector p = middle + point(2.0f);
        // Mirrors p through middle, so the segment is centred on a point near the path and its
        // inner part, not just an end, has a fair chance of being met.
        const CVector q = middle * 2.0f - p;
        CCollisionInfo query = movingSphere(c, r, m);
        const bool hit = query.sweepSphereSegment(p, q, 0.0f);
        const D3 e = toD3(q) - toD3(p);
        const auto gap = [&](const double t) {
            return sweepref::pointLineDistance(toD3(c) + toD3(m) * t, toD3(p), e, nullptr) - r;
        };
        // The first contact with the line counts when it falls within the segment; near its ends
        // the answer is open.
        sweepref::SContact contact = reference(gap);
        double along = 0.0;
        // Finds where on the line the contact falls, 0 at p and 1 at q. For a reference without a
        // contact the value has no effect, because found is already false.
        sweepref::pointLineDistance(toD3(c) + toD3(m) * contact.time, toD3(p), e, &along);
        contact.found = contact.found && along >= 0.0 && along <= 1.0;
        const D3 across = cross(e, toD3(m));
        // The squared cross product is the squared sine of the angle times both squared lengths,
        // so the bound 1e-2 means a sine below 0.1, or less than about 5.7 degrees. At such angles
        // a small distance error moves the contact time a long way.
        const bool alongTheLine = dot(across, across) < 1e-2 * dot(e, e) * dot(toD3(m), toD3(m));
        const bool ambiguous = alongTheLine || std::fabs(along) < 1e-3 || std::fabs(along - 1.0) < 1e-3;
        compare(contact, gap(0.0), ambiguous, hit, query.fraction, "case " + std::to_string(i));
    }
    expectEnoughCompared();
}

TEST_F(SweepReference, CapsulePoint) {
    for (int i = 0; i < kCases; ++i) {
        const CVector a = point(3.0f);
        const CVector b = a + point(2.0f);
        const float r = uniform(0.2f, 1.0f);
        const CVector m = point(6.0f);
        // The path is taken from a random place on the axis, so the targets are spread along the
        // capsule's side instead of gathering at one end.
        const CVector p = nearPath(a + (b - a) * uniform(0.0f, 1.0f), m, 1.0f);
        CCollisionInfo query;
        query.setMovingCapsule(a, b, r, m);
        const bool hit = query.sweepCapsulePoint(p, 0.0f);
        const D3 d = toD3(b) - toD3(a);
        // The roles are swapped compared with the sphere and segment case: the point stands still
        // while the line through the capsule's axis moves. The parameter s is 0 at a and 1 at b.
        const auto lineGap = [&](const double t, double* s) {
            return sweepref::pointLineDistance(toD3(p), toD3(a) + toD3(m) * t, d, s) - r;
        };
        const auto gap = [&](const double t) { return lineGap(t, nullptr); };
        sweepref::SContact contact = reference(gap);
        double along = 0.0;
        lineGap(contact.time, &along);
        // A contact with the endless axis line outside a to b would belong to the rounded ends,
        // which this sweep doesn't cover, so the reference counts it as a miss.
        contact.found = contact.found && along >= 0.0 && along <= 1.0;
        const D3 across = cross(d, toD3(m));
        const bool alongTheAxis = dot(across, across) < 1e-2 * dot(d, d) * dot(toD3(m), toD3(m));
        const bool ambiguous = alongTheAxis || std::fabs(along) < 1e-3 || std::fabs(along - 1.0) < 1e-3;
        compare(contact, gap(0.0), ambiguous, hit, query.fraction, "case " + std::to_string(i));
    }
    expectEnoughCompared();
}

TEST_F(SweepReference, CapsuleSegment) {
    for (int i = 0; i < kCases; ++i) {
        const CVector a = point(3.0f);
        const CVector b = a + point(2.0f);
        const float r = uniform(0.2f, 1.0f);
        const CVector m = point(6.0f);
        const CVector middle = nearPath(a + (b - a) * uniform(0.0f, 1.0f), m, 1.0f);
        const CVector p = middle + point(2.0f);
        const CVector q = middle * 2.0f - p;
        CCollisionInfo query;
        query.setMovingCapsule(a, b, r, m);
        const bool hit = query.sweepCapsuleSegment(p, q, 0.0f);
        const D3 d = toD3(b) - toD3(a);
        // Points from q to p, so the parameter s of the segment is measured from q. The range
        // check from 0 to 1 comes out the same in either direction.
        const D3 e = toD3(p) - toD3(q);
        const auto lineGap = [&](const double t, double* u, double* s) {
            double uu = 0.0;
            double ss = 0.0;
            const D3 moved = toD3(a) + toD3(m) * t;
            if (!sweepref::lineLineClosest(moved, d, toD3(q), e, &uu, &ss)) {
                // Parallel lines have no unique closest pair. A huge gap makes the reference see
                // no contact; as the motion changes neither direction, this holds for the whole
                // sweep.
                return 1e300;
            }
            // Only u is tested, so callers must pass both pointers or neither.
            if (u != nullptr) {
                *u = uu;
                *s = ss;
            }
            return sweepref::length((moved + d * uu) - (toD3(q) + e * ss)) - r;
        };
        const auto gap = [&](const double t) { return lineGap(t, nullptr, nullptr); };
        sweepref::SContact contact = reference(gap);
        double u = 0.0;
        double s = 0.0;
        lineGap(contact.time, &u, &s);
        // The closest points must lie within the capsule's axis and within the segment. Leaving
        // either range makes it a contact with an end, which the side sweep is expected to miss.
        contact.found = contact.found && u >= 0.0 && u <= 1.0 && s >= 0.0 && s <= 1.0;
        const D3 n = cross(d, e);
        // The same sine bound of 0.1 as in the other cases, here between axis and segment, because
        // their closest points slide far along both lines when the directions nearly agree.
        const bool nearlyParallel = dot(n, n) < 1e-2 * dot(d, d) * dot(e, e);
        const bool ambiguous = nearlyParallel || std::fabs(u) < 1e-3 || std::fabs(u - 1.0) < 1e-3 ||
                               std::fabs(s) < 1e-3 || std::fabs(s - 1.0) < 1e-3;
        compare(contact, gap(0.0), ambiguous, hit, query.fraction, "case " + std::to_string(i));
    }
    expectEnoughCompared();
}

// The whole capsule: a moving sphere or capsule against a capsule target, compared with the true
// distance to the target.
TEST_F(SweepReference, WholeCapsules) {
    for (const int32_t kind : {kShapeMovingSphere, kShapeCapsule}) {
        // The counts start again for each kind, so that many hits of one kind can't hide too few
        // of the other. The generator carries on, so the second kind gets different cases.
        compared = 0;
        hits = 0;
        for (int i = 0; i < kCases; ++i) {
            const CVector a = point(3.0f);
            // Drawn for the moving sphere as well, where b only helps to place the target.
            const CVector b = a + point(2.0f);
            const float r = uniform(0.2f, 1.0f);
            const CVector m = point(6.0f);
            const CVector p = nearPath(a + (b - a) * uniform(0.0f, 1.0f), m, 2.0f);
            const CVector q = p + point(2.0f);
            const float rho = uniform(0.1f, 0.6f);
            CCollisionInfo query;
            if (kind == kShapeMovingSphere) {
                query.setMovingSphere(a, r, m);
            } else {
                query.setMovingCapsule(a, b, r, m);
            }
            const bool hit = query.collideCapsule(p, q, rho);
            // Uses the distance to the bounded segments and not to endless lines, so the rounded
            // ends are part of the reference. No contact has to be sorted out by its position
            // along the axis, which is why compare gets false for ambiguous.
            const auto gap = [&](const double t) {
                const D3 moved = toD3(a) + toD3(m) * t;
                if (kind == kShapeMovingSphere) {
                    return sweepref::pointSegmentDistance(moved, toD3(p), toD3(q)) - (r + rho);
                }
                return sweepref::segmentSegmentDistance(moved, toD3(b) + toD3(m) * t, toD3(p), toD3(q)) - (r + rho);
            };
            const std::string what = "kind " + std::to_string(kind) + " case " + std::to_string(i);
            if (compare(reference(gap), gap(0.0), false, hit, query.fraction, what) && hit) {
                EXPECT_NEAR(query.hitNormal.length(), 1.0f, 1e-3f) << what;
                // The contact lies on the target's surface.
                EXPECT_NEAR(sweepref::pointSegmentDistance(toD3(query.hitPoint), toD3(p), toD3(q)), rho, 2e-3) << what;
            }
        }
        expectEnoughCompared();
    }
}

}  // namespace
