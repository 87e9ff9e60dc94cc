// The mutate: wounds, severing, hit reactions, feeding on the heroine and the harpoon.
#include "core/creatures/mutate.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/anim/dmodel.h"
#include "core/anim/skeleton.h"
#include "core/characters/enemyNames.h"
#include "core/characters/harpoonRequest.h"
#include "core/characters/hero.h"
#include "core/creatures/creatureNames.h"
#include "core/effects/bodyPart.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

// Drives one mutate through frame updates, blows, feeding and harpooning. A frame bleeds it by its
// missing parts, lets the follow logic choose between AI, standing and a scripted walk, then moves
// and poses it. Blows, feeding steps and harpoon steps arrive from outside and share its hit
// points, motion state and attached parts with the frame; they answer through requestState for a
// reaction or die for a death. While it is mounted or held, takeDamage and process hold back death
// at zero hit points, so releaseFeed or a later frame brings it about. The tables reach the base
// class through kClass.
SActorType CMutate::actorType;
int32_t CMutate::loadedVersion = CMutate::kVersion;

namespace {

// Only addresses of the static members are passed here, so the registrar depends on where they
// live and not on values they get later, as with loadedVersion.
const SActorTypeRegistrar registerMutate(CMutate::actorType, "CMutate", newActorOfClass<CMutate>, &CMutate::loadedVersion,
                                         CMutate::kVersion, &CEnemy::actorType, sizeof(CMutate));

using M = CMutate;

// A bone's place in this list is its kBone number, which classBone and the target points rely on.
// Insert or reorder a name only together with those constants.
const char* const kBones[] = {
    "Bip01 Pelvis",         "Bip01 Spine",          "Bip01 Spine1",     "Bip01 Spine2",     "Bip01 Neck",
    "Bip01 Head",           "Bip01 L Clavicle",     "Bip01 L UpperArm", "Bip01 L Forearm",  "Bip01 L Hand",
    "Bip01 L Finger0",      "Bip01 L Finger01",     "Bip01 L Finger02", "Bip01 L Finger02end1",
    "Bip01 L Finger02end2", "Bip01 L Finger1",      "Bip01 L Finger11", "Bip01 L Finger12", "Bip01 L Finger2",
    "Bip01 L Finger21",     "bip01 L Finger22",     "Bip01 L Finger22end1", "Bip01 L Finger22end2",
    "Bip01 R Clavicle",     "Bip01 R UpperArm",     "Bip01 R Forearm",  "Bip01 R Hand",     "Bip01 R Finger0",
    "Bip01 R Finger01",     "Bip01 R Finger02",     "Bip01 R Finger1",  "Bip01 R Finger11", "Bip01 R Finger12",
    "Bip01 R Finger2",      "Bip01 R Finger21",     "Bip01 R Finger22", "Bip01 L Thigh",    "Bip01 L Calf",
    "Bip01 L Foot",         "Bip01 L Toe0",         "Bip01 R Thigh",    "Bip01 R Calf",     "Bip01 R Foot",
    "Bip01 R Toe0"};
// Indexed by the kPart constants, in the same way as the bones. partIndex turns such a class
// number into the index used with the bound model.
const char* const kParts[] = {"rtent",  "rhand",  "r4arm",  "rarm",   "head1",  "jaw",    "head2",  "torso2",
                              "torso1", "torso3", "waist",  "larm",   "l4arm",  "lhand",  "ltent1", "ltent2",
                              "ltent3", "ltent4", "ltent5", "rthigh", "lthigh", "rshin",  "lshin"};
// These catch a missing or extra name at compile time, but not two names that have been swapped.
static_assert(std::size(kBones) == M::kBoneCount);
static_assert(std::size(kParts) == M::kPartCount);

// Pairs a part with the bone that stands for its position. Both head parts share the head bone,
// and torso1 and torso2 share the upper spine bone; the jaw and the tentacles have no row.
constexpr STargetPointRow kTargetPoints[] = {
    {M::kPartRHand, M::kBoneRHand},         {M::kPartLHand, M::kBoneLHand},
    {M::kPartRShin, M::kBoneRCalf},         {M::kPartLShin, M::kBoneLCalf},
    {M::kPartRThigh, M::kBoneRThigh},       {M::kPartLThigh, M::kBoneLThigh},
    {M::kPartR4Arm, M::kBoneRForearm},      {M::kPartL4Arm, M::kBoneLForearm},
    {M::kPartLArm, M::kBoneLUpperArm},      {M::kPartRArm, M::kBoneRUpperArm},
    {M::kPartWaist, M::kBoneSpine},         {M::kPartTorso3, M::kBoneSpine1},
    {M::kPartTorso2, M::kBoneSpine2},       {M::kPartTorso1, M::kBoneSpine2},
    {M::kPartHead2, M::kBoneHead},          {M::kPartHead1, M::kBoneHead},
};

// The heroine's row is answered before the table by her type.
constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", 0, 0}, {"CBeliar", 0, 0},     {"CButcheress", 0, 0}, {"CDaemite", 0, 0},   {"CDaemWar", 0, 0},
    {"CGemini", 0, 0},      {"CHedrox", 0, 0},     {"CHeinrich", 0, 0},   {"CMaraisreq", -60, -60},
    {"CMech", 0, 0},        {"CMentor", 0, 0},     {"CNest", 100, 100},   {"CMutate", 100, 50}, {"CQueen", -50, -50},
    {"CSoldier", 0, 0},     {"CStalker", 0, 0},    {"CVampire", 0, 0},
};

