// The Gemini twins: the partner, the cover pillars, blocking, shared wounds and their process.
#include "core/creatures/gemini.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/characters/enemyNames.h"
#include "core/effects/bodyPart.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/breakable.h"
#include "core/world/groundType.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

#include <strings.h>

SActorType CGemini::actorType;
int32_t CGemini::loadedVersion = CGemini::kVersion;
// Comes to about 68.18, that is 360000 divided by 5280.
const float CGemini::kDiscSpeed = 100.0f * 3600.0f * (1.0f / 5280.0f);

namespace {

// Exists for what its constructor does at start-up: it makes the class known by name, with its
// parent type, its size and the function that creates one.
const SActorTypeRegistrar registerGemini(CGemini::actorType, "CGemini", newActorOfClass<CGemini>,
                                         &CGemini::loadedVersion, CGemini::kVersion, &CEnemy::actorType,
                                         sizeof(CGemini));

using G = CGemini;

// The order matters: boneOf() returns positions in this table, and the class's bone constants
// index classBone with them.
constexpr const char* kBones[] = {
    "Bip01 Pelvis",      "Bip01 Spine",       "Bip01 Spine1",      "Bip01 Spine2",      "Bip01 Neck",
    "Bip01 Head",        "Bip01 Hair_A01",    "Bip01 Hair_A02",    "Bip01 Hair_B01",    "Bip01 Hair_B02",
    "Bip01 Hair_C01",    "Bip01 Hair_C02",    "Bip01 Hair_D01",    "Bip01 Hair_D02",    "Bip01 L Clavicle",
    "Bip01 L UpperArm",  "Bip01 L Forearm",   "Bip01 L Hand",      "Bip01 L Finger0",   "Bip01 L Finger01",
    "Bip01 L Finger1",   "Bip01 L Finger11",  "Bip01 L Finger2",   "Bip01 L Finger21",  "bip01 Larmflap",
    "Bip01 R Clavicle",  "Bip01 R UpperArm",  "Bip01 R Forearm",   "Bip01 R Hand",      "Bip01 R Finger0",
    "Bip01 R Finger01",  "Bip01 R Finger1",   "Bip01 R Finger11",  "Bip01 R Finger2",   "Bip01 R Finger21",
    "bip01 Rarmflap",    "Bip01 L Collar",    "Bip01 R Collar",    "Bip01 R Breast",    "Bip01 ironcross",
    "Bip01 Garb01",      "Bip01 Garb02",      "Bip01 Garb03",      "bip01 capeL1",      "bip01 capeL2",
    "bip01 capeL3",      "bip01 cape1",       "bip01 cape2",       "bip01 cape3",       "bip01 capeR1",
    "bip01 capeR2",      "bip01 capeR3",      "Bip01 necklace",    "Bip01 L Thigh",     "Bip01 L Calf",
    "Bip01 L Foot",      "Bip01 L Toe0",      "Bip01 R Thigh",     "Bip01 R Calf",      "Bip01 R Foot",
    "Bip01 R Toe0",      "Bip01 SheathL",     "Bip01 SheathR",     "Bip01 beltL",       "Bip01 beltR",
    "Bip01 L Dress_F01", "Bip01 L Dress_F02", "Bip01 L Dress_F03", "Bip01 L Dress_B01", "Bip01 L Dress_B02",
    "Bip01 L Dress_B03", "Bip01 R Dress_F01", "Bip01 R Dress_F02", "Bip01 R Dress_F03", "Bip01 R Dress_B01",
    "Bip01 R Dress_B02", "Bip01 R Dress_B03"};
static_assert(std::size(kBones) == 77);
static_assert(std::size(kBones) <= kMaxCreatureBones);

// The comparison is exact, capitals included, and the table mixes "Bip01" with "bip01". A name
// spelt the other way gives -1 without a compile error.
constexpr int32_t boneOf(const std::string_view name) {
    for (size_t i = 0; i < std::size(kBones); ++i) {
        if (name == kBones[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The per-twin parts are looked up by the twin's prefix; the table holds twin 0's names.
constexpr const char* kTwinPartSuffixes[] = {"Head", "forearmbone", "armbone", "forearm", "arm",    "flap",    "hand",
                                             "blade1", "blade2",   "claw2",   "claw1",   "gauntlet", "beak"};
static_assert(std::size(kTwinPartSuffixes) == G::kTwinPartCount);
constexpr const char* kTwinPrefixes[2] = {"Sig_", "Sim_"};

// The last 13 names are twin 0's and fill the slots from kPartHead on. setupClass() looks those
// slots up again by prefix, so for twin 1 they end up pointing at the "Sim_" parts.
constexpr const char* kParts[] = {
    "hat",          "ironcross",   "eagle",      "rchain1",   "rchain2",   "rchain3",     "rchain4",
    "lchain05",     "lchain06",    "lchain07",   "lchain08",  "cape1",     "tie2",        "cape2",
    "cape3",        "cape4",       "torso3",     "torso1",    "waist",     "Rthigh",      "lthigh",
    "rshin",        "lshin",       "torso2",     "headbone",  "torsobone", "rshinbone",   "lshinbone",
    "rthighbone",   "lthighbone",  "Sig_Head",   "Sig_forearmbone", "Sig_armbone", "Sig_forearm", "Sig_arm",
    "Sig_flap",     "Sig_hand",    "Sig_blade1", "Sig_blade2", "Sig_claw2", "Sig_claw1",   "Sig_gauntlet",
    "Sig_beak"};
static_assert(std::size(kParts) == G::kPartCount);

constexpr STargetPointRow kTargetPoints[] = {
    {G::kPartLThigh, boneOf("Bip01 L Thigh")}, {G::kPartRThigh, boneOf("Bip01 R Thigh")},
    {G::kPartWaist, boneOf("Bip01 Spine1")},   {G::kPartTorso1, boneOf("Bip01 Spine2")},
    {G::kPartHead, boneOf("Bip01 Head")},
};

constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", -60, -60}, {"CBeliar", -100, -100}, {"CButcheress", 100, 100}, {"CDaemite", -60, -60},
    {"CDaemWar", -60, -60},     {"CGemini", 100, 100},   {"CHedrox", -70, -70},     {"CMainCharacter", -90, -90},
    {"CMaraisreq", 0, 0},       {"CMech", 100, 100},     {"CMentor", 100, 100},     {"CMutate", 0, 0},
    {"CQueen", 0, 0},           {"CSoldier", 100, 100},  {"CStalker", 100, 100},    {"CVampire", -60, -60},
};

// Hidden during set-up. The bones of the arm and forearm are not in this list, so the twin part
// loop, which shows the twin's own parts, leaves them shown.
constexpr int32_t kHiddenBoneParts[] = {G::kPartHeadBone,   G::kPartTorsoBone,  G::kPartRShinBone,
                                        G::kPartLShinBone,  G::kPartRThighBone, G::kPartLThighBone};

// Child and parent; the twin-dependent rows are set apart.
constexpr SPartParentRow kPartTree[] = {
    {G::kPartHat, G::kPartHead},           {G::kPartIronCross, G::kPartTorso1},   {G::kPartEagle, G::kPartTorso1},
    {G::kPartRChain1, G::kPartTorso1},     {G::kPartRChain2, G::kPartTorso1},     {G::kPartRChain3, G::kPartTorso1},
    {G::kPartRChain4, G::kPartTorso1},     {G::kPartLChain5, G::kPartTorso1},     {G::kPartLChain6, G::kPartTorso1},
    {G::kPartLChain7, G::kPartTorso1},     {G::kPartLChain8, G::kPartTorso1},     {G::kPartCape1, G::kPartTorso1},
    {G::kPartTie2, G::kPartTorso1},        {G::kPartCape2, G::kPartCape1},        {G::kPartCape3, G::kPartCape2},
    {G::kPartCape4, G::kPartCape2},        {G::kPartTorso3, G::kPartTorso1},      {G::kPartTorso2, G::kPartTorso1},
    {G::kPartTorsoBone, G::kPartTorso1},   {G::kPartHead, G::kPartTorso1},        {G::kPartTorso1, -1},
    {G::kPartWaist, -1},                   {G::kPartRThigh, G::kPartWaist},       {G::kPartLThigh, G::kPartWaist},
    {G::kPartBlade2, G::kPartWaist},       {G::kPartClaw2, G::kPartWaist},        {G::kPartRShin, G::kPartRThigh},
    {G::kPartLShin, G::kPartLThigh},       {G::kPartHeadBone, G::kPartHead},      {G::kPartRShinBone, G::kPartRShin},
    {G::kPartLShinBone, G::kPartLShin},    {G::kPartRThighBone, G::kPartRThigh},  {G::kPartLThighBone, G::kPartLThigh},
    {G::kPartForearmBone, G::kPartForearm}, {G::kPartArmBone, G::kPartArm},       {G::kPartForearm, G::kPartArm},
    {G::kPartHand, G::kPartForearm},       {G::kPartBlade1, G::kPartHand},        {G::kPartGauntlet, G::kPartHand},
    {G::kPartBeak, G::kPartHand},
};

constexpr int32_t kGeminiPathCellMask = 64;
constexpr float kHurtSplit = 0.5f;
constexpr float kMostWound = 200.0f;
constexpr int32_t kWoundKept = 3;

struct SHand {
    const char* name;
    const char* bone;
    float offset[3];
    float angles[3];
};
// Row 0 is the left hand and row 1 the right; discHand relies on this order when setupClass()
// presets it to 0 or 1.
constexpr SHand kHands[2] = {
    {"HAND_LEFT", "Bip01 L Hand", {-0.3277f, -0.2393f, -0.1804f}, {-0.4690f, -0.1550f, 0.0705f}},
    {"HAND_RIGHT", "Bip01 R Hand", {0.3076f, -0.1328f, 0.1304f}, {0.0159f, 1.5590f, 1.4265f}},
};

}  // namespace

// boneOf() and its table are constexpr, so these are fixed before any start-up code runs and can
// be used by other static initialisers.
const int32_t CGemini::kBoneLHand = boneOf("Bip01 L Hand");
const int32_t CGemini::kBoneRHand = boneOf("Bip01 R Hand");
const int32_t CGemini::kBoneLForearm = boneOf("Bip01 L Forearm");
const int32_t CGemini::kBoneLFoot = boneOf("Bip01 L Foot");
const int32_t CGemini::kBoneRFoot = boneOf("Bip01 R Foot");
const int32_t CGemini::kBoneHead = boneOf("Bip01 Head");
const int32_t CGemini::kBonePelvis = boneOf("Bip01 Pelvis");

// Filled by position, so the entries have to follow the order of SCreatureClass's fields. The
// counts come from std::size, so a row added to a table needs no second edit here.
const SCreatureClass CGemini::kClass = {
    &CGemini::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    boneOf("Bip01 Head"),
    G::kPartHead,
    kGeminiPathCellMask,
    {{120, 122}, {}},
    {{G::kStateDeadFirst, G::kStateDeadLast}, {}},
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

CGemini::CGemini() : CCreatureFrame(kClass) {
    motion.setModelName("twin.dfm");
    discModel.setName("twin_blade.smf");
    radius = 0.9f;
    footHalfWidth = 1.6f;
    victimHeight = 200.0f;
    smellDist = 10.0f;
    // Each twin rolls these seven traits for itself, from 0.5 to 1, so two twins in one fight
    // seldom behave alike.
    for (float* const value : {&courage, &loyalty, &marksmanship, &evasiveness, &intelligence, &aggression, &valor}) {
        *value = randomFloat(0.5f, 1.0f);
    }
    loquaciousness = randomFloat(0.2f, 0.5f);
    voiceLetter = 'a';
    // Nothing in the constructor depends on twinIndex, which may still change when the properties
    // are loaded; whatever does depend on it waits for setupClass().
    setCarryHandCount(2);
    discTrail.init(0x644646);
}

CGemini::~CGemini() {
    // The disc's sound is held by a handle, so it is stopped here rather than left playing after
    // its twin is gone.
    if (discSound != 0) {
        gSound.stop(discSound);
    }
    boneSim.clear();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void CGemini::setup() {
    CCreatureFrame::setup();
}

// Needs the final twinIndex and a loaded model. The part slots are filled first because the carry
// hands, the part tree and headPart further down all read them.
void CGemini::setupClass() {
    const CDeformableModel* const model = motion.getModelPtr();
    const CSkeleton* const skeleton = motion.getSkeletonPtr();
    // Both twins' own parts: this twin's take their slots, the other's are hidden.
    for (int32_t i = 0; i < kTwinPartCount; ++i) {
        char ownName[64];
        char otherName[64];
        std::snprintf(ownName, sizeof(ownName), "%s%s", kTwinPrefixes[twinIndex], kTwinPartSuffixes[i]);
        std::snprintf(otherName, sizeof(otherName), "%s%s", kTwinPrefixes[1 - twinIndex], kTwinPartSuffixes[i]);
        // From here on kPartHead and the slots after it mean this twin's own part. For twin 1 the
        // first round stores "Sim_Head" and hides "Sig_Head", so the other methods need not ask
        // which twin they serve.
        partIndex[kPartHead + i] = model->findPart(ownName, 1);
        const int32_t other = model->findPart(otherName, 1);
        motion.setPartStatus(partIndex[kPartHead + i], 1);
        motion.setPartStatus(other, 0);
    }
    for (const int32_t part : kHiddenBoneParts) {
        motion.setPartStatus(partIndex[part], 0);
    }

    SCarryHandEntry hands[2];
    for (int32_t i = 0; i < 2; ++i) {
        const SHand& h = kHands[i];
        hands[i] = SCarryHandEntry{h.name, skeleton->findBone(h.bone, 1), {h.offset[0], h.offset[1], h.offset[2]},
                                   {h.angles[0], h.angles[1], h.angles[2]}};
    }
    if (numCarryHands < 2) {
        setCarryHandCount(2);
    }
    setCarryHands(hands, 2);
    // Twin 1 carries the disc in the left hand, twin 0 in the right.
    discHandBone = classBone[twinIndex == 1 ? kBoneLHand : kBoneRHand];
    discHand = twinIndex == 1 ? 0 : 1;
    findCarryHand(twinIndex == 1 ? "HAND_LEFT" : "HAND_RIGHT", &discHand);
    // Ties the disc hand to the twin's own hand part. The value is an index into the model, hence
    // the translation through partIndex.
    carryHands[discHand].requiredPart = partIndex[kPartHand];

    for (const SPartParentRow& row : kPartTree) {
        // Turns class part numbers into model parts; a parent of -1 marks a root, such as the
        // torso and the waist.
        setPartParent(partIndex[row.part], row.parent >= 0 ? partIndex[row.parent] : -1);
    }
    // The twins mirror each other here: the claw and flap of twin 1 hang from torso3 and its arm
    // from torso2, and for twin 0 it is the other way round. That is why these three parts are
    // missing from kPartTree.
    const int32_t near = partIndex[twinIndex == 1 ? kPartTorso3 : kPartTorso2];
    const int32_t far = partIndex[twinIndex == 1 ? kPartTorso2 : kPartTorso3];
    setPartParent(partIndex[kPartClaw1], near);
    setPartParent(partIndex[kPartFlap], near);
    setPartParent(partIndex[kPartArm], far);

    boneSim.load("twin.jug");
    boneSim.bindToModel(&motion);

    discReadyTimer = 0.0f;
    discModel.preCache();
    clearRememberedPoint();

    // Emptied before the scan so that a repeated set-up does not keep handles from an earlier one.
    partner.clear();
    cover[0].clear();
    cover[1].clear();
    for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
        if (actor == this) {
            continue;
        }
        // The first other twin in the mission's list becomes the partner; if there is none yet,
        // the handle stays empty and partnerTwin() returns null.
        if (partner.get() == nullptr && castActor<CGemini>(actor) != nullptr) {
            partner = actor;
        }
        if (castActor<CBreakable>(actor) != nullptr) {
            if (strcasecmp(actor->name, "pillar1_mid2") == 0) {
                cover[0] = actor;
            } else if (strcasecmp(actor->name, "pillar2_mid2") == 0) {
                cover[1] = actor;
            }
        }
    }
    // Gives the twins different first choices of cover: cover[0] is "pillar2_mid2" for twin 0 and
    // "pillar1_mid2" for twin 1.
    if (twinIndex == 0) {
        std::swap(cover[0], cover[1]);
    }

    discTrail.init(0x644646);
    hitPoints = kHitPoints;
    maxHitPoints = kHitPoints;
    headBone = classBone[kBoneHead];
    headPart = partIndex[kPartHead];
    discState = kDiscInHand;
}

void CGemini::enterSet() {
    CCreatureFrame::enterSet();
}

void CGemini::exchangeProperties() {
    CCreatureFrame::exchangeProperties();
    propertyInt(&twinIndex, nullptr);
    // The index picks a row of kTwinPrefixes, both directly and as 1 - twinIndex, so a loaded
    // value outside 0 and 1 would read beyond the table. A 5 becomes 1 and a -3 becomes 0.
    if (propertyLoading() && twinIndex != 0 && twinIndex != 1) {
        const int32_t kept = std::clamp(twinIndex, 0, 1);
        debugPrintf("CGemini '%s': twinIndex %d is neither 0 nor 1 - taken as %d\n", name, twinIndex, kept);
        twinIndex = kept;
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

CGemini* CGemini::partnerTwin() const {
    CGemini* const twin = castActor<CGemini>(partner.get());
    // A dying or dead twin is no partner: the survivor takes its own wounds and keeps its disc.
    if (twin == this || twin == nullptr || twin->deathState() != 0) {
        return nullptr;
    }
    return twin;
}

CBraskActor* CGemini::coverPillar(const int32_t index) const {
    // An index other than 0 or 1 gives null, the same answer as a pillar that has been forgotten.
    return index >= 0 && index < 2 ? cover[index].get() : nullptr;
}

void CGemini::forgetDeadPillars() {
    for (SActorHandle& pillar : cover) {
        const CBreakable* const breakable = castActor<CBreakable>(pillar.get());
        // Written as a negated comparison so that hit points that are not a number count as
        // destroyed too. A handle whose actor is gone fails the cast and is cleared the same way.
        if (breakable == nullptr || !(breakable->hitPoints > 0.0f)) {
            pillar.clear();
        }
    }
}

int32_t CGemini::isVisible() {
    // The disc is drawn from this twin's render(), so the twin has to count as visible while its
    // disc is out, even when its body is not in view.
    if (discState >= kDiscThrown) {
        return 1;
    }
    return CCreatureFrame::isVisible();
}

int32_t CGemini::render() {
    renderDisc();
    return CCharacter::render();
}

bool CGemini::isBlockingState(const int32_t state) {
    if (state < kStateBlockFirst || state > kStateBlockLast) {
        return false;
    }
    // Each family of four ends in its release state.
    return (state - kStateBlockFirst) % 4 != 3;
}

bool CGemini::isBlockFamilyState(const int32_t state) {
    // Unlike isBlockingState(), this includes the release states, in which a blow is no longer
    // stopped.
    return state >= kStateBlockFirst && state <= kStateBlockLast;
}

// ---------------------------------------------------------------------------------------------
// Sounds and speech

void CGemini::say(const int32_t category) {
    // Taken before the switch stops any sound, so it tells what was playing when the call came in.
    const bool hurting = gSound.isPlaying(hurtSound);
    switch (category) {
        case kSpeechHurt:
        case kSpeechLostBodyPart:
            if (hurting) {
                return;
            }
            break;
        case kSpeechFedOn:
            // The voice is cut even if the line is then dropped because the cry of pain is still
            // playing.
            gSound.stop(voiceHandle);
            if (hurting) {
                return;
            }
            break;
        case kSpeechDie:
            // Dying speech takes precedence over both the voice and the cry of pain, so both are
            // silenced first.
            gSound.stop(voiceHandle);
            gSound.stop(hurtSound);
            break;
        default:
            break;
    }
    // A twin without its head says nothing, nor does one whose death state is 2.
    if (hasPart(kPartHead) && deathState() != 2) {
        playSpeech(category, "twin", "CGemini", 0);
    }
}

void CGemini::advanceMotion(const float dt) {
    // The motion's own events drive the disc: the throw event launches it and the catch event puts
    // it back in the hand. This happens early in process(), so the blade's visibility is set later
    // from the new disc state.
    motion.playFor(dt, [this](const int32_t event) {
        switch (event) {
            case kEventSwing:
                gSound.stop(attackSound);
                attackSound = playSound("swing?.wav");
                break;
            case kEventThrow:
                throwDisc();
                break;
            case kEventCatch:
                discState = kDiscInHand;
                stopDiscSound();
                break;
            default:
                handleFootstepEvent(event);
                break;
        }
    });
}

// ---------------------------------------------------------------------------------------------
// The frame

void CGemini::askState(const int32_t state) {
    // requestDesiredState() takes no argument, so the wanted state has to be stored first.
    desiredState = state;
    requestDesiredState();
}

void CGemini::countTimers(const float dt) {
    // A step that is not a number would pass through std::max, which returns its first argument in
    // that case, and leave each timer stuck at that value for good.
    const float step = std::isfinite(dt) ? dt : 0.0f;
    for (float* const timer :
         {&powerAttackTimer, &blockSwitchTimer, &blockHoldTimer, &discReadyTimer, &swapCooldown, &hurtTimer}) {
        *timer = std::max(*timer - step, 0.0f);
    }
    updateAiTimers(step);
}

void CGemini::scriptedWalk() {
    followScriptWalk(kStateScriptWalk, kStateRun, kStateIdle);
}

void CGemini::process(const float dt) {
    // A result of 0 ends the frame before anything moves, and the disc is not updated either.
    if (CCharacter::updateTimers(dt) == 0) {
        return;
    }
    if (deathState() == 2 && poolMe != 0 && onGround != 0) {
        // A disc still out when its thrower died comes home; the trail fades out behind it.
        if (discState != kDiscInHand) {
            discState = kDiscReturning;
        }
        updateDisc(dt);
        // Checked after updateDisc(), which may have just brought the disc home.
        if (discState == kDiscInHand) {
            stopDiscSound();
        }
        return;
    }
    // While the letterbox is up the disc is put back in the hand every frame, so none stays in
    // flight during a scene.
    if (gGame->letterboxMode != 0) {
        discState = kDiscInHand;
        stopDiscSound();
    }
    // speed scales the motion only; the timers and the turn rate below run on the unscaled step.
    advanceMotion(dt * speed);
    // The turn allowed in this frame, at half a turn a second: a step of 0.02 seconds allows about
    // 0.063 radians, or 3.6 degrees.
    turnRate = kPi * dt;
    countTimers(dt);
    // Any value other than kWoundKept lasts until the next frame at most, while kWoundKept stays
    // once it is set.
    aiWordA = aiWordA == kWoundKept ? kWoundKept : 0;
    CCharacter* const victim = victimInfo.victim;
    // Dropped before thinking, so thinkByMotionState() does not start from a victim that is
    // already dead or gone.
    if (victim != nullptr && (!isLiveActor(victim) || victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }

    // The twin thinks for itself only when it is not following; otherwise the script's walk
    // chooses its motion.
    if (updateFollow(dt) == 0) {
        headLookOff = 0;
        aiInControl = 1;
        thinkByMotionState(dt);
    } else {
        scriptedWalk();
    }

    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    applyGravity(dt);
    // velocity is a rate and needs dt, while moveDelta and the motion's own delta are distances
    // for this frame and are added as they are.
    CVector move = velocity * dt + moveDelta + motion.motionDelta;
    groundHeight = testWorldCollision();
    moveWithCollision(&move);
    applyPendingTurn();

    updateDisc(dt);

    // The blade in the hand and the flying disc are the same weapon, so the hand's part is hidden
    // while the disc is out. This follows updateDisc() so that a caught disc shows in the same
    // frame.
    motion.setPartStatus(partIndex[kPartBlade1], discState == kDiscInHand ? 1 : 0);
    motion.setPartStatus(partIndex[kPartBlade2], 0);
    motion.updatePose();
    applyPoseLayers(dt);
    // Both distances have been used in this frame's move; left standing, they would move the twin
    // again in the next one.
    motion.motionDelta.zero();
    moveDelta.zero();
    // The loose parts are simulated last, on top of the finished pose, and are skipped for a step
    // that is not finite.
    if (boneSim.jointCount > 0 && std::isfinite(dt)) {
        boneSim.update(dt, &motion);
    }
}

// ---------------------------------------------------------------------------------------------
// Damage and death

void CGemini::takeDamage(SDamageInfo& damage) {
    // A blocked blow returns before struck is set and before any wound is passed on, and only its
    // material changes, to metal. A blow from behind goes through even in a blocking state.
    if (isBlockingState(currentState()) && blockCounts) {
        bool fromFront = true;
        if (damage.source != nullptr) {
            CVector local;
            worldToLocal(local, damage.source->position);
            // A source exactly to the side, with a local z of 0, still counts as in front, as does
            // a blow without a source.
            fromFront = local.z >= 0.0f;
        }
        if (fromFront) {
            damage.hitMaterial = GROUND_METAL;
            return;
        }
    }
    damage.struck = 1;
    // A blow from either twin is marked as struck but goes no further, so the two cannot wound
    // each other.
    if (damage.source != nullptr && castActor<CGemini>(damage.source) != nullptr) {
        return;
    }
    // NaN, negative or endless blows count as none; a part the model lacks is no part.
    if (!(damage.amount >= 0.0f) || !std::isfinite(damage.amount)) {
        damage.amount = 0.0f;
    }
    // Without a model the count is 0, so each part number from 0 up becomes -1, no part.
    const int32_t modelParts = hasModel() ? partCount() : 0;
    if (damage.hitPart < -1 || damage.hitPart >= modelParts) {
        damage.hitPart = -1;
    }

    const int32_t part = classPartOf(damage.hitPart);
    const bool cuttable = part == kPartHat || part == kPartCape1 || part == kPartCape2 || part == kPartCape3 ||
                          part == kPartCape4;
    // Only a blow from the first hero cuts the hat or cape, and no chance is rolled. The cut
    // happens on the twin that was struck, even though the wound below may go to its partner.
    if (cuttable && hasPart(part) && damage.source != nullptr && gNumHeroes > 0 && damage.source == gHeroes[0]) {
        CBodyPart* const piece = spawnBodyPart(position, angles, &damage.direction, this, bloodType);
        // Takes the part's children along: cutting cape1 also removes cape2, and with it cape3 and
        // cape4, as kPartTree hangs them.
        severPartTree(piece, partIndex[part]);
        if (part != kPartHat) {
            playHitSound("limb?.wav");
        }
        if (piece != nullptr) {
            CBodyPart::launch(piece);
        }
    }

    // While both twins live, a blow to one is handed to the other. It goes to applyWound() and not
    // to takeDamage(), since the partner would otherwise pass it back again.
    CGemini* const twin = partnerTwin();
    (twin != nullptr ? twin : this)->applyWound(damage);
}

void CGemini::applyWound(SDamageInfo& damage) {
    if (scriptVictim == nullptr) {
        damage.dealtAmount = 0.0f;
        return;
    }
    discReadyTimer = 0.0f;
    // One blow may arrive more than once, for instance through several parts; the serial lets it
    // count a single time. Each twin remembers its own last serial.
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    lastDamageSerialSeen = damage.serial;
    gSound.stop(voiceHandle);
    // A cry that is still playing is left to finish instead of being started afresh by each blow.
    if (!gSound.isPlaying(hurtSound)) {
        hurtSound = playSoundFollow(twinIndex == 0 ? "sigmund-hurt?.wav @ 3" : "simon-hurt?.wav @ 3");
    }
    const float given = damage.amount >= 0.0f && std::isfinite(damage.amount) ? damage.amount : 0.0f;
    // Half the blow, capped: a blow of 100 gives 50, while one of 1000 gives 500 and is cut to
    // 200. The cap is reached at 400.
    const float amount = std::min(given * kHurtSplit, kMostWound);
    if (!(hurtTimer > 0.0f)) {
        hitPoints -= amount;
        hurtTimer = randomFloat(2.0f, 3.0f);
    }
    damage.dealtAmount = amount;
    damage.notifySource(this);
    // A twin that is already dying is not sent into a hit reaction or a second death.
    if (deathState() != 0) {
        return;
    }
    hitPoints -= amount;
    if (hitPoints > 0.0f) {
        askState(chooseHitReaction(damage));
    } else {
        hitPoints = 0.0f;
        askState(kStateDeath);
        // The cry started further up would otherwise play on over the death.
        gSound.stop(hurtSound);
    }
    CEnemy::takeDamage(damage);
}

int32_t CGemini::chooseHitReaction(const SDamageInfo& damage) const {
    // Starts as straight ahead and is replaced by the source's place in the twin's own frame or,
    // without a source, by the blow's direction.
    CVector local = {0.0f, 0.0f, 1.0f};
    if (damage.source != nullptr) {
        worldToLocal(local, damage.source->position);
    } else {
        rotation.transformTransposed(local, damage.direction);
    }
    // 0 behind, 1 the left band, 2 front, 3 the right band.
    constexpr int32_t kSectorOfSide[4] = {0, 2, 1, 3};
    // With no sideways or forward part the angle has no meaning, and atan2 can return pi for a
    // negative zero, so this case is pinned to straight ahead.
    const float yaw = (local.x == 0.0f && local.z == 0.0f) ? 0.0f : std::atan2(local.x, local.z);
    const int32_t sector = kSectorOfSide[sideOfYaw(yaw)];
    const int32_t part = classPartOf(damage.hitPart);
    const bool sig = twinIndex == 0;
    // Blows to the hat and legs have one reaction each, whatever their direction; the arm, the
    // head and the remaining parts go by sector.
    switch (part) {
        case kPartHat:
            return 96;
        case kPartLThigh:
        case kPartLShin:
            return 105;
        case kPartRThigh:
        case kPartRShin:
            return 106;
        case kPartArm:
        case kPartForearm:
        case kPartHand: {
            // The twins differ only from behind and from the front: a frontal blow to the arm,
            // sector 2, plays 100 for twin 0 and 99 for twin 1, while sector 1 gives 97 to both.
            const int32_t table[4] = {sig ? 98 : 97, 97, sig ? 100 : 99, 98};
            return table[sector];
        }
        case kPartHead: {
            constexpr int32_t table[4] = {101, 103, 102, 104};
            return table[sector];
        }
        default: {
            // Serves every part not named above. A blow from the front, sector 2, gives 108, and
            // one from the left band, sector 1, gives 109.
            constexpr int32_t table[4] = {107, 109, 108, 110};
            return table[sector];
        }
    }
}

