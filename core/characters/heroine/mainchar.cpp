// The heroine's actor type, construction, properties, sound names and set-up by hero type.
#include "core/characters/heroine/mainchar.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/characters/heroine/mainNames.h"
#include "core/game/sound.h"
#include "core/props/chain.h"
#include "engine/texture.h"
#include "support/fatal.h"

#include <algorithm>
#include <cstdio>
#include <new>

SActorType CMainCharacter::actorType;
// The registrar below is given its address, and exchangeProperties tests it to decide whether
// heroType belongs to the block.
int32_t CMainCharacter::loadedVersion = 2;

// All zero until setup() copies kHeroineTuning in. It is global, so every character of this class
// shares one set of values.
SHeroineTuning gHeroineTuning = {};
CBoundingBox3D gArmAngleBoxA = {};
CBoundingBox3D gArmAngleBoxB = {};
CBoundingBox3D gArmAngleBoxC = {};

namespace {

// Goes with the version test in exchangeProperties. A new property needs a higher number here and
// a test of its own there, so that blocks written before it can still be read.
constexpr int32_t kMainCharacterVersion = 2;

// Runs during static initialisation. actorType and loadedVersion are defined above it in the same
// file and are therefore ready; CHero::actorType is passed only by address, as nothing orders its
// initialisation against this one.
const SActorTypeRegistrar registerMainCharacter(CMainCharacter::actorType, "CMainCharacter", CMainCharacter::create,
                                                &CMainCharacter::loadedVersion, kMainCharacterVersion,
                                                &CHero::actorType, sizeof(CMainCharacter));

// The four blade bones are left pair first, then right pair; the edge tables below number them 1
// to 4 in this order. The first row has to stay the heroine's, because heroineType() returns it by
// position.
constexpr SHeroTypeInfo kHeroTypes[] = {
    {kHeroHeroine, "kessa.dfm", "kessa.jug", "Kessa-",
     {"Bip01 L Blade03", "Bip01 L Blade04", "Bip01 R Blade03", "Bip01 R Blade04"}, 2, "Kessa-die_??.wav @ %f",
     "Kessa-grunt_??.wav @ %f", "Kessa-hurt_??.wav @ %f"},
    {kHeroMentor, "mentor.dfm", "mentor.jug", "Mentor-",
     {"Bip01 L BladeM", "Bip01 L Hand", "Bip01 R BladeM01", "Bip01 R Hand"}, 5, "Mentor-die_??.wav @ %f",
     "Mentor-grunt_??.wav @ %f", "Mentor-hurt_??.wav @ %f"},
    {kHeroButcheress, "butcheress.dfm", "butcheress.jug", "Butcheress-",
     {"Bip01 flipblade01", "Bip01 flipblade03", "Bip01 R Hand", "Bip01 bonesaw"}, 5, "Butcheress-die_??.wav @ %f",
     "Butcheress-grunt_??.wav @ %f", "Butcheress-hurt_??.wav @ %f"},
    {kHeroHeroineAlt, "kessa.dfm", "kessa.jug", "Kessa-",
     {"Bip01 L Blade03", "Bip01 L Blade04", "Bip01 R Blade03", "Bip01 R Blade04"}, 2, "Kessa-die_??.wav @ %f",
     "Kessa-grunt_??.wav @ %f", "Kessa-hurt_??.wav @ %f"},
};

// The heroine's own blade bones, looked up for every type before the type's own.
const SHeroTypeInfo& heroineType() {
    return kHeroTypes[0];
}

// Entries 0..27 of bodyBones; the blade bones follow by type.
constexpr const char* kBodyBoneNames[kBodyFirstBlade] = {
    "Bip01 head",      "Bip01 L Clavicle", "Bip01 R Clavicle", "Bip01 L UpperArm", "Bip01 R UpperArm",
    "Bip01 L ForeArm", "Bip01 R ForeArm",  "Bip01 L Foot",     "Bip01 R Foot",     "Bip01 L Toe0",
    "Bip01 R Toe0",    "Bip01 L Thigh",    "Bip01 R Thigh",    "Bip01 L Calf",     "Bip01 R Calf",
    "Bip01 L Hand",    "Bip01 R Hand",     "Bip01 Spine2",     "Bip01 Spine1",     "Bip01 Spine",
    "Bip01 L Thigh",   "Bip01 R Thigh",    "Bip01 Pelvis",     "Bip01 Jaw",        "Bip01 Neck",
    "Bip01 R Toe0",    "Bip01 L Breast",   "Bip01 R Breast",
};

// Row 0 is the left arm and row 1 the right. setup() looks up each name, and a single missing bone
// clears armChainsFound for both arms.
constexpr const char* kArmChainNames[2][kArmChainLength] = {
    {"Bip01 L UpperArm", "Bip01 L Forearm", "Bip01 L Hand", "Bip01 L Finger0", "Bip01 L Finger01", "Bip01 L Finger1",
     "Bip01 L Finger11", "Bip01 L Finger2", "Bip01 L Finger21", "Bip01 L Blade00", "Bip01 L Blade01",
     "Bip01 L Blade02", "Bip01 L Blade03", "Bip01 L Blade04"},
    {"Bip01 R UpperArm", "Bip01 R Forearm", "Bip01 R Hand", "Bip01 R Finger0", "Bip01 R Finger01", "Bip01 R Finger1",
     "Bip01 R Finger11", "Bip01 R Finger2", "Bip01 R Finger21", "Bip01 R Blade00", "Bip01 R Blade01",
     "Bip01 R Blade02", "Bip01 R Blade03", "Bip01 R Blade04"},
};

struct SAttachPointDef {
    const char* name;
    // A raw bone number in the skeleton, not an index into bodyBones, so it is valid only for the
    // skeleton it was taken from.
    int32_t bone;
    float position[3];
    float orientation[3];
    // Not part of the SCarryHandEntry that setupAttachPoints fills; setup() writes it into
    // carryHands afterwards, once the point has been found by name.
    int32_t carryMask;
};

// In EAttachPoint order.
constexpr SAttachPointDef kAttachPoints[kAttachPointCount] = {
    {"BACK_RIGHT", 7, {-0.2339f, 0.5125f, -0.3966f}, {-1.1380f, 1.5112f, -2.9983f}, 2},
    {"BACK_LEFT", 7, {0.2282f, 0.4536f, -0.4533f}, {-1.1743f, -1.4601f, 3.0669f}, 2},
    {"BACK_TOP", 7, {0.1140f, 0.4370f, -0.4827f}, {-1.5590f, 0.3002f, 1.2816f}, 4},
    {"LEFT_THIGH", 2, {-0.2211f, -0.3572f, -0.0868f}, {1.5567f, -2.2279f, -1.9597f}, 1},
    {"RIGHT_HIP", 0, {0.5892f, 0.3490f, -0.0665f}, {1.3414f, 2.3865f, -1.5996f}, 1},
    {"LEFT_HIP", 0, {-0.5892f, 0.3490f, -0.0665f}, {1.3414f, -2.3865f, 1.5996f}, 1},
    {"RIGHT_THIGH", 3, {0.2211f, -0.3570f, -0.0869f}, {1.5567f, 2.2279f, 1.9597f}, 1},
    {"RIGHT_GRENADE", 0, {0.3775f, -0.3713f, -0.4999f}, {-1.2470f, -0.5221f, -2.2429f}, 8},
    {"LEFT_GRENADE", 0, {-0.3775f, -0.3713f, -0.4999f}, {-1.2470f, 0.5221f, 2.2429f}, 8},
    {"RIGHT_HAND", 76, {0.2307f, -0.0505f, 0.0620f}, {0.0000f, 1.7162f, 1.7204f}, 0},
    {"LEFT_HAND", 70, {-0.2306f, -0.0505f, 0.0620f}, {0.0000f, -1.7162f, -1.7204f}, 0},
};

// One directed step between two gun poses: a way back needs a row of its own, as 3 to 4 and 4 to 3
// have.
struct SGunLayerDef {
    int32_t from;
    int32_t to;
    const char* motion;
    int32_t flag;
};

// gunLayerActions[i] belongs to row i, so a row put in the middle shifts the index of every later
// action. No row leads back to 0.
constexpr SGunLayerDef kGunLayerDefs[kGunLayerTransitions] = {
    {0, 2, "gun_main2poiseB", 0},         {2, 3, "gun_poise2fire", 0},          {3, 4, "gun_fire2recoil", 1},
    {4, 3, "gun_recoil2fire", 1},         {4, 2, "gun_recoil2poise", 1},        {2, 1, "gun_poiseB2dropB", 1},
    {11, 2, "gun_crossB2poiseB", 1},      {12, 2, "gun_near2poiseB", 0},        {13, 2, "gun_behind2poiseB", 0},
    {0, 1, "gun_main2dropB", 0},          {12, 1, "gun_near2dropB", 0},         {1, 11, "gun_dropB2crossB", 0},
    {13, 1, "gun_behind2dropB", 0},       {0, 11, "gun_main2crossB", 0},        {0, 12, "gun_main2near", 0},
    {0, 13, "gun_main2behind", 0},        {11, 13, "gun_crossB2behindB", 0},    {12, 13, "gun_byB2behindB", 0},
    {12, 11, "gun_byB2crossB", 0},        {0, 14, "biggun_main2behindB", 0},    {17, 16, "biggun_hold2poise", 0},
    {14, 16, "biggun_behindB2poise", 0},  {14, 17, "biggun_behind2hold", 0},    {16, 15, "biggun_poiseB2dropB", 0},
    {17, 15, "biggun_hold2drop", 0},      {14, 19, "bazook_behindB2poise", 0},  {19, 18, "bazook_poiseB2dropB", 0},
    {14, 15, "biggun_behindB2dropB", 0},
};

struct SAttackRate {
    const char* motion;
    // Despite the type's name this is a duration, not a speed: setMotionRate divides by it, so a
    // larger value plays slower. attack_5h at 60 lasts five times as long as attack_1n_l at 12.
    float value;
};

constexpr SAttackRate kAttackRates[kAttackMotionCount] = {
    {"attack_1n_l", 12.0f}, {"attack_1n_r", 12.0f}, {"attack_1s_l", 12.0f}, {"attack_1s_r", 12.0f},
    {"attack_2n", 20.0f},   {"attack_2s", 20.0f},   {"attack_3n", 25.0f},   {"attack_4n", 30.0f},
    {"attack_4s", 30.0f},   {"attack_5n", 35.0f},   {"attack_5s", 35.0f},   {"attack_1hn", 24.0f},
    {"attack_1hs", 24.0f},  {"attack_2hs", 30.0f},  {"attack_3hn", 40.0f},  {"attack_3hs", 40.0f},
    {"attack_4h", 50.0f},   {"attack_5h", 60.0f},
};

constexpr const char* kBlendMotionNames[4] = {"blend_walk_n", "blend_dash_n", "blend_dash_bigGun", "blend_run_s"};

// Cached at the end of setup() for every hero type, the mentor and the butcheress included.
constexpr const char* kResidentSounds[5] = {"swipe?.wav", "Kessa-grunt_??.wav", "quickturn-ground.wav",
                                            "kessa-attack-n2.wav", "Kessa-hurt_??.wav"};

// The master copy. setup() writes it over gHeroineTuning, so a value changed there at run time
// lasts only until the next character of this class is set up.
constexpr SHeroineTuning kHeroineTuning = {60.0f, 32.0f, 44.5f, 66.0f, 186.0f, 5.0f,  42.0f, 10.0f, 1.0f, -40.0f,
                                           8.0f,  60.0f, 8.0f,  25.0f, 1.0f,   0.13f, 20.0f, 6.0f,  -32.0f};

// Blade edge offsets per type: the blade bone (1..4) and the offset of points 0..3.
constexpr int32_t kHeroineEdgeBlades[4] = {2, 1, 4, 3};
// Points 0 and 1 lie on the left blade, 2 and 3 on the right; the even one is the outer point.
// Index 2 above puts point 0 on Blade04 and index 1 puts point 1 on Blade03.
constexpr float kHeroineEdgeOffsets[4][3] = {
    {-1.6891f, -0.0084f, 0.2149f}, {-0.1794f, 0.0137f, 0.0675f},
    {1.6847f, -0.0084f, 0.2149f}, {0.1751f, -0.0186f, 0.0675f}};
// Both points of a side sit on one bone, 1 for the left and 3 for the right, so the two hand bones
// in the mentor's row carry no edge.
constexpr int32_t kMentorEdgeBlades[4] = {1, 1, 3, 3};
constexpr float kMentorEdgeOffsets[4][3] = {
    {1.6680f, 0.1632f, -0.1951f}, {-0.3890f, 0.0280f, -0.0470f},
    {1.6676f, 0.1632f, -0.1951f}, {0.3925f, 0.8278f, -0.0480f}};
// The left edge spans two bones, flipblade03 outside and flipblade01 inside, while both right
// points are fixed to the bone saw, number 4.
constexpr int32_t kButcheressEdgeBlades[4] = {2, 1, 4, 4};
constexpr float kButcheressEdgeOffsets[4][3] = {
    {0.2823f, 0.0055f, -1.1700f}, {0.0508f, 0.0342f, 0.0036f},
    {1.0676f, 0.0332f, -0.0612f}, {-0.0055f, -0.0023f, -0.0046f}};

struct SLegEdgeDef {
    const char* bone;
    float offset[3];
};
// Row i fills trailEdgePoints[4 + i], so each pair must keep the foot, the outer point, before the
// calf. Points 4 and 5 make the left leg's trail, 6 and 7 the right one's.
constexpr SLegEdgeDef kLegEdges[4] = {
    {"Bip01 L Foot", {-0.02f, -0.87f, -0.14f}},
    {"Bip01 L Calf", {0.02f, -0.60f, -0.36f}},
    {"Bip01 R Foot", {0.02f, -0.87f, -0.14f}},
    {"Bip01 R Calf", {-0.02f, -0.60f, -0.36f}},
};

constexpr uint32_t kBladeTrailColour = 0xB4B4E6;
constexpr uint32_t kLegTrailColour = 0x141010;

constexpr SQuat kIdentityQuat = {1.0f, 0.0f, 0.0f, 0.0f};

// Resident with the chain's link texture while a heroine is set up.
STextureRef gHarpoonTexture = {kTextureRefTag, 0, "HARPOON.TIF"};

CVector vector3(const float* const v) {
    CVector out;
    out.set(v[0], v[1], v[2]);
    return out;
}

// Pitch is symmetric and the third axis is left open over the full turn; only yaw can be lopsided.
// With 0.8552, -0.3316 and 1.7453 the box runs from -0.8552 to 0.8552 in x and from -0.3316 to
// 1.7453 in y.
void setAngleBox(CBoundingBox3D& box, const float pitch, const float yawLow, const float yawHigh) {
    box.min.set(-pitch, yawLow, -kPi);
    box.max.set(pitch, yawHigh, kPi);
}

}  // namespace

