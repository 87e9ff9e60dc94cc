// The 3D bounding box: emptiness, overlaps, outcodes, segments and transforms.
#include "support/CBoundingBox3D.h"
#include "support/xform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the box against results worked out by hand, mostly on a unit box whose faces lie at 0 and
// 1. A box is a min and a max corner, and it is empty once min exceeds max on any axis; clearing
// it sets such inverted corners, so the first point added becomes both. Faces belong to the box,
// so touching counts as overlap. Segment tests return the fraction of the delta at which the box
// is reached, or kBoxEmpty for a miss, and give the normal of the face that was hit.
CBoundingBox3D unitBox() {
    return CBoundingBox3D{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
}

// Compares within a few units in the last place, so rounding in the transforms does not matter.
void expectVector(const CVector& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(BoundingBox3DTest, ClearedBoxIsEmptyUntilAPointIsAdded) {
    CBoundingBox3D box;
    box.clear();
    EXPECT_TRUE(box.isEmpty());
    box.addPoint(CVector{1.0f, 2.0f, 3.0f});
    EXPECT_FALSE(box.isEmpty());
    expectVector(box.min, 1.0f, 2.0f, 3.0f);
    expectVector(box.max, 1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(box.getRadius(), 0.0f);

    CBoundingBox3D empty;
    empty.clear();
    // The markers of an empty box lie beyond ordinary coordinates, so adding one must move no
    // corner.
    box.addBox(empty);
    expectVector(box.min, 1.0f, 2.0f, 3.0f);
    expectVector(box.max, 1.0f, 2.0f, 3.0f);
}

TEST(BoundingBox3DTest, OverlapsAndOutcodes) {
    const CBoundingBox3D box = unitBox();
    EXPECT_TRUE(box.overlaps(CBoundingBox3D{{1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f}})) << "sharing a face";
    EXPECT_FALSE(box.overlaps(CBoundingBox3D{{1.001f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f}}));
    // The nearest point of the box is (1, 0.5, 0.5), exactly 2 away from the centre.
    EXPECT_TRUE(box.overlapsSphere(CVector{3.0f, 0.5f, 0.5f}, 2.0f)) << "surface just touching";
    EXPECT_FALSE(box.overlapsSphere(CVector{3.0f, 0.5f, 0.5f}, 1.99f));
    // A point on the max face is still inside and sets no bit.
    EXPECT_EQ(box.outcode(CVector{1.0f, 0.5f, 0.5f}), 0);
    EXPECT_EQ(box.outcode(CVector{2.0f, 2.0f, 2.0f}), 42);
    CVector corner;
    expectVector(box.getCorner(corner, 5), 1.0f, 0.0f, 1.0f);
    CBoundingBox3D far{{-3.0f, -1.0f, 0.0f}, {1.0f, 4.0f, 0.0f}};
    // Takes the farther side on each axis: 3, 4 and 0 give the root of 9 + 16 + 0, which is 5.
    EXPECT_FLOAT_EQ(far.getOriginRadius(), 5.0f);
}

TEST(BoundingBox3DTest, SegmentHits) {
    const CBoundingBox3D box = unitBox();
    CVector normal;
    // A start inside the box hits at once, and the normal then points against the movement.
    EXPECT_FLOAT_EQ(box.intersectRay(CVector{0.5f, 0.5f, 0.5f}, CVector{2.0f, 0.0f, 0.0f}, &normal), 0.0f);
    expectVector(normal, -1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(box.intersectRay(CVector{-1.0f, 0.5f, 0.5f}, CVector{1.0f, 0.0f, 0.0f}, &normal), 1.0f)
        << "the end touching a face";
    expectVector(normal, -1.0f, 0.0f, 0.0f);
    // The normal may be left out by passing null.
    EXPECT_EQ(box.intersectRay(CVector{-1.0f, 2.0f, 0.5f}, CVector{3.0f, 0.0f, 0.0f}, nullptr), kBoxEmpty)
        << "parallel outside the slab";
    // Entering across an edge: equal fractions on x and y, x wins.
    EXPECT_FLOAT_EQ(box.intersectRay(CVector{-1.0f, -1.0f, 0.5f}, CVector{2.0f, 2.0f, 0.0f}, &normal), 0.5f);
    expectVector(normal, -1.0f, 0.0f, 0.0f);
}

TEST(BoundingBox3DTest, TransformGivesTheExactBox) {
    const CBoundingBox3D source{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}};
    SXform identity;
    setIdentityTransform(identity);
    CBoundingBox3D moved;
    moved.transform(source, identity);
    expectVector(moved.min, 1.0f, 2.0f, 3.0f);
    expectVector(moved.max, 4.0f, 5.0f, 6.0f);
    // 90 degrees about z: x' = -y, y' = x, moved by (10, 0, 0).
    const SXform turn = {{{0.0f, -1.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
    moved.transform(source, turn);
    // The new x is 10 - y, so y from 2 to 5 gives x from 5 to 8. The low x comes from the source's
    // high y, so the corners must be sorted again after turning.
    expectVector(moved.min, 5.0f, 1.0f, 3.0f);
    expectVector(moved.max, 8.0f, 4.0f, 6.0f);
    CBoundingBox3D inverted{{2.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 4.0f}};
    // Swaps min and max on x and z only; y is already in order.
    inverted.sortAxes();
    expectVector(inverted.min, 1.0f, 0.0f, 4.0f);
    expectVector(inverted.max, 2.0f, 1.0f, 5.0f);
}

TEST(BoundingBox3DTest, ClearedBoxHoldsTheEmptyMarkers) {
    CBoundingBox3D box;
    box.clear();
    expectVector(box.min, 1e37f, 1e37f, 1e37f);
    expectVector(box.max, -1e37f, -1e37f, -1e37f);
    CBoundingBox3D grown = unitBox();
    // The added box is flat on y, with min equal to max, and that does not make it empty.
    grown.addBox(CBoundingBox3D{{-1.0f, 0.5f, 0.5f}, {0.5f, 0.5f, 3.0f}});
    expectVector(grown.min, -1.0f, 0.0f, 0.0f);
    expectVector(grown.max, 1.0f, 1.0f, 3.0f);
    // One inverted axis is enough, even with the other two in order.
    EXPECT_TRUE((CBoundingBox3D{{0.0f, 2.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}).isEmpty()) << "y inverted";
}

TEST(BoundingBox3DTest, SetFromPointsAndClamp) {
    const CVector points[] = {{1.0f, 5.0f, -2.0f}, {-3.0f, 6.0f, 0.0f}, {2.0f, 4.0f, -1.0f}};
    CBoundingBox3D box;
    box.setFromPoints(3, points);
    // Each axis is taken on its own: the low x is from the second point, the low y from the third
    // and the low z from the first.
    expectVector(box.min, -3.0f, 4.0f, -2.0f);
    expectVector(box.max, 2.0f, 6.0f, 0.0f);
    // Even with a count of 0 the array must hold at least one point.
    box.setFromPoints(0, points);
    // The first point is read whatever the count.
    expectVector(box.min, 1.0f, 5.0f, -2.0f);
    expectVector(box.max, 1.0f, 5.0f, -2.0f);

    const CBoundingBox3D unit = unitBox();
    CVector out;
    // Each axis is clamped separately: -1 rises to 0, 0.5 stays and 9 drops to 1.
    expectVector(unit.clampPoint(CVector{-1.0f, 0.5f, 9.0f}, out), 0.0f, 0.5f, 1.0f);
    const CBoundingBox3D inverted{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f}};
    // On an inverted axis max wins.
    expectVector(inverted.clampPoint(CVector{0.5f, 0.5f, 0.5f}, out), 0.0f, 0.5f, 0.5f);
}

TEST(BoundingBox3DTest, SegmentMisses) {
    const CBoundingBox3D box = unitBox();
    // Values no hit would write, so any change to the normal shows.
    CVector normal{7.0f, 7.0f, 7.0f};
    const struct {
        CVector origin;
        CVector delta;
    } misses[] = {
        {{-2.0f, 0.5f, 0.5f}, {1.5f, 0.0f, 0.0f}},   // stops short of the slab
        {{2.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.0f}},    // points away
        {{-1.0f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}},   // no length outside
        {{-1.0f, 3.0f, 0.5f}, {2.0f, -1.0f, 0.0f}},  // ends above the box
        {{-1.0f, 0.5f, 1.5f}, {4.0f, 0.0f, -0.6f}},  // in the x and z slabs, never in both at once
    };
    // In the last case the segment is within x from 0.25 to 0.5 of its length, but z drops to 1
    // only at about 0.83.
    for (const auto& m : misses) {
        EXPECT_EQ(box.intersectRay(m.origin, m.delta, &normal), kBoxEmpty);
    }
    // A miss writes no normal.
    expectVector(normal, 7.0f, 7.0f, 7.0f);
    EXPECT_FLOAT_EQ(box.intersectRay(CVector{0.5f, 0.5f, 0.5f}, CVector{0.0f, 0.0f, 0.0f}, &normal), 0.0f);
    // With no movement there is no direction to face, so the normal is zero although the start
    // counts as a hit.
    expectVector(normal, 0.0f, 0.0f, 0.0f);
    // From y = 3 down to the top face at 1 is 2 of the 4 units travelled, so the fraction is 0.5.
    EXPECT_FLOAT_EQ(box.intersectRay(CVector{0.5f, 3.0f, 0.5f}, CVector{0.0f, -4.0f, 0.0f}, &normal), 0.5f);
    expectVector(normal, 0.0f, 1.0f, 0.0f);
}

}  // namespace
