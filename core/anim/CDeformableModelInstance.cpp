// A skinned model instance: binding its model, its pose stack and each bone's pose.
#include "core/anim/CDeformableModelInstance.h"

#include "core/effects/gore.h"
#include "core/world/set.h"
#include "engine/scratch.h"
#include "support/fatal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Identity rotation with the real part first, unit scale and no offset. allocBoneBuffers fills new
// buffers with it, and setBindPose starts from it before putting in the model's offset.
const SPoseBone kRestBone = {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};

CVector sumVectors(const CVector& a, const CVector& b) {
    CVector v;
    v.set(a.x + b.x, a.y + b.y, a.z + b.z);
    return v;
}

// A zero-length vector comes back as zero instead of being divided by its length, so no NaN
// reaches the quaternion code in aimBoneParent.
CVector normalizedOrZero(const CVector& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    CVector out;
    if (length > 0.0f) {
        out.set(v.x / length, v.y / length, v.z / length);
    } else {
        out.set(0.0f, 0.0f, 0.0f);
    }
    return out;
}

}  // namespace

// Starts with no buffers and a matrixState of -1. The states are: below 0, every bone matrix is
// stale and boneDirty means nothing; 0, boneDirty tells which matrices are stale; above 0, every
// matrix is current.
CDeformableModelInstance::CDeformableModelInstance()
    : lodBox{}, motionDelta{0.0f, 0.0f, 0.0f}, pose(nullptr), frozenPoseValid(false), frozenPose(nullptr),
      matrixState(-1), boneDirty{}, boundsDirty(true), bounds{{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}},
      boneMatrices(nullptr), partStatus{}, currentLod(0), modelName{}, modelPtr(nullptr), boneCount(0) {
    // The initializer list zeroed these flags, which would mean hidden; parts start out shown.
    std::memset(partStatus, 1, sizeof partStatus);
}

CDeformableModelInstance::~CDeformableModelInstance() {
    freeBoneBuffers();
}

// ---- Binding ----

void CDeformableModelInstance::setModelName(const char* const name) {
    // Copies the text, cutting it to fit and always terminating it. The model itself is not looked
    // up until preCache, so calls that go through getModelPtr in between end in its fatal error.
    std::snprintf(modelName, sizeof modelName, "%s", name);
    modelPtr = nullptr;
    std::memset(partStatus, 1, sizeof partStatus);
    matrixState = -1;
    boundsDirty = true;
}

void CDeformableModelInstance::preCache() {
    modelPtr = getDeformableModel(modelName);
    bindModel();
}

// Binds a model directly, without a lookup by name. Neither modelName nor partStatus changes, so
// parts hidden earlier stay hidden on the new model.
void CDeformableModelInstance::setModelPtr(CDeformableModel* const model) {
    modelPtr = model;
    bindModel();
}

// The order matters: boneCount sizes the buffers, the buffers must exist before a pose is written
// into them, and the pose must be evaluated before bounds can be measured from it.
void CDeformableModelInstance::bindModel() {
    CSkeleton* const skeleton = getSkeletonPtr();
    boneCount = skeleton->boneCount;
    setMotionList(skeleton);
    // The frozen pose belongs to the previous binding and its buffer is about to be replaced, so a
    // tween must not blend from it.
    frozenPoseValid = false;
    allocBoneBuffers();
    evaluateShownPose();
    if (boundsDirty) {
        recomputeBounds();
    }
    // lodBox is a snapshot of the bounds in the pose shown at bind time. recomputeBounds does not
    // update it, so it stays put while bounds follows the animation.
    lodBox[0] = bounds.min.x;
    lodBox[1] = bounds.min.y;
    lodBox[2] = bounds.min.z;
    lodBox[3] = bounds.max.x;
    lodBox[4] = bounds.max.y;
    lodBox[5] = bounds.max.z;
}

// The two messages separate a model that was named but never bound from an instance that was never
// given a name.
CDeformableModel* CDeformableModelInstance::getModelPtr() const {
    if (modelPtr == nullptr) {
        if (modelName[0] != '\0') {
            FATAL_ERROR("Tried to do something with model %s, but modelPtr not set.  (CDeformableModelInstance::preCache "
                        "not called.",
                        modelName);
        }
        FATAL_ERROR("CDeformableModelInstance::getModelPtr - modelPtr=NULL, and no name specified.");
    }
    return modelPtr;
}

