// Driving a character from outside its own AI: recorded input, a second player's pad, the
// script's walks, follows, turns and door approaches; and the stick's direction codes.
#include "core/characters/character.h"

#include "core/game/game.h"
#include "core/props/door.h"
#include "core/world/vcr.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <cmath>

namespace {

constexpr float kNeverRun = 1e30f;
constexpr float kFollowMargin = 0.1f;
constexpr float kMinimumStopDistance = 0.01f;
// The door opens once the character faces it within 36 degrees.
constexpr float kDoorFacingLimit = 0.6283185f;
constexpr float kTurnStartYaw = 0.17453292f;
constexpr float kTurnStopYaw = 0.03490658f;
constexpr float kWalkSecondsPerUnit = 0.5f;
constexpr float kShortestWalkTimer = 5.0f;
constexpr float kLongestWalkTimer = 60.0f;

enum EWalkState : int32_t { kStanding = 0, kWalking = 1, kRunning = 2, kFailed = 3 };

// The door gives the place to stand; once there and facing it within 36 degrees, it is opened.
void approachDoor(CCharacter& c) {
    CVector standAt = c.scriptDoorToOpen->position;
    CDoor* const door = castActor<CDoor>(c.scriptDoorToOpen);
    if (door != nullptr) {
        door->getOpenStandPos(standAt, c.doorStandOffset, c.position);
    }
    // Steering uses up the turn allowance; the turn toward the door is held to the same one.
    const float allowance = c.turnRate;
    c.pathRequest.destination = standAt;
    if (c.steerAlongPath(false, kSteerTolerance) < 0) {
        c.scriptWalkState = kFailed;
        return;
    }
    CVector local;
    c.rotation.transformTransposed(local, c.scriptDoorToOpen->position - c.position);
    const float yaw = std::atan2(local.x, local.z);
    if (std::fabs(yaw) < kDoorFacingLimit) {
        c.scriptWalkState = kStanding;
        c.openDoorToOpen();
    } else {
        c.scriptWalkState = kWalking;
    }
    c.yawDelta = clampAngle(yaw, allowance);
}

// Walks after the target, standing within the stop distance and running beyond the run distance;
// the margin by the current state keeps the answer from flickering at either edge.
void followTarget(CCharacter& c) {
    float d = c.scriptWalkDist;
    float r = c.scriptRunDist < 0.0f ? kNeverRun : c.scriptRunDist;
    const float margin = d * kFollowMargin;
    if (c.scriptWalkState == kStanding) {
        d += margin;
    } else if (c.scriptWalkState == kWalking) {
        r += margin;
        d -= margin;
    } else if (c.scriptWalkState == kRunning) {
        r -= margin;
    }
    d = std::fmax(d, kMinimumStopDistance);
    const float h = horizontalDistance(c.scriptWalkDest->position, c.position);
    if (h < d) {
        c.scriptWalkState = kStanding;
        return;
    }
    c.pathRequest.destination = c.scriptWalkDest->position;
    if (c.steerAlongPath(false, kSteerTolerance) < 0) {
        // On the console, where the person's own confusion is shown too; the log keeps a copy.
        if (gConsole != nullptr) {
            gConsole->printf("%s confused after pathmap call while following %s\n", c.name, c.scriptWalkDest->name);
        }
        debugPrintf("%s confused after pathmap call while following %s\n", c.name, c.scriptWalkDest->name);
        c.scriptWalkState = kFailed;
        return;
    }
    c.scriptWalkState = h <= r ? kWalking : kRunning;
}

// Turns on the spot: starts beyond 10 degrees, stops within 2.
void turnTowardTarget(CCharacter& c) {
    CVector local;
    c.rotation.transformTransposed(local, c.scriptWalkDest->position - c.position);
    const float yaw = std::atan2(local.x, local.z);
    if (c.scriptWalkState == kWalking) {
        if (std::fabs(yaw) < kTurnStopYaw) {
            c.scriptWalkState = kStanding;
        }
    } else if (std::fabs(yaw) > kTurnStartYaw) {
        c.scriptWalkState = kWalking;
    }
    c.yawDelta = c.scriptWalkState == kWalking ? clampAngle(yaw, c.turnRate) : 0.0f;
    c.motion.motionDelta.zero();
}

}  // namespace

void CCharacter::setFollowTarget(CBraskActor* const target, const float walkDistance, const float runDistance) {
    float timer = -1.0f;
    if (target == nullptr) {
        if (scriptWalkState != kStanding && scriptWalkDest != nullptr && hasModel() && motion.motionList != nullptr &&
            motion.motionList->findState("STAND", 0) >= 0) {
            motion.setDesiredStateByName("STAND");
        }
        scriptWalkState = kStanding;
    } else {
        scriptWalkState = kWalking;
        if (!actorIsA(target, "CCharacter")) {
            timer = std::fmin(std::fmax((target->position - position).length() * kWalkSecondsPerUnit,
                                        kShortestWalkTimer),
                              kLongestWalkTimer);
        }
    }
    setScriptWalkTimer(timer);
    scriptWalkDest = target;
    scriptWalkDestMarker = 0;
    scriptWalkDist = walkDistance;
    scriptRunDist = runDistance;
}

void CCharacter::turnToFace(CBraskActor* const actor) {
    scriptWalkState = kWalking;
    scriptWalkDist = -1.0f;
    scriptWalkDest = actor;
    scriptWalkDestMarker = 0;
    scriptRunDist = kNeverRun;
    setScriptWalkTimer(-1.0f);
}

int32_t CCharacter::updateFollow(const float dt) {
    if (gVcr.drivenActor == this && gVcr.state != CVcr::kIdle) {
        if (!gVcr.update(&controls, dt)) {
            clearControls(controls);
        }
        return 1;
    }
    if (scriptWalkDest == nullptr && scriptDoorToOpen == nullptr) {
        if (playerIndex < 0) {
            return 0;
        }
        if (playerIndex != 0) {
            gGame->readGamepad(controls, playerIndex);
        }
        return 1;
    }
    if (scriptDoorToOpen != nullptr) {
        approachDoor(*this);
    } else if (scriptWalkDist >= 0.0f) {
        followTarget(*this);
    } else {
        turnTowardTarget(*this);
    }
    return 2;
}

int32_t CCharacter::stickDirection(const int32_t mode) const {
    if (controls.forward == 0.0f && controls.strafe == 0.0f) {
        if (controls.turn < 0.0f) {
            return 1;
        }
        return controls.turn > 0.0f ? 2 : 0;
    }
    if (mode == 1) {
        return controls.forward >= 0.0f ? 3 : 7;
    }
    if (mode == 3) {
        static constexpr int32_t kCodeBySector[8] = {5, 4, 3, 10, 9, 8, 7, 6};
        const float a = std::atan2(controls.forward, controls.strafe);
        const int32_t sector = static_cast<int32_t>(std::floor(a * 4.0f / kPi + 8.5f)) % 8;
        return kCodeBySector[sector];
    }
    return 3;
}
