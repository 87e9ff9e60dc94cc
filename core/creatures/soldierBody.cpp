/*
 * Answers questions about a soldier's body: which part numbers are worn gear, how the pose turns
 * to the run direction, where the jet nozzles are and how he breathes. The part tests compare a
 * number with soldierParts through fixed slot lists. The run blend and the nozzle point both work
 * on motion, so a nozzle point follows whatever pose motion holds when it is asked for.
 */
#include "core/creatures/soldier.h"

#include "core/anim/motionController.h"
#include "core/anim/skeleton.h"
#include "core/game/sound.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <vector>

namespace {

using S = CSoldier;

constexpr int32_t kGearSlots[] = {
    S::kPartKnifeSheathed, S::kPartKnifeDrawn, S::kPartKnifeHilt, S::kPartBinoculars1, S::kPartBinoculars2,
    S::kPartBullets,       S::kPartCanteen,    S::kPartGasmask,   S::kPartEyewear,     S::kPartGrenade1,
    S::kPartGrenade2,      S::kPartGrenade3,   S::kPartGrenadePouch, S::kPartHolster,  S::kPartPhone1,
    S::kPartPhone2,        S::kPartPhone3,     S::kPartCigarette, S::kPartGoatee,      S::kPartMoustache,
    S::kPartBeltPouch,     S::kPartSmallPouch, S::kPartPouch};

// Unlike kGearSlots, this leaves out the second binoculars, canteen, gas mask, first phone and
// cigarette, so those parts fail isStrapOnPart unless a listed slot holds the same number.
constexpr int32_t kStrapOnSlots[] = {
    S::kPartKnifeSheathed, S::kPartKnifeDrawn, S::kPartKnifeHilt, S::kPartBinoculars1, S::kPartBullets,
    S::kPartEyewear,       S::kPartGrenade1,   S::kPartGrenade2,  S::kPartGrenade3,    S::kPartGrenadePouch,
    S::kPartHolster,       S::kPartPhone2,     S::kPartPhone3,    S::kPartGoatee,      S::kPartMoustache,
    S::kPartBeltPouch,     S::kPartSmallPouch, S::kPartPouch};

const char* const kMaskedModels[] = {"ggg_hazmat.dfm", "ggg_elite.dfm", "ggg_jetpack.dfm"};
// Breathing levels 1 to 3.
const char* const kBreathingSounds[] = {"soldier-gas-mask1.wav", "soldier-gas-mask2.wav", "soldier-gas-mask3.wav"};

// Nozzle offsets from "Bip01 Spine2".
constexpr CVector kNozzles[2] = {{-0.208381f, -1.50084f, -0.748355f}, {0.215478f, -1.50084f, -0.748355f}};

constexpr float kLeastRunShare = 0.001f;
constexpr float kLeastStick = 0.00001f;

// A copy of the pose during the run blend, shared by all soldiers; it grows with the bone count.
std::vector<SPoseBone> gScratchPose;

template <size_t N>
bool inSlots(const CSoldier& s, const int32_t (&slots)[N], const int32_t part) {
    return std::any_of(std::begin(slots), std::end(slots), [&](const int32_t slot) { return s.soldierParts[slot] == part; });
}

}  // namespace

bool CSoldier::isGearPart(const int32_t part) const {
    return inSlots(*this, kGearSlots, part);
}

bool CSoldier::isStrapOnPart(const int32_t part) const {
    return part == -1 || inSlots(*this, kStrapOnSlots, part);
}

void CSoldier::blendRunDirection(const SMotionTweenInfo& tween, const int32_t state, const int32_t motionW,
                                 const int32_t motionS, const int32_t motionE) {
    // A centred stick keeps the last direction, so the blend holds its heading while the run fades
    // out.
    if (controls.forward != 0.0f || controls.strafe != 0.0f) {
        lastRunStick[0] = controls.forward;
        lastRunStick[1] = controls.strafe;
    }
    // The controller reports -1 while no tween runs: the current motion has it all.
    const float tweened = tween.tweenWeight > 0.0f ? tween.tweenWeight : 0.0f;
    float share = 0.0f;
    float frame = 0.0f;
    if (tween.curState == state) {
        share = 1.0f - tweened;
        if (share > 0.0f) {
            frame = tween.curFrameNumber;
        }
    }
    // When both motions are this state the shares add up to 1: a tween weight of 0.25 gives 0.75 +
    // 0.25, and the frame stays with the current motion until the weight passes 0.5.
    if (tween.prevState == state) {
        share += tweened;
        if (tweened > 1.0f - tweened) {
            frame = tween.prevFrameNumber;
        }
    }
    const float length = std::sqrt(lastRunStick[0] * lastRunStick[0] + lastRunStick[1] * lastRunStick[1]);
    // The negated tests also turn away NaN, and the length check guards the divisions below.
    if (!(share >= kLeastRunShare) || !(length >= kLeastStick)) {
        return;
    }
    const float forward = lastRunStick[0] / length;
    const float side = lastRunStick[1] / length;

    const size_t bones = static_cast<size_t>(std::max(motion.boneCount, 0));
    if (gScratchPose.size() < bones) {
        gScratchPose.resize(bones);
    }
    // The pose must be saved before the motions below change it. With -0.6 forward and 0.8 side,
    // motionS is applied, motionE is blended in at 0.8, and at a share of 0.75 the saved pose
    // comes back at 0.25.
    motion.savePose(gScratchPose.data());
    if (forward < 0.0f) {
        motion.applyMotionFrame(motionS, frame, -1);
    }
    if (side < 0.0f) {
        motion.blendMotionFrame(motionW, frame, -side, -1);
    } else if (side > 0.0f) {
        motion.blendMotionFrame(motionE, frame, side, -1);
    }
    motion.blendPose(gScratchPose.data(), 1.0f - share, -1);
}

// Skinning a single vertex tied wholly to one bone carries the nozzle offset along with the pose;
// any number but 0 picks the second nozzle.
CVector& CSoldier::getJetNozzlePoint(CVector& out, const int32_t nozzle) {
    SSkinVertex vertex = {};
    vertex.count = 1;
    vertex.influences[0].bone = soldierBones[kBoneSpine2];
    vertex.influences[0].weight = 1.0f;
    vertex.influences[0].position = kNozzles[nozzle == 0 ? 0 : 1];
    SSkinnedVertex skinned;
    motion.getSkinnedVertex(vertex, skinned);
    return localToWorld(out, skinned.position);
}

void CSoldier::setBreathingLevel(const int32_t level) {
    const bool masked = std::any_of(std::begin(kMaskedModels), std::end(kMaskedModels),
                                    [&](const char* const model) { return strcasecmp(motion.modelName, model) == 0; });
    // Asking for the current level changes nothing, so chooseGoal can repeat its request on each
    // call without restarting the sound.
    if (!masked || level < 1 || level > 3 || level == gasMaskSoundKind) {
        return;
    }
    gSound.killSfx(gasMaskSound);
    gasMaskSound = playSound(kBreathingSounds[level - 1]);
    gasMaskSoundKind = level;
}
