// The queen: revealing her body, wounds, regrowing limbs, footsteps and rumble.
#include "core/creatures/queen.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/creature.h"
#include "core/creatures/maraisreq.h"
#include "core/effects/bodyPart.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

// Drives a large walking creature that starts hidden and grows lost limbs back. process runs the
// frame: timers and motion first, then a branch on the motion state that picks AI, strike or
// reaction, then movement, and after it the regrowth. takeDamage cuts pieces off and sets
// regrowTimer for them; regrowLimb counts that down while scaling the bones up, and
// computeWoundLevel turns running timers or a lost head into a wound level that process and
// takeDamage act on. The constant tables are gathered in kClass, which the constructor hands to
// CCreatureFrame.
SActorType CQueen::actorType;
int32_t CQueen::loadedVersion = CQueen::kVersion;

namespace {

const SActorTypeRegistrar registerQueen(CQueen::actorType, "CQueen", newActorOfClass<CQueen>, &CQueen::loadedVersion,
                                        CQueen::kVersion, &CEnemy::actorType, sizeof(CQueen));

using Q = CQueen;

// A position in this list is a class bone, the number boneOf gives and classBone turns into the
// model's own bone. Calls into motion need the model's number, so they must go through classBone.
constexpr const char* kBones[] = {"Bip_waist", "Bip_torso_back", "Bip_neck_1", "Bip_neck_2", "Bip_neck_3", "Bip_neck_4", "Bip_neck_5", "Bip_neck_6", "Bip_head", "Bip_head_plate", "Bip_head_plate_end", "Bip_rtent_1", "Bip_rtent_2", "Bip_rtent_3", "Bip_rtent_4", "Bip_rtent_5", "Bip_rtent_6", "Bip_rtent_7", "Bip_rtent_end", "Bip_trtooth_1", "Bip_trtooth_2", "Bip_trtooth_3", "Bip_trtooth_end", "Bip_mrtooth_1", "Bip_brtooth_1", "Bip_brtooth_2", "Bip_brtooth_end", "Bip_mrtooth_2", "Bip_mrtooth_3", "Bip_mrtooth_end", "Bip_ltent_1", "Bip_ltent_2", "Bip_ltent_3", "Bip_ltent_4", "Bip_ltent_5", "Bip_ltent_6", "Bip_ltent_7", "Bip_ltent_end", "Bip_tltooth_1", "Bip_tltooth_2", "Bip_tltooth_3", "Bip_tltooth_end", "Bip_mltooth_1", "Bip_bltooth_1", "Bip_bltooth_2", "Bip_bltooth_end", "Bip_mltooth_2", "Bip_mltooth_3", "Bip_mltooth_end", "Bip_belly_main", "Bip_belly_mid", "Bip_belly_front", "Bip_belly_front_hole", "Bip_belly_front_end", "Bip_flleg_1", "Bip_flleg_2", "Bip_flleg_end", "Bip_frleg_1", "Bip_frleg_2", "Bip_frleg_end", "Bip_belly_back", "Bip_belly_back_end", "Bip_torso_front", "Bip_lclaw_1", "Bip_lclaw_2", "Bip_lclaw_3", "Bip_lclaw_end", "Bip_rclaw_1", "Bip_rclaw_2", "Bip_rclaw_3", "Bip_rclaw_end", "Bip_mflleg_1", "Bip_mflleg_2", "Bip_mflleg_3", "Bip_mflleg_end", "Bip_mfrleg_1", "Bip_mfrleg_2", "Bip_mfrleg_3", "Bip_mfrleg_end", "Bip_brleg_1", "Bip_brleg_2", "Bip_brleg_end", "Bip_blleg_1", "Bip_blleg_2", "Bip_blleg_end", "Bip_mblleg_1", "Bip_mblleg_2", "Bip_mblleg_end", "Bip_mbrleg_1", "Bip_mbrleg_2", "Bip_mbrleg_end"};
// Positions here are class parts, turned into model parts through partIndex, which is negative for
// a part the model lacks.
constexpr const char* kParts[] = {
    "torso",    "mfrleg3",  "mfrleg2", "mfrleg1",   "mflleg3",    "mflleg2",   "mflleg1", "mbrleg2", "mbrleg1", "mblleg2",
    "mblleg1",  "brleg2",   "brleg1",  "blleg2",    "blleg1",     "rclaw3",    "rclaw2",  "rclaw1",  "lclaw3",  "lclaw2",
    "lclaw1",   "flleg2",   "flleg1",  "frleg2",    "frleg1",     "sackback",  "sackfront", "sackmfront", "sackmback",
    "rtent",    "ltent",    "brtooth", "bltooth",   "head",       "neck3",     "neck2",   "neck1"};
static_assert(std::size(kBones) == 91);
static_assert(std::size(kBones) <= kMaxCreatureBones);
static_assert(std::size(kParts) == Q::kPartCount);

// The index of a class bone by name; -1 names no bone and fails the build where it is used.
constexpr int32_t boneOf(const std::string_view name) {
    for (size_t i = 0; i < std::size(kBones); ++i) {
        if (name == kBones[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

constexpr STargetPointRow kTargetPoints[] = {
    {Q::kPartMfrLeg3, boneOf("Bip_mfrleg_3")},      {Q::kPartFrLeg2, boneOf("Bip_mfrleg_2")},
    {Q::kPartMflLeg3, boneOf("Bip_mflleg_3")},      {Q::kPartFlLeg2, boneOf("Bip_mflleg_2")},
    {Q::kPartBrLeg2, boneOf("Bip_brleg_2")},        {Q::kPartBlLeg2, boneOf("Bip_blleg_2")},
    {Q::kPartMbrLeg2, boneOf("Bip_mbrleg_2")},      {Q::kPartMblLeg2, boneOf("Bip_mblleg_2")},
    {Q::kPartSackMBack, boneOf("Bip_belly_back")},  {Q::kPartSackMFront, boneOf("Bip_belly_front")},
    {Q::kPartSackFront, boneOf("Bip_belly_front_hole")}, {Q::kPartLTent, boneOf("Bip_ltent_3")},
    {Q::kPartRTent, boneOf("Bip_rtent_3")},         {Q::kPartTorso, boneOf("Bip_neck_1")},
    {Q::kPartNeck1, boneOf("Bip_neck_2")},          {Q::kPartNeck2, boneOf("Bip_neck_3")},
    {Q::kPartNeck3, boneOf("Bip_neck_4")},          {Q::kPartHead, boneOf("Bip_head")},
};
static_assert(std::all_of(std::begin(kTargetPoints), std::end(kTargetPoints),
                          [](const STargetPointRow& row) { return row.bone >= 0; }));

constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", -60, -60}, {"CBeliar", 0, 0},      {"CButcheress", 0, 0}, {"CDaemite", 0, 0},
    {"CDaemWar", 0, 0},         {"CGemini", 0, 0},      {"CHedrox", 0, 0},     {"CHeinrich", 0, 0},
    {"CMainCharacter", -90, -90}, {"CMaraisreq", 100, 100}, {"CMech", 0, 0},   {"CMentor", 0, 0},
    {"CMutate", 0, 0},          {"CQueen", 100, 100},   {"CSoldier", 0, 0},    {"CStalker", 0, 0},
    {"CVampire", 0, 0},
};

// The torso and the four sack parts have no parent, and takeDamage cuts nothing without one. The
// links also steer regrowth: regrowLimb waits while the parent is hidden, so a tentacle does not
// grow back on a missing head.
constexpr SPartParentRow kPartParents[] = {
    {Q::kPartTorso, -1},
    {Q::kPartMfrLeg3, Q::kPartMfrLeg2}, {Q::kPartMfrLeg2, Q::kPartMfrLeg1}, {Q::kPartMfrLeg1, Q::kPartTorso},
    {Q::kPartMflLeg3, Q::kPartMflLeg2}, {Q::kPartMflLeg2, Q::kPartMflLeg1}, {Q::kPartMflLeg1, Q::kPartTorso},
    {Q::kPartMbrLeg2, Q::kPartMbrLeg1}, {Q::kPartMbrLeg1, Q::kPartTorso},
    {Q::kPartMblLeg2, Q::kPartMblLeg1}, {Q::kPartMblLeg1, Q::kPartTorso},
    {Q::kPartBrLeg2, Q::kPartBrLeg1},   {Q::kPartBrLeg1, Q::kPartTorso},
    {Q::kPartBlLeg2, Q::kPartBlLeg1},   {Q::kPartBlLeg1, Q::kPartTorso},
    {Q::kPartRClaw3, Q::kPartRClaw2},   {Q::kPartRClaw2, Q::kPartRClaw1},   {Q::kPartRClaw1, Q::kPartTorso},
    {Q::kPartLClaw3, Q::kPartLClaw2},   {Q::kPartLClaw2, Q::kPartLClaw1},   {Q::kPartLClaw1, Q::kPartTorso},
    {Q::kPartFlLeg2, Q::kPartFlLeg1},   {Q::kPartFlLeg1, Q::kPartSackFront},
    {Q::kPartFrLeg2, Q::kPartFrLeg1},   {Q::kPartFrLeg1, Q::kPartSackFront},
    {Q::kPartSackBack, -1},             {Q::kPartSackFront, -1},            {Q::kPartSackMFront, -1},
    {Q::kPartSackMBack, -1},
    {Q::kPartRTent, Q::kPartHead},      {Q::kPartLTent, Q::kPartHead},      {Q::kPartBrTooth, Q::kPartHead},
    {Q::kPartBlTooth, Q::kPartHead},    {Q::kPartHead, Q::kPartNeck3},      {Q::kPartNeck3, Q::kPartNeck2},
    {Q::kPartNeck2, Q::kPartNeck1},     {Q::kPartNeck1, Q::kPartTorso},
};

// postMode is cast to a pointer to a member of CEnemy to fit the row type. Such a pointer may only
// be used on an object that really holds the member, as a queen does.
const SLegacyKey kLegacyKeys[] = {
    {"speed", kLegacyFloat, 1, 3, &CEnemy::speed},
    {"modelName", kLegacyModel, 1, Q::kVersion},
    {"motion state", kLegacyMotionState, 1, Q::kVersion},
    {"postMode", kLegacyInt, 1, 3, nullptr, static_cast<int32_t CEnemy::*>(&CQueen::postMode)},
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
};

constexpr float kQueenTurnRate = kPi;
constexpr float kQueenHitPoints = 2500.0f;
constexpr float kQueenMostDamage = 50.0f;
constexpr int32_t kQueenPathCellMask = 64;

// Leg groups tip first.
constexpr int32_t kGroups[4][3] = {{Q::kPartMfrLeg3, Q::kPartMfrLeg2, Q::kPartMfrLeg1},
                                   {Q::kPartMflLeg3, Q::kPartMflLeg2, Q::kPartMflLeg1},
                                   {Q::kPartMbrLeg2, Q::kPartMbrLeg1, -1},
                                   {Q::kPartMblLeg2, Q::kPartMblLeg1, -1}};

// Relies on the claw parts being numbered without a gap from kPartRClaw3 to kPartLClaw1.
bool isClaw(const int32_t part) {
    return part >= Q::kPartRClaw3 && part <= Q::kPartLClaw1;
}

bool isHeadOrNeck(const int32_t part) {
    return part == Q::kPartHead || part == Q::kPartNeck1 || part == Q::kPartNeck2 || part == Q::kPartNeck3;
}

}  // namespace

const int32_t CQueen::kBoneHead = boneOf("Bip_head");
const int32_t CQueen::kBoneRClawEnd = boneOf("Bip_rclaw_end");
const int32_t CQueen::kBoneLClawEnd = boneOf("Bip_lclaw_end");
const int32_t CQueen::kBoneBellyFrontEnd = boneOf("Bip_belly_front_end");

// The values go in by position, so their order must match SCreatureClass. The counts come from
// std::size, so a new table row needs no change here.
const SCreatureClass CQueen::kClass = {
    &CQueen::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    boneOf("Bip_head"),
    kPartHead,
    kQueenPathCellMask,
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
    kQueenTurnRate,
    "stand",
    false,
};

CQueen::CQueen() : CCreatureFrame(kClass) {
    motion.setModelName("Queen.dfm");
    // These are the measures of the hidden queen; reveal raises the radius from 5 to 15 and the
    // height from 15 to 50.
    radius = 5.0f;
    footHalfWidth = 12.0f;
    height = 15.0f;
    victimHeight = 40.0f;
    smellDist = 10.0f;
    goal = kGoalRelaxed;
    woundLevel() = 0;
    headLookOff = 0;
}

// ---------------------------------------------------------------------------------------------
// Set-up, reveal and queries

void CQueen::setupClass() {
    // The frame shows every part; a hidden queen keeps her body hidden.
    if (!revealed) {
        showBody(false);
    }
    if (ourPost != nullptr) {
        stateWordD = 1;
    }
    guardDistance = 500.0f;
    perception = 1.0f;
    aggression = 1.0f;
    maxHitPoints = kQueenHitPoints;
    hitPoints = kQueenHitPoints;
}

void CQueen::showBody(const bool show) {
    for (int32_t part = 0; part < kBodyPartCount; ++part) {
        if (partIndex[part] >= 0) {
            motion.setPartStatus(partIndex[part], show ? 1 : 0);
        }
    }
}

// Sets the larger measures, shows the body, asks for the reveal motion and records a persistent
// event. process repeats the flag and the showing while the reveal motion plays, so reaching that
// state by another path shows the same body, though without the new measures or the event.
void CQueen::reveal() {
    radius = 15.0f;
    height = 50.0f;
    revealed = true;
    showBody(true);
    desiredState = kStateReveal;
    if (motion.getMotionList() != nullptr) {
        motion.setDesiredState(kStateReveal);
    }
    if (gEventList != nullptr) {
        gEventList->setPersistentEvent("RevealQueen", true);
    }
}

void CQueen::addCollisionShape(CCollisionInfo& query) {
    // The shape is added with the queen 8 units higher. position is her real place, so it must be
    // put back before anything else reads it.
    position.y += 8.0f;
    CCharacter::addCollisionShape(query);
    position.y -= 8.0f;
}

void CQueen::updateTimers(const float dt) {
    birthTimer = std::max(birthTimer - dt, 0.0f);
    spareTimer = std::max(spareTimer - dt, 0.0f);
    CCreatureFrame::updateTimers(dt);
}

void CQueen::say(const int32_t category) {
    // A queen without her head does not speak, which also silences the death cry of one killed by
    // losing it.
    if (hasPart(kPartHead)) {
        playSpeech(category, "queen", "CQueen", 0);
    }
}

// Maps a class part to its regrowth timer: the four leg groups by their row in kGroups, then the
// two tentacles. Everything else, claws and head included, gives -1. Shorter groups are padded
// with -1, so the test p >= 0 keeps an unknown part from matching the padding.
int32_t CQueen::limbOfPart(const int32_t part) {
    for (int32_t group = 0; group < 4; ++group) {
        for (const int32_t p : kGroups[group]) {
            if (p >= 0 && p == part) {
                return group;
            }
        }
    }
    if (part == kPartLTent) {
        return kLimbLTent;
    }
    if (part == kPartRTent) {
        return kLimbRTent;
    }
    return -1;
}

// Level 3 means a leg of a revealed queen is regrowing, 4 that the head or a neck piece is gone, 0
// neither. Legs are checked first, so 3 hides 4 until their timers have run out; growing tentacles
// do not count.
int32_t CQueen::computeWoundLevel() const {
    if (revealed) {
        for (int32_t group = kLimbA; group <= kLimbD; ++group) {
            if (regrowTimer[group] > 0.0f) {
                return 3;
            }
        }
    }
    if (!hasPart(kPartHead) || !hasPart(kPartNeck1) || !hasPart(kPartNeck2) || !hasPart(kPartNeck3)) {
        return 4;
    }
    return 0;
}

// The bearing in degrees from -180 to 180, with 0 straight ahead along local z: a point at local x
// = 1, z = 1 gives 45.
float CQueen::yawOf(const CVector& point) const {
    CVector local;
    worldToLocal(local, point);
    return std::atan2(local.x, local.z) * (180.0f / kPi);
}

// ---------------------------------------------------------------------------------------------
// The frame

void CQueen::process(const float dt) {
    // Nothing to drive before set-up has bound the model.
    if (!motion.hasModel()) {
        return;
    }
    const int32_t current = currentState();
    if (groundHeight == kStaleGroundHeight) {
        groundHeight = testWorldCollision();
    }
    // Once she is dead, has poolMe set and is down on the ground, the frame has nothing left to
    // do.
    if (deathState() == 2 && poolMe != 0 && position.y <= groundHeight) {
        return;
    }
    if (CCharacter::updateTimers(dt) == 0) {
        return;
    }
    say(kSpeechAmbient);
    turnRate = dt * kPi;
    // This is the level from an earlier frame, as the new one is computed below. A lost head or
    // neck kills here whatever hit points are left, and the deathState test keeps the dying motion
    // and cry from starting again.
    if (woundLevel() == 4) {
        hitPoints = 0.0f;
        if (deathState() == 0) {
            desiredState = kStateDying;
            motion.setDesiredState(kStateDying);
            say(kSpeechDie);
            gSound.stop(limbSound);
        }
    }
    woundLevel() = computeWoundLevel();
    // speed scales only the motion; the timers below run on the plain dt.
    advanceMotion(dt * speed);
    updateTimers(dt);
    CCharacter* const victim = victimInfo.victim;
    // Cleared before the branches so that aiStep and strike do not start from a dead or removed
    // victim.
    if (victim != nullptr && (!isLiveActor(victim) || victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }

    // A followed script walk comes before the rest. The branches use the state read before
    // advanceMotion, so one reached during this call is handled in the next.
    if (updateFollow(dt) != 0) {
        followScriptWalk(kStateWalk, kStateWalk, kStateStand);
    } else if (current <= kStateRegrow || current == kStateHiddenRest || current == kStateHiddenIdle) {
        if (!revealed) {
            showBody(false);
        }
        aiStep(dt);
    } else if (current >= kStateWalk && current <= kStateSideRight) {
        aiStep(dt);
    } else if (current == kStateReveal) {
        rumble(position, 300.0f, 900.0f);
        revealed = true;
        showBody(true);
    } else if (current == kStateHide) {
        showBody(false);
    } else if ((current >= kStateRightClaw && current <= kStateBothClawsClose) ||
               (current >= kStateRegrowHeadFirst && current <= kStateHiddenNearLast)) {
        strike(current);
    } else if (current >= kStateHitFirst && current <= kStateHitLast) {
        // While a hit motion plays she does not turn, and a request made before it is dropped.
        clearPendingRequest();
        yawDelta = 0.0f;
        headLookOff = 1;
    } else if (current == kStateDying) {
        yawDelta = 0.0f;
        headLookOff = 1;
        gSound.stop(limbSound);
        leaveBloodPool(kCreatureBloodType, true);
    }

    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    applyGravity(dt);
    // Three movements are summed: velocity over the frame, the gathered moveDelta and the step
    // built into the motion. The last two are zeroed at the end of the frame, or they would be
    // applied again.
    CVector move = velocity * dt + moveDelta + motion.motionDelta;
    moveWithCollision(&move);
    applyPendingTurn();
    motion.updatePose();

    bool growing = false;
    if (revealed && deathState() == 0) {
        // The |= matters: unlike || it calls regrowLimb for each limb, so the timers run down
        // together. Parts go in root first, the reverse of kGroups. Legs wait until she is
        // revealed and alive; the tentacles below need neither.
        growing |= regrowLimb(regrowTimer[kLimbA], kPartMfrLeg1, boneOf("Bip_frleg_1"), kPartMfrLeg2,
                              boneOf("Bip_mfrleg_2"), kPartMfrLeg3, boneOf("Bip_mfrleg_3"), dt);
        growing |= regrowLimb(regrowTimer[kLimbB], kPartMflLeg1, boneOf("Bip_flleg_1"), kPartMflLeg2,
                              boneOf("Bip_mflleg_2"), kPartMflLeg3, boneOf("Bip_mflleg_3"), dt);
        growing |= regrowLimb(regrowTimer[kLimbC], kPartMbrLeg1, boneOf("Bip_mbrleg_1"), kPartMbrLeg2,
                              boneOf("Bip_mbrleg_2"), -1, -1, dt);
        growing |= regrowLimb(regrowTimer[kLimbD], kPartMblLeg1, boneOf("Bip_mblleg_1"), kPartMblLeg2,
                              boneOf("Bip_mblleg_2"), -1, -1, dt);
    }
    growing |= regrowLimb(regrowTimer[kLimbLTent], kPartLTent, boneOf("Bip_ltent_3"), -1, -1, -1, -1, dt);
    growing |= regrowLimb(regrowTimer[kLimbRTent], kPartRTent, boneOf("Bip_rtent_3"), -1, -1, -1, -1, dt);
    if (growing && !gSound.isPlaying(limbSound)) {
        limbSound = playSound("queen-limb.wav @ 3 ");
    }

    applyPoseLayers(dt);
    motion.motionDelta.zero();
    moveDelta.zero();
}

// Runs one limb's regrowth and tells whether it is still growing. The pieces, root first, grow one
// after another: g rises by one for each piece, and piece i has the scale g - i held between 0 and
// 1. With no time left the parts are simply shown, which is also what happens to a limb whose
// timer was never started. A hidden parent pauses the timer, as the return comes before the
// subtraction.
bool CQueen::regrowLimb(float& timer, const int32_t partA, const int32_t boneA, const int32_t partB,
                        const int32_t boneB, const int32_t partC, const int32_t boneC, const float dt) {
    if (partA < 0 || partA >= kPartCount || partIndex[partA] < 0) {
        return false;
    }
    const int32_t modelParent = partParent[partIndex[partA]];
    if (modelParent >= 0 && motion.getPartStatus(modelParent) == 0) {
        gSound.stop(limbSound);
        return false;
    }
    const int32_t parts[3] = {partA, partB, partC};
    const int32_t bones[3] = {boneA, boneB, boneC};
    timer -= dt;
    // Written as a negation so that a NaN timer also ends the growth.
    if (!(timer > 0.0f)) {
        timer = 0.0f;
        for (const int32_t part : parts) {
            if (part >= 0 && part < kPartCount && partIndex[part] >= 0) {
                motion.setPartStatus(partIndex[part], 1);
            }
        }
        gSound.stop(limbSound);
        return false;
    }
    // Each piece takes 5 seconds, so a full regrowth runs from 15, 10 or 5 by the number of
    // pieces. With three pieces and 7.5 left, g = 0.5 * 3 = 1.5: the root has full size, the
    // second piece half, and the tip stays hidden.
    float g = 1.0f - timer * 0.2f;
    if (partC >= 0) {
        g = (1.0f - timer / 15.0f) * 3.0f;
    } else if (partB >= 0) {
        g = (1.0f - timer * 0.1f) * 2.0f;
    }
    for (int32_t i = 0; i < 3; ++i) {
        const float s = std::clamp(g - static_cast<float>(i), 0.0f, 1.0f);
        if (parts[i] >= 0 && parts[i] < kPartCount && partIndex[parts[i]] >= 0) {
            motion.setPartStatus(partIndex[parts[i]], s > 0.0f ? 1 : 0);
        }
        if (bones[i] >= 0 && bones[i] < kClass.boneCount && classBone[bones[i]] >= 0) {
            motion.setBoneScale(classBone[bones[i]], CVector{s, s, s});
        }
    }
    hitPoints = std::min(hitPoints + 0.01f, maxHitPoints);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Damage

void CQueen::takeDamage(SDamageInfo& damage) {
    // A blow already counted, known by its serial, deals nothing more.
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    if (damage.source != nullptr && (actorIsA(damage.source, "CMaraisreq") || actorIsA(damage.source, "CSoldier") ||
                                     actorIsA(damage.source, "CMutate"))) {
        return;
    }
    lastDamageSerialSeen = damage.serial;
    gSound.stop(voiceHandle);
    // NaN and negative blows are none.
    float amount = damage.amount > 0.0f ? damage.amount : 0.0f;
    const int32_t part = classPartOf(damage.hitPart);
    const int32_t state = currentState();
    // Cutting is only possible when she is out and not in the middle of the reveal. Head and neck
    // are exempt until her hit points are down to a quarter, 625 of 2500; until then a hit there
    // only costs points.
    const bool armour = revealed && state != kStateReveal &&
                        !(hitPoints > maxHitPoints * 0.25f && isHeadOrNeck(part));
    if (armour) {
        const bool hasParent = part >= 0 && partParent[partIndex[part]] >= 0;
        // Legs, tentacles and teeth take a quarter of the amount. Claws, head and neck take it in
        // full, as do the torso and sacks, which have no parent.
        if (hasParent && !isClaw(part) && !isHeadOrNeck(part)) {
            if (damage.damageType == kDamageBlade) {
                damage.severChance = std::max(damage.severChance, 0.25f);
            }
            amount *= 0.25f;
        }
        const int32_t group = limbOfPart(part);
        // A leg that is missing or growing is not cut again. This follows the blade's minimum
        // chance of 0.25 above and overrides it, though gratuitousDismemberment below still wins.
        if (group >= kLimbA && group <= kLimbD &&
            (!hasPart(part) || regrowTimer[group] > 0.0f || state == kStateRegrow || state == kStateRegrowHit)) {
            damage.severChance = 0.0f;
        }
        bool cut = false;
        if (hasParent && !isClaw(part) && (hasPart(part) || gGame->gratuitousDismemberment != 0)) {
            float chance = damage.severChance;
            if (invulnerableFlag != 0) {
                chance = 0.0f;
            }
            if (gGame->gratuitousDismemberment != 0) {
                chance = 1.0f;
            }
            // Order decides here: gratuitousDismemberment beats invulnerability, and blood turned
            // off beats both.
            if (gGame->bloodFlag == 0) {
                chance = 0.0f;
            }
            if (randomChance(chance)) {
                cut = true;
                // With gratuitousDismemberment a part already gone gets this far; it counts as
                // severed but throws no second piece.
                if (hasPart(part)) {
                    CBodyPart* const piece = spawnBodyPart(position, angles, &damage.direction, this, bloodType);
                    severPartTree(piece, partIndex[part]);
                    playHitSound("limb?.wav");
                    if (piece != nullptr) {
                        CBodyPart::launch(piece);
                    }
                }
                damage.severed = 1;
                if (deathState() == 0) {
                    // Groups are stored tip first, so the last match is the innermost missing
                    // piece and sets the time. On a three-piece leg a lost tip gives 5 seconds,
                    // where regrowLimb starts at g = 2 with two pieces whole; a lost root gives 15
                    // and starts at g = 0. The third time of the two-piece row is never used, as
                    // its part is -1.
                    static constexpr float kTimes[2][3] = {{5.0f, 10.0f, 15.0f}, {5.0f, 10.0f, 0.0f}};
                    for (int32_t g = kLimbA; g <= kLimbD; ++g) {
                        for (int32_t i = 0; i < 3; ++i) {
                            const int32_t p = kGroups[g][i];
                            if (p >= 0 && !hasPart(p)) {
                                regrowTimer[g] = kTimes[g < kLimbC ? 0 : 1][i];
                            }
                        }
                    }
                    if (!hasPart(kPartLTent)) {
                        regrowTimer[kLimbLTent] = 5.0f;
                    }
                    if (!hasPart(kPartRTent)) {
                        regrowTimer[kLimbRTent] = 5.0f;
                    }
                }
            }
            if (!hasPart(kPartHead)) {
                // The 9999 goes into the record, for the source and the base class. The
                // subtraction below uses the amount copied earlier, and the death comes from the
                // wound level in process.
                damage.amount = 9999.0f;
            }
            damage.bloodFactor *= 7.0f;
        }
        if (!cut && (damage.damageType == kDamageBlade || damage.damageType == kDamageKick)) {
            damage.cutFlag = 1;
        }
    }
    // The cap comes before the bullet factor. A bullet of 400 on the torso costs 50 * 0.25 = 12.5
    // points, and one of 100 on a leg of the revealed queen 100 * 0.25 * 0.25 = 6.25; no blow
    // takes more than 50.
    amount = std::min(amount, kQueenMostDamage);
    if (damage.damageType == kDamageBullet) {
        amount *= 0.25f;
    }
    hitPoints -= amount;
    damage.dealtAmount = damage.amount;
    damage.notifySource(this);
    if (hitPoints > 0.0f) {
        // While a leg regrows there is one reaction. Otherwise the side of the attacker is added
        // to the first hit state, so those states must follow each other in the order of
        // sideOfYaw. Without a source the hit point itself gives the side.
        int32_t reaction = kStateRegrowHit;
        if (woundLevel() != 3) {
            CVector local = damage.hitPoint;
            if (damage.source != nullptr) {
                worldToLocal(local, damage.source->position);
            }
            const int32_t side = sideOfYaw(std::atan2(local.x, local.z));
            reaction = (revealed ? kStateHitFirst : kStateHiddenHitFirst) + side;
        }
        desiredState = reaction;
        motion.setDesiredState(reaction);
        say(kSpeechHurt);
    } else {
        hitPoints = 0.0f;
        if (deathState() == 0) {
            desiredState = kStateDying;
            motion.setDesiredState(kStateDying);
            say(kSpeechDie);
            gSound.stop(limbSound);
        }
    }
    CEnemy::takeDamage(damage);
}

// ---------------------------------------------------------------------------------------------
// Motion events

void CQueen::rumble(const CVector& at, const float range, const float size) {
    shakeDrawnViews(at, range, size);
}

void CQueen::footstep(const int32_t bone, const float volume) {
    const CVector foot = getBoneWorldPos(bone);
    // Steps far from the listener end here, before the splash test and the sound.
    if (!gSound.isNearListener(foot.x, foot.y, foot.z, 500.0f)) {
        return;
    }
    char sound[64];
    if (footSplash(foot, bone) > 0.0f) {
        std::snprintf(sound, sizeof sound, "%s", "queen-foot-water?.wav @ 1.5");
    } else {
        std::snprintf(sound, sizeof sound, "queen-foot-mud?.wav @ %f", volume);
    }
    gSound.playAt(this, sound, foot);
}

// Takes class bones and turns them into model bones. The ground shakes in any case; the footsteps
// need her on the ground unless onlyOnGround is false, as for the claws.
void CQueen::stepAt(const int32_t boneA, const int32_t boneB, const bool onlyOnGround) {
    for (const int32_t bone : {classBone[boneA], classBone[boneB]}) {
        rumble(getBoneWorldPos(bone), 50.0f, 600.0f);
    }
    if (!onlyOnGround || onGround != 0) {
        footstep(classBone[boneA], 1.0f);
        footstep(classBone[boneB], 1.0f);
    }
}

bool CQueen::handleMotionEvent(const int32_t event) {
    // One row of two feet for each event from kEventStepFirst to kEventStepLast. The event number
    // minus the first is the row, so the table must cover the whole range.
    static constexpr int32_t kSteps[][2] = {
        {boneOf("Bip_mflleg_end"), boneOf("Bip_mbrleg_end")}, {boneOf("Bip_mfrleg_end"), boneOf("Bip_mblleg_end")},
        {boneOf("Bip_mfrleg_end"), boneOf("Bip_mflleg_end")}, {boneOf("Bip_mbrleg_end"), boneOf("Bip_mblleg_end")},
        {boneOf("Bip_mflleg_end"), boneOf("Bip_mblleg_end")}, {boneOf("Bip_mfrleg_end"), boneOf("Bip_mbrleg_end")},
        {boneOf("Bip_mfrleg_end"), boneOf("Bip_mbrleg_end")}, {boneOf("Bip_mflleg_end"), boneOf("Bip_mblleg_end")}};
    switch (event) {
        case kEventBirth: {
            const int32_t bone = classBone[kBoneBellyFrontEnd];
            // These values serve when the bone is missing. The point goes through the bone and
            // then localToWorld, while the direction is only rotated, so her position does not
            // creep into it.
            CVector inModel = {0.0f, -3.0f, -5.0f};
            CVector ahead = {0.0f, 0.0f, 1.0f};
            if (bone >= 0) {
                const SXform& matrix = *motion.getBoneMatrix(bone);
                transformPoint(inModel, CVector{0.0f, -3.0f, -5.0f}, matrix);
                rotateVector(matrix, ahead, CVector{0.0f, 0.0f, 1.0f});
            }
            CVector at;
            localToWorld(at, inModel);
            CVector worldAhead;
            rotation.transform(worldAhead, ahead);
            CVector birthAngles;
            directionToAngles(birthAngles, worldAhead);
            CMaraisreq::birth(at, birthAngles, 0);
            gSound.stop(hurtSound);
            hurtSound = playSound("queen-birth?.wav @ 3");
            return true;
        }
        case kEventRumbleA:
        case kEventRumbleB:
            rumble(position, 300.0f, 900.0f);
            return true;
        case kEventRumbleSmall:
            rumble(position, 100.0f, 300.0f);
            return true;
        case kEventClaws:
            stepAt(boneOf("Bip_rclaw_end"), boneOf("Bip_lclaw_end"), false);
            return true;
        default:
            if (event >= kEventStepFirst && event <= kEventStepLast) {
                stepAt(kSteps[event - kEventStepFirst][0], kSteps[event - kEventStepFirst][1], true);
                return true;
            }
            return false;
    }
}
