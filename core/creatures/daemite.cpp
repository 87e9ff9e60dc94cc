// The daemite: hosting a soldier, thinking by motion state, wounds, severing and the harpoon.
#include "core/creatures/daemite.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/anim/motion.h"
#include "core/characters/enemyNames.h"
#include "core/characters/harpoonRequest.h"
#include "core/creatures/creatureNames.h"
#include "core/creatures/soldier/soldier.h"
#include "core/effects/bodyPart.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

SActorType CDaemite::actorType;
// Shared by the whole class: exchangeProperties takes it as the block's version while loading, and
// kVersion while saving.
int32_t CDaemite::loadedVersion = CDaemite::kVersion;

namespace {

// Statics in one source file are initialised from top to bottom, so this must stay below the two
// definitions it is given.
const SActorTypeRegistrar registerDaemite(CDaemite::actorType, "CDaemite", newActorOfClass<CDaemite>,
                                          &CDaemite::loadedVersion, CDaemite::kVersion, &CEnemy::actorType,
                                          sizeof(CDaemite));

using D = CDaemite;

// The order has to match the kBone indices, which are used as positions in this table through
// classBone.
const char* const kBones[] = {"bip d waist",  "bip d tail1", "bip d tail",  "bip d tail3",    "bip d tail4",
                              "bip d spine1", "bip d spine2", "bip d spine3", "bip d neck",    "bip01 head",
                              "bip d face",   "bip01 jaw",   "bip01 Llip",  "bip01 Ulip",     "bip01 brow",
                              "bip d larm",   "bip d lforearm", "bip d rarm", "bip d rforearm"};
const char* const kParts[] = {"tail6", "head1", "head2", "r4arm", "rarm",  "l4arm", "larm",  "torso1", "torso2",
                              "torso3", "tail1", "tail2", "tail3", "tail4", "tail5", "jaw",   "neck"};
// These catch a missing or an extra name, but not two names that have changed places.
static_assert(std::size(kBones) == D::kBoneCount);
static_assert(std::size(kParts) == D::kPartCount);

// A part is not always aimed at through the bone of the same name: torso2 uses the neck bone, and
// both head parts use the face bone. An unhurt daemite gives 16 points, within the limit of 20.
constexpr STargetPointRow kTargetPoints[] = {
    {D::kPartTail6, D::kBoneTail4},   {D::kPartTail5, D::kBoneTail3},    {D::kPartTail4, D::kBoneTail},
    {D::kPartTail3, D::kBoneTail1},   {D::kPartTail2, D::kBoneSpine1},   {D::kPartTail1, D::kBoneSpine2},
    {D::kPartRArm, D::kBoneRArm},     {D::kPartR4Arm, D::kBoneRForeArm}, {D::kPartLArm, D::kBoneLArm},
    {D::kPartL4Arm, D::kBoneLForeArm}, {D::kPartTorso3, D::kBoneSpine3}, {D::kPartTorso2, D::kBoneNeck},
    {D::kPartTorso1, D::kBoneHead},   {D::kPartJaw, D::kBoneJaw},        {D::kPartHead1, D::kBoneFace},
    {D::kPartHead2, D::kBoneFace},
};

// Both scores are equal in each row, so an attack does not change how the daemite rates the
// attacker through this table.
constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", 0, 0},        {"CBeliar", 0, 0},          {"CButcheress", -80, -80}, {"CDaemite", 100, 100},
    {"CDaemiteCluster", 100, 100}, {"CDaemWar", 100, 100},     {"CGemini", 0, 0},         {"CHedrox", 0, 0},
    {"CHeinrich", -80, -80},       {"CMainCharacter", -90, -90}, {"CMaraisreq", 0, 0},    {"CMech", 0, 0},
    {"CMentor", 0, 0},             {"CMutate", -25, -25},      {"CQueen", -50, -50},      {"CSoldier", -90, -90},
    {"CStalker", -90, -90},        {"CVampire", 0, 0},
};

// A tree rooted in torso3. Severing tail3 takes tail4, tail5 and tail6 along; severing the neck
// takes both head parts and the jaw.
constexpr SPartParentRow kPartParents[] = {
    {D::kPartHead1, D::kPartHead2}, {D::kPartHead2, D::kPartNeck},   {D::kPartJaw, D::kPartHead2},
    {D::kPartNeck, D::kPartTorso1}, {D::kPartTorso1, D::kPartTorso2}, {D::kPartTorso2, D::kPartTorso3},
    {D::kPartTorso3, -1},           {D::kPartRArm, D::kPartTorso2},  {D::kPartLArm, D::kPartTorso1},
    {D::kPartR4Arm, D::kPartRArm},  {D::kPartL4Arm, D::kPartLArm},   {D::kPartTail1, D::kPartTorso3},
    {D::kPartTail2, D::kPartTail1}, {D::kPartTail3, D::kPartTail2},  {D::kPartTail4, D::kPartTail3},
    {D::kPartTail5, D::kPartTail4}, {D::kPartTail6, D::kPartTail5},
};

