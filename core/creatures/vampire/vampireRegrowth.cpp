// The vampire's lost parts, the limb wounds a loss gives, and the regrowth of core and limbs.
#include "core/anim/motion.h"
#include "core/creatures/vampire/vampire.h"
#include "core/creatures/vampire/vampireNames.h"
#include "core/game/sound.h"

namespace {

using V = CVampire;

constexpr int32_t kChainLength = 8;
constexpr float kGrowRate = 1.0f;

// Each limb's parts and their bones from the shoulder or hip outward; -1 ends a short chain.
constexpr int32_t kLimbParts[V::kLimbCount][kChainLength] = {
    {V::kPartRArm, V::kPartR4Arm, V::kPartRHand, V::kPartRFinger1, V::kPartRFinger2, V::kPartRFinger3,
     V::kPartRFinger4, V::kPartRFinger5},
    {V::kPartLArm, V::kPartL4Arm, V::kPartLHand, V::kPartLFinger1, V::kPartLFinger2, V::kPartLFinger3,
     V::kPartLFinger4, V::kPartLFinger5},
    {V::kPartRThigh, V::kPartRShin, V::kPartRFoot, -1, -1, -1, -1, -1},
    {V::kPartLThigh, V::kPartLShin, V::kPartLFoot, -1, -1, -1, -1, -1},
};
constexpr int32_t kLimbBones[V::kLimbCount][kChainLength] = {
    {V::kBoneRUpperArm, V::kBoneRForearm, V::kBoneRHand, V::kBoneRFinger2, V::kBoneRFinger3, V::kBoneRFinger4,
     V::kBoneRFinger0, V::kBoneRFinger1},
    {V::kBoneLUpperArm, V::kBoneLForearm, V::kBoneLHand, V::kBoneLFinger2, V::kBoneLFinger3, V::kBoneLFinger4,
     V::kBoneLFinger0, V::kBoneLFinger1},
    {V::kBoneRThigh, V::kBoneRCalf, V::kBoneRHorseLink, -1, -1, -1, -1, -1},
    {V::kBoneLThigh, V::kBoneLCalf, V::kBoneLHorseLink, -1, -1, -1, -1, -1},
};

// One step of a limb's loss, tested from the body outward: the first lost part decides.
struct SLoss {
    int32_t first;
    int32_t last;
    float wound;
};

constexpr SLoss kArmLoss[2][4] = {
    {{V::kPartRArm, V::kPartRArm, 4.0f},
     {V::kPartR4Arm, V::kPartR4Arm, 3.0f},
     {V::kPartRHand, V::kPartRHand, 2.0f},
     {V::kPartRFinger1, V::kPartRFinger5, 1.0f}},
    {{V::kPartLArm, V::kPartLArm, 4.0f},
     {V::kPartL4Arm, V::kPartL4Arm, 3.0f},
     {V::kPartLHand, V::kPartLHand, 2.0f},
     {V::kPartLFinger1, V::kPartLFinger5, 1.0f}},
};
constexpr SLoss kLegLoss[2][3] = {
    {{V::kPartRThigh, V::kPartRThigh, 3.0f}, {V::kPartRShin, V::kPartRShin, 2.0f}, {V::kPartRFoot, V::kPartRFoot, 1.0f}},
    {{V::kPartLThigh, V::kPartLThigh, 3.0f}, {V::kPartLShin, V::kPartLShin, 2.0f}, {V::kPartLFoot, V::kPartLFoot, 1.0f}},
};

// A part that lets the waist's neighbour grow, the part grown and the bone scaled.
struct SGrowFrom {
    int32_t present;
    int32_t grown;
    int32_t bone;
};

constexpr SGrowFrom kTowardWaist[] = {
    {V::kPartTorso3, V::kPartWaist, V::kBonePelvis}, {V::kPartLThigh, V::kPartWaist, V::kBonePelvis},
    {V::kPartRThigh, V::kPartWaist, V::kBonePelvis}, {V::kPartTorso2, V::kPartTorso3, V::kBoneSpine},
    {V::kPartLShin, V::kPartLThigh, V::kBoneLThigh}, {V::kPartRShin, V::kPartRThigh, V::kBoneRThigh},
    {V::kPartTorso1, V::kPartTorso2, V::kBoneSpine1}, {V::kPartLArm, V::kPartTorso1, V::kBoneSpine2},
    {V::kPartRArm, V::kPartTorso1, V::kBoneSpine2},   {V::kPartNeck, V::kPartTorso1, V::kBoneSpine2},
    {V::kPartHead, V::kPartNeck, V::kBoneNeck},       {V::kPartL4Arm, V::kPartLArm, V::kBoneLUpperArm},
    {V::kPartR4Arm, V::kPartRArm, V::kBoneRUpperArm},
};

struct SGrown {
    int32_t part;
    int32_t bone;
};

// Upward from a whole waist.
constexpr SGrown kFromWaist[] = {
    {V::kPartTorso3, V::kBoneSpine}, {V::kPartRTit3, V::kBoneTitR03}, {V::kPartLTit3, V::kBoneTitL03},
    {V::kPartTorso2, V::kBoneSpine1}, {V::kPartRTit2, V::kBoneTitR02}, {V::kPartLTit2, V::kBoneTitL02},
    {V::kPartTorso1, V::kBoneSpine2}, {V::kPartRTit1, V::kBoneTitR01}, {V::kPartLTit1, V::kBoneTitL01},
    {V::kPartNeck, V::kBoneNeck},     {V::kPartHead, V::kBoneHead},     {V::kPartJaw, V::kBoneJaw},
};

bool soundPlaying(const int32_t handle) {
    return handle != 0 && handle != -1 && gSound.isPlaying(handle);
}

}  // namespace

