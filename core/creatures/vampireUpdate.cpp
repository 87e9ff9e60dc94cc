/*
 * Counts down the vampire's timers and turns the events of its motion into effects. advanceMotion
 * feeds a time step to the motion and hands each non-zero event to handleMotionEvent, which
 * launches leaps, heals or plays footsteps. A launch chooses between the victim's position and the
 * stored leapPoint with leapPathBlocked, then leaves its result in velocity.y and leapVector.z.
 */
#include "core/anim/motion.h"
#include "core/creatures/vampire.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"

#include <cmath>

namespace {

constexpr int32_t kEventLeapLaunch = 11006;
constexpr int32_t kEventHeal = 11007;
constexpr int32_t kEventFootLeft = 11008;
constexpr int32_t kEventFootRight = 11009;
constexpr int32_t kEventLeapRelaunch = 11010;
constexpr int32_t kStateLeapFailed = 43;
// Stacked events may be reported without using up time: the loop is bounded.
constexpr int32_t kMaxEventsPerAdvance = 64;
constexpr float kRageDrainRate = 50.0f;
constexpr float kLaunchRise = 2.0f;
constexpr float kMinLaunchSpeed = 32.0f;
constexpr float kMaxLaunchSpeed = 64.0f;
constexpr float kMinFlightTime = 0.1f;
constexpr float kMaxFlightTime = 5.0f;
constexpr float kMinLaunchAngle = 0.01745329f;
constexpr float kMaxLaunchAngle = 1.48353f;

void countDown(float& timer, const float dt) {
    timer = std::fmax(timer - dt, 0.0f);
}

}  // namespace

void CVampire::requestState(const int32_t state) {
    // Without a motion list there is no stateCount to check against, so the request is dropped, as
    // is a state at or past the count.
    if (motion.getMotionList() != nullptr && state < motion.getMotionList()->stateCount) {
        motion.setDesiredState(state);
    }
}

void CVampire::updateTimers(const float dt) {
    frenzyTimer -= dt;
    if (frenzyTimer < 0.0f) {
        frenzied = 0;
        frenzyTimer = 0.0f;
    } else {
        // Rage drains only while the frenzy timer runs: a step of 0.1 s takes 5 from the meter,
        // which stops at 0.
        rageMeter = std::fmax(rageMeter - kRageDrainRate * dt, 0.0f);
    }
    countDown(feedTimer, dt);
    countDown(stunTimer, dt);
    countDown(leapCoolDown, dt);
    countDown(deathTimer, dt);
    updateAiTimers(dt);
}

// Sweeps an upright rectangle, as wide as the body, along the straight line to the target and
// reports whether the level stops it.
bool CVampire::leapPathBlocked(const CVector& target) const {
    const CVector d = target - position;
    CVector angles;
    directionToAngles(angles, d);
    // Only the yaw is kept, so the rectangle stands upright even when the target is higher or
    // lower; the sweep along d still covers the height.
    angles.x = 0.0f;
    angles.z = 0.0f;
    SXform turn;
    transformFromAngles(turn, position + CVector{0.0f, kLaunchRise, 0.0f}, angles);
    // The corners are relative to a point kLaunchRise above the feet: with height 6 the rectangle
    // spans 2 to 6, so low steps do not block the leap.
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
    // The victim stands at the target and would otherwise block the path itself.
    query.ignoreAllActors();
    return gPortalSet.collide(query);
}

void CVampire::launchLeap() {
    CVector target = leapPoint;
    if (CCharacter* const victim = victimInfo.victim) {
        target = victim->position;
        if (leapPathBlocked(target)) {
            target = leapPoint;
        } else {
            // A clear path refreshes leapPoint, the target used when a later launch has no victim
            // or a blocked path.
            leapPoint = target;
        }
    }
    const CVector d = target - position;
    CVector facing;
    directionToAngles(facing, d);
    setPositionAndOrientation(position, CVector{0.0f, facing.y, 0.0f});
    // Cleared first, so a failed solution leaves no forward speed from an earlier leap.
    leapVector = CVector{0.0f, 0.0f, 0.0f};
    CVector launch;
    if (solveLeapTrajectory(this, d, kMinLaunchSpeed, kMaxLaunchSpeed, kMinFlightTime, kMaxFlightTime,
                            kMinLaunchAngle, kMaxLaunchAngle, -gGame->gravity, &launch)) {
        velocity.y += launch.y;
        leapVector.z = std::fabs(launch.z);
    } else {
        requestState(kStateLeapFailed);
    }
}

void CVampire::handleMotionEvent(const int32_t event) {
    switch (event) {
        case kEventLeapLaunch:
            launchLeap();
            break;
        case kEventHeal:
            // The cap wins over the roll: 900 of 1000 points become 1000 whatever is drawn.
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
            leapVector.z = std::fabs(leapVelocity.z);
            break;
        default:
            handleFootstepEvent(event);
            break;
    }
}

void CVampire::advanceMotion(const float dt) {
    // The negated test also rejects NaN, and an infinite step would never be used up.
    if (motion.getMotionList() == nullptr || !(dt > 0.0f) || !std::isfinite(dt)) {
        return;
    }
    float left = dt;
    for (int32_t count = 0; left > 0.0f && count < kMaxEventsPerAdvance; ++count) {
        const int32_t event = motion.advance(&left);
        if (event != 0) {
            handleMotionEvent(event);
        }
    }
}

// Stand-in until the per-frame update is written.
void CVampire::process(const float dt) {
    CEnemy::process(dt);
}
