// The heroine's procedural pose layers, her aim points, the thrown-weapon grips and the rail
// balance and alignment.
#include "core/characters/gun.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/props/chain.h"
#include "core/props/rail.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <algorithm>
#include <cmath>

namespace {

// Scalar part first. Layers use it as their target when they have nothing to add, so an old offset
// eases out instead of snapping away.
constexpr SQuat kIdentity = {1.0f, 0.0f, 0.0f, 0.0f};
// Rates are per second and get multiplied by the frame time: at 1/60 s this one gives a step of
// about 0.33, and kArmRate about 1.15.
constexpr float kPoseRate = 19.75f;
constexpr float kArmRate = kPoseRate * 3.5f;
// Moves a weight linearly, so a full fade from 0 to 1 takes about 0.1 s.
constexpr float kWooRate = 9.75f;
constexpr float kRailStep = 0.1391731f;

// Radians per axis: 50, 90 and 180 degrees either way.
const CVector kArmMin = {-0.8726646f, -1.5707964f, -3.1415927f};
const CVector kArmMax = {0.8726646f, 1.5707964f, 3.1415927f};
// About 6 degrees one way and 11 the other in x, and 39 either way in y. The equal z limits pin
// roll to zero.
const CVector kSpineMin = {-0.1047198f, -0.6806784f, 0.0f};
const CVector kSpineMax = {0.1919862f, 0.6806784f, 0.0f};

// The motion states in which the lean and aim layers leave the pose alone.
bool isNoPoseState(const int32_t s) {
    // Both ends of a range are inclusive. State -1, which updatePose uses when there is no current
    // motion, matches none of them, so the layers still run then.
    static constexpr int32_t kRanges[][2] = {{0, 8},     {10, 41},   {44, 44},   {46, 51},  {53, 53},
                                             {59, 62},   {66, 73},   {75, 79},   {84, 89},  {106, 108},
                                             {110, 110}, {120, 120}};
    for (const auto& r : kRanges) {
        if (s >= r[0] && s <= r[1]) {
            return true;
        }
    }
    return false;
}

// q moves toward t at rate r; a quaternion that lost its length becomes the identity.
void approach(SQuat& q, const SQuat& t, const float dt, const float rate) {
    CMainCharacter::approachQuat(q, t, dt * rate);
}

float clamp01(const float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Adds up how much of the layer is currently in the listed states. A layer without a set counts as
// 0, which keeps that arm below the aim threshold.
float gunLayerSum(const SLayerActionControl& control, const int32_t* states, const int32_t count) {
    if (control.set == nullptr) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        sum += layerStateWeight(control, states[i]);
    }
    return sum;
}

float twoHandWeight(const SLayerActionControl& right) {
    static constexpr int32_t kStates[] = {14, 15, 16, 17, 18, 19};
    return gunLayerSum(right, kStates, 6);
}

float armAimWeight(const SLayerActionControl& arm) {
    // 16 and 19 are also in the two-hand list, so one right-arm state can feed both weights.
    // twoHandedAim depends on that, as it needs twoHand above zero and rightAim at 0.98 or more.
    static constexpr int32_t kStates[] = {2, 3, 4, 16, 19};
    return gunLayerSum(arm, kStates, 5);
}

// -1 when the model has no such motion.
int32_t findMotionIndex(CDeformableModelInstance& model, const char* const name) {
    CMotionList* const list = model.getMotionList();
    // The 0 makes a missing motion an ordinary result for the caller to test, unlike the 1 passed
    // in blendRailPose.
    return list != nullptr ? list->findMotion(name, 0) : -1;
}

bool finiteDt(const float dt) {
    // Rejects NaN, infinity, zero and negative times alike.
    return std::isfinite(dt) && dt > 0.0f;
}

}  // namespace

