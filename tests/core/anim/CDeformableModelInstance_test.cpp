// The deformable model instance on the test rig: binding, poses, tweens, lazy matrices, parts,
// bounds, drawing lists, skinned vertices and part tests.
#include "tests/core/anim/RigFixture.h"

#include "MathsExpect.h"
#include "core/anim/CDeformableModelInstance.h"

#include <gmock/gmock.h>

#include <cmath>

using ::testing::HasSubstr;

namespace {

// Naming alone does not bind the instance: PartStatus shows that getModelPtr exits the process
// until preCache has run, so both calls are made here for every test.
class InstanceTest : public RigFixture {
protected:
    void SetUp() override {
        RigFixture::SetUp();
        instance.setModelName("rig");
        instance.preCache();
    }

    // Returned by value because the out vector is local. The query is not passive: it recomputes
    // stale matrices of the bone and its parents, so a check on boneDirty has to come before it.
    CVector origin(const int32_t bone) {
        CVector out;
        return instance.getBoneAbsolutePosition(out, bone);
    }

    CDeformableModelInstance instance;
};

// Cosine and sine of 45 degrees. Quaternions here put w first, so {kHalf, kHalf, 0, 0} is a
// quarter turn about x and {kHalf, 0, 0, kHalf} one about z.
const float kHalf = std::sqrt(0.5f);

}  // namespace

TEST_F(InstanceTest, BindsInTheRestPose) {
    EXPECT_EQ(instance.boneCount, 3);
    EXPECT_EQ(instance.getModelPtr(), getModelTableEntry(0));
    EXPECT_EQ(instance.getMotionList(), instance.getSkeletonPtr());
    EXPECT_STREQ(instance.getModelName(), "rig");
    EXPECT_TRUE(vectorNear(origin(0), vec3(0, 0, 0)));
    EXPECT_TRUE(vectorNear(origin(1), vec3(0, 1, 0)));
    // Offsets add up along the chain: 0 for the root, 1 for Upper and 4 for Lower give y = 5.
    EXPECT_TRUE(vectorNear(origin(2), vec3(0, 5, 0))) << describe(origin(2));
    const CBoundingBox3D* const box = instance.getBoundingBox();
    EXPECT_TRUE(vectorNear(box->min, vec3(-2, 1, -2)));
    EXPECT_TRUE(vectorNear(box->max, vec3(2, 7, 2)));
    EXPECT_EQ(instance.lodBox[4], 7.0f);
}

TEST_F(InstanceTest, PosesFollowTheMotionWithRestOffsetsAdded) {
    instance.setMotion(1, 9.0f);
    instance.updatePose();
    // Lower turned a quarter about x: its box y 0..2, z -1..1 becomes y -1..1, z 0..2, at (0, 5, 0).
    const CBoundingBox3D* const box = instance.getBoundingBox();
    // The low corner still comes from the torso, which starts at y = 1; the bent head spans only y
    // 4..6. The top drops from 7 to 6.
    EXPECT_TRUE(vectorNear(box->min, vec3(-2, 1, -2), 1e-3f)) << describe(box->min);
    EXPECT_TRUE(vectorNear(box->max, vec3(2, 6, 2), 1e-3f)) << describe(box->max);
    EXPECT_TRUE(sameRotation(instance.getBoneAbsoluteRotation(2), {kHalf, kHalf, 0, 0}, 1e-3f));
    // This accessor is relative to the parent, so it shows the rest offset of 4 rather than the
    // absolute height of 5.
    EXPECT_TRUE(vectorNear(instance.getBonePosition(2), vec3(0, 4, 0)));
    CVector root;
    instance.getRootPosition(root, 1, 5.0f);
    EXPECT_TRUE(vectorNear(root, vec3(0, 0, 0)));
    // A negative frame shows frame 0.
    instance.setMotion(1, 0.0f);
    // Written straight into the field so that updatePose itself meets the negative frame.
    instance.curFrameNumber = -4.0f;
    instance.updatePose();
    EXPECT_TRUE(sameRotation(instance.getBoneRotation(2), {1, 0, 0, 0}, 1e-4f));
}