// Returns a pointer into the static table, so nobody frees it, or null for a type without a row.
// The sound getters turn null into an empty string, while setup() stops with a fatal error.
const SHeroTypeInfo* findHeroType(const int32_t type) {
    for (const SHeroTypeInfo& info : kHeroTypes) {
        if (info.type == type) {
            return &info;
        }
    }
    return nullptr;
}

// Returns null if the character herself cannot be allocated; a failure to allocate her chain is
// fatal inside the constructor instead.
CBraskActor* CMainCharacter::create() {
    return new (std::nothrow) CMainCharacter();
}

CMainCharacter::CMainCharacter() {
    // The character owns the chain and the destructor deletes it. It has to exist before setup(),
    // which selects its texture and lays it out.
    harpoonChain = new (std::nothrow) CChain();
    if (harpoonChain == nullptr) {
        FATAL_ERROR("Failed to allocate memory for the harpoon chain");
    }
    harpoonChain->target = this;
    harpoonChain->vertexCount = kMaxChainVertices;
    // Only a starting value: the left hand's bone is unknown until the skeleton is loaded, and
    // setupHarpoonChain sets it then.
    harpoonChain->targetBone = 0;
    hitPoints = 1000.0f;
    maxHitPoints = 1000.0f;
    setCarryHandCount(kMaxCarryHand);
    holsterHidden = 1;
    comboCount = 1;
    maxComboRage = 1;
    attackSideWord = 1;
    // Minus one stands for no hand, since 0 is a valid hand index.
    leftWeaponHand.wieldedHand = -1;
    rightWeaponHand.wieldedHand = -1;
    lastDamageSerial = -1;
    std::fill(std::begin(earlierDamageSerials), std::end(earlierDamageSerials), -1);
    std::fill(std::begin(swingSerials), std::end(swingSerials), -1);
    tauntWords[0] = 2;
    tauntWords[1] = 3;
    tauntWords[2] = 4;
    feedAnchor = position;
    // Until setup() has looked the bones up, -1 marks them as not found; the -1 in attachHands
    // makes attachHand() report no hand in the same way.
    std::fill(std::begin(bodyBones), std::end(bodyBones), -1);
    std::fill(std::begin(attachHands), std::end(attachHands), -1);
}