// Old blocks carried the persona and the post; "holdPosCond" and "postModeCond" fill one string.
const SLegacyKey kLegacyKeys[] = {
    {"speed", kLegacyFloat, 1, 2, &CEnemy::speed},
    {"modelName", kLegacyModel, 1, D::kVersion},
    {"motion state", kLegacyMotionState, 1, D::kVersion},
    {"ourPost", kLegacyActorRef, 1, 2, nullptr, nullptr, nullptr, &CEnemy::ourPost},
    {"holdPosFlag", kLegacyInt, 1, 2, nullptr, &CEnemy::holdPosFlag},
    {"holdPosCond", kLegacyString, 1, 2, nullptr, nullptr, &CEnemy::postModeCond},
    {"loquaciousness", kLegacyFloat, 1, 2, &CEnemy::loquaciousness},
    {"evasiveness", kLegacyFloat, 1, 2, &CEnemy::evasiveness},
    {"courage", kLegacyFloat, 1, 2, &CEnemy::courage},
    {"loyalty", kLegacyFloat, 1, 2, &CEnemy::loyalty},
    {"marksmanship", kLegacyFloat, 1, 2, &CEnemy::marksmanship},
    {"fleeNamePattern", kLegacyDroppedString, 1, 1},
    {"escapeNamePattern", kLegacyDroppedString, 1, 1},
    {"evadeNamePattern", kLegacyDroppedString, 1, 1},
    {"intelligence", kLegacyFloat, 1, 2, &CEnemy::intelligence},
    {"aggression", kLegacyFloat, 1, 2, &CEnemy::aggression},
    {"valor", kLegacyFloat, 1, 2, &CEnemy::valor},
    {"postModeFlag", kLegacyInt, 1, 2, nullptr, &CEnemy::postModeFlag},
    {"postModeCond", kLegacyString, 1, 2, nullptr, nullptr, &CEnemy::postModeCond},
};

// The shares of the hit points left that a second of bleeding takes: with head1 gone, and with the
// tail or torso broken.
constexpr float kBleedHeadShare = 0.99f;
constexpr float kBleedTailShare = 0.8f;
constexpr float kBulletShare = 0.1f;
constexpr float kBladeSeverChance = 0.9f;
constexpr float kSeverFactor = 5.0f;
constexpr float kDaemiteBloodOnSever = 7.0f;
constexpr float kPlayDeadMorale = 0.5f;
constexpr float kBulletReactionSkip = 0.25f;
constexpr float kLeaveHostShare = 0.2f;
constexpr float kCrawlSoundReach = 60.0f;
constexpr float kGetUpDistance = 10.0f;
constexpr float kDaemiteHarpoonTearChance = 0.5f;
constexpr float kHarpoonCutChance = 0.9f;
constexpr int32_t kRidingKind = 9;

// The same two ranges stand in kClass as its dying states, so a change to one needs the other
// changed too.
bool isDyingState(const int32_t state) {
    return isStateIn(state, 32, 35) || isStateIn(state, 40, 51);
}

// Whether the blow's code lets it take the class part off, before the chance.
bool severAllowed(const SDamageInfo& damage, const int32_t part) {
    // These blows may take off any part; for the rest, the damage code decides part by part.
    if (damage.damageType == kDamageBlade || damage.damageType == kDamageBlast ||
        damage.damageCode == kDamageCodeBurst) {
        return true;
    }
    switch (damage.damageCode) {
        // Codes 13 and 12 name the parts they can take, so code 13 can cut a forearm but not the
        // upper arm.
        case 13:
            return isOneOf(part, {D::kPartJaw, D::kPartL4Arm, D::kPartR4Arm});
        case 12:
            return isOneOf(part, {D::kPartLArm, D::kPartHead1, D::kPartHead2, D::kPartRArm, D::kPartTail6,
                                  D::kPartTail5});
        case 11:
            // Code 11 works the other way round and names the parts that stay on.
            return !isOneOf(part, {D::kPartTorso1, D::kPartTorso2, D::kPartTorso3});
        default:
            return false;
    }
}

}  // namespace

// The values are given by position, so their order must follow SCreatureClass. The empty second
// dead range contains no state. process sets the turn rate from kPi itself, so changing the rate
// here alone would not change how fast a daemite turns.
const SCreatureClass CDaemite::kClass = {
    &CDaemite::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    kBoneHead,
    kPartHead1,
    0x2c0,
    {{32, 35}, {40, 51}},
    {{kStateDeadFirst, kStateDeadLast}, {}},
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
    true,
};

CDaemite::CDaemite() : CCreatureFrame(kClass) {
    // The model is only named here; setup binds it. Until then, process and render are held back
    // by their hasModel tests.
    motion.setModelName("daemite.dfm");
    radius = 0.9f;
    height = 4.0f;
    victimHeight = 200.0f;
    smellDist = 10.0f;
    hitPoints = 100.0f;
    voiceLetter = 'a';
    renderMain = 1;
}

CDaemite::~CDaemite() = default;

// ---------------------------------------------------------------------------------------------
// Set-up and placing

void CDaemite::setupClass() {
    // woundLevel(), like moveMode(), gives a reference to the stored value, so it can be assigned
    // to. As spawn runs setup again, old wounds are forgotten there.
    woundLevel() = 0;
    clearRememberedPoint();
    height = 4.0f;
    loquaciousness = 1.0f;
    // Set here as well, since setup can run without a spawn; spawn sets it once more after the
    // enemy's own spawn.
    morale = courage + loyalty;
    // A host from the mission must be a soldier; anything else is let go of.
    if (host.get() != nullptr && hostSoldier() == nullptr) {
        debugPrintf("CDaemite '%s': host '%s' is not a soldier - cleared\n", name, host.get()->name);
        host.clear();
    }
    if (CSoldier* const soldier = hostSoldier()) {
        // A soldier somebody already controls keeps that controller.
        if (soldier->whoIsControllingMe == nullptr) {
            soldier->whoIsControllingMe = this;
        }
    }
}

void CDaemite::enterSet() {
    CCreatureFrame::enterSet();
}

void CDaemite::spawn(const CVector& newPosition, const CVector& newAngles) {
    CCreatureFrame::spawn(newPosition, newAngles);
}