// Child first, then parent, with -1 marking torso3 as the root. Cutting a part takes its
// descendants along: larm carries l4arm, lhand and the five left tentacles, while torso2 carries
// torso1, the head and both arms.
constexpr SPartParentRow kPartParents[] = {
    {M::kPartHead1, M::kPartHead2},   {M::kPartJaw, M::kPartHead2},     {M::kPartHead2, M::kPartTorso1},
    {M::kPartTorso1, M::kPartTorso2}, {M::kPartTorso2, M::kPartTorso3}, {M::kPartTorso3, -1},
    {M::kPartWaist, M::kPartTorso3},  {M::kPartRTent, M::kPartRHand},   {M::kPartRHand, M::kPartR4Arm},
    {M::kPartR4Arm, M::kPartRArm},    {M::kPartRArm, M::kPartTorso1},   {M::kPartLTent1, M::kPartLHand},
    {M::kPartLTent2, M::kPartLHand},  {M::kPartLTent3, M::kPartLHand},  {M::kPartLTent4, M::kPartLHand},
    {M::kPartLTent5, M::kPartLHand},  {M::kPartLHand, M::kPartL4Arm},   {M::kPartL4Arm, M::kPartLArm},
    {M::kPartLArm, M::kPartTorso2},   {M::kPartRShin, M::kPartRThigh},  {M::kPartRThigh, M::kPartWaist},
    {M::kPartLShin, M::kPartLThigh},  {M::kPartLThigh, M::kPartWaist},
};

// Each row gives a key, its kind, the first and last version it belongs to, and the member that
// receives it. Member pointers sit in a column for their type, so the earlier columns are filled
// with nullptr. Dropped strings have no member to go to.
const SLegacyKey kLegacyKeys[] = {
    {"speed", kLegacyFloat, 1, 3, &CEnemy::speed},
    {"modelName", kLegacyModel, 1, M::kVersion},
    {"motion state", kLegacyMotionState, 1, M::kVersion},
    {"postMode", kLegacyInt, 1, 3, nullptr, static_cast<int32_t CEnemy::*>(&CMutate::postMode)},
    {"ourPost", kLegacyActorRef, 1, 3, nullptr, nullptr, nullptr, &CEnemy::ourPost},
    {"holdPosFlag", kLegacyInt, 1, 3, nullptr, &CEnemy::holdPosFlag},
    {"holdPosCond", kLegacyString, 1, 3, nullptr, nullptr, &CEnemy::holdPosCond},
    {"fleeNamePattern", kLegacyDroppedString, 1, 2},
    {"escapeNamePattern", kLegacyDroppedString, 1, 2},
    {"evadeNamePattern", kLegacyDroppedString, 1, 2},
    {"courage", kLegacyFloat, 2, 3, &CEnemy::courage},
    {"loyalty", kLegacyFloat, 2, 3, &CEnemy::loyalty},
    {"marksmanship", kLegacyFloat, 2, 3, &CEnemy::marksmanship},
    {"loquaciousness", kLegacyFloat, 2, 3, &CEnemy::loquaciousness},
    {"evasiveness", kLegacyFloat, 2, 3, &CEnemy::evasiveness},
    {"intelligence", kLegacyFloat, 2, 3, &CEnemy::intelligence},
    {"aggression", kLegacyFloat, 2, 3, &CEnemy::aggression},
    {"valor", kLegacyFloat, 2, 3, &CEnemy::valor},
    {"postModeFlag", kLegacyInt, 5, M::kVersion, nullptr, &CEnemy::postModeFlag},
    {"postModeCond", kLegacyString, 5, M::kVersion, nullptr, nullptr, &CEnemy::postModeCond},
};

// Radians per second. process multiplies it by the frame time, so a frame of 0.05 s allows about
// 0.157 radians, or 9 degrees.
constexpr float kMutateTurnRate = kPi;
constexpr int32_t kMutatePathCellMask = 64;
constexpr float kMutateVictimHeight = 15.0f;
// Replaces the constructor's 15 once setupClass has run, so the larger height holds only until
// then.
constexpr float kVictimHeightAfterSetup = 10.0f;
constexpr float kMutateBloodOnSever = 10.0f;
constexpr float kMutateHarpoonTearChance = 0.5f;

// The extremities that the weakest severing code, 13, can take off. Code 12 adds to this same set.
bool isHandOrTentacle(const int32_t part) {
    return isOneOf(part, {M::kPartRHand, M::kPartLHand, M::kPartRTent, M::kPartLTent1, M::kPartLTent2, M::kPartLTent3,
                          M::kPartLTent4, M::kPartLTent5});
}

// Whether the blow's kind may sever the class part, before any chance.
bool blowMaySever(const SDamageInfo& damage, const int32_t part) {
    // Blades, blasts, bursts and code 14 pass for whatever part was struck. The other codes widen
    // step by step: 13 takes hands and tentacles, 12 adds head1 and the forearms, 11 takes
    // everything but torso2, torso3 and the waist.
    const int32_t code = damage.damageCode;
    if (damage.damageType == kDamageBlade || damage.damageType == kDamageBlast || code == kDamageCodeBurst ||
        code == 14) {
        return true;
    }
    switch (code) {
        case 13:
            return isHandOrTentacle(part);
        case 12:
            return isHandOrTentacle(part) || isOneOf(part, {M::kPartHead1, M::kPartR4Arm, M::kPartL4Arm});
        case 11:
            // torso1 is left out of the exclusions, so code 11 can cut it off together with the
            // head and right arm that hang from it.
            return !isOneOf(part, {M::kPartTorso2, M::kPartTorso3, M::kPartWaist});
        default:
            return false;
    }
}