CMainCharacter::~CMainCharacter() {
    delete harpoonChain;
    harpoonChain = nullptr;
}

void CMainCharacter::exchangeProperties() {
    CHero::exchangeProperties();
    // Older blocks keep the heroine.
    if (loadedVersion >= 2) {
        propertyInt(&heroType, "heroType");
    }
}

// The result runs from -100, hostile, through 0, indifferent, to 100, friendly. The checks go from
// special to general: herself, no actor, the neutral types, and only then the rules of her hero
// type.
int32_t CMainCharacter::dispositionToward(CBraskActor* const actor) {
    if (actor == this) {
        return 100;
    }
    if (actor == nullptr) {
        return 0;
    }
    // These come before the switch so that they stay neutral for every hero type. The butcheress
    // would otherwise answer -100 for them, as she does for whatever is not an enemy.
    if (isActorOfType(actor, hashActorTypeName("CTVBat")) || isActorOfType(actor, hashActorTypeName("CFrog")) ||
        isActorOfType(actor, hashActorTypeName("CTempleDetail"))) {
        return 0;
    }
    const bool enemy = isActorOfType(actor, CEnemy::actorType.hash);
    const CMainCharacter* const hero = castActor<CMainCharacter>(actor);
    switch (heroType) {
    case kHeroHeroine:
    case kHeroHeroineAlt:
        if (enemy) {
            return -100;
        }
        if (hero != nullptr) {
            // Another hero is a foe if she is the butcheress, whatever the flag says, or if the
            // script flag is set; otherwise the answer is 0, not friendship.
            return hero->heroType == kHeroButcheress || scriptFlag("vudarAttackKessa") ? -100 : 0;
        }
        return 0;
    case kHeroMentor:
        // The script flag swaps the mentor's sides. Unset, enemies get -100 and heroes 100; set,
        // heroes get -100 and everything else 0, enemies included.
        if (!scriptFlag("vudarAttackKessa")) {
            return enemy ? -100 : (hero != nullptr ? 100 : 0);
        }
        return hero != nullptr ? -100 : 0;
    case kHeroButcheress:
        return enemy ? 0 : -100;
    default:
        return 0;
    }
}

