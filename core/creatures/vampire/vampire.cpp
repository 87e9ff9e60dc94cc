// The vampire's actor type, part and bone names, properties, kinds and queries.
#include "core/creatures/vampire/vampire.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/anim/motion.h"
#include "support/random.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <strings.h>

// Holds what the rest of the vampire code looks things up in: the actor type, the part and bone
// names, the saved properties and the small queries. Fixed slots stand for parts and bones, and
// partIndex and vampireBones translate them into the indices of the loaded model, with -1 for one
// that is absent. Kind comes from the model's name, while the death state comes from the current
// motion, so both depend on motion being set up first.
SActorType CVampire::actorType;
int32_t CVampire::loadedVersion = CVampire::kVersion;
SAllignment CVampire::mountAlignments[kMountTypeCount];

// Entry n names slot n of EPart, so the two orders must match: entry 56, the first after the
// jewellery, is rfinger1 and belongs to kPartRFinger1. Moving a name without its slot would make
// that slot stand for another part.
const char* const CVampire::kPartNames[kPartCount] = {
    "rarmstick1", "rarmstick2", "rarmstick3", "rarmring1",  "rarmring2",  "rarmring3",  "larmring1",  "larmring2",
    "larmring3",  "larmstick1", "larmstick2", "larmstick3", "rearstick1", "rearring1",  "rearstick2", "rearring2",
    "learring1",  "learstick1", "learring2",  "learstick2", "nosering1",  "nosering2",  "nosering3",  "nosering4",
    "nosering5",  "nosering6",  "neckstick1", "neckstick2", "neckstick3", "neckring1",  "neckring2",  "neckring3",
    "rnipstick1", "rnipstick2", "rnipstick3", "lnipstick1", "lnipstick2", "lnipstick3", "rnipring1",  "rnipring2",
    "rnipring3",  "lnipring1",  "lnipring2",  "lnipring3",  "rlegstick1", "rlegring1",  "rlegstick2", "rlegring2",
    "rlegstick3", "rlegring3",  "llegstick1", "llegstick2", "llegstick3", "llegring1",  "llegring2",  "llegring3",
    "rfinger1",   "rfinger2",   "rfinger3",   "rfinger4",   "rfinger5",   "lfinger1",   "lfinger2",   "lfinger3",
    "lfinger4",   "lfinger5",   "rfoot",      "lfoot",      "rhand",      "lhand",      "r4arm",      "l4arm",
    "rshin",      "lshin",      "rtit1",      "ltit1",      "rtit2",      "ltit2",      "rtit3",      "ltit3",
    "rarm",       "larm",       "rthigh",     "lthigh",     "head",       "jaw",        "neck",       "torso1",
    "torso2",     "torso3",     "tail",       "waist",      "rwing",      "lwing",
};

// Ordered as EBone in the same way: entry 5 is the head, kBoneHead.
const char* const CVampire::kBoneNames[kBoneCount] = {
    "Bip01 Pelvis",      "Bip01 Spine",       "Bip01 Spine1",      "Bip01 Spine2",      "Bip01 Neck",
    "Bip01 Head",        "Bip01 Ulip",        "Bip01 Cornerlip",   "Bip01 Jaw",         "Bip01 Llip",
    "Bip01 earringL01",  "Bip01 earringL02",  "Bip01 earringR01",  "Bip01 earringR02",  "Bip01 nosering",
    "Bip01 L Clavicle",  "Bip01 L UpperArm",  "Bip01 L Forearm",   "Bip01 L Hand",      "Bip01 L Finger0",
    "Bip01 L Finger1",   "Bip01 L Finger2",   "Bip01 L Finger3",   "Bip01 L Finger4",   "Bip01 R Clavicle",
    "Bip01 R UpperArm",  "Bip01 R Forearm",   "Bip01 R Hand",      "Bip01 R Finger0",   "Bip01 R Finger1",
    "Bip01 R Finger2",   "Bip01 R Finger3",   "Bip01 R Finger4",   "Bip01 titR01",      "Bip01 nipringr01",
    "Bip01 titL01",      "Bip01 nipringL01",  "Bip01 titR02",      "Bip01 nipringr02",  "Bip01 titL02",
    "Bip01 nipringL02",  "Bip01 titL03",      "Bip01 nipringL03",  "Bip01 titr03",      "Bip01 nipringr03",
    "Bip01 L Thigh",     "Bip01 L Calf",      "Bip01 L HorseLink", "Bip01 L Foot",      "Bip01 R Thigh",
    "Bip01 R Calf",      "Bip01 R HorseLink", "Bip01 R Foot",      "Bip01 Tail",
};

// The name lists and the slot enums must stay the same length.
static_assert(std::size(CVampire::kPartNames) == CVampire::kPartCount);
static_assert(std::size(CVampire::kBoneNames) == CVampire::kBoneCount);
// Pins the border between the two groups, 94 parts in all, so a part added to either one stops the
// build until these counts are looked at again.
static_assert(CVampire::kJewelleryCount == 56 && CVampire::kBodyPartCount == 38);

