// The heroine on rails: sliding, standing and walking along a rail, her balance on it, jumping off
// it; and the Jump button's jumps, cartwheels and spiral kick.
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/debris.h"
#include "core/effects/fire.h"
#include "core/game/sound.h"
#include "core/props/rail.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Moves the heroine along a rail, keeps her balanced on it, and turns the Jump button into rail
// jumps, ground jumps, cartwheels and the spiral kick. Each slide step works in world space along
// railDirection, looks up the rail at the new place, and hands back the move in her own frame
// before balance is updated. railState is nonzero while she is on a rail, and both leaving and
// jumping off clear it with the two rail timers. The jump code shares jumpHoldTimer and
// spiralKickReady between calls, so a jump arms the kick and a later press fires it.
constexpr float kLevelRailSlope = 0.13f;
constexpr float kMaxRailSpeed = 60.0f;
// Below the restart speed of 6, so a slide restarted from standing is not stopped at once by the
// stand test.
constexpr float kRailStopSpeed = 2.0f;
constexpr float kRailWalkSpeed = 20.0f;
constexpr float kRailRestartSpeed = 6.0f;
constexpr float kUphillDeceleration = -32.0f;
// The search range grows with the frame as a step at top speed does: a frame of 0.05 searches 60 *
// 0.05 + 1.3 = 4.3 units around the new place.
constexpr float kRailSearchPerSecond = 60.0f;
constexpr float kRailSearchBase = 1.3f;
constexpr float kRailStickDeadZone = 0.01f;
// A frame longer than this is taken as this long: the slide moves her by one bounded step.
constexpr float kMaxRailStep = 1.0f;
// A rail whose direction is steeper than this cannot be stood on.
constexpr float kSteepestRail = 0.999f;

// Balance.
constexpr float kBalanceStartTime = 1.0f;
// Roll gained per second at full lean. At a standstill, where the limit is 0.25, she tips from
// upright in about 0.56 seconds.
constexpr float kLeanRate = 0.45f;
constexpr float kWobbleTime = 2.0f;
constexpr float kWobbleRoll = 0.125f;

// Rail jumps.
constexpr float kSideLean = 0.35f;
// Far above kSpiralKickWindow, so the press that made a jump cannot pass the kick's time test.
// Only letting go of the button brings jumpHoldTimer back to 0.
constexpr float kJumpHeld = 999.0f;
constexpr float kSpiralKickWindow = 0.5f;
constexpr float kSpiralKickReach = 20.0f;
constexpr float kFightCallRadius = 25.0f;
constexpr float kFightCallChance = 0.25f;
constexpr int32_t kFightFallBackFar = 3;
constexpr int32_t kMaxFightCalls = 64;

constexpr float kRailSparkSize = 0.02f;
constexpr float kRailSparkCone = kPi / 3.0f;

// Strafe and turn both lean her and may add up past 1, so the sum is clamped: 0.8 + 0.7 gives 1. A
// sum that is not finite counts as no lean.
float leanInput(const SCharacterControls& controls) {
    const float lean = controls.strafe + controls.turn;
    return std::isfinite(lean) ? std::clamp(lean, -1.0f, 1.0f) : 0.0f;
}

// A rail direction made unit and downhill; false for one that is zero, not a number or too
// steep to stand on.
bool usableRailDirection(CVector& direction) {
    // The direction is changed in place, so callers hold a unit vector after a true result and can
    // use dot products as cosines. A level direction, with y at 0, keeps the way it was given.
    const float length = std::sqrt(dot(direction, direction));
    if (!std::isfinite(length) || !(length > 0.0f)) {
        return false;
    }
    direction = direction * (1.0f / length);
    if (direction.y > 0.0f) {
        direction = direction * -1.0f;
    }
    return direction.y >= -kSteepestRail;
}

// A negative friction (or one that is not a number) grips like none.
float usableFriction(const float friction) {
    // The comparison is false for NaN too, so one test covers both cases.
    return friction > 0.0f ? friction : 0.0f;
}

// Filter for the sphere search in handleJumpButton. It lets only main characters through, which is
// what makes the cast there valid.
bool isMainCharacter(const CBraskActor* actor) {
    return isActorOfType(actor, CMainCharacter::actorType.hash);
}

