// The maraisreq: footsteps, cutting and regrowing limbs, the harpoon and its birth.
#include "core/creatures/maraisreq.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/characters/enemyNames.h"
#include "core/characters/harpoonRequest.h"
#include "core/creatures/creature.h"
#include "core/creatures/creatureNames.h"
#include "core/effects/bodyPart.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

SActorType CMaraisreq::actorType;
// The registrar below receives the address of this value together with kVersion, and it starts out
// equal to it.
int32_t CMaraisreq::loadedVersion = CMaraisreq::kVersion;
float CMaraisreq::leapDistance = 21.0f;

const float CMaraisreq::kHarpoonParams[6] = {-2.9010f, -2.4360f, -1.6730f, -1.3677f, -1.6112f, -0.3042f};

namespace {

// A static object that does its work in its constructor: it ties the type to its name, its
// factory, its parent CEnemy and its size.
const SActorTypeRegistrar registerMaraisreq(CMaraisreq::actorType, "CMaraisreq", newActorOfClass<CMaraisreq>,
                                            &CMaraisreq::loadedVersion, CMaraisreq::kVersion, &CEnemy::actorType,
                                            sizeof(CMaraisreq));

using R = CMaraisreq;

// The order is a contract: the kBone constants index this list through classBone. The assertions
// below check only the count, so two swapped names would still compile and move effects to the
// wrong bone.
const char* const kBones[] = {
    "bip_waist",    "bip_spine1",   "bip_spine2",   "bip_neck1",    "bip_neck2",    "bip_neck3",    "bip_head",
    "bip_tentr1",   "bip_tentr2",   "bip_tentr3",   "bip_tentr4",   "bip_tentr5",   "bip_jawr",     "bip_toothbr1",
    "bip_toothbr2", "bip_toothtr1", "bip_toothtr2", "bip_tentl1",   "bip_tentl2",   "bip_tentl3",   "bip_tentl4",
    "bip_tentl5",   "bip_jawl",     "bip_toothbl1", "bip_toothbl2", "bip_toothtl1", "bip_toothtl2", "bip_bellymain",
    "bip_bellyl2",  "bip_bellyl1",  "bip_bellyl3",  "bip_bellyr2",  "bip_bellyr1",  "bip_bellyr3",  "bip_flleg1",
    "bip_flleg2",   "bip_flleg3",   "bip_frleg1",   "bip_frleg2",   "bip_frleg3",   "bip_brleg1",   "bip_brleg2",
    "bip_blleg1",   "bip_blleg2"};
// Indexed by the kPart constants in the same way, so a new part needs its constant and its name at
// the same position.
const char* const kParts[] = {"torso",  "frleg3", "frleg2", "frleg1", "flleg3", "flleg2", "flleg1", "brleg2",
                              "brleg1", "blleg2", "blleg1", "sack",   "ltent",  "rtent",  "head",   "waist"};
static_assert(std::size(kBones) == R::kBoneCount);
static_assert(std::size(kParts) == R::kPartCount);
static_assert(std::size(kBones) <= kMaxCreatureBones);

// A row gives a target point only while its part is still on the body. The head is missing here
// because getTargetPoints puts it in first by itself.
constexpr STargetPointRow kTargetPoints[] = {
    {R::kPartSack, R::kBoneBellyMain}, {R::kPartFrLeg3, R::kBoneFrLeg3}, {R::kPartFrLeg2, R::kBoneFrLeg2},
    {R::kPartFrLeg1, R::kBoneFrLeg1},  {R::kPartFlLeg3, R::kBoneFlLeg3}, {R::kPartFlLeg2, R::kBoneFlLeg2},
    {R::kPartFlLeg1, R::kBoneFlLeg1},  {R::kPartBrLeg2, R::kBoneBrLeg2}, {R::kPartBrLeg1, R::kBoneBrLeg1},
    {R::kPartBlLeg2, R::kBoneBlLeg2},  {R::kPartBlLeg1, R::kBoneBlLeg1}, {R::kPartLTent, R::kBoneTentL1},
    {R::kPartRTent, R::kBoneTentR1},
};

// CMainCharacter and CMutate are answered in code before the table.
constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", 0, 0}, {"CBeliar", 0, 0},    {"CButcheress", 0, 0}, {"CDaemite", 0, 0},    {"CDaemWar", 0, 0},
    {"CGemini", 0, 0},      {"CHedrox", 0, 0},    {"CHeinrich", 0, 0},   {"CMaraisreq", 100, 100},
    {"CMech", -10, -10},    {"CMentor", 0, 0},    {"CQueen", 100, 100},  {"CNest", 100, 100},   {"CSoldier", -60, -60},
    {"CStalker", 0, 0},     {"CVampire", 0, 0},
};

