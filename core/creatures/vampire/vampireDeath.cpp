// A vampire's death, regrowth of lost parts, the boss's split and bursting into debris.
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/vampire/vampire.h"
#include "core/creatures/vampire/vampireNames.h"
#include "core/effects/fire.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using V = CVampire;

// The value die() puts into deathTimer at the first death call; calls made while a death is
// already running do not start it again.
constexpr float kDeathTimer = 10.0f;
// A quarter of pi, or 45 degrees: die() takes a bearing inside this angle on either side of
// straight ahead as a blow from the front.
constexpr float kFrontAngle = 0.7853982f;

// A fixed amount for each healBit() call, not a rate per second, so the total healed depends on
// how many calls a regrowth takes.
constexpr float kHealPerCall = 0.01f;

constexpr int32_t kBurstDebrisType = 16;
// Both the start value of a slot's timeLeft and the divisor that turns the time left into a share
// in shrinkBurstBones(), so the two must stay the same constant.
constexpr float kBurstTime = 0.5f;

// The parts whose loss does not split the boss.
constexpr int32_t kNoSplitParts[] = {
    V::kPartJaw,         V::kPartLHand,       V::kPartRHand,       V::kPartLFinger1,    V::kPartLFinger2,
    V::kPartLFinger3,    V::kPartLFinger4,    V::kPartLFinger5,    V::kPartRFinger1,    V::kPartRFinger2,
    V::kPartRFinger3,    V::kPartRFinger4,    V::kPartRFinger5,    V::kPartTail,        V::kPartLWing,
    V::kPartRWing,       V::kPartRArmRing1,   V::kPartRArmRing2,   V::kPartRArmRing3,   V::kPartLArmStick1,
    V::kPartLArmStick2,  V::kPartLArmStick3,  V::kPartNoseRing1,   V::kPartREarRing1,   V::kPartREarRing2,
    V::kPartLEarRing1,   V::kPartLEarRing2,   V::kPartNeckRing1,   V::kPartNeckRing2,   V::kPartNeckRing3,
    V::kPartNeckStick1,  V::kPartNeckStick2,  V::kPartNeckStick3,  V::kPartRNipRing1,   V::kPartRNipRing2,
    V::kPartRNipRing3,   V::kPartLNipRing1,   V::kPartLNipRing2,   V::kPartLNipRing3,   V::kPartRLegStick1,
    V::kPartRLegStick2,  V::kPartRLegStick3,  V::kPartLLegRing1,   V::kPartLLegRing2,   V::kPartLLegRing3,
};

// Head, jaw, neck, torso, waist and tail make a whole body here. Arms, legs and wings are not in
// the list, so a vampire that lacks them still counts as whole.
constexpr int32_t kWholeBodyParts[] = {V::kPartHead,   V::kPartJaw,    V::kPartNeck,  V::kPartTorso1,
                                       V::kPartTorso2, V::kPartTorso3, V::kPartWaist, V::kPartTail};

// Both numbers are the vampire's own indices: bone goes through vampireBones and part through
// partIndex before they mean anything to the model.
struct SBurstPair {
    int32_t bone;
    int32_t part;
};

// Parts that burst together once either condition part is shown (-1: one condition only).
struct SBurstGroup {
    // A group is skipped when hasPart() fails for both conditions. One passing condition lets the
    // whole group through, and burstPart() then leaves out the members that are not shown.
    int32_t condition;
    int32_t orCondition;
    // How many of the pairs are in use. The rest are filled with zeros, which would read as real
    // indices, so this number has to match the pairs listed.
    int32_t count;
    SBurstPair pairs[16];
};