// The state she leaves a rail by: the side she wobbles to, a step off the end she walked to, or
// a fall.
void leaveRail(CMainCharacter& hero, const int32_t state, int32_t& requested) {
    // A wobble side set by updateRailBalance wins over the motion state, so she falls to the side
    // she was tipping to even while walking.
    if (hero.railState == 2) {
        requested = kStateDropLeft;
    } else if (hero.railState == 3) {
        requested = kStateDropRight;
    } else if (state == kStateRailWalk) {
        requested = kStateRun;
    } else if (state == kStateRailWalkBack) {
        requested = kStateBackward;
    } else {
        requested = kStateFallOff;
    }
    // With railState at 0 the balance update that follows in the same frame returns early and
    // cannot overwrite the requested state.
    hero.railState = 0;
    hero.onRailTimer = 0.0f;
    hero.railBalanceTimer = 0.0f;
}

// Her yaw turned to face along the horizontal direction; nothing for a vertical one.
void faceAlong(CMainCharacter& hero, const CVector& direction) {
    if (direction.x == 0.0f && direction.z == 0.0f) {
        return;
    }
    // Yaw 0 faces +z, so x comes first: a direction of (1, 0, 0) gives a quarter turn.
    hero.angles.y = std::atan2(direction.x, direction.z);
    hero.applyOrientation();
}

}  // namespace

void CMainCharacter::updateRailSlide(float t, CVector& delta, int32_t& requested) {
    // Cleared first so that the early return leaves no movement behind.
    delta = {0.0f, 0.0f, 0.0f};
    t = t > 0.0f ? std::min(t, kMaxRailStep) : 0.0f;
    const int32_t state = currentMotionState();
    if (!usableRailDirection(railDirection)) {
        leaveRail(*this, state, requested);
        return;
    }
    railFriction = usableFriction(railFriction);
    const CVector dir = railDirection;

    const CVector foot = bodyBonePoint(kBodyLeftToe);
    CVector facing;
    rotation.transform(facing, CVector{0.0f, 0.0f, 1.0f});
    // Tested on the horizontal part alone, so the slope does not count. As the direction runs
    // downhill, true means she faces down the rail.
    const bool facingAlong = facing.x * dir.x + facing.z * dir.z > 0.0f;
    const bool level = std::fabs(dir.y) < kLevelRailSlope;
    // Along the rail the way she faces.
    const CVector ahead = facingAlong ? dir : dir * -1.0f;

    CVector step = {0.0f, 0.0f, 0.0f};
    if (state == kStateRailSlide) {
        float push = 0.0f;
        float acceleration = kUphillDeceleration;
        if (facingAlong) {
            push = dot(facing, dir) > 0.0f ? -controls.forward : controls.forward;
            push = std::isfinite(push) ? push : 0.0f;
            acceleration = railSlideAcceleration(dir, push);
        }
        railSlideSpeed = std::isfinite(railSlideSpeed) ? std::min(railSlideSpeed, kMaxRailSpeed) : 0.0f;
        // Constant acceleration over the frame, using the speed from before it is changed: speed
        // 20 at -32 over 0.1 moves 2 - 0.16 = 1.84 and leaves 16.8. Updating the speed first would
        // count the acceleration twice.
        const float distance = railSlideSpeed * t + 0.5f * acceleration * t * t;
        railSlideSpeed += acceleration * t;
        bool movingForward = false;
        if (distance > 0.0f) {
            step = dir * distance;
            movingForward = dot(step, facing) > 0.0f;
            // Turned to the line of the motion; sliding backward she keeps facing up the rail.
            faceAlong(*this, movingForward ? step : step * -1.0f);
        }
        const char* pose;
        float value;
        // Sparks fly when she faces up the rail, or when her push is stronger than the rail's
        // friction. They start at the toe moved on by this step, as she has not been moved yet.
        if (!facingAlong || push > railFriction) {
            if (distance > 0.0f && gFire != nullptr) {
                const CVector at = foot + step;
                CVector speed;
                randomDirectionInCone(speed, CVector{dir.x, railSlideSpeed * 0.5f, dir.z}, kRailSparkCone);
                gFire->createDebris(&at, &speed, kDebrisTypeSpark, kRailSparkSize, 0, 0.5f, 0xFFFFFFFFu, 1.0f, 0);
            }
            pose = movingForward ? "rail_slow_n" : "rail_fast_n";
            value = movingForward ? -dir.y : dir.y;
        } else {
            pose = push < 0.0f ? "rail_fast_n" : "rail_n";
            value = -dir.y;
        }
        blendRailPose(t, value, pose);
        // Checked after the move, so the last short step is still taken. The speed is set to 0
        // because the standing branch reads it to decide whether to slide again.
        if (railSlideSpeed < kRailStopSpeed) {
            requested = kStateRailStand;
            railSlideSpeed = 0.0f;
        }
    } else {
        if (state == kStateRailStand && railSlideSpeed > kRailStopSpeed && !level) {
            requested = kStateRailSlide;
            step = dir * (railSlideSpeed * t);
        }
        // Forward walks on a level rail or when she faces uphill, but facing down a slope it
        // starts a slide at 6. Back always walks backward, and a stick inside the dead zone stands
        // still.
        if (controls.forward > kRailStickDeadZone) {
            if (!facingAlong || level) {
                requested = kStateRailWalk;
                railSlideSpeed = 0.0f;
                step = ahead * (kRailWalkSpeed * t);
            } else {
                requested = kStateRailSlide;
                railSlideSpeed = kRailRestartSpeed;
                step = dir * (kRailRestartSpeed * t);
            }
        } else if (controls.forward >= -kRailStickDeadZone) {
            if (state != kStateRailStand) {
                requested = kStateRailStand;
            }
            railSlideSpeed = 0.0f;
            step = {0.0f, 0.0f, 0.0f};
        } else {
            requested = kStateRailWalkBack;
            railSlideSpeed = 0.0f;
            step = ahead * (-kRailWalkSpeed * t);
        }
        if (dir.x * dir.z != 0.0f) {
            faceAlong(*this, ahead);
        }
    }

    if (step.x != 0.0f || step.y != 0.0f || step.z != 0.0f) {
        CVector point;
        CVector direction;
        float friction = 0.0f;
        // Uses the bounded t, so a long frame cannot stretch the search to a distant rail.
        const float range = kRailSearchPerSecond * t + kRailSearchBase;
        if (findClosestRail(position + step, range, point, direction, friction) && usableRailDirection(direction)) {
            // Both directions are unit length, so 1 means the rail runs straight on. Any bend, or
            // a flip to downhill past a crest, falls outside the narrow band around 1.
            const float turn = dot(direction, railDirection);
            if (dot(point - railPoint, step) > 0.0f && (turn > 1.00001f || turn < 0.99999f)) {
                // At a bend she is put on the rail's own point instead of the straight step, which
                // would drift off the new line. This happens only if the point lies further along
                // than the last one, so she is not pulled back.
                step = point - position;
            }
            railPoint = point;
            railDirection = direction;
            railFriction = usableFriction(friction);
        } else {
            leaveRail(*this, state, requested);
        }
    }
    // The step is in world space and delta in her own frame. The conversion comes after faceAlong
    // so that it uses her new yaw.
    rotation.transformTransposed(delta, step);
    updateRailBalance(t, requested);
}

