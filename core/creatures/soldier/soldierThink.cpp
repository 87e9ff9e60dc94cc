// The soldier's per-frame process: jet flames, torso aim, bone dissolves, run blends and head room.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/actorType.h"
#include "core/anim/motion.h"
#include "core/anim/skeleton.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/effects/fire.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

using S = CSoldier;

constexpr int32_t kSparkDebris = 20;
constexpr float kFireSparkSize = 2.0f;
constexpr float kFireSparkPeriod = 0.03f;
constexpr float kFireLightRadius = 12.0f;
// The fire sits on the lower spine, moved to the pack.
constexpr CVector kFireOffset = {0.0f, 1.0f, -1.2f};
constexpr float kFireDrift = -5.0f;
constexpr float kFlameSparkPeriod = 0.01f;
constexpr float kFlameLightRadius = 14.0f;
constexpr float kExplosionRadius = 10.0f;
constexpr float kExplosionStrength = 500.0f;
constexpr float kExplosionValue = 4.0f;
constexpr float kFasterTurn = 1.5f;
constexpr float kSoldierTorsoTurnRate = kPi / 4.0f;
constexpr float kNarrowAim = 5.0f;
constexpr float kWideAim = 180.0f;
// In radians, about 80 degrees one way and 70 the other; beyond these aimTorsoAtVictim leaves the
// torso's target as it is.
constexpr float kLowestAimPitch = -1.3962634f;
constexpr float kHighestAimPitch = 1.2217305f;
constexpr float kHeadClearRadius = 0.3f;
constexpr CVector kHeadTop = {0.0f, 0.5f, 0.0f};
constexpr int32_t kFreeIdle = 0;
constexpr int32_t kControlledIdle = 24;
constexpr int32_t kHeavyGunIdle = 30;
constexpr int32_t kScriptWalkState = 31;
constexpr int32_t kScriptRunState = 65;

// The aiming states the torso turns in.
bool aimsTorso(const int32_t s) {
    return inRange(s, 17, 19) || inRange(s, 21, 23) || isOneOf(s, {29, 30, 63, 64}) || inRange(s, 149, 154) ||
           inRange(s, 166, 169) || inRange(s, 172, 174);
}

// The jet keeps climbing in these states: no gravity.
bool climbsOnJet(const int32_t s) {
    return s == kStateTakeOff || inRange(s, 113, 123);
}

// In these states keepHeadOutOfWorld tests the space around the head.
bool leansHead(const int32_t s) {
    return isOneOf(s, {63, 64, 91, 213, 217, 221, 225, 229}) || inRange(s, 232, 245);
}

}  // namespace

// Opaque, without red, and drawn anew on each call, so the light and sparks flicker. Green 40 and
// blue 200 give 0xFF0028C8.
uint32_t CSoldier::jetColour() {
    const auto green = static_cast<uint32_t>(randomInt(30, 50));
    const auto blue = static_cast<uint32_t>(randomInt(175, 255));
    return 0xFF000000u | green << 8 | blue;
}

// Null when the hand index is out of range, there is no hand array, or what he carries is not a
// gun, so callers must test the result.
CGun* CSoldier::heldGun() const {
    if (rightHand < 0 || rightHand >= numCarryHands || carryHands == nullptr) {
        return nullptr;
    }
    return castActor<CGun>(carryHands[rightHand].carried);
}

// The first group passes through others for the whole motion. The last four states do so from
// normalized frame 2.0 on: 1.5 is still solid.
bool CSoldier::ghostsInState(const int32_t state, const float normalizedFrame) {
    if (isOneOf(state, {91, 214, 218, 222, 226, 229, 330}) || inRange(state, 231, 284)) {
        return true;
    }
    return isOneOf(state, {213, 217, 221, 225}) && normalizedFrame >= 2.0f;
}

// The gun type is tested before control, so a controlled soldier with one of these guns also gets
// the heavy idle.
int32_t CSoldier::idleState() const {
    const CGun* const gun = heldGun();
    if (gun != nullptr && isOneOf(gun->gunType, {6, 12, 30})) {
        return kHeavyGunIdle;
    }
    return whoIsControllingMe != nullptr ? kControlledIdle : kFreeIdle;
}