// Works in place by way of Euler angles and also returns q. Each minimum must not exceed its
// maximum. With the arm limits, a y angle of 2.0 comes back as 1.5708 while x and z keep their
// values if they are in range.
SQuat& CMainCharacter::clampQuatAngles(SQuat& q, const CVector& minimum, const CVector& maximum) {
    CVector angles;
    quatToAngles(angles, q);
    angles.x = std::clamp(angles.x, minimum.x, maximum.x);
    angles.y = std::clamp(angles.y, minimum.y, maximum.y);
    angles.z = std::clamp(angles.z, minimum.z, maximum.z);
    q = quatFromAngles(angles);
    return q;
}

namespace {

// The pose-layer work of one frame on one heroine.
struct SPoseStep {
    // The step object lasts one frame. Whatever must ease across frames, such as spineLean or
    // upperArmAim, therefore lives on the hero and is changed through this reference.
    CMainCharacter& hero;
    CDeformableModelInstance& model;
    float dt;
    int32_t state;
    // The three weights are read once, before any layer runs, so the layers of a frame agree on
    // which arms are aiming.
    float twoHand;
    float rightAim;
    float leftAim;

    bool validBone(const int32_t bone) const { return bone >= 0 && bone < model.boneCount; }

    // Folds a missing entry and one beyond this model's bones into -1. The index itself is not
    // checked and must be a valid bodyBones entry.
    int32_t bodyBone(const int32_t index) const {
        const int32_t bone = hero.bodyBones[index];
        return validBone(bone) ? bone : -1;
    }

    // The bone's model-space rotation followed by q.
    void applyToBone(const int32_t index, const SQuat& q) {
        const int32_t bone = bodyBone(index);
        // A model without this bone just goes without the layer.
        if (bone < 0) {
            return;
        }
        // Reads the rotation as earlier layers left it, so layers on the same bone accumulate and
        // their order matters.
        model.setBoneAbsoluteRotation(bone, quatMultiply(model.getBoneAbsoluteRotation(bone), q));
    }

    // Answers null for a bad hand index or a missing hand table, so callers need just one test.
    CBraskActor* carriedIn(const int32_t hand) const {
        if (hand < 0 || hand >= hero.numCarryHands || hero.carryHands == nullptr) {
            return nullptr;
        }
        return hero.carryHands[hand].carried;
    }

    bool holdsThrownGun(const EAttachPoint point) const {
        const CGun* const gun = castActor<CGun>(carriedIn(hero.attachHand(point)));
        // The same carryKind test selects the special grip in gunGrip and getHandMatrix.
        return gun != nullptr && gun->carryKind == 2;
    }

    bool harpoonReeledIn() const {
        // No chain counts as reeled in. While a chain is paid out, the three aim layers stop
        // seeking a target and ease back.
        return hero.harpoonChain == nullptr || hero.harpoonChain->chainLength <= 0.0f;
    }

    bool cinematicRuns() const { return gGame != nullptr && gGame->letterboxMode != 0; }

    bool posesOn() const { return hero.posesEnabled != 0; }

    // The one-arm aims call this right before aimWeaponHand, because the leans may already have
    // turned the spine since the carried actor was last updated.
    void bringToHand(const SWeaponHand& hand) {
        if (carriedIn(hand.carryHand) != nullptr) {
            hero.updateCarriedActor(hand.carryHand, dt);
        }
    }

    void applyLeans() {
        // spineLean[0] holds the yaw and spineLean[1] the pitch. Both spine bones receive the same
        // product.
        applyToBone(kBoneSpine1, quatMultiply(hero.spineLean[0], hero.spineLean[1]));
        applyToBone(kBoneSpine2, quatMultiply(hero.spineLean[0], hero.spineLean[1]));
    }

    // The layers, in the order the pose step applies them.
    void turningLean(float turn);
    void grenadeLean(float strafe, float turn);
    void railWobble();

    void bodyTurn() {
        // Bone 0 is turned directly, without a bodyBones lookup and regardless of posesEnabled.
        model.setBoneAbsoluteRotation(0, quatMultiply(model.getBoneAbsoluteRotation(0), hero.bodyTurn));
    }

