// The soldier's gear parts, run blend, wounds while fed on, severing, jet nozzles and breathing.
#include "core/creatures/soldier/soldier.h"

#include "core/anim/motionController.h"
#include "core/anim/skeleton.h"
#include "core/effects/bodyPart.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/sound.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <strings.h>
#include <vector>

namespace {

using S = CSoldier;

// These are slots, looked up through soldierParts, not part numbers, so one list serves whatever
// part numbers a model uses. woundWhileFed reads membership through isGearPart to choose the last
// argument of spawnBodyPart.
constexpr int32_t kGearSlots[] = {
    S::kPartKnifeSheathed, S::kPartKnifeDrawn, S::kPartKnifeHilt, S::kPartBinoculars1, S::kPartBinoculars2,
    S::kPartBullets,       S::kPartCanteen,    S::kPartGasmask,   S::kPartEyewear,     S::kPartGrenade1,
    S::kPartGrenade2,      S::kPartGrenade3,   S::kPartGrenadePouch, S::kPartHolster,  S::kPartPhone1,
    S::kPartPhone2,        S::kPartPhone3,     S::kPartCigarette, S::kPartGoatee,      S::kPartMoustache,
    S::kPartBeltPouch,     S::kPartSmallPouch, S::kPartPouch};

// A subset of kGearSlots: the second binoculars, canteen, gas mask, first phone and cigarette
// count as gear but not as strap-ons.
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

// The parts a feeding wound may take, each with the bone it dissolves from.
struct SWoundCandidate {
    // An index into soldierParts.
    int32_t slot;
    // An index into soldierBones, not a bone number of the skeleton.
    int32_t bone;
};
// Each entry whose part is present has the same chance, so a region with several entries, such as
// the head with three, can be picked more often than one with a single entry.
constexpr SWoundCandidate kWoundCandidates[] = {
    {S::kPartLArm, S::kBoneLUpperArm}, {S::kPartRArm, S::kBoneRUpperArm}, {S::kPartLForeArm, S::kBoneLForeArm},
    {S::kPartRForeArm, S::kBoneRForeArm}, {S::kPartLThigh, S::kBoneLThigh}, {S::kPartRThigh, S::kBoneRThigh},
    {S::kPartLShin, S::kBoneLCalf},     {S::kPartRShin, S::kBoneRCalf},     {S::kPartLHand, S::kBoneLHand},
    {S::kPartRHand, S::kBoneRHand},     {S::kPartHead2, S::kBoneHead},      {S::kPartHead3, S::kBoneHead},
    {S::kPartTorso2, S::kBoneSpine2},   {S::kPartTorso3, S::kBoneSpine2},   {S::kPartTorso1, S::kBoneSpine1},
    {S::kPartWaist, S::kBoneSpine1},    {S::kPartHead1, S::kBoneHead}};
constexpr int32_t kWoundCandidateCount = static_cast<int32_t>(std::size(kWoundCandidates));
constexpr int32_t kWoundDebris = 18;
constexpr float kWoundLaunch = 10.0f;

// Packs alpha, red, green and blue from the top byte down; 128 gives 0xFF800000. Red must stay
// within 0 to 255, or it spills into the alpha bits.
uint32_t opaqueRed(const int32_t red) {
    return 0xFF000000u | static_cast<uint32_t>(red) << 16;
}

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

// Unlike isGearPart, this accepts -1 outright, whatever the slots hold.
bool CSoldier::isStrapOnPart(const int32_t part) const {
    return part == -1 || inSlots(*this, kStrapOnSlots, part);
}

// Turns the run already in the pose towards the stick's direction. The backward motion replaces
// the pose, a sideways motion is blended over it, and the saved pose is then mixed back in for the
// share that belongs to other states.
void CSoldier::blendRunDirection(const SMotionTweenInfo& tween, const int32_t state, const int32_t motionW,
                                 const int32_t motionS, const int32_t motionE) {
    // The last non-zero stick is kept, so a run that is still fading out after release keeps its
    // direction.
    if (controls.forward != 0.0f || controls.strafe != 0.0f) {
        lastRunStick[0] = controls.forward;
        lastRunStick[1] = controls.strafe;
    }
    // The controller reports -1 while no tween runs: the current motion has it all.
    const float tweened = tween.tweenWeight > 0.0f ? tween.tweenWeight : 0.0f;
    // The run's part of the whole pose. With a tween weight of 0.3 it is 0.7 if only the current
    // motion is the run, 0.3 if only the previous one is, and 1 if both are.
    float share = 0.0f;
    float frame = 0.0f;
    if (tween.curState == state) {
        share = 1.0f - tweened;
        if (share > 0.0f) {
            frame = tween.curFrameNumber;
        }
    }
    if (tween.prevState == state) {
        share += tweened;
        // When both motions are the run, the frame comes from the heavier one, and a tie keeps the
        // current one.
        if (tweened > 1.0f - tweened) {
            frame = tween.prevFrameNumber;
        }
    }
    const float length = std::sqrt(lastRunStick[0] * lastRunStick[0] + lastRunStick[1] * lastRunStick[1]);
    // Written as negated comparisons so that a NaN also returns here. The length test also guards
    // the divisions below.
    if (!(share >= kLeastRunShare) || !(length >= kLeastStick)) {
        return;
    }
    // Only the direction counts, not how far the stick is pushed: forward -0.3 and strafe 0.4 have
    // length 0.5 and give -0.6 and 0.8. That applies motionS in full, then motionE at 0.8.
    const float forward = lastRunStick[0] / length;
    const float side = lastRunStick[1] / length;

    const size_t bones = static_cast<size_t>(std::max(motion.boneCount, 0));
    if (gScratchPose.size() < bones) {
        gScratchPose.resize(bones);
    }
    // Must run before any motion is applied, since the last blend needs the untouched pose.
    motion.savePose(gScratchPose.data());
    if (forward < 0.0f) {
        motion.applyMotionFrame(motionS, frame, -1);
    }
    if (side < 0.0f) {
        motion.blendMotionFrame(motionW, frame, -side, -1);
    } else if (side > 0.0f) {
        motion.blendMotionFrame(motionE, frame, side, -1);
    }
    // With a share of 0.7, the saved pose comes back at 0.3; at a full share its weight is 0.
    motion.blendPose(gScratchPose.data(), 1.0f - share, -1);
}

// Picks one present part at random and either dissolves it in a burst of debris or throws it off
// as a body part. The blood stream towards the target follows even when no candidate is left.
void CSoldier::woundWhileFed(const CVector& target, const bool spray) {
    int32_t shown[kWoundCandidateCount];
    int32_t count = 0;
    for (int32_t i = 0; i < kWoundCandidateCount; ++i) {
        if (hasPart(kWoundCandidates[i].slot)) {
            // Holds indices into kWoundCandidates, so the slot and bone of the pick stay paired.
            shown[count++] = i;
        }
    }
    if (count > 0) {
        const SWoundCandidate& pick = kWoundCandidates[shown[randomInt(0, count - 1)]];
        const int32_t part = soldierParts[pick.slot];
        const int32_t bone = soldierBones[pick.bone];
        if (spray) {
            const CVector at = getBoneWorldPos(bone);
            const CVector still = {0.0f, 0.0f, 0.0f};
            const float size = randomFloat(1.4f, 2.8f);
            gFire->createDebris(&at, &still, kWoundDebris, size, 0, 0.95f, opaqueRed(randomInt(32, 128)), 1.0f, 0);
            startBoneDissolve(bone, part);
        } else {
            const float x = randomFloat(-kWoundLaunch, kWoundLaunch);
            const float y = randomFloat(0.0f, kWoundLaunch);
            const CVector launch = {x, y, randomFloat(-kWoundLaunch, kWoundLaunch)};
            CBodyPart* const piece = spawnBodyPart(position, angles, &launch, this, isGearPart(part) ? 0 : 1);
            // Severing comes before the hat check at the end, which relies on hatSevered being up
            // to date. The piece may be null, hence the test before launch.
            severPartTree(piece, part);
            if (piece != nullptr) {
                CBodyPart::launch(piece);
            }
        }
    }
    CVector centre;
    localToWorld(centre, (box.min + box.max) * 0.5f);
    const float size = randomFloat(0.5f, 2.0f);
    gGore->addBloodStream(centre, target, size, opaqueRed(randomInt(32, 255)));
    // A hat that flew off with a severed part stays with it.
    if (hatSevered == 0) {
        motion.setPartStatus(soldierParts[kPartHat], 1);
    }
}

bool CSoldier::severPart(CBodyPart* const bodyPart, const int32_t part, const int32_t flag, const int32_t recurse) {
    // The base severs the parts hanging from this one through here too.
    const bool severed = CEnemy::severPart(bodyPart, part, flag, recurse);
    // The base goes first, so only a successful cut marks the hat. The test for part >= 0 keeps a
    // part of -1 from matching a hat slot that also holds -1.
    if (severed && part >= 0 && part == soldierParts[kPartHat]) {
        hatSevered = 1;
    }
    return severed;
}

// Nozzle 0 takes the first offset and any other value the second, so the index cannot run past the
// table.
CVector& CSoldier::getJetNozzlePoint(CVector& out, const int32_t nozzle) {
    // A skeleton without the upper spine gives the offset from the model's origin.
    const int32_t spine = soldierBones[kBoneSpine2];
    if (spine < 0 || spine >= motion.boneCount) {
        return localToWorld(out, kNozzles[nozzle == 0 ? 0 : 1]);
    }
    // One influence at full weight makes the point follow the spine bone rigidly through the
    // current pose; localToWorld then carries the result into the world.
    SSkinVertex vertex = {};
    vertex.count = 1;
    vertex.influences[0].bone = spine;
    vertex.influences[0].weight = 1.0f;
    vertex.influences[0].position = kNozzles[nozzle == 0 ? 0 : 1];
    SSkinnedVertex skinned;
    motion.getSkinnedVertex(vertex, skinned);
    return localToWorld(out, skinned.position);
}

void CSoldier::setBreathingLevel(const int32_t level) {
    const bool masked = std::any_of(std::begin(kMaskedModels), std::end(kMaskedModels),
                                    [&](const char* const model) { return strcasecmp(motion.modelName, model) == 0; });
    // A level outside 1 to 3 leaves the current sound playing instead of stopping it, and
    // repeating the current level doesn't restart it.
    if (!masked || level < 1 || level > 3 || level == gasMaskSoundKind) {
        return;
    }
    // The old sound is killed before its handle is overwritten, as nothing here could reach it
    // afterwards.
    gSound.killSfx(gasMaskSound);
    gasMaskSound = playSound(kBreathingSounds[level - 1]);
    gasMaskSoundKind = level;
}