// Null can mean no host or a host of another class. Code that asks whether the daemite is hosted
// at all tests host.get() instead.
CSoldier* CDaemite::hostSoldier() const {
    return castActor<CSoldier>(host.get());
}

int32_t CDaemite::render() {
    // Unseen in the belly, and nothing to draw without the model.
    if (!motion.hasModel() || currentState() == kStateBelly) {
        return 0;
    }
    return CCharacter::render();
}

int32_t CDaemite::getTargetPoints(CVector* const points) {
    return CCreatureFrame::getTargetPoints(points);
}

int32_t CDaemite::dispositionToward(CBraskActor* const other) {
    const CCharacter* const character = castActor<CCharacter>(other);
    // Tested before the table: a soldier scores -90 there, but 100 as soon as something controls
    // him.
    if (character != nullptr && character->whoIsControllingMe != nullptr) {
        return 100;
    }
    return CCreatureFrame::dispositionToward(other);
}

bool CDaemite::isUnawareOf(CBraskActor* const other) {
    // In these states, or with a host, the daemite counts as aware of everyone.
    if (isStateIn(currentState(), 59, 67) || host.get() != nullptr) {
        return false;
    }
    return CEnemy::isUnawareOf(other);
}

void CDaemite::updateTimers(const float dt) {
    // Each timer stops at exactly 0, which process relies on when it compares actionCooldown with
    // 0.0f.
    for (float* const timer : {&playDeadTimer, &actionCooldown, &latchTimer, &pounceCooldown}) {
        *timer = std::max(*timer - dt, 0.0f);
    }
    CCreatureFrame::updateTimers(dt);
}

void CDaemite::requestState(const int32_t state) {
    // Noted even if the controller cannot be asked, because thinkByMotionState reads it; the
    // pounce, for one, checks it for a requested landing.
    desiredState = state;
    // Without its motions (or with a model of fewer states) there is nothing to ask.
    const CMotionList* const list = motion.getMotionList();
    if (list == nullptr || state < 0 || state >= list->stateCount) {
        return;
    }
    if (state != currentState()) {
        motion.setDesiredState(state);
    } else {
        // A motion jumped to by name: the controller must not head back to the old state.
        motion.desiredState = state;
    }
}

void CDaemite::hideParts(std::initializer_list<int32_t> parts, const int32_t status) {
    // The status decides and not the name: 0 hides the parts, and 1 shows them, as the ride out of
    // the host does. The parts are class slots.
    for (const int32_t part : parts) {
        motion.setPartStatus(partIndex[part], status);
    }
}