const char* CMainCharacter::dieSoundFormat() const {
    const SHeroTypeInfo* const info = findHeroType(heroType);
    return info != nullptr ? info->dieSound : "";
}

const char* CMainCharacter::gruntSoundFormat() const {
    const SHeroTypeInfo* const info = findHeroType(heroType);
    return info != nullptr ? info->gruntSound : "";
}

const char* CMainCharacter::hurtSoundFormat() const {
    const SHeroTypeInfo* const info = findHeroType(heroType);
    if (info == nullptr) {
        debugPrint("Hero type not recognized");
        return "";
    }
    return info->hurtSound;
}

int32_t CMainCharacter::attachHand(const EAttachPoint point) const {
    const int32_t hand = attachHands[point];
    // Checked against the current hand count as well, so an index kept from a larger set of hands
    // comes back as -1 and not as a slot out of range.
    return hand >= 0 && hand < numCarryHands ? hand : -1;
}

// Changes the motion record in the skeleton itself, so whatever else plays that record gets the
// new rate too.
void CMainCharacter::setMotionRate(const char* const motionName, const float value) {
    CSkeleton* const skeleton = motion.getSkeletonPtr();
    const int32_t index = skeleton->findMotion(motionName, 0);
    if (index < 0) {
        FATAL_ERROR("Can't find motion: %s", motionName);
    }
    SMotion* const record = skeleton->motion(index);
    // Frame count over rate comes to value / 28.5 however many frames the motion has. With 24
    // frames and value 12 the rate is 24 / 12 * 30 * 0.95 = 57, and 24 / 57 equals 12 / 28.5,
    // about 0.42. The old rate is not used, so a second call gives the same result.
    record->frameRate = static_cast<float>(record->frameCount) / value * 30.0f * 0.95f;
}

