// The vampire's set-up: body, spawn, new life, part tree, jewellery and carry hands.
#include "core/anim/motion.h"
#include "core/anim/skeleton.h"
#include "core/creatures/vampire/vampire.h"
#include "core/game/sound.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <iterator>

namespace {

using V = CVampire;

// Builds a vampire's body and resets it for a new life. bindBody turns bone and part names into
// indices in vampireBones and partIndex, then uses those tables for the part tree, the jewellery
// and the carry hands, so the lookups have to come first. setup runs it with a fresh load of the
// bone simulation; spawn runs it without one, then clears the state of the last life and starts
// the standing motion. enterSet only renews the path mask, the patrol points and the kind.
constexpr const char* kBoneSimFiles[] = {"vampire.jug", "vampette.jug", "vampire.jug", "hedrox.jug"};

// The slots the boss's model does not have.
constexpr int32_t kBossMissingParts[] = {
    V::kPartRArmStick1,  V::kPartRArmStick2,  V::kPartRArmStick3,  V::kPartLArmRing1,   V::kPartLArmRing2,
    V::kPartLArmRing3,   V::kPartREarStick1,  V::kPartREarStick2,  V::kPartLEarStick1,  V::kPartLEarStick2,
    V::kPartNoseRing2,   V::kPartNoseRing3,   V::kPartNoseRing4,   V::kPartNoseRing5,   V::kPartNoseRing6,
    V::kPartRNipStick1,  V::kPartRNipStick2,  V::kPartRNipStick3,  V::kPartLNipStick1,  V::kPartLNipStick2,
    V::kPartLNipStick3,  V::kPartRLegRing1,   V::kPartRLegRing2,   V::kPartRLegRing3,   V::kPartLLegStick1,
    V::kPartLLegStick2,  V::kPartLLegStick3,
};
// Stops the build when a slot is added or dropped without this count being changed as well.
static_assert(std::size(kBossMissingParts) == 27);

// A run covers consecutive slot numbers, so it depends on the order in which the part slots are
// declared. A row whose first and last are equal names a single slot.
struct SParentRun {
    int32_t first;
    int32_t last;
    int32_t parent;
};

// Used by the waist, the root of the tree; buildPartTree hands it on as parent -1.
constexpr int32_t kNoParent = -1;

// Runs of slots (both ends included) and the slot they hang from.
constexpr SParentRun kPartTree[] = {
    {V::kPartRFinger1, V::kPartRFinger5, V::kPartRHand},
    {V::kPartLFinger1, V::kPartLFinger5, V::kPartLHand},
    {V::kPartRHand, V::kPartRHand, V::kPartR4Arm},
    {V::kPartLHand, V::kPartLHand, V::kPartL4Arm},
    {V::kPartR4Arm, V::kPartR4Arm, V::kPartRArm},
    {V::kPartL4Arm, V::kPartL4Arm, V::kPartLArm},
    {V::kPartRArm, V::kPartRArm, V::kPartTorso1},
    {V::kPartLArm, V::kPartLArm, V::kPartTorso2},
    {V::kPartHead, V::kPartHead, V::kPartNeck},
    {V::kPartJaw, V::kPartJaw, V::kPartHead},
    {V::kPartNeck, V::kPartNeck, V::kPartTorso1},
    {V::kPartRTit1, V::kPartLTit1, V::kPartTorso1},
    {V::kPartRTit2, V::kPartLTit2, V::kPartTorso2},
    {V::kPartRTit3, V::kPartLTit3, V::kPartTorso3},
    {V::kPartTorso1, V::kPartTorso1, V::kPartTorso2},
    {V::kPartTorso2, V::kPartTorso2, V::kPartTorso3},
    {V::kPartTorso3, V::kPartTail, V::kPartWaist},
    {V::kPartRThigh, V::kPartLThigh, V::kPartWaist},
    {V::kPartWaist, V::kPartWaist, kNoParent},
    {V::kPartRShin, V::kPartRShin, V::kPartRThigh},
    {V::kPartLShin, V::kPartLShin, V::kPartLThigh},
    {V::kPartRFoot, V::kPartRFoot, V::kPartRShin},
    {V::kPartLFoot, V::kPartLFoot, V::kPartLShin},
    {V::kPartREarStick1, V::kPartNoseRing6, V::kPartHead},
    {V::kPartRArmStick1, V::kPartRArmRing3, V::kPartR4Arm},
    {V::kPartLArmRing1, V::kPartLArmStick3, V::kPartL4Arm},
    {V::kPartNeckStick1, V::kPartNeckRing3, V::kPartNeck},
    {V::kPartRNipStick1, V::kPartRNipStick1, V::kPartRTit1},
    {V::kPartRNipRing1, V::kPartRNipRing1, V::kPartRTit1},
    {V::kPartRNipStick2, V::kPartRNipStick2, V::kPartRTit2},
    {V::kPartRNipRing2, V::kPartRNipRing2, V::kPartRTit2},
    {V::kPartRNipStick3, V::kPartRNipStick3, V::kPartRTit3},
    {V::kPartRNipRing3, V::kPartRNipRing3, V::kPartRTit3},
    {V::kPartLNipStick1, V::kPartLNipStick1, V::kPartLTit1},
    {V::kPartLNipRing1, V::kPartLNipRing1, V::kPartLTit1},
    {V::kPartLNipStick2, V::kPartLNipStick2, V::kPartLTit2},
    {V::kPartLNipRing2, V::kPartLNipRing2, V::kPartLTit2},
    {V::kPartLNipStick3, V::kPartLNipStick3, V::kPartLTit3},
    {V::kPartLNipRing3, V::kPartLNipRing3, V::kPartLTit3},
    {V::kPartRLegStick1, V::kPartRLegRing3, V::kPartRThigh},
    {V::kPartLLegStick1, V::kPartLLegRing3, V::kPartLThigh},
};

// One jewellery group: up to three entries of one or two slots, per style.
struct SJewelleryGroup {
    // The upper count equals the number of filled entries in the group: 2 for the ears, whose
    // third pair is -1, and 3 for the others.
    int32_t minCount;
    int32_t maxCount;
    // [style][entry][side]; -1 for no second slot. Style 0 sticks, 1 rings.
    int32_t slots[2][3][2];
};

// Entries are taken from the front, so a second piece is not shown without the first. The nose
// rings belong to no group, which leaves them hidden on a vampire with random jewellery.
constexpr SJewelleryGroup kJewellery[] = {
    // ears
    {1, 2,
     {{{V::kPartREarStick1, V::kPartLEarStick1}, {V::kPartREarStick2, V::kPartLEarStick2}, {-1, -1}},
      {{V::kPartREarRing1, V::kPartLEarRing1}, {V::kPartREarRing2, V::kPartLEarRing2}, {-1, -1}}}},
    // neck
    {1, 3,
     {{{V::kPartNeckStick1, -1}, {V::kPartNeckStick2, -1}, {V::kPartNeckStick3, -1}},
      {{V::kPartNeckRing1, -1}, {V::kPartNeckRing2, -1}, {V::kPartNeckRing3, -1}}}},
    // arms
    {1, 3,
     {{{V::kPartRArmStick1, V::kPartLArmStick1}, {V::kPartRArmStick2, V::kPartLArmStick2},
       {V::kPartRArmStick3, V::kPartLArmStick3}},
      {{V::kPartRArmRing1, V::kPartLArmRing1}, {V::kPartRArmRing2, V::kPartLArmRing2},
       {V::kPartRArmRing3, V::kPartLArmRing3}}}},
    // legs
    {1, 3,
     {{{V::kPartRLegStick1, V::kPartLLegStick1}, {V::kPartRLegStick2, V::kPartLLegStick2},
       {V::kPartRLegStick3, V::kPartLLegStick3}},
      {{V::kPartRLegRing1, V::kPartLLegRing1}, {V::kPartRLegRing2, V::kPartLLegRing2},
       {V::kPartRLegRing3, V::kPartLLegRing3}}}},
    // nipples
    {1, 3,
     {{{V::kPartRNipStick1, V::kPartLNipStick1}, {V::kPartRNipStick2, V::kPartLNipStick2},
       {V::kPartRNipStick3, V::kPartLNipStick3}},
      {{V::kPartRNipRing1, V::kPartLNipRing1}, {V::kPartRNipRing2, V::kPartLNipRing2},
       {V::kPartRNipRing3, V::kPartLNipRing3}}}},
};

// This table and the two after it run in parallel, one element per carry hand, and must keep the
// same order.
constexpr SCarryHandEntry kDefaultHands[V::kCarryHandCount] = {
    {"HAND_RIGHT", -1, {0.937742f, -0.252426f, 0.018321f}, {0.434703f, -2.919664f, -1.855751f}},
    {"HAND_RIGHT2", -1, {1.636292f, 0.100378f, 0.127358f}, {0.0f, -0.10503f, 0.0f}},
};
// These are places in vampireBones, not skeleton bone numbers; setDefaultCarryHands translates
// them once the skeleton has been searched.
constexpr int32_t kDefaultHandBones[V::kCarryHandCount] = {V::kBoneLLip, V::kBoneRHand};
constexpr uint8_t kDefaultHandHeld[V::kCarryHandCount] = {0, 1};
constexpr int32_t kHandFlags = 0xffff;

bool isBossMissing(const int32_t slot) {
    return std::find(std::begin(kBossMissingParts), std::end(kBossMissingParts), slot) != std::end(kBossMissingParts);
}

}  // namespace