// Leans her by the stick and decides between balance, wobble and fall. It does nothing in the
// first second on the rail, nor when railState is 0.
void CMainCharacter::updateRailBalance(const float t, int32_t& requested) {
    if (!(onRailTimer > kBalanceStartTime) || railState == 0) {
        return;
    }
    const float dt = t > 0.0f ? std::min(t, kMaxRailStep) : 0.0f;
    angles.z -= leanInput(controls) * kLeanRate * dt;
    if (!std::isfinite(angles.z)) {
        angles.z = 0.0f;
    }
    applyOrientation();
    const float roll = angles.z;
    const float speed = std::isfinite(railSlideSpeed) ? railSlideSpeed : 0.0f;
    // Speed steadies her: the roll limit is 0.25 at rest, 0.5 at speed 30 and 0.75 at 60. A wobble
    // that goes on for more than two seconds also ends in a fall.
    const float limit = 0.25f + speed * 0.5f / kMaxRailSpeed;
    if (std::fabs(roll) > limit || railBalanceTimer > kWobbleTime) {
        leaveRail(*this, currentMotionState(), requested);
        return;
    }
    // The wobble starts at half the limit: above 0.125 at rest and above 0.25 at speed 30.
    // Positive roll sets 2, which leaveRail turns into a drop to the left.
    if (std::fabs(roll) > speed / 120.0f && std::fabs(roll) > kWobbleRoll) {
        railState = roll > 0.0f ? 2 : 3;
        railBalanceTimer += dt;
    } else {
        // Back in balance: a later fall is no longer to the side.
        railState = 1;
        railBalanceTimer = 0.0f;
    }
}