    bool upperArmAim();
    bool forearmArmAims(SWeaponHand& hand, float wooWeight, float aimWeight) const;
    bool forearmAim();
    bool twoHandedAim();
};

void SPoseStep::turningLean(const float turn) {
    if (!posesOn()) {
        return;
    }
    SQuat yawTarget = kIdentity;
    // Pitch is never wanted here, but spineLean[1] may still hold some from grenadeLean, and this
    // target eases it out.
    const SQuat pitchTarget = kIdentity;
    if (!isNoPoseState(state)) {
        // Full turn input leans about 13.5 degrees. Input beyond the -1 to 1 range adds nothing.
        float lean = std::clamp(turn, -1.0f, 1.0f) * 0.23561946f;
        const CGun* const gun = castActor<CGun>(carriedIn(hero.rightWeaponHand.carryHand));
        const bool rocket = gun != nullptr && (gun->gunType == 32 || gun->gunType == 11);
        // With gun types 32 and 11 the lean follows the turn input alone.
        if (!rocket) {
            CVector angles;
            quatToAngles(angles, hero.bodyTurn);
            const float bodyLean = angles.y * -0.1f;
            // The stronger lean wins and they are not summed. Turn 0.5 gives 0.118, a body turn of
            // 1.5 gives -0.15, so -0.15 is used.
            if (std::fabs(bodyLean) > std::fabs(lean)) {
                lean = bodyLean;
            }
        }
        yawTarget = quatRotationY(lean);
    }
    // twoHandedAim turns the same spine bones, so the yaw lean gives way to it gradually.
    if (twoHand > 0.0f) {
        yawTarget = kIdentity;
    }
    approach(hero.spineLean[0], yawTarget, dt, kPoseRate);
    approach(hero.spineLean[1], pitchTarget, dt, kPoseRate * 0.5f);
    applyLeans();
}

void SPoseStep::grenadeLean(const float strafe, const float turn) {
    if (!posesOn()) {
        return;
    }
    // States 88 and 89 also arrive here. They set no target, so the lean reached in the wind-up is
    // held as it was.
    if (state == 86 || state == 87) {
        // The larger input decides, sign included: strafe -0.8 against turn 0.3 gives about
        // -0.175, or 10 degrees.
        const float lean = (std::fabs(strafe) > std::fabs(turn) ? strafe : turn) * 0.21816616f;
        approach(hero.spineLean[0], quatRotationY(lean), dt, kPoseRate * 0.5f);
        // The pitch is neutral at a viewPitch of -0.5, and a viewPitch of 0.1 gives 0.27.
        approach(hero.spineLean[1], quatRotationX((hero.viewPitch + 0.5f) * 0.45f), dt, kPoseRate);
    }
    applyLeans();
}

void SPoseStep::railWobble() {
    const char* const name =
        hero.railState == 2 ? "rail_fall_e" : (hero.railState == 3 ? "rail_fall_w" : nullptr);
    CSkeleton* const skeleton = model.getSkeletonPtr();
    // railState values other than 2 and 3 have no wobble motion and leave the pose untouched.
    if (name == nullptr || skeleton == nullptr) {
        return;
    }
    const int32_t index = findMotionIndex(model, name);
    if (index < 0) {
        return;
    }
    const SMotion* const m = skeleton->motion(index);
    float frame = 0.0f;
    // A frame count of zero would make fmod return NaN, and a non-finite timer would do the same,
    // so both fall back to frame 0.
    if (m->frameCount > 0 && std::isfinite(hero.railBalanceTimer)) {
        // The wobble loops: 2.5 s at 30 frames per second in a 60-frame motion is 75, which wraps
        // to frame 15.
        frame = std::fmod(hero.railBalanceTimer * m->frameRate, static_cast<float>(m->frameCount));
        // Written as a negated test so that NaN is caught along with negative frames.
        if (!(frame >= 0.0f)) {
            frame = 0.0f;
        }
    }
    SPoseBone pose[kMaxSkeletonBones];
    skeleton->getPoseFrame(pose, index, frame);
    const int32_t spine1 = bodyBone(kBoneSpine1);
    if (spine1 >= 0) {
        // Fades in over the first 0.2 s of the balance timer, so 0.1 s gives half weight.
        model.blendPose(pose, clamp01(hero.railBalanceTimer * 5.0f), spine1);
    }
}

bool SPoseStep::upperArmAim() {
    // Right first, then left, matching upperArmAim. An arm that does not aim keeps the identity as
    // its target.
    SQuat targets[2] = {kIdentity, kIdentity};
    bool aims = false;
    // twoHand must be exactly zero here and above zero in twoHandedAim, so the two never aim in
    // the same frame. A thrown gun in either hand holds back both arms.
    if (!isNoPoseState(state) && twoHand == 0.0f && !holdsThrownGun(kAttachRightHand) &&
        !holdsThrownGun(kAttachLeftHand)) {
        SWeaponHand* const hands[2] = {&hero.rightWeaponHand, &hero.leftWeaponHand};
        const float weights[2] = {rightAim, leftAim};
        const int32_t bones[2] = {kBoneRightUpperArm, kBoneLeftUpperArm};
        for (int32_t i = 0; i < 2; ++i) {
            // The weight must be practically full, so aiming waits until the arm's layer has
            // blended in. Mode 2 is left to forearmAim.
            if (harpoonReeledIn() && !cinematicRuns() && weights[i] >= 0.98f && hands[i]->aimMode != 2 &&
                hands[i]->aimMode != 3) {
                aims = true;
                bringToHand(*hands[i]);
                hero.aimWeaponHand(targets[i], hero.bodyBones[bones[i]], *hands[i]);
            }
        }
    }
    // Runs even when nothing aims, which is what brings the arms back to rest. The limits apply to
    // the eased result, so the stored rotation itself stays inside them.
    for (int32_t i = 0; i < 2; ++i) {
        approach(hero.upperArmAim[i], targets[i], dt, kArmRate);
        CMainCharacter::clampQuatAngles(hero.upperArmAim[i], kArmMin, kArmMax);
    }
    applyToBone(kBoneRightUpperArm, hero.upperArmAim[0]);
    applyToBone(kBoneLeftUpperArm, hero.upperArmAim[1]);
    return aims;
}

// Stricter than upperArmAim in needing a weapon and a target, but looser with thrown guns, which
// block it only when both hands hold one.
bool SPoseStep::forearmArmAims(SWeaponHand& hand, const float wooWeight, const float aimWeight) const {
    return !isNoPoseState(state) && twoHand == 0.0f &&
           !(holdsThrownGun(kAttachRightHand) && holdsThrownGun(kAttachLeftHand)) && wooWeight > 0.0f &&
           isActorOfType(carriedIn(hand.carryHand), CWeapon::actorType.hash) && hand.target != nullptr &&
           harpoonReeledIn() && !cinematicRuns() && aimWeight >= 0.98f;
}

bool SPoseStep::forearmAim() {
    // Left, right.
    SWeaponHand* const hands[2] = {&hero.leftWeaponHand, &hero.rightWeaponHand};
    for (int32_t i = 0; i < 2; ++i) {
        // At 1/60 s a weight moves by 0.1625, so a fade takes seven frames. Entering a no-pose
        // state fades it out as well.
        const float step = (!isNoPoseState(state) && hands[i]->aimMode == 2) ? dt * kWooRate : -dt * kWooRate;
        hero.wooPoseWeight[i] = clamp01(hero.wooPoseWeight[i] + step);
    }
    if (hero.wooPoseWeight[0] > 0.0f || hero.wooPoseWeight[1] > 0.0f) {
        const int32_t woo = findMotionIndex(model, "wooPose");
        // Without the motion the blend is skipped, but the weights still count and the forearms
        // can still aim.
        if (woo >= 0) {
            if (hero.wooPoseWeight[1] > 0.0f && bodyBone(kBoneRightUpperArm) >= 0) {
                model.blendMotionFrame(woo, 0.0f, hero.wooPoseWeight[1], bodyBone(kBoneRightUpperArm));
            }
            if (hero.wooPoseWeight[0] > 0.0f && bodyBone(kBoneLeftUpperArm) >= 0) {
                model.blendMotionFrame(woo, 0.0f, hero.wooPoseWeight[0], bodyBone(kBoneLeftUpperArm));
            }
        }
    }
    // The order is the reverse of hands and wooPoseWeight: the left arm uses wooPoseWeight[0] but
    // targets[1].
    SQuat targets[2] = {kIdentity, kIdentity};  // right, left
    bool aims = false;
    if (forearmArmAims(hero.leftWeaponHand, hero.wooPoseWeight[0], leftAim)) {
        aims = true;
        // Takes the pitch lean back out of the left upper arm before its forearm is aimed.
        applyToBone(kBoneLeftUpperArm, quatInvert(hero.spineLean[1]));
        bringToHand(hero.leftWeaponHand);
        hero.aimWeaponHand(targets[1], hero.bodyBones[kBoneLeftForeArm], hero.leftWeaponHand);
    }
    if (forearmArmAims(hero.rightWeaponHand, hero.wooPoseWeight[1], rightAim)) {
        aims = true;
        bringToHand(hero.rightWeaponHand);
        hero.aimWeaponHand(targets[0], hero.bodyBones[kBoneRightForeArm], hero.rightWeaponHand);
    }
    // Easing with an identity target lets a forearm that has stopped aiming return over several
    // frames.
    for (int32_t i = 0; i < 2; ++i) {
        approach(hero.forearmAim[i], targets[i], dt, kArmRate);
        CMainCharacter::clampQuatAngles(hero.forearmAim[i], kArmMin, kArmMax);
    }
    applyToBone(kBoneRightForeArm, hero.forearmAim[0]);
    applyToBone(kBoneLeftForeArm, hero.forearmAim[1]);
    return aims;
}

bool SPoseStep::twoHandedAim() {
    const bool aims = !isNoPoseState(state) && twoHand > 0.0f && harpoonReeledIn() && !cinematicRuns() &&
                      rightAim >= 0.98f;
    // In a no-pose state the blend is frozen, not faded. Otherwise it crosses its full range in
    // about 0.05 s.
    if (!isNoPoseState(state)) {
        hero.twoHandAimBlend = clamp01(hero.twoHandAimBlend + (aims ? dt : -dt) * kPoseRate);
    }
    // Moves onto the target two and a half times as fast as it relaxes.
    const float rate = aims ? kPoseRate * 2.5f : kPoseRate;
    static constexpr float kShares[2] = {0.4f, 0.5f};
    static constexpr int32_t kSpines[2] = {kBoneSpine1, kBoneSpine2};
    // spine1 is turned before the aim for spine2 is computed, so swapping the two would change the
    // result.
    for (int32_t i = 0; i < 2; ++i) {
        SQuat target = kIdentity;
        if (aims) {
            hero.aimWeaponHand(target, hero.bodyBones[kSpines[i]], hero.rightWeaponHand);
        }
        // Slerping from the identity scales the turn, so each spine bone takes a share. An aim 1.5
        // rad off in yaw gives 0.6 for spine1, within the limits, and 0.75 for spine2, which the
        // clamp cuts to about 0.68.
        target = quatSlerp(kIdentity, target, kShares[i]);
        CMainCharacter::clampQuatAngles(target, kSpineMin, kSpineMax);
        approach(hero.twoHandAim[i], target, dt, rate);
        applyToBone(kSpines[i], hero.twoHandAim[i]);
    }
    // One rotation, aimed from the right upper arm, is applied to both arms so that they turn
    // together on the shared gun.
    SQuat arms = kIdentity;
    if (aims) {
        hero.aimWeaponHand(arms, hero.bodyBones[kBoneRightUpperArm], hero.rightWeaponHand);
    }
    approach(hero.twoHandAim[2], arms, dt, rate);
    applyToBone(kBoneRightUpperArm, hero.twoHandAim[2]);
    applyToBone(kBoneLeftUpperArm, hero.twoHandAim[2]);
    return aims;
}

}  // namespace