// ---- set-up ----

void CMainCharacter::setupBodyBones(const SHeroTypeInfo& info) {
    const CSkeleton* const skeleton = motion.getSkeletonPtr();
    std::fill(std::begin(bodyBones), std::end(bodyBones), -1);
    for (int32_t i = 0; i < kBodyFirstBlade; ++i) {
        // A model may lack the jaw, the second right toe entry and entries 26 and 27; their lookup
        // is optional and leaves -1, so code using them has to test for it.
        const bool optional = i == kBodyJaw || i == kBodySecondRightToe || i >= 26;
        bodyBones[i] = skeleton->findBone(kBodyBoneNames[i], optional ? 0 : 1);
    }
    for (int32_t i = 0; i < 4; ++i) {
        // Optional for every model, because setup() passes the heroine's names here whatever the
        // type; setupByType then looks up the mentor's and butcheress's own.
        bodyBones[kBodyFirstBlade + i] = skeleton->findBone(info.bladeBones[i], 0);
    }
}

void CMainCharacter::setupParts() {
    const CDeformableModel* const model = motion.getModelPtr();
    struct SPartSlot {
        const char* name;
        int32_t* part;
    };
    const SPartSlot parts[] = {
        {"waist", &waistPart},         {"rhand", &rightHandPart},
        {"lhand", &leftHandPart},      {"larm", &leftArmPart},
        {"rarm", &rightArmPart},       {"lshin", &leftShinPart},
        {"rshin", &rightShinPart},     {"lthigh", &leftThighPart},
        {"rthigh", &rightThighPart},   {"eye_LEFT", &leftEyePart},
        {"eye_RIGHT", &rightEyePart},  {"mouth", &mouthPart},
        {"l4arm", &leftForearmPart},   {"r4arm", &rightForearmPart},
        {"head", &headModelPart},      {"torso", &torsoPart},
        {"evileye_LEFT", &leftEvilEyePart}, {"evileye_RIGHT", &rightEvilEyePart},
        {"evilhand", &evilHandPart},   {"mouth_evil", &evilMouthPart},
    };
    for (const SPartSlot& slot : parts) {
        *slot.part = model->findPart(slot.name, 0);
    }
    // The evil face and hand start out hidden. A model without them has -1 here, which must not
    // reach setPartStatus.
    for (const int32_t part : {leftEvilEyePart, rightEvilEyePart, evilHandPart, evilMouthPart}) {
        if (part >= 0) {
            motion.setPartStatus(part, 0);
        }
    }
    if (heroType == kHeroMentor) {
        motion.setPartStatus(model->findPart("chest-open", 1), 0);
    }
}