int32_t CSoldier::scriptWalkMotionState() {
    switch (scriptWalkState) {
        case 0:
        case 4:
            // States 0 and 4 end the walk by dropping its destination. State 3 logs the trouble
            // and idles but keeps it.
            scriptWalkDest = nullptr;
            return kFreeIdle;
        case 1:
            return kScriptWalkState;
        case 2:
            return kScriptRunState;
        case 3:
            if (gConsole != nullptr) {
                gConsole->printf("%s confused while walking to scriptDest!\n", name);
            }
            return kFreeIdle;
        default:
            return kFreeIdle;
    }
}

void CSoldier::burnJetpack(const float dt) {
    if (jetpackBurning != 0 && jetpackFuse > 0.0f) {
        const uint32_t colour = jetColour();
        const CVector drift = {randomFloat(kFireDrift, 0.0f), randomFloat(kFireDrift, 0.0f), 0.0f};
        const CSkeleton* const skeleton = motion.getSkeletonPtr();
        const int32_t spine = skeleton != nullptr ? skeleton->findBone("Bip01 Spine", 0) : -1;
        // The same timer paces the sparks here and in jetFlames, each setting its own period when
        // it runs out.
        jetpackSparkTimer -= dt;
        // Without the lower spine there is nowhere to put the fire.
        if (spine >= 0 && spine < motion.boneCount) {
            CVector bone;
            motion.getBoneAbsolutePosition(bone, spine);
            CVector point;
            localToWorld(point, bone + kFireOffset);
            // Sparks come when the timer has run out, while the light is added on every frame the
            // pack burns.
            if (jetpackSparkTimer < 0.0f) {
                gFire->createDebris(&point, &drift, kSparkDebris, kFireSparkSize, 0, 1.0f, colour, 0.5f, 0);
                jetpackSparkTimer = kFireSparkPeriod;
            }
            gSet->addDynamicLight(point, kFireLightRadius, colour, 0, 0);
        } else if (jetpackSparkTimer < 0.0f) {
            jetpackSparkTimer = kFireSparkPeriod;
        }
    }
    // The fuse runs down whether or not the pack burns and is held at zero. Burning decides
    // whether running out means an explosion.
    jetpackFuse -= dt;
    if (jetpackFuse < 0.0f) {
        jetpackFuse = 0.0f;
        if (jetpackBurning != 0 && jetpackExploded == 0) {
            CVector nozzle;
            getJetNozzlePoint(nozzle, 1);
            gFire->createExplosion(nozzle, kExplosionRadius, kExplosionStrength, kExplosionValue, 0,
                                   CVector{0.0f, 0.0f, 0.0f});
            // Set once so later frames, where the fuse is still zero, do not explode again; it
            // also ends the flames in jetFlames.
            jetpackExploded = 1;
            gSound.killSfx(jetpackBurnSound);
        }
    }
}

void CSoldier::jetFlames(const float dt, const int32_t state) {
    if (flying == 0 || jetpackExploded != 0) {
        return;
    }
    const float strength = state == kStateTakeOff || state == kStateClimb ? 2.0f : 1.0f;
    const uint32_t colour = jetColour();
    const CVector flame = {velocity.x * angles.x, -2.0f * angles.y, velocity.z * angles.z};
    CVector right;
    getJetNozzlePoint(right, 1);
    jetpackSparkTimer -= dt;
    if (jetpackSparkTimer < 0.0f) {
        gFire->createDebris(&right, &flame, kSparkDebris, strength, 0, 1.0f, colour, 0.5f, 0);
        jetpackSparkTimer = kFlameSparkPeriod;
    }
    CVector left;
    getJetNozzlePoint(left, 0);
    // One light midway between the two nozzles serves both flames.
    gSet->addDynamicLight((right + left) * 0.5f, kFlameLightRadius, colour, 0, 0);
}