// Builds the frame's pose from the bottom up: the motion's own pose, locomotion, gun poses, leans,
// rail wobble, body turn, aims, then feed alignment and the remaining layers. Later steps read
// bones that earlier ones have set, so the order is part of the result.
void CMainCharacter::updatePose(float dt) {
    if (!hasModel() || motion.getModelPtr() == nullptr) {
        return;
    }
    // A frame time that is not a finite positive number moves nothing.
    if (!finiteDt(dt)) {
        dt = 0.0f;
    }
    motion.updatePose();
    const SMotion* const current = motion.getCurrentMotion();
    // -1 stands for no current motion.
    const int32_t state = current != nullptr ? current->state : -1;
    SPoseStep step{*this,
                   motion,
                   dt,
                   state,
                   twoHandWeight(rightArmLayer),
                   armAimWeight(rightArmLayer),
                   armAimWeight(leftArmLayer)};
    // When this block or the one inside it is skipped, armsAiming and the eased offsets keep their
    // values from the last frame that ran them.
    if (state != 75) {
        blendLocomotion();
        if (deathState() == 0) {
            applyArmGunPoses();
            if (state >= 86 && state <= 89) {
                step.grenadeLean(controls.strafe, controls.turn);
            } else {
                step.turningLean(controls.turn);
            }
            step.railWobble();
            step.bodyTurn();
            // Each result goes into its own variable before they are combined. Chaining the calls
            // with || would skip later layers once one aims, and their offsets would neither ease
            // nor be applied.
            const bool upper = step.upperArmAim();
            const bool fore = step.forearmAim();
            const bool both = step.twoHandedAim();
            armsAiming = (upper || fore || both) ? 1 : 0;
        }
    }
    applyFeedAlignment();
    if (gGame != nullptr && gGame->bodyScaleCheat != 0) {
        // Heroes without these bones are left alone.
        const CVector scale = {1.5f, 1.25f, 1.0f};
        for (const int32_t index : {kBoneLeftBreast, kBoneRightBreast}) {
            const int32_t bone = step.bodyBone(index);
            if (bone >= 0) {
                motion.setBoneScale(bone, scale);
            }
        }
    }
    applyPoseLayers(dt);
    // Comes last so the aim points match the finished pose.
    refreshTargetPoints();
}