// Two roots, waist and torso, marked by -1. Legs hang from the waist; sack and head hang from the
// torso, and the tentacles from the head. Every parent is listed before its children.
constexpr SPartParentRow kPartParents[] = {
    {R::kPartWaist, -1},               {R::kPartFrLeg1, R::kPartWaist},   {R::kPartFlLeg1, R::kPartWaist},
    {R::kPartBrLeg1, R::kPartWaist},   {R::kPartBlLeg1, R::kPartWaist},   {R::kPartTorso, -1},
    {R::kPartFrLeg2, R::kPartFrLeg1},  {R::kPartFlLeg2, R::kPartFlLeg1},  {R::kPartBrLeg2, R::kPartBrLeg1},
    {R::kPartBlLeg2, R::kPartBlLeg1},  {R::kPartSack, R::kPartTorso},     {R::kPartHead, R::kPartTorso},
    {R::kPartFrLeg3, R::kPartFrLeg2},  {R::kPartFlLeg3, R::kPartFlLeg2},  {R::kPartRTent, R::kPartHead},
    {R::kPartLTent, R::kPartHead},
};

// Property keys after the enemy's, by class version.
const SLegacyKey kLegacyKeys[] = {
    {"speed", kLegacyFloat, 1, 6, &CEnemy::speed},
    {"modelName", kLegacyModel, 1, R::kVersion},
    {"motion state", kLegacyMotionState, 1, R::kVersion},
    {"postMode", kLegacyInt, 1, 6, nullptr, static_cast<int32_t CEnemy::*>(&CMaraisreq::postMode)},
    {"ourPost", kLegacyActorRef, 1, 6, nullptr, nullptr, nullptr, &CEnemy::ourPost},
    {"holdPosFlag", kLegacyInt, 1, 6, nullptr, &CEnemy::holdPosFlag},
    {"holdPosCond", kLegacyString, 1, 6, nullptr, nullptr, &CEnemy::holdPosCond},
    {"fleeNamePattern", kLegacyDroppedString, 1, 4},
    {"escapeNamePattern", kLegacyDroppedString, 1, 4},
    {"evadeNamePattern", kLegacyDroppedString, 1, 4},
    {"courage", kLegacyFloat, 4, 6, &CEnemy::courage},
    {"loyalty", kLegacyFloat, 4, 6, &CEnemy::loyalty},
    {"marksmanship", kLegacyFloat, 4, 6, &CEnemy::marksmanship},
    {"loquaciousness", kLegacyFloat, 4, 6, &CEnemy::loquaciousness},
    {"evasiveness", kLegacyFloat, 4, 6, &CEnemy::evasiveness},
    {"intelligence", kLegacyFloat, 4, 6, &CEnemy::intelligence},
    {"aggression", kLegacyFloat, 4, 6, &CEnemy::aggression},
    {"valor", kLegacyFloat, 4, 6, &CEnemy::valor},
    {"postModeFlag", kLegacyInt, 6, 6, nullptr, &CEnemy::postModeFlag},
    // The dormant flag is written without a description.
    {nullptr, kLegacyInt, 8, R::kVersion, nullptr, static_cast<int32_t CEnemy::*>(&CMaraisreq::dormant)},
};

constexpr float kMaraisreqTurnRate = kPi;
constexpr float kBigHitPoints = 250.0f;
constexpr int32_t kMaraisreqPathCellMask = 960;
constexpr int32_t kBloodType = 2;
// Damage set when head or sack is gone. It is so large that even halved, at 4999.5, it exceeds the
// 250 hit points of the big variant.
constexpr float kLostVitalAmount = 9999.0f;

// Unused places hold -1 with a time of 0. The times fall toward the tip, so a cut at the top of a
// leg takes longest to grow back.
struct SLimb {
    int32_t parts[3];
    float times[3];
};

// Parts from the top of the limb down and the regrowth time set when each is cut.
constexpr SLimb kLimbs[R::kLimbCount] = {
    {{R::kPartFrLeg1, R::kPartFrLeg2, R::kPartFrLeg3}, {30.0f, 20.0f, 10.0f}},
    {{R::kPartFlLeg1, R::kPartFlLeg2, R::kPartFlLeg3}, {30.0f, 20.0f, 10.0f}},
    {{R::kPartBrLeg1, R::kPartBrLeg2, -1}, {20.0f, 10.0f, 0.0f}},
    {{R::kPartBlLeg1, R::kPartBlLeg2, -1}, {20.0f, 10.0f, 0.0f}},
    {{R::kPartLTent, -1, -1}, {40.0f, 0.0f, 0.0f}},
    {{R::kPartRTent, -1, -1}, {40.0f, 0.0f, 0.0f}},
};