void CDaemite::sayHurt() {
    // An urgent line still playing is not cut off, and without head2 or once dead the daemite
    // stays silent.
    if (!gSound.isPlaying(urgentSpeechHandle) && hasPart(kPartHead2) && deathState() != 2) {
        playSpeech(kSpeechHurt, "daemite", "CDaemite", 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void CDaemite::process(const float dt) {
    // This replaces CCreatureFrame::process and does not call it, so a change to the order there
    // does not reach the daemite. The additions are the host, who carries the daemite instead of
    // its own collision, the leaps and latch jumps, and the offset of the root bone.
    if (CCharacter::updateTimers(dt) == 0) {
        return;
    }
    // Never bound to its model (a mission that lacks the file): nothing to move or pose.
    if (!motion.hasModel()) {
        return;
    }
    if (deathState() == 2 && poolMe != 0 && onGround != 0) {
        return;
    }
    if (actionCooldown == 0.0f && hasPart(kPartHead2) && deathState() != 2) {
        playSpeech(kSpeechAmbient, "daemite", "CDaemite", 0);
    }
    keepCrawlSound(currentState());
    {
        // The block keeps this reading apart from the one below, taken after the motion has
        // advanced. Collision is ghosted while hosted, and also while lying down once the motion's
        // normalized frame has reached 2.
        const int32_t state = currentState();
        const bool lying = state == 40 || state == 41 || state == 46 || state == 47;
        setGhostCollision(host.get() != nullptr || (lying && motion.getNormalizedFrame() >= 2.0f));
    }

    advanceMotion(dt * speed);
    rootOffset.zero();
    turnRate = dt * kPi;
    // checkWounds reads the level stored by the last frame before its result replaces it, so the
    // bleeding from a lost head starts one frame after the loss.
    woundLevel() = checkWounds(dt);
    updateTimers(dt);
    upkeepVictim();

    // Read again, since motion events and wounds handled above may have changed the motion. The
    // thinking below works with this one reading throughout.
    const int32_t state = currentState();
    switch (updateFollow(dt)) {
        case 0: {
            aiInControl = 1;
            // With no patrol, script victim, victim, host or hunt there is nothing to think about;
            // any one of them is enough to start the thinking.
            const bool idle = !hasPatrolPattern() && scriptVictim == nullptr && victimInfo.victim == nullptr &&
                              host.get() == nullptr && !isHuntingOn();
            if (idle) {
                requestState(kStateStand);
            } else {
                thinkByMotionState(state, dt);
            }
            break;
        }
        case 1:
            // Clearing this makes decideAndWrite return at once, while the steps tied to the
            // motion state still run.
            aiInControl = 0;
            thinkByMotionState(state, dt);
            break;
        default:
            // A scripted walk cannot be done from inside a host, so the daemite leaves him before
            // the walk state is turned into a motion.
            leaveHost(false);
            endScriptWalk();
            break;
    }

    if (moveMode() == 3) {
        const int32_t flying = currentState();
        if (flying == kStateLatchStart || flying == kStateLatchJump) {
            // The latch jump has no leap solution: it keeps the forward speed its state gives.
            velocity.y -= gGame->gravity * dt;
        } else {
            applyLeapMotion(dt, 1.0f, 2.0f);
        }
    }
    applyGravity(dt);

    const int32_t now = currentState();
    // Only moveDelta is scaled, not the motion's own travel: a step of 0.2 becomes 0.3 in state 6
    // and 0.1 in state 7.
    if (now == 6 || now == 10 || now == 12) {
        moveDelta.z *= 1.5f;
    } else if (now == 7 || now == 8 || now == 9 || now == 11 || now == 13) {
        moveDelta.z *= 0.5f;
    }

    CVector move = velocity * dt + moveDelta + motion.motionDelta;
    // The fall is kept from frame to frame; the rest of the speed is the motion's.
    velocity = CVector{0.0f, onGround != 0 && moveMode() != 3 ? 0.0f : velocity.y, 0.0f};
    moveDelta.zero();
    motion.motionDelta.zero();
    // A hosted daemite is not moved by its own speed; the movement worked out above is dropped for
    // this frame.
    if (host.get() == nullptr) {
        groundHeight = testWorldCollision();
        moveWithCollision(&move);
    }
    applyPendingTurn();
    motion.updatePose();

    if (host.get() != nullptr && ridingInside != 0) {
        rideInsideHost();
    }
    if (motion.hasModel()) {
        // Done after updatePose, so that the offset is added to the root position of the new pose,
        // and before the pose layers go on top.
        CVector root;
        motion.getBoneOrigin(root, 0);
        motion.setBoneAbsolutePosition(0, root + rootOffset);
    }
    rootOffset.zero();
    applyPoseLayers(dt);
}

void CDaemite::keepCrawlSound(const int32_t state) {
    if (!isStateIn(state, kStateCrawl, kStateCrawlLast)) {
        gSound.stop(crawlSound);
        crawlSound = 0;
        return;
    }
    // Leaves before either branch below, so among three or more counted allies no new sound
    // starts, while one already playing is not stopped.
    if (checkAllies(18, "bogus") >= 3) {
        return;
    }
    if (gSound.isNearListener(position.x, position.y, position.z, kCrawlSoundReach)) {
        if (!gSound.isPlaying(crawlSound)) {
            crawlSound = playSound("daemite-move.wav @ 3");
        }
    } else {
        gSound.stop(crawlSound);
        crawlSound = 0;
    }
}

// moveMode 3 means airborne. A walk that stands, crawls or ends in the air first goes back to mode
// 2 and falls off; walk state 2 takes to the air instead.
void CDaemite::endScriptWalk() {
    const bool airborne = moveMode() == 3;
    switch (scriptWalkState) {
        case 0:
            if (airborne) {
                moveMode() = 2;
                desiredState = kStateFallOff;
            } else {
                desiredState = kStateStand;
                scriptWalkDest = nullptr;
            }
            break;
        case 1:
            if (airborne) {
                moveMode() = 2;
                desiredState = kStateFallOff;
            } else {
                desiredState = kStateCrawl;
            }
            break;
        case 2:
            // From the ground this takes two steps: the first call sets mode 3 and asks for the
            // latch start, and the next one finds the daemite airborne and asks for the jump with
            // its forward speed.
            if (airborne) {
                desiredState = kStateLatchJump;
                velocity.z = 40.0f;
            } else {
                moveMode() = 3;
                desiredState = kStateLatchStart;
            }
            break;
        case 3:
            desiredState = kStateStand;
            if (gConsole != nullptr) {
                gConsole->printf("%s confused while walking to scriptDest!\n", name);
            }
            break;
        default:
            // As a finished walk, but the destination stays.
            if (airborne) {
                moveMode() = 2;
                desiredState = kStateFallOff;
            } else {
                desiredState = kStateStand;
            }
            break;
    }
    // The branches only choose the state; this single call passes it on, including to the
    // controller when the state is already running.
    requestState(desiredState);
}

void CDaemite::decideAndWrite(const float dt) {
    if (aiInControl == 0) {
        return;
    }
    // With a throttle of 0 the goal is decided each frame, otherwise only when the decision timer
    // allows it. The controls are written in either case, from the last goal and destination.
    if (decisionThrottle == 0 || pollDecisionTimer()) {
        goal = decideAiState(dt);
        destination = chooseDestination();
    }
    writeControls();
}

void CDaemite::thinkByMotionState(const int32_t state, const float dt) {
    // State 63 is left out, though the branch for 59 to 67 further down includes it. The sound
    // starts again only when the last one has ended.
    if (isStateIn(state, 59, 62) || isStateIn(state, 64, 67)) {
        if (!gSound.isPlaying(voiceHandle)) {
            voiceHandle = playSound("daemite-out?.wav");
        }
    }
    // The first branch that matches is taken, so the order counts if the ranges of two branches
    // ever overlap. Standing and falling off imply that there is no host, so he is released here.
    if (isStateIn(state, 0, 2) || state == 30 || state == kStateFallOff) {
        leaveHost(false);
        moveMode() = 2;
        decideAndWrite(dt);
        selectMotion(dt);
    } else if (state == kStateRideOut) {
        moveMode() = 2;
        // The tail attack sets this flag; the last three tail parts are shown again on the way
        // out.
        if (tailTucked != 0) {
            hideParts({kPartTail4, kPartTail5, kPartTail6}, 1);
        }
        CSoldier* const soldier = hostSoldier();
        // A host who is gone, dying or dead is left with the same flag that die uses for a killed
        // daemite.
        if (soldier == nullptr || soldier->deathState() != 0) {
            leaveHost(true);
        }
    } else if (state == kStateTailAttack || isStateIn(state, kStateAttackNear, kStateAttackFarAlt)) {
        if (CCharacter* const victim = victimInfo.victim) {
            turnTowardPoint(&victim->position);
        }
        if (state == kStateTailAttack) {
            tailTucked = 1;
        }
        moveMode() = 2;
        // strike is called on each frame whose phase lies from 1 to 2, both included, and not just
        // once per attack.
        const float phase = motion.getNormalizedFrame();
        if (phase >= 1.0f && phase <= 2.0f) {
            strike(state);
        }
    } else if (isStateIn(state, kStateCrawl, kStateCrawlLast)) {
        moveMode() = 2;
        decideAndWrite(dt);
        selectMotion(dt);
    } else if (isStateIn(state, kStatePounce, kStatePounceLand)) {
        // desiredState is checked too, because a landing may have been requested while the pounce
        // motion is still playing. Without that the daemite would be put back into the air.
        if (state != kStatePounceLand && desiredState != kStatePounceLand) {
            moveMode() = 3;
            tryPounce();
        } else {
            moveMode() = 2;
        }
        selectMotion(dt);
    } else if (state == kStateLatchJump) {
        moveMode() = 3;
        if (aiInControl != 0) {
            tryLatchJump();
        }
        if (host.get() != nullptr) {
            // Latched on: the approach the host's answer chose stands.
            return;
        }
        // process clears the forward speed at the end of each frame, so it has to be set anew
        // here: 40 at a step of 0.05 seconds gives 2 units.
        velocity.z = 40.0f;
        selectMotion(dt);
    } else if (state == kStateHeadBurst || state == kStateHeldOn || isStateIn(state, 25, 29)) {
        thinkInfesting(state, dt);
    } else if (isStateIn(state, kStateDeadFirst, kStateDeadLast)) {
        // leaveBloodPool is tried each frame until it lays the pool. After that, process returns
        // early once the body is on the ground.
        yawDelta = 0.0f;
        moveMode() = 0;
        leaveBloodPool(kCreatureBloodType, true);
    } else if (state == 42 || state == 43 || state == 48 || state == 49) {
        lieStill(state);
    } else if (isStateIn(state, 52, 58)) {
        clearPendingRequest();
        yawDelta = 0.0f;
        moveMode() = 2;
    } else if (state == kStateFalling) {
        // A ground height equal to the daemite's own may simply not have been measured yet and
        // would look like a landing, so it is tested afresh. At height 10 with ground at 7 the
        // fall goes on; with ground at 8.5 the landing is requested.
        if (groundHeight == position.y) {
            groundHeight = testWorldCollision();
        }
        if (position.y - groundHeight < 2.0f) {
            requestState(kStateLanding);
        }
    } else if (isStateIn(state, 59, 67)) {
        // In these states the victim and his sight are kept up to date, but no goal or destination
        // is decided.
        victimInfo.sightState = chooseVictim(dt);
    }
}

bool CDaemite::handleMotionEvent(const int32_t event) {
    switch (event) {
        case kEventLeap:
            // The upward part goes into velocity, and the two level parts become one forward
            // length: 3 and 4 give 5.
            velocity.y += leapSolution.y;
            leapVector.z = std::sqrt(leapSolution.x * leapSolution.x + leapSolution.z * leapSolution.z);
            return true;
        case kEventQuiet:
            // Claiming the event without doing anything keeps it from being played as a footstep.
            return true;
        case kEventEmbed:
            // The struggle motion is jumped to by name, so the controller is also given the
            // matching state to keep it from leaving again. The daemite is then turned by half a
            // circle on the spot.
            desiredState = kStateApproachFinal;
            motion.setMotionByName("imbedstruggle", 0.0f);
            finalApproachPhase = 0.0f;
            motion.setDesiredState(kStateApproachFinal);
            setPositionAndOrientation(position, CVector{angles.x, wrapAngle(angles.y + kPi), angles.z});
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Wounds, damage and death

int32_t CDaemite::checkWounds(const float dt) {
    // Not a plain query: a call bleeds the daemite by dt, can kill it and feeds its stumps with
    // blood. The result is 4 without head1, 2 with a main tail part gone, 3 for lighter losses
    // without a host, and else 0.
    const int32_t previous = woundLevel();
    const int32_t state = currentState();
    const bool hosted = host.get() != nullptr;
    const auto bleed = [&](const float share) {
        const float loss = share * hitPoints;
        // At 100 hit points and a share of 0.8 the loss is 80 a second, or 4 in a step of 0.05. At
        // 12 hit points the loss is 9.6, below the least, so 10 go at once. A mere share would
        // shrink for ever and not reach zero.
        hitPoints -= loss >= kLeastBleed ? loss * dt : kLeastBleed;
    };
    // Losing head1 bleeds with or without a host, except in these two states. The tail and torso
    // wounds below bleed only while there is no host.
    if (previous == 4 && state != kStateSlide && state != kStateBelly) {
        bleed(kBleedHeadShare);
    } else if (!hosted &&
               (previous == 2 || !hasPart(kPartTorso1) || !hasPart(kPartTorso2) || !hasPart(kPartTorso3))) {
        bleed(kBleedTailShare);
    }
    if (hitPoints <= 0.0f) {
        // This blow has a position but no attacker. While hit points stay at 0 the call repeats
        // each frame; die returns early once the dying motion runs.
        SDamageInfo wound;
        wound.position = position;
        die(wound);
    }
    if (!hosted && deathState() != 2) {
        // The pairs here and in the list below match those of kTargetPoints, so a part's stump and
        // its aim point share a bone.
        const int32_t sprays[][2] = {{kPartHead2, kBoneFace},
                                     {kPartTorso1, kBoneHead},
                                     {kPartTorso2, kBoneNeck},
                                     {kPartTorso3, kBoneSpine3},
                                     {kPartTail1, kBoneSpine2}};
        for (const auto& row : sprays) {
            sprayFromStump(partIndex[row[0]], classBone[row[1]], 1.0f);
        }
        const int32_t bleeds[][2] = {{kPartTail2, kBoneSpine1},
                                     {kPartTail3, kBoneTail1},
                                     {kPartTail4, kBoneTail},
                                     {kPartTail5, kBoneTail3},
                                     {kPartTail6, kBoneTail4}};
        for (const auto& row : bleeds) {
            bleedFromStump(partIndex[row[0]], classBone[row[1]], 1.0f);
        }
    }
    if (!hasPart(kPartHead1)) {
        return 4;
    }
    // The numbers are not a scale: 2 is tested before 3. A lost tail6 alone gives 3, but with
    // tail5 gone as well the result is 2.
    for (const int32_t part : {kPartTail1, kPartTail2, kPartTail3, kPartTail4, kPartTail5}) {
        if (!hasPart(part)) {
            return 2;
        }
    }
    if (!hosted && (!hasPart(kPartTail6) || !hasPart(kPartR4Arm) || !hasPart(kPartL4Arm))) {
        return 3;
    }
    return 0;
}

int32_t CDaemite::chooseHitReaction(const SDamageInfo& damage) const {
    // Without a source the hit point itself serves as the direction. A source straight to the
    // positive x side gives a yaw of pi/2, band 3, and so one of the two right-hand reactions.
    CVector local = damage.hitPoint;
    if (damage.source != nullptr) {
        worldToLocal(local, damage.source->position);
    }
    switch (sideOfYaw(std::atan2(local.x, local.z))) {
        case 0:
            return kStateHitBehind;
        case 2:
            // Each side has two motions in consecutive states, so the number after kStateHitLeft,
            // and likewise after kStateHitRight, must stay a reaction too.
            return kStateHitLeft + randomInt(0, 1);
        case 3:
            return kStateHitRight + randomInt(0, 1);
        default:
            return kStateHitFront;
    }
}

bool CDaemite::severFromBlow(SDamageInfo& damage, const int32_t part) {
    if (part < 0 || !hasPart(part) || !severAllowed(damage, part)) {
        return false;
    }
    // A sever chance of 0.15 becomes 0.75; from 0.2 upwards the part comes off for sure unless a
    // setting below forbids it.
    float chance = std::min(kSeverFactor * damage.severChance, 1.0f);
    // The later settings win: gratuitous dismemberment overrides invulnerability, and blood
    // switched off overrides both.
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
    if (damage.damageCode == kDamageCodeBurst || damage.damageType == kDamageBlast) {
        // Each of the three is equally likely: one third for head1, then half of the remaining two
        // thirds for each of the others.
        severFlying(randomChance(1.0f / 3.0f) ? kPartHead1 : (randomChance(0.5f) ? kPartHead2 : kPartJaw),
                    damage.direction, kCreatureBloodType);
        const int32_t left[] = {kPartLArm, kPartL4Arm};
        const int32_t right[] = {kPartRArm, kPartR4Arm};
        const int32_t tail[] = {kPartTail6, kPartTail5, kPartTail4, kPartTail3, kPartTail2, kPartTail1};
        const int32_t torso[] = {kPartTorso1, kPartTorso2, kPartTorso3};
        // One arm part from each side and one tail part; -1 marks an empty place that only a burst
        // fills, with a torso part. The torso goes last because severing it first would take the
        // arms that hang from it along.
        int32_t picks[4] = {left[randomInt(0, 1)], right[randomInt(0, 1)], tail[randomInt(0, 5)], -1};
        if (damage.damageCode == kDamageCodeBurst) {
            picks[3] = torso[randomInt(0, 2)];
        }
        for (const int32_t pick : picks) {
            if (pick >= 0) {
                CVector along;
                randomDirectionInCone(along, damage.direction, kPi);
                severFlying(pick, along, kCreatureBloodType);
            }
        }
        // Whatever did not fly off is hidden too, so hasPart is false for each part from here on
        // and no aim points are left.
        for (int32_t i = 0; i < kPartCount; ++i) {
            motion.setPartStatus(partIndex[i], 0);
        }
    } else {
        severFlying(part, damage.direction, kCreatureBloodType);
    }
    // Raised in the caller's own record, so that the code handling the blow afterwards,
    // CEnemy::takeDamage included, sees it.
    damage.bloodFactor *= kDaemiteBloodOnSever;
    return true;
}

void CDaemite::takeDamage(SDamageInfo& damage) {
    // The host cannot hurt the daemite he carries, whether he is the source himself or the
    // attacker behind it, and daemites do not hurt each other. These returns come before the
    // serial is noted.
    CSoldier* const soldier = hostSoldier();
    const CBraskActor* const attackerActor = hitAttacker(damage);
    if (soldier != nullptr && (damage.source == soldier || attackerActor == soldier)) {
        return;
    }
    if (damage.source != nullptr && actorIsA(damage.source, "CDaemite")) {
        return;
    }
    // One blow may reach the daemite several times with the same serial; only the first counts,
    // and repeats report no damage dealt.
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    lastDamageSerialSeen = damage.serial;

    // NaN and negative blows are none.
    float amount = damage.amount > 0.0f ? damage.amount : 0.0f;
    const int32_t state = currentState();
    // A bullet of 30 counts as 3, and a sever chance of 0.2 as 0.02, which severFromBlow then
    // raises to 0.1.
    if (damage.damageType == kDamageBullet) {
        amount *= kBulletShare;
        damage.severChance *= kBulletShare;
    }
    // Comes after the cut for bullets, so a bullet on a dying daemite also gets 0.9. Multiplied by
    // 5 and capped, that is certain unless a setting forbids severing.
    if (damage.damageType == kDamageBlade || isDyingState(state)) {
        damage.severChance = std::max(damage.severChance, kBladeSeverChance);
    }
    int32_t part = classPartOf(damage.hitPart);
    // With a host of this kind, neither severing nor the scaling by part applies.
    const bool riding = soldier != nullptr && soldier->soldierType == kRidingKind;
    if (!riding) {
        bool scale = true;
        // A blow that could sever but struck no known part is laid on torso2 if it is a blast or
        // the daemite is dying. Otherwise it is neither scaled nor allowed to sever.
        if (damage.severChance > 0.0f && part < 0) {
            if (damage.damageType == kDamageBlast || isDyingState(state)) {
                part = kPartTorso2;
            } else {
                scale = false;
            }
        }
        bool severed = false;
        // torso3 is the root of the part tree and is left alone here. Elsewhere a blow of 20
        // counts as 40 on the head, 20 on torso1 and 10 on an arm or the tail.
        if (scale && part != kPartTorso3) {
            severed = severFromBlow(damage, part);
            if (part == kPartHead1 || part == kPartHead2) {
                amount *= 2.0f;
            } else if (part != kPartTorso1) {
                amount *= 0.5f;
            }
        }
        if (severed) {
            damage.severed = 1;
        } else if (damage.damageType == kDamageBlade || damage.damageType == kDamageKick) {
            damage.cutFlag = 1;
        }
    }
    // While hosted, only the head parts can be hurt, except by gas, which works whatever was hit.
    if (host.get() != nullptr && part != kPartHead1 && part != kPartHead2 && damage.damageType != kDamageGas) {
        amount = 0.0f;
    }
    // Written before the source is told, so that it learns the final amount. A dying daemite gets
    // this far too and can still lose parts, but the return below spares its hit points and
    // morale.
    damage.amount = amount;
    damage.dealtAmount = amount;
    damage.notifySource(this);
    if (deathState() != 0) {
        return;
    }

    if (hitPoints > 0.0f) {
        // Taken from the hit points before the blow: 20 damage at 50 left costs 0.4 morale.
        morale -= amount / hitPoints;
    }
    // The negated test also turns NaN into 0.
    if (!(morale >= 0.0f)) {
        morale = 0.0f;
    }
    hitPoints -= amount;
    if (hitPoints <= 0.0f) {
        die(damage);
    } else if (host.get() == nullptr && morale < kPlayDeadMorale) {
        // Playing dead needs a whole body, so a wounded daemite does not try it. This call also
        // bleeds, as the one in process does.
        if (checkWounds(gGame->frameStep) == 0) {
            gSound.stop(voiceHandle);
            sayHurt();
            goal = kGoalPlayingDead;
            playDeadTimer = randomFloat(15.0f, 20.0f);
        }
    } else {
        if (host.get() == nullptr) {
            // A quarter of the bullets bring no reaction motion; other blows bring one each time.
            // A hosted daemite skips reactions altogether.
            if (!(damage.damageType == kDamageBullet && randomChance(kBulletReactionSkip))) {
                const int32_t reaction = chooseHitReaction(damage);
                if (reaction >= 0) {
                    requestState(reaction);
                }
            }
        } else if (maxHitPoints > 0.0f && hitPoints / maxHitPoints < kLeaveHostShare) {
            // With 100 hit points at most, it stays with the host at 20 and leaves him at 19.
            leaveHost(false);
        }
        if (hasPart(kPartHead2) && deathState() != 2) {
            playSpeech(kSpeechHurt, "daemite", "CDaemite", 0);
        }
    }
    // Reached after a killing blow as well, but not for one on a daemite that was already dying
    // when it was struck.
    CEnemy::takeDamage(damage);
}

void CDaemite::die(SDamageInfo& damage) {
    // Cleared even when the daemite is already dying. The test that follows keeps a second call
    // from starting another death motion or line.
    hitPoints = 0.0f;
    if (deathState() != 0) {
        return;
    }
    if (host.get() != nullptr) {
        leaveHost(true);
    }
    CVector local = damage.hitPoint;
    if (damage.source != nullptr) {
        worldToLocal(local, damage.source->position);
    }
    // A blow from in front picks state 32 or 33, one from behind 34 or 35. These lie in the
    // class's dying range, so deathState gives 1 as soon as the motion runs.
    requestState(local.z >= 0.0f ? 32 + randomInt(0, 1) : 34 + randomInt(0, 1));
    if (hasPart(kPartHead2) && deathState() != 2) {
        playSpeech(kSpeechDie, "daemite", "CDaemite", 0);
    }
}

void CDaemite::lieStill(const int32_t state) {
    // The lying states fall in the class's dying ranges, so deathState gives 1 here although hit
    // points remain, and takeDamage takes none of them away.
    moveMode() = 0;
    if (playDeadTimer > 0.0f) {
        CCharacter* const victim = victimInfo.victim;
        // With no victim, or one within 10, it waits until the timer has run out. A victim who
        // moves further off lets it get up early.
        if (victim == nullptr || (victim->position - position).length() <= kGetUpDistance) {
            return;
        }
    }
    moveMode() = 2;
    goal = kGoalRelaxed;
    // Each lying state has its getting-up motion two numbers on: 42 leads to 44 and 49 to 51.
    requestState(state + 2);
}

// ---------------------------------------------------------------------------------------------
// The harpoon

void CDaemite::harpoonMe(SFeedInfo& feed) {
    // Whoever sends the request becomes the victim at once, marked with sight 2, whatever kind of
    // request it is.
    if (CCharacter* const harpooner = castActor<CCharacter>(feed.requester)) {
        victimInfo.victim = harpooner;
        victimInfo.sightState = 2;
    }
    // The cases change this copy, and the last line writes it back to the request. A case must
    // therefore break and not return.
    SHarpoonExchange exchange = readHarpoonExchange(feed);
    // The chain holds the daemite by its head, so one without head1 or inside a host cannot be
    // held.
    const bool holdable = hasPart(kPartHead1) && host.get() == nullptr;
    if (holdable) {
        exchange.point = getBoneWorldPos(classBone[kBoneHead]);
    }
    const CVector still = {0.0f, 0.0f, 0.0f};
    switch (feed.kind) {
        case kHarpoonQuery:
            // A query only answers whether the hold would work and hands over the pose; it does
            // not change the motion.
            feed.handled = holdable ? 1 : 0;
            std::copy(std::begin(kHarpoonHoldParams), std::end(kHarpoonHoldParams), exchange.harpoonParams);
            break;
        case kHarpoonCaught:
            // The side she hooked it from picks the held and struck motions.
            if (feed.requester != nullptr) {
                CVector local;
                worldToLocal(local, feed.requester->position);
                harpoonSide = local.z > 0.0f ? 1 : 0;
            }
            if (hasPart(kPartHead1) && randomChance(kDaemiteHarpoonTearChance)) {
                // With no velocity the torn-off head is not thrown. The piece goes back through
                // the exchange, and is null if none could be made.
                exchange.severedPart = severFlying(kPartHead1, still, kCreatureBloodType);
            }
            feed.handled = 0;
            break;
        case kHarpoonPulled: {
            const int32_t state = harpoonSide != 0 ? kStateHarpoonFront : kStateHarpoonBack;
            // Asking only on a change keeps the held motion from being requested again while the
            // pull goes on.
            if (currentState() != state) {
                requestState(state);
            }
            break;
        }
        case kHarpoonStruck: {
            const int32_t state = harpoonSide != 0 ? kStateHitFront : kStateHitBehind;
            if (currentState() != state) {
                requestState(state);
            }
            sayHurt();
            break;
        }
        case kHarpoonReleased:
            if (deathState() == 0) {
                requestState(kStateStand);
            }
            // The chain may have tilted the daemite; the yaw is kept, and pitch and roll go back
            // to level.
            setOrientationKeepMotion(CVector{0.0f, angles.y, 0.0f});
            break;
        case kHarpoonLatch: {
            // The exchange names a model part, so it is turned into a class slot first; a part
            // that is unknown or gone ends the step without harm.
            const int32_t part = classPartOf(exchange.part);
            if (part < 0 || !hasPart(part)) {
                break;
            }
            const bool severable = !isOneOf(part, {kPartTorso1, kPartTorso2, kPartTorso3});
            // Below 65 hit points a limb comes off for sure, else nine times in ten. Losing the
            // part replaces the blow below and costs no hit points here.
            if (severable && randomChance(hitPoints < kHarpoonWeakHitPoints ? 1.0f : kHarpoonCutChance)) {
                exchange.severedPart = severFlying(part, still, kCreatureBloodType);
                break;
            }
            SDamageInfo blow;
            blow.damageType = kDamageKnockDown;
            // The first hero stands in as the source so that the reaction and a possible death
            // face her side.
            blow.source = gHeroes[0];
            if (blow.source != nullptr) {
                worldToLocal(blow.hitPoint, blow.source->position);
            }
            requestState(chooseHitReaction(blow));
            sayHurt();
            // Reached for a torso part or a failed cut: 100 hit points drop to 35, and 65 or fewer
            // mean death.
            hitPoints -= kHarpoonBlow;
            if (hitPoints <= 0.0f) {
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
// Properties

void CDaemite::exchangeProperties() {
    CCreatureFrame::exchangeProperties();
    const bool loading = propertyLoading();
    const int32_t version = loading ? loadedVersion : kVersion;
    // The saved reference is used rather than get(), so that a reserved marker kept from loading
    // is written out again.
    CBraskActor* hostRef = host.saved();
    propertyActorRef(&hostRef, "host");
    if (loading) {
        // A marker names no host; the handle keeps it for the next save.
        host.clear();
        if (isReservedActorRef(hostRef)) {
            host = hostRef;
        } else if (hostRef != nullptr) {
            // setupClass repeats this test for a host that arrives by another way.
            if (castActor<CSoldier>(hostRef) != nullptr) {
                host = hostRef;
            } else {
                debugPrintf("CDaemite '%s': host '%s' is not a soldier - cleared\n", name, hostRef->name);
            }
        }
    }
    // Older blocks do not carry this value, so for them the field keeps what it had.
    if (version >= 4) {
        propertyInt(&decisionThrottle, nullptr);
        // decideAndWrite treats any value but 0 as throttled, so a stray one is brought back to
        // deciding each frame.
        if (loading && decisionThrottle != 0 && decisionThrottle != 1) {
            debugPrintf("CDaemite '%s': decisionThrottle %d is neither 0 nor 1 - taken as 0\n", name,
                        decisionThrottle);
            decisionThrottle = 0;
        }
    }
}