void CMainCharacter::refreshTargetPoints() {
    // Reset before the model check, so a heroine without a model offers no points instead of old
    // ones.
    targetPointCount = 0;
    if (!hasModel() || motion.getModelPtr() == nullptr) {
        return;
    }
    // Pairs a model part with the bone that stands for it. targetPoints needs room for as many
    // points as there are rows, so adding a row can require a larger kMaxTargetPoints.
    const struct {
        int32_t part;
        int32_t bone;
    } kPoints[] = {
        {rightShinPart, kBoneRightCalf},      {leftShinPart, kBoneLeftCalf},      {rightThighPart, kBoneRightThigh},
        {leftThighPart, kBoneLeftThigh},      {rightForearmPart, kBoneRightForeArm}, {leftForearmPart, kBoneLeftForeArm},
        {leftArmPart, kBoneLeftUpperArm},     {rightArmPart, kBoneRightUpperArm}, {waistPart, kBoneSpine},
        {torsoPart, kBoneSpine1},             {headModelPart, kBodyHead},
    };
    for (const auto& p : kPoints) {
        const int32_t bone = bodyBones[p.bone];
        // A part that is absent or switched off gives no point. The rest are packed together, so a
        // point's index does not tell which part it belongs to.
        if (p.part < 0 || bone < 0 || bone >= motion.boneCount || !motion.getPartStatus(p.part)) {
            continue;
        }
        motion.getBoneAbsolutePosition(targetPoints[targetPointCount++], bone);
    }
}

