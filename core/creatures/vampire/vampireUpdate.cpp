// The vampire's per-frame process: timers, motion events, leaps, walks, wounds and body state.
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/anim/motion.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/vampire/vampire.h"
#include "core/creatures/vampire/vampireNames.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/xform.h"

#include <cmath>

namespace {

// Runs the vampire's frame and its leaps. process plays the motion first, and the events met on
// the way go to handleMotionEvent, which may launch a leap by setting velocity and leapVector.
// Timers, the follow or AI step, gravity and knock-back come next, and their sum is moved through
// collision in one go. Death, bleeding, the body state and regrowth are settled after the move,
// and the pose layers and bone simulation finish the frame.
constexpr int32_t kEventLeapLaunch = 11006;
constexpr int32_t kEventHeal = 11007;
constexpr int32_t kEventFootLeft = 11008;
constexpr int32_t kEventFootRight = 11009;
constexpr int32_t kEventLeapRelaunch = 11010;
// Points per second: a meter at 100 would be empty after two seconds of frenzy.
constexpr float kRageDrainRate = 50.0f;
constexpr float kLaunchRise = 2.0f;
constexpr float kMinLaunchSpeed = 32.0f;
constexpr float kMaxLaunchSpeed = 64.0f;
// Launch angles are in radians, about 1 degree here and 85 degrees for the upper limit.
constexpr float kMinLaunchAngle = 0.01745329f;
constexpr float kMaxLaunchAngle = 1.48353f;

// Stops at zero. fmax also returns the zero when the timer is NaN, so a bad value does not last.
void countDown(float& timer, const float dt) {
    timer = std::fmax(timer - dt, 0.0f);
}

}  // namespace

// A state past the end of the motion list is dropped quietly, and the earlier wish stays in force.
void CVampire::requestState(const int32_t state) {
    if (motion.getMotionList() != nullptr && state < motion.getMotionList()->stateCount) {
        motion.setDesiredState(state);
    }
}

// Rage drains only while the frenzy timer runs. Once that timer is at zero, the next positive step
// takes it below zero, which ends the frenzy and leaves the meter alone.
void CVampire::updateTimers(const float dt) {
    frenzyTimer -= dt;
    if (frenzyTimer < 0.0f) {
        frenzied = 0;
        frenzyTimer = 0.0f;
    } else {
        rageMeter = std::fmax(rageMeter - kRageDrainRate * dt, 0.0f);
    }
    countDown(feedTimer, dt);
    countDown(stunTimer, dt);
    countDown(leapCoolDown, dt);
    countDown(deathTimer, dt);
    updateAiTimers(dt);
}

// Sweeps an upright rectangle along the straight line to the target, not along the arc of the
// leap. With radius 2 and height 8 it is 4 wide and reaches from 2 to 8 above position. Pitch and
// roll are dropped to keep it upright, and actors are ignored so that the victim does not block
// its own path.
bool CVampire::leapPathBlocked(const CVector& target) const {
    const CVector d = target - position;
    CVector angles;
    directionToAngles(angles, d);
    angles.x = 0.0f;
    angles.z = 0.0f;
    SXform turn;
    transformFromAngles(turn, position + CVector{0.0f, kLaunchRise, 0.0f}, angles);
    const CVector corners[4] = {{-radius, 0.0f, 0.0f},
                                {radius, 0.0f, 0.0f},
                                {radius, height - kLaunchRise, 0.0f},
                                {-radius, height - kLaunchRise, 0.0f}};
    CCollisionInfo query;
    query.shape = kShapeFaceList;
    query.vertexCount = 4;
    for (int32_t i = 0; i < 4; ++i) {
        transformPoint(query.vertices[i], corners[i], turn);
    }
    // Two triangles that share the diagonal from corner 1 to corner 3 and wind the same way.
    static const int32_t kFaces[2][3] = {{0, 1, 3}, {3, 1, 2}};
    query.faceCount = 2;
    for (int32_t f = 0; f < 2; ++f) {
        for (int32_t k = 0; k < 3; ++k) {
            query.faces[f].index[k] = kFaces[f][k];
        }
    }
    query.setMotion(d);
    query.faceMotion = d;
    query.prepareFaces();
    query.ignoreAllActors();
    return gPortalSet.collide(query);
}