// The fixed bone numbers assume the heroine's own skeleton; on a smaller one the point is unusable.
void CMainCharacter::setupAttachPoints() {
    const int32_t boneCount = motion.getSkeletonPtr()->boneCount;
    SCarryHandEntry entries[kAttachPointCount];
    for (int32_t i = 0; i < kAttachPointCount; ++i) {
        const SAttachPointDef& def = kAttachPoints[i];
        entries[i].name = def.name;
        entries[i].bone = def.bone;
        // The two hands use bones 76 and 70 and the other points none above 7, so on a 60-bone
        // skeleton both hands are lost and the rest stay usable.
        if (def.bone >= boneCount) {
            debugPrintf("%s: attach point %s names bone %d of a %d-bone skeleton; the point is unusable\n", name,
                        def.name, def.bone, boneCount);
            // The entry is still handed over, so the table keeps its full length and its order.
            entries[i].bone = -1;
        }
        for (int32_t axis = 0; axis < 3; ++axis) {
            entries[i].position[axis] = def.position[axis];
            entries[i].orientation[axis] = def.orientation[axis];
        }
    }
    setCarryHands(entries, kAttachPointCount);
}

void CMainCharacter::setupGunLayers() {
    // Starts from an empty set, so that a second setup() does not add the same transitions again.
    gunLayers = SLayerActionSet{};
    for (int32_t i = 0; i < kGunLayerTransitions; ++i) {
        const SGunLayerDef& def = kGunLayerDefs[i];
        gunLayerActions[i] = addLayerAction(gunLayers, def.from, def.to, def.motion, def.flag);
    }
    // Has to follow the loop, since the costs are built from the transitions already added. Both
    // arm layers then point at this one set inside the character.
    buildLayerActionCosts(gunLayers, *motion.getSkeletonPtr());
    rightArmLayer.set = &gunLayers;
    leftArmLayer.set = &gunLayers;
}

// The chain starts fully reeled in at the left hand.
void CMainCharacter::setupHarpoonChain() {
    CChain& chain = *harpoonChain;
    chain.chainLength = 44.5f;
    // One link is a twenty-fourth of the full length, about 1.854. updateLinkCount is called after
    // each change of chainLength, so that the count follows the length before chain.setup() runs.
    chain.linkLength = 44.5f / 24.0f;
    chain.updateLinkCount();
    chain.position = position;
    chain.targetBone = bodyBones[kBodyLeftHand];
    chain.setup();
    chain.chainLength = 0.0f;
    chain.updateLinkCount();
    CVector local;
    // Needs bodyBones to be filled already. The bone position is in model space, hence the step to
    // world space before it becomes the chain's start.
    motion.getBoneAbsolutePosition(local, bodyBones[kBodyLeftHand]);
    localToWorld(chain.position, local);
    chain.setup();
}

// A blade whose bone is missing gets disabled edges: nothing may ask for bone -1's matrix.
void CMainCharacter::setEdgePoints(const float (*offsets)[3], const int32_t* const bladeIndex) {
    for (int32_t i = 0; i < 4; ++i) {
        STrailEdgePoint& point = trailEdgePoints[i];
        // bladeIndex counts from 1, bodyBones from 0: index 2 reads bodyBones[kBodyFirstBlade +
        // 1]. The blade bones of the wanted type must be in place before this call.
        point.bone = bodyBones[kBodyFirstBlade + bladeIndex[i] - 1];
        point.enabled = point.bone >= 0 ? 1 : 0;
        point.weight = 1.0f;
        point.offset = vector3(offsets[i]);
    }
}