// The caller's array must hold up to kMaxTargetPoints entries. The points date from the last
// refresh, and entries past the returned count are not written.
int32_t CMainCharacter::getTargetPoints(CVector* const points) {
    const int32_t count = std::clamp(targetPointCount, 0, kMaxTargetPoints);
    std::copy(targetPoints, targetPoints + count, points);
    return count;
}

SXform CMainCharacter::gunGrip(const int32_t hand, CBraskActor* const gun) {
    SXform grip;
    // An invalid hand gets a default-constructed transform.
    if (hand < 0 || hand >= numCarryHands || carryHands == nullptr) {
        return grip;
    }
    const bool right = hand == attachHand(kAttachRightHand);
    const bool left = hand == attachHand(kAttachLeftHand);
    const CGun* const thrown = castActor<CGun>(gun);
    if ((right || left) && thrown != nullptr && thrown->carryKind == 2) {
        // One grip serves both hands by mirroring: the x offset is -0.16942 on the right and
        // +0.16942 on the left, and the y and z angles change sign too, while the other values are
        // shared.
        const float side = right ? 1.0f : -1.0f;
        const CVector position = {-0.16942f * side, -0.097503f, -0.057361f};
        const CVector angles = {-0.055594f, -0.049017f * side, 0.014608f * side};
        return transformFromAngles(grip, position, angles);
    }
    const SCarryHand& slot = carryHands[hand];
    return transformFromAngles(grip, slot.position, slot.orientation);
}

