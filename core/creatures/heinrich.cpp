// Heinrich: his weapons, states, claws, spine aim and trails.
#include "core/creatures/heinrich.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/characters/gun.h"
#include "core/creatures/beliar.h"
#include "core/effects/bodyPart.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "engine/CMini3D.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/xform.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

SActorType CHeinrich::actorType;
int32_t CHeinrich::loadedVersion = CHeinrich::kVersion;

namespace {

// The registrar runs during static initialisation. It is handed the address of loadedVersion
// rather than its value, so a number stored there later is what exchangeProperties reads through
// the type while loading.
const SActorTypeRegistrar registerHeinrich(CHeinrich::actorType, "CHeinrich", newActorOfClass<CHeinrich>,
                                           &CHeinrich::loadedVersion, CHeinrich::kVersion, &CEnemy::actorType,
                                           sizeof(CHeinrich));

using H = CHeinrich;

// A row's position is the class bone index. boneOf turns a name into that index and classBone maps
// the index to a bone of the loaded model. Spelling must be exact, including the rows that begin
// with a lower-case "bip01".
constexpr const char* kBones[] = {
    "Bip01 Pelvis",      "Bip01 Spine",       "Bip01 Spine1",      "Bip01 Spine2",      "Bip01 Neck",
    "Bip01 Head",        "Bip01 eyebrow",     "Bip01 Uplip",       "Bip01 Corners",     "Bip01 mandible",
    "Bip01 Lowlip",      "Bip01 Hair_A01",    "Bip01 Hair_A02",    "Bip01 Hair_B01",    "Bip01 L Clavicle",
    "Bip01 L UpperArm",  "Bip01 L Forearm",   "Bip01 L Hand",      "Bip01 L Finger0",   "Bip01 L Finger01",
    "Bip01 L Finger02",  "Bip01 L Finger1",   "Bip01 L Finger11",  "Bip01 L Finger12",  "Bip01 L Finger2",
    "Bip01 L Finger21",  "Bip01 L Finger22",  "Bip01 Heart1",      "Bip01 Heart2",      "bip01 Larmflap",
    "Bip01 R Clavicle",  "Bip01 R UpperArm",  "Bip01 R Forearm",   "Bip01 R Hand",      "Bip01 R Finger0",
    "Bip01 R Finger01",  "Bip01 R Finger1",   "Bip01 R Finger11",  "Bip01 R Finger2",   "Bip01 R Finger21",
    "bip01 Rarmflap",    "Bip01 necklace",    "Bip01 L Collar",    "Bip01 R Collar",    "Bip01 R Breast",
    "Bip01 L Breast",    "Bip01 Garb01",      "Bip01 Garb02",      "Bip01 Garb03",      "bip01 capeL1",
    "bip01 capeL2",      "bip01 capeL3",      "bip01 cape1",       "bip01 cape2",       "bip01 cape3",
    "bip01 capeR1",      "bip01 capeR2",      "bip01 capeR3",      "Bip01 L Thigh",     "Bip01 L Calf",
    "Bip01 L Foot",      "Bip01 L Toe0",      "Bip01 R Thigh",     "Bip01 R Calf",      "Bip01 R Foot",
    "Bip01 R Toe0",      "Bip01 beltR",       "Bip01 SheathL",     "Bip01 beltL",       "Bip01 SheathR",
    "Bip01 L Dress_F01", "Bip01 L Dress_F02", "Bip01 L Dress_F03", "Bip01 L Dress_B01", "Bip01 L Dress_B02",
    "Bip01 L Dress_B03", "Bip01 R Dress_F01", "Bip01 R Dress_F02", "Bip01 R Dress_F03", "Bip01 R Dress_B01",
    "Bip01 R Dress_B02", "Bip01 R Dress_B03"};
// The order must match the kPart constants, because partIndex is addressed with them. The
// assertion below compares the count but not the order, so two swapped names would still compile
// and make setPartStatus act on the wrong part.
constexpr const char* kParts[] = {
    "torso3",    "officerhat", "cig1",         "cig4",         "knife2",       "knife1",    "knifehilt",
    "grenade1",  "grenade2",   "grenade3",     "holster",      "heart",        "monocle",   "headbone",
    "mouth",     "mouth-evil", "torsobone",    "larmbone",     "lforearmbone", "rarmbone",  "rforearmbone",
    "lshinbone", "lthighbone", "rshinbone",    "rthighbone",   "lhand",        "lforearm",  "rhand",
    "rforearm",  "larm",       "rarm",         "lshin",        "rshin",        "lthigh",    "rthigh",
    "waist",     "head3",      "torso1",       "torso2",       "eye-evil",     "head2",     "head1",
    "eye"};
static_assert(std::size(kBones) == 82);
static_assert(std::size(kParts) == H::kPartCount);
static_assert(std::size(kBones) <= kMaxCreatureBones);

// Searches kBones at compile time with an exact, case-sensitive match. "Bip01 Head" gives 5 and
// "Bip01 L Hand" gives 17, while "Bip01 head" would give -1.
constexpr int32_t boneOf(const std::string_view name) {
    for (size_t i = 0; i < std::size(kBones); ++i) {
        if (name == kBones[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

constexpr int32_t kHeinrichBoneHead = boneOf("Bip01 Head");
constexpr int32_t kHeinrichBoneSpine2 = boneOf("Bip01 Spine2");
constexpr int32_t kBoneLowlip = boneOf("Bip01 Lowlip");
constexpr int32_t kBoneLHand = boneOf("Bip01 L Hand");
constexpr int32_t kBoneRHand = boneOf("Bip01 R Hand");
constexpr int32_t kBoneLFinger11 = boneOf("Bip01 L Finger11");
constexpr int32_t kClawBones[] = {boneOf("Bip01 L Finger01"), boneOf("Bip01 L Finger11"), boneOf("Bip01 L Finger21")};
// A misspelled name yields -1, which would become a read of classBone[-1] at run time. These
// checks turn that into a compile error.
static_assert(kHeinrichBoneHead >= 0 && kHeinrichBoneSpine2 >= 0 && kBoneLowlip >= 0 && kBoneLHand >= 0 &&
              kBoneRHand >= 0 && kBoneLFinger11 >= 0);
static_assert(std::find(std::begin(kClawBones), std::end(kClawBones), -1) == std::end(kClawBones));

constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", -60, -60}, {"CBeliar", -100, -100}, {"CButcheress", 100, 100}, {"CDaemite", -60, -60},
    {"CDaemWar", -60, -60},     {"CGemini", 100, 100},   {"CHedrox", -70, -70},     {"CHeinrich", -80, -80},
    {"CMainCharacter", -90, -90}, {"CMaraisreq", 0, 0},  {"CMech", 100, 100},       {"CMentor", 100, 100},
    {"CMutate", 0, 0},          {"CQueen", 0, 0},        {"CSoldier", 100, 100},    {"CStalker", 100, 100},
    {"CVampire", -60, -60},
};

// The aim points by part, after the head.
constexpr STargetPointRow kTargetPoints[] = {
    {H::kPartRShin, boneOf("Bip01 R Calf")},        {H::kPartLShin, boneOf("Bip01 L Calf")},
    {H::kPartRThigh, boneOf("Bip01 R Thigh")},      {H::kPartLThigh, boneOf("Bip01 L Thigh")},
    {H::kPartRForearm, boneOf("Bip01 R Forearm")},  {H::kPartLForearm, boneOf("Bip01 L Forearm")},
    {H::kPartLArm, boneOf("Bip01 L UpperArm")},     {H::kPartRArm, boneOf("Bip01 R UpperArm")},
    {H::kPartTorso3, boneOf("Bip01 Spine")},        {H::kPartTorso2, boneOf("Bip01 Spine2")},
    {H::kPartTorso1, boneOf("Bip01 Spine2")},
};
// These parts share the head bone, so each one present adds another copy of the same aim point in
// getTargetPoints.
constexpr int32_t kHeadParts[] = {H::kPartHead2, H::kPartHead3, H::kPartHead1};
// The largest number of points getTargetPoints can write: 1 for the head, 11 rows of kTargetPoints
// and 3 head parts. Adding a row means raising this and the room callers provide.
constexpr int32_t kHeinrichTargetPoints = 15;

// Parts that start out of sight. The heart is among them and is switched on again by
// kEventShowHeart.
constexpr int32_t kHiddenAtSetup[] = {H::kPartHeadBone,     H::kPartTorsoBone,  H::kPartRForearmBone, H::kPartRArmBone,
                                      H::kPartLForearmBone, H::kPartLArmBone,   H::kPartRShinBone,    H::kPartRThighBone,
                                      H::kPartLShinBone,    H::kPartLThighBone, H::kPartCig4,         H::kPartHeart,
                                      H::kPartKnife2,       H::kPartGrenade3};

// The bone here is an index into kBones, not a model bone. setupClass translates it when it fills
// trailAnchors.
struct SAnchorRow {
    int32_t bone;
    CVector offset;
};
// Row order must match the kAnchor constants used by kTrailAnchors. Both forearm rows of a side
// hang on the same bone and differ mainly in x, about 0.05 against 0.81, so that trail is about
// 0.75 wide along the forearm.
constexpr SAnchorRow kAnchors[] = {
    {boneOf("Bip01 L Foot"), {-0.106155f, -0.363901f, 0.061049f}},
    {boneOf("Bip01 L Calf"), {-0.069852f, -0.45887f, -0.301173f}},
    {boneOf("Bip01 R Foot"), {-0.106155f, -0.363901f, 0.061049f}},
    {boneOf("Bip01 R Calf"), {0.06985f, -0.45887f, -0.301172f}},
    {boneOf("Bip01 L Hand"), {-0.0320401f, -0.0570698f, 0.133945f}},
    {boneOf("Bip01 L Finger21"), {-0.0973601f, -0.0292201f, -0.078543f}},
    {boneOf("Bip01 L Forearm"), {-0.05294f, -0.0511198f, -0.002607f}},
    {boneOf("Bip01 L Forearm"), {-0.80661f, -0.0823498f, 0.125344f}},
    {boneOf("Bip01 R Hand"), {0.0320401f, -0.0570698f, 0.133945f}},
    {boneOf("Bip01 R Finger21"), {0.0973601f, -0.0292201f, -0.078543f}},
    {boneOf("Bip01 R Forearm"), {0.05294f, -0.0511198f, -0.002607f}},
    {boneOf("Bip01 R Forearm"), {0.80661f, -0.0823498f, 0.125344f}},
};
static_assert(std::size(kAnchors) == H::kAnchorCount);

// Trail colours in field order.
constexpr uint32_t kTrailColours[] = {0x141010u, 0x908685u, 0x505b50u, 0x505b50u, 0x141010u, 0x141010u};
// Each trail's first and second anchor, in field order.
constexpr int32_t kTrailAnchors[H::kTrailCount][2] = {
    {H::kAnchorLFinger, H::kAnchorLHand},           {H::kAnchorRFinger, H::kAnchorRHand},
    {H::kAnchorLForearmFar, H::kAnchorLForearmNear}, {H::kAnchorRForearmFar, H::kAnchorRForearmNear},
    {H::kAnchorLFoot, H::kAnchorLCalf},             {H::kAnchorRFoot, H::kAnchorRCalf}};
// Drawing order: legs, hands, forearms.
constexpr int32_t kTrailDrawOrder[] = {H::kTrailLLeg, H::kTrailRLeg, H::kTrailLHand, H::kTrailRHand, H::kTrailLForearm,
                                       H::kTrailRForearm};
// The states whose blend weights light the trails.
constexpr int32_t kTrailStates[] = {41, 48, 42, 47, 43, 45, 46, 44, 56};

// The bone is left at -1 because the model index is not known until the skeleton's bones are
// resolved. setupClass writes the real one into carryHands.
constexpr SCarryHandEntry kHands[] = {
    {"HAND_LEFT", -1, {-0.327735f, -0.23932f, -0.180405f}, {-0.469048f, -0.155009f, 0.070519f}},
    {"HAND_RIGHT", -1, {0.385488f, -0.160659f, 0.071687f}, {0.065438f, 1.56307f, 1.03989f}},
};

constexpr CVector kMouthOffset = {0.0f, -0.0132999f, -0.125496f};
// The mouth offset moved one unit along z (-0.125496 + 1 = 0.874504). The difference between the
// two skinned points therefore gives the direction of the breath.
constexpr CVector kBreathAheadOffset = {0.0f, -0.0132999f, 0.874504f};

constexpr float kHeinrichGuardDistance = 400.0f;
constexpr int32_t kHeinrichPathCellMask = 64;
constexpr int32_t kClawDebris = 27;
constexpr int32_t kHeinrichBreathDebris = 24;
constexpr uint32_t kBreathColour = 0xFF646464u;
constexpr float kHeinrichBreathLightRadius = 15.0f;
constexpr float kHeinrichBreathStep = 0.001f;
constexpr float kHeinrichBreathSpeed = 20.0f;
// Pitch limits in radians, about 80 degrees one way and 70 the other. Outside them aimSpine keeps
// its previous target.
constexpr float kAimPitchDown = -1.39626f;
constexpr float kAimPitchUp = 1.22173f;
// The gun aim's states.
constexpr int32_t kAimStates[] = {9, 10, 11, 13, 14, 15, 30, 31, 98, 99, 100, 101, 102, 103};

bool stateIn(const int32_t state, const int32_t first, const int32_t last) {
    return state >= first && state <= last;
}

// An exact zero vector stands for "no point recorded yet" in the claw and breath code, so the
// comparison needs no tolerance.
bool isZero(const CVector& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// States in which processState lets him think and choose a new motion. A state missing from this
// list runs its own branch there and gets no call to chooseMotion, so a new idle or movement state
// has to be added here.
bool isFreeState(const int32_t s) {
    return stateIn(s, 0, 2) || s == 5 || stateIn(s, 8, 15) || stateIn(s, 157, 164) || stateIn(s, 32, 41) || s == 49 ||
           s == 50 || stateIn(s, 100, 103);
}

}  // namespace

const SCreatureClass CHeinrich::kClass = {
    &CHeinrich::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    kHeinrichBoneHead,
    kPartHead1,
    kHeinrichPathCellMask,
    {{kStateFirstDying, kStateLastDying}, {}},
    {{kStateFirstDead, kStateLastDead}, {}},
    kTargetPoints,
    static_cast<int32_t>(std::size(kTargetPoints)),
    kDispositions,
    static_cast<int32_t>(std::size(kDispositions)),
    nullptr,
    0,
    nullptr,
    0,
    kPi,
    "stand",
    false,
};

// Returns null unless the first hero slot holds a real, live character. The reserved-reference
// test comes before the liveness test and the cast, so a marker value in the slot is not treated
// as an actor.
CCharacter* heinrichHeroine() {
    CBraskActor* const hero = gHeroes[0];
    if (hero == nullptr || isReservedActorRef(hero) || !isLiveActor(hero)) {
        return nullptr;
    }
    return castActor<CCharacter>(hero);
}

CHeinrich::CHeinrich() : CCreatureFrame(kClass) {
    for (int32_t i = 0; i < kTrailCount; ++i) {
        trails[i].init(0);
    }
    // With bone -1 anchorPoint returns the actor's position, so the anchors can be used before
    // setupClass has resolved them.
    for (SVertBone& anchor : trailAnchors) {
        anchor = SVertBone{-1, 1.0f, {0.0f, 0.0f, 0.0f}};
    }
    motion.setModelName("heinrich.dfm");
    setCarryHandCount(2);
    radius = 0.9f;
    footHalfWidth = 1.6f;
    victimHeight = 200.0f;
    smellDist = 10.0f;
    loquaciousness = 1.0f;
    evasiveness = 0.3f;
    courage = randomFloat(0.5f, 1.0f);
    loyalty = randomFloat(0.5f, 1.0f);
    valor = randomFloat(0.5f, 1.0f);
    marksmanship = 1.0f;
    perception = 1.0f;
    intelligence = 1.0f;
    aggression = 1.0f;
    voiceLetter = 'a';
    renderSecond = 1;
}

CHeinrich::~CHeinrich() {
    // The breath sound is started by processState and may still be playing when he is destroyed,
    // so it is ended here.
    gSound.stop(breathSound);
}

// ---------------------------------------------------------------------------------------------
// Set-up and properties

void CHeinrich::setupClass() {
    for (const int32_t part : kHiddenAtSetup) {
        motion.setPartStatus(partIndex[part], 0);
    }
    // Any non-zero evilMode selects the evil eye and mouth and hides the normal pair. The spine
    // aim in process is stricter and wants exactly 1.
    const bool evil = evilMode != 0;
    motion.setPartStatus(partIndex[kPartEyeEvil], evil ? 1 : 0);
    motion.setPartStatus(partIndex[kPartMouthEvil], evil ? 1 : 0);
    motion.setPartStatus(partIndex[kPartEye], evil ? 0 : 1);
    motion.setPartStatus(partIndex[kPartMouth], evil ? 0 : 1);

    if (numCarryHands != 2) {
        setCarryHandCount(2);
    }
    setCarryHands(kHands, 2);
    // These are written after setCarryHands because the kHands table carries -1 for the bone. The
    // required part is the forearm on the same side as the hand.
    const int32_t handBones[2] = {classBone[kBoneLHand], classBone[kBoneRHand]};
    const int32_t handParts[2] = {partIndex[kPartLForearm], partIndex[kPartRForearm]};
    for (int32_t i = 0; i < 2; ++i) {
        carryHands[i].bone = handBones[i];
        carryHands[i].requiredPart = handParts[i];
        carryHands[i].hideCarried = 0;
    }

    guardDistance = kHeinrichGuardDistance;
    clearRememberedPoint();
    if (ourPost != nullptr) {
        postModeFlag = 1;
    }
    for (int32_t i = 0; i < kTrailCount; ++i) {
        trails[i].init(kTrailColours[i]);
    }
    for (int32_t i = 0; i < kAnchorCount; ++i) {
        // Stores the model bone index, so anchorPoint must not send it through classBone a second
        // time.
        trailAnchors[i] = SVertBone{classBone[kAnchors[i].bone], 1.0f, kAnchors[i].offset};
    }
    partner.clear();
    // Takes the first CBeliar in the mission's list and leaves partner empty if there is none. The
    // search runs at set-up, so a CBeliar added to the list afterwards is not picked up by this
    // loop.
    for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
        if (actor != this && isActorOfType(actor, CBeliar::actorType.hash)) {
            partner = actor;
            break;
        }
    }
    maxHitPoints = kHitPoints;
    hitPoints = kHitPoints;
}

void CHeinrich::exchangeProperties() {
    CCreatureFrame::exchangeProperties();
    const SActorType& type = *getActorType();
    // Loading follows the version the data was written with, and other passes use the current one.
    // Data older than version 4 holds no evilMode, so reading it there would consume the value
    // that follows; the field keeps what it had.
    const int32_t version = propertyLoading() ? *type.loadedVersion : type.currentVersion;
    if (version >= 4) {
        propertyInt(&evilMode, nullptr);
    }
}

bool CHeinrich::hitTest(CCollisionInfo& query) {
    return CCreatureFrame::hitTest(query);
}

// Answers false for every actor, so this query never reports him as unaware of someone.
bool CHeinrich::isUnawareOf(CBraskActor*) {
    return false;
}

SXform* CHeinrich::getHandMatrix(SXform* const out, const int32_t hand) {
    *out = getCarryHandTransform(hand);
    return out;
}

// Fills points with bone origins and returns how many were written. The caller's array needs room
// for 15. The head comes first whether or not its parts remain, then the body rows whose part is
// still present, then the extra head points.
int32_t CHeinrich::getTargetPoints(CVector* const points) {
    if (motion.getSkeletonPtr() == nullptr) {
        return CCharacter::getTargetPoints(points);
    }
    int32_t count = 0;
    motion.getBoneOrigin(points[count++], classBone[kHeinrichBoneHead]);
    for (const STargetPointRow& row : kTargetPoints) {
        if (count < kHeinrichTargetPoints && hasPart(row.part)) {
            motion.getBoneOrigin(points[count++], classBone[row.bone]);
        }
    }
    // While something controls him the head parts count as present even when gone. The head bone
    // is then listed four times in total, the same as for an intact head.
    const bool infested = whoIsControllingMe != nullptr;
    for (const int32_t part : kHeadParts) {
        if (count < kHeinrichTargetPoints && (hasPart(part) || infested)) {
            motion.getBoneOrigin(points[count++], classBone[kHeinrichBoneHead]);
        }
    }
    return count;
}

int32_t CHeinrich::renderSecondPass() {
    // Trail points are stored in world space by anchorPoint, so the model offset must be zero
    // before they are drawn. Otherwise they would be shifted by whatever position was set last.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    for (const int32_t trail : kTrailDrawOrder) {
        trails[trail].render();
    }
    CEnemy::renderSecondPass();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Helpers

CWeapon* CHeinrich::heldWeapon() const {
    if (numCarryHands < 2 || carryHands == nullptr) {
        return nullptr;
    }
    // Hand 1 is the HAND_RIGHT row of kHands. The item is checked for being live before the cast,
    // and anything that is not a weapon gives null.
    CBraskActor* const item = carryHands[1].carried;
    return item != nullptr && isLiveActor(item) ? castActor<CWeapon>(item) : nullptr;
}

CGun* CHeinrich::heldGun() const {
    CWeapon* const weapon = heldWeapon();
    return weapon != nullptr ? castActor<CGun>(weapon) : nullptr;
}

CCharacter* CHeinrich::partnerActor() const {
    CBraskActor* const actor = partner.get();
    return actor != nullptr ? castActor<CCharacter>(actor) : nullptr;
}

CBraskActor* CHeinrich::pickup() {
    // Reads the reference and copies the result to targetObject, null included, so the plain
    // pointer does not outlast what the reference still reports.
    CBraskActor* const actor = pickupTarget.get();
    targetObject = actor;
    return actor;
}

void CHeinrich::setPickup(CBraskActor* const actor) {
    pickupTarget = actor;
    targetObject = pickupTarget.get();
}

void CHeinrich::requestState(const int32_t state) {
    desiredState = state;
    requestDesiredState();
}

bool CHeinrich::hasArrived(const float vertical, const float extra) const {
    return isAtDestination(arrivalTolerance() + extra, vertical);
}

// Finds the world position of an offset fixed to a bone by skinning a single made-up vertex with
// full weight on it. Without a skeleton, or if the model lacks the bone, the result is the actor's
// own position.
CVector CHeinrich::skinnedPoint(const int32_t classBoneIndex, const CVector& offset) {
    CVector out = position;
    if (motion.getSkeletonPtr() == nullptr || classBone[classBoneIndex] < 0) {
        return out;
    }
    SSkinVertex vertex = {};
    vertex.count = 1;
    vertex.influences[0] = SVertBone{classBone[classBoneIndex], 1.0f, offset};
    SSkinnedVertex skinned;
    motion.getSkinnedVertex(vertex, skinned);
    localToWorld(out, skinned.position);
    return out;
}

// Works like skinnedPoint, but the anchor already holds a model bone index and its offset, so no
// classBone lookup takes place.
CVector CHeinrich::anchorPoint(const int32_t anchor) {
    CVector out = position;
    const SVertBone& bone = trailAnchors[anchor];
    if (motion.getSkeletonPtr() == nullptr || bone.bone < 0) {
        return out;
    }
    SSkinVertex vertex = {};
    vertex.count = 1;
    vertex.influences[0] = bone;
    SSkinnedVertex skinned;
    motion.getSkinnedVertex(vertex, skinned);
    localToWorld(out, skinned.position);
    return out;
}

CVector CHeinrich::getBreathPoint(const bool ahead) {
    return skinnedPoint(kBoneLowlip, ahead ? kBreathAheadOffset : kMouthOffset);
}

// Lengthens one finger joint along its x axis by clawStretch. The scale is set outright, but the
// translation is multiplied from the current pose, so a second call on the same pose would
// compound: at 1.5 the offset would become 2.25 times as long. Call it once after each updatePose.
void CHeinrich::stretchClawFinger(const int32_t classBoneIndex) {
    const int32_t bone = classBone[classBoneIndex];
    if (bone < 0 || motion.getSkeletonPtr() == nullptr) {
        return;
    }
    SPoseBone* const pose = motion.getBonePose(bone);
    if (pose == nullptr) {
        return;
    }
    SPoseBone stretched = *pose;
    stretched.scale = CVector{clawStretch, 1.0f, 1.0f};
    stretched.translation.x *= clawStretch;
    motion.setBonePose(bone, stretched);
}

void CHeinrich::stretchClaws() {
    for (const int32_t bone : kClawBones) {
        stretchClawFinger(bone);
    }
}

void CHeinrich::spawnClawSparks() {
    // Shifts the last finger position into prevClawPoint before taking the new one. On the first
    // call the old point is zero, so it just records and returns; otherwise sparks would stretch
    // from the world origin.
    prevClawPoint = clawPoint;
    clawPoint = getBoneWorldPos(classBone[kBoneLFinger11]);
    if (isZero(prevClawPoint) || gFire == nullptr) {
        return;
    }
    const CVector velocity = {0.0f, 1.0f, 0.0f};
    for (int32_t i = 0; i <= 4; ++i) {
        // The factors are 0, 0.25, 0.5, 0.75 and 1, which puts five sparks on the path covered
        // since the last call, both ends included. A fast swing then leaves a line rather than
        // separate dots.
        const CVector at = prevClawPoint + (clawPoint - prevClawPoint) * (static_cast<float>(i) * 0.25f);
        gFire->createDebris(&at, &velocity, kClawDebris, 1.0f, 1, 1.0f, 0xFFFFFFFFu, 1.0f, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Motion events and timers

void CHeinrich::advanceMotion(const float dt) {
    CCreatureFrame::advanceMotion(dt);
}

bool CHeinrich::handleMotionEvent(const int32_t event) {
    switch (event) {
        case kEventPickUp: {
            // An object already in someone's hands is left alone and stays the pickup target,
            // though the destination is cleared. A gun whose setupWord is 2 is not taken either,
            // but it is dropped as a target.
            CBraskActor* const target = pickup();
            if (target != nullptr) {
                if (target->getCarrier() == nullptr) {
                    CGun* const gun = castActor<CGun>(target);
                    if (gun == nullptr || gun->setupWord != 2) {
                        pickupObjectNow(1, target, 0.2f, nullptr);
                    }
                    setPickup(nullptr);
                }
                destination = nonePoint();
            }
            return true;
        }
        case kEventSwing:
            gSound.stop(attackSound());
            attackSound() = playSound("swing?.wav");
            return true;
        case kEventShowHeart:
            motion.setPartStatus(partIndex[kPartHeart], 1);
            return true;
        case kEventThrowHeart:
            // Requires the heart to be present, so the event does nothing once it has been thrown
            // or if it was not shown first.
            if (hasPart(kPartHeart)) {
                // The random velocity is in his own axes, with z between -5 and -3 and smaller x
                // and y parts. The rotation turns it into world space before the piece is spawned.
                const CVector velocity = {randomFloat(-2.0f, 0.0f), randomFloat(-3.0f, 0.0f), randomFloat(-5.0f, -3.0f)};
                CVector world;
                rotation.transform(world, velocity);
                CBodyPart* const piece = spawnBodyPart(position, angles, &world, this, 1);
                severPartTree(piece, partIndex[kPartHeart]);
                if (piece != nullptr) {
                    CBodyPart::launch(piece);
                }
            }
            return true;
        default:
            return false;
    }
}

void CHeinrich::updateTimers(const float dt) {
    // Each countdown stops at exactly 0, so other code can test for zero to see that it has run
    // out.
    for (float* const timer :
         {&attackCooldown, &breathCooldown, &fleeTimer, &gunHoldTimer, &noFireTimer, &victimRecheckTimer}) {
        *timer = std::max(*timer - dt, 0.0f);
    }
    CCreatureFrame::updateTimers(dt);
}

// ---------------------------------------------------------------------------------------------
// The frame

void CHeinrich::turnToVictim(const float dt) {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return;
    }
    // turnRate is the angle allowed in this frame. It is lowered to 90 degrees per second for this
    // turn, half of what process sets, and then restored so later turning in the frame keeps the
    // full rate.
    const float saved = turnRate;
    turnRate = dt * kPi * 0.5f;
    turnTowardPoint(&victim->position);
    turnRate = saved;
}

void CHeinrich::processState(const int32_t s, const float dt) {
    // Whole numbers of the normalised frame divide a motion into phases. From 1 to 2 is the first
    // contact window in the attack branches below; states with a second blow use 3 to 4 as well.
    const float f = motion.getNormalizedFrame();
    const auto shrink = [&] { clawStretch = std::max(clawStretch - dt, 1.0f); };
    if (isFreeState(s)) {
        clawStretch = 1.0f;
        // The order matters: think updates what he knows, the destination is chosen from that,
        // tactics follow, and chooseMotion then turns the outcome into a state. With aiInControl
        // at 0 the decisions are skipped but a motion is still chosen.
        moveMode() = 2;
        if (aiInControl != 0) {
            think(dt);
            destination = chooseDestination();
            chooseTactics(dt);
        }
        chooseMotion();
        return;
    }
    switch (s) {
        case kStateClawsOut:
            headLookOff = 1;
            // Grows by one per second, so a claw at 1.0 reaches 1.5 after half a second. There is
            // no upper limit here; kStateClawsFull sets it to exactly 2.
            clawStretch = std::max(clawStretch + dt, 1.0f);
            if (f >= 1.0f && f <= 2.0f) {
                spawnClawSparks();
            }
            return;
        case kStateClawsFull:
            clawStretch = 2.0f;
            return;
        case kStateStrike:
            clawStretch = 1.0f;
            strikeMode = 2;
            strikeReady = false;
            moveMode() = 2;
            if (f < 1.0f) {
                clawStretch += dt;
            } else if (f <= 2.0f) {
                // Called on each frame inside the window, not once per swing, so resolveAttack can
                // run several times for one strike.
                resolveAttack(kStateStrike, false);
                spawnClawSparks();
            } else if (aiInControl != 0) {
                shrink();
            }
            return;
        case 57:
        case 65:
        case 66:
        case 67:
        case 68:
            clawStretch = 1.0f;
            moveMode() = 2;
            if (f < 1.0f) {
                if (s == 57) {
                    clawStretch += dt;
                }
            } else if (f <= 2.0f) {
                resolveAttack(s, false);
                if (s == 57) {
                    spawnClawSparks();
                }
            } else if (aiInControl != 0) {
                shrink();
            }
            turnToVictim(dt);
            return;
        case 58:
            moveMode() = 2;
            // The stretch builds up until frame 2, holds between 2 and 4, and shrinks by one per
            // second towards 1 from frame 4 on. It is not reset at the top like in the other
            // attacks, because both blows use the same extended claws.
            if (f <= 2.0f) {
                clawStretch += dt;
            }
            if (f >= 4.0f) {
                shrink();
            }
            if (f >= 1.0f && f <= 2.0f) {
                resolveAttack(58, false);
                spawnClawSparks();
            }
            if (f >= 3.0f && f <= 4.0f) {
                // The true argument marks the second blow of the motion; the first window passes
                // false.
                resolveAttack(58, true);
                spawnClawSparks();
            }
            turnToVictim(dt);
            return;
        case kStateBreathLow:
        case kStateBreathHigh:
            clawStretch = 1.0f;
            if (f >= 1.0f && f <= 2.0f) {
                resolveAttack(s, false);
                breathDebrisTimer -= dt;
                // The timer is reset to 0.001 after a burst. With a 0.016 second frame it is at
                // -0.015 by the next one, so at ordinary frame rates debris appears on each frame
                // of the window.
                if (breathDebrisTimer < 0.0f) {
                    breathTime += dt;
                    // A first step only records both points.
                    for (int32_t pass = 0; pass < 2; ++pass) {
                        // On the first step the old point is still zero after one pass, so a
                        // second pass copies the fresh mouth point into it. Both ends then
                        // coincide and the puffs start at the mouth instead of along a line from
                        // the world origin.
                        prevBreathPoint = breathPoint;
                        breathPoint = getBreathPoint(false);
                        if (!isZero(prevBreathPoint)) {
                            break;
                        }
                    }
                    if (!isZero(prevBreathPoint) && gFire != nullptr) {
                        const CVector ahead = getBreathPoint(true);
                        for (int32_t i = 0; i <= 3; ++i) {
                            // The factors run 0, 0.25, 0.5 and 0.75. The end point is left out
                            // because the next step begins there.
                            const CVector at =
                                prevBreathPoint + (breathPoint - prevBreathPoint) * (static_cast<float>(i) * 0.25f);
                            // The ahead point lies one unit beyond the mouth, so a puff starting
                            // at the mouth gets a speed of about 20 towards it, plus 10 on y.
                            const CVector velocity = (ahead - at) * kHeinrichBreathSpeed + CVector{0.0f, 10.0f, 0.0f};
                            gFire->createDebris(&at, &velocity, kHeinrichBreathDebris, 3.0f, 0, 3.0f, kBreathColour,
                                                0.25f, 0);
                        }
                    }
                    breathDebrisTimer = kHeinrichBreathStep;
                }
                if (gSet != nullptr) {
                    gSet->addDynamicLight(getBreathPoint(false), kHeinrichBreathLightRadius, kBreathColour, 0, 0);
                    // The second light widens with the time spent breathing: a breathTime of 0.5
                    // gives a radius of 10.
                    gSet->addDynamicLight(getBreathPoint(true), breathTime * 20.0f, kBreathColour, 0, 0);
                }
                if (!gSound.isPlaying(breathSound)) {
                    breathSound = playSound("heinrich-firebreath.wav @ 3");
                }
            }
            turnToVictim(dt);
            return;
        default:
            break;
    }
    if (s == 69 || stateIn(s, 79, 82)) {
        clawStretch = 1.0f;
        moveMode() = 2;
        if (f >= 1.0f && f <= 2.0f) {
            resolveAttack(s, false);
        }
        if (f >= 3.0f && f <= 4.0f) {
            resolveAttack(s, true);
        }
        if (f > 4.0f && aiInControl != 0) {
            // Drawn again on each frame after the second window, so the wait of 3 to 5 seconds
            // effectively counts from the end of the motion. It is not touched when aiInControl is
            // 0.
            attackCooldown = randomFloat(3.0f, 5.0f);
        }
        turnToVictim(dt);
    } else if (stateIn(s, 70, 78) || stateIn(s, 83, 94)) {
        clawStretch = 1.0f;
        moveMode() = 2;
        // These attacks have one contact window, so the cooldown begins after frame 2 rather than
        // 4.
        if (f >= 1.0f && f <= 2.0f) {
            resolveAttack(s, false);
        }
        if (f > 2.0f && aiInControl != 0) {
            attackCooldown = randomFloat(3.0f, 5.0f);
        }
        turnToVictim(dt);
    } else if (stateIn(s, 108, 123)) {
        moveMode() = 2;
        // Dropping the pending request and the remaining turn keeps an earlier decision from
        // pulling him out of this motion or rotating him during it.
        clearPendingRequest();
        yawDelta = 0.0f;
        headLookOff = 1;
        clawStretch = 1.0f;
    } else if (stateIn(s, kStateFirstDead, kStateLastDead)) {
        yawDelta = 0.0f;
        headLookOff = 1;
        clawStretch = 1.0f;
        leaveBloodPool(kCreatureBloodType, true);
    }
}

// Maps the progress of a scripted walk to a state in place of processState, so he neither thinks
// nor attacks on such frames. Arrival (4) also clears scriptWalkDest, which ends the walk.
void CHeinrich::followScriptWalk(const int32_t s) {
    switch (scriptWalkState) {
        case 1:
            desiredState = kStateWalk;
            break;
        case 2:
            desiredState = kStateRun;
            break;
        case 3:
            desiredState = kStateStandAmbient;
            if (gConsole != nullptr) {
                gConsole->printf("%s confused while walking to scriptDest!\n", name);
            }
            break;
        case 4:
            desiredState = kStateStand;
            scriptWalkDest = nullptr;
            break;
        default:
            desiredState = kStateStand;
            break;
    }
    // Requests are made when the state differs from the current one, so a walk in progress is not
    // asked for again on each frame.
    if (desiredState != s) {
        requestDesiredState();
    }
}

void CHeinrich::aimSpine(const float dt) {
    const int32_t spine = classBone[kHeinrichBoneSpine2];
    if (spine < 0 || motion.getSkeletonPtr() == nullptr) {
        return;
    }
    const int32_t t = currentState();
    const bool aimState = std::find(std::begin(kAimStates), std::end(kAimStates), t) != std::end(kAimStates);
    if (!aimState || inClassMotionRange()) {
        // Outside the aiming states the target is no rotation, so the spine eases back to its
        // animated pose instead of snapping.
        setIdentityQuat(spineAimTarget);
    } else {
        CGun* const gun = heldGun();
        CCharacter* const victim = victimInfo.victim;
        // If one of these tests fails the old target stays, and he keeps pointing where he last
        // aimed. That covers a missing gun, a lost victim and a pitch out of range.
        if (moveMode() != 3 && gun != nullptr && victim != nullptr && victimInfo.sightState == 1) {
            // States 101 to 103 accept a victim in a far wider arc, 180 against 5, so there the
            // body need not face him before the spine is aimed.
            const float limit = stateIn(t, 101, 103) ? 180.0f : 5.0f;
            if (isFacingPoint(victim->position, limit)) {
                CVector local;
                gun->worldToLocal(local, victim->position);
                CVector turn;
                directionToAngles(turn, local);
                if (turn.x >= kAimPitchDown && turn.x <= kAimPitchUp) {
                    // Run with zero time so that the gun sits where the current pose puts it
                    // before aimBoneAtPoint measures from it.
                    updateCarriedActors(0.0f);
                    spineAimTarget = aimBoneAtPoint(spine, gun, aimPoint);
                }
            }
        }
    }
    // Limits the swing to 45 degrees per second; a 0.1 second frame moves the spine by at most 4.5
    // degrees.
    quatTurnToward(spineAim, spineAimTarget, dt * kPi / 4.0f);
    motion.setBoneRotation(spine, spineAim);
}

void CHeinrich::feedTrails(const float dt) {
    // The summed blend weights set the brightness, so trails fade in and out with the motions.
    // Weights of 0.3 and 0.5 give 0.8 at the first anchor and 0.48 at the second. When none of the
    // states plays, w is 0 and the new segments are invisible.
    float w = 0.0f;
    if (motion.getMotionList() != nullptr) {
        for (const int32_t state : kTrailStates) {
            w += motion.getStateWeight(state);
        }
    }
    for (int32_t i = 0; i < kTrailCount; ++i) {
        // Older segments fade before the new one is added, so the newest keeps its full strength
        // for this frame.
        trails[i].fade(dt);
        trails[i].addSegment(anchorPoint(kTrailAnchors[i][0]), w, anchorPoint(kTrailAnchors[i][1]), 0.6f * w);
    }
}

void CHeinrich::process(const float dt) {
    // The finite test comes first so that a bad time step does not reach the timers. A zero from
    // the base timers ends the frame.
    if (!std::isfinite(dt) || CCharacter::updateTimers(dt) == 0) {
        return;
    }
    // A body that has come to rest needs no more work, unless something controls it or it is still
    // off the ground.
    if (deathState() == 2 && poolMe != 0 && whoIsControllingMe == nullptr && onGround != 0) {
        return;
    }
    if (motion.getMotionList() == nullptr) {
        return;
    }
    if (gGame != nullptr && gGame->letterboxMode != 0) {
        // Both timers are set back to 30 for as long as the letterbox is shown, so they start to
        // run down once it ends.
        gunHoldTimer = 30.0f;
        fleeTimer = 30.0f;
        if (CGun* const gun = heldGun()) {
            gun->stopFiring();
        }
    }
    // Taken before the motion advances, so the rest of the frame handles the state it started with
    // even if advanceMotion changes it. aimSpine reads the state afresh.
    const int32_t s = currentState();
    setGhostCollision(s == kStateGhost);
    // speed scales the animation alone; timers, turning and gravity use the plain dt.
    advanceMotion(dt * speed);
    motion.updatePose();
    stretchClaws();
    turnRate = dt * kPi;
    updateTimers(dt);
    if (woundLevel() != 3) {
        woundLevel() = 0;
    }
    // Must come before processState, which turns towards the victim and resolves attacks against
    // it.
    if (victimInfo.victim != nullptr &&
        (!isLiveActor(victimInfo.victim) || victimInfo.victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }

    switch (updateFollow(dt)) {
        case 0:
            aiInControl = 1;
            processState(s, dt);
            break;
        case 1:
            aiInControl = 0;
            processState(s, dt);
            break;
        default:
            followScriptWalk(s);
            break;
    }

    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    if (moveMode() == 3 || s == kStateLeap) {
        applyLeapMotion(dt, 1.0f, 2.0f);
    } else {
        applyLeapMotion(dt, 0.0f, 1.0f);
    }
    applyGravity(dt);
    // velocity is a rate and is multiplied by dt, while moveDelta and motionDelta are already
    // distances for this frame. Both are zeroed further down, or the same step would be applied
    // again.
    CVector move = velocity * dt + moveDelta + motion.motionDelta;
    groundHeight = testWorldCollision();
    moveWithCollision(&move);
    applyPendingTurn();
    // The pose is built again after the move and the turn, which discards the earlier finger
    // stretch. The spine aim, the claws and the pose layers are therefore applied on top of this
    // one, in that order.
    motion.updatePose();
    if (evilMode == 1) {
        aimSpine(dt);
    }
    stretchClaws();
    applyPoseLayers(dt);
    motion.motionDelta.zero();
    moveDelta.zero();
    // Comes last so that the anchors are sampled from the finished pose at the final position;
    // taken earlier, the trails would lag behind the limbs.
    feedTrails(dt);
}
