// The soldier's set-up: bones, motions, dress, carry hands, patrol points; his state reset.
#include "core/creatures/soldier/soldier.h"

#include "core/anim/skeleton.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/game/sound.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <iterator>

namespace {

using S = CSoldier;

// Kept in the order of the kBone indexes: setup() stores the bone found for entry b in
// soldierBones[b], so moving a name here would hand other code the wrong bone.
constexpr const char* kBoneNames[S::kBoneCount] = {
    "Bip01 Head",    "Bip01 Pelvis",  "Bip01 L ForeArm", "Bip01 R ForeArm", "Bip01 L UpperArm", "Bip01 R UpperArm",
    "Bip01 L Foot",  "Bip01 R Foot",  "Bip01 L Hand",    "Bip01 R Hand",    "Bip01 Spine",      "Bip01 Spine1",
    "Bip01 Spine2",  "Bip01 R Thigh", "Bip01 R Calf",    "Bip01 L Thigh",   "Bip01 L Calf"};

// Three groups of three, the pistol, rifle and fast runs. runMotions keeps the same order:
// "runrifles" is entry 1 of group 1, so its index is 1 * 3 + 1 = 4.
constexpr const char* kRunMotionNames[S::kRunMotionCount] = {"runpistolw", "runpistols", "runpistole",
                                                             "runriflew",  "runrifles",  "runriflee",
                                                             "runfastw",   "runfasts",   "runfaste"};

// The motion whose frame 12 places the feeder, per mount type.
constexpr const char* kMountMotions[kMountTypeCount] = {"groundfedonback", "groundfedonfront", "standgetmounted",
                                                           "standgetmounted"};
constexpr float kMountFrame = 12.0f;
constexpr float kGrenadeReleaseFrame = 58.0f;

constexpr float kSoldierGuardDistance = 200.0f;
constexpr int32_t kOnFoot = 2;
// Gives 6.0. The two clocks that start here count up in updateTimers(), so a fresh soldier looks
// as if his last sever and weapon drop were 6.0 ago, not just now.
constexpr float kClockStart = 3.0f * 2.0f;

// The model's motion of the name, or the fatal error naming both.
int32_t requiredMotion(CDeformableModelInstance& instance, const char* const motionName) {
    const int32_t found = instance.getSkeletonPtr()->findMotion(motionName, 0);
    if (found < 0) {
        FATAL_ERROR("Can't find motion \"%s\" in motion list of model %s", motionName, instance.modelName);
    }
    return found;
}

// The model-space point of the bone at the motion's frame.
CVector bonePointAt(CDeformableModelInstance& instance, const int32_t motionIndex, const float frame,
                           const int32_t bone) {
    // Leaves the model posed at this frame, so a caller must restore the pose when it has finished
    // sampling, as setup() does with updatePose().
    instance.applyMotionFrame(motionIndex, frame, -1);
    CVector point;
    return instance.getBoneWorldMatrix(point, bone);
}

}  // namespace