SXform* CMainCharacter::getHandMatrix(SXform* const out, const int32_t hand) {
    // The sign test keeps a negative hand from matching an attach point that itself resolves to a
    // negative hand.
    const bool right = hand >= 0 && hand == attachHand(kAttachRightHand);
    const bool left = hand >= 0 && hand == attachHand(kAttachLeftHand);
    if ((right || left) && hand < numCarryHands && carryHands != nullptr) {
        CGun* const gun = castActor<CGun>(carryHands[hand].carried);
        const int32_t boneIndex = carryHands[hand].bone;
        // Only a thrown-type gun on a valid bone is placed here, by its grip combined with the
        // hand bone's matrix. Everything else takes the CHero result.
        if (gun != nullptr && gun->carryKind == 2 && motion.getModelPtr() != nullptr && boneIndex >= 0 &&
            boneIndex < motion.boneCount) {
            *out = concatTransforms(gunGrip(hand, gun), *motion.getBoneMatrix(boneIndex));
            return out;
        }
    }
    return CHero::getHandMatrix(out, hand);
}

void CMainCharacter::blendRailPose(const float dt, const float value, const char* const motionName) {
    CMotionList* const list = motion.getMotionList();
    if (list == nullptr) {
        return;
    }
    // A missing motion is fatal.
    const int32_t index = list->findMotion(motionName, 1);
    const SMotion* const m = list->motion(index);
    // The middle of the motion stands for a balanced pose, and the frame below is measured from
    // it.
    const float half = static_cast<float>(m->frameCount) * 0.5f;
    // Within one step of the value neither branch runs and the old direction is kept, so the pose
    // overshoots and turns back. For value 0 it sways between roughly -0.139 and 0.139 instead of
    // standing still.
    if (railPoseValue > value + kRailStep) {
        railPoseRate = -kRailStep;
    } else if (railPoseValue < value - kRailStep) {
        railPoseRate = kRailStep;
    }
    // More than two steps away it catches up at the motion's frame rate. Closer in it drifts at
    // about 0.42 per second.
    const bool far = railPoseValue > value + 2.0f * kRailStep || railPoseValue < value - 2.0f * kRailStep;
    const float speed = far ? m->frameRate : 3.0f;
    if (finiteDt(dt)) {
        railPoseValue += railPoseRate * speed * dt;
    }
    SMotionTransition transition{};
    transition.command = 6;
    transition.targetMotion = index;
    // With 61 frames, half is 30.5: a pose value of 0 gives frame 29.5 and 0.866025 gives frame
    // 60, the last one.
    transition.targetFrame = half - 1.0f + (half / 0.866025f) * railPoseValue;
    transition.duration = 0.18f;
    transition.adoptState = 1;
    transition.state = m->state;
    motion.startTransition(&transition);
}