// Without a model the bones all stay -1 and the part lookup is skipped, but the kind, part tree,
// jewellery, hands and AI fields are still set.
void CVampire::bindBody(const bool reloadBoneSim) {
    const bool bound = hasModel();
    // Bones of this vampire's own skeleton.
    std::fill(std::begin(vampireBones), std::end(vampireBones), -1);
    if (bound) {
        const CSkeleton* const skeleton = motion.getSkeletonPtr();
        for (int32_t b = 0; b < kBoneCount; ++b) {
            vampireBones[b] = skeleton->findBone(kBoneNames[b], 1);
        }
    }

    // The kind must be known before the code below, which uses it to skip slots, to pick the bone
    // simulation file and to choose the jewellery.
    decideKind();

    if (bound) {
        const CDeformableModel* const model = motion.getModelPtr();
        for (int32_t slot = 0; slot < kPartCount; ++slot) {
            // The boss's absent slots are not looked up, so their partIndex entries keep the value
            // they had.
            if (vampireKind == kKindBoss && isBossMissing(slot)) {
                continue;
            }
            partIndex[slot] = model->findPart(kPartNames[slot], 1);
        }
        // Everything severed before grows back.
        for (int32_t slot = kJewelleryCount; slot < kPartCount; ++slot) {
            // Slots below kJewelleryCount are jewellery. They are left out here because the
            // jewellery functions further down decide which of them show.
            showSlot(slot, true);
        }
        // A respawn keeps the simulation already loaded and only binds it to the model again.
        if (reloadBoneSim) {
            boneSim.clear();
            // A kind outside 0 to kKindBoss is replaced by kKindNone before it indexes the file
            // table.
            const int32_t kind = vampireKind >= 0 && vampireKind <= kKindBoss ? vampireKind : kKindNone;
            boneSim.load(kBoneSimFiles[kind]);
        }
        boneSim.bindToModel(&motion);
    }

    buildPartTree();
    if (vampireKind == kKindBoss) {
        showBossJewellery();
    } else {
        randomizeJewellery();
    }

    // An empty first name marks hands that were not filled in. Hands that already have a name are
    // kept.
    if (numCarryHands >= 1 && carryHands[0].name[0] == '\0') {
        setDefaultCarryHands();
    }
    // A failed search puts -1 back, whatever it wrote to the handle, so the test for hand >= 0
    // below can rely on it.
    handRight = -1;
    handRight2 = -1;
    if (!findCarryHand("HAND_RIGHT", &handRight)) {
        handRight = -1;
        debugPrintf("WARNING: %s has no carry hand %s\n", name, "HAND_RIGHT");
    }
    if (!findCarryHand("HAND_RIGHT2", &handRight2)) {
        handRight2 = -1;
        debugPrintf("WARNING: %s has no carry hand %s\n", name, "HAND_RIGHT2");
    }
    // Both carry hands depend on the right hand part, including hands that did not come from the
    // default table.
    for (const int32_t hand : {handRight, handRight2}) {
        if (hand >= 0) {
            carryHands[hand].requiredPart = partIndex[kPartRHand];
        }
    }

    if (ourPost != nullptr) {
        stateWord = 1;
    }
    dissolveNext = 0;
    clearRememberedPoint();
    pathRequest.setCellMask(pathRequest.getCellMask());
    if (hasPatrolPattern()) {
        collectPatrolPoints(kPathCellMask);
    }
    aiWordB = 2;
    stance = 2;
    // Copies of table entries, so they must be taken after the lookups and renewed at each
    // binding.
    headBone = vampireBones[kBoneHead];
    headPart = partIndex[kPartHead];
}