// The order matters: the model is settled first, then its bones and parts are looked up, and after
// that come the sampled points that need those bones. Without a model the lookups and samples are
// skipped, while the rest of the state is still set.
void CSoldier::setup() {
    const bool bound = hasModel();
    if (bound) {
        motion.preCache();
    }

    const int32_t modelType = soldierTypeOfModel(motion.modelName);
    if (modelType == kTypeDiseased) {
        // The type was read from the name before this swap and isn't read again, so either model
        // counts as diseased. The new name needs its own preCache() before the skeleton is fetched
        // below.
        motion.setModelName(randomChance(0.5f) ? "diseased.dfm" : "mutatelitev2.dfm");
        motion.preCache();
    }
    // Type 0 leaves soldierType as it was.
    if (modelType != 0) {
        soldierType = modelType;
    }

    // Bones and motions of the skeleton finally chosen, for this soldier alone.
    std::fill(std::begin(soldierBones), std::end(soldierBones), -1);
    std::fill(std::begin(runMotions), std::end(runMotions), -1);
    if (bound) {
        const CSkeleton* const skeleton = motion.getSkeletonPtr();
        if (skeleton->stateCount < kStateCount) {
            FATAL_ERROR("CSoldier::setup - skeleton %s of model %s has %d motion states, a soldier needs %d",
                        skeleton->name, motion.modelName, skeleton->stateCount, kStateCount);
        }
        if (skeleton->boneCount > kMaxSkeletonBones) {
            FATAL_ERROR("CSoldier::setup - skeleton %s of model %s has %d bones, a soldier takes at most %d",
                        skeleton->name, motion.modelName, skeleton->boneCount, kMaxSkeletonBones);
        }
        for (int32_t b = 0; b < kBoneCount; ++b) {
            soldierBones[b] = skeleton->findBone(kBoneNames[b], 0);
            if (soldierBones[b] < 0) {
                FATAL_ERROR("Can't find bone %s in skeleton %s of model %s!", kBoneNames[b], skeleton->name,
                            motion.modelName);
            }
        }
    }

    std::fill(std::begin(soldierParts), std::end(soldierParts), -1);
    // The tree is rebuilt from the slots: a respawn may bring another model.
    std::fill(std::begin(partParent), std::end(partParent), -1);
    if (bound) {
        dressBody();
    }

    resetSoldierState();
    setupCarryHands();

    if (soldierType != kTypeStalker) {
        guardDistance = kSoldierGuardDistance;
    }
    if (ourPost != nullptr) {
        stateWord = 1;
    }
    clearRememberedPoint();
    // 0x48 is 0x40 plus 0x08, so the jetpack troops keep the walking bit and add another. The mask
    // must be set before the patrol points are collected, as that call is given the mask read back
    // from the request.
    const int32_t mask = soldierType == kTypeJetpack ? kFlyingCellMask : kWalkCellMask;
    pathRequest.setCellMask(mask);
    if (hasPatrolPattern()) {
        collectPatrolPoints(pathRequest.getCellMask());
    }

    aiWordB = kOnFoot;
    boneDissolveNext = 0;
    setupHeading = angles.y;
    morale = courage + loyalty;
    sinceLastSever = kClockStart;
    sinceWeaponDropped = kClockStart;

    if (bound) {
        // Filled on the first set-up that has a model; once the flag is set, later calls skip
        // these poses.
        if (!mountAlignmentsFilled) {
            for (int32_t type = 0; type < kMountTypeCount; ++type) {
                mountAlignments[type] = SAllignment{};
                // getMountingInfo() reads the pelvis from the current pose, so this frame must be
                // applied first. Types 2 and 3 share a motion and differ just by their offset
                // rows.
                motion.applyMotionFrame(requiredMotion(motion, kMountMotions[type]), kMountFrame, -1);
                const SXform placement = getMountingInfo(type);
                getTranslation(placement, mountAlignments[type].offset);
                transformToAngles(placement, mountAlignments[type].angles);
            }
            mountAlignmentsFilled = true;
        }
        // Kept in model space; releaseGrenade() turns it into a world point with localToWorld() at
        // the throw. The left hand is sampled here, the right hand for the two firing points.
        grenadeReleasePoint = bonePointAt(motion, requiredMotion(motion, "throwgrenade"), kGrenadeReleaseFrame,
                                          soldierBones[kBoneLHand]);
        standFirePoint = bonePointAt(motion, requiredMotion(motion, "ready2firerifle"), 0.0f, soldierBones[kBoneRHand]);
        // requiredMotion() ends in a fatal error when a motion is lacking, so the diseased aren't
        // asked for this one and kneelFirePoint keeps its earlier value.
        if (soldierType != kTypeDiseased) {
            kneelFirePoint =
                bonePointAt(motion, requiredMotion(motion, "kneelfirerifle"), 0.0f, soldierBones[kBoneRHand]);
        }
        motion.updatePose();
    }

    std::fill(std::begin(choiceWords), std::end(choiceWords), 0);
    loquaciousness = 1.0f;
    headBone = soldierBones[kBoneHead];
    headPart = soldierParts[kPartHead1];

    // For the diseased the slots keep the -1 from the fill above, so a reader of runMotions must
    // allow for it.
    if (bound && soldierType != kTypeDiseased) {
        for (int32_t m = 0; m < kRunMotionCount; ++m) {
            runMotions[m] = requiredMotion(motion, kRunMotionNames[m]);
        }
    }

    CEnemy::setup();
    mouthAlwaysPosed = 1;
    cacheFedOnLipSync();
}

// setup() calls this on each run, so a field that must not carry over from one life to the next
// has to be cleared here or in the two resets called at the end.
void CSoldier::resetSoldierState() {
    // A new life: whole, not fed on, not fallen, and lays his pool when he dies.
    bodyState = 0;
    blownApart = 0;
    feedTimer = 0.0f;
    drainLevel = 0;
    brokeFree = 0;
    resistTimer = 0.0f;
    disarmed = 0;
    cowering = 0;
    fallStartHeight = 0.0f;
    lastMountPosition = CVector{0.0f, 0.0f, 0.0f};
    lastMountAngles = CVector{0.0f, 0.0f, 0.0f};
    harpoonedFromFront = 0;
    grenadeCooldown = 0.0f;
    grenadeVelocity = CVector{0.0f, 0.0f, 0.0f};
    ambushStage = 0;
    std::fill(std::begin(ambushStageRaised), std::end(ambushStageRaised), 0);
    stalkerDropTimer = 0.0f;
    stalkerFlinchTimer = 0.0f;
    controlledSeverTimer = 0.0f;
    heroGuard = 0;
    grenadeArmed = 0;
    hurtTimer = 0.0f;
    attackSerial = 0;
    goalChoiceWord = -1;
    jetpackFuse = 0.0f;
    jetpackSparkTimer = 0.0f;
    jetpackBurning = 0;
    jetpackExploded = 0;
    flying = 0;
    // A respawned soldier's sounds would play on with no handle to stop them.
    gSound.killSfx(jetSound);
    gSound.killSfx(jetpackBurnSound);
    gSound.killSfx(gasMaskSound);
    // Zeroed after the kills, which need the old handles.
    jetSound = 0;
    jetpackBurnSound = 0;
    gasMaskSound = 0;
    gasMaskSoundKind = 0;
    aimPoint = CVector{0.0f, 0.0f, 0.0f};
    lastRunStick[0] = 0.0f;
    lastRunStick[1] = 0.0f;
    resetGoalState();
    resetMotionWords();
}