TEST_F(InstanceTest, BlendWeightsAtTheirLimits) {
    SPoseBone source[3];
    // The buffer needs one entry for each of the three bones. Only the translations are changed
    // afterwards, so the source keeps the rest rotations.
    instance.savePose(source);
    for (SPoseBone& b : source) {
        b.translation = vec3(10, 0, 0);
    }
    struct SCase {
        float weight;
        float x;  // of bone 0, which rests at 0
    };
    const SCase cases[] = {{0.001f, 0.0f}, {0.0011f, 0.011f}, {0.5f, 5.0f}, {0.9995f, 10.0f}};
    for (const SCase& c : cases) {
        // Blending starts from the pose the instance holds, so each case first goes back to the
        // bind pose. The -1 covers the whole skeleton.
        instance.setBindPose(-1);
        instance.blendPose(source, c.weight, -1);
        EXPECT_NEAR(instance.getBonePosition(0).x, c.x, 1e-5f) << c.weight;
    }
    // A subtree: only Lower changes.
    instance.setBindPose(-1);
    instance.setPose(source, 2);
    EXPECT_EQ(instance.getBonePosition(1).x, 0.0f);
    EXPECT_EQ(instance.getBonePosition(2).x, 10.0f);
}

TEST_F(InstanceTest, EditsMarkOnlyTheSubtreeStale) {
    instance.updateBoneMatrices();
    // matrixState is 1 when every matrix is current, 0 when boneDirty must be asked bone by bone,
    // and -1 after a whole pose has been replaced.
    EXPECT_EQ(instance.matrixState, 1);
    instance.getBoneMatrix(2);
    EXPECT_EQ(instance.matrixState, 1) << "current matrices are not recomputed";
    instance.setBoneRotation(1, {kHalf, 0, 0, kHalf});
    EXPECT_EQ(instance.matrixState, 0);
    // Bone 0 is the parent of the edited bone, and a change only travels down to children.
    EXPECT_EQ(instance.boneDirty[0], 0);
    EXPECT_NE(instance.boneDirty[1], 0);
    EXPECT_NE(instance.boneDirty[2], 0);
    instance.getBoneMatrix(0);
    EXPECT_NE(instance.boneDirty[1], 0) << "an unrelated bone computes nothing";
    // A quarter turn about z at Upper takes Lower's offset (0, 4, 0) to (-4, 0, 0).
    EXPECT_TRUE(vectorNear(origin(2), vec3(-4, 1, 0), 1e-5f)) << describe(origin(2));
    EXPECT_EQ(instance.boneDirty[1], 0) << "the parent was computed on the way";
    EXPECT_EQ(instance.boneDirty[2], 0);
    // Restoring the instance's own pose changes no values, yet everything is still marked stale:
    // the call does not compare.
    instance.restorePose(instance.pose);
    EXPECT_EQ(instance.matrixState, -1);
}

TEST_F(InstanceTest, BoneAccessorsRoundTrip) {
    instance.setBoneRotation(1, {kHalf, 0, 0, kHalf});
    instance.setBoneRotation(2, {kHalf, kHalf, 0, 0});
    const SQuat before = instance.getBoneRotation(2);
    // Writing back the absolute rotation must undo the parent's turn exactly. Upper was turned
    // about another axis first, so a wrong multiplication order would show.
    instance.setBoneAbsoluteRotation(2, instance.getBoneAbsoluteRotation(2));
    EXPECT_TRUE(sameRotation(instance.getBoneRotation(2), before, 1e-5f));
    // Upper sits at (0, 1, 0), so the target is (-3, 0, 0) away from it. Undoing Upper's quarter
    // turn about z makes that (0, 3, 0) in local terms.
    instance.setBoneAbsolutePosition(2, vec3(-3, 1, 0));
    EXPECT_TRUE(vectorNear(instance.getBonePosition(2), vec3(0, 3, 0), 1e-5f)) << describe(instance.getBonePosition(2));
    EXPECT_TRUE(vectorNear(origin(2), vec3(-3, 1, 0), 1e-5f));
    instance.setBoneScale(0, vec3(2, 2, 2));
    EXPECT_EQ(instance.getBoneScale(0)->y, 2.0f);
    EXPECT_EQ(instance.getBoneParent(2), 1);
    EXPECT_EQ(instance.getBoneParent(0), -1);
    // Aiming Upper so that Lower points along +x.
    instance.setBindPose(-1);
    // The vector is a direction, not a target point, and its length does not matter: Lower keeps
    // its distance of 4 from Upper at (0, 1, 0) and lands at (4, 1, 0).
    instance.aimBoneParent(2, vec3(5, 0, 0));
    EXPECT_TRUE(vectorNear(origin(2), vec3(4, 1, 0), 1e-4f)) << describe(origin(2));
    // A full addBoneRotation on a root is the rotation itself.
    instance.setBindPose(-1);
    instance.addBoneRotation(0, {kHalf, kHalf, 0, 0}, 1.0f);
    EXPECT_TRUE(sameRotation(instance.getBoneRotation(0), {kHalf, kHalf, 0, 0}, 1e-5f));
    instance.addBoneRotation(0, {kHalf, kHalf, 0, 0}, 0.0f);
    EXPECT_TRUE(sameRotation(instance.getBoneRotation(0), {kHalf, kHalf, 0, 0}, 1e-5f));
}