void CVampire::setup() {
    if (hasModel()) {
        motion.preCache();
    }
    CEnemy::setup();
    bindBody(true);
}

// The new life starts after the body is bound, and the hit points are written after the base
// class's spawn so that these values are the ones that stand.
void CVampire::spawn(const CVector& newPosition, const CVector& newAngles) {
    if (hasModel()) {
        motion.preCache();
    }
    CEnemy::setup();
    bindBody(false);
    startNewLife();
    if (hasModel()) {
        motion.setDesiredState(0);
        // The motion is started by name, then its own state becomes the desired one, so that the
        // wish and the motion being played agree. If no motion is current, the wish for state 0
        // remains.
        motion.setMotionByName("stand1", 0.0f);
        if (const SMotion* const stand = motion.getCurrentMotion()) {
            motion.setDesiredState(stand->state);
        }
    }
    CEnemy::spawn(newPosition, newAngles);
    hitPoints = kHitPoints;
    maxHitPoints = kHitPoints;
}

void CVampire::startNewLife() {
    bodyState = 0;
    std::fill(std::begin(limbWound), std::end(limbWound), 0.0f);
    feedTimer = 0.0f;
    stunTimer = 0.0f;
    leapCoolDown = 0.0f;
    deathTimer = 0.0f;
    frenzied = 0;
    rageMeter = 0.0f;
    frenzyTimer = 0.0f;
    wallHit = 0;
    leapWanted = 1;
    wallPoint = CVector{0.0f, 0.0f, 0.0f};
    movingFlag = 0;
    // Slots count from 0, so only a negative value means that nothing is growing. With regrowDone
    // at 0, a slot number here would make process take the core for unfinished.
    regrowingPart = -1;
    regrowProgress = 0.0f;
    regrowDone = 0;
    drainLevel = 0;
    brokeFree = 0;
    harpoonedFromFront = 0;
    lastMountPosition = CVector{0.0f, 0.0f, 0.0f};
    lastMountAngles = CVector{0.0f, 0.0f, 0.0f};
    splitPush = CVector{0.0f, 0.0f, 0.0f};
    splitPushMove = CVector{0.0f, 0.0f, 0.0f};
    attackSerial = 0;
    // Bones that burned away or were growing back take their full size again.
    for (SBoneDisolve& slot : dissolveRing) {
        slot = SBoneDisolve{};
    }
    for (int32_t bone = 0; bone < kBoneCount; ++bone) {
        scaleTableBone(bone, 1.0f);
    }
    // Sounds of the life before would play on with no handle to stop them.
    stopLimbSound();
    // Zero stands for no sound. Clearing the handle after the kill lets the next regrowCore start
    // a sound of its own.
    if (regrowSoundHandle != 0) {
        gSound.killSfx(regrowSoundHandle);
        regrowSoundHandle = 0;
    }
}