// Prefers where the victim is now, if the way there is clear, and stores that in leapPoint.
// Otherwise it leaps at the point stored earlier.
void CVampire::launchLeap() {
    CVector target = leapPoint;
    if (CCharacter* const victim = victimInfo.victim) {
        target = victim->position;
        if (leapPathBlocked(target)) {
            target = leapPoint;
        } else {
            leapPoint = target;
        }
    }
    const CVector d = target - position;
    CVector facing;
    directionToAngles(facing, d);
    // Only the yaw is taken, so the body stays upright. This turn gives the leap its direction,
    // which is why just the size of launch.z is kept below.
    setPositionAndOrientation(position, CVector{0.0f, facing.y, 0.0f});
    leapVector = CVector{0.0f, 0.0f, 0.0f};
    CVector launch;
    if (solveLeapTrajectory(this, d, kMinLaunchSpeed, kMaxLaunchSpeed, kLeapMinTime, kLeapMaxTime,
                            kMinLaunchAngle, kMaxLaunchAngle, -gGame->gravity, &launch)) {
        velocity.y += launch.y;
        leapVector.z = std::fabs(launch.z);
    } else {
        // With no solution leapVector stays zero, and the vampire goes to its landing instead.
        requestState(kStateLanding);
    }
}

void CVampire::handleMotionEvent(const int32_t event) {
    switch (event) {
        case kEventLeapLaunch:
            launchLeap();
            break;
        case kEventHeal:
            // The gain is capped: with 100 points missing, even the smallest roll of 300 only
            // fills up to maxHitPoints.
            hitPoints = std::fmin(hitPoints + randomFloat(300.0f, 500.0f), maxHitPoints);
            requestState(0);
            break;
        case kEventFootLeft:
        case kEventFootRight:
            // -1 (and 0) name no sound.
            if (footSoundHandle <= 0 || !gSound.isPlaying(footSoundHandle)) {
                footSoundHandle = playSound("vamp-foot?.wav @ 1");
            }
            break;
        case kEventLeapRelaunch:
            // The solution the leap behaviour stored.
            velocity.y += leapVelocity.y;
            // Nothing is solved or aimed again here; the rise is added to velocity while the
            // forward speed replaces the old one.
            leapVector.z = std::fabs(leapVelocity.z);
            break;
        default:
            handleFootstepEvent(event);
            break;
    }
}

void CVampire::advanceMotion(const float dt) {
    motion.playFor(dt, [this](const int32_t event) { handleMotionEvent(event); });
}

// ---------------------------------------------------------------------------------------------
// The frame

namespace {

// The boss's lines take the "o" form of the category.
constexpr int32_t kBossSpeechVariant = 2;
constexpr float kBossSplashSize = 3.0f;
constexpr float kFrenzyRate = 1.5f;
constexpr int32_t kBodyHeadless = 4;
constexpr int32_t kBodyTorsoLost = 5;
constexpr int32_t kBodyLegWound = 2;
// A split push below this size stops.
constexpr float kSplitPushRest = 1.0f;
constexpr float kHandClearRadius = 0.3f;
constexpr CVector kHandTip = {0.0f, 0.5f, 0.0f};

// Holds a part slot and a vampireBones entry, both of which must be translated before the model or
// skeleton can use them.
struct SStump {
    int32_t part;
    int32_t bone;
};

constexpr SStump kArmStumps[] = {
    {CVampire::kPartLArm, CVampire::kBoneLUpperArm},
    {CVampire::kPartL4Arm, CVampire::kBoneLForearm},
    {CVampire::kPartR4Arm, CVampire::kBoneRForearm},
    {CVampire::kPartRArm, CVampire::kBoneRUpperArm},
};

constexpr SStump kDyingHands[] = {
    {CVampire::kPartLHand, CVampire::kBoneLHand},
    {CVampire::kPartRHand, CVampire::kBoneRHand},
};

}  // namespace