TEST_F(InstanceTest, MotionDeltaIsClampedToTheMotion) {
    // Both frames lie outside the motion and are pulled to its ends. The root travels 10 along z
    // over the whole motion, and the scale of 0.5 leaves 5.
    instance.addMotionDelta(1, -3.0f, 20.0f, 0.5f);
    EXPECT_TRUE(vectorNear(instance.motionDelta, vec3(0, 0, 5)));
    CVector d;
    instance.getMotionDisplacement(d, 1, 2.0f, 4.0f);
    EXPECT_TRUE(vectorNear(d, vec3(0, 0, 2)));
    instance.motionRootDelta(d, 0, 0.0f, 10.0f);
    EXPECT_TRUE(vectorNear(d, vec3(0, 0, 0))) << "an empty track is zero";
}

TEST_F(InstanceTest, TweensFreezeTheShownPose) {
    EXPECT_EQ(instance.findPatchToFrame(0, 3.0f, 1), 0);
    // A tween from "stand" into "bend" at half weight: Lower is half way to its bend.
    instance.setMotion(1, 9.0f);
    instance.prevMotion = 0;
    instance.prevFrameNumber = 0.0f;
    instance.tweenType = 3;
    // The weight is the share of the previous pose, not of the current one: at 1.0 below the
    // frozen pose shows alone, and -1 means no blending.
    instance.tweenWeight = 0.5f;
    instance.updatePose();
    const SQuat shown = instance.getBoneRotation(2);
    EXPECT_TRUE(sameRotation(shown, quatSlerp({1, 0, 0, 0}, {kHalf, kHalf, 0, 0}, 0.5f), 1e-3f));
    instance.beginTween(nullptr);
    EXPECT_TRUE(instance.frozenPoseValid);
    EXPECT_TRUE(quatNear(instance.frozenPose[2].rotation, shown, 1e-6f));
    // The new tween starts from the frozen pose, whatever the previous motion does.
    instance.prevMotion = 1;
    // Motion 1 leaves Lower straight at frame 0 and bent a full quarter turn at frame 9. The
    // frozen pose is half way, so neither motion could pass for it in the check below.
    instance.prevFrameNumber = 0.0f;
    instance.tweenWeight = 1.0f;
    instance.updatePose();
    EXPECT_TRUE(quatNear(instance.getBoneRotation(2), shown, 1e-6f));
    instance.cancelTween();
    EXPECT_FALSE(instance.frozenPoseValid);
    EXPECT_EQ(instance.tweenWeight, -1.0f);
    instance.updatePose();
    EXPECT_TRUE(sameRotation(instance.getBoneRotation(2), {kHalf, kHalf, 0, 0}, 1e-3f)) << "the current motion alone";
    // No tween running: nothing is frozen.
    instance.tweenType = 0;
    instance.beginTween(nullptr);
    EXPECT_FALSE(instance.frozenPoseValid);
}