// The amount factor of the part struck.
float partFactor(const int32_t part) {
    // Only the two head parts double a blow. The jaw falls through to the limb factor, so a blow
    // of 40 deals 80 to head2, 30 to the waist, and 4 to the jaw, an arm or a leg.
    if (part == M::kPartHead2 || part == M::kPartHead1) {
        return 2.0f;
    }
    if (isOneOf(part, {M::kPartWaist, M::kPartTorso2, M::kPartTorso1, M::kPartTorso3})) {
        return 0.75f;
    }
    // Also the answer for a part number that matches nothing, such as a negative one.
    return 0.1f;
}

// The mount offsets in the pelvis bone's frame: position, then angles.
struct SMountOffset {
    CVector position;
    CVector angles;
};
// Indexed directly by the mount value from mountType, so the rows must keep the order of the
// kMount constants. writeMountTransform returns before the lookup when there is no mount.
const SMountOffset kMountOffsets[] = {
    {{0.231651f, 0.492064f, -1.90903f}, {-1.46615f, -1.37922f, 1.44918f}},
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    {{-0.0707181f, 0.449541f, 0.663675f}, {-0.469747f, 3.08861f, -0.16431f}},
    {{0.240152f, 0.595797f, -0.585179f}, {-0.299437f, -0.115093f, -0.092568f}},
};

}  // namespace

// Filled by position, so a value added or moved here must match the field order of SCreatureClass.
// Each table goes in with its own size, taken by std::size so that it follows the table.
const SCreatureClass CMutate::kClass = {
    &CMutate::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    kBoneHead,
    kPartHead2,
    kMutatePathCellMask,
    {{kStateDieFront, kStateDieOnGround}, {}},
    {{kStateDeadFirst, kStateDeadLast}, {}},
    kTargetPoints,
    static_cast<int32_t>(std::size(kTargetPoints)),
    kDispositions,
    static_cast<int32_t>(std::size(kDispositions)),
    kPartParents,
    static_cast<int32_t>(std::size(kPartParents)),
    kLegacyKeys,
    static_cast<int32_t>(std::size(kLegacyKeys)),
    kMutateTurnRate,
    "stand1",
    false,
};

