// Beliar, the growing boss: its rival, growth, spikes, damage and death.
#include "core/creatures/beliar.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/creatures/creature.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

// Runs the body of a growing boss: tables for skeleton, parts and spikes, then the set-up, hit
// rules, growth and frame step built on them. Table entries are class indices, which classBone and
// partIndex turn into model indices at run time. Each frame process counts timers down, poses the
// model, lets the AI act, moves the body and poses it again, laying spike rotations and body scale
// on top both times. Growth raises sizeLevel and sizeScale, which the pelvis scale, collision
// size, debris and blast resistance follow. Hits arrive through takeDamage, which lowers hitPoints
// and hands over to die at zero.
SActorType CBeliar::actorType;
int32_t CBeliar::loadedVersion = CBeliar::kVersion;
const CVector CBeliar::kArenaCentre = {-337.178f, 90.0938f, 0.933651f};

namespace {

// Registration runs during static initialisation. Objects in one source file are initialised in
// the order they are defined, so this must stay below actorType and loadedVersion.
const SActorTypeRegistrar registerBeliar(CBeliar::actorType, "CBeliar", newActorOfClass<CBeliar>, &CBeliar::loadedVersion,
                                         CBeliar::kVersion, &CEnemy::actorType, sizeof(CBeliar));

using B = CBeliar;

// The position of a name here is its class bone index. Code reaches the bones through boneOf, so a
// changed order carries over by itself, but a changed spelling has to be matched at each boneOf
// call.
constexpr const char* kBones[] = {
    "Bip01 Pelvis",       "Bip01 Spine",        "Bip01 R Thigh",      "Bip01 R Calf",      "Bip01 R HorseLink",
    "Bip01 R Foot",       "Bip01 R Toe0",       "bip01 flap1",        "bip01 flap2",       "Bip01 L Thigh",
    "Bip01 L Calf",       "Bip01 L HorseLink",  "Bip01 L Foot",       "Bip01 L Toe0",      "Bip01 Spine1",
    "bip01 ribspike_R2",  "bip01 ribspike_L2",  "Bip01 Spine2",       "bip01 heartbone01", "bip01 heartbone02",
    "bip01 ribspike_L1",  "bip01 ribspike_R1",  "Bip01 Neck",         "Bip01 R Clavicle",  "Bip01 R UpperArm",
    "Bip01 R Forearm",    "Bip01 R Hand",       "Bip01 R Finger2",    "Bip01 R Finger21",  "Bip01 R Finger1",
    "Bip01 R Finger11",   "Bip01 L Finger04",   "Bip01 L Finger05",   "Bip01 R Finger0",   "Bip01 R Finger01",
    "Bip01 L Clavicle",   "Bip01 L UpperArm",   "Bip01 L Forearm",    "Bip01 L Hand",      "Bip01 L Finger2",
    "Bip01 L Finger21",   "Bip01 L Finger1",    "Bip01 L Finger11",   "Bip01 L Finger02",  "Bip01 L Finger03",
    "Bip01 L Finger0",    "Bip01 L Finger01",   "bip01 capeL1",       "bip01 capel2",      "bip01 cape1",
    "bip01 cape2",        "bip01 capeR1",       "bip01 capeR2",       "Bip01 Head",        "Bip01 mandible",
    "Bip01 Lowlip",       "Bip01 Corners",      "Bip01 Uplip",        "Bip01 eyeBrow",     "bip01 hairL1",
    "bip01 hairL2",       "bip01 hair1",        "bip01 hair2",        "bip01 hairR1",      "bip01 hairR2"};
// Must keep the order of EPart, since the enum values index this table. The assert below compares
// only the counts and would not notice two swapped names.
constexpr const char* kParts[] = {"torso",    "heart", "reye",  "leye", "teeth", "sign", "evilhand", "rrib1", "rrib2",
                                  "lrib1",    "lrib2", "rarm",  "larm", "rleg",  "lleg", "head",     "waist"};
static_assert(std::size(kBones) == 65);
static_assert(std::size(kParts) == B::kPartCount);
static_assert(std::size(kBones) <= kMaxCreatureBones);

// The index of a class bone by name; -1 names no bone and fails the build where it is used.
constexpr int32_t boneOf(const std::string_view name) {
    // The comparison is exact, upper and lower case included: the table holds both "Bip01" and
    // "bip01" prefixes, so "Bip01 heartbone01" would give -1.
    for (size_t i = 0; i < std::size(kBones); ++i) {
        if (name == kBones[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

constexpr int32_t kBonePelvis = boneOf("Bip01 Pelvis");
constexpr int32_t kBeliarBoneSpine1 = boneOf("Bip01 Spine1");
constexpr int32_t kBoneHeart = boneOf("bip01 heartbone01");
constexpr int32_t kBeliarBoneHead = boneOf("Bip01 Head");
static_assert(kBonePelvis >= 0 && kBeliarBoneSpine1 >= 0 && kBoneHeart >= 0 && kBeliarBoneHead >= 0);

// The bones growth throws debris from.
constexpr int32_t kGrowthBones[] = {
    boneOf("Bip01 Neck"),       boneOf("Bip01 Head"),       boneOf("Bip01 L Hand"),     boneOf("Bip01 R Hand"),
    boneOf("Bip01 R Clavicle"), boneOf("Bip01 L Clavicle"), boneOf("Bip01 R Forearm"),  boneOf("Bip01 L Forearm"),
    boneOf("Bip01 R UpperArm"), boneOf("Bip01 L UpperArm"), boneOf("Bip01 Pelvis"),     boneOf("Bip01 Spine"),
    boneOf("Bip01 Spine1"),     boneOf("Bip01 Spine2"),     boneOf("Bip01 L Thigh"),    boneOf("Bip01 R Thigh"),
    boneOf("Bip01 L Calf"),     boneOf("Bip01 R Calf"),     boneOf("Bip01 L Foot"),     boneOf("Bip01 R Foot")};
static_assert(std::size(kGrowthBones) == 20);
static_assert(std::find(std::begin(kGrowthBones), std::end(kGrowthBones), -1) == std::end(kGrowthBones));

// The six spikes: id, bone, yaw and pitch ranges in degrees (lower, upper), tip offset in the bone.
struct SSpikeRow {
    int32_t id;
    int32_t bone;
    float yawLower;
    float yawUpper;
    float pitchLower;
    float pitchUpper;
    CVector tip;
};
// Rows are stored in this order, not by id: spikes[1] gets id 2 and spikes[2] gets id 1. The yaw
// ranges of the left ribs mirror those of the right ones, -70 to 10 against -10 to 70.
constexpr SSpikeRow kSpikes[] = {
    {0, boneOf("bip01 ribspike_R1"), -10.0f, 70.0f, -80.0f, 80.0f, {0.046321f, -0.02393f, 1.92126f}},
    {2, boneOf("bip01 ribspike_R2"), -10.0f, 70.0f, -80.0f, 80.0f, {-0.01423f, 0.01807f, 1.93183f}},
    {1, boneOf("bip01 ribspike_L1"), -70.0f, 10.0f, -80.0f, 80.0f, {0.02393f, -0.023903f, 1.92126f}},
    {3, boneOf("bip01 ribspike_L2"), -70.0f, 10.0f, -80.0f, 80.0f, {0.089666f, 0.01807f, 1.93183f}},
    {4, boneOf("Bip01 L Finger03"), -70.0f, 30.0f, -80.0f, 80.0f, {0.035f, 0.06729f, 1.9877f}},
    {5, boneOf("Bip01 L Finger05"), -30.0f, 70.0f, -80.0f, 80.0f, {0.03853f, 0.12949f, 1.98524f}},
};
static_assert(std::size(kSpikes) == B::kSpikeCount);

constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", 0, 0},     {"CBeliar", 0, 0},          {"CButcheress", 100, 100}, {"CDaemite", -90, -90},
    {"CDaemWar", -90, -90},     {"CGemini", 100, 100},      {"CHedrox", -80, -80},     {"CHeinrich", -80, -80},
    {"CMainCharacter", -100, -100}, {"CMaraisreq", -60, -60}, {"CMech", 100, 100},     {"CMentor", -100, -100},
    {"CNest", -100, -100},      {"CMutate", -50, -50},      {"CQueen", -50, -50},      {"CSoldier", 100, 100},
    {"CStalker", 100, 100},     {"CVampire", -80, -80},
};

// Each row names a part and the part it hangs from, with -1 for the root. The eyes, teeth and sign
// hang from the head and the evil hand from the left arm, so they reach the torso through two
// steps.
constexpr SPartParentRow kPartParents[] = {
    {B::kPartTorso, -1},           {B::kPartHead, B::kPartTorso},  {B::kPartLArm, B::kPartTorso},
    {B::kPartRArm, B::kPartTorso}, {B::kPartLLeg, B::kPartTorso},  {B::kPartRLeg, B::kPartTorso},
    {B::kPartHeart, B::kPartTorso}, {B::kPartRRib1, B::kPartTorso}, {B::kPartRRib2, B::kPartTorso},
    {B::kPartLRib1, B::kPartTorso}, {B::kPartLRib2, B::kPartTorso}, {B::kPartREye, B::kPartHead},
    {B::kPartLEye, B::kPartHead},  {B::kPartTeeth, B::kPartHead},  {B::kPartSign, B::kPartHead},
    {B::kPartEvilHand, B::kPartLArm},
};

constexpr STargetPointRow kTargetPoints[] = {{B::kPartTorso, kBeliarBoneSpine1}, {B::kPartHeart, kBoneHeart}};

// A row fills only the member pointer of its own kind: the integer key sets the first pointer,
// while the string key leaves that null and sets the one after it.
const SLegacyKey kLegacyKeys[] = {
    {"postModeFlag", kLegacyInt, 1, 1, nullptr, &CEnemy::postModeFlag},
    {"postModeCond", kLegacyString, 1, 1, nullptr, nullptr, &CEnemy::postModeCond},
};

constexpr int32_t kHiddenAtSetup[] = {B::kPartREye, B::kPartLEye, B::kPartTeeth, B::kPartEvilHand, B::kPartRRib1,
                                      B::kPartLRib1};
// The same parts as in kHiddenAtSetup except the left eye, which giveParts leaves hidden.
constexpr int32_t kGivenParts[] = {B::kPartREye, B::kPartTeeth, B::kPartEvilHand, B::kPartRRib1, B::kPartLRib1};
constexpr int32_t kRibPlates[] = {B::kPartRRib1, B::kPartRRib2, B::kPartLRib1, B::kPartLRib2};

constexpr float kBeliarHitPoints = 2000.0f;
constexpr float kBeliarGuardDistance = 400.0f;
constexpr int32_t kBeliarPathCellMask = 0x40;
constexpr float kRibPlateShare = 0.15f;
constexpr float kLevelOneBlowFactor = 0.5f;
constexpr float kAttackStateSpeed = 0.7f;
constexpr float kGrowthRate = 0.1f;
constexpr float kGrowthPause = 30.0f;
constexpr float kBaseHeight = 10.0f;
constexpr float kBaseRadius = 2.3f;
constexpr int32_t kGrowthDebris = 26;
constexpr float kLargeDebrisChance = 0.01f;

}  // namespace

// The initialisers are positional, so their order must follow the fields of SCreatureClass. Each
// table goes in with its count taken from std::size, which keeps the two in step when rows are
// added.
const SCreatureClass CBeliar::kClass = {
    &CBeliar::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    kBeliarBoneHead,
    kPartHead,
    kBeliarPathCellMask,
    {{kStateDying, kStateDying}, {}},
    {{kStateDead, kStateDead}, {}},
    kTargetPoints,
    static_cast<int32_t>(std::size(kTargetPoints)),
    kDispositions,
    static_cast<int32_t>(std::size(kDispositions)),
    kPartParents,
    static_cast<int32_t>(std::size(kPartParents)),
    kLegacyKeys,
    static_cast<int32_t>(std::size(kLegacyKeys)),
    kPi,
    "stand",
    false,
};

// The collision size set here is that of size level 1, matching the defaults of sizeLevel and
// sizeScale; grow later multiplies the same base values by the new level.
CBeliar::CBeliar() : CCreatureFrame(kClass) {
    motion.setModelName("beliar.dfm");
    renderSecond = 1;
    radius = kBaseRadius;
    height = kBaseHeight;
    footHalfWidth = 1.6f;
    victimHeight = 15.0f;
    smellDist = 10.0f;
    // Victims count one serial once, so the first attack needs a fresh serial of its own.
    attackSerial = newDamageSerial();
    loquaciousness = randomFloat(0.2f, 0.5f);
    for (float* const value : {&evasiveness, &courage, &loyalty, &marksmanship, &intelligence, &aggression, &valor}) {
        *value = randomFloat(0.5f, 1.0f);
    }
}

CBeliar::~CBeliar() {
    // Growth and breath sounds are cut off with the actor, so neither plays on after Beliar is
    // gone.
    gSound.stop(growthSound);
    gSound.stop(breathSound);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void CBeliar::setupClass() {
    for (const int32_t part : kHiddenAtSetup) {
        motion.setPartStatus(partIndex[part], 0);
    }
    guardDistance = kBeliarGuardDistance;
    victimInfo.sightState = 0;
    boneSim.load("beliar.jug");
    boneSim.bindToModel(&motion);
    if (ourPost != nullptr) {
        postModeFlag = 1;
    }
    for (int32_t i = 0; i < kSpikeCount; ++i) {
        const SSpikeRow& row = kSpikes[i];
        SSPikeSystem& spike = spikes[i];
        // Starting from a default value puts both the current and the target rotation at identity,
        // so a repeated set-up keeps no old aim.
        spike = SSPikeSystem{};
        spike.id = row.id;
        spike.yawUpper = kDegreesToRadians * row.yawUpper;
        spike.yawLower = kDegreesToRadians * row.yawLower;
        spike.pitchUpper = kDegreesToRadians * row.pitchUpper;
        spike.pitchLower = kDegreesToRadians * row.pitchLower;
        spike.boneCount = 1;
        // The tip is skinned to a single bone at full weight. The bone is stored as a model index,
        // and a negative one makes resetSpikeTargets and turnSpikes pass over the spike.
        spike.tip[0] = SVertBone{classBone[row.bone], 1.0f, row.tip};
    }
    findRival();
    maxHitPoints = kBeliarHitPoints;
    hitPoints = kBeliarHitPoints;
}

void CBeliar::findRival() {
    // Cleared first, so a search without a set or without a match leaves no rival from an earlier
    // call.
    rival.clear();
    if (gSet == nullptr) {
        return;
    }
    for (int32_t i = 0; i < gSet->actorCount; ++i) {
        CBraskActor* const actor = gSet->actors[i];
        if (actor != this && actor != nullptr && isActorOfType(actor, CHeinrich::actorType.hash)) {
            rival = actor;
            return;
        }
    }
}

void CBeliar::enterSet() {
    CCreatureFrame::enterSet();
    // A mission sets its actors up before it lists the set's actors: the list is whole only now.
    findRival();
}

CCharacter* CBeliar::rivalActor() const {
    // The cast relies on findRival, the one place here that fills the handle, storing only actors
    // of the CHeinrich type.
    return static_cast<CCharacter*>(rival.get());
}

// ---------------------------------------------------------------------------------------------
// Queries

int32_t CBeliar::render() {
    // Names the character's version outright, so an override in a class between the two would not
    // run.
    return CCharacter::render();
}

// Sorts hits into flesh and metal by the same five parts that takeDamage lets through. A hit
// already resolved to the heart or a rib plate is accepted at once; anything else must pass the
// character's own test. A dying or dead Beliar is not hit at all.
bool CBeliar::hitTest(CCollisionInfo& query) {
    if (deathState() != 0) {
        return false;
    }
    const int32_t modelPart = query.hitModelPart;
    // A negative value names no part and must not match a partIndex entry that is negative too.
    if (modelPart >= 0) {
        for (const int32_t part : {kPartHeart, kPartRRib1, kPartRRib2, kPartLRib1, kPartLRib2}) {
            if (partIndex[part] == modelPart) {
                query.hitGroundType = GROUND_FLESH;
                return true;
            }
        }
    }
    query.hitGroundType = GROUND_METAL;
    if (!CCharacter::hitTest(query)) {
        return false;
    }
    // The character's test hands back the result surface of its own query.
    query.hitGroundType = GROUND_METAL;
    return true;
}

// Beliar notices every actor, whatever its distance or direction.
bool CBeliar::isUnawareOf(CBraskActor*) {
    return false;
}

bool CBeliar::isGrowing() const {
    const int32_t state = currentState();
    return state == kStateGrowing || state == kStateGrown;
}

int32_t CBeliar::ribPlatesShown() const {
    return static_cast<int32_t>(
        std::count_if(std::begin(kRibPlates), std::end(kRibPlates), [this](const int32_t part) { return hasPart(part); }));
}

// ---------------------------------------------------------------------------------------------
// Timers, sounds and speech

void CBeliar::updateTimers(const float dt) {
    for (float* const timer :
         {&growthCooldown, &growthTime, &spikeCooldown, &breathCooldown, &victimHoldTimer, &crushCooldown}) {
        *timer = std::max(*timer - dt, 0.0f);
    }
    CCreatureFrame::updateTimers(dt);
}

bool CBeliar::handleMotionEvent(const int32_t event) {
    switch (event) {
        case kEventStepLeft:
            leftStepSound = playSoundFollow("beliar-walk?.wav");
            return true;
        case kEventStepRight:
            rightStepSound = playSoundFollow("beliar-walk?.wav");
            return true;
        case kEventAttack:
            attackSound = playSoundFollow("beliar-attack?.wav");
            return true;
        // Unlike the plain attack event, this one does not start a second sound while the first is
        // still playing. The stomp events do the same, sharing their handles with the footsteps of
        // the same foot.
        case kEventSpikeAttack:
            if (!gSound.isPlaying(spikeAttackSound)) {
                spikeAttackSound = playSoundFollow("beliar-attack?.wav");
            }
            return true;
        case kEventFallDead:
            urgentSpeechHandle = playSoundFollow("beliar-fall-dead.wav");
            shakeDrawnViews(position, 30.0f, 300.0f);
            // Then the footstep handler as well.
            return false;
        case kEventStompLeft:
            if (!gSound.isPlaying(leftStepSound)) {
                leftStepSound = playSoundFollow("beliar-stomp.wav");
            }
            return true;
        case kEventStompRight:
            if (!gSound.isPlaying(rightStepSound)) {
                rightStepSound = playSoundFollow("beliar-stomp.wav");
            }
            return true;
        default:
            return false;
    }
}

// "die" cuts off whatever urgent line is playing, while "hurt" and "alert" are dropped if one
// still is, so rapid hits do not stack cries. An unknown line starts nothing but still stops the
// ordinary voice. The pointer must not be null, as it is read as a string at once.
void CBeliar::sayLine(const char* const line) {
    const std::string_view which = line;
    gSound.stop(voiceHandle);
    if (which == "die") {
        gSound.stop(urgentSpeechHandle);
        urgentSpeechHandle = playSoundFollow("beliar-die.wav @ 3");
        return;
    }
    const char* const sound = which == "hurt" ? "beliar-hurt?.wav @ 3" : which == "alert" ? "beliar-yell?.wav @ 3" : nullptr;
    if (sound != nullptr && !gSound.isPlaying(urgentSpeechHandle)) {
        urgentSpeechHandle = playSoundFollow(sound);
    }
}

// ---------------------------------------------------------------------------------------------
// Size and growth

void CBeliar::scaleFromScript(const int32_t size) {
    // Clamped before use, so 0 becomes level 1 and 20 becomes level 13, and the scale is set from
    // the clamped level.
    sizeLevel = std::clamp(size, kMinSizeLevel, kMaxSizeLevel);
    sizeScale = static_cast<float>(sizeLevel);
}

void CBeliar::giveParts() {
    for (const int32_t part : kGivenParts) {
        motion.setPartStatus(partIndex[part], 1);
    }
}

void CBeliar::applySize() {
    const int32_t pelvis = classBone[kBonePelvis];
    if (pelvis < 0 || motion.getSkeletonPtr() == nullptr) {
        return;
    }
    motion.setBoneScale(pelvis, CVector{sizeScale, sizeScale, sizeScale});
    // The translation is multiplied in place, so each call needs a freshly built pose. At scale 2,
    // a second call on the same pose would move the pelvis to four times its height instead of
    // twice.
    motion.setBonePosition(pelvis, motion.getBonePosition(pelvis) * sizeScale);
}

void CBeliar::requestState(const int32_t state) {
    desiredState = state;
    requestDesiredState();
}

// Each growth bone rolls separately on every call, and a bone that passes rolls again for the
// large kind. With a chance of 0.5, about ten of the twenty bones throw debris in one call.
void CBeliar::growthDebris(const float chance, const float largeChance) {
    const float level = static_cast<float>(sizeLevel);
    for (const int32_t bone : kGrowthBones) {
        if (!randomChance(chance)) {
            continue;
        }
        const CVector from = getBoneWorldPos(classBone[bone]);
        if (randomChance(largeChance)) {
            const CVector velocity = {0.0f, -20.0f, 0.0f};
            gFire->createDebris(&from, &velocity, kGrowthDebris, level, 1, 5.0f, 0xFFFFFFFFu, 1.0f, 0);
        } else {
            const CVector velocity = {0.0f, 0.5f, 0.0f};
            gFire->createDebris(&from, &velocity, kGrowthDebris, level * 3.0f, 0, 5.0f, 0xFFFFFFFFu, 1.0f, 0);
        }
    }
}

// While growthTime lasts, each call enlarges the scale a little; the first call after it runs out
// completes the level. A call at zero always counts as a completion, so the caller must set
// growthTime again before the next growth and stop calling once this returns false.
bool CBeliar::grow(const float dt) {
    if (growthTime > 0.0f) {
        if (!gSound.isPlaying(growthSound)) {
            growthSound = playSoundFollow("beliar-grows.wav @ 6");
        }
        gEventList->setPersistentEvent("BeliarGrowing", true);
        requestState(kStateGrowing);
        // At 0.1 per second, ten seconds add 1.0, the width of one level.
        sizeScale += dt * kGrowthRate;
        // Debris thickens toward the end: the chance is 0 with ten seconds left, 0.5 with five and
        // close to 1 at the last moment. Before the last ten seconds the value is negative.
        growthDebris(1.0f - growthTime * 0.1f, kLargeDebrisChance);
        return true;
    }
    requestState(kStateGrown);
    sizeLevel = std::min(sizeLevel + 1, kMaxSizeLevel);
    growthCooldown = kGrowthPause;
    // Snaps the scale to the whole level, dropping the rounding left by the frame steps.
    sizeScale = static_cast<float>(sizeLevel);
    char event[32];
    // Only one level event stays set: reaching level 3 clears "BeliarGrowthLevel2" and sets
    // "BeliarGrowthLevel3". Level 2 has nothing to clear, because growth never sets an event for
    // level 1.
    if (sizeLevel > 2) {
        std::snprintf(event, sizeof(event), "BeliarGrowthLevel%d", static_cast<int>(sizeLevel - 1));
        gEventList->setPersistentEvent(event, false);
    }
    std::snprintf(event, sizeof(event), "BeliarGrowthLevel%d", static_cast<int>(sizeLevel));
    gEventList->setPersistentEvent(event, true);
    if (sizeLevel == kMaxSizeLevel) {
        gEventList->setPersistentEvent("BeliarWins", true);
    }
    gEventList->setPersistentEvent("BeliarStopGrowing", true);
    // Collision size changes only on completion, not during growth. At level 3 the height is 30
    // and the radius 6.9.
    height = sizeScale * kBaseHeight;
    radius = sizeScale * kBaseRadius;
    gSound.stop(growthSound);
    // The final burst: every bone, the large-piece flag on.
    const CVector velocity = {0.0f, 0.5f, 0.0f};
    for (const int32_t bone : kGrowthBones) {
        const CVector from = getBoneWorldPos(classBone[bone]);
        gFire->createDebris(&from, &velocity, kGrowthDebris, static_cast<float>(sizeLevel) * 3.5f, 1, 5.0f,
                            0xFFFFFFFFu, 1.0f, 0);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Damage and death

void CBeliar::takeDamage(SDamageInfo& damage) {
    damage.cutFlag = 1;
    int32_t part = -1;
    for (int32_t i = 0; i < kPartCount; ++i) {
        if (damage.hitPart >= 0 && partIndex[i] == damage.hitPart) {
            part = i;
        }
    }
    // A blast counts wherever it lands, even with no part found; other damage needs the heart or a
    // rib plate. During growth nothing gets through, blasts included.
    const bool vulnerable =
        isOneOf(part, {kPartHeart, kPartRRib1, kPartRRib2, kPartLRib1, kPartLRib2}) || damage.damageType == kDamageBlast;
    if (!vulnerable || currentState() == kStateGrowing) {
        damage.hitMaterial = GROUND_METAL;
        return;
    }
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    lastDamageSerialSeen = damage.serial;
    sayLine("hurt");
    // NaN counts as no damage.
    const float amount = damage.amount == damage.amount ? damage.amount : 0.0f;
    // The source is told the amount before the reductions below, and also while Beliar is already
    // dying.
    damage.dealtAmount = amount;
    damage.notifySource(this);
    if (deathState() != 0) {
        return;
    }
    // Each plate shown takes off 15 percent. The two left after set-up let 70 percent through, all
    // four 40 percent.
    float taken = amount * (1.0f - kRibPlateShare * static_cast<float>(ribPlatesShown()));
    if (damage.damageType == kDamageBlast) {
        // Blasts are halved at levels 1 and 2 and divided by the level above that. A blast of 100
        // at level 4 with four plates shown becomes 40, then 10.
        taken *= sizeLevel <= 1 ? kLevelOneBlowFactor : 1.0f / static_cast<float>(sizeLevel);
    }
    hitPoints -= taken;
    if (hitPoints > 0.0f) {
        if (part == kPartHeart) {
            requestState(kStateHeartHit);
        }
    } else {
        // Any other source, a null one included, is credited to Heinrich.
        const bool byHeroine = damage.source != nullptr && damage.source == gHeroes[0];
        gEventList->setPersistentEvent(byHeroine ? "KessaKilledBeliar" : "HeinrichKilledBeliar", true);
        die(damage);
    }
    CEnemy::takeDamage(damage);
}

void CBeliar::die(SDamageInfo&) {
    hitPoints = 0.0f;
    // Hit points are zeroed first in any case, but the dying state and the death cry start only
    // once.
    if (deathState() != 0) {
        return;
    }
    requestState(kStateDying);
    gSound.stop(urgentSpeechHandle);
    sayLine("die");
}

// ---------------------------------------------------------------------------------------------
// The frame

void CBeliar::updateHealth(float) {
    // Catches hit points that ran out by a way other than takeDamage, so death does not depend on
    // a hit.
    if (hitPoints <= 0.0f && deathState() == 0) {
        SDamageInfo fresh;
        die(fresh);
    }
    // No wounds of its own.
    aiWordA = 0;
}

void CBeliar::think(const float dt) {
    // Reset before the AI runs, so it has to ask again in each frame it wants the head look off;
    // process reads the flag afterwards.
    headLookOff = 0;
    thinkByMotionState(dt);
}

void CBeliar::endScriptWalk() {
    followScriptWalk(kStateWalk, kStateWalk, kStateStand);
}

// Keeps the animated rotation as the target and puts the spike's own rotation back on the bone.
// The AI may then replace the target before turnSpikes moves toward it, so a spike without an aim
// drifts back to its animation.
void CBeliar::resetSpikeTargets() {
    if (motion.getSkeletonPtr() == nullptr) {
        return;
    }
    for (SSPikeSystem& spike : spikes) {
        const int32_t bone = spike.tip[0].bone;
        if (bone < 0) {
            continue;
        }
        spike.target = motion.getBoneRotation(bone);
        motion.setBoneRotation(bone, spike.current);
    }
}

void CBeliar::turnSpikes(const float maxAngle) {
    for (SSPikeSystem& spike : spikes) {
        quatTurnToward(spike.current, spike.target, maxAngle);
        if (spike.tip[0].bone >= 0 && motion.getSkeletonPtr() != nullptr) {
            motion.setBoneRotation(spike.tip[0].bone, spike.current);
        }
    }
}

void CBeliar::process(const float dt) {
    if (CCharacter::updateTimers(dt) == 0) {
        return;
    }
    // A corpse that lies on the ground with its pool made has nothing left to update.
    if (deathState() == 2 && poolMe != 0 && onGround != 0) {
        return;
    }
    const int32_t state = currentState();
    // Covers the rib spikes and the evil hand attacks, states 5 to 9, and relies on their values
    // staying adjacent in EState. These play at 0.7 of the usual speed.
    const bool slowed = state >= kStateRibSpikes && state <= kStateEvilHandLast;
    advanceMotion(dt * (slowed ? speed * kAttackStateSpeed : speed));
    turnRate = dt * kPi;
    updateHealth(dt);
    updateTimers(dt);

    motion.updatePose();
    resetSpikeTargets();
    applySize();

    CCharacter* const victim = victimInfo.victim;
    // Dropped before the AI runs, so it never starts a frame with a victim that is gone or fully
    // dead.
    if (victim != nullptr && (!isLiveActor(victim) || victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }
    // A follow or scripted walk takes the place of the AI for this frame.
    if (updateFollow(dt) == 0) {
        think(dt);
    } else {
        endScriptWalk();
    }

    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    applyGravity(dt);
    // Adds up three sources of movement: velocity over the frame, the requested shift and the
    // animation's own travel. The last two are zeroed at the end of the frame so that they are not
    // applied twice.
    CVector move = velocity * dt + moveDelta + motion.motionDelta;
    groundHeight = testWorldCollision();
    moveWithCollision(&move);
    applyPendingTurn();
    // Posed again after the move and turn, which is why the spike rotations and the pelvis scale
    // must be laid on once more.
    motion.updatePose();
    // One full turn per second at most: at 60 frames a second, about 6 degrees a frame.
    turnSpikes(2.0f * kPi * dt);
    applySize();
    applyPoseLayers(dt);
    if (boneSim.jointCount > 0) {
        boneSim.update(dt, &motion);
    }
    const int32_t now = currentState();
    // Outside the breath states the remembered points are cleared, so the next breath does not
    // join up with where the last one ended.
    if (now != kStateBreathHigh && now != kStateBreathLevel) {
        breathMouth.zero();
        breathFar.zero();
    }
    motion.motionDelta.zero();
    moveDelta.zero();
}