void CMainCharacter::railJump(int32_t& requested) {
    const float lean = leanInput(controls);
    if (lean > kSideLean) {
        requested = kStateDropRight;
        jumpLaunch[0] = 7.0f;
        jumpLaunch[1] = 20.0f;
        jumpLaunch[2] = 0.0f;
    } else if (lean < -kSideLean) {
        requested = kStateDropLeft;
        jumpLaunch[0] = -7.0f;
        jumpLaunch[1] = 20.0f;
        jumpLaunch[2] = 0.0f;
    } else {
        requested = kStateJump;
        jumpLaunch[0] = 0.0f;
        jumpLaunch[1] = 22.0f;
        // A quarter of the slide speed carries into a straight jump, so sliding at 40 launches her
        // forward at 10. The side jumps carry none and do not arm the spiral kick.
        jumpLaunch[2] = std::isfinite(railSlideSpeed) ? railSlideSpeed * 0.25f : 0.0f;
        spiralKickReady = 1;
        airHarpoonAllowed = 1;
        airTurnAllowed = 1;
    }
    // Off the rail; the press that made the jump is not a second press for the spiral kick.
    railState = 0;
    onRailTimer = 0.0f;
    railBalanceTimer = 0.0f;
    jumpHoldTimer = kJumpHeld;
}

// Run with the time step while the button may be down. Returns the motion state in most cases, 0
// after a rail jump, and after a kick that calls other heroines the last one's answer as 1 or 0.
// The rail is tested before anything else a press can do.
int32_t CMainCharacter::handleJumpButton(const float t, int32_t& requested) {
    const int32_t state = currentMotionState();
    if (isOneOf(state, {67, 68, 70, 76})) {
        return state;
    }
    // Releasing the button restarts the timer, which is what makes the next press count as a new
    // one.
    if (controls.buttons[kButtonJump].state != 1) {
        jumpHoldTimer = 0.0f;
        return state;
    }
    if (railState != 0) {
        railJump(requested);
        return 0;
    }
    if (t > 0.0f) {
        jumpHoldTimer += t;
    }
    if (state == 69 || state == 75) {
        // The full release: the victim hears of it, and off the ground she is set back by the anchor.
        releaseFeedVictim();
        return state;
    }
    // Needs an armed jump, an airborne move from the list and a fresh press. Clearing
    // spiralKickReady allows one kick for each arming.
    if (spiralKickReady != 0 && isOneOf(state, {42, 43, 58, 63, 64, 65, 110, 111, 112}) &&
        jumpHoldTimer < kSpiralKickWindow) {
        spiralKickReady = 0;
        // Both the current and the launch height speed are dropped, so the kick starts out level.
        velocity.y = 0.0f;
        jumpLaunch[1] = 0.0f;
        requested = kStateSpiralKick;
        spiralKickStart = position;
        CVector reach;
        rotation.transform(reach, CVector{0.0f, 0.0f, kSpiralKickReach});
        spiralKickEnd = position + reach;
        // The earlier sound is stopped before its handle is overwritten, after which it could no
        // longer be reached.
        gSound.stop(spiralKickSoundHandle);
        spiralKickSoundHandle = playSoundFollow("spiral_kick.wav @ 0.3");
        jumpHoldTimer = 0.0f;
        // The kick's state rule looks for a victim at its end when the path lands on something.
        CBraskActor* ground = nullptr;
        airByte = probeMove(CVector{0.0f, 0.0f, kSpiralKickReach}, &ground) ? 1 : 0;
        int32_t result = state;
        // In a fight, one kick in four tells the other heroines within 25 units to fall back. She
        // is in the search result herself and is skipped.
        if (fightFlag != 0 && gSet != nullptr && randomChance(kFightCallChance)) {
            CBraskActor* heroes[kMaxFightCalls];
            const int32_t count =
                gSet->findActorsInSphere(position, kFightCallRadius, heroes, kMaxFightCalls, isMainCharacter);
            for (int32_t i = 0; i < count; ++i) {
                if (heroes[i] != this) {
                    result = static_cast<CMainCharacter*>(heroes[i])->setFightState(kFightFallBackFar) ? 1 : 0;
                }
            }
        }
        return result;
    }
    if (state >= 0 && (state <= 9 || isOneOf(state, {51, 81, 82, 83}))) {
        railState = 0;
        // A cartwheel needs a clearly sideways stick: strafe 0.8 with forward 0.1 gives one,
        // strafe 0.8 with forward 0.5 gives a plain jump.
        if (std::fabs(controls.strafe) > 0.7f && std::fabs(controls.forward) < 0.2f) {
            requested = controls.strafe <= 0.0f ? kStateDropLeft : kStateDropRight;
            playSoundFollow("cartwheel.wav");
        } else {
            requested = kStateJump;
        }
        airHarpoonAllowed = 1;
        airTurnAllowed = 1;
        spiralKickReady = 1;
        // Marks this press as used, so holding the button does not run on into the spiral kick.
        jumpHoldTimer = kJumpHeld;
    }
    return state;
}
