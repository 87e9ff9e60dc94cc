#include "support/CBoundingBox3D.h"
#include "support/xform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CBoundingBox3D unitBox() {
    return CBoundingBox3D{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
}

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
    box.addBox(empty);
    expectVector(box.min, 1.0f, 2.0f, 3.0f);
    expectVector(box.max, 1.0f, 2.0f, 3.0f);
}

TEST(BoundingBox3DTest, OverlapsAndOutcodes) {
    const CBoundingBox3D box = unitBox();
    EXPECT_TRUE(box.overlaps(CBoundingBox3D{{1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f}})) << "sharing a face";
    EXPECT_FALSE(box.overlaps(CBoundingBox3D{{1.001f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f}}));
    EXPECT_TRUE(box.overlapsSphere(CVector{3.0f, 0.5f, 0.5f}, 2.0f)) << "surface just touching";
    EXPECT_FALSE(box.overlapsSphere(CVector{3.0f, 0.5f, 0.5f}, 1.99f));
    EXPECT_EQ(box.outcode(CVector{1.0f, 0.5f, 0.5f}), 0);
    EXPECT_EQ(box.outcode(CVector{2.0f, 2.0f, 2.0f}), 42);
    CVector corner;
    expectVector(box.getCorner(corner, 5), 1.0f, 0.0f, 1.0f);
    CBoundingBox3D far{{-3.0f, -1.0f, 0.0f}, {1.0f, 4.0f, 0.0f}};
    EXPECT_FLOAT_EQ(far.getOriginRadius(), 5.0f);
}

TEST(BoundingBox3DTest, SegmentHits) {
    const CBoundingBox3D box = unitBox();
    CVector normal;
    EXPECT_FLOAT_EQ(box.intersectRay(CVector{0.5f, 0.5f, 0.5f}, CVector{2.0f, 0.0f, 0.0f}, &normal), 0.0f);
    expectVector(normal, -1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(box.intersectRay(CVector{-1.0f, 0.5f, 0.5f}, CVector{1.0f, 0.0f, 0.0f}, &normal), 1.0f)
        << "the end touching a face";
    expectVector(normal, -1.0f, 0.0f, 0.0f);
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
    expectVector(moved.min, 5.0f, 1.0f, 3.0f);
    expectVector(moved.max, 8.0f, 4.0f, 6.0f);
    CBoundingBox3D inverted{{2.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 4.0f}};
    inverted.sortAxes();
    expectVector(inverted.min, 1.0f, 0.0f, 4.0f);
    expectVector(inverted.max, 2.0f, 1.0f, 5.0f);
}

}  // namespace