namespace {

// The registry's factory: a new vampire, or null when memory runs out.
CBraskActor* createVampire() {
    return new (std::nothrow) CVampire();
}

const SActorTypeRegistrar registerVampire(CVampire::actorType, "CVampire", createVampire, &CVampire::loadedVersion,
                                          CVampire::kVersion, &CEnemy::actorType, sizeof(CVampire));

constexpr float kVampireRadius = 0.9f;
constexpr float kVampireHeight = 6.0f;
constexpr float kVampireVictimHeight = 200.0f;
constexpr float kVampireSmellDistance = 10.0f;

struct SKindRow {
    const char* model;
    int32_t kind;
};

constexpr SKindRow kKinds[] = {
    {"vampette.dfm", CVampire::kKindVampette},
    {"vamp.dfm", CVampire::kKindVampire},
    {"hedrox.dfm", CVampire::kKindBoss},
};

struct SLiking {
    const char* className;
    int32_t liking;
};

// The first class the other actor is decides; a bat is also disliked when it hurt us last.
constexpr SLiking kLikings[] = {
    {"CBatCreature", 100}, {"CBeliar", -80}, {"CButcheress", 0}, {"CDaemite", 0}, {"CDaemWar", 0},
    {"CGemini", -70},      {"CHedrox", 100}, {"CHeinrich", -80}, {"CMainCharacter", -90}, {"CMaraisreq", -50},
    {"CMech", -25},        {"CMentor", -70}, {"CMutate", 0},     {"CQueen", 0},           {"CSoldier", -70},
    {"CStalker", 0},       {"CVampire", 100},
};
// Replaces the 100 of the CBatCreature row, for the one bat that is lastAttacker.
constexpr int32_t kBatAttackerLiking = -25;

// These are entries of the bone table, not skeleton indices; getTargetPoints translates them.
// Their order is the order of the points it returns, from the legs up to the head.
constexpr int32_t kTargetBones[CVampire::kTargetPointCount] = {
    CVampire::kBoneRHorseLink, CVampire::kBoneLHorseLink, CVampire::kBoneRHand,     CVampire::kBoneLHand,
    CVampire::kBoneRForearm,   CVampire::kBoneLForearm,   CVampire::kBoneRThigh,    CVampire::kBoneLThigh,
    CVampire::kBoneRUpperArm,  CVampire::kBoneLUpperArm,  CVampire::kBoneSpine,     CVampire::kBoneSpine1,
    CVampire::kBoneSpine2,     CVampire::kBoneHead,
};

// Persona values weigh distances and divide: never NaN or negative.
void legacyFloat(float* const value, const char* const description) {
    propertyFloat(value, description);
    // The negated test also catches a value that is not a number, since comparing it is false:
    // both that and -0.3 become 0. Saving leaves the value alone.
    if (propertyLoading() && !(*value >= 0.0f)) {
        *value = 0.0f;
    }
}

}  // namespace

CVampire::CVampire() {
    // The queries take -1 as absent, whereas an index of 0 would point at a real part or bone.
    std::fill(std::begin(partIndex), std::end(partIndex), -1);
    std::fill(std::begin(vampireBones), std::end(vampireBones), -1);
    motion.setModelName("hedrox.dfm");
    radius = kVampireRadius;
    height = kVampireHeight;
    victimHeight = kVampireVictimHeight;
    smellDist = kVampireSmellDistance;
    stateWord = 0;
    renderSecond = 1;
    voiceLetter = static_cast<char>('a' + randomInt(0, 0));

    // Each vampire gets its own temper, with marksmanship drawn from a lower range. Version 1 data
    // overwrites these below, except evasiveness, which is not read there.
    courage = randomFloat(0.5f, 1.0f);
    loyalty = randomFloat(0.5f, 1.0f);
    marksmanship = randomFloat(0.2f, 0.5f);
    loquaciousness = randomFloat(0.5f, 1.0f);
    evasiveness = randomFloat(0.5f, 1.0f);
    intelligence = randomFloat(0.5f, 1.0f);
    aggression = randomFloat(0.5f, 1.0f);
    valor = randomFloat(0.5f, 1.0f);

    hitPoints = kHitPoints;
    maxHitPoints = kHitPoints;
    setCarryHandCount(kCarryHandCount);
}

CVampire::~CVampire() {
    boneSim.clear();
}

// ---------------------------------------------------------------------------------------------
// Properties