// The order matters for the look of the ring only if slots run out, which the assertion below
// rules out for one pass. With the left arm lost and the right one shown, the arm group still runs
// and its hidden left parts drop out one by one.
constexpr SBurstGroup kBurstGroups[] = {
    {V::kPartNeck, -1, 3, {{V::kBoneHead, V::kPartHead}, {V::kBoneNeck, V::kPartNeck}, {V::kBoneJaw, V::kPartJaw}}},
    {V::kPartLArm,
     V::kPartRArm,
     16,
     {{V::kBoneLUpperArm, V::kPartLArm},
      {V::kBoneLForearm, V::kPartL4Arm},
      {V::kBoneLFinger0, V::kPartLFinger1},
      {V::kBoneLFinger1, V::kPartLFinger2},
      {V::kBoneLFinger2, V::kPartLFinger3},
      {V::kBoneLFinger3, V::kPartLFinger4},
      {V::kBoneLFinger4, V::kPartLFinger5},
      {V::kBoneRUpperArm, V::kPartRArm},
      {V::kBoneRForearm, V::kPartR4Arm},
      {V::kBoneRFinger0, V::kPartRFinger1},
      {V::kBoneRFinger1, V::kPartRFinger2},
      {V::kBoneRFinger2, V::kPartRFinger3},
      {V::kBoneRFinger3, V::kPartRFinger4},
      {V::kBoneRFinger4, V::kPartRFinger5},
      {V::kBoneLHorseLink, V::kPartLWing},
      {V::kBoneRHorseLink, V::kPartRWing}}},
    {V::kPartTorso1,
     -1,
     3,
     {{V::kBoneSpine2, V::kPartTorso1}, {V::kBoneTitL01, V::kPartLTit1}, {V::kBoneTitR01, V::kPartRTit1}}},
    {V::kPartTorso2,
     -1,
     3,
     {{V::kBoneSpine1, V::kPartTorso2}, {V::kBoneTitL02, V::kPartLTit2}, {V::kBoneTitR02, V::kPartRTit2}}},
    {V::kPartTorso3,
     -1,
     3,
     {{V::kBoneSpine, V::kPartTorso3}, {V::kBoneTitL03, V::kPartLTit3}, {V::kBoneTitR03, V::kPartRTit3}}},
    {V::kPartWaist, -1, 2, {{V::kBonePelvis, V::kPartWaist}, {V::kBoneTail, V::kPartTail}}},
    {V::kPartLThigh,
     V::kPartRThigh,
     6,
     {{V::kBoneLThigh, V::kPartLThigh},
      {V::kBoneLCalf, V::kPartLShin},
      {V::kBoneLFoot, V::kPartLFoot},
      {V::kBoneRThigh, V::kPartRThigh},
      {V::kBoneRCalf, V::kPartRShin},
      {V::kBoneRFoot, V::kPartRFoot}}},
};

// Adds up the group counts at compile time: 3 + 16 + 3 + 3 + 3 + 2 + 6 = 36 slots for a complete
// body. A new pair raises the sum and may call for a larger kDissolveCount.
constexpr int32_t burstPairCount() {
    int32_t count = 0;
    for (const SBurstGroup& group : kBurstGroups) {
        count += group.count;
    }
    return count;
}
// Every part of a body can burn at once without a slot being taken back early.
static_assert(burstPairCount() <= V::kDissolveCount);

