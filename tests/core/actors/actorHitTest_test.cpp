// The actors' hit tests against skinned models and hulls.
#include "tests/core/anim/RigFixture.h"

#include "MathsExpect.h"
#include "core/actors/actor.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/world/setcolid.h"

namespace {

// The actor stands at x = 100 while the model's parts lie around their own origin, so a query in
// world coordinates hits only if the actor's position is taken into account.
class ActorHitTest : public RigFixture {
protected:
    void SetUp() override {
        RigFixture::SetUp();
        instance.setModelName("rig");
        instance.preCache();
        actor.position = vec3(100, 0, 0);
    }

    CDeformableModelInstance instance;
    CBraskActor actor;
};

}  // namespace

TEST_F(ActorHitTest, SegmentsHitThePartsInTheActorsFrame) {
    struct SCase {
        const char* what;
        CVector start, end;
        float fractionBefore;
        bool hit;
        float fraction;
        int32_t part;
        CVector normal;
    };
    // Fractions run along the segment: from z = -10 to 10, 0.4 is z = -2, the torso's front, and
    // from y = 17 down to -3, 0.5 is y = 7, the top of the head. A hit exactly at the current
    // fraction returns true but leaves the part and the normal as they were.
    const SCase cases[] = {
        {"torso from the front", vec3(100, 3, -10), vec3(100, 3, 10), kNoHitFraction, true, 0.4f, 0, vec3(0, 0, -1)},
        {"head from above", vec3(100, 17, 0), vec3(100, -3, 0), kNoHitFraction, true, 0.5f, 1, vec3(0, 1, 0)},
        {"exactly at the current fraction", vec3(100, 3, -10), vec3(100, 3, 10), 0.4f, true, 0.4f, -5, vec3(0, 0, 0)},
        {"behind an earlier hit", vec3(100, 3, -10), vec3(100, 3, 10), 0.3f, false, 0.3f, -5, vec3(0, 0, 0)},
        {"beside the actor", vec3(110, 3, -10), vec3(110, 3, 10), kNoHitFraction, false, kNoHitFraction, -5,
         vec3(0, 0, 0)},
    };
    for (const SCase& c : cases) {
        CCollisionInfo query;
        query.setSegment(c.start, c.end);
        query.fraction = c.fractionBefore;
        // No part has the index -5, so finding it afterwards shows that the hit test recorded
        // nothing.
        query.hitModelPart = -5;
        EXPECT_EQ(actor.hitTestSkinnedModel(query, &instance), c.hit) << c.what;
        EXPECT_NEAR(query.fraction, c.fraction, 1e-5f) << c.what;
        EXPECT_EQ(query.hitModelPart, c.part) << c.what;
        EXPECT_TRUE(vectorNear(query.hitNormal, c.normal, 1e-5f)) << c.what << " " << describe(query.hitNormal);
        if (c.part >= 0) {
            EXPECT_EQ(query.hitTriangle, -1) << c.what;
            EXPECT_TRUE(vectorNear(query.hitPoint, c.start + (c.end - c.start) * c.fraction, 1e-4f)) << c.what;
        }
    }
}

TEST_F(ActorHitTest, SpheresTakeTheNearestPart) {
    CCollisionInfo query;
    query.setSphere(vec3(105, 3, 0), 4.0f);
    ASSERT_TRUE(actor.hitTestSkinnedModel(query, &instance));
    // For a sphere the fraction is distance over radius: the torso's side at x = 102 is 3 away
    // from the centre, and 3 / 4 = 0.75. The radius of 2 further down cannot reach it.
    EXPECT_NEAR(query.fraction, 0.75f, 1e-5f);
    EXPECT_EQ(query.hitModelPart, 0);
    EXPECT_TRUE(vectorNear(query.hitPoint, vec3(102, 3, 0), 1e-5f)) << describe(query.hitPoint);
    EXPECT_TRUE(vectorNear(query.hitNormal, vec3(1, 0, 0), 1e-5f)) << describe(query.hitNormal);
    // The same distance again is not closer.
    EXPECT_FALSE(actor.hitTestSkinnedModel(query, &instance));
    CCollisionInfo small;
    small.setSphere(vec3(105, 3, 0), 2.0f);
    EXPECT_FALSE(actor.hitTestSkinnedModel(small, &instance));
    EXPECT_EQ(small.fraction, kNoHitFraction);
}

// The face list is tested where it stands: the segments run near x = 0 although the actor is at
// 100, so here the query and the hull must share one space.
TEST_F(ActorHitTest, HullFacesNameTheClosestContact) {
    CCollisionInfo hull;
    hull.setBoxFaces({{-1, -1, -1}, {1, 1, 1}});
    CCollisionInfo query;
    query.setSegment(vec3(0, 0.2f, -10), vec3(0, 0.2f, 10));
    ASSERT_TRUE(actor.hitTestFaceList(query, hull));
    // The near side at z = -1 is 9 of the segment's 20 units away.
    EXPECT_NEAR(query.fraction, 0.45f, 1e-5f);
    ASSERT_GE(query.hitTriangle, 0);
    for (const int32_t index : hull.faces[query.hitTriangle].index) {
        EXPECT_EQ(hull.vertices[index].z, -1.0f) << "the near side's face";
    }
    CCollisionInfo away;
    away.setSegment(vec3(5, 0, -10), vec3(5, 0, 10));
    EXPECT_FALSE(actor.hitTestPartList(away, hull));
    EXPECT_EQ(away.hitTriangle, -1);
}