CSkeleton* CDeformableModelInstance::getSkeletonPtr() const {
    return getModelPtr()->getSkeletonPtr();
}

// Frees the old arrays first, so binding again does not leak them. Pointers obtained earlier from
// getBonePose, getBoneScale or getBoneMatrix dangle after this.
void CDeformableModelInstance::allocBoneBuffers() {
    freeBoneBuffers();
    // A skeleton with no bones still gets one entry, so the three pointers are never null after a
    // successful allocation.
    const auto count = static_cast<size_t>(boneCount > 0 ? boneCount : 1);
    pose = new (std::nothrow) SPoseBone[count];
    frozenPose = new (std::nothrow) SPoseBone[count];
    boneMatrices = new (std::nothrow) SXform[count];
    if (pose == nullptr || frozenPose == nullptr || boneMatrices == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    for (size_t i = 0; i < count; ++i) {
        pose[i] = kRestBone;
        frozenPose[i] = kRestBone;
        setIdentityTransform(boneMatrices[i]);
    }
}

// Nulling the pointers lets this run again, from a rebind or the destructor, without a double
// delete.
void CDeformableModelInstance::freeBoneBuffers() {
    delete[] pose;
    delete[] frozenPose;
    delete[] boneMatrices;
    pose = nullptr;
    frozenPose = nullptr;
    boneMatrices = nullptr;
}

// ---- Poses ----

SPoseBone* CDeformableModelInstance::pushPose() const {
    // Borrows a pose from the scratch stack, sized for the largest skeleton rather than boneCount
    // so that popPose can release exactly the same amount. Each push needs its pop in reverse
    // order, and the pointer must not be used after that.
    return static_cast<SPoseBone*>(pushScratchMemory(int64_t{kMaxSkeletonBones} * static_cast<int64_t>(sizeof(SPoseBone))));
}

void CDeformableModelInstance::popPose() const {
    popScratchMemory(int64_t{kMaxSkeletonBones} * static_cast<int64_t>(sizeof(SPoseBone)));
}

// Climbs the parent links from the bone until it meets root or runs off the top. A bone counts as
// part of its own subtree, and a negative root stands for the whole skeleton. It reads modelPtr
// directly, so a model must already be bound.
bool CDeformableModelInstance::inSubtree(const int32_t bone, const int32_t root) const {
    if (root < 0) {
        return true;
    }
    const CSkeleton* const skeleton = modelPtr->skeleton;
    for (int32_t b = bone; b >= 0; b = skeleton->bones[b].parent) {
        if (b == root) {
            return true;
        }
    }
    return false;
}

// Rebuilds pose from the controller's current motion, then mixes in what is being tweened away
// from. This overwrites the whole pose, so manual bone edits and layered motions must be applied
// after it and repeated after each update.
void CDeformableModelInstance::evaluateShownPose() {
    CDeformableModel* const model = getModelPtr();
    model->getPoseFrame(pose, curMotion, curFrameNumber);
    matrixState = -1;
    boundsDirty = true;
    // tweenWeight is the share of the old pose: at 0.25 the result is a quarter old and three
    // quarters current motion, and near 0 the old pose is not even sampled.
    const float w = tweenWeight;
    if (w <= 0.001f) {
        return;
    }
    // A frozen pose takes precedence over the previous motion, which would otherwise be sampled at
    // prevFrameNumber.
    if (frozenPoseValid) {
        blendPose(frozenPose, w, -1);
        return;
    }
    SPoseBone* const scratch = pushPose();
    model->getPoseFrame(scratch, prevMotion, prevFrameNumber);
    blendPose(scratch, w, -1);
    popPose();
}

void CDeformableModelInstance::updatePose() {
    evaluateShownPose();
}

// Replaces the bones under root with a frame of another motion and leaves the rest of the pose
// alone, so one motion can drive part of the body over another. A negative root replaces
// everything.
void CDeformableModelInstance::applyMotionFrame(const int32_t motion, const float frame, const int32_t root) {
    SPoseBone* const scratch = pushPose();
    getModelPtr()->getPoseFrame(scratch, motion, frame);
    setPose(scratch, root);
    popPose();
}

void CDeformableModelInstance::blendMotionFrame(const int32_t motion, const float frame, const float weight,
                                                const int32_t root) {
    // Written as a negated comparison so that a NaN weight also leaves the pose untouched; it also
    // skips sampling a motion that would not show.
    if (!(weight > 0.001f)) {
        return;
    }
    SPoseBone* const scratch = pushPose();
    getModelPtr()->getPoseFrame(scratch, motion, frame);
    blendPose(scratch, weight, root);
    popPose();
}

// Moves the subtree under root towards source, in place. Weights up to 0.001 do nothing and
// weights above 0.999 become a plain copy; 0.3 leaves 70 percent of the existing pose.
void CDeformableModelInstance::blendPose(const SPoseBone* const source, const float weight, const int32_t root) {
    if (!(weight > 0.001f)) {
        return;
    }
    if (weight > 0.999f) {
        setPose(source, root);
        return;
    }
    // Parents come before their children in the bone order, so no bone with an index below root
    // can be in its subtree and the loop can start there.
    for (int32_t i = root < 0 ? 0 : root; i < boneCount; ++i) {
        if (inSubtree(i, root)) {
            blendBoneTransform(pose[i], source[i], weight, pose[i]);
        }
    }
    invalidateBone(root);
}

void CDeformableModelInstance::setPose(const SPoseBone* const source, const int32_t root) {
    for (int32_t i = root < 0 ? 0 : root; i < boneCount; ++i) {
        if (inSubtree(i, root)) {
            pose[i] = source[i];
        }
    }
    invalidateBone(root);
}

// Puts the subtree in the model's own bind pose: no rotation, unit scale, and each bone at its
// offset from the model data.
void CDeformableModelInstance::setBindPose(const int32_t root) {
    const CDeformableModel* const model = getModelPtr();
    for (int32_t i = root < 0 ? 0 : root; i < boneCount; ++i) {
        if (inSubtree(i, root)) {
            pose[i] = kRestBone;
            pose[i].translation = model->boneOffsets[i];
        }
    }
    invalidateBone(root);
}

// Copies boneCount entries, so destination must have room for at least that many. Only local
// transforms are saved; matrices are rebuilt after restorePose.
void CDeformableModelInstance::savePose(SPoseBone* const destination) const {
    std::memcpy(static_cast<void*>(destination), pose, sizeof(SPoseBone) * static_cast<size_t>(boneCount));
}

// Writes every bone without going through invalidateBone, so it marks all matrices and the bounds
// stale itself.
void CDeformableModelInstance::restorePose(const SPoseBone* const source) {
    std::memcpy(static_cast<void*>(pose), source, sizeof(SPoseBone) * static_cast<size_t>(boneCount));
    matrixState = -1;
    boundsDirty = true;
}

// The copy length is this instance's boneCount, so other needs at least that many bones, laid out
// in the same order for the result to make sense.
void CDeformableModelInstance::copyPose(const CDeformableModelInstance& other) {
    restorePose(other.pose);
}

// ---- Bones ----

SPoseBone* CDeformableModelInstance::getBonePose(const int32_t bone) {
    return &pose[bone];
}

void CDeformableModelInstance::setBonePose(const int32_t bone, const SPoseBone& value) {
    pose[bone] = value;
    invalidateBone(bone);
}

SQuat CDeformableModelInstance::getBoneRotation(const int32_t bone) const {
    return pose[bone].rotation;
}

void CDeformableModelInstance::setBoneRotation(const int32_t bone, const SQuat& q) {
    pose[bone].rotation = q;
    invalidateBone(bone);
}

CVector CDeformableModelInstance::getBonePosition(const int32_t bone) const {
    return pose[bone].translation;
}

void CDeformableModelInstance::setBonePosition(const int32_t bone, const CVector& v) {
    pose[bone].translation = v;
    invalidateBone(bone);
}

// Like getBonePose, this exposes storage without invalidating anything. Use setBoneScale for a
// change that must reach the matrices.
CVector* CDeformableModelInstance::getBoneScale(const int32_t bone) {
    return &pose[bone].scale;
}

void CDeformableModelInstance::setBoneScale(const int32_t bone, const CVector& v) {
    pose[bone].scale = v;
    invalidateBone(bone);
}

int32_t CDeformableModelInstance::getBoneParent(const int32_t bone) const {
    return getSkeletonPtr()->bones[bone].parent;
}

// Recurses to the root and combines local rotations on the way back. It works from pose rather
// than the cached matrices, so it is right even while those are stale, and scale plays no part.
SQuat CDeformableModelInstance::getBoneAbsoluteRotation(const int32_t bone) const {
    const int32_t parent = getBoneParent(bone);
    if (parent < 0) {
        return pose[bone].rotation;
    }
    // Parent on the left: the local rotation is applied first.
    return quatMultiply(pose[bone].rotation, getBoneAbsoluteRotation(parent));
}

void CDeformableModelInstance::setBoneAbsoluteRotation(const int32_t bone, const SQuat& q) {
    const int32_t parent = getBoneParent(bone);
    if (parent < 0) {
        pose[bone].rotation = q;
    } else {
        // Solves the product in getBoneAbsoluteRotation for the local rotation: multiplying by the
        // parent's inverse here cancels the parent's rotation there, leaving q. The parent's pose
        // must be final first, since turning it later carries this bone along.
        pose[bone].rotation = quatMultiply(q, quatInvert(getBoneAbsoluteRotation(parent)));
    }
    invalidateBone(bone);
}

// Turns a bone by a fraction t of q, given in model space rather than in the bone's own axes. At t
// = 0.5 it applies half the turn; zero, negative or NaN leaves the bone as it was.
void CDeformableModelInstance::addBoneRotation(const int32_t bone, const SQuat& q, const float t) {
    if (!(t > 0.0f)) {
        return;
    }
    const SQuat identity = {1.0f, 0.0f, 0.0f, 0.0f};
    SQuat r = quatSlerp(identity, q, t);
    const int32_t parent = getBoneParent(bone);
    if (parent >= 0) {
        // Moves r into the parent's space. In argument order the new absolute rotation is old, p,
        // r, inverse p, p; the last two cancel, leaving the old absolute rotation followed by r.
        const SQuat p = getBoneAbsoluteRotation(parent);
        // P^-1 r P as Hamilton products, left to right.
        r = quatMultiply(quatMultiply(p, r), quatInvert(p));
    }
    pose[bone].rotation = quatMultiply(pose[bone].rotation, r);
    invalidateBone(bone);
}

// Bones are aimed by turning their parent, since a bone's own rotation does not move its pivot.
// The parent's rotation is replaced, not added to, and direction is read in the space that the
// parent's local rotation works in. The bone must have a parent.
void CDeformableModelInstance::aimBoneParent(const int32_t bone, const CVector& direction) {
    const int32_t parent = getBoneParent(bone);
    const CVector from = normalizedOrZero(getModelPtr()->boneOffsets[bone]);
    pose[parent].rotation = quatFromVectors(from, normalizedOrZero(direction));
    invalidateBone(parent);
}

// Brings one bone up to date on demand, which costs less than updateBoneMatrices when few bones
// are needed. The pointer refers to the cache, so after a pose change call this again before
// reading it.
SXform* CDeformableModelInstance::getBoneMatrix(const int32_t bone) {
    if (matrixState < 0) {
        // Turns "everything is stale" into one flag for each bone, so that later calls can clear
        // them one at a time.
        std::memset(boneDirty, 0xFF, static_cast<size_t>(boneCount));
        matrixState = 0;
    }
    if (matrixState == 0 && boneDirty[bone] != 0) {
        computeBoneMatrix(bone);
    }
    return &boneMatrices[bone];
}

CVector& CDeformableModelInstance::getBoneAbsolutePosition(CVector& out, const int32_t bone) {
    // The bone's pivot is its local origin, so carrying zero through its matrix gives the position
    // in model space.
    CVector zero;
    zero.set(0.0f, 0.0f, 0.0f);
    return transformPoint(out, zero, *getBoneMatrix(bone));
}

void CDeformableModelInstance::setBoneAbsolutePosition(const int32_t bone, const CVector& point) {
    const int32_t parent = getBoneParent(bone);
    if (parent < 0) {
        pose[bone].translation = point;
    } else {
        // Converts the point into the parent's space, because translation is stored relative to
        // the parent. Only the parent's matrix is needed, so this bone's own stale matrix does not
        // matter.
        transformPoint(pose[bone].translation, point, inverse(*getBoneMatrix(parent)));
    }
    invalidateBone(bone);
}

// Marks a bone and its descendants stale after a pose edit; a negative bone marks everything.
void CDeformableModelInstance::invalidateBone(const int32_t bone) {
    // Everything is already stale here, and so are the bounds: each place that sets matrixState to
    // -1 sets boundsDirty too, and recomputeBounds clears it only after the matrices are current.
    if (matrixState < 0) {
        return;
    }
    if (bone < 0) {
        matrixState = -1;
        boundsDirty = true;
        return;
    }
    const CSkeleton* const skeleton = getSkeletonPtr();
    boneDirty[bone] = 0xFF;
    // One forward pass is enough because parents come first. If bone 2 changes, bone 5 under it is
    // flagged before bone 7 under bone 5 is looked at, so the mark travels down the whole chain.
    for (int32_t j = bone + 1; j < boneCount; ++j) {
        const int32_t parent = skeleton->bones[j].parent;
        if (parent != -1 && boneDirty[parent] != 0) {
            boneDirty[j] = 0xFF;
        }
    }
    matrixState = 0;
    boundsDirty = true;
}

// Climbs only as far as the nearest ancestor with a current matrix. That is sufficient because
// invalidateBone never leaves a stale bone above a current one.
void CDeformableModelInstance::computeBoneMatrix(const int32_t bone) {
    const int32_t parent = modelPtr->skeleton->bones[bone].parent;
    if (parent >= 0 && boneDirty[parent] != 0) {
        computeBoneMatrix(parent);
    }
    // Taken after the recursive call has returned, so even a deep chain holds just one scratch
    // matrix at a time.
    auto* const local = static_cast<SXform*>(pushScratchMemory(sizeof(SXform)));
    boneTransformToMatrix(pose[bone], *local);
    if (parent >= 0) {
        composeTransforms(boneMatrices[bone], *local, boneMatrices[parent]);
    } else {
        boneMatrices[bone] = *local;
    }
    popScratchMemory(sizeof(SXform));
    boneDirty[bone] = 0;
}

// Recomputes every matrix in a single pass, relying on each parent having been finished before its
// children. It does nothing when all are current, so drawing, bounds and hit tests can each call
// it freely.
void CDeformableModelInstance::updateBoneMatrices() {
    if (matrixState > 0) {
        return;
    }
    const CSkeleton* const skeleton = getSkeletonPtr();
    for (int32_t i = 0; i < boneCount; ++i) {
        SXform local;
        boneTransformToMatrix(pose[i], local);
        const int32_t parent = skeleton->bones[i].parent;
        if (parent >= 0) {
            composeTransforms(boneMatrices[i], local, boneMatrices[parent]);
        } else {
            boneMatrices[i] = local;
        }
    }
    // Flags must be clear before the state turns positive, since the next invalidateBone returns
    // to state 0 and would treat leftover marks as stale bones.
    std::memset(boneDirty, 0, sizeof boneDirty);
    matrixState = 1;
}

// ---- Movement and tweens ----

CVector& CDeformableModelInstance::getMotionDisplacement(CVector& out, const int32_t motion, float fromFrame,
                                                         float toFrame) const {
    CSkeleton* const skeleton = getSkeletonPtr();
    const CSkeletalAnimation& m = *static_cast<CSkeletalAnimation*>(skeleton->motion(motion));
    const auto last = static_cast<float>(m.frameCount);
    if (fromFrame < 0.0f) {
        fromFrame = 0.0f;
    }
    if (toFrame > last) {
        toFrame = last;
    }
    CVector zero;
    zero.set(0.0f, 0.0f, 0.0f);
    const CVector a = sampleVectorTrack(m.rootTrack, fromFrame, zero);
    const CVector b = sampleVectorTrack(m.rootTrack, toFrame, zero);
    return out.set(b.x - a.x, b.y - a.y, b.z - a.z);
}

// Samples bone 0 of a motion without touching the shown pose, then adds the model's own root
// offset.
CVector& CDeformableModelInstance::getRootPosition(CVector& out, const int32_t motion, const float frame) const {
    SPoseBone root;
    CSkeleton* const skeleton = getSkeletonPtr();
    skeleton->getOneBonePoseFrame(root, motion, frame, 0);
    out = sumVectors(root.translation, getModelPtr()->boneOffsets[0]);
    return out;
}

// Adds to motionDelta instead of replacing it, so blended motions can each contribute.
// Displacements of 4 and 8 along x with weights 0.75 and 0.25 add 3 and 2, moving x by 5.
void CDeformableModelInstance::addMotionDelta(const int32_t motion, const float fromFrame, const float toFrame,
                                              const float weight) {
    CVector d;
    getMotionDisplacement(d, motion, fromFrame, toFrame);
    motionDelta.set(motionDelta.x + weight * d.x, motionDelta.y + weight * d.y, motionDelta.z + weight * d.z);
}

int32_t CDeformableModelInstance::findPatchToFrame(const int32_t fromMotion, const float fromFrame,
                                                   const int32_t toMotion) {
    (void)fromMotion;
    (void)fromFrame;
    motionList->motion(toMotion);
    return 0;
}

void CDeformableModelInstance::cancelTween() {
    frozenPoseValid = false;
    CMotionController::cancelTween();
}

void CDeformableModelInstance::beginTween(const SMotionTransition* const transition) {
    (void)transition;
    // Only tween types 3 to 6 start from a frozen picture of the pose. The others leave the flag
    // clear, so evaluateShownPose samples the previous motion instead.
    if (tweenType < 3 || tweenType > 6) {
        frozenPoseValid = false;
        return;
    }
    // Evaluated before frozenPose is overwritten, because a tween already running may still be
    // blending from it. The new tween then starts from the mix on show, without a jump.
    evaluateShownPose();
    std::memcpy(static_cast<void*>(frozenPose), pose, sizeof(SPoseBone) * static_cast<size_t>(boneCount));
    frozenPoseValid = true;
}

// ---- Parts ----

void CDeformableModelInstance::setPartStatus(const int32_t part, const int32_t status) {
    if (part < 0) {
        return;
    }
    // Negative parts are ignored above, but an index that is too high is fatal. Before a model is
    // bound, only the array limit can be checked.
    if (part >= kMaxDeformableParts || (modelPtr != nullptr && part >= modelPtr->partCount)) {
        FATAL_ERROR("CDeformableModel::setPartStatus - bogus part number %d for model %s", part, modelName);
    }
    const uint8_t wanted = status != 0 ? 1 : 0;
    // Hidden parts are left out of the bounds by way of partStatus, so a real change makes them
    // stale. Comparing as on or off means that passing 5 for a shown part changes nothing.
    if ((partStatus[part] != 0) != (wanted != 0)) {
        partStatus[part] = wanted;
        boundsDirty = true;
    }
}

// Out-of-range parts simply read as hidden, even those for which setPartStatus would stop the
// program.
bool CDeformableModelInstance::getPartStatus(const int32_t part) const {
    if (part < 0 || part >= kMaxDeformableParts || (modelPtr != nullptr && part >= modelPtr->partCount)) {
        return false;
    }
    return partStatus[part] != 0;
}

void CDeformableModelInstance::showAllParts() {
    std::memset(partStatus, 1, sizeof partStatus);
}

int32_t CDeformableModelInstance::getPartCount() const {
    return getModelPtr()->partCount;
}

// Splits a part off into a body of its own. The body is set up from this instance while the part
// is still marked shown, then the part is hidden, then the body is launched. If none could be
// spawned, the part is still hidden and the result is null.
CBodyPart* CDeformableModelInstance::dismemberPart(const int32_t part, const CVector& position,
                                                   const CVector& orientation, const CVector* const velocity,
                                                   CBraskActor* const owner) {
    CBodyPart* const bodyPart = spawnBodyPart(position, orientation, velocity, owner, 1);
    if (bodyPart != nullptr) {
        CBodyPart::dismemberFrom(bodyPart, this, part);
    }
    setPartStatus(part, 0);
    if (bodyPart != nullptr) {
        CBodyPart::launch(bodyPart);
    }
    return bodyPart;
}

// The same hand-over for a body the caller already has, without launching it. A null body just
// hides the part.
void CDeformableModelInstance::detachPart(CBodyPart* const bodyPart, const int32_t part) {
    if (bodyPart != nullptr) {
        CBodyPart::dismemberFrom(bodyPart, this, part);
    }
    setPartStatus(part, 0);
}

void CDeformableModelInstance::shatter(const CVector& position, const CVector& orientation) {
    (void)position;
    (void)orientation;
}

// ---- Bounds, drawing, skinned vertices and part tests ----

void CDeformableModelInstance::recomputeBounds() {
    // The bounds are built from the matrices, so those must be current first.
    updateBoneMatrices();
    getModelPtr()->computeBounds(bounds, boneMatrices, partStatus);
    boundsDirty = false;
}

// The box is worked out only when asked for after a change. The pointer refers to the member, so
// its contents change at the next recomputation.
CBoundingBox3D* CDeformableModelInstance::getBoundingBox() {
    if (boundsDirty) {
        recomputeBounds();
    }
    return &bounds;
}

void CDeformableModelInstance::render(int32_t lod) {
    CDeformableModel* const model = getModelPtr();
    // A negative lod asks for an automatic choice. Rendering to a texture takes the last level,
    // such as 2 out of 3, or 0 if the model reports none; a lod of zero or more is used as given.
    if (lod < 0) {
        if (gSet != nullptr && gSet->isRenderingToTexture() != 0) {
            lod = model->lodCount > 0 ? model->lodCount - 1 : 0;
        } else {
            // Models hold one level, so the size-based choice never has a second level to pick.
            lod = model->selectLOD();
        }
    }
    currentLod = lod;
    updateBoneMatrices();
    model->renderParts(lod, boneMatrices, partStatus);
}

SSkinnedVertex& CDeformableModelInstance::getSkinnedVertex(const SSkinVertex& vertex, SSkinnedVertex& out) {
    updateBoneMatrices();
    out.position.set(0.0f, 0.0f, 0.0f);
    out.normal.set(0.0f, 0.0f, 0.0f);
    CDeformableModel::skinVertex(vertex, boneMatrices, boneCount, out, nullptr);
    return out;
}

// The segment must be in the same space as the bone matrices, which include no placement in the
// world.
float CDeformableModelInstance::hitTestParts(const CVector& start, const CVector& delta) {
    updateBoneMatrices();
    return getModelPtr()->intersectSegment(start, delta, boneMatrices, partStatus);
}

float CDeformableModelInstance::getNearestPart(const CVector& point, CVector* const nearestOut) {
    updateBoneMatrices();
    const float d = getModelPtr()->findNearestPart(point, boneMatrices, partStatus, nearestOut);
    // Caps the distance, so a larger value such as 1e30 comes back as 1e15.
    return d >= 1e15f ? 1e15f : d;
}

// Treats each bone and its parent as the ends of a segment and finds the segment closest to the
// point. Roots have no segment, so a skeleton made only of roots gives 0.
int32_t CDeformableModelInstance::findNearestBone(const CVector& point) {
    const CSkeleton* const skeleton = getSkeletonPtr();
    int32_t nearest = 0;
    float best = 1e30f;
    for (int32_t i = 0; i < boneCount; ++i) {
        const int32_t parent = skeleton->bones[i].parent;
        if (parent < 0) {
            continue;
        }
        CVector a;
        CVector b;
        getBoneAbsolutePosition(a, i);
        getBoneAbsolutePosition(b, parent);
        const CVector ab = {b.x - a.x, b.y - a.y, b.z - a.z};
        const CVector ap = {point.x - a.x, point.y - a.y, point.z - a.z};
        const float length = std::sqrt(ab.x * ab.x + ab.y * ab.y + ab.z * ab.z);
        CVector foot = a;
        if (length > 0.0f) {
            // Distance along the segment from the bone towards its parent. With the bone at the
            // origin, its parent at x = 4 and the point at (1, 2, 0), along is 1, f is 0.25, the
            // foot is (1, 0, 0) and the distance is 2. Past either end the foot is that end.
            const float along = (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / length;
            if (along >= length) {
                foot = b;
            } else if (along > 0.0f) {
                const float f = along / length;
                foot.set(a.x + f * ab.x, a.y + f * ab.y, a.z + f * ab.z);
            }
        }
        const float dx = point.x - foot.x;
        const float dy = point.y - foot.y;
        const float dz = point.z - foot.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best) {
            best = d;
            // The parent is the answer because its rotation is what swings this segment. The
            // strict comparison keeps the earlier bone on a tie.
            nearest = parent;
        }
    }
    return nearest;
}