// Walk states other than 1 and 2 leave the wish at 0, which is standing. State 4 also clears the
// destination. A request is made only when the state differs from the current one.
void CVampire::followScriptedWalk() {
    int32_t state = 0;
    switch (scriptWalkState) {
        case 1:
            state = kStateWalk;
            break;
        case 2:
            state = kStateRun;
            break;
        case 3:
            debugPrintf("%s confused while walking to scriptDest!\n", name);
            break;
        case 4:
            scriptWalkDest = nullptr;
            break;
        default:
            break;
    }
    if (state != currentState()) {
        requestState(state);
    }
}

void CVampire::forgetDeadVictim() {
    CCharacter* const victim = victimInfo.victim;
    // Liveness is tested first, so deathState is not called on a victim that fails it.
    if (victim != nullptr && (!isLiveActor(victim) || victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }
}

// Each axis loses the fraction dt of itself: 10 becomes 9 at a dt of 0.1. An axis under 1 is set
// to zero, as this decay alone would never quite end. The frame's move is taken from the decayed
// push.
void CVampire::decayKnockBack(const float dt) {
    decayPushVelocity(dt);
    for (float* const component : {&splitPush.x, &splitPush.y, &splitPush.z}) {
        *component -= *component * dt;
        if (std::fabs(*component) < kSplitPushRest) {
            *component = 0.0f;
        }
    }
    splitPushMove = splitPush * dt;
}

// The first match wins, so a lost head outranks a lost torso part, and both outrank a leg wound.
// Legs are judged by their wound value, not by missing parts; arms do not count.
int32_t CVampire::workOutBodyState() const {
    if (!hasPart(kPartHead)) {
        return kBodyHeadless;
    }
    if (!hasPart(kPartTorso1) || !hasPart(kPartTorso2) || !hasPart(kPartTorso3)) {
        return kBodyTorsoLost;
    }
    if (limbWound[kLimbRLeg] > 0.0f || limbWound[kLimbLLeg] > 0.0f) {
        return kBodyLegWound;
    }
    return 0;
}

void CVampire::bleedStumps() {
    sprayFromStump(partIndex[kPartHead], vampireBones[kBoneHead], 1.0f);
    for (const SStump& stump : kArmStumps) {
        bleedFromStump(partIndex[stump.part], vampireBones[stump.bone], 1.0f);
    }
}

void CVampire::keepHandsClear() {
    for (const SStump& hand : kDyingHands) {
        const int32_t bone = vampireBones[hand.bone];
        // A bone that was not found is -1, so the range is checked before its matrix is fetched.
        if (!hasPart(hand.part) || bone < 0 || bone >= motion.boneCount) {
            continue;
        }
        CVector tip;
        transformPoint(tip, kHandTip, *motion.getBoneMatrix(bone));
        keepReachClear(&tip, kHandClearRadius);
    }
}

void CVampire::process(float dt) {
    // The frame time scales every step: never NaN or negative.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) {
        // The negated comparison catches NaN, for which dt < 0 would be false; isfinite is there
        // for infinity.
        dt = 0.0f;
    }
    CCharacter::updateTimers(dt);
    // A vampire whose model was never bound has nothing to play or pose.
    if (!hasModel() || motion.getMotionList() == nullptr) {
        return;
    }
    if (deathState() == 2 && poolMe != 0 && onGround != 0) {
        return;
    }
    if (hasPart(kPartHead)) {
        playSpeech(kSpeechAmbient, "vampire", "CVampire", isBoss() ? kBossSpeechVariant : 0);
    }
    if (isBoss() && position.y < waterHeight) {
        const int32_t foot = vampireBones[kBoneLFoot];
        footSplash(getBoneWorldPos(foot), foot, kBossSplashSize);
        SDamageInfo drowned;
        drowned.damageType = kDamageUnderWater;
        drowned.serial = 0;
        die(drowned);
    }

    // Read before the motion advances, so the behaviour and gravity below act on the state the
    // frame began with. The death test asks for the current state again.
    const int32_t state = currentState();
    // A victim removed or gone dormant since the last frame is dropped before a leap event can aim
    // at it.
    forgetDeadVictim();
    // Frenzy speeds up the motion alone: at speed 1 a dt of 0.02 plays 0.03 seconds, while the
    // timers still get 0.02.
    advanceMotion(dt * speed * (frenzied != 0 ? kFrenzyRate : 1.0f));
    // Half a turn per second, or 3.6 degrees at a dt of 0.02.
    turnRate = kPi * dt;
    updateTimers(dt);
    forgetDeadVictim();

    switch (updateFollow(dt)) {
        case 0:
            aiInControl = 1;
            // With no patrol, victim or hunt, the state's behaviour is skipped. A dying vampire
            // still runs it.
            if (hasPatrolPattern() || scriptVictim != nullptr || isHuntingOn() || victimInfo.victim != nullptr ||
                deathState() != 0) {
                handleMotionState(state, dt);
            }
            break;
        case 1:
            aiInControl = 0;
            handleMotionState(state, dt);
            break;
        case 2:
            followScriptedWalk();
            break;
        default:
            break;
    }
    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);

    if (state != kStateDormant) {
        applyGravity(dt);
        // The landing states count as leaping too, even when the stance is no longer flying.
        const bool leaping = stance == kStanceFlying || state == kStateLanding || state == kStateLanding2;
        applyLeapMotion(dt, leaping ? 1.0f : 0.0f, leaping ? 2.0f : 1.0f);
    }
    decayKnockBack(dt);
    if (movingFlag != 0) {
        motion.motionDelta.zero();
    }
    // The knock-back of a hit moves the vampire as it moves every other creature.
    CVector move = pushVelocity * dt + velocity * dt + moveDelta + motion.motionDelta;
    groundHeight = testWorldCollision();
    moveWithCollision(&move);
    applyPendingTurn();
    motion.updatePose();

    // The boss is spared because its core can grow back. bodyState is worked out anew only further
    // down, so this test reads the earlier value.
    if (!isBoss() && (bodyState == kBodyHeadless || bodyState == kBodyTorsoLost)) {
        hitPoints = 0.0f;
    }
    // Hit points stay at or below zero while death is deferred, so it comes in the first frame
    // whose state no longer defers it. The deathState test prevents a second death.
    if (!defersDeath(currentState()) && hitPoints <= 0.0f && deathState() == 0) {
        SDamageInfo mortal;
        mortal.serial = 0;
        die(mortal);
    }
    if (deathState() != 2) {
        bleedStumps();
    }
    bodyState = workOutBodyState();

    // The last core part shown is whole only once it has grown to full size.
    const bool coreGrowing = regrowingPart >= 0 && regrowDone == 0;
    // regrowCore stands last so that it runs only for a boss with something left to grow. While it
    // returns true, the limbs wait.
    const bool coreGrows = isBoss() && (!isBodyWhole() || coreGrowing) && regrowCore(dt);
    if (!coreGrows && deathState() == 0) {
        gSound.killSfx(regrowSoundHandle);
        regrowSoundHandle = 0;
        regrowLimbs(dt);
    }

    applyPoseLayers(dt);
    if (deathState() == 1 && !inClassMotionRange()) {
        keepHandsClear();
    }
    // Both displacements went into this frame's move; left in place, they would be added again in
    // the next.
    motion.motionDelta.zero();
    moveDelta.zero();
    // Runs after the pose layers and the hand correction, so the simulation follows the finished
    // pose.
    boneSim.update(dt, &motion);
}