// Frame times that are NaN or negative count as no time.
float usableTime(const float dt) {
    // A comparison with NaN is false, so NaN takes the 0 branch together with the negative times.
    return dt >= 0.0f ? dt : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Death

void CVampire::die(SDamageInfo& hit) {
    // Starts the death once: the state comes from what the vampire is doing if it is down, or else
    // from the side the blow came from. Hit points drop to 0 before the test for a running death,
    // so a second call still clears them but changes nothing else.
    hitPoints = 0.0f;
    if (deathState() != 0) {
        return;
    }
    deathTimer = kDeathTimer;

    int32_t state = -1;
    // With stance 0 the blow's direction plays no part. Current state 104 gives the early fed-on
    // death and 107 the late one; other states keep the one already desired.
    if (inClassMotionRange() && stance == 0) {
        const int32_t current = currentState();
        if (current >= 103 && current <= 105) {
            state = kStateFedOnDeathEarly;
        } else if (current >= 106 && current <= 108) {
            state = kStateFedOnDeathLate;
        } else {
            state = motion.desiredState;
            // A negative desired state means there is nothing to ask for, so the method ends
            // without a request or a cry, though the hit points and the timer are already set.
            if (state < 0) {
                return;
            }
        }
    } else {
        // With a source, the bearing is taken from the source's position in the vampire's own
        // frame. Without one, the hit point itself serves as the direction.
        CVector d = hit.hitPoint;
        if (hit.source != nullptr) {
            worldToLocal(d, hit.source->position);
        }
        CVector turned;
        directionToAngles(turned, d);
        const float yaw = turned.y;
        // The four ranges meet without a gap: beyond kBackAngle is back, between the two angles is
        // left for negative yaw and right for positive, and the rest is front. A yaw of 0.5 is
        // below 0.785 and gives front, as does NaN, which fails every comparison.
        if (yaw < -kBackAngle || yaw > kBackAngle) {
            state = kStateDieBack;
        } else if (yaw >= -kBackAngle && yaw <= -kFrontAngle) {
            state = kStateDieLeft;
        } else if (yaw >= kFrontAngle && yaw <= kBackAngle) {
            state = kStateDieRight;
        } else {
            state = kStateDieFront;
        }
    }

    requestState(state);
    if (hasPart(kPartHead)) {
        playSpeech(kSpeechDie, "vampire", "CVampire", 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Regrowth

bool CVampire::isBodyWhole() const {
    return std::all_of(std::begin(kWholeBodyParts), std::end(kWholeBodyParts),
                       [this](const int32_t slot) { return hasPart(slot); });
}

// Sets one scale on all three axes of a bone given by its table index. Bad indices and a missing
// model are passed over quietly, so callers need not test them first.
void CVampire::scaleTableBone(const int32_t bone, const float scale) {
    if (bone < 0 || bone >= kBoneCount || !hasModel()) {
        return;
    }
    const int32_t index = vampireBones[bone];
    // The table entry is checked against the loaded model as well, since a valid table index can
    // still lead to a bone this model does not have.
    if (index >= 0 && index < motion.boneCount) {
        motion.setBoneScale(index, CVector{scale, scale, scale});
    }
}

// A handle of 0 stands for no sound. Clearing it after the kill makes a repeated call harmless.
void CVampire::stopLimbSound() {
    if (limbSound != 0) {
        gSound.killSfx(limbSound);
        limbSound = 0;
    }
}

void CVampire::healBit() {
    // Hit points already at or above the maximum stay as they are; the cap below keeps the last
    // step from overshooting.
    if (hitPoints < maxHitPoints) {
        hitPoints = std::min(hitPoints + kHealPerCall, maxHitPoints);
    }
}

bool CVampire::regrowPart(const int32_t part, const int32_t bone, const float rate, const float dt) {
    regrowingPart = part;
    regrowProgress += rate * usableTime(dt);
    // Written as a negated test so that NaN progress also falls back to 0, as does a value driven
    // below 0 by a negative rate.
    if (!(regrowProgress > 0.0f)) {
        regrowProgress = 0.0f;
    }
    if (regrowProgress >= 1.0f) {
        // A part grown within one call is shown too, at its full size.
        showSlot(part, true);
        scaleTableBone(bone, 1.0f);
        regrowingPart = -1;
        regrowProgress = 0.0f;
        regrowDone = 1;
        stopLimbSound();
        return true;
    }
    // The part is shown from the first call on, while its bone is still tiny, so the growth itself
    // can be seen.
    showSlot(part, true);
    scaleTableBone(bone, regrowProgress);
    healBit();
    // The sound is started again whenever it has run out, and its handle is kept so that
    // stopLimbSound() can end it.
    if (!gSound.isPlaying(limbSound)) {
        limbSound = playSound(kLimbSound);
    }
    return false;
}

// Regrows up to eight parts in order from the body outwards while the timer counts down, and
// returns true as long as time is left. Entries of -1 in parts are gaps; bones must run parallel
// to parts.
bool CVampire::regrowLimbChain(float& timer, const float dt, const int32_t parts[8], const int32_t bones[8]) {
    const bool wasGrowing = timer > 0.0f;
    timer -= usableTime(dt);
    if (timer > 0.0f) {
        // One stage per wound step: the parts from the fourth on (the fingers) grow together, so
        // an arm's wound of 1 to 4 regrows its lost part from nothing.
        int32_t stages = 2;
        if (parts[3] >= 0 || parts[4] >= 0 || parts[5] >= 0 || parts[6] >= 0 || parts[7] >= 0) {
            stages = 4;
        } else if (parts[2] >= 0) {
            stages = 3;
        }
        const float n = static_cast<float>(stages);
        // This works out as the stage count minus the timer. With 4 stages and 2.5 left, g is 1.5:
        // part 0 is at full size, part 1 at half size and the rest are hidden. A timer above the
        // stage count gives a negative g and hides them all.
        const float g = (1.0f - timer / n) * n;
        healBit();
        for (int32_t i = 0; i < 8; ++i) {
            if (parts[i] < 0) {
                continue;
            }
            const float offset = static_cast<float>(std::min(i, 3));
            const float scale = std::clamp(g - offset, 0.0f, 1.0f);
            showSlot(parts[i], scale > 0.0f);
            scaleTableBone(bones[i], scale);
        }
        return true;
    }
    // Without time left, the chain's parts are shown on every call, even if the timer was already
    // at 0, so calling this for an idle chain makes its parts visible.
    timer = 0.0f;
    for (int32_t i = 0; i < 8; ++i) {
        if (parts[i] >= 0) {
            showSlot(parts[i], true);
        }
    }
    // Only the chain that has just run out stops the sound (the others would cut off every frame
    // the sound that a growing limb keeps going) and gives its bones their full size back.
    if (wasGrowing) {
        for (int32_t i = 0; i < 8; ++i) {
            if (parts[i] >= 0) {
                scaleTableBone(bones[i], 1.0f);
            }
        }
        stopLimbSound();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The boss's split

int32_t CVampire::slotOfPart(const int32_t part) const {
    // Searches partIndex backwards, from a model part to the vampire's slot. Negative parts are
    // turned away first, as they would match any slot that holds the same negative index.
    if (part < 0) {
        return -1;
    }
    for (int32_t slot = 0; slot < kPartCount; ++slot) {
        if (partIndex[slot] == part) {
            return slot;
        }
    }
    return -1;
}

// Brings a second boss out of the spawn pool when a major part is hit, and returns true only if it
// did. The part is a model index, so it is turned into a slot before the exclusion list is
// searched.
bool CVampire::splitBoss(const int32_t part, const CVector& hitVector) {
    if (!isBoss()) {
        return false;
    }
    const int32_t slot = slotOfPart(part);
    if (slot < 0 || std::find(std::begin(kNoSplitParts), std::end(kNoSplitParts), slot) != std::end(kNoSplitParts)) {
        return false;
    }
    CVampire* const other = castActor<CVampire>(gMission.pickSpawnActor("CVampire"));
    // A dying boss is itself in the pool: it cannot split into itself.
    if (other == nullptr || other == this ||
        !(other->isBoss() || kindOfModel(other->motion.modelName) == kKindBoss)) {
        return false;
    }

    // Stored after the last refusal, so a split that fails leaves the earlier push untouched.
    splitPush = hitVector;
    other->spawn(position, angles);
    // Hiding comes after spawn(), so it has the last word on which parts are shown. The new boss
    // begins as a waist alone.
    for (int32_t s = 0; s < kPartCount; ++s) {
        other->showSlot(s, false);
    }
    other->showSlot(kPartWaist, true);
    other->showSlot(kPartLWing, false);
    other->showSlot(kPartRWing, false);

    // The new boss gets the full current hit points, not a share of them. If this one has none, it
    // gets half of this one's maximum: 50 for a maximum of 100.
    other->hitPoints = hitPoints > 0.0f ? hitPoints : maxHitPoints * 0.5f;
    other->goal = kGoalRelaxed;
    if (other->hasModel()) {
        other->motion.setMotionByName("regenhedrox", 0.0f);
        other->requestState(other->currentState());
        // Assigned after requestState(), so that regrowing is the desired state that remains.
        other->motion.desiredState = kStateRegrowing;
        other->motion.updatePose();
    }

    gEventList->setPersistentEvent("HedroxHit", true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bursting into debris

bool CVampire::isBurning(const int32_t part) const {
    // Expects a model part as stored in the ring, not a slot, so callers translate through
    // partIndex first.
    for (const SBoneDisolve& slot : dissolveRing) {
        if (slot.part == part && slot.bone >= 0 && slot.timeLeft > 0.0f) {
            return true;
        }
    }
    return false;
}

void CVampire::burstPart(const int32_t bone, const int32_t part) {
    if (!hasPart(part) || bone < 0 || bone >= kBoneCount) {
        return;
    }
    const int32_t modelPart = partIndex[part];
    const int32_t modelBone = vampireBones[bone];
    // Each part bursts once, however often the body is burst.
    if (isBurning(modelPart)) {
        return;
    }
    // Without a usable bone there is nothing to shrink and no place for debris, so the part just
    // disappears.
    if (modelBone < 0 || modelBone >= motion.boneCount) {
        showSlot(part, false);
        return;
    }

    const CVector at = getBoneWorldPos(modelBone);
    const CVector still = {0.0f, 0.0f, 0.0f};
    const float size = randomFloat(1.4f, 2.8f);
    const uint32_t shade = static_cast<uint32_t>(randomInt(32, 128));
    // The shade goes into bits 16 to 23 under a full top byte: 64 becomes 0xFF400000.
    const uint32_t colour = 0xFF000000u | (shade << 16);
    if (gFire != nullptr) {
        gFire->createDebris(&at, &still, kBurstDebrisType, size, 0, 2.0f, colour, 1.0f, 0);
    }

    SBoneDisolve& slot = dissolveRing[dissolveNext];
    // A slot taken back while it still burns hides its part at once.
    if (slot.part >= 0 && slot.timeLeft > 0.0f) {
        motion.setPartStatus(slot.part, 0);
    }
    slot.bone = modelBone;
    slot.part = modelPart;
    slot.timeLeft = kBurstTime;
    dissolveNext = (dissolveNext + 1) % kDissolveCount;
}

void CVampire::burstIntoDebris() {
    for (const SBurstGroup& group : kBurstGroups) {
        if (!hasPart(group.condition) && !hasPart(group.orCondition)) {
            continue;
        }
        for (int32_t i = 0; i < group.count; ++i) {
            burstPart(group.pairs[i].bone, group.pairs[i].part);
        }
    }
}

// Shrinks the bones of burning parts and hides each part when its time is up. It returns true when
// no slot was burning at the start of the call, so the call that ends the last one still returns
// false and the next returns true.
bool CVampire::shrinkBurstBones(const float dt) {
    const float step = usableTime(dt);
    bool shrinking = false;
    for (SBoneDisolve& slot : dissolveRing) {
        if (slot.bone < 0 || slot.part < 0 || !(slot.timeLeft > 0.0f)) {
            continue;
        }
        shrinking = true;
        slot.timeLeft -= step;
        if (slot.timeLeft > 0.0f) {
            if (hasModel() && slot.bone < motion.boneCount) {
                // The factor applies to the current scale, so the steps compound. With steps of
                // 0.1 the first factor is 0.8 and the second 0.6, which leaves 0.48 of the size
                // after two calls.
                const CVector scale = *motion.getBoneScale(slot.bone) * (slot.timeLeft / kBurstTime);
                motion.setBoneScale(slot.bone, scale);
            }
            continue;
        }
        if (hasModel()) {
            motion.setPartStatus(slot.part, 0);
        }
        // Clearing both indices frees the slot, so isBurning() and later passes ignore it.
        slot.bone = -1;
        slot.part = -1;
    }
    return !shrinking;
}
