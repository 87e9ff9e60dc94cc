/*
 * Holds the state that one instance of a model needs: its pose, bone matrices, bounds and part
 * status, with the model reached through a pointer. Motions enter through the overridden
 * controller hooks and the pose methods, and positions and matrices come back out through the bone
 * getters. The matrices are a cache over the pose, with matrixState and boneDirty recording which
 * of them are stale. Bone simulation works through the same interface: it puts the model in its
 * bind pose to measure rest positions, then on each step reads matrices and writes bone rotations
 * back.
 */
#pragma once
#include "core/anim/motionController.h"
#include "core/anim/skeleton.h"
#include "support/CBoundingBox3D.h"
#include "support/CVector.h"
#include "support/xform.h"

#include <cstdint>

class CBodyPart;
class CBraskActor;

// One actor's view of a deformable model: its pose, lazily computed bone matrices, shown parts,
// the tween source and the movement the played motions accumulate.
class CDeformableModelInstance : public CMotionController {
public:
    float lodBox[6];
    CVector motionDelta;
    SPoseBone* pose;
    bool frozenPoseValid;
    SPoseBone* frozenPose;
    // -1 every matrix stale, 0 boneDirty says which, 1 all current.
    int32_t matrixState;
    // Counts per bone only while matrixState is 0. At -1 or 1 the single state answers for the
    // whole skeleton and these bytes are not the authority.
    uint8_t boneDirty[kMaxModelBones];
    bool boundsDirty;
    CBoundingBox3D bounds;
    SXform* boneMatrices;
    // One byte per part, indexed by part number, so a part index has to stay below
    // kMaxDeformableParts.
    uint8_t partStatus[kMaxDeformableParts];
    int32_t currentLod;
    char modelName[kModelNameSize];
    CDeformableModel* modelPtr;
    // Valid bone indexes run from 0 to boneCount - 1. CBoneSim::bindToModel stops with a fatal
    // error when a joint names a bone outside that range.
    int32_t boneCount;

    CDeformableModelInstance();
    ~CDeformableModelInstance() override;
    int32_t findPatchToFrame(int32_t fromMotion, float fromFrame, int32_t toMotion) override;
    void cancelTween() override;
    void addMotionDelta(int32_t motion, float fromFrame, float toFrame, float weight) override;
    void beginTween(const SMotionTransition* transition) override;

    void setModelName(const char* name);
    const char* getModelName() const { return modelName; }
    void preCache();
    void setModelPtr(CDeformableModel* model);
    CDeformableModel* getModelPtr() const;
    CSkeleton* getSkeletonPtr() const;
    void allocBoneBuffers();
    void freeBoneBuffers();

    void updatePose();
    void applyMotionFrame(int32_t motion, float frame, int32_t root);
    void blendMotionFrame(int32_t motion, float frame, float weight, int32_t root);
    void blendPose(const SPoseBone* source, float weight, int32_t root);
    void setPose(const SPoseBone* source, int32_t root);
    // SBoneSimJoint::bind passes -1 here to reset the whole skeleton before it measures where a
    // joint rests.
    void setBindPose(int32_t root);
    void savePose(SPoseBone* destination) const;
    void restorePose(const SPoseBone* source);
    void copyPose(const CDeformableModelInstance& other);

    SPoseBone* getBonePose(int32_t bone);
    void setBonePose(int32_t bone, const SPoseBone& value);
    SQuat getBoneRotation(int32_t bone) const;
    void setBoneRotation(int32_t bone, const SQuat& q);
    CVector getBonePosition(int32_t bone) const;
    void setBonePosition(int32_t bone, const CVector& v);
    CVector* getBoneScale(int32_t bone);
    void setBoneScale(int32_t bone, const CVector& v);
    int32_t getBoneParent(int32_t bone) const;
    SQuat getBoneAbsoluteRotation(int32_t bone) const;
    void setBoneAbsoluteRotation(int32_t bone, const SQuat& q);
    void addBoneRotation(int32_t bone, const SQuat& q, float t);
    void aimBoneParent(int32_t bone, const CVector& direction);
    // Not const, because asking for a matrix may have to compute it first. The result is a
    // pointer, so a caller that goes on working with the instance should copy the matrix, as
    // SBoneSimJoint::step does.
    SXform* getBoneMatrix(int32_t bone);
    CVector& getBoneAbsolutePosition(CVector& out, int32_t bone);
    // Yields a position and not a matrix, whatever the name suggests. This and getBoneOrigin are
    // further names for getBoneAbsolutePosition, so a change there reaches callers of all three.
    CVector& getBoneWorldMatrix(CVector& out, int32_t bone) { return getBoneAbsolutePosition(out, bone); }
    CVector& getBoneOrigin(CVector& out, int32_t bone) { return getBoneAbsolutePosition(out, bone); }
    void setBoneAbsolutePosition(int32_t bone, const CVector& point);

    void invalidateBone(int32_t bone);
    void computeBoneMatrix(int32_t bone);
    void updateBoneMatrices();

    CVector& getMotionDisplacement(CVector& out, int32_t motion, float fromFrame, float toFrame) const;
    // Forwards its arguments unchanged, so the frame order matters just as it does for
    // getMotionDisplacement.
    CVector& motionRootDelta(CVector& out, int32_t motion, float fromFrame, float toFrame) const {
        return getMotionDisplacement(out, motion, fromFrame, toFrame);
    }
    CVector& getRootPosition(CVector& out, int32_t motion, float frame) const;

    void setPartStatus(int32_t part, int32_t status);
    bool getPartStatus(int32_t part) const;
    // The part-status block's view: a model is loaded, and whether a part is shown.
    bool hasModel() const { return modelPtr != nullptr; }
    bool isPartShown(int32_t part) const { return getPartStatus(part); }
    void showAllParts();
    int32_t getPartCount() const;
    CBodyPart* dismemberPart(int32_t part, const CVector& position, const CVector& orientation, const CVector* velocity,
                             CBraskActor* owner);
    void detachPart(CBodyPart* bodyPart, int32_t part);
    void shatter(const CVector& position, const CVector& orientation);

    // Bounds, drawing, skinned vertices and part tests.
    CBoundingBox3D* getBoundingBox();
    void render(int32_t lod);
    SSkinnedVertex& getSkinnedVertex(const SSkinVertex& vertex, SSkinnedVertex& out);
    float hitTestParts(const CVector& start, const CVector& delta);
    float getNearestPart(const CVector& point, CVector* nearestOut);
    int32_t findNearestBone(const CVector& point);

private:
    void bindModel();
    // Members of the subtree of root; -1 means every bone.
    bool inSubtree(int32_t bone, int32_t root) const;
    void evaluateShownPose();
    SPoseBone* pushPose() const;
    void popPose() const;
    void recomputeBounds();
};