void CVampire::exchangeProperties() {
    const bool loading = propertyLoading();
    // Saving uses the current version, so it writes just the base properties, the model and the
    // motion state. The fields under the version tests are read only from version 1 data, and
    // their order has to stay that of the old layout.
    const int32_t v = loading ? loadedVersion : kVersion;
    CEnemy::exchangeProperties();
    if (v < 2) {
        propertyFloat(&speed, "speed");
        // The speed scales the frame time: never NaN, negative or without bound.
        if (loading && !(speed >= 0.0f && speed <= 100.0f)) {
            // Too large a speed is cut to the limit, while a negative one or one that is not a
            // number falls back to normal: 250 becomes 100, and -2 becomes 1.
            speed = speed > 100.0f ? 100.0f : 1.0f;
        }
    }
    propertyDeformableModel(&motion, "modelName");
    propertyMotionState(&motion, "motion state");
    if (v >= 2) {
        return;
    }
    // Read into a local first, so that a reserved reference ends as null and never reaches
    // ourPost.
    CBraskActor* post = ourPost;
    propertyActorRef(&post, "ourPost");
    if (loading) {
        ourPost = isReservedActorRef(post) ? nullptr : post;
    }
    propertyInt(&holdPosFlag, "holdPosFlag");
    propertyString(postModeCond, kEnemyTextSize, "holdPosCond");
    legacyFloat(&loquaciousness, "loquaciousness");
    legacyFloat(&courage, "courage");
    legacyFloat(&loyalty, "loyalty");
    legacyFloat(&marksmanship, "marksmanship");
    legacyFloat(&intelligence, "intelligence");
    legacyFloat(&aggression, "aggression");
    legacyFloat(&valor, "valor");
    propertyInt(&postModeFlag, "postModeFlag");
    propertyString(postModeCond, kEnemyTextSize, "postModeCond");
    // Read only to step over the old field; the value is dropped, as is nextPoint below.
    int32_t largestIndex = -1;
    propertyInt(&largestIndex, "largestPatrolPointIndex");
    propertyInt(&currentPatrolPointIndex, "currentPatrolPointIndex");
    CBraskActor* nextPoint = nullptr;
    propertyActorRef(&nextPoint, "nextPatrolPoint");
    // Leaves either -1 or an index below kMaxStoredPatrolPoints, whatever the data held.
    if (loading && (currentPatrolPointIndex < -1 || currentPatrolPointIndex >= kMaxStoredPatrolPoints)) {
        currentPatrolPointIndex = -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

int32_t CVampire::kindOfModel(const char* const modelName) {
    if (modelName == nullptr) {
        return kKindNone;
    }
    for (const SKindRow& row : kKinds) {
        // The whole name must match apart from letter case: VAMP.DFM is the vampire, while
        // vamp2.dfm has no row and gives kKindNone.
        if (strcasecmp(modelName, row.model) == 0) {
            return row.kind;
        }
    }
    return kKindNone;
}

void CVampire::decideKind() {
    const int32_t kind = kindOfModel(motion.modelName);
    if (kind != kKindNone) {
        vampireKind = kind;
    }
}

// The -1 lies outside the state ranges tested below, so a live vampire without a motion counts as
// neither dying nor in a class motion.
int32_t CVampire::currentState() const {
    if (motion.getMotionList() == nullptr) {
        return -1;
    }
    const SMotion* const current = motion.getCurrentMotion();
    return current != nullptr ? current->state : -1;
}

bool CVampire::hasPart(const int32_t slot) const {
    // The order matters: the slot is checked before it indexes partIndex, and the part index
    // before it goes to the motion.
    return slot >= 0 && slot < kPartCount && partIndex[slot] >= 0 && motion.getPartStatus(partIndex[slot]);
}

void CVampire::showSlot(const int32_t slot, const bool shown) {
    if (slot >= 0 && slot < kPartCount && partIndex[slot] >= 0 && hasModel()) {
        motion.setPartStatus(partIndex[slot], shown ? 1 : 0);
    }
}

// Judged by the motion and not by hit points: states 52 to 59 are dying and 60 to 66 dead, so a
// vampire out of hit points still reports 0 until such a motion plays. One that is not live
// reports 2 whatever it plays.
int32_t CVampire::deathState() {
    if (createStatus != CREATE_LIVE) {
        return 2;
    }
    const int32_t state = currentState();
    if (state >= 60 && state <= 66) {
        return 2;
    }
    if (state >= 52 && state <= 59) {
        return 1;
    }
    return 0;
}

bool CVampire::inClassMotionRange() {
    const int32_t state = currentState();
    return state >= 101 && state <= 108;
}

int32_t CVampire::dispositionToward(CBraskActor* const other) {
    for (const SLiking& row : kLikings) {
        if (actorIsA(other, row.className)) {
            // Only a bat can lose its liking this way; another vampire that hurt us last still
            // gets its 100.
            if (row.liking == 100 && std::strcmp(row.className, "CBatCreature") == 0 && other == lastAttacker) {
                return kBatAttackerLiking;
            }
            return row.liking;
        }
    }
    // A class without a row is met with indifference.
    return 0;
}

// The array needs room for kTargetPointCount points, as all 14 are written each time. A bone the
// skeleton lacks gives the vampire's position instead, so every point keeps its index; without a
// model, all of them are the position.
int32_t CVampire::getTargetPoints(CVector* const points) {
    const int32_t bones = hasModel() ? motion.boneCount : 0;
    for (int32_t i = 0; i < kTargetPointCount; ++i) {
        const int32_t bone = vampireBones[kTargetBones[i]];
        if (bone >= 0 && bone < bones) {
            motion.getBoneOrigin(points[i], bone);
        } else {
            points[i] = position;
        }
    }
    return kTargetPointCount;
}