bool CVampire::isPartLost(const int32_t slot) const {
    return slot >= 0 && slot < kPartCount && partIndex[slot] >= 0 && !hasPart(slot);
}

float CVampire::woundOfLoss(const int32_t limb) const {
    const auto firstLoss = [this](const SLoss* const steps, const int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            for (int32_t slot = steps[i].first; slot <= steps[i].last; ++slot) {
                if (isPartLost(slot)) {
                    return steps[i].wound;
                }
            }
        }
        return 0.0f;
    };
    switch (limb) {
        case kLimbRArm:
        case kLimbLArm:
            return firstLoss(kArmLoss[limb - kLimbRArm], 4);
        case kLimbRLeg:
        case kLimbLLeg:
            return firstLoss(kLegLoss[limb - kLimbRLeg], 3);
        default:
            return 0.0f;
    }
}

void CVampire::woundLimbsFromLoss() {
    for (int32_t limb = 0; limb < kLimbCount; ++limb) {
        const float wound = woundOfLoss(limb);
        if (wound > 0.0f) {
            limbWound[limb] = wound;
        }
    }
}

bool CVampire::regrowCore(const float dt) {
    if (!soundPlaying(regrowSoundHandle)) {
        regrowSoundHandle = playSound(kLimbSound);
    }
    // A part still growing does not count yet; a finished one is counted once.
    const auto present = [this](const int32_t slot) {
        if (slot == regrowingPart) {
            if (regrowDone == 0) {
                return false;
            }
            regrowDone = 0;
            regrowProgress = 0.0f;
        }
        return hasPart(slot);
    };
    // The part is full: counted at once, so that the next part starts growing afresh.
    const auto grow = [this, dt](const int32_t slot, const int32_t bone) {
        if (!regrowPart(slot, bone, kGrowRate, dt)) {
            return false;
        }
        regrowDone = 0;
        // A part grown within one call is shown too.
        showSlot(slot, true);
        return true;
    };

    if (!hasPart(kPartWaist)) {
        for (const SGrowFrom& row : kTowardWaist) {
            if (!present(row.present)) {
                continue;
            }
            if (row.grown == kPartWaist) {
                showSlot(kPartTail, true);
            }
            if (grow(row.grown, row.bone) && row.grown == kPartWaist) {
                woundLimbsFromLoss();
            }
            return true;
        }
        return false;
    }
    if (regrowingPart == kPartWaist && regrowDone == 0) {
        if (!grow(kPartWaist, kBonePelvis)) {
            return true;
        }
        woundLimbsFromLoss();
    }
    if (!hasPart(kPartTail)) {
        showSlot(kPartTail, true);
    }
    for (const SGrown& row : kFromWaist) {
        if (!present(row.part) && !grow(row.part, row.bone)) {
            return true;
        }
    }
    return false;
}

void CVampire::regrowLimbs(const float dt) {
    bool growing = false;
    for (int32_t limb = 0; limb < kLimbCount; ++limb) {
        // A part lost without a wound (a blast's other limbs, a harpoon blow) grows back too,
        // rather than being shown again at once by the run-out chain.
        if (!(limbWound[limb] > 0.0f)) {
            limbWound[limb] = woundOfLoss(limb);
        }
        growing = regrowLimbChain(limbWound[limb], dt, kLimbParts[limb], kLimbBones[limb]) || growing;
    }
    if (growing && !soundPlaying(limbSound)) {
        limbSound = playSound(kLimbSound);
    }
}