void CMainCharacter::alignToRail(const bool grounded, bool& jumping, CVector& step) {
    // Cleared first, so the early return without a rail leaves it at 0, with step and jumping
    // unchanged.
    railLandable = 0;
    CVector point;
    CVector direction;
    float friction = 0.0f;
    if (!findClosestRail(position, 3.5f, point, direction, friction)) {
        return;
    }
    // Into her frame.
    CVector p;
    // The transpose undoes her rotation, so p is the rail point as seen from her, with z along her
    // forward axis. step is compared with it and must be in the same frame.
    rotation.transformTransposed(p, point - position);
    CVector d;
    rotation.transformTransposed(d, direction);
    // The rail must be close on each axis: p = (0.5, -1.5, 0.2) qualifies, while a y of exactly -2
    // does not.
    if ((groundType == 1 || groundType == 18) && p.y > -2.0f && p.y < 1.0f && std::fabs(p.x) < 1.0f &&
        std::fabs(p.z) < 1.0f) {
        railLandable = 1;
    }
    // In button state 1 the pull toward the rail below is switched off, for the caller too, since
    // jumping is a reference.
    if (controls.buttons[kButtonJump].state == 1) {
        jumping = false;
    }
    float push = 0.0f;
    if (grounded) {
        // Walking must outweigh sidestepping and turning together: 0.9 forward, 0.2 strafe and 0.1
        // turn give 0.6, while 0.5, 0.4 and 0.2 give nothing.
        push = std::fabs(controls.forward) - std::fabs(controls.strafe) - std::fabs(controls.turn);
        if (push < 0.001f) {
            push = 0.0f;
        }
    }
    if (push == 0.0f && !jumping) {
        return;
    }
    // A rail can be followed either way, so its direction is flipped to point ahead of her. The
    // yaw correction then never turns her around.
    if (d.z < 0.0f) {
        d = {-d.x, -d.y, -d.z};
    }
    if (jumping) {
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Aims above the rail point by a fifth of its distance. For p = (0, -2, 1) the y becomes
        // about -1.55, while a nearly level rail ends up above zero and fails the next test.
        CVector aim = {p.x, p.y + length * 0.2f, p.z};
        // Pulls her only toward a rail below that she is already moving toward.
        if (aim.y < 0.0f && aim.x * step.x + aim.y * step.y + aim.z * step.z > 0.0f) {
            const float stepLength = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
            const float aimLength = std::sqrt(aim.x * aim.x + aim.y * aim.y + aim.z * aim.z);
            // The pull redirects the step without lengthening it. A target nearer than one step is
            // used whole, which also avoids overshooting it.
            if (aimLength > stepLength && aimLength > 0.0f) {
                const float s = stepLength / aimLength;
                aim = {aim.x * s, aim.y * s, aim.z * s};
            }
            step = aim;
        }
    }
    // The rail must run roughly along her facing, and its closest point must not lie more than
    // half a unit back along it.
    if (push > 0.0f && std::fabs(d.z) > 0.5f && p.x * d.x + p.y * d.y + p.z * d.z > -0.5f) {
        // Drops the part of the offset that would drag her against the way she is walking.
        if ((p.z < 0.0f && controls.forward > 0.0f) || (p.z > 0.0f && controls.forward < 0.0f)) {
            p.z = 0.0f;
        }
        CVector angles;
        directionToAngles(angles, d);
        // The turn toward the rail grows with push but is limited by turnRate.
        yawDelta = clampAngle(angles.y * push, turnRate);
        const float e = step.x * d.x + step.y * d.y + step.z * d.z;
        // The spot on the rail line one step further along. With p = (0.3, 0, 0), d = (0, 0, 1)
        // and a step of 0.4 in z, n is (0.3, 0, 0.4), normalized to (0.6, 0, 0.8), and the new
        // step is (0.24, 0, 0.32).
        CVector n = {p.x + d.x * e, p.y + d.y * e, p.z + d.z * e};
        const float nLength = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // Guards the division when she is already exactly on that spot.
        if (nLength > 0.0f) {
            n = {n.x / nLength, n.y / nLength, n.z / nLength};
            // Taken before x and z are overwritten, since both need the old horizontal length.
            const float h = std::sqrt(step.x * step.x + step.z * step.z);
            step.x = h * n.x;
            step.z = h * n.z;
            // Added, not assigned, so the vertical motion already in the step is kept.
            step.y += h * n.y;
        }
    }
}