// The base class enters last, when the path mask, patrol points and kind are already in place.
void CVampire::enterSet() {
    pathRequest.setCellMask(kPathCellMask);
    if (hasPatrolPattern()) {
        collectPatrolPoints(kPathCellMask);
    }
    decideKind();
    CBraskActor::enterSet();
}

// Translates slots into the model's part indices on both sides. The first row, for example, gives
// five calls, one for each right finger, all with the right hand's index as parent.
void CVampire::buildPartTree() {
    for (const SParentRun& run : kPartTree) {
        const int32_t parent = run.parent >= 0 ? partIndex[run.parent] : -1;
        for (int32_t slot = run.first; slot <= run.last; ++slot) {
            setPartParent(partIndex[slot], parent);
        }
    }
}

// One style is drawn for the whole body, so sticks and rings are not mixed. Everything is hidden
// first, or pieces from an earlier call would stay on. With style 1 and a count of 2, the ears
// show both ring pairs, four slots in all.
void CVampire::randomizeJewellery() {
    const int32_t style = randomInt(0, 1);
    for (int32_t slot = 0; slot < kJewelleryCount; ++slot) {
        showSlot(slot, false);
    }
    for (const SJewelleryGroup& group : kJewellery) {
        const int32_t count = randomInt(group.minCount, group.maxCount);
        // The second bound is the size of the entry table and holds even if a group's maxCount
        // were set higher.
        for (int32_t entry = 0; entry < count && entry < 3; ++entry) {
            for (const int32_t slot : group.slots[style][entry]) {
                showSlot(slot, true);
            }
        }
    }
}

void CVampire::showBossJewellery() {
    for (int32_t slot = 0; slot < kJewelleryCount; ++slot) {
        // Each slot is either shown or hidden by this one test, so no clearing pass is needed
        // before it. Only the run from nose ring 1 to nose ring 6 is hidden.
        showSlot(slot, slot < kPartNoseRing1 || slot > kPartNoseRing6);
    }
}

// Needs vampireBones and partIndex to be filled already, since it copies indices out of them.
void CVampire::setDefaultCarryHands() {
    setCarryHands(kDefaultHands, kCarryHandCount);
    // Bounded by numCarryHands too, so that no hand beyond those in use is written.
    for (int32_t i = 0; i < kCarryHandCount && i < numCarryHands; ++i) {
        carryHands[i].bone = vampireBones[kDefaultHandBones[i]];
        carryHands[i].hideCarried = kDefaultHandHeld[i];
        carryHands[i].carryMask = kHandFlags;
        carryHands[i].requiredPart = partIndex[kPartRHand];
    }
}