bool isHarpoonState(const int32_t state) {
    return state >= R::kStateHarpoonFirst && state <= R::kStateHarpoonLast;
}

}  // namespace

const SCreatureClass CMaraisreq::kClass = {
    &CMaraisreq::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    kBoneHead,
    kPartHead,
    kMaraisreqPathCellMask,
    {{kStateDyingFront, kStateDyingRight}, {}},
    {{kStateDeadFirst, kStateDeadLast}, {}},
    kTargetPoints,
    static_cast<int32_t>(std::size(kTargetPoints)),
    kDispositions,
    static_cast<int32_t>(std::size(kDispositions)),
    kPartParents,
    static_cast<int32_t>(std::size(kPartParents)),
    kLegacyKeys,
    static_cast<int32_t>(std::size(kLegacyKeys)),
    kMaraisreqTurnRate,
    "defaultstand1",
    false,
};

// Starting values for a new actor. The last group of traits is drawn between 0.5 and 1, so two
// maraisreqs rarely behave alike; loquaciousness gets a lower range.
CMaraisreq::CMaraisreq() : CCreatureFrame(kClass) {
    motion.setModelName(kModelName);
    radius = 2.0f;
    footHalfWidth = 2.6f;
    height = 4.0f;
    victimHeight = 40.0f;
    smellDist = 10.0f;
    goal = kGoalRelaxed;
    woundLevel() = 0;
    destination = nonePoint();
    loquaciousness = randomFloat(0.2f, 0.5f);
    for (float* const value : {&evasiveness, &courage, &loyalty, &marksmanship, &intelligence, &aggression, &valor}) {
        *value = randomFloat(0.5f, 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up, properties and queries

void CMaraisreq::setupClass() {
    // Zero means whole for each limb, so cutting is allowed again and legWoundLevel starts at 0.
    std::fill(std::begin(regrowTimer), std::end(regrowTimer), 0.0f);
    leapTimer = 0.0f;
    goal = kGoalRelaxed;
    woundLevel() = 0;
    destination = nonePoint();
    clearRememberedPoint();
    alertInfo.heardState = 2;
    alertInfo.shoutState = 2;
    victimInfo.sightState = 0;
    if (ourPost != nullptr) {
        postModeFlag = 1;
    }
    // Any model other than the default makes the big variant, so the model name must be set before
    // this runs. It gets 250 hit points, and hitTest leaves its corpse alone.
    bigVariant = std::strcmp(motion.modelName, kModelName) != 0 ? 1 : 0;
    if (bigVariant != 0) {
        hitPoints = kBigHitPoints;
        maxHitPoints = kBigHitPoints;
    }
    height = 4.0f;
    bloodType = kBloodType;
}

void CMaraisreq::spawn(const CVector& newPosition, const CVector& newAngles) {
    CCreatureFrame::spawn(newPosition, newAngles);
}

// Fills the caller's array with the head first, then one point for each remaining part, up to
// kMaxCreatureTargetPoints. The caller must provide that much room. Without a head bone in the
// model there are no points.
int32_t CMaraisreq::getTargetPoints(CVector* const points) {
    if (classBone[kBoneHead] < 0) {
        return 0;
    }
    motion.getBoneOrigin(points[0], classBone[kBoneHead]);
    int32_t count = 1;
    for (const STargetPointRow& row : kTargetPoints) {
        if (hasPart(row.part) && count < kMaxCreatureTargetPoints) {
            motion.getBoneOrigin(points[count++], classBone[row.bone]);
        }
    }
    return count;
}

// The main character is judged by hero type: 1 and 4 are hated at -90, others liked at 100. A hero
// that can't be cast counts as type 0 and so is liked. A CMutate is liked at 50 until it is the
// last attacker, then -50.
int32_t CMaraisreq::dispositionToward(CBraskActor* const actor) {
    if (actorIsA(actor, "CMainCharacter")) {
        const CHero* const hero = castActor<CHero>(actor);
        const int32_t type = hero != nullptr ? hero->heroType : 0;
        return type == 1 || type == 4 ? -90 : 100;
    }
    if (actorIsA(actor, "CMutate")) {
        return actor == lastAttacker ? -50 : 50;
    }
    return CCreatureFrame::dispositionToward(actor);
}

bool CMaraisreq::isUnawareOf(CBraskActor* const other) {
    const int32_t state = currentState();
    // While being born it never counts as unaware, whatever the base class would say.
    if ((state >= kStateBirthFirst && state <= kStateBirthLast) || state == kStateBirthNest) {
        return false;
    }
    return CEnemy::isUnawareOf(other);
}

void CMaraisreq::say(const int32_t category) {
    // Only about one alert in ten is voiced.
    if (category == kSpeechAlert && randomInt(0, 9) != 0) {
        return;
    }
    // A hurt cry always cuts the ordinary voice, but is itself dropped if urgent speech is still
    // playing. A death cry stops both and goes ahead.
    if (category == kSpeechHurt) {
        gSound.stop(voiceHandle);
        if (gSound.isPlaying(urgentSpeechHandle)) {
            return;
        }
    }
    if (category == kSpeechDie) {
        gSound.stop(voiceHandle);
        gSound.stop(urgentSpeechHandle);
    }
    // Without a head, or in death state 2, it stays mute. The stops above have taken effect by
    // then.
    if (hasPart(kPartHead) && deathState() != 2) {
        playSpeech(category, "maraisreq", "CMaraisreq", 0);
    }
}

void CMaraisreq::updateTimers(const float dt) {
    leapTimer = std::max(leapTimer - dt, 0.0f);
    CCreatureFrame::updateTimers(dt);
}

// The wish is stored in any case, but the motion is told only when the state is not already
// running.
void CMaraisreq::requestState(const int32_t state) {
    desiredState = state;
    if (state != currentState()) {
        motion.setDesiredState(state);
    }
}

// Counts legs still growing back; tentacles are left out. 0 is whole, 1 one front leg, 2 one rear
// leg, and 3 two or more legs of either kind.
int32_t CMaraisreq::legWoundLevel() const {
    const bool fr = regrowTimer[kLimbFrLeg] > 0.0f;
    const bool fl = regrowTimer[kLimbFlLeg] > 0.0f;
    const bool br = regrowTimer[kLimbBrLeg] > 0.0f;
    const bool bl = regrowTimer[kLimbBlLeg] > 0.0f;
    const int32_t count = int32_t{fr} + int32_t{fl} + int32_t{br} + int32_t{bl};
    if (count == 0) {
        return 0;
    }
    if (count >= 2) {
        return 3;
    }
    return fr || fl ? 1 : 2;
}

// ---------------------------------------------------------------------------------------------
// Motion events and footfalls

bool CMaraisreq::handleMotionEvent(const int32_t event) {
    switch (event) {
        case kEventSelfHarmA:
        // It tears itself: severChance 1 with part -1 makes dismember choose a random part. The
        // loss comes straight off the hit points without takeDamage, so no serial is checked and
        // no hurt motion or cry follows. dismember may change the amount before it is subtracted.
        case kEventSelfHarmB: {
            SDamageInfo self;
            self.damageType = kDamageGeneric;
            self.direction = CVector{randomFloat(-10.0f, 10.0f), randomFloat(10.0f, 20.0f), randomFloat(-10.0f, 10.0f)};
            self.amount = randomFloat(50.0f, 80.0f);
            self.severChance = 1.0f;
            self.hitPart = -1;
            dismember(self);
            hitPoints -= self.amount;
            return true;
        }
        case kEventBirthScream:
            // Heard wherever the listener stands.
            if (!gSound.isPlaying(birthScreamSound)) {
                birthScreamSound = gSound.play(this, "mar_birth-scream?.wav");
            }
            return true;
        // Spends the leap worked out beforehand in leapSolution: x adds upward speed, y adds to
        // the turn, and z becomes the forward part with its sign removed.
        case kEventLeap:
            velocity.y += leapSolution.x;
            yawDelta += leapSolution.y;
            leapVector.z = std::fabs(leapSolution.z);
            return true;
        case kEventFootLeft:
        case kEventFootRight:
            // Feet make a sound only while on the ground. Walking states are louder at 1.0; all
            // others use 0.7.
            if (onGround != 0) {
                const int32_t state = currentState();
                const float volume = state == kStateWalk || state == kStateDormantWalk ? 1.0f : 0.7f;
                footfall(classBone[event == kEventFootLeft ? kBoneFlLeg3 : kBoneFrLeg3], volume);
            }
            return true;
        default:
            return false;
    }
}

namespace {
// The one footfall sound all maraisreqs share.
int32_t gFootstepSound = 0;
}  // namespace

void CMaraisreq::footfall(const int32_t bone, const float volume) {
    const CVector foot = getBoneWorldPos(bone);
    // Checked first, so a step more than 50 from the listener costs neither a splash nor a sound.
    if (!gSound.isNearListener(foot.x, foot.y, foot.z, 50.0f)) {
        return;
    }
    int32_t type = groundType;
    // Ground types 0 and 8 borrow the sound of type 2, and type 10 that of type 7.
    if (type == 0 || type == 8) {
        type = 2;
    } else if (type == 10) {
        type = 7;
    }
    char sound[96];
    // footSplash comes first because its result decides the sound: above zero the water step is
    // played, and then neither ground type nor volume matters.
    if (footSplash(foot, bone) > 0.0f) {
        std::snprintf(sound, sizeof sound, "%s", "FOOTSTEP-STR-0-WT-?.wav @ 6");
    } else {
        std::snprintf(sound, sizeof sound, "mar-%s-f?.wav @ %f", groundTypeSoundCode(type), volume);
    }
    // The handle is shared, so a new step silences the previous one even if another maraisreq made
    // it.
    gSound.stop(gFootstepSound);
    gFootstepSound = gSound.playAt(this, sound, foot);
}

// ---------------------------------------------------------------------------------------------
// Damage, limbs and death

int32_t CMaraisreq::sideOfBlow(const SDamageInfo& damage) const {
    CVector local = damage.hitPoint;
    if (damage.source != nullptr) {
        worldToLocal(local, damage.source->position);
    } else if (damage.direction.x != 0.0f || damage.direction.y != 0.0f || damage.direction.z != 0.0f) {
        // The blow travels along its direction: it came from the other way.
        CVector back;
        rotation.transformTransposed(back, damage.direction);
        // A blow travelling along local z = -1 came from the front, so the turned vector has z = 1
        // and yaw 0.
        local = back * -1.0f;
    }
    return sideOfYaw(std::atan2(local.x, local.z));
}

int32_t CMaraisreq::limbOfPart(const int32_t part) {
    for (int32_t limb = 0; limb < kLimbCount; ++limb) {
        for (const int32_t p : kLimbs[limb].parts) {
            // The test for p >= 0 keeps an unknown part of -1 from matching the -1 that fills up
            // shorter limbs. Head, sack, torso and waist belong to no limb and give -1.
            if (p >= 0 && p == part) {
                return limb;
            }
        }
    }
    return -1;
}

// The second part of a front leg gives 20 and a tentacle 40; a part of no limb gives 0.
float CMaraisreq::regrowTimeOfPart(const int32_t part) {
    const int32_t limb = limbOfPart(part);
    if (limb < 0) {
        return 0.0f;
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (kLimbs[limb].parts[i] == part) {
            return kLimbs[limb].times[i];
        }
    }
    return 0.0f;
}

// A limb that is still growing back can't be cut again. Parts outside the limbs, and an unknown
// part, are always allowed.
bool CMaraisreq::canBeCut(const int32_t part) const {
    const int32_t limb = limbOfPart(part);
    return limb < 0 || !(regrowTimer[limb] > 0.0f);
}

// Replaces whatever time was left. Callers other than the harpoon do this only while it is alive,
// so a corpse starts no regrowth.
void CMaraisreq::setRegrowTimerForCut(const int32_t part) {
    const int32_t limb = limbOfPart(part);
    if (limb >= 0) {
        regrowTimer[limb] = regrowTimeOfPart(part);
    }
}

// Severs the part with everything that hangs from it. Returns null if the part was already gone or
// no piece could be made; in the second case the part is still severed.
CBodyPart* CMaraisreq::cutPart(const int32_t part, const CVector& direction, const int32_t partBloodType,
                               const bool launchIt) {
    if (!hasPart(part)) {
        return nullptr;
    }
    CBodyPart* const piece = spawnBodyPart(position, angles, &direction, this, partBloodType);
    severPartTree(piece, partIndex[part]);
    // The flag decides only about the cutting sound; a piece that exists is launched either way.
    if (launchIt) {
        playHitSound("mar-cut?.wav");
    }
    if (piece != nullptr) {
        CBodyPart::launch(piece);
    }
    return piece;
}

// Decides which part a blow cuts, cuts it, and then scales the damage for the part hit. It changes
// the damage record it is given, so takeDamage has to call it before it reads the amount.
void CMaraisreq::dismember(SDamageInfo& damage) {
    int32_t part = classPartOf(damage.hitPart);
    // A cutting blow with no known part gets one: the waist for a blast, otherwise a random part
    // of the model. If that part belongs to a regrowing limb, the blow cuts nothing and keeps its
    // amount.
    if (damage.severChance > 0.0f && part < 0) {
        if (damage.damageType == kDamageBlast) {
            part = kPartWaist;
        } else {
            const int32_t count = motion.hasModel() ? partCount() : 0;
            if (count <= 0) {
                return;
            }
            part = classPartOf(randomInt(0, count - 1));
            if (!canBeCut(part)) {
                return;
            }
        }
    }
    // Waist and torso give way only to a blast. Other blows there leave at once, before the
    // scaling below, and so keep their full amount.
    if ((part == kPartWaist || part == kPartTorso) && damage.damageType != kDamageBlast) {
        return;
    }
    float chance = damage.severChance;
    // Limbs are easier to cut than the blow says: a chance of 0.3 becomes 0.8. A chance of 0 stays
    // 0.
    if (part != kPartHead && part != kPartSack && chance > 0.0f) {
        chance += 0.5f;
    }
    if (hasPart(part)) {
        // Head and sack ignore the blow's own chance and come off half the time, even at a
        // severChance of 0.
        if (part == kPartHead || part == kPartSack) {
            chance = 0.5f;
        }
        // The last rule that applies wins. Gratuitous dismemberment overrides invulnerability, and
        // switched-off blood overrides both.
        if (invulnerableFlag != 0) {
            chance = 0.0f;
        }
        if (gGame->gratuitousDismemberment != 0) {
            chance = 1.0f;
        }
        if (gGame->bloodFlag == 0) {
            chance = 0.0f;
        }
        if (randomChance(chance)) {
            if (damage.damageCode == kDamageCodeBurst || damage.damageType == kDamageBlast) {
                // Each limb that loses a part starts its own regrowth.
                const auto group = [&](std::initializer_list<int32_t> choices, const int32_t last) {
                    CVector d;
                    randomDirectionInCone(d, damage.direction, kPi);
                    // The upper bound is one past the list, so one outcome cuts nothing: one in
                    // four for head and front legs, one in three for rear legs. Pick 1 on a front
                    // leg takes its second part and sets 20 on its timer.
                    const int32_t pick = randomInt(0, last);
                    if (pick < static_cast<int32_t>(choices.size())) {
                        const int32_t picked = choices.begin()[pick];
                        // Asked before the cut, because afterwards the part is gone either way.
                        // Without it a part lost earlier would start its timer again.
                        const bool shown = hasPart(picked);
                        cutPart(picked, d, bloodType, true);
                        if (shown && deathState() == 0) {
                            setRegrowTimerForCut(picked);
                        }
                    }
                };
                group({kPartHead, kPartRTent, kPartLTent}, 3);
                group({kPartFrLeg1, kPartFrLeg2, kPartFrLeg3}, 3);
                group({kPartFlLeg1, kPartFlLeg2, kPartFlLeg3}, 3);
                group({kPartBrLeg1, kPartBrLeg2}, 2);
                group({kPartBlLeg1, kPartBlLeg2}, 2);
                if (damage.damageCode == kDamageCodeBurst) {
                    CVector d;
                    randomDirectionInCone(d, damage.direction, kPi);
                    // A burst also tears the trunk: 0 takes the torso, 1 the waist and 2 both.
                    const int32_t pick = randomInt(0, 2);
                    if (pick == 0 || pick == 2) {
                        cutPart(kPartTorso, d, bloodType, true);
                    }
                    if (pick == 1 || pick == 2) {
                        cutPart(kPartWaist, d, bloodType, true);
                    }
                }
            } else {
                cutPart(part, damage.direction, bloodType, true);
                if (deathState() == 0) {
                    setRegrowTimerForCut(part);
                }
            }
            damage.bloodFactor *= 7.0f;
            damage.severed = 1;
        }
    }
    // Checked after the cutting, so a head or sack lost just now counts too. The scaling below
    // still applies: 19998 for a head hit, 9999 for the sack and 4999.5 for a leg.
    if (!hasPart(kPartHead) || !hasPart(kPartSack)) {
        damage.amount = kLostVitalAmount;
    }
    if (part == kPartHead) {
        damage.amount *= 2.0f;
    } else if (part != kPartSack && part != kPartTorso) {
        damage.amount *= 0.5f;
    }
}

// Rejects repeats, lets the blow cut, reports it, and only then subtracts it. Since cutting comes
// before the death check, a dying body can still lose parts.
void CMaraisreq::takeDamage(SDamageInfo& damage) {
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    // A dormant one ignores soldiers and mutates. It returns before the serial is stored, so the
    // ignored blow leaves no trace.
    if (dormant != 0 && damage.source != nullptr &&
        (actorIsA(damage.source, "CSoldier") || actorIsA(damage.source, "CMutate"))) {
        return;
    }
    lastDamageSerialSeen = damage.serial;
    gSound.stop(voiceHandle);
    // NaN and negative blows are none; a huge one stays finite.
    if (!(damage.amount > 0.0f)) {
        damage.amount = 0.0f;
    }
    damage.amount = std::min(damage.amount, 1e9f);
    // A hit on a regrowing limb skips dismember altogether, so nothing is cut and the amount is
    // not halved.
    if (canBeCut(classPartOf(damage.hitPart))) {
        dismember(damage);
    }
    damage.dealtAmount = damage.amount;
    damage.notifySource(this);
    if (deathState() != 0) {
        return;
    }
    hitPoints -= damage.amount;
    if (hitPoints <= 0.0f) {
        die(damage);
        CEnemy::takeDamage(damage);
        return;
    }
    static constexpr int32_t kReactions[] = {kStateHitBehind, kStateHitFront, kStateHitLeft, kStateHitRight};
    static constexpr int32_t kDormantReactions[] = {43, 44, 45, 46};
    const int32_t side = sideOfBlow(damage);
    // Both tables share the side order of sideOfBlow. The motion is told directly, not through
    // requestState, so a second hit from the same side asks for the reaction again.
    desiredState = dormant != 0 ? kDormantReactions[side] : kReactions[side];
    motion.setDesiredState(desiredState);
    say(kSpeechHurt);
    CEnemy::takeDamage(damage);
}

// Sets hit points to exactly 0 and starts the fall for the side of the blow. The check for an
// earlier death keeps a second call from restarting the fall or the cry.
void CMaraisreq::die(SDamageInfo& damage) {
    hitPoints = 0.0f;
    if (deathState() != 0) {
        return;
    }
    static constexpr int32_t kDeaths[] = {kStateDyingBehind, kStateDyingFront, kStateDyingLeft, kStateDyingRight};
    desiredState = kDeaths[sideOfBlow(damage)];
    motion.setDesiredState(desiredState);
    say(kSpeechDie);
}

bool CMaraisreq::hitTest(CCollisionInfo& query) {
    // Until death state 2 it is hit like any character, with flesh as the ground type.
    if (deathState() < 2) {
        if (!CCharacter::hitTest(query)) {
            return false;
        }
        query.hitGroundType = GROUND_FLESH;
        return true;
    }
    // A corpse stops nothing: this branch always returns false. But whoever moves into the box of
    // a normal-sized one may kick a random part loose. Unknown part plus severChance 1 leads
    // dismember there, and being dead it starts no regrowth.
    if (query.purpose != kPurposeMovement || bigVariant != 0) {
        return false;
    }
    if (!hitTestBox(query)) {
        return false;
    }
    SDamageInfo cut;
    cut.damageType = kDamageGeneric;
    cut.amount = 1.0f;
    cut.direction = CVector{randomFloat(-10.0f, 10.0f), randomFloat(5.0f, 10.0f), randomFloat(-10.0f, 10.0f)};
    cut.hitPart = -1;
    cut.severChance = 1.0f;
    cut.hitMaterial = 16;
    dismember(cut);
    return false;
}

// Advances one limb's regrowth by dt and returns true while it is still growing. The limb is
// recognised by its first part.
bool CMaraisreq::regrowLimb(float& timer, const int32_t partA, const int32_t boneA, const int32_t partB,
                            const int32_t boneB, const int32_t partC, const int32_t boneC, const float dt) {
    const int32_t limb = limbOfPart(partA);
    const int32_t root = limb >= kLimbLTent ? kPartHead : kPartWaist;
    // With its root gone the limb can't grow. The timer stops where it is, so the limb still
    // counts as regrowing.
    if (!hasPart(root)) {
        return false;
    }
    timer -= dt;
    const int32_t parts[3] = {partA, partB, partC};
    const int32_t bones[3] = {boneA, boneB, boneC};
    // Time is up: every part of the limb is shown again and the timer rests at exactly 0, which
    // makes the limb cuttable once more.
    if (!(timer > 0.0f)) {
        timer = 0.0f;
        for (const int32_t part : parts) {
            if (part >= 0 && part < kPartCount && partIndex[part] >= 0) {
                motion.setPartStatus(partIndex[part], 1);
            }
        }
        return false;
    }
    // Growth counted in segments. For three parts, 30 gives 0, 20 gives 1 and 10 gives 2, matching
    // the times set by a cut. For fewer, 20 gives 0 and 10 gives 1, so a tentacle cut at 40 stays
    // hidden until 20.
    const float g = partC >= 0 ? (1.0f - timer * 0.0333333f) * 3.0f : (1.0f - timer * 0.05f) * 2.0f;
    hitPoints = std::min(hitPoints + 0.001f, maxHitPoints);
    for (int32_t i = 0; i < 3; ++i) {
        // Each segment waits for the one before it. With g = 1.4 the first is full size, the
        // second at 0.4 and the third still hidden.
        const float s = std::clamp(g - static_cast<float>(i), 0.0f, 1.0f);
        if (parts[i] >= 0 && parts[i] < kPartCount && partIndex[parts[i]] >= 0) {
            motion.setPartStatus(partIndex[parts[i]], s > 0.0f ? 1 : 0);
        }
        if (bones[i] >= 0 && bones[i] < kBoneCount && classBone[bones[i]] >= 0) {
            motion.setBoneScale(classBone[bones[i]], CVector{s, s, s});
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The harpoon

void CMaraisreq::harpoonMe(SFeedInfo& feed) {
    if (dormant != 0) {
        requestState(kStateBurst);
        return;
    }
    SHarpoonExchange exchange = readHarpoonExchange(feed);
    // Needs the sack, life and a move mode other than 3. Only then is the spine offered as the
    // point to hit.
    const bool harpoonable = hasPart(kPartSack) && deathState() == 0 && moveMode() != 3;
    if (harpoonable) {
        exchange.point = getBoneWorldPos(classBone[kBoneSpine1]);
    }
    CBraskActor* const heroine = feed.requester != nullptr ? feed.requester : gHeroes[0];
    switch (feed.kind) {
        case kHarpoonQuery:
            feed.handled = harpoonable ? 1 : 0;
            std::copy(std::begin(kHarpoonParams), std::end(kHarpoonParams), exchange.harpoonParams);
            break;
        case kHarpoonCaught: {
            // Counts as in front if there is no heroine to measure against.
            CVector local = {0.0f, 0.0f, 1.0f};
            if (heroine != nullptr) {
                worldToLocal(local, heroine->position);
            }
            // The side is fixed when the harpoon catches and reused by the later steps, so pull
            // and strike motions match the one it was caught in even if the heroine moves round.
            harpoonSide = local.z > 0.0f ? 1 : 0;
            requestState(harpoonSide != 0 ? 64 : 65);
            setOrientationKeepMotion(CVector{0.0f, exchange.angles.y, 0.0f});
            break;
        }
        case kHarpoonPulled: {
            requestState(harpoonSide != 0 ? 68 : 67);
            CVector move;
            // The pull arrives in world axes and is turned into its own frame before it is handed
            // to moveWithCollision.
            rotation.transformTransposed(move, exchange.pull);
            moveWithCollision(&move);
            updateCarriedActors(0.0f);
            break;
        }
        case kHarpoonStruck:
            requestState(harpoonSide != 0 ? 70 : 69);
            say(kSpeechHurt);
            break;
        case kHarpoonReleased:
            if (deathState() == 0) {
                requestState(kStateHarpoonRelease);
                setOrientationKeepMotion(CVector{0.0f, angles.y, 0.0f});
            }
            break;
        case kHarpoonLatch: {
            const int32_t part = classPartOf(exchange.part);
            const bool tearable = hasPart(part) && (limbOfPart(part) >= 0 || part == kPartSack || part == kPartHead);
            // Below kHarpoonWeakHitPoints the part always tears off, otherwise half the time. Only
            // limbs, sack and head can tear; if it holds, the blow below follows.
            if (tearable && randomChance(hitPoints < kHarpoonWeakHitPoints ? 1.0f : 0.5f)) {
                setRegrowTimerForCut(part);
                // The piece is handed back through the exchange record, with no direction and
                // without the cutting sound.
                exchange.severedPart = cutPart(part, CVector{0.0f, 0.0f, 0.0f}, 1, false);
                break;
            }
            SDamageInfo blow;
            blow.damageType = kDamageKnockDown;
            blow.source = heroine;
            // Relies on the four hit states being consecutive in the order behind, front, left,
            // right. The blow carries the heroine as its source, so the side is taken from where
            // she stands.
            desiredState = kStateHitBehind + sideOfBlow(blow);
            motion.setDesiredState(desiredState);
            say(kSpeechHurt);
            hitPoints -= kHarpoonBlow;
            // While a harpoon state is running, death is not started here, even with no hit points
            // left.
            if (!isHarpoonState(currentState()) && hitPoints <= 0.0f && deathState() == 0) {
                die(blow);
            }
            break;
        }
        default:
            break;
    }
    writeHarpoonExchange(feed, exchange);
}

// ---------------------------------------------------------------------------------------------
// Birth

CMaraisreq* CMaraisreq::birth(const CVector& at, const CVector& orientation, const int32_t fromNest) {
    CMaraisreq* const young = castActor<CMaraisreq>(gMission.pickSpawnActor("CMaraisreq"));
    if (young == nullptr) {
        return nullptr;
    }
    young->spawn(at, orientation);
    // The motion is chosen after spawn, and the pose is updated at once so that the young one
    // already shows it on return.
    young->motion.setMotionByName(fromNest != 0 ? "outbirthvag" : "outbirth1", 0.0f);
    young->motion.updatePose();
    return young;
}