TEST_F(InstanceTest, PartStatus) {
    // Asking for the box rebuilds it and clears boundsDirty, which the checks below depend on.
    instance.getBoundingBox();
    // Part -1 is accepted and ignored, unlike a number past the last part, which ends the process.
    instance.setPartStatus(-1, 0);
    instance.setPartStatus(1, 1);
    EXPECT_FALSE(instance.boundsDirty) << "an unchanged status keeps the bounds";
    // Any nonzero status counts as shown, so going from 1 to 5 is no change.
    instance.setPartStatus(1, 5);
    EXPECT_FALSE(instance.boundsDirty);
    instance.setPartStatus(1, 0);
    EXPECT_TRUE(instance.boundsDirty);
    EXPECT_FALSE(instance.getPartStatus(1));
    EXPECT_TRUE(vectorNear(instance.getBoundingBox()->max, vec3(2, 5, 2)));
    // Reading a part number out of range answers false, while writing one exits.
    EXPECT_FALSE(instance.getPartStatus(150));
    EXPECT_FALSE(instance.getPartStatus(2)) << "beyond the model's parts";
    EXPECT_EQ(instance.getPartCount(), 2);
    // Dismembering hides the part as well. With the head already hidden nothing is left to
    // measure, and the box falls back to one unit either way.
    instance.dismemberPart(0, vec3(0, 0, 0), vec3(0, 0, 0), nullptr, nullptr);
    EXPECT_FALSE(instance.getPartStatus(0));
    const CBoundingBox3D* const box = instance.getBoundingBox();
    EXPECT_TRUE(vectorNear(box->min, vec3(-1, -1, -1)) && vectorNear(box->max, vec3(1, 1, 1))) << "nothing shown";
    instance.showAllParts();
    EXPECT_TRUE(instance.getPartStatus(0));
    CDeformableModelInstance unbound;
    unbound.setModelName("rig");
    EXPECT_TRUE(unbound.getPartStatus(5)) << "no model: the stored byte";
    // EXPECT_EXIT runs the statement in a child process, so the objects here survive. With no
    // model bound a fixed limit rejects 100; once bound, the model's own two parts set the limit,
    // so 2 is already too high.
    EXPECT_EXIT(unbound.setPartStatus(100, 0), ::testing::ExitedWithCode(1),
                HasSubstr("CDeformableModel::setPartStatus - bogus part number 100 for model rig"));
    EXPECT_EXIT(instance.setPartStatus(2, 0), ::testing::ExitedWithCode(1),
                HasSubstr("CDeformableModel::setPartStatus - bogus part number 2 for model rig"));
    EXPECT_EXIT(unbound.getModelPtr(), ::testing::ExitedWithCode(1),
                HasSubstr("Tried to do something with model rig, but modelPtr not set.  (CDeformableModelInstance::preCache "
                          "not called."));
    CDeformableModelInstance nameless;
    EXPECT_EXIT(nameless.updatePose(), ::testing::ExitedWithCode(1),
                HasSubstr("CDeformableModelInstance::getModelPtr - modelPtr=NULL, and no name specified."));
    EXPECT_EXIT(instance.findPatchToFrame(0, 0.0f, 5), ::testing::ExitedWithCode(1), HasSubstr("invalid index 5"));
}

TEST_F(InstanceTest, DrawsCapPacketsOnlyWhileTheirPartIsHidden) {
    CDeformableModel* const model = instance.getModelPtr();
    struct SCase {
        int32_t torso, head;
        std::vector<int32_t> packets;
    };
    // Packet 0 is the torso, 1 the head and 2 the cap. The cap needs the torso shown and the head
    // hidden, so hiding both draws nothing.
    const SCase cases[] = {{1, 1, {0, 1}}, {1, 0, {0, 2}}, {0, 1, {1}}, {0, 0, {}}};
    for (const SCase& c : cases) {
        instance.setPartStatus(0, c.torso);
        instance.setPartStatus(1, c.head);
        // Cleared so that pointers left by the previous case cannot satisfy the comparison.
        std::fill(std::begin(gVisiblePackets), std::end(gVisiblePackets), nullptr);
        instance.render(-1);
        EXPECT_EQ(instance.currentLod, 0);
        const int32_t count = model->collectVisiblePackets(0, instance.partStatus);
        // This must be an ASSERT: with a larger count the loop below would index past the end of
        // the expected list.
        ASSERT_EQ(count, static_cast<int32_t>(c.packets.size())) << c.torso << c.head;
        for (int32_t k = 0; k < count; ++k) {
            EXPECT_EQ(gVisiblePackets[k], &model->bonePackets[c.packets[static_cast<size_t>(k)]]);
        }
    }
    EXPECT_EQ(instance.matrixState, 1) << "drawing brings every matrix up to date";
}

TEST_F(InstanceTest, SkinnedVerticesFollowTheBones) {
    instance.setBoneRotation(2, {kHalf, kHalf, 0, 0});
    SSkinVertex v{};
    v.count = 1;
    // A lone influence is used at full strength despite its weight of 0.5. The bend takes (0, 2,
    // 0) to (0, 0, 2), and Lower's origin adds 5 in y.
    v.influences[0] = {2, 0.5f, vec3(0, 2, 0)};
    v.normal = vec3(0, 1, 0);
    v.u = 0.5f;
    SSkinnedVertex out{};
    instance.getSkinnedVertex(v, out);
    EXPECT_TRUE(vectorNear(out.position, vec3(0, 5, 2), 1e-5f)) << describe(out.position);
    EXPECT_TRUE(vectorNear(out.normal, vec3(0, 0, 1), 1e-5f));
    EXPECT_EQ(out.u, 0.5f);
    v.count = 2;
    v.influences[0] = {1, 0.5f, vec3(0, 0, 0)};
    v.influences[1] = {2, 0.5f, vec3(0, 0, 0)};
    instance.getSkinnedVertex(v, out);
    // Half of Upper's origin at y = 1 plus half of Lower's at y = 5 gives 3.
    EXPECT_TRUE(vectorNear(out.position, vec3(0, 3, 0), 1e-5f)) << describe(out.position);
}

