// The creature frame every creature runs on: binding, placing, motions, timers and the victim.
#include "core/creatures/creatureFrame.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/anim/dmodel.h"
#include "core/anim/skeleton.h"
#include "core/characters/enemyNames.h"
#include "core/effects/bodyPart.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <cmath>

namespace {

// A victim's last known position is refreshed once he stands more than this far from it, which
// spares a sight test for small steps.
constexpr float kVictimMovedDistance = 2.0f;
// The states process hands to followScriptWalk; they equal that method's default arguments, so
// change both together.
constexpr int32_t kWalkState = 4;
constexpr int32_t kRunState = 5;

// Both ends count: a key marked 1 to 2 is exchanged at versions 1 and 2 and skipped at 3.
bool versionHasKey(const SLegacyKey& key, const int32_t version) {
    return version >= key.fromVersion && version <= key.toVersion;
}

}  // namespace

// Only a pointer to the class description is kept, so the description must outlive the creature.
// The bone and part tables stay at -1 until setup binds them.
CCreatureFrame::CCreatureFrame(const SCreatureClass& creatureClass) : classInfo(&creatureClass) {
    // The per-instance arrays have a fixed size and setup fills them by these counts, so a
    // description that is too large has to stop here.
    if (creatureClass.boneCount > kMaxCreatureBones || creatureClass.partCount > kMaxCreatureParts) {
        FATAL_ERROR("CCreatureFrame - %s names too many bones or parts", creatureClass.type->name);
    }
    for (int32_t& bone : classBone) {
        bone = -1;
    }
    for (int32_t& part : partIndex) {
        part = -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Binding and placing

void CCreatureFrame::setup() {
    // The order matters: the enemy's set-up and preCache come before the skeleton and model are
    // fetched, names are turned into indices next, and the part tree and head slots are built from
    // those indices.
    CEnemy::setup();
    motion.preCache();
    const SCreatureClass& c = *classInfo;
    const CSkeleton* const skeleton = motion.getSkeletonPtr();
    for (int32_t i = 0; i < c.boneCount; ++i) {
        classBone[i] = skeleton->findBone(c.boneNames[i], 1);
    }
    const CDeformableModel* const model = motion.getModelPtr();
    for (int32_t i = 0; i < c.partCount; ++i) {
        partIndex[i] = model->findPart(c.partNames[i], 1);
    }
    // Showing the parts is what makes hasPart true. Since spawn runs setup again, a creature that
    // lost parts gets them back when it is spawned anew.
    for (int32_t i = 0; i < c.partCount; ++i) {
        motion.setPartStatus(partIndex[i], 1);
    }
    // Rows hold class slots, while setPartParent is given model indices. A row with parent -1
    // makes its part a root.
    for (int32_t i = 0; i < c.partParentCount; ++i) {
        const SPartParentRow& row = c.partParents[i];
        setPartParent(partIndex[row.part], row.parent >= 0 ? partIndex[row.parent] : -1);
    }
    pathRequest.setCellMask(c.pathCellMask);
    if (hasPatrolPattern()) {
        collectPatrolPoints(c.pathCellMask);
    }
    alertInfo.heardState = kNoAllySignal;
    alertInfo.shoutState = kNoAllySignal;
    headBone = c.headBone >= 0 ? classBone[c.headBone] : -1;
    headPart = c.headPart >= 0 ? partIndex[c.headPart] : -1;
    // Runs last so that a class can use the bound bones and parts and replace values set above.
    setupClass();
}

// Renews the path mask and the patrol points without binding the model again, then goes straight
// to CBraskActor's version.
void CCreatureFrame::enterSet() {
    pathRequest.setCellMask(classInfo->pathCellMask);
    if (hasPatrolPattern()) {
        collectPatrolPoints(classInfo->pathCellMask);
    }
    CBraskActor::enterSet();
}

// Binding comes first, because the idle motion is chosen from what setup has loaded.
void CCreatureFrame::spawn(const CVector& newPosition, const CVector& newAngles) {
    setup();
    desiredState = 0;
    motion.setMotionByName(classInfo->idleMotion, 0.0f);
    // The controller is asked for the state the idle motion already has; otherwise it could still
    // head for a state requested before the spawn.
    const SMotion* const idle = motion.getCurrentMotion();
    if (idle != nullptr) {
        motion.setDesiredState(idle->state);
    }
    CEnemy::spawn(newPosition, newAngles);
    // Set after CEnemy::spawn, so these values stand whatever the base spawn leaves behind.
    aiInControl = 1;
    if (classInfo->moraleOnSpawn) {
        morale = courage + loyalty;
    }
}

// ---------------------------------------------------------------------------------------------
// Queries other actors make

bool CCreatureFrame::hitTest(CCollisionInfo& query) {
    // Set before the early returns too, so a miss also leaves flesh in the query. Once deathState
    // is above 0, only damage and projectile queries can still hit; for other purposes the body is
    // not there.
    query.hitGroundType = GROUND_FLESH;
    if (deathState() > 0 && query.purpose != kPurposeDamage && query.purpose != kPurposeProjectile) {
        return false;
    }
    if (!CCharacter::hitTest(query)) {
        return false;
    }
    // The character's test hands back the result surface of its own query.
    query.hitGroundType = GROUND_FLESH;
    return true;
}

// -1 is a safe answer for the range tests: even an empty range, 0 to -1, does not contain it.
int32_t CCreatureFrame::currentState() const {
    if (motion.getMotionList() == nullptr) {
        return -1;
    }
    const SMotion* const current = motion.getCurrentMotion();
    return current != nullptr ? current->state : -1;
}

// Gives 2 for dead or not live, 1 for dying and 0 otherwise. Dead ranges are tested before dying
// ones, so a state listed in both counts as dead.
int32_t CCreatureFrame::deathState() {
    if (createStatus != CREATE_LIVE) {
        return 2;
    }
    const int32_t state = currentState();
    for (const SStateRange& range : classInfo->dead) {
        if (range.contains(state)) {
            return 2;
        }
    }
    for (const SStateRange& range : classInfo->dying) {
        if (range.contains(state)) {
            return 1;
        }
    }
    return 0;
}

// Takes a class slot, not a model index, and checks its range before using it on partIndex, so -1
// simply gives false.
bool CCreatureFrame::hasPart(const int32_t part) const {
    return part >= 0 && part < classInfo->partCount && motion.getPartStatus(partIndex[part]);
}

// A negative part is turned away first, because slots that are not bound hold -1 and would match
// it.
int32_t CCreatureFrame::classPartOf(const int32_t modelPart) const {
    if (modelPart < 0) {
        return -1;
    }
    for (int32_t i = 0; i < classInfo->partCount; ++i) {
        if (partIndex[i] == modelPart) {
            return i;
        }
    }
    return -1;
}

// The count rises only for shown parts, so the points are packed without gaps, in table order. The
// caller's array needs room for kMaxCreatureTargetPoints.
int32_t CCreatureFrame::getTargetPoints(CVector* const points) {
    int32_t count = 0;
    for (int32_t i = 0; i < classInfo->targetPointCount && count < kMaxCreatureTargetPoints; ++i) {
        const STargetPointRow& row = classInfo->targetPoints[i];
        if (hasPart(row.part)) {
            motion.getBoneOrigin(points[count++], classBone[row.bone]);
        }
    }
    return count;
}

// The first matching row wins, so a derived class has to stand before its base in the table. An
// actor that matches no row scores 0.
int32_t CCreatureFrame::dispositionToward(CBraskActor* const actor) {
    for (int32_t i = 0; i < classInfo->dispositionCount; ++i) {
        const SDispositionRow& row = classInfo->dispositions[i];
        if (actorIsA(actor, row.className)) {
            return actor == lastAttacker ? row.scoreAsAttacker : row.score;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Properties

void CCreatureFrame::exchangeProperties() {
    // Loading goes by the version of the block, saving by the current one. A key whose last
    // version is below the current one is therefore read from old blocks but not written again.
    const SActorType& type = *classInfo->type;
    const bool loading = propertyLoading();
    const int32_t version = loading ? *type.loadedVersion : type.currentVersion;
    if (version < 1 || version > type.currentVersion) {
        reportPropertyError("class version", type.name);
    }
    CEnemy::exchangeProperties();
    for (int32_t i = 0; i < classInfo->legacyKeyCount; ++i) {
        const SLegacyKey& key = classInfo->legacyKeys[i];
        if (!versionHasKey(key, version)) {
            continue;
        }
        switch (key.kind) {
            case kLegacyFloat:
                propertyFloat(&(this->*key.floatMember), key.key);
                // Persona values and rates weigh distances and divide: never NaN or negative.
                if (loading && !(this->*key.floatMember >= 0.0f)) {
                    // The test is written as a negated comparison because NaN fails each
                    // comparison: -1.5 and NaN both end up as 0.
                    this->*key.floatMember = 0.0f;
                }
                break;
            case kLegacyInt:
                propertyInt(&(this->*key.intMember), key.key);
                break;
            case kLegacyString:
                propertyString(this->*key.stringMember, kEnemyTextSize, key.key);
                break;
            case kLegacyActorRef: {
                // A local takes the reference first, so a reserved marker does not reach the
                // member on loading; it becomes null there.
                CBraskActor* actor = this->*key.actorMember;
                propertyActorRef(&actor, key.key);
                if (loading) {
                    this->*key.actorMember = isReservedActorRef(actor) ? nullptr : actor;
                }
                break;
            }
            case kLegacyModel:
                propertyDeformableModel(&motion, key.key);
                break;
            case kLegacyMotionState:
                propertyMotionState(&motion, key.key);
                break;
            case kLegacyDroppedString: {
                char scratch[kLegacyStringSize] = {};
                propertyString(scratch, kLegacyStringSize, key.key);
                break;
            }
            case kLegacyDroppedInt: {
                int32_t scratch = 0;
                propertyInt(&scratch, key.key);
                break;
            }
            case kLegacyDroppedActorRef: {
                CBraskActor* scratch = nullptr;
                propertyActorRef(&scratch, key.key);
                break;
            }
        }
    }
    // -1 is a legal value meaning no current point; a loaded index outside the stored points is
    // brought back to it.
    if (loading && (currentPatrolPointIndex < -1 || currentPatrolPointIndex >= kMaxStoredPatrolPoints)) {
        currentPatrolPointIndex = -1;
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void CCreatureFrame::advanceMotion(const float dt) {
    // process passes dt times speed, so a speed that is not finite is also caught here, before it
    // reaches the controller.
    if (motion.getMotionList() == nullptr || !std::isfinite(dt)) {
        return;
    }
    // The class sees each event first; returning true from handleMotionEvent keeps it from being
    // taken as a footstep.
    motion.playFor(dt, [this](const int32_t event) {
        if (!handleMotionEvent(event)) {
            handleFootstepEvent(event);
        }
    });
}

// Not to be confused with CCharacter::updateTimers, which process calls by itself at the start and
// whose zero result ends the frame.
void CCreatureFrame::updateTimers(const float dt) {
    updateAiTimers(dt);
}

// A negative desiredState means there is no request. Asking only when the state differs keeps a
// running motion from being requested again each frame.
void CCreatureFrame::requestDesiredState() {
    if (desiredState >= 0 && desiredState != currentState()) {
        motion.setDesiredState(desiredState);
    }
}

// isLiveActor is asked before the victim is used. A dying victim, deathState 1, is kept; one that
// is dead is dropped.
void CCreatureFrame::upkeepVictim() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return;
    }
    if (!isLiveActor(victim) || victim->deathState() == 2) {
        victimInfo.victim = nullptr;
        return;
    }
    // A victim 1.5 away from the noted place changes nothing. At 2.5 he is noted anew, but only if
    // he can be seen, so a hidden victim leaves the old place standing.
    if ((victim->position - victimInfo.lastKnownPosition).length() > kVictimMovedDistance &&
        canSee(victim, kAllAround)) {
        victimInfo.lastKnownPosition = victim->position;
    }
}

bool CCreatureFrame::leaveBloodPool(const int32_t bloodType, const bool stopVoice) {
    CBraskActor* const carrier = getCarrier();
    if (poolMe != 0 || (carrier != nullptr && !actorIsA(carrier, "CBarrier"))) {
        return false;
    }
    if (stopVoice) {
        gSound.stop(voiceHandle);
    }
    // Without a skeleton there is no root bone to pool under: the pool spreads where it lies.
    if (gGore != nullptr) {
        gGore->createBloodPool(motion.getSkeletonPtr() != nullptr ? getBoneWorldPos(0) : position, bloodType);
    }
    // Set even when there is no gore system, because process needs it to put the dead creature to
    // rest. The refusals above leave it at 0, so the next call tries again.
    poolMe = 1;
    return true;
}

// The part is a class slot. The parts are severed and the sound is played even when no piece could
// be made, so a null result does not prove that the part is still on.
CBodyPart* CCreatureFrame::severFlying(const int32_t part, const CVector& velocity, const int32_t bloodType) {
    if (!hasPart(part)) {
        return nullptr;
    }
    CBodyPart* const piece = spawnBodyPart(position, angles, &velocity, this, bloodType);
    severPartTree(piece, partIndex[part]);
    playHitSound("limb?.wav");
    if (piece != nullptr) {
        CBodyPart::launch(piece);
    }
    return piece;
}

// Returns the next goal and leaves storing it to the caller, but it does have side effects: it may
// clear the destination, forget the patrol route or reset standRegularTimer.
int32_t CCreatureFrame::huntGoalRule(const int32_t sight, const int32_t lostGoal, const bool startsAttack,
                                     const bool keepsAttacking, const float vertical) {
    const CCharacter* const victim = victimInfo.victim;
    switch (goal) {
        case kGoalSearch:
            return sight == 1 ? kGoalChase : kGoalSearch;
        case kGoalRelaxed:
            if (sight == 1) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            if (sight == 2) {
                return lostGoal;
            }
            // Patrol starts once the ambient stand timer is below 1. The old destination is
            // cleared so that it is not carried into the patrol.
            if (hasPatrolPattern() && standAmbientTimer < 1.0f) {
                destination = nonePoint();
                return kGoalPatrol;
            }
            return kGoalRelaxed;
        case kGoalPatrol:
            // Sight 1 and 2 both end a patrol in Chase. With sight still 2 at the next call, Chase
            // then turns into lostGoal.
            if (sight == 0) {
                if (isAtDestination(arrivalTolerance(), vertical)) {
                    standRegularTimer = 0.0f;
                    return kGoalRelaxed;
                }
                return kGoalPatrol;
            }
            forgetPatrolRoute();
            return kGoalChase;
        case kGoalSearchArea:
            return sight == 1 ? kGoalChase : kGoalSearchArea;
        case kGoalChase:
            if (victim == nullptr) {
                printConsole("%s is chasing, but he's got no victimInfo.victim!", name);
                return kGoalRelaxed;
            }
            if (sight == 2) {
                return lostGoal;
            }
            if (sight == 0) {
                return kGoalRelaxed;
            }
            return startsAttack ? kGoalAttack : kGoalChase;
        case kGoalAttack: {
            if (victim == nullptr) {
                return kGoalRelaxed;
            }
            // A victim straight above or below cannot be reached: step aside.
            const CVector d = victim->position - position;
            // The offsets must hold together: a victim at (1, 7, 0) from here leads to Evading,
            // while one at (1, 5, 0) leaves the choice to keepsAttacking.
            if (std::fabs(d.x) <= 2.0f && std::fabs(d.z) <= 2.0f && (d.y > 6.0f || d.y < -3.0f)) {
                destination = nonePoint();
                return kGoalEvading;
            }
            return keepsAttacking ? kGoalAttack : kGoalChase;
        }
        case kGoalEvading:
            // The destination was cleared on entering this goal, so evading goes on until a new
            // one has been chosen and reached.
            return isSetPoint(destination) && isAtDestination(arrivalTolerance(), vertical) ? kGoalRelaxed
                                                                                            : kGoalEvading;
        default:
            return -1;
    }
}

// Each walk state writes desiredState, so what the AI asked for earlier is replaced while a script
// steers.
void CCreatureFrame::followScriptWalk(const int32_t walkState, const int32_t runState, const int32_t standState) {
    switch (scriptWalkState) {
        case 1:
            desiredState = walkState;
            break;
        case 2:
            desiredState = runState;
            break;
        case 3:
            desiredState = standState;
            if (gConsole != nullptr) {
                gConsole->printf("%s confused while walking to scriptDest!\n", name);
            }
            break;
        case 4:
            desiredState = standState;
            scriptWalkDest = nullptr;
            break;
        default:
            desiredState = standState;
            break;
    }
    requestDesiredState();
}

// Motion events run first, then health, timers and victim upkeep, then the AI, and the gathered
// movement is applied last. Steps that add to velocity or moveDelta must come before the sum
// below.
void CCreatureFrame::process(const float dt) {
    if (CCharacter::updateTimers(dt) == 0) {
        return;
    }
    // A body rests once its pool is laid and it is on the ground; one still in the air goes on so
    // that it can fall.
    if (deathState() == 2 && poolMe != 0 && onGround != 0) {
        return;
    }
    // Only the motion runs at the creature's own speed; health and timers use plain time.
    advanceMotion(dt * speed);
    // Turned into radians for this frame: a class rate of pi at a step of 0.05 seconds allows
    // about 0.157.
    turnRate = dt * classInfo->turnRate;
    updateHealth(dt);
    updateTimers(dt);
    upkeepVictim();

    bool runAi = false;
    // With 0 nothing steers the creature and the AI runs if it hunts or patrols. With 1 think
    // still runs but aiInControl tells it to hold its decisions. For other results the script
    // picks the motion and think is skipped.
    switch (updateFollow(dt)) {
        case 0:
            aiInControl = 1;
            runAi = isHuntingOn() || hasPatrolPattern();
            break;
        case 1:
            aiInControl = 0;
            runAi = true;
            break;
        default:
            followScriptWalk(kWalkState, kRunState, 0);
            break;
    }
    if (runAi) {
        think(dt);
    }

    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    if (!isAirborneState(currentState())) {
        applyGravity(dt);
    }

    // velocity is a speed and is multiplied by time; the other two are already distances for this
    // frame.
    CVector move = velocity * dt + moveDelta + motion.motionDelta;
    groundHeight = testWorldCollision();
    moveWithCollision(&move);
    applyPendingTurn();
    motion.updatePose();
    applyPoseLayers(dt);
    // Both have been used up by the move; left standing, they would be applied again in the next
    // frame.
    motion.motionDelta.zero();
    moveDelta.zero();
}

// The limits belong to the side bands: exactly pi/4 and 3/4 pi give 3. A yaw of 0 gives 1, -pi/2
// gives 2, and 3.0 gives 0.
int32_t sideOfYaw(const float yaw) {
    if (yaw < -0.75f * kPi || yaw > 0.75f * kPi) {
        return 0;
    }
    if (yaw <= -0.25f * kPi) {
        return 2;
    }
    if (yaw >= 0.25f * kPi) {
        return 3;
    }
    return 1;
}

// The state is read before it is cleared, so a second call gives false until the button is pressed
// again.
bool takeButton(SButtonState& button) {
    const bool pressed = buttonStateIsHeld(button);
    buttonStateClear(button);
    return pressed;
}

// The name is the one argument handed on, so the format must hold exactly one %s.
void printConsole(const char* const format, const char* const name) {
    if (gConsole != nullptr) {
        gConsole->printf(format, name);
    }
}