// Runs late in setup() and replaces what was set for the heroine. Her own two types therefore need
// no new blade bones or edges here, only the hair and the combo limit.
void CMainCharacter::setupByType() {
    const CSkeleton* const skeleton = motion.getSkeletonPtr();
    const CDeformableModel* const model = motion.getModelPtr();
    const SHeroTypeInfo* const info = findHeroType(heroType);
    switch (heroType) {
    case kHeroHeroine:
    case kHeroHeroineAlt:
        hairSim.load(info->boneSimFile);
        hairSim.bindToModel(&motion);
        maxComboNormal = info->maxCombo;
        break;
    case kHeroMentor: {
        maxComboNormal = info->maxCombo;
        // These replace the heroine's blade bones and must come before setEdgePoints, which reads
        // them.
        for (int32_t i = 0; i < 4; ++i) {
            bodyBones[kBodyFirstBlade + i] = skeleton->findBone(info->bladeBones[i], 0);
        }
        setEdgePoints(kMentorEdgeOffsets, kMentorEdgeBlades);
        int32_t* const hidden[4] = {&hatPart, &necklacePart, &armbandsPart, &holsterPart};
        const char* const hiddenNames[4] = {"hat", "necklace", "armbands", "holster"};
        for (int32_t i = 0; i < 4; ++i) {
            *hidden[i] = model->findPart(hiddenNames[i], 0);
            // A part the model lacks keeps -1 and is not hidden. The numbers are stored here after
            // setup() has reset them all to -1; the other order would lose them.
            if (*hidden[i] >= 0) {
                motion.setPartStatus(*hidden[i], 0);
            }
        }
        leftBladePart = model->findPart("Lblade", 0);
        rightBladePart = model->findPart("Rblade", 0);
        leftHiltPart = model->findPart("Lbladehilt", 0);
        rightHiltPart = model->findPart("Rbladehilt", 0);
        hairSim.load(info->boneSimFile);
        hairSim.bindToModel(&motion);
        break;
    }
    case kHeroButcheress:
        maxComboNormal = info->maxCombo;
        for (int32_t i = 0; i < 4; ++i) {
            // Passes 1 where the mentor passes 0: her blade bones are required, not optional.
            bodyBones[kBodyFirstBlade + i] = skeleton->findBone(info->bladeBones[i], 1);
        }
        setEdgePoints(kButcheressEdgeOffsets, kButcheressEdgeBlades);
        hairSim.load(info->boneSimFile);
        hairSim.bindToModel(&motion);
        break;
    default:
        // setup() has already refused types without a table row, so this catches a type that was
        // added to kHeroTypes but not to this switch.
        FATAL_ERROR("This heroType is not recognized");
    }
}

void CMainCharacter::setupMotions() {
    CSkeleton* const skeleton = motion.getSkeletonPtr();
    const int32_t jump = skeleton->findMotion("jump", 0);
    if (jump < 0) {
        FATAL_ERROR("Kessa is missing her jump animation");
    }
    jumpMotion = jump;
    jumpFrameCount = static_cast<float>(skeleton->motion(jump)->frameCount);
    // Motion 0 is refused too, so jumpMotion is at least 1 from here on.
    if (jump < 1) {
        FATAL_ERROR("%s has an invalid jump animation", name);
    }
    for (const SAttackRate& rate : kAttackRates) {
        setMotionRate(rate.motion, rate.value);
    }
}