TEST_F(InstanceTest, PartHitTests) {
    struct SCase {
        const char* what;
        CVector start;
        CVector delta;
        float t;
        int32_t part;
        CVector normal;
    };
    // The result is the fraction of delta travelled: from z = -10 to the torso face at -2 is 8 of
    // 20, or 0.4. A hit at exactly 1 counts, but a start on the face does not.
    const SCase cases[] = {
        {"torso from the front", vec3(0, 3, -10), vec3(0, 0, 20), 0.4f, 0, vec3(0, 0, -1)},
        {"ending on the face", vec3(0, 3, -10), vec3(0, 0, 8), 1.0f, 0, vec3(0, 0, -1)},
        {"head from above", vec3(0, 17, 0), vec3(0, -20, 0), 0.5f, 1, vec3(0, 1, 0)},
        {"starting on the face", vec3(0, 3, -2), vec3(0, 0, 5), kNoPartHit, -7, vec3(0, 0, 0)},
        {"past everything", vec3(10, 3, -10), vec3(0, 0, 20), kNoPartHit, -7, vec3(0, 0, 0)},
    };
    for (const SCase& c : cases) {
        // Marker values show that a miss leaves the global hit record untouched, while a hit
        // overwrites part and normal and sets index1 to -1.
        gModelHit = {-7, vec3(0, 0, 0), 5, 5};
        const float t = instance.hitTestParts(c.start, c.delta);
        EXPECT_NEAR(t, c.t, 1e-5f) << c.what;
        EXPECT_EQ(gModelHit.part, c.part) << c.what;
        EXPECT_TRUE(vectorNear(gModelHit.normal, c.normal, 1e-5f)) << c.what << " " << describe(gModelHit.normal);
        EXPECT_EQ(gModelHit.index1, c.part >= 0 ? -1 : 5) << c.what;
    }
    CVector nearest;
    EXPECT_NEAR(instance.getNearestPart(vec3(5, 3, 0), &nearest), 3.0f, 1e-5f);
    EXPECT_EQ(gModelHit.part, 0);
    EXPECT_TRUE(vectorNear(nearest, vec3(2, 3, 0), 1e-5f));
    EXPECT_EQ(instance.getNearestPart(vec3(0, 6, 0), nullptr), 0.0f) << "inside the head";
    EXPECT_EQ(gModelHit.part, 1);
    // The origins of bones 1 and 2 are equally far from this point, the square root of 13, and the
    // lower index is returned.
    EXPECT_EQ(instance.findNearestBone(vec3(3, 3, 0)), 1);
    EXPECT_EQ(instance.findNearestBone(vec3(0, -5, 0)), 0);
    // A bone scaled flat: its parts are passed by, nothing faults.
    instance.setBoneScale(1, vec3(0, 1, 1));
    EXPECT_EQ(instance.hitTestParts(vec3(0, 3, -10), vec3(0, 0, 20)), kNoPartHit);
    // The head hangs below the flattened Upper and is skipped too. The huge distance is the answer
    // when no part qualifies.
    EXPECT_EQ(instance.getNearestPart(vec3(5, 3, 0), nullptr), 1e15f);
    // Scale is put back so that the remaining checks miss only because the parts are hidden.
    instance.setBoneScale(1, vec3(1, 1, 1));
    instance.setPartStatus(0, 0);
    instance.setPartStatus(1, 0);
    EXPECT_EQ(instance.hitTestParts(vec3(0, 3, -10), vec3(0, 0, 20)), kNoPartHit);
    EXPECT_EQ(instance.getNearestPart(vec3(5, 3, 0), nullptr), 1e15f);
    // Unlike a missed hitTestParts, a getNearestPart that finds nothing resets the recorded part
    // to -1.
    EXPECT_EQ(gModelHit.part, -1);
}