// Gives usable defaults before setup runs. The model name is provisional, since setup draws one of
// two models, and victimHeight is lowered later by setupClass.
CMutate::CMutate() : CCreatureFrame(kClass) {
    motion.setModelName("mutate.dfm");
    radius = 0.9f;
    footHalfWidth = 1.6f;
    height = 5.5f;
    victimHeight = kMutateVictimHeight;
    smellDist = 10.0f;
    // Temperament is drawn per mutate, so two of them differ in behaviour from the start.
    // Talkativeness gets its own, lower range below.
    for (float* const value : {&courage, &loyalty, &marksmanship, &evasiveness, &intelligence, &aggression, &valor}) {
        *value = randomFloat(0.5f, 1.0f);
    }
    loquaciousness = randomFloat(0.2f, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void CMutate::setup() {
    // An even draw between the two models. It has to come before the base setup, which binds bones
    // and parts to whatever model is named at that moment.
    motion.setModelName(randomChance(0.5f) ? "mutate.dfm" : "mutate_2.dfm");
    // The frame binds the model, then this instance's own bones and parts: the two models need
    // not share a skeleton.
    CCreatureFrame::setup();
}

// woundLevel() yields a reference, so this assignment clears the stored level. process reads it
// for bleeding before it works out a new one, and so needs a defined value on the first frame.
void CMutate::setupClass() {
    woundLevel() = 0;
    victimInfo.sightState = 0;
    victimHeight = kVictimHeightAfterSetup;
}

// ---------------------------------------------------------------------------------------------
// Small helpers

void CMutate::say(const int32_t category) {
    // No jaw, no voice. As the jaw hangs from head2 in the parent table, losing the head silences
    // the mutate too.
    if (hasPart(kPartJaw)) {
        playSpeech(category, "mutant", "CMutate", 0);
    }
}

// Records the wish in every case, but passes it to the motion only for a non-negative state other
// than the current one. Asking again for the running state therefore does not restart it.
void CMutate::requestState(const int32_t state) {
    desiredState = state;
    if (state >= 0 && state != currentState()) {
        motion.setDesiredState(state);
    }
}

bool CMutate::inClassMotionRange() {
    // The states in which a feeder holds the mutate. takeDamage uses this to leave the hold
    // undisturbed, and die uses it to choose the fed-on death.
    return isStateIn(currentState(), kStateMounted, kStateStabbed);
}

int32_t CMutate::dispositionToward(CBraskActor* const actor) {
    if (actorIsA(actor, "CMainCharacter")) {
        const CHero* const hero = castActor<CHero>(actor);
        // If the cast yields nothing the type counts as 0, which gives 100, the same as for any
        // hero type but 1 and 4.
        const int32_t type = hero != nullptr ? hero->heroType : 0;
        return type == 1 || type == 4 ? 0 : 100;
    }
    return CCreatureFrame::dispositionToward(actor);
}

void CMutate::exchangeProperties() {
    CCreatureFrame::exchangeProperties();
}

void CMutate::updateTimers(const float dt) {
    const auto down = [dt](float& timer) {
        // Stops at zero instead of going below: 0.5 less 0.1 leaves 0.4, while 0.05 less 0.1
        // leaves 0. A timer or frame time that is NaN fails the comparison and also gives 0.
        timer = timer > dt ? timer - dt : 0.0f;
        if (!(timer >= 0.0f)) {
            timer = 0.0f;
        }
    };
    // feedStruggle runs down with the ordinary timers, so the feed level falls while the feeder
    // holds on.
    down(feedStruggle);
    for (float& timer : classTimers) {
        down(timer);
    }
    CCreatureFrame::updateTimers(dt);
}

int32_t CMutate::woundLevelOfParts() const {
    // The order of the tests decides when several parts are gone. A lost leg part gives 2 even if
    // the trunk or an arm is missing too, and a lost trunk part gives 5 before any arm is looked
    // at.
    if (!hasPart(kPartLThigh) || !hasPart(kPartRThigh) || !hasPart(kPartLShin) || !hasPart(kPartRShin)) {
        return 2;
    }
    if (!hasPart(kPartTorso2) || !hasPart(kPartWaist)) {
        return 5;
    }
    if (!hasPart(kPartL4Arm) || !hasPart(kPartLArm) || !hasPart(kPartR4Arm) || !hasPart(kPartRArm)) {
        return 1;
    }
    return 0;
}

// Keeps the harpoon from tearing off the trunk. Blows do not ask this, so severFromBlow can still
// cut torso pieces. The range test also turns away -1.
bool CMutate::isSeverablePart(const int32_t part) {
    return part >= 0 && part < kPartCount && !isOneOf(part, {kPartTorso1, kPartTorso2, kPartTorso3, kPartWaist});
}

// ---------------------------------------------------------------------------------------------
// The frame

void CMutate::process(const float dt) {
    if (CCharacter::updateTimers(dt) == 0) {
        return;
    }
    // A corpse that lies on the ground with its pool made needs no further motion, bleeding or
    // collision, so the rest of the frame is skipped.
    if (deathState() == 2 && poolMe != 0 && onGround != 0) {
        return;
    }
    say(kSpeechAmbient);
    // The mutate's own speed scales only the animation clock. Timers, bleeding and gravity below
    // use the plain frame time.
    advanceMotion(dt * speed);
    turnRate = dt * kMutateTurnRate;

    // Bleeding by the wounds of the frame before.
    float rate = 0.0f;
    bool bleeding = true;
    if (!hasPart(kPartHead2)) {
        // Rates are shares of the hit points left, so they shrink as the mutate weakens. The
        // missing head is tested first and so outranks whatever level the other wounds gave.
        rate = hitPoints * 0.5f;
    } else if (woundLevel() == 5) {
        rate = hitPoints * 0.95f;
    } else if (woundLevel() == 1) {
        rate = hitPoints * 0.1f;
    } else if (woundLevel() == 2) {
        rate = hitPoints * 0.5f;
    } else {
        bleeding = false;
    }
    if (bleeding) {
        // A frame time that is no number takes nothing.
        const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
        hitPoints -= rate < kLeastBleed ? kLeastBleed : rate * step;
        if (hitPoints <= 0.0f) {
            SDamageInfo wound;
            // With no source, die reads this as a point in the mutate's own frame. All zeros give
            // a yaw of 0, the same as a blow from straight ahead.
            wound.hitPoint = CVector{0.0f, 0.0f, 0.0f};
            die(wound);
        }
    }
    // Catches hit points that ran out during a hold. Inside this range of states the check waits,
    // so that the feeder or the harpoon can finish its motion; the deathState test keeps a death
    // under way from being started again.
    if (!isStateIn(currentState(), kStateMounted, kStateStruckBehind) && hitPoints <= 0.0f && deathState() == 0) {
        SDamageInfo fresh;
        die(fresh);
    }
    if (deathState() != 2) {
        // Each call pairs a part with the bone where its stump would be. torso2 uses the spine
        // bone one step lower, as its own bone belongs to the piece that was cut away.
        sprayFromStump(partIndex[kPartHead2], classBone[kBoneHead], 1.0f);
        sprayFromStump(partIndex[kPartTorso2], classBone[kBoneSpine1], 1.0f);
        bleedFromStump(partIndex[kPartL4Arm], classBone[kBoneLForearm], 1.0f);
        bleedFromStump(partIndex[kPartLArm], classBone[kBoneLUpperArm], 1.0f);
        bleedFromStump(partIndex[kPartR4Arm], classBone[kBoneRForearm], 1.0f);
        bleedFromStump(partIndex[kPartRArm], classBone[kBoneRUpperArm], 1.0f);
    }
    // Worked out after the bleeding, from the parts present now, and used by the next frame's
    // bleeding.
    woundLevel() = woundLevelOfParts();

    updateTimers(dt);
    CCharacter* const victim = victimInfo.victim;
    // Let go of a victim that is gone or fully dead before the follow and AI code below can use
    // the pointer.
    if (victim != nullptr && (!isLiveActor(victim) || victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }

    bool runAi = false;
    switch (updateFollow(dt)) {
        case 0:
            aiInControl = 1;
            // With no patrol, no victim from script or sight, and no hunting, there is nothing to
            // think about, so the mutate just stands.
            if (!hasPatrolPattern() && scriptVictim == nullptr && victimInfo.victim == nullptr &&
                !isHuntingOn()) {
                requestState(kStateStand);
            } else {
                runAi = true;
            }
            break;
        case 1:
            // The AI still thinks in this case, but the flag records that it is not in control.
            aiInControl = 0;
            runAi = true;
            break;
        case 2:
            followScriptWalk(kStateWalk, kStateWalk, kStateStand);
            break;
        default:
            break;
    }
    if (runAi) {
        thinkByMotionState(currentState(), dt);
    }

    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    applyGravity(dt);
    // Only velocity is per second. moveDelta and the motion's delta are already distances for this
    // frame, so multiplying them by dt as well would shrink the step.
    CVector move = velocity * dt + moveDelta + motion.motionDelta;
    moveWithCollision(&move);
    applyPendingTurn();
    motion.updatePose();
    // Layers go on top of the pose that updatePose has just built, so the two calls must keep this
    // order.
    applyPoseLayers(dt);
    // Both distances have been used up by the move above. Left standing, they would be added again
    // next frame.
    motion.motionDelta.zero();
    moveDelta.zero();
}

// ---------------------------------------------------------------------------------------------
// Damage

int32_t CMutate::bandOfLocalPoint(const CVector& local) {
    // Yaw 0 points along local +z, straight ahead, and height plays no part. A point at x 1, z 0
    // gives a quarter turn, and one at z -1 a half turn. The result indexes the four-entry
    // reaction tables.
    return sideOfYaw(std::atan2(local.x, local.z));
}

// Picks the reaction by the side the blow came from. The source's position, brought into the
// mutate's frame, takes precedence; without a source, hitPoint is taken to be local already.
int32_t CMutate::chooseHitReaction(const SDamageInfo& damage) const {
    if (moveMode() == 0) {
        return kStateHitOnGround;
    }
    CVector local = damage.hitPoint;
    if (damage.source != nullptr) {
        worldToLocal(local, damage.source->position);
    }
    // The order behind, front, left, right must match the numbers that sideOfYaw returns. die
    // keeps its own table in the same order.
    static constexpr int32_t kByBand[] = {kStateHitBehind, kStateHitFront, kStateHitLeft, kStateHitRight};
    return kByBand[bandOfLocalPoint(local)];
}

// Starts the dying motion once. Hit points are zeroed even on a repeated call, but the deathState
// test then keeps the first death motion and cry from being replaced.
void CMutate::die(SDamageInfo& damage) {
    hitPoints = 0.0f;
    if (deathState() != 0) {
        return;
    }
    int32_t state;
    if (moveMode() == 0) {
        state = inClassMotionRange() ? kStateDieFedOn : kStateDieOnGround;
    } else {
        CVector local = damage.hitPoint;
        if (damage.source != nullptr) {
            worldToLocal(local, damage.source->position);
        }
        static constexpr int32_t kByBand[] = {kStateDieBehind, kStateDieFront, kStateDieLeft, kStateDieRight};
        state = kByBand[bandOfLocalPoint(local)];
    }
    desiredState = state;
    // Sent straight to the motion instead of through requestState, so it goes out even if the
    // current state has the same number.
    motion.setDesiredState(state);
    say(kSpeechDie);
}

// Moves the part and all that hangs from it onto a new body part. A part already gone is skipped,
// which lets callers cut several parts in turn without checking what an earlier cut took along.
void CMutate::cutOff(const int32_t part, const CVector& velocity) {
    if (!hasPart(part)) {
        return;
    }
    CBodyPart* const piece = spawnBodyPart(position, angles, &velocity, this, bloodType);
    severPartTree(piece, partIndex[part]);
    playHitSound("limb?.wav");
    if (piece != nullptr) {
        CBodyPart::launch(piece);
    }
}

// Rolls for the cut and carries it out, returning whether anything was attempted. takeDamage has
// already settled that the kind of blow allows it.
bool CMutate::severFromBlow(SDamageInfo& damage, const int32_t part, const float given) {
    const bool burst = damage.damageCode == kDamageCodeBurst || damage.damageType == kDamageBlast;
    // The overrides below run from weakest to strongest. Invulnerability makes the chance 0,
    // gratuitousDismemberment lifts it back to 1 even then, and a bloodFlag of 0 has the last word
    // and forbids all severing.
    float chance = burst ? 1.0f : std::max(given, kLeastSeverChance);
    if (invulnerableFlag != 0) {
        chance = 0.0f;
    }
    if (gGame->gratuitousDismemberment != 0) {
        chance = 1.0f;
    }
    if (gGame->bloodFlag == 0) {
        chance = 0.0f;
    }
    if (!randomChance(chance)) {
        return false;
    }
    if (burst) {
        const int32_t head[] = {kPartHead1, kPartHead2, kPartJaw};
        const int32_t rightArm[] = {kPartRArm, kPartR4Arm, kPartRHand};
        const int32_t leftArm[] = {kPartLArm, kPartL4Arm, kPartLHand};
        const int32_t rightLeg[] = {kPartRThigh, kPartRShin};
        const int32_t leftLeg[] = {kPartLThigh, kPartLShin};
        const int32_t trunk[] = {kPartTorso1, kPartTorso2, kPartWaist};
        // Picking head2 takes head1 and the jaw with it, while picking one of those two leaves the
        // rest of the head on.
        cutOff(head[randomInt(0, 2)], damage.direction);
        const auto scatter = [&](const int32_t piece) {
            if (hasPart(piece)) {
                // Each limb piece gets its own direction within the cone around the blow, so the
                // pieces spread instead of flying off together.
                CVector along;
                randomDirectionInCone(along, damage.direction, kBurstCone);
                cutOff(piece, along);
            }
        };
        // The pick decides how much of the limb goes: rarm takes the whole arm, rhand only the
        // hand and its tentacle. If the picked piece is already gone, that limb loses nothing this
        // time.
        scatter(rightArm[randomInt(0, 2)]);
        scatter(leftArm[randomInt(0, 2)]);
        scatter(rightLeg[randomInt(0, 1)]);
        scatter(leftLeg[randomInt(0, 1)]);
        if (damage.damageCode == kDamageCodeBurst) {
            // The trunk comes last because its pieces carry limbs. Cutting torso1 first would take
            // the head and right arm along as one lump and leave nothing there to scatter.
            scatter(trunk[randomInt(0, 2)]);
        }
    } else if (part == kPartTorso1) {
        // The forearm must go before the torso piece it hangs from; afterwards it would already be
        // gone with the torso and could not fly off separately. The left forearm and torso2 follow
        // the same order below.
        cutOff(kPartR4Arm, damage.direction);
        cutOff(kPartTorso1, damage.direction);
    } else if (part == kPartTorso2) {
        cutOff(kPartL4Arm, damage.direction);
        cutOff(kPartTorso2, damage.direction);
    } else {
        cutOff(part, damage.direction);
    }
    playHitSound("limb?.wav");
    // Changes the caller's record, so the base takeDamage that runs later sees ten times the blood
    // and the severed mark.
    damage.bloodFactor *= kMutateBloodOnSever;
    damage.severed = 1;
    return true;
}

// Takes one blow in order: repeat check, severing, amount by part, report to the source, then hit
// points and reaction. Severing and the report come before the death test, so a corpse can still
// lose parts but no hit points.
void CMutate::takeDamage(SDamageInfo& damage) {
    // A repeat of the last blow seen deals nothing. Only one serial is remembered, so an older
    // blow arriving after a newer one would count again.
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    lastDamageSerialSeen = damage.serial;
    gSound.stop(voiceHandle);

    // NaN and negative blows take nothing; NaN and negative chances are none.
    float amount = damage.amount > 0.0f ? damage.amount : 0.0f;
    const float chance = damage.severChance > 0.0f ? damage.severChance : 0.0f;
    int32_t part = classPartOf(damage.hitPart);
    // A blow that wants to sever but names no part is not located: it cuts nothing and keeps its
    // full amount. With no sever chance the part factor applies even without a part, so an
    // unplaced blow of 40 deals 4.
    bool located = chance <= 0.0f || damage.hitPart >= 0;
    if (!located && damage.damageType == kDamageBlast) {
        // A blast with no part is treated as striking the waist, which gives it the trunk factor
        // of 0.75.
        part = kPartWaist;
        located = true;
    }
    if (located) {
        if (part == kPartTorso3) {
            // torso3 is the root of the part tree, so cutting it would take the entire body. Its
            // neighbour above stands in for it.
            part = kPartTorso2;
        }
        // A sever chance of exactly 1 gets past the test on the kind of blow; a smaller one does
        // not.
        if (hasPart(part) && (blowMaySever(damage, part) || chance == 1.0f)) {
            severFromBlow(damage, part, chance);
        }
        amount *= partFactor(part);
    }

    damage.dealtAmount = amount;
    damage.notifySource(this);
    if (deathState() != 0) {
        return;
    }
    hitPoints -= amount;
    if (!isStateIn(currentState(), kStateMounted, kStateStruckBehind) && hitPoints <= 0.0f) {
        die(damage);
    } else if (!inClassMotionRange()) {
        // No reaction is asked for while a feeder holds the mutate, since a hit motion would break
        // the shared pose.
        requestState(chooseHitReaction(damage));
        say(kSpeechHurt);
    }
    CEnemy::takeDamage(damage);
}

// ---------------------------------------------------------------------------------------------
// Feeding

int32_t CMutate::mountType(const bool variant) const {
    // Feeding needs the whole trunk. With any of its four parts gone there is no mount, and
    // feedStep refuses the seize.
    if (!hasPart(kPartTorso2) || !hasPart(kPartTorso1) || !hasPart(kPartTorso3) || !hasPart(kPartWaist)) {
        return kMountNone;
    }
    const int32_t c = currentState();
    if (isOneOf(c, {kStateDown, kStateGetUp, kStateMountedProne, kStateSucked, kStateStabbed, kStateStruckFront,
                    kStateStruckBehind})) {
        return kMountGround;
    }
    if (isStateIn(c, kStateStand, kStateHitRight) || isStateIn(c, kStateFedFirst, 52) || c == kStateCaughtFront ||
        c == kStateCaughtBehind) {
        return variant ? kMountUprightVariant : kMountUpright;
    }
    return kMountNone;
}

void CMutate::updateFeedLevel() {
    // 15 is the cap set when the struggle starts, so the share stays within 0 to 1. Above 10.5 the
    // level is 4, above 6.75 it is 3, and otherwise 2; a struggle of 8 gives 0.53 and level 3.
    const float share = feedStruggle / 15.0f;
    feedLevel = share > 0.7f ? 4 : share > 0.45f ? 3 : 2;
}

void CMutate::takeFeedAmount(SFeedFields& io) {
    if (hitPoints > 0.0f) {
        // A sip that is no number takes nothing.
        hitPoints -= std::isfinite(io.drain) ? io.drain : 0.0f;
        io.accepted = 1;
    } else {
        io.accepted = 0;
    }
}

// Ends the hold. A survivor gets up or stands according to the mount and cannot attack for 2 to 3
// seconds; a drained mutate dies here, since the hold had put its death off.
void CMutate::releaseFeed(const int32_t mount) {
    feedLevel = 0;
    const bool alive = hitPoints > 0.0f;
    SDamageInfo record;
    record.hitPoint = position;
    if (mount == kMountGround) {
        if (alive) {
            attackTimer = randomFloat(2.0f, 3.0f);
            requestState(kStateGetUp);
        } else {
            die(record);
        }
    } else if (mount == kMountUpright || mount == kMountUprightVariant) {
        if (alive) {
            attackTimer = randomFloat(2.0f, 3.0f);
            requestState(kStateStand);
        } else {
            record.hitPoint.z += mount == kMountUpright ? 5.0f : -5.0f;
            die(record);
        }
    } else {
        die(record);
    }
    // The next seize sets a new struggle only if this is not above zero, so clearing it gives each
    // hold a fresh start.
    feedStruggle = 0.0f;
}

// Carries out one step of the feeder's protocol and answers through io. The mount was judged
// before the step, and c keeps the state from before any request made here.
void CMutate::feedStep(const int32_t step, SFeedFields& io, const int32_t mount) {
    const int32_t c = currentState();
    switch (step) {
        case 0:
            // The offer: what one sucking step may take.
            io.drain = hitPoints + 10.0f;
            io.accepted = io.drain > 0.0f && mount != kMountNone && deathState() == 0 ? 1 : 0;
            break;
        case 1:
            if (onGround != 0 && mount != kMountNone) {
                feedLevel = 4;
                if (mount == kMountGround) {
                    io.standingMountFlag = 0;
                    requestState(kStateMountedProne);
                } else {
                    io.standingMountFlag = 1;
                    requestState(kStateMounted);
                }
                io.mountAccepted = 1;
            } else {
                io.mountAccepted = 0;
            }
            // The feeder's seize: the stab of the front seize for a mutate on the ground, the
            // upright seize, whose drinks it answers, for a standing one.
            io.seizeAnimation = io.standingMountFlag != 0 ? 1 : 0;
            io.accepted = io.mountAccepted;
            // A struggle still running is kept. Otherwise it starts at 4, plus 4 from behind, plus
            // 4 on the ground, plus up to 7 for lost health. From behind, upright and at half
            // health that is 11.5; behind, on the ground and nearly drained it would be close to
            // 19 and is cut to 15.
            if (!(feedStruggle > 0.0f)) {
                float struggle = 4.0f;
                if (io.fromBehind != 0) {
                    struggle += 4.0f;
                }
                if (moveMode() == 0) {
                    struggle += 4.0f;
                }
                // Without a maximum the mutate counts as drained.
                const float health = maxHitPoints > 0.0f ? hitPoints / maxHitPoints : 0.0f;
                struggle += 7.0f * (1.0f - (std::isfinite(health) ? health : 0.0f));
                feedStruggle = std::clamp(struggle, 0.0f, 15.0f);
            }
            break;
        case 2: {
            io.accepted = 1;
            if (mount == kMountNone) {
                io.accepted = 0;
                break;
            }
            if (c == kStateMountedProne || c == kStateSucked) {
                // Sets the prone motion to the frame the feeder reports, so both bodies stay in
                // step.
                motion.setMotionByName("stabsuckedproneb", std::isfinite(io.frame) ? io.frame : 0.0f);
            }
            if (c != kStateMountedProne && c != kStateSucked && c != kStateStabbed) {
                io.accepted = 0;
            }
            // Read again because setting the motion by name may have changed the state. Wanting
            // the state it is now in keeps the motion from moving on to an earlier wish.
            const int32_t now = currentState();
            if (now >= 0) {
                motion.setDesiredState(now);
            }
            break;
        }
        case 3: {
            // Drops pitch and roll and keeps the yaw, so the mutate is level when the feeder is
            // aligned to it.
            setOrientationKeepMotion(CVector{0.0f, angles.y, 0.0f});
            updateFeedLevel();
            if (c == kStateMounted) {
                requestState(35);
            } else if (c == kStateStabbed) {
                moveMode() = 0;
                requestState(kStateSucked);
            } else if (moveMode() != 0) {
                const bool variant = io.fromBehind != 0;
                // Upright, the drinking motion follows the struggle left, with a separate set for
                // a feeder behind. A mutate that is down matches none of these branches and keeps
                // its motion while the blood is still taken.
                if (feedLevel == 2) {
                    requestState(variant ? 50 : 41);
                } else if (feedLevel == 3) {
                    requestState(variant ? 47 : 38);
                } else {
                    requestState(variant ? 44 : 35);
                }
            }
            takeFeedAmount(io);
            break;
        }
        case 4:
        case 5:
            if (isStateIn(c, kStateFedFirst, 52)) {
                // The feeder may turn the standing pair. A yaw that is no finite number turns
                // nothing instead of spoiling the mutate's angles.
                const float yawOffset = std::isfinite(io.yawChange) ? io.yawChange : 0.0f;
                setOrientationKeepMotion(CVector{0.0f, angles.y + yawOffset, 0.0f});
            }
            updateFeedLevel();
            takeFeedAmount(io);
            break;
        case 7:
            releaseFeed(mount);
            break;
        default:
            break;
    }
}

void CMutate::writeMountTransform(SFeedFields& io, const int32_t mount) {
    const int32_t pelvis = classBone[kBonePelvis];
    const CSkeleton* const skeleton = motion.getSkeletonPtr();
    // Without a mount or a pelvis to measure from, the last good alignment is repeated, so the
    // feeder is not sent to an undefined place.
    if (mount == kMountNone || pelvis < 0 || skeleton == nullptr) {
        io.alignPosition = mountCache.position;
        io.alignAngles = mountCache.angles;
        return;
    }
    const SMountOffset& offset = kMountOffsets[mount];
    SXform local;
    transformFromAngles(local, offset.position, offset.angles);
    SXform own;
    transformFromAngles(own, position, angles);
    // Applied from left to right: the offset in the pelvis frame, then the pelvis in the mutate's
    // frame, then the mutate in the world. Another order would turn the offset about the wrong
    // origin.
    const SXform world = concatTransforms(concatTransforms(local, *motion.getBoneMatrix(pelvis)), own);
    getTranslation(world, io.alignPosition);
    transformToAngles(world, io.alignAngles);
    mountCache.position = io.alignPosition;
    mountCache.angles = io.alignAngles;
}

// Entry point for a feeder. It reads the request into plain fields, runs the step, then aligns the
// feeder and writes the answer back. A step outside 0 to 7 leaves the request untouched.
void CMutate::feedOnMe(SFeedInfo& feed) {
    const int32_t step = feed.kind;
    if (step < 0 || step > 7) {
        return;
    }
    SFeedFields io = readFeedFields(feed);
    // The feeder behind it takes the second upright mount.
    const int32_t mount = mountType(io.fromBehind != 0);
    feedStep(step, io, mount);
    // Has to follow feedStep, which may have turned the mutate; the feeder is then placed by the
    // new angles.
    writeMountTransform(io, mount);
    if (onGround == 0) {
        io.accepted = 0;
    }
    // The feeder reads whether blood came from the sucking steps' own byte.
    if (step >= 3 && step <= 5) {
        io.bloodDrawn = io.accepted;
    }
    writeFeedFields(feed, io);
}

// ---------------------------------------------------------------------------------------------
// The harpoon

void CMutate::harpoonTear(SFeedInfo& feed, SHarpoonExchange& exchange) {
    const int32_t part = classPartOf(exchange.part);
    if (part >= 0 && hasPart(part)) {
        // A weakened mutate always loses a severable part here; a stronger one loses it half the
        // time. If the tear fails or the part belongs to the trunk, the tug becomes an ordinary
        // blow below.
        const float chance = hitPoints < kHarpoonWeakHitPoints ? 1.0f : kMutateHarpoonTearChance;
        if (isSeverablePart(part) && randomChance(chance)) {
            const CVector still = {0.0f, 0.0f, 0.0f};
            CBodyPart* const piece = spawnBodyPart(position, angles, &still, this, bloodType);
            severPartTree(piece, partIndex[part]);
            if (piece != nullptr) {
                CBodyPart::launch(piece);
            }
            // Hands the torn piece to the harpoon's side. Returning here means that a successful
            // tear costs no hit points in this step and asks for no hit reaction.
            exchange.severedPart = piece;
            return;
        }
        SDamageInfo blow;
        blow.damageType = kDamageKnockDown;
        // Naming the requester as source makes chooseHitReaction turn the body according to where
        // the harpoon is pulled from.
        blow.source = feed.requester;
        requestState(chooseHitReaction(blow));
        say(kSpeechHurt);
        hitPoints -= kHarpoonBlow;
        if (hitPoints <= 0.0f) {
            // Comes after the hit reaction, so the dying state replaces the one just requested.
            die(blow);
        }
    }
}

void CMutate::harpoonMe(SFeedInfo& feed) {
    const int32_t step = feed.kind;
    if (step < 0 || step > 6) {
        return;
    }
    SHarpoonExchange exchange = readHarpoonExchange(feed);
    // Holding needs torso2, the right shin, and a move mode other than 0 or 3. Only the query
    // reports this; the later steps run without asking again.
    const bool holdable = hasPart(kPartTorso2) && hasPart(kPartRShin) && moveMode() != 0 && moveMode() != 3;
    if (holdable) {
        exchange.point = getBoneWorldPos(classBone[kBoneSpine2]);
    }
    switch (step) {
        case kHarpoonQuery:
            feed.handled = holdable ? 1 : 0;
            std::copy(std::begin(kHarpoonHoldParams), std::end(kHarpoonHoldParams), exchange.harpoonParams);
            break;
        case kHarpoonCaught: {
            // Without a requester this default counts as being caught from the front.
            CVector local = {0.0f, 0.0f, 1.0f};
            if (feed.requester != nullptr) {
                // The transposed rotation brings the world offset into the mutate's frame. A
                // requester 3 units ahead gives z 3 and side 1, while one exactly abeam gives z 0
                // and counts as behind.
                rotation.transformTransposed(local, feed.requester->position - position);
            }
            // Settled before the turn below and kept for the later steps, so dragging and striking
            // use motions that match the catch.
            harpoonSide = local.z > 0.0f ? 1 : 0;
            requestState(harpoonSide == 1 ? kStateCaughtFront : kStateCaughtBehind);
            const float yaw = std::isfinite(exchange.angles.y) ? exchange.angles.y : angles.y;
            setOrientationKeepMotion(CVector{0.0f, yaw, 0.0f});
            break;
        }
        case kHarpoonPulled: {
            requestState(harpoonSide == 1 ? kStateDraggedFront : kStateDraggedBehind);
            CVector move;
            // The pull arrives in world axes and is turned into the mutate's own frame before the
            // move. One with a component that is not finite is dropped, so it cannot spoil the
            // position.
            rotation.transformTransposed(move, exchange.pull);
            if (std::isfinite(move.x) && std::isfinite(move.y) && std::isfinite(move.z)) {
                moveWithCollision(&move);
            }
            updateCarriedActors(0.0f);
            break;
        }
        case kHarpoonStruck:
            requestState(harpoonSide == 1 ? kStateStruckFront : kStateStruckBehind);
            say(kSpeechHurt);
            break;
        case kHarpoonReleased:
            // A mutate that is dying or pinned by a feeder keeps its motion; any other staggers
            // when let go.
            if (deathState() == 0 && currentState() != kStateMountedProne) {
                requestState(kStateHitFront);
            }
            setOrientationKeepMotion(CVector{0.0f, angles.y, 0.0f});
            break;
        case kHarpoonLatch:
            harpoonTear(feed, exchange);
            break;
        default:
            break;
    }
    writeHarpoonExchange(feed, exchange);
}