// This just chooses torsoTwistTarget; turnTorsoTowardAim moves the torso there.
void CSoldier::aimTorsoAtVictim(const int32_t state) {
    CGun* const gun = heldGun();
    CCharacter* const victim = victimInfo.victim;
    if (inClassMotionRange() || !aimsTorso(state) || stance == kStanceFlying || gun == nullptr ||
        victim == nullptr || victimInfo.sightState != 1) {
        // With nothing to aim at, the target goes back to no twist, so the torso eases home. The
        // later returns differ: they leave the last target standing.
        setIdentityQuat(torsoTwistTarget);
        return;
    }
    // The wide states here are the ones in which decideAttack accepts any bearing.
    const float limit = isOneOf(state, {152, 153, 154, 167, 169}) ? kWideAim : kNarrowAim;
    if (!isFacingPoint(victim->position, limit)) {
        return;
    }
    CVector fromGun;
    gun->worldToLocal(fromGun, victim->position);
    CVector aim;
    directionToAngles(aim, fromGun);
    // Written as a negated range so that a pitch that is not a number is refused too.
    if (!(aim.x >= kLowestAimPitch && aim.x <= kHighestAimPitch)) {
        return;
    }
    const int32_t spine = soldierBones[kBoneSpine2];
    if (spine < 0 || spine >= motion.boneCount) {
        return;
    }
    // The gun follows the hand of this frame's pose before the line is measured.
    updateCarriedActors(0.0f);
    victim->getCenter(aimPoint);
    torsoTwistTarget = aimBoneAtPoint(spine, gun, aimPoint);
}

void CSoldier::turnTorsoTowardAim(const float dt) {
    // The step grows with dt, so the turn takes the same time at any frame rate. The twist itself
    // is kept between frames in torsoTwist.
    quatTurnToward(torsoTwist, torsoTwistTarget, dt * kSoldierTorsoTurnRate);
    const int32_t spine = soldierBones[kBoneSpine2];
    if (spine >= 0 && spine < motion.boneCount) {
        motion.setBoneRotation(spine, torsoTwist);
    }
}

void CSoldier::updateBoneDissolves(const float dt) {
    for (SBoneDissolve& d : boneDissolves) {
        if (d.part < 0 || !(d.timeLeft > 0.0f)) {
            continue;
        }
        d.timeLeft -= dt;
        if (d.timeLeft > 0.0f) {
            // A bone the skeleton lacks only delays the hiding.
            if (d.bone >= 0 && d.bone < motion.boneCount) {
                // The scale is multiplied by the share of time left: with half of
                // kBoneDissolveTime to go, the factor is 0.5.
                const CVector scale = *motion.getBoneScale(d.bone) * (d.timeLeft / kBoneDissolveTime);
                motion.setBoneScale(d.bone, scale);
            }
            continue;
        }
        // When time is up the part is hidden, and -1 in both fields frees the slot for the next
        // dissolve.
        motion.setPartStatus(d.part, 0);
        d.bone = -1;
        d.part = -1;
    }
}

void CSoldier::blendRuns() {
    if (soldierType == kTypeDiseased) {
        return;
    }
    SMotionTweenInfo tween;
    motion.getTweenInfo(&tween);
    const struct {
        int32_t state;
        int32_t first;
    } runs[] = {{kStatePistolRun, kRunPistolW}, {kStateRifleRun, kRunRifleW}, {kStateFastRun, kRunFastW}};
    for (const auto& run : runs) {
        // The three directions of a run sit side by side in runMotions, so first, first + 1 and
        // first + 2 must stay in the order W, S, E.
        const int32_t w = runMotions[run.first];
        const int32_t s = runMotions[run.first + 1];
        const int32_t e = runMotions[run.first + 2];
        // A run the skeleton lacks is not blended.
        if (w >= 0 && s >= 0 && e >= 0) {
            blendRunDirection(tween, run.state, w, s, e);
        }
    }
}

void CSoldier::keepHeadOutOfWorld(const int32_t state) {
    // An uncontrolled soldier without his head has nothing to keep clear; a controlled one is
    // still tested.
    if (!hasPart(kPartHead1) && whoIsControllingMe == nullptr) {
        return;
    }
    const int32_t head = soldierBones[kBoneHead];
    if (inClassMotionRange() || deathState() == 2 || !leansHead(state) || head < 0 || head >= motion.boneCount) {
        return;
    }
    CVector top;
    transformPoint(top, kHeadTop, *motion.getBoneMatrix(head));
    keepReachClear(&top, kHeadClearRadius);
}