// The order matters: the skeleton comes first, then bones and parts, then what is built on them,
// such as attach points, chain and edges. The type's own changes follow the common defaults, and
// the blade sweeps come after the final edges.
void CMainCharacter::setup() {
    const SHeroTypeInfo* const info = findHeroType(heroType);
    if (info == nullptr) {
        FATAL_ERROR("Unknown heroType");
    }
    // The model name has to be set before CHero::setup(), and the skeleton is fetched only after
    // that call.
    motion.setModelName(info->model);
    CHero::setup();
    CSkeleton* const skeleton = motion.getSkeletonPtr();

    followStep.set(0.0f, 0.0f, 0.0f);
    aimTarget = nullptr;
    airByte = 0;
    feedFlag = 0;
    leftWeaponHand.side = 1;
    rightWeaponHand.side = 2;
    for (SWeaponHand* const hand : {&leftWeaponHand, &rightWeaponHand}) {
        hand->target = nullptr;
        hand->fireRequest = 0;
        hand->reservedHand = -1;
    }
    locomotionBlend = 0.0f;
    posesEnabled = 1;

    selectTexture(&harpoonChain->texture, 0);
    selectTexture(&gHarpoonTexture, 0);
    fightState = 0;
    fightVector.set(0.0f, 0.0f, 0.0f);
    fightByte = 0;
    fightWord = 0;
    turnWord = 0;
    throwWord = 0;

    armChainsFound = 1;
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t i = 0; i < kArmChainLength; ++i) {
            armChainBones[side][i] = skeleton->findBone(kArmChainNames[side][i], 0);
            if (armChainBones[side][i] < 0) {
                armChainsFound = 0;
            }
        }
    }

    // Every type starts with the heroine's bone names, so body entries and default edges are
    // filled before setupByType changes them.
    setupBodyBones(heroineType());
    setupParts();
    headBone = bodyBones[kBodyHead];
    headPart = headModelPart;

    // The attach table's fixed bone numbers fit only the heroine's skeleton, so the other types
    // get no hands from it.
    if (heroType == kHeroHeroine || heroType == kHeroHeroineAlt) {
        setupAttachPoints();
    }
    setHolsterHidden(true);
    for (int32_t i = 0; i < kAttachPointCount; ++i) {
        // Stays -1 when no carry hand has this name, and attachHand() then reports that there is
        // none.
        int32_t hand = -1;
        if (findCarryHand(kAttachPoints[i].name, &hand)) {
            carryHands[hand].carryMask = kAttachPoints[i].carryMask;
        }
        attachHands[i] = hand;
    }
    leftWeaponHand.carryHand = attachHands[kAttachLeftHand];
    rightWeaponHand.carryHand = attachHands[kAttachRightHand];

    setupGunLayers();

    jumpSoundHandle = 0;
    swingSoundHandle = 0;
    surpriseSoundHandle = 0;
    landingSoundHandle = 0;
    windUpSoundHandle = 0;
    cutSoundHandle = 0;
    dismemberSoundHandle = 0;
    limbHitSoundHandle = 0;
    chainSoundHandle = 0;
    std::fill(std::begin(otherSoundHandles), std::end(otherSoundHandles), 0);
    // Cleared before setupByType, which fills them for the mentor alone; for other types they stay
    // -1.
    for (int32_t* const part : {&hatPart, &necklacePart, &armbandsPart, &holsterPart, &leftBladePart, &rightBladePart,
                                &leftHiltPart, &rightHiltPart}) {
        *part = -1;
    }
    std::fill(std::begin(unreadWords), std::end(unreadWords), 0);
    std::fill(std::begin(throwPoses), std::end(throwPoses), kIdentityQuat);
    std::fill(std::begin(armPoses), std::end(armPoses), kIdentityQuat);

    idleFidgetTimer = 60.0f;
    turnLingerTimer = 0.0f;
    landedThisFrame = 0;
    farFloat = 999.0f;
    leftWeaponHand.target = nullptr;
    rightWeaponHand.target = nullptr;
    hullStepHeight = 1.6001f;
    radius = 1.25f;
    previousHitPoints = hitPoints;
    lowHealthCheck = 0;
    railState = 0;
    onRailTimer = 0.0f;

    setAngleBox(gArmAngleBoxA, 0.8552f, -0.3316f, 1.7453f);
    setAngleBox(gArmAngleBoxB, 0.8552f, -1.7453f, 0.3316f);
    setAngleBox(gArmAngleBoxC, 0.8552f, -0.6807f, 0.6807f);

    feedBlend = 0.0f;
    feedVictim = nullptr;
    harpoonTarget = nullptr;
    harpoonMode = 0;
    harpoonReelTime = 0.0f;
    harpoonPullTimer = 0.0f;
    // Comes after setupBodyBones, because the chain hangs from the left hand's bone.
    setupHarpoonChain();

    scales[2] = 0.2f;
    scales[3] = 1.0f;
    scales[4] = 1.0f;
    scales[5] = 1.0f;
    gHeroineTuning = kHeroineTuning;
    scales[0] = 1.0f;
    std::fill(std::begin(armWords), std::end(armWords), 0);

    for (int32_t i = 0; i < 4; ++i) {
        // Ribbons 0 and 1 belong to the blades, 2 and 3 to the legs, in the order updateTrails
        // uses.
        bladeTrails[i].init(i < 2 ? kBladeTrailColour : kLegTrailColour);
    }
    // A default for every type; the mentor and the butcheress overwrite points 0 to 3 in
    // setupByType. The leg points, 4 to 7, are shared by all types.
    setEdgePoints(kHeroineEdgeOffsets, kHeroineEdgeBlades);
    for (int32_t i = 0; i < 4; ++i) {
        STrailEdgePoint& point = trailEdgePoints[4 + i];
        point.bone = skeleton->findBone(kLegEdges[i].bone, 1);
        // Enabled without a test because the lookup above passes 1, which makes the bone required.
        point.enabled = 1;
        point.weight = 1.0f;
        point.offset = vector3(kLegEdges[i].offset);
    }

    setupByType();
    if (numCarryHands > kMaxCarryHand) {
        FATAL_ERROR("Mainchar.cpp - carryHandCount > MAX_CARRY_HAND");
    }
    setupMotions();

    bodyTurn = kIdentityQuat;
    bodyTurnMode = 0;
    noIdleFidget = 0;
    turnFlag = 1;
    lowHealthWord = 0;
    tauntWord = 0;
    countdown = 60.0f;
    countdownFlag = 0;

    for (int32_t i = 0; i < 4; ++i) {
        blendMotions[i] = skeleton->findMotion(kBlendMotionNames[i], 1);
    }

    // All three points start at her position, so the first update has a defined old tip. That
    // update moves the real tip into place, and the next one takes it as tipPrev instead of a jump
    // from her position.
    for (SBladeSweep& sweep : bladeSweeps) {
        sweep.hilt = position;
        sweep.tip = position;
        sweep.tipPrev = position;
    }
    updateBladeSweeps();

    for (const char* const sound : kResidentSounds) {
        gSound.cacheSamples(sound);
    }
    blinkTimer = 0.0f;
    clearRuleState();
}
