// The daemite warrior: its speech, thinking, wounds, severing and bursting apart.
#include "core/creatures/daemiteWarrior.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/creatureNames.h"
#include "core/effects/bodyPart.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

SActorType CDaemWar::actorType;
int32_t CDaemWar::loadedVersion = CDaemWar::kVersion;

namespace {

// Built during static initialisation, which makes the class known by name. The type parent given
// is CEnemy's, although the C++ base is CCreatureFrame.
const SActorTypeRegistrar registerDaemWar(CDaemWar::actorType, "CDaemWar", newActorOfClass<CDaemWar>,
                                          &CDaemWar::loadedVersion, CDaemWar::kVersion, &CEnemy::actorType,
                                          sizeof(CDaemWar));

using W = CDaemWar;

// A bone's place in this table is its class bone number, the index used into classBone. Code here
// finds bones by name through boneOf, so it follows a reordering.
constexpr const char* kBones[] = {
    "Bip01 Pelvis",       "Bip01 Spine",        "Bip01 Spine1",       "Bip01 Spine2",      "Bip01 Neck",
    "Bip01 Head",         "Bip01 Jaw",          "Bip01 L Clavicle",   "Bip01 L UpperArm",  "Bip01 L Forearm",
    "Bip01 L Hand",       "Bip01 L Finger0",    "Bip01 L Finger01",   "Bip01 L Finger1",   "Bip01 L Finger11",
    "Bip01 L Finger12",   "Bip01 L Finger2",    "Bip01 L Finger21",   "Bip01 L Finger22",  "Bip01 R Clavicle",
    "Bip01 R UpperArm",   "Bip01 R Forearm",    "Bip01 R Hand",       "Bip01 R Finger0",   "Bip01 R Finger01",
    "Bip01 R Finger1",    "Bip01 R Finger11",   "Bip01 R Finger12",   "Bip01 R Finger2",   "Bip01 R Finger21",
    "Bip01 R Finger22",   "Bip01 limbneckL1",   "Bip01 limbneckL2",   "Bip01 limbneckR1",  "Bip01 limbneckR2",
    "Bip01 Spine2R",      "Bip01 NeckR",        "Bip01 HeadR",        "Bip01 JawR",        "Bip01 limbshouldR1",
    "Bip01 limbshouldR2", "Bip01 Spine2L",      "Bip01 NeckL",        "Bip01 HeadL",       "Bip01 JawL",
    "Bip01 limbshouldL1", "Bip01 limbshouldL2", "Bip01 L Thigh",      "Bip01 L Calf",      "Bip01 R Thigh",
    "Bip01 R Calf",       "Bip01 Tail",         "Bip01 Tail1",        "Bip01 Tail2",       "Bip01 Tail3",
    "Bip01 Tail4",        "Bip01 Tail5",        "Bip01 TailL1",       "Bip01 TailL2",      "Bip01 TailL3",
    "Bip01 TailL4",       "Bip01 TailL5",       "Bip01 TailL6",       "Bip01 TailR1",      "Bip01 TailR2",
    "Bip01 TailR3",       "Bip01 TailR4",       "Bip01 TailR5",       "Bip01 TailR6"};
static_assert(std::size(kBones) == 69);

// The order must match the kPart constants, as the tables below use those as indexes. The
// assertion checks only the count, so two swapped names would still build.
constexpr const char* kParts[] = {
    "rindex2",      "rindex1",      "rpinky2", "rpinky1", "rthumb2", "rthumb1", "rhand",   "r4arm",
    "rarm",         "lindex2",      "lindex1", "lpinky2", "lpinky1", "lthumb2", "lthumb1", "lhand",
    "l4arm",        "l4arm01",      "rhead1",  "rhead2",  "rhead3",  "rshouldlimb1", "rshouldlimb2", "rlimb1",
    "rlimb2",       "llimb1",       "llimb2",  "lshouldlimb1", "lshouldlimb2", "head1", "lhead1", "lhead2",
    "head2",        "head3",        "torso4",  "torso3",  "torso2",  "rshin",   "rleg",    "lshin",
    "lleg",         "tail1",        "tail2",   "tail3",   "tail4",   "tail5",   "tail6",   "tail7",
    "tail8",        "taill1",       "taill2",  "taill3",  "taill4",  "taill5",  "taill6",  "taill7",
    "taill8",       "tailr8",       "tailr7",  "tailr6",  "tailr5",  "tailr4",  "tailr3",  "tailr2",
    "tailr1",       "torso1",       "waist"};
static_assert(std::size(kParts) == W::kPartCount);

// The index of a class bone by name; -1 names no bone and fails the build where it is used.
constexpr int32_t boneOf(const std::string_view name) {
    // Runs at compile time: "Bip01 Head" is the sixth entry and gives 5.
    for (size_t i = 0; i < std::size(kBones); ++i) {
        if (name == kBones[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

constexpr int32_t kWarriorBoneHead = boneOf("Bip01 Head");

// Pairs each aimable part with the bone that gives its point.
constexpr STargetPointRow kTargetPoints[] = {
    {W::kPartRHand, boneOf("Bip01 R Hand")},           {W::kPartLHand, boneOf("Bip01 L Hand")},
    {W::kPartR4Arm, boneOf("Bip01 R Forearm")},        {W::kPartL4Arm, boneOf("Bip01 L Forearm")},
    {W::kPartRArm, boneOf("Bip01 R UpperArm")},        {W::kPartL4Arm01, boneOf("Bip01 L UpperArm")},
    {W::kPartRShouldLimb2, boneOf("Bip01 limbshouldR2")}, {W::kPartLShouldLimb2, boneOf("Bip01 limbshouldL2")},
    {W::kPartRShouldLimb1, boneOf("Bip01 limbshouldR1")}, {W::kPartLShouldLimb1, boneOf("Bip01 limbshouldL1")},
    {W::kPartWaist, boneOf("Bip01 Spine")},            {W::kPartTorso4, boneOf("Bip01 Spine2R")},
    {W::kPartTorso3, boneOf("Bip01 Spine2")},          {W::kPartTorso2, boneOf("Bip01 Spine2L")},
    {W::kPartTorso1, boneOf("Bip01 Spine1")},          {W::kPartRHead1, boneOf("Bip01 HeadR")},
    {W::kPartHead1, boneOf("Bip01 Head")},             {W::kPartLHead1, boneOf("Bip01 HeadL")},
};
static_assert(std::size(kTargetPoints) == 18);
// A misspelled bone name gives -1 and stops the build here instead of becoming a bad index at run
// time.
static_assert(std::all_of(std::begin(kTargetPoints), std::end(kTargetPoints),
                          [](const STargetPointRow& row) { return row.bone >= 0; }));

// "CSoldier" is answered by dispositionToward: a soldier that something controls is infested.
constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", 0, 0},         {"CBeliar", 0, 0},         {"CButcheress", -80, -80}, {"CDaemite", 100, 100},
    {"CDaemiteCluster", 100, 100},  {"CDaemWar", 100, 100},    {"CGemini", 0, 0},         {"CHedrox", 0, 0},
    {"CHeinrich", -80, -80},        {"CMainCharacter", -90, -90}, {"CMaraisreq", 0, 0},   {"CMech", 0, 0},
    {"CMentor", 0, 0},              {"CMutate", -25, -25},     {"CQueen", 0, 0},          {"CSoldier", -90, -90},
    {"CStalker", -80, -80},         {"CVampire", 0, 0},
};
// Matches the score for a fellow warrior, so a soldier moves from -90 to 100 as soon as something
// controls him.
constexpr int32_t kInfestedSoldierScore = 100;

// Each row is a part and the part it hangs from; -1 marks the four body pieces that hang from
// nothing. mayBeSevered uses these links to tell fingers from other parts.
constexpr SPartParentRow kPartParents[] = {
    {W::kPartTorso3, -1},
    {W::kPartTorso2, -1},
    {W::kPartTorso1, -1},
    {W::kPartWaist, -1},
    {W::kPartLLimb1, W::kPartTorso3},
    {W::kPartHead1, W::kPartTorso3},
    {W::kPartTorso4, W::kPartTorso3},
    {W::kPartRArm, W::kPartTorso4},
    {W::kPartRHead1, W::kPartTorso4},
    {W::kPartRShouldLimb1, W::kPartTorso4},
    {W::kPartRShouldLimb2, W::kPartTorso4},
    {W::kPartRLimb1, W::kPartTorso4},
    {W::kPartRLimb2, W::kPartTorso4},
    {W::kPartL4Arm01, W::kPartTorso2},
    {W::kPartLHead1, W::kPartTorso2},
    {W::kPartR4Arm, W::kPartRArm},
    {W::kPartRHand, W::kPartR4Arm},
    {W::kPartRIndex2, W::kPartRHand},
    {W::kPartRIndex1, W::kPartRHand},
    {W::kPartRPinky2, W::kPartRHand},
    {W::kPartRPinky1, W::kPartRHand},
    {W::kPartRThumb2, W::kPartRHand},
    {W::kPartRThumb1, W::kPartRHand},
    {W::kPartL4Arm, W::kPartL4Arm01},
    {W::kPartLShouldLimb1, W::kPartL4Arm01},
    {W::kPartLHand, W::kPartL4Arm},
    {W::kPartLIndex2, W::kPartLHand},
    {W::kPartLIndex1, W::kPartLHand},
    {W::kPartLPinky2, W::kPartLHand},
    {W::kPartLPinky1, W::kPartLHand},
    {W::kPartLThumb2, W::kPartLHand},
    {W::kPartLThumb1, W::kPartLHand},
    {W::kPartLShouldLimb2, W::kPartLShouldLimb1},
    {W::kPartLLimb2, W::kPartLLimb1},
    {W::kPartHead2, W::kPartHead1},
    {W::kPartHead3, W::kPartHead2},
    {W::kPartRHead2, W::kPartRHead1},
    {W::kPartRHead3, W::kPartRHead2},
    {W::kPartLHead2, W::kPartLHead1},
    {W::kPartRLeg, W::kPartWaist},
    {W::kPartLLeg, W::kPartWaist},
    {W::kPartTail1, W::kPartWaist},
    {W::kPartTailL1, W::kPartWaist},
    {W::kPartTailR1, W::kPartWaist},
    {W::kPartRShin, W::kPartRLeg},
    {W::kPartLShin, W::kPartLLeg},
    // Each tail a chain out from its first segment; the right tail's table order runs backward.
    {W::kPartTail1 + 1, W::kPartTail1},         {W::kPartTail1 + 2, W::kPartTail1 + 1},
    {W::kPartTail1 + 3, W::kPartTail1 + 2},     {W::kPartTail1 + 4, W::kPartTail1 + 3},
    {W::kPartTail1 + 5, W::kPartTail1 + 4},     {W::kPartTail1 + 6, W::kPartTail1 + 5},
    {W::kPartTail8, W::kPartTail1 + 6},         {W::kPartTailL1 + 1, W::kPartTailL1},
    {W::kPartTailL1 + 2, W::kPartTailL1 + 1},   {W::kPartTailL1 + 3, W::kPartTailL1 + 2},
    {W::kPartTailL1 + 4, W::kPartTailL1 + 3},   {W::kPartTailL1 + 5, W::kPartTailL1 + 4},
    {W::kPartTailL1 + 6, W::kPartTailL1 + 5},   {W::kPartTailL8, W::kPartTailL1 + 6},
    {W::kPartTailR1 - 1, W::kPartTailR1},       {W::kPartTailR1 - 2, W::kPartTailR1 - 1},
    {W::kPartTailR1 - 3, W::kPartTailR1 - 2},   {W::kPartTailR1 - 4, W::kPartTailR1 - 3},
    {W::kPartTailR1 - 5, W::kPartTailR1 - 4},   {W::kPartTailR1 - 6, W::kPartTailR1 - 5},
    {W::kPartTailR8, W::kPartTailR1 - 6},
};
// One row per part: adding a part without a parent row fails the build.
static_assert(std::size(kPartParents) == W::kPartCount);

// The slot a member pointer stands in depends on its type: floats first, then integers, strings
// and actor references, with nullptr filling the slots before it.
const SLegacyKey kLegacyKeys[] = {
    {"speed", kLegacyFloat, 1, 2, &CEnemy::speed},
    {"modelName", kLegacyModel, 1, W::kVersion},
    {"motion state", kLegacyMotionState, 1, W::kVersion},
    {"ourPost", kLegacyActorRef, 1, 2, nullptr, nullptr, nullptr, &CEnemy::ourPost},
    {"holdPosFlag", kLegacyInt, 1, 2, nullptr, &CEnemy::holdPosFlag},
    {"holdPosCond", kLegacyString, 1, 2, nullptr, nullptr, &CEnemy::holdPosCond},
    {"fleeNamePattern", kLegacyDroppedString, 1, 1},
    {"escapeNamePattern", kLegacyDroppedString, 1, 1},
    {"evadeNamePattern", kLegacyDroppedString, 1, 1},
    {"courage", kLegacyFloat, 1, 2, &CEnemy::courage},
    {"loyalty", kLegacyFloat, 1, 2, &CEnemy::loyalty},
    {"marksmanship", kLegacyFloat, 1, 2, &CEnemy::marksmanship},
    {"loquaciousness", kLegacyFloat, 1, 2, &CEnemy::loquaciousness},
    {"evasiveness", kLegacyFloat, 1, 2, &CEnemy::evasiveness},
    {"intelligence", kLegacyFloat, 1, 2, &CEnemy::intelligence},
    {"aggression", kLegacyFloat, 1, 2, &CEnemy::aggression},
    {"valor", kLegacyFloat, 1, 2, &CEnemy::valor},
};

// Radians per second, half a turn; process scales it to the frame.
constexpr float kWarriorTurnRate = kPi;
// Hit points lost per second, as is the waistless rate; checkWounds multiplies both by the frame
// time.
constexpr float kHeadlessBleed = 50.0f;
constexpr float kWaistlessBleed = 1000.0f;
// Applied to both the harm and the sever chance of a bullet: 20 points become 2.
constexpr float kBulletScale = 0.1f;
// Half a percent, the cap on a blow's own chance; a killing burst and a bullet given a random part
// are exempt.
constexpr float kHighestSeverChance = 0.005f;
constexpr float kBulletSeverChance = 0.01f;
constexpr float kGlancingCodeScale = 0.25f;
constexpr float kWarriorBloodOnSever = 7.0f;
// A blow that cuts nothing off does 80 percent of its harm, so the bullet cut to 2 points ends at
// 1.6.
constexpr float kUnseveredScale = 0.8f;
constexpr float kMoveSoundRange = 100.0f;
// Marks a slot of a burst group that throws nothing.
constexpr int32_t kNothing = -1;

// Every head segment on the three necks; warriorSpeech needs only one of them to be left.
constexpr int32_t kHeadParts[] = {W::kPartRHead1, W::kPartRHead2, W::kPartRHead3, W::kPartLHead1,
                                  W::kPartLHead2, W::kPartHead1,  W::kPartHead2,  W::kPartHead3};

// A part and the bone its wound sprays from. Both are class numbers and are mapped to the model's
// own before use.
struct SStump {
    int32_t part;
    int32_t bone;
};
constexpr SStump kStumps[] = {
    {W::kPartHead1, boneOf("Bip01 Head")},        {W::kPartRHead1, boneOf("Bip01 HeadR")},
    {W::kPartLHead1, boneOf("Bip01 HeadL")},      {W::kPartTailR1, boneOf("Bip01 TailR1")},
    {W::kPartTailL1, boneOf("Bip01 TailL1")},     {W::kPartRArm, boneOf("Bip01 R UpperArm")},
    {W::kPartL4Arm01, boneOf("Bip01 L UpperArm")},
};
static_assert(std::all_of(std::begin(kStumps), std::end(kStumps), [](const SStump& s) { return s.bone >= 0; }));

}  // namespace

// Filled by position, so the order must follow SCreatureClass, and each table stays next to its
// own count.
const SCreatureClass CDaemWar::kClass = {
    &CDaemWar::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    kWarriorBoneHead,
    kPartHead1,
    0x40,
    {{kStateDyingBehind, kStateDyingRight}, {}},
    {{kStateDeadFirst, kStateDeadLast}, {}},
    kTargetPoints,
    static_cast<int32_t>(std::size(kTargetPoints)),
    kDispositions,
    static_cast<int32_t>(std::size(kDispositions)),
    kPartParents,
    static_cast<int32_t>(std::size(kPartParents)),
    kLegacyKeys,
    static_cast<int32_t>(std::size(kLegacyKeys)),
    kWarriorTurnRate,
    "stand",
    false,
};

CDaemWar::CDaemWar() : CCreatureFrame(kClass) {
    motion.setModelName("daem_war.dfm");
    radius = 2.0f;
    footHalfWidth = 1.6f;
    height = 10.0f;
    victimHeight = 40.0f;
    smellDist = 10.0f;
    renderMain = 1;
    // Each trait is drawn separately, so two warriors rarely behave alike. These are only starting
    // values: the legacy keys above name the same fields.
    for (float* const value : {&courage, &loyalty, &marksmanship, &evasiveness, &intelligence, &aggression, &valor}) {
        *value = randomFloat(0.5f, 1.0f);
    }
    loquaciousness = randomFloat(0.2f, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Set-up, queries and timers

void CDaemWar::setupClass() {
    // woundLevel() returns a reference, here and below, so the call can be assigned to.
    woundLevel() = 0;
    victimInfo.sightState = 0;
    maxHitPoints = kHitPoints;
    hitPoints = kHitPoints;
}

// The first row whose class fits decides and later rows are not looked at. An actor that fits no
// row scores 0.
int32_t CDaemWar::dispositionToward(CBraskActor* const actor) {
    for (const SDispositionRow& row : kDispositions) {
        if (!actorIsA(actor, row.className)) {
            continue;
        }
        // Only the soldier row has a second answer; a soldier nobody controls falls through to the
        // row's own score.
        if (std::strcmp(row.className, "CSoldier") == 0) {
            const CCharacter* const soldier = castActor<CCharacter>(actor);
            if (soldier != nullptr && soldier->whoIsControllingMe != nullptr) {
                return kInfestedSoldierScore;
            }
        }
        return row.score;
    }
    return 0;
}

void CDaemWar::updateTimers(const float dt) {
    // Stops at zero: 0.1 s left with a frame of 0.25 s gives 0, not -0.15.
    tailSweepCooldown = std::max(tailSweepCooldown - dt, 0.0f);
    CCreatureFrame::updateTimers(dt);
}

void CDaemWar::warriorSpeech(const int32_t category) {
    // Speaks at most once per call, whichever head is found first, and stays silent once all of
    // them are gone.
    for (const int32_t part : kHeadParts) {
        if (hasPart(part)) {
            playSpeech(category, "warrior", "CDaemWar", 0);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void CDaemWar::keepMoveSound() {
    const int32_t state = currentState();
    // Relies on the walking and turning states being numbered in one unbroken run.
    const bool walking = state >= kStateWalk && state <= kStateTurnRight;
    if (walking && gSound.isNearListener(position.x, position.y, position.z, kMoveSoundRange)) {
        // Started again only after it has ended, so frames while it plays do not stack copies.
        if (!gSound.isPlaying(moveSoundHandle)) {
            moveSoundHandle = gSound.playAt(this, "warrior-move.wav @ 3", position);
        }
    } else if (moveSoundHandle != 0) {
        // Reached by standing still as well as by moving out of the listener's range; zeroing the
        // handle keeps the stop from repeating each frame.
        gSound.stop(moveSoundHandle);
        moveSoundHandle = 0;
    }
}

// One frame in a fixed order: timers, motion, wounds, thinking, then movement and pose. Thinking
// leaves its results in the turn, look and movement fields, which the second half uses up.
void CDaemWar::process(const float dt) {
    // The qualified name calls the character's version directly; the warrior's own updateTimers
    // runs further down. Zero ends the frame here.
    if (CCharacter::updateTimers(dt) == 0) {
        return;
    }
    // A corpse that has reached the ground and has its blood pool needs no more work.
    if (deathState() == 2 && poolMe != 0 && onGround != 0) {
        return;
    }
    warriorSpeech(kSpeechAmbient);
    keepMoveSound();
    // Comes before thinking, so the strike windows are tested against this frame's position in the
    // motion.
    advanceMotion(dt * speed);
    // The most it may turn this frame, about 0.157 radians at 0.05 s.
    turnRate = dt * kWarriorTurnRate;
    woundLevel() = checkWounds(dt);
    updateTimers(dt);
    CCharacter* const victim = victimInfo.victim;
    // Dropped before the thinking below can chase it. isLiveActor is tested first, so deathState
    // is asked only of a live actor.
    if (victim != nullptr && (!isLiveActor(victim) || victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }

    // 0 leaves the warrior to its own mind, 1 runs the motion logic with the AI off, and any other
    // answer walks it for the script.
    switch (updateFollow(dt)) {
        case 0:
            // With no patrol, no victim and no hunt there is nothing to decide, so it stands and
            // the AI is skipped.
            if (!hasPatrolPattern() && scriptVictim == nullptr && victimInfo.victim == nullptr &&
                !isHuntingOn()) {
                desiredState = kStateStand;
                requestDesiredState();
            } else {
                aiInControl = 1;
                thinkByMotionState(dt);
            }
            break;
        case 1:
            aiInControl = 0;
            thinkByMotionState(dt);
            break;
        default:
            followScriptWalk(kStateWalk, kStateWalk, kStateStand);
            break;
    }

    // headLookOff is set by thinkByMotionState, so this has to follow the switch.
    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    applyGravity(dt);
    // Only velocity is a rate; the other two are already this frame's distances. A velocity of 10
    // over 0.05 s gives 0.5, and a motion step of 0.2 makes it 0.7.
    CVector move = velocity * dt + moveDelta + motion.motionDelta;
    groundHeight = testWorldCollision();
    moveWithCollision(&move);
    applyPendingTurn();
    motion.updatePose();
    // Laid over the finished pose, which updatePose would otherwise overwrite.
    applyPoseLayers(dt);
    // Both have been spent in the move; left standing they would be applied again next frame.
    motion.motionDelta.zero();
    moveDelta.zero();
}

void CDaemWar::thinkByMotionState(const float dt) {
    headLookOff = 0;
    const int32_t state = currentState();
    if (state >= kStateStand && state <= kStateTurnRight) {
        // With the AI off the goal and controls are left alone, but a motion is still selected
        // from whatever the controls hold.
        if (aiInControl != 0) {
            goal = decideAiState(dt);
            destination = chooseDestination();
            writeControls();
        }
        selectMotion();
        // Moving states strike on each frame with no window, while the attack states below wait
        // for their frames.
        if (state != kStateStand) {
            strike(state, 0);
        }
    } else if (state == kStateCrush) {
        // Two windows: the first blow lands between 1 and 2, the second between 4 and 5 and only
        // with something grabbed.
        const float f = motion.getNormalizedFrame();
        if (f >= 1.0f && f <= 2.0f) {
            strike(kStateCrush, 0);
        }
        if (f >= 4.0f && f <= 5.0f && grabbed) {
            strike(kStateCrush, 1);
            // Cleared at once, so later frames in the same window do not strike again.
            grabbed = false;
        }
    } else if (state >= kStateLeftClaw && state <= kStateLastStrike) {
        const float f = motion.getNormalizedFrame();
        if (f >= 1.0f && f <= 2.0f) {
            strike(state, 0);
        }
    } else if (state >= kStateHitBehind && state <= kStateHitRight) {
        // A flinching warrior neither looks around nor turns, so the reaction plays as it stands.
        headLookOff = 1;
        yawDelta = 0.0f;
    } else if (state >= kStateDeadFirst && state <= kStateDeadLast) {
        headLookOff = 1;
        yawDelta = 0.0f;
        // Once the pool exists and the body is on the ground, process stops early.
        leaveBloodPool(kCreatureBloodType, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Wounds

int32_t CDaemWar::checkWounds(const float dt) {
    // Bleeding kills through a blank damage record. die sets the hit points back to 0 and starts
    // only one death, so bleeding on while dying does no more.
    const auto bleed = [&](const float amount) {
        hitPoints -= amount;
        if (hitPoints < 0.0f) {
            SDamageInfo wound;
            die(wound);
        }
    };
    // The first segment stands for the whole head; all three must be gone.
    if (!hasPart(kPartHead1) && !hasPart(kPartRHead1) && !hasPart(kPartLHead1)) {
        bleed(kHeadlessBleed * dt);
        // Takes the higher level, so losing the heads does not lower a worse wound.
        woundLevel() = std::max(woundLevel(), kWoundHeadless);
    }
    const bool waistless = !hasPart(kPartWaist);
    if (waistless) {
        // At 0.05 s a frame this is 50 points, on top of any loss for missing heads.
        bleed(kWaistlessBleed * dt);
        woundLevel() = kWoundWaistless;
    }
    if (waistless || woundLevel() != 0) {
        // Any wound level drains one more point per second. The level stays set, so this goes on
        // until death.
        bleed(dt);
    }
    if (deathState() != 2) {
        for (const SStump& stump : kStumps) {
            // Class numbers are mapped to the model's part and bone. Spraying stops once the death
            // state is 2.
            sprayFromStump(partIndex[stump.part], classBone[stump.bone], 1.0f);
        }
    }
    return woundLevel();
}

// ---------------------------------------------------------------------------------------------
// Damage and death

int32_t CDaemWar::sideOfBlow(const SDamageInfo& damage) const {
    // Without a source the hit point itself is taken as the local direction; a death by bleeding
    // comes this way.
    CVector local = damage.hitPoint;
    if (damage.source != nullptr) {
        worldToLocal(local, damage.source->position);
    }
    // The angle is 0 straight ahead along z and a quarter turn along x. The result indexes the
    // reaction and death tables, whose order is behind, front, left, right.
    return sideOfYaw(std::atan2(local.x, local.z));
}

// Not a pure test: a blast or burst too weak to kill also has its sever chance set to zero, which
// takeDamage reads afterwards.
bool CDaemWar::mayBeSevered(SDamageInfo& damage, const int32_t part) const {
    if (damage.damageType == kDamageBlade) {
        return true;
    }
    if (damage.damageType == kDamageBlast || damage.damageCode == kDamageCodeBurst) {
        // Must exceed the health left: 60 points sever at 50 hit points, not at 60.
        if (damage.amount > hitPoints) {
            return true;
        }
        damage.severChance = 0.0f;
        return false;
    }
    switch (damage.damageCode) {
        case 13: {
            // Parent links hold model part numbers, so the class part is mapped first and compared
            // with the mapped hands. Fingers pass this test, the hand itself does not.
            const int32_t parent = part >= 0 ? partParent[partIndex[part]] : -1;
            return (parent >= 0 && (parent == partIndex[kPartRHand] || parent == partIndex[kPartLHand])) ||
                   isOneOf(part, {kPartRShouldLimb2, kPartLShouldLimb2, kPartLLimb2, kPartRLimb2});
        }
        case 12:
            // Arms, hands, fingers and small limbs, but only the last segment of each tail.
            return isOneOf(part, {kPartRIndex2, kPartRIndex1, kPartRPinky2, kPartRPinky1, kPartRThumb2, kPartRThumb1,
                                  kPartRHand, kPartR4Arm, kPartRArm, kPartLIndex2, kPartLIndex1, kPartLPinky2,
                                  kPartLPinky1, kPartLThumb2, kPartLThumb1, kPartLHand, kPartL4Arm, kPartL4Arm01,
                                  kPartRShouldLimb1, kPartRShouldLimb2, kPartRLimb1, kPartRLimb2, kPartLLimb1,
                                  kPartLLimb2, kPartLShouldLimb1, kPartLShouldLimb2, kPartTail8, kPartTailL8,
                                  kPartTailR8});
        case 11:
            // Everything but the four pieces that carry the rest, so heads, legs and whole tails
            // can go.
            return !isOneOf(part, {kPartTorso1, kPartTorso2, kPartTorso3, kPartWaist});
        default:
            return false;
    }
}

void CDaemWar::burstApart(const SDamageInfo& damage) {
    static constexpr int32_t kCentreHeads[] = {kPartHead1, kPartHead2, kPartHead3};
    static constexpr int32_t kLeftHeads[] = {kPartLHead1, kPartLHead2};
    static constexpr int32_t kRightHeads[] = {kPartRHead1, kPartRHead2, kPartRHead3};
    // Empty slots thin out the debris: two of the four draws throw nothing from this arm, against
    // one of four from the right.
    static constexpr int32_t kLeftArm[] = {kPartL4Arm01, kNothing, kPartLHand, kNothing};
    static constexpr int32_t kRightArm[] = {kPartRArm, kPartR4Arm, kPartRHand, kNothing};
    static constexpr int32_t kLeftLeg[] = {kPartLLeg, kPartLShin, kNothing};
    static constexpr int32_t kRightLeg[] = {kPartRLeg, kPartRShin, kNothing};
    static constexpr int32_t kBody[] = {kPartTorso1, kPartTorso2, kPartTorso3, kPartWaist};
    struct SGroup {
        const int32_t* parts;
        int32_t count;
    };
    const SGroup groups[] = {
        {kCentreHeads, 3}, {kLeftHeads, 2}, {kRightHeads, 3}, {kLeftArm, 4},
        {kRightArm, 4},    {kLeftLeg, 3},   {kRightLeg, 3},   {kBody, 4},
    };
    // A burst by damage code leaves out the last group, so the body pieces must stay at the end of
    // the list.
    const int32_t groupCount = damage.damageCode == kDamageCodeBurst ? 7 : 8;
    for (int32_t g = 0; g < groupCount; ++g) {
        // One part is drawn from each group, with both ends of the range included.
        const int32_t part = groups[g].parts[randomInt(0, groups[g].count - 1)];
        if (part == kNothing) {
            continue;
        }
        CVector along;
        randomDirectionInCone(along, damage.direction, kPi);
        severFlying(part, along, kCreatureBloodType);
    }
    for (int32_t i = 0; i < kPartCount; ++i) {
        // The whole body disappears, including the parts that were not thrown.
        motion.setPartStatus(partIndex[i], 0);
    }
}

void CDaemWar::takeDamage(SDamageInfo& damage) {
    // The same blow can arrive more than once; a repeat is reported as having dealt nothing.
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    // Warriors do not hurt each other. This returns before the serial is stored, so it leaves no
    // mark on the warrior.
    if (damage.source != nullptr && actorIsA(damage.source, "CDaemWar")) {
        return;
    }
    lastDamageSerialSeen = damage.serial;
    // NaN or a negative blow heals nothing.
    if (!(damage.amount >= 0.0f)) {
        damage.amount = 0.0f;
    }
    if (!(damage.severChance >= 0.0f)) {
        damage.severChance = 0.0f;
    }
    const bool bullet = damage.damageType == kDamageBullet;
    // Scaled before the killing-blow test and the reported damage, so both see the reduced amount.
    if (bullet) {
        damage.amount *= kBulletScale;
        damage.severChance *= kBulletScale;
    }
    warriorSpeech(kSpeechHurt);

    // The chance to sever grows only with the health lost; a missing maximum allows none. A
    // bursting blow that kills takes what health is left, so its own chance stands.
    const bool fatalBurst =
        (damage.damageType == kDamageBlast || damage.damageCode == kDamageCodeBurst) && damage.amount > hitPoints;
    if (!fatalBurst) {
        // At 150 of 200 hit points health is 0.75 and the limit 0.25; an unhurt warrior has a
        // limit of 0 and keeps its parts under an ordinary blow.
        const float health = maxHitPoints > 0.0f ? hitPoints / maxHitPoints : 1.0f;
        const float limit = std::clamp(1.0f - health, 0.0f, 1.0f);
        damage.severChance = std::min(damage.severChance, limit);
        if (damage.damageCode == 14) {
            // Applied before the cap, so it matters only for small chances: 0.01 becomes 0.0025,
            // while 0.04 becomes 0.01 and is still cut to 0.005.
            damage.severChance *= kGlancingCodeScale;
        }
        damage.severChance = std::min(damage.severChance, kHighestSeverChance);
    }

    // A part the model does not have counts as none.
    const int32_t modelParts = hasModel() ? partCount() : 0;
    if (damage.hitPart >= modelParts || damage.hitPart < -1) {
        damage.hitPart = -1;
    }
    // The blow may sever but names no part: a blast takes the waist, anything else a random part
    // of the model.
    if (damage.severChance > 0.0f && damage.hitPart < 0) {
        if (damage.damageType == kDamageBlast) {
            damage.hitPart = partIndex[kPartWaist];
        } else if (modelParts > 0) {
            damage.hitPart = randomInt(0, modelParts - 1);
        }
        if (bullet) {
            // Set after the cap, so this 0.01 stands above the usual 0.005.
            damage.severChance = kBulletSeverChance;
        }
    }

    // hitPart numbers the model's parts while the tables here use class parts; a part with no
    // class number cannot be cut off.
    const int32_t part = classPartOf(damage.hitPart);
    bool severed = false;
    if (part >= 0 && hasPart(part)) {
        const bool allowed = mayBeSevered(damage, part);
        // mayBeSevered runs first because it may clear the chance that the second test reads.
        if (allowed || damage.severChance == 1.0f || gGame->gratuitousDismemberment != 0) {
            float chance = damage.severChance;
            // A warrior already dying comes apart more easily, so its chance is raised to a floor.
            if (deathState() != 0) {
                chance = std::max(chance, kLeastDyingSeverChance);
            }
            // The order decides: blood turned off or invulnerability forces the chance to 0, yet
            // gratuitousDismemberment comes last and overrides both.
            if (gGame->bloodFlag == 0) {
                chance = 0.0f;
            }
            if (invulnerableFlag != 0) {
                chance = 0.0f;
            }
            if (gGame->gratuitousDismemberment != 0) {
                chance = 1.0f;
            }
            if (randomChance(chance)) {
                if (damage.damageCode == kDamageCodeBurst || damage.damageType == kDamageBlast) {
                    burstApart(damage);
                } else {
                    // Replaces the upward part of the blow so the piece flies up; the changed
                    // direction stays in the record.
                    damage.direction.y = randomFloat(10.0f, 20.0f);
                    severFlying(part, damage.direction, kCreatureBloodType);
                }
                damage.bloodFactor *= kWarriorBloodOnSever;
                severed = true;
            }
        }
    }

    // Checked at once so a lost head or waist counts from this blow on. It also bleeds one frame's
    // worth and may itself kill.
    woundLevel() = checkWounds(gGame->frameStep);
    if (severed) {
        damage.severed = 1;
    } else {
        damage.amount *= kUnseveredScale;
        damage.cutFlag = 1;
    }
    // Recorded after all scaling and reported before the death test, so the source also hears of
    // blows on a dying warrior.
    damage.dealtAmount = damage.amount;
    damage.notifySource(this);
    // From here on only a warrior not yet dying loses hit points or flinches.
    if (deathState() != 0) {
        return;
    }

    hitPoints -= damage.amount;
    bool react = true;
    if (!(hitReactTimer() > 0.0f)) {
        hitReactTimer() = randomFloat(2.0f, 3.0f);
        react = false;
    }
    if (hitPoints > 0.0f) {
        // Bullets hurt without breaking the current motion.
        if (react && !bullet) {
            static constexpr int32_t kReactions[] = {kStateHitBehind, kStateHitFront, kStateHitLeft, kStateHitRight};
            desiredState = kReactions[sideOfBlow(damage)];
            requestDesiredState();
        }
    } else {
        die(damage);
    }
    // Runs after the hit points are settled, and for the killing blow too.
    CEnemy::takeDamage(damage);
}

void CDaemWar::die(SDamageInfo& damage) {
    // Zeroed even on a repeated call, so bleeding cannot push a dying warrior further below zero.
    hitPoints = 0.0f;
    if (deathState() != 0) {
        return;
    }
    static constexpr int32_t kDeaths[] = {kStateDyingBehind, kStateDyingFront, kStateDyingLeft, kStateDyingRight};
    desiredState = kDeaths[sideOfBlow(damage)];
    // Set on the motion directly, unlike a flinch, which goes through requestDesiredState.
    motion.setDesiredState(desiredState);
    // A warrior that died of losing its heads makes no sound, as warriorSpeech needs one.
    warriorSpeech(kSpeechDie);
}