// A frame runs from damage and motion through decisions and movement to the pose. Steps that read
// or change bones come after updatePose, because they need this frame's skeleton.
void CSoldier::process(const float dt) {
    if (CCharacter::updateTimers(dt) == 0) {
        updateCarriedActors(dt);
        return;
    }
    // A soldier whose model was never bound has nothing to play or pose.
    if (!motion.hasModel() || motion.getMotionList() == nullptr) {
        return;
    }
    // Done before the return for dead bodies, so a pack that is alight still burns down and
    // explodes on a corpse.
    burnJetpack(dt);
    if (deathState() == 2 && poolMe != 0 && whoIsControllingMe == nullptr && onGround != 0) {
        gSound.killSfx(jetpackBurnSound);
        return;
    }

    // The state before the motion advances drives the decisions below; it is read again once the
    // pose is made.
    int32_t state = currentState();
    const CGun* const gun = heldGun();
    const float rate = state == kStateFiringHeavy && gun != nullptr ? gun->motionRate : 1.0f;
    setGhostCollision(ghostsInState(state, motion.getNormalizedFrame()));
    advanceMotion(dt * speed * rate);
    if (rootMotionSuppressed != 0) {
        // Dropping the motion's own travel here keeps it out of this frame's move.
        motion.motionDelta.zero();
    }
    // A full rate of pi a second: 18 degrees for dt 0.1, or 27 for a type that turns faster while
    // root motion is suppressed.
    turnRate = dt * kPi * (turnsFaster(soldierType) && rootMotionSuppressed != 0 ? kFasterTurn : 1.0f);
    // updateWounds still reads the old bodyState while it works out the new one, so the result is
    // stored after it returns.
    bodyState = updateWounds(dt);
    updateTimers(dt);

    CCharacter* const victim = victimInfo.victim;
    // A victim gone or dead is dropped before any decision uses it. The live test must stand
    // first, since deathState is called on the pointer.
    if (victim != nullptr && (!isLiveActor(victim) || victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }
    if (soldierType == kTypeDiseased) {
        playSpeech(kSpeechAmbient);
    }

    // On 0 the soldier decides for himself, on 1 his motion is handled with aiInControl off, and
    // any other value is the scripted walk, where checkFall has first claim on the motion.
    const int32_t follow = updateFollow(dt);
    if (follow == 0) {
        aiInControl = 1;
        // Without patrol, script victim, hunting or victim there is nothing to decide, so he just
        // idles.
        if (hasPatrolPattern() || scriptVictim != nullptr || isHuntingOn() || victimInfo.victim != nullptr) {
            handleMotionState(state, dt);
        } else {
            desiredState = idleState();
            motion.setDesiredState(desiredState);
        }
    } else if (follow == 1) {
        aiInControl = 0;
        handleMotionState(state, dt);
    } else if (!checkFall(state)) {
        desiredState = scriptWalkMotionState();
        if (desiredState != currentState()) {
            motion.setDesiredState(desiredState);
        }
    }

    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    jetFlames(dt, state);
    if (!climbsOnJet(state)) {
        applyGravity(dt);
    }
    decayPushVelocity(dt);

    // The two velocities are scaled by dt, while moveDelta and the motion's delta are already
    // distances for this frame.
    CVector move = pushVelocity * dt + velocity * dt + moveDelta + motion.motionDelta;
    // A soldier holding its post may turn and animate but not leave its place.
    if (holdPosFlag != 0 && follow == 0) {
        move.x = 0.0f;
        move.z = 0.0f;
    }
    groundHeight = testWorldCollision();
    moveWithCollision(&move);
    // The controller is carried along after the collision, so it ends up where the soldier really
    // stopped.
    if (whoIsControllingMe != nullptr) {
        whoIsControllingMe->setPositionAndOrientation(position, angles);
    }
    applyPendingTurn();
    motion.updatePose();
    state = currentState();

    // The order matters: the target is set before the torso turns toward it, and the head is
    // tested last, once the twist and the pose layers have placed it.
    aimTorsoAtVictim(state);
    turnTorsoTowardAim(dt);
    updateBoneDissolves(dt);
    blendRuns();
    applyPoseLayers(dt);
    keepHeadOutOfWorld(state);

    // Both distances were used in this frame's move; left standing they could be added again in
    // the next.
    motion.motionDelta.zero();
    moveDelta.zero();
}
