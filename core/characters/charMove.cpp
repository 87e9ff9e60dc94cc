// How characters move through the world: upkeep, gravity, steering, turning, the swept move with
// sliding, the ground query, water entry, falling out and the temporary ignore list.
#include "core/characters/character.h"

#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/lipsync.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/collision.h"
#include "core/world/scratchQuery.h"
#include "core/world/set.h"
#include "engine/scratch.h"
#include "sound/sndmain.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Shared by the on-ground tests in updateTimers and moveWithCollision, and also the distance
// within which moveWithCollision sets the feet to exactly groundHeight.
constexpr float kGroundMargin = 0.01f;
// The probe starts at radius + 2.8 with a sphere of radius - 0.2, so its underside begins 3 units
// above the feet. After a drop of 30 it ends 27 below them, which is where kGroundProbeMissDepth
// comes from; change the three together.
constexpr float kCharacterProbeRise = 2.8f;
constexpr float kGroundProbeDrop = 30.0f;
// Where the probe's sphere ends up without a hit, below the feet.
constexpr float kGroundProbeMissDepth = 27.0f;
// Lifts the capsule's underside off the feet, so the sweep passes over low bumps and the ground
// itself; the ground query then sets the height.
constexpr float kCapsuleFootGap = 0.3f;
constexpr int32_t kSweepTries = 3;
// Any angle beyond 90 degrees would do: it makes the throttle in steerAlongPath zero when no turn
// allowance is left.
constexpr float kNoHeading = 9999.9f;
constexpr float kSplashInterval = 0.5f;
constexpr float kFallOutDormantDepth = 200.0f;
constexpr float kGhostSearchRadius = 50.0f;
constexpr int32_t kGhostSearchMaximum = 100;
constexpr int32_t kFallDamageType = 2;

float clampFloat(const float v, const float lo, const float hi) {
    return std::fmin(std::fmax(v, lo), hi);
}

// A zero vector comes back as zero instead of dividing by its length, so sweepMove can pass in a
// used-up move.
CVector normalised(const CVector& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : CVector{0.0f, 0.0f, 0.0f};
}

// The controller word is a controller index where the level script sets it and an actor where
// the property block does; only an actor is passed through by the sweeps.
[[maybe_unused]] CBraskActor* controllingActor(CBraskActor* const actor) {
    // The type of whoIsControllingMe picks the overload at compile time, which leaves the other
    // one uncalled; hence maybe_unused on both.
    return actor;
}
[[maybe_unused]] CBraskActor* controllingActor(int32_t) {
    return nullptr;
}

bool isCharacterClass(const CBraskActor* const actor) {
    return actorIsA(actor, "CCharacter");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Per-frame upkeep

int32_t CCharacter::updateTimers(const float t) {
    hitSoundTimer = std::fmax(hitSoundTimer - t, 0.0f);
    splashTimer = std::fmax(splashTimer - t, 0.0f);

    // A gestureMotion of -1 means no gesture. The index is checked against the current list before
    // use, and an index past its end cancels the gesture.
    if (gestureMotion >= 0) {
        CMotionList* const list = motion.motionList;
        if (list == nullptr || gestureMotion >= list->getMotionCount()) {
            gestureMotion = -1;
        } else {
            const SMotion* const gesture = list->motion(gestureMotion);
            // gestureTime counts animation frames, not seconds: at 30 frames a second, a t of 0.1
            // adds 3.
            gestureTime += t * gesture->frameRate;
            if (gestureTime >= static_cast<float>(gesture->frameCount)) {
                if (gestureLoop != 0) {
                    gestureTime = 0.0f;
                } else {
                    gestureMotion = -1;
                }
            }
        }
    }

    // For the rest of this function, pos below zero means no usable position this frame, zero
    // means playback has not advanced yet, and above zero is a real playback position.
    float pos = -1.0f;
    if (speechPollTimer >= 0.0f) {
        speechPollTimer -= t;
        if (speechPollTimer < 0.0f) {
            pos = getSfxPlaybackPos(static_cast<uint32_t>(voiceHandle), 1);
            // The next poll comes in a second when the sound is running, on the next update that
            // advances time when it is still at zero, and not at all once the position is
            // negative.
            speechPollTimer = pos > 0.0f ? 1.0f : (pos == 0.0f ? 0.0f : -1.0f);
        }
    }
    if (lipSyncTrack != nullptr) {
        // The mouth waits at the start while the sound is at zero, runs on frame time between
        // polls, and is pulled back to the sound's own position whenever one is read.
        if (pos == 0.0f) {
            lipSyncTime = 0.0f;
        } else if (pos < 0.0f) {
            lipSyncTime += t;
        } else {
            lipSyncTime = std::fmax(pos + gLipSyncLead, 0.0f);
        }
    }
    // The countdown is held while the sound is still at zero, so a late start does not cut the end
    // of the line off.
    if (speechTimer > 0.0f && pos != 0.0f) {
        speechTimer -= t;
        if (speechTimer <= 0.0f) {
            stopSpeaking();
        }
    }

    if (groundHeight == kStaleGroundHeight) {
        for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
            // A hand without a bone (its owner places what it holds) has no grip to recompute.
            if (carryHands[i].carried != nullptr && carryHands[i].useOffset == 0 &&
                carryBoneMatrix(carryHands[i].bone) != nullptr) {
                computePickup(i, 0.0f, nullptr);
            }
        }
        groundHeight = testWorldCollision();
    }

    onGround = groundHeight + kGroundMargin > position.y ? 1 : 0;
    // A character that is rising lets go of its carrier even while its feet are still within the
    // ground margin.
    if (onGround == 0 || velocity.y > 0.0f) {
        detachFromCarrier();
    }

    // Steering adds to moveDelta and sets yawDelta later in the frame, so this upkeep has to run
    // before it; run afterwards, it would wipe out the frame's steering.
    moveDelta.zero();
    steerMove.zero();
    yawDelta = 0.0f;

    // With character collision switched off there is nothing to except, so the list is simply
    // emptied. Otherwise an entry lasts until overlapsCharacter says the two have parted, or that
    // the other is no longer live.
    if (ghostCollision != 0) {
        ignoreCount = 0;
    } else {
        // The last entry fills a gap and is tested in its turn.
        int32_t i = 0;
        while (i < ignoreCount) {
            if (!overlapsCharacter(ignoreList[i])) {
                ignoreList[i] = ignoreList[--ignoreCount];
                ignoreList[ignoreCount] = nullptr;
            } else {
                ++i;
            }
        }
    }
    return 1;
}

// Besides killing the sound, this puts both speech timers and the lip-sync fields at their idle
// values, so updateTimers, which calls this when speechTimer runs out, skips its speech steps from
// then on.
void CCharacter::stopSpeaking() {
    gSound.killSfx(voiceHandle);
    voiceHandle = 0;
    speechTimer = 0.0f;
    speechPollTimer = -1.0f;
    lipSyncTrack = nullptr;
    lipSyncTime = -1.0f;
    activeRadius = kSpeechStoppedRange;
    // Another character may hold the script's speaker slot by now: only this one is cleared.
    if (gScript != nullptr) {
        gScript->clearSpeaker(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Gravity, steering and turning

namespace {

// A bound model whose current motion's name holds "noCollision" in any letter case.
bool inNoCollisionMotion(const CDeformableModelInstance& instance) {
    if (instance.modelName[0] == '\0' || instance.motionList == nullptr) {
        return false;
    }
    if (instance.curMotion < 0 || instance.curMotion >= instance.motionList->getMotionCount()) {
        return false;
    }
    static constexpr char kWord[] = "noCollision";
    constexpr size_t kWordLength = sizeof(kWord) - 1;
    const SMotion* const current = instance.getCurrentMotion();
    // The length is bounded by the array, so a name that fills it without a terminator is still
    // read within bounds.
    const size_t length = strnlen(current->name, sizeof(current->name));
    // Adding the word's length on the left avoids an unsigned underflow for names shorter than its
    // 11 letters; for those the loop does not run.
    for (size_t at = 0; at + kWordLength <= length; ++at) {
        if (strncasecmp(current->name + at, kWord, kWordLength) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Changes only the velocity. In the two exempt cases it is zeroed on every call, so no fall speed
// builds up to be released when the state ends.
void CCharacter::applyGravity(const float t) {
    if (spectralFlag != 0 || inNoCollisionMotion(motion)) {
        velocity.zero();
        return;
    }
    velocity.y -= gGame->gravity * t;
}

// Returns 1 on arrival, 0 while under way and -1 when no waypoint is found and the character is
// not already there. The destination must be set in pathRequest first. The animation's own
// displacement supplies the step length; the path supplies the direction.
int32_t CCharacter::steerAlongPath(const bool strafe, const float tolerance) {
    const CVector& dest = pathRequest.destination;
    const bool arrived = std::fabs(dest.y - position.y) < 4.0f &&
                         std::fabs(dest.x - position.x) < tolerance + 0.01f &&
                         std::fabs(dest.z - position.z) < tolerance + 0.01f;

    // The length has to be taken before the next line clears motionDelta, which is cleared so that
    // the animation's step is not also applied in its original direction.
    const float stepLength = motion.motionDelta.length();
    motion.motionDelta.zero();

    // The way starts at the feet on the ground: a landing may end the frame a little below it,
    // outside every room.
    pathRequest.start = position;
    if (groundHeight != kStaleGroundHeight && pathRequest.start.y < groundHeight) {
        pathRequest.start.y = groundHeight;
    }
    // A failed path query still counts as success when the character already stands at the
    // destination.
    if (pathRequest.getNextWaypoint() < 0) {
        if (arrived) {
            return 1;
        }
        pathRequest.lastResult = -1;
        return -1;
    }

    CVector d;
    rotation.transformTransposed(d, pathRequest.nextWaypoint - position);
    d.y = 0.0f;
    const float dist = d.length();

    float throttle = 1.0f;
    if (strafe) {
        // Strafing leaves the facing and the turn allowance alone and keeps full throttle. At zero
        // distance the stick values stay as they were, which avoids a division by zero.
        if (dist > 0.0f) {
            controls.forward = d.z / dist;
            controls.strafe = d.x / dist;
        }
    } else {
        float angle = kNoHeading;
        const float r = turnRate;
        // The allowance is spent here, so a later turn in the same frame gets nothing; a caller
        // that also wants to turn, as approachDoor does, must save turnRate beforehand.
        turnRate = 0.0f;
        if (r > 0.0f) {
            angle = std::atan2(d.x, d.z);
            yawDelta = clampAngle(angle, r);
            controls.turn = yawDelta / r;
        }
        const float a = std::fabs(angle);
        // Full speed up to 45 degrees off the heading, none beyond 90, and linear between: at 67.5
        // degrees the throttle is 0.5. This makes the character turn first instead of walking a
        // wide arc.
        if (a < kPi / 4.0f) {
            throttle = 1.0f;
        } else if (a > kPi / 2.0f) {
            throttle = 0.0f;
        } else {
            throttle = 1.0f - (a - kPi / 4.0f) / (kPi / 4.0f);
        }
        controls.forward = throttle;
    }

    if (stepLength > 0.0f && dist > 0.0f) {
        // Caps the step at the waypoint: with a step of 0.5 and 0.2 left to go, d stays 0.2 long
        // and nothing is overshot.
        if (dist > stepLength) {
            d = d * (stepLength / dist);
        }
        const CVector step = d * throttle;
        moveDelta = moveDelta + step;
        steerMove = step;
    } else {
        // With no animated step, moveDelta is left untouched and steerMove carries the whole level
        // offset to the waypoint, without the throttle.
        steerMove = d;
    }
    return arrived ? 1 : 0;
}

// Does nothing once steering or an earlier call has used up this frame's turnRate, and uses it up
// itself. The turn is only stored in yawDelta; applyPendingTurn carries it out.
void CCharacter::turnTowardPoint(const CVector* const point) {
    if (!(turnRate > 0.0f) || point == nullptr) {
        return;
    }
    CVector local;
    rotation.transformTransposed(local, *point - position);
    const float heading = std::atan2(local.x, local.z);
    yawDelta = clampFloat(heading, -turnRate, turnRate);
    controls.turn = clampFloat(yawDelta / turnRate, -1.0f, 1.0f);
    turnRate = 0.0f;
}

void CCharacter::applyPendingTurn() {
    CVector turned = angles;
    turned.y += yawDelta;
    // Cleared so that a second call in the same frame does not turn the character twice.
    yawDelta = 0.0f;
    setOrientationKeepMotion(turned);
}

// ---------------------------------------------------------------------------------------------
// The frame's move

void CCharacter::moveWithCollision(const CVector* const move) {
    // The contact record is reset ahead of every early return, so a frame without a sweep does not
    // show the contacts of the one before.
    contactHit = 0;
    contactCount = 0;
    contactActor = nullptr;
    contactGroundType = 1;
    for (int32_t i = 0; i < kMaxContacts; ++i) {
        contactFace[i] = -1;
        contactNormal[i].zero();
        contactMove[i].zero();
        for (CVector& corner : contactCorners[i]) {
            corner.zero();
        }
    }
    if (move == nullptr) {
        return;
    }

    // At rest on the ground with nothing to do: no query at all.
    if (move->x == 0.0f && move->z == 0.0f && move->y <= 0.0f && position.y == groundHeight) {
        velocity.zero();
        return;
    }

    CVector w;
    // The move comes in the character's own axes; everything below works in world axes.
    rotation.transform(w, *move);

    // A spectral character takes the whole move with no query at all, whereas a noCollision
    // motion, tested next, makes no move here.
    if (spectralFlag != 0) {
        detachFromCarrier();
        setPositionAndOrientation(position + w, angles);
        velocity.zero();
        return;
    }
    if (inNoCollisionMotion(motion)) {
        velocity.zero();
        return;
    }

    const CVector oldPosition = position;
    const bool wasStale = groundHeight == kStaleGroundHeight;
    const int32_t wasOnGround = onGround;
    float vertical = w.y;

    // A stale ground is queried even without a level move: the vertical part needs it.
    bool placed = false;
    // The level part goes first so that the ground is then measured under the new spot, and the
    // vertical part can follow a slope or step there.
    if (w.x != 0.0f || w.z != 0.0f) {
        CVector level{w.x, 0.0f, w.z};
        placed = sweepMove(&level);
    }
    if (placed || wasStale) {
        groundHeight = testWorldCollision();
    }

    if (position.y < groundHeight) {
        vertical = std::fmax(vertical, groundHeight - position.y);
    } else {
        // A character that was on the ground is drawn down to ground up to 1 unit below, which
        // keeps it on stairs and slopes; one in the air only within 0.1. With ground 0.6 below,
        // the walker gets a vertical of -0.6 and the faller keeps w.y.
        const float snap = wasOnGround != 0 ? 1.0f : 0.1f;
        if (w.y <= 0.0f && groundHeight + snap > position.y) {
            vertical = groundHeight - position.y;
        }
    }
    if (std::fabs(vertical) > 0.001f) {
        CVector drop{0.0f, vertical, 0.0f};
        sweepMove(&drop);
    }

    if (groundHeight == kStaleGroundHeight) {
        groundHeight = testWorldCollision();
    }

    if (groundHeight + kGroundMargin > position.y && w.y <= 0.0f) {
        if (std::fabs(position.y - groundHeight) < kGroundMargin) {
            setPositionAndOrientation(CVector{position.x, groundHeight, position.z}, angles);
        }
        onGround = 1;
    } else {
        onGround = 0;
        detachFromCarrier();
    }

    // A paused frame keeps the velocity it had.
    const float frameTime = gGame->frameStep;
    // Velocity is taken from the height actually covered, so a blocked fall does not keep its
    // speed: 0.5 down in 0.05 seconds gives -10. Level speed is not carried over.
    if (frameTime > 0.0f) {
        velocity.set(0.0f, (position.y - oldPosition.y) / frameTime, 0.0f);
    }

    // Only a fall through the surface splashes, not wading in. This must come before the velocity
    // is zeroed below, since the loudness uses it: speed 20 with a 2 by 6 by 2 box gives 0.48.
    if (oldPosition.y > waterHeight && position.y < waterHeight && wasOnGround == 0 && splashTimer <= 0.0f) {
        const CVector extent = box.max - box.min;
        const float volume =
            clampFloat(velocity.length() * (extent.x * extent.y * extent.z) * 0.001f, 0.2f, 6.0f);
        char sound[64];
        std::snprintf(sound, sizeof(sound), "water-splash.wav @ %f", static_cast<double>(volume));
        playSound(sound);
        gFire->createSplash(position, clampFloat(volume * 0.6f, 1.0f, 5.0f));
        splashTimer = kSplashInterval;
    }
    if (position.y < waterHeight && (move->x != 0.0f || move->y != 0.0f || move->z != 0.0f)) {
        gFire->createSplash(position, 0.25f);
    }

    // Velocity is purely vertical here, so a negative product means the character was moved
    // against the vertical direction asked for, such as pushed up while falling.
    if (onGround != 0 || dot(velocity, w) < 0.0f) {
        velocity.zero();
    }

    const float floorHeight = gMission.deathAltitude;
    if (position.y < floorHeight) {
        // The body goes on falling for many frames; the test on deathState keeps kill from being
        // called again once the character is dying. At 200 units further down the character is
        // deactivated.
        if (deathState() == 0) {
            kill(kFallDamageType, nullptr, -1.0f);
        }
        if (position.y < floorHeight - kFallOutDormantDepth) {
            gMission.activateActor(this, false);
        }
    }
}

// Returns whether the character was repositioned, and leaves in move what remained after sliding.
// Contacts are appended to the frame's record, so the level and vertical sweeps share its
// kMaxContacts slots, and a full record ends the sweep.
bool CCharacter::sweepMove(CVector* const move) {
    if (move == nullptr) {
        return false;
    }
    CVector& m = *move;
    bool placed = false;
    // The direction first asked for, kept through all tries; it decides how slides are treated
    // even after m has been bent.
    const CVector direction = normalised(m);
    CScratchQuery query;

    for (int32_t attempt = 0; attempt < kSweepTries && contactCount < kMaxContacts; ++attempt) {
        query.reset();
        query->ignoreActor(this);
        CBraskActor* const controller = controllingActor(whoIsControllingMe);
        if (controller != nullptr) {
            query->ignoreActor(controller);
        }
        // Written before the hit is known; the loop's test on contactCount keeps the index in
        // range, and a try without a hit leaves the slot to be overwritten.
        contactMove[contactCount] = m;

        CVector lower;
        CVector upper;
        float capsuleRadius = 0.0f;
        getCollisionCapsule(&lower, &upper, &capsuleRadius);
        query->setMovingCapsule(lower, upper, capsuleRadius, m);
        if (gSet->collide(*query)) {
            const int32_t c = contactCount;
            contactFace[c] = query->hitTriangle;
            contactNormal[c] = query->hitNormal;
            for (int32_t k = 0; k < 3; ++k) {
                contactCorners[c][k] = query->hitTriangleVerts[k];
            }
            if (query->hitActor != nullptr) {
                contactActor = query->hitActor;
            }
            contactHit = 1;
            contactGroundType = query->hitGroundType;
            ++contactCount;
        }

        float f = query->fraction;
        // Rounding noise just below zero would otherwise be taken for starting inside something.
        if (std::fabs(f) < 0.000001f) {
            f = 0.0f;
        }
        if (f < 0.0f) {
            // Started inside something: out along the normal, then the same move again.
            const CVector& n = query->hitNormal;
            // For a move of (0, -1, 0), a fraction of -0.1 and an upward normal, this is 0.1 +
            // 0.005: back to the surface plus a small gap.
            const float out = dot(n, m * f) + 0.005f;
            setPositionAndOrientation(position + n * out, angles);
            placed = true;
            continue;
        }
        // Stops slightly short of the surface so that the next query does not start in it. An
        // unobstructed fraction of 1 becomes 0.999 and ends the loop below.
        f = std::fmin(f, 1.0f) * 0.999f;
        setPositionAndOrientation(position + m * f, angles);
        placed = true;
        if (f > 0.9f) {
            break;
        }
        const CVector n = normalised(query->hitNormal);
        m = m * (0.9f - f);
        // A factor of 1 would slide exactly along the surface; the excess pushes away from it. Of
        // a head-on part of 1, a level move gets 0.1 back outward and a steep one 0.5.
        const float k = std::fabs(direction.y) > 0.7f ? 1.5f : 1.1f;
        m = m - n * (dot(n, m) * k);
        // A level move does not turn into a climb or a drop.
        if (direction.y > -0.3f && direction.y < 0.5f && std::fabs(normalised(m).y) > 0.9f) {
            break;
        }
    }
    return placed;
}

// Returns the ground height without storing it, which is left to the caller, but does update the
// carrier, groundType and waterHeight. Characters are ignored, so one does not stand on another.
float CCharacter::testWorldCollision() {
    const float groundBefore = groundHeight;
    CScratchQuery query;
    query->ignoreClass("CCharacter");
    // A radius of 0.2 or less would leave no sphere; the probe then stays a small one.
    const float probeRadius = std::fmax(radius - 0.2f, 0.01f);
    const CVector start{position.x, position.y + radius + kCharacterProbeRise, position.z};
    query->setMovingSphere(start, probeRadius, CVector{0.0f, -kGroundProbeDrop, 0.0f});

    float result = 0.0f;
    if (gSet->collide(*query)) {
        const float h = query->hitPoint.y;
        result = h + 0.001f;
        // The carrier is taken only when the feet are at or nearly at the surface and not rising;
        // ground further below does not carry.
        if (h + 0.002f > position.y && velocity.y <= 0.0f) {
            setCarrier(query->hitActor);
        } else {
            detachFromCarrier();
        }
    } else {
        detachFromCarrier();
        // The reported ground stays 27 units under the feet, so over a void it sinks along with
        // the character and is not reached: at height 10 it is -17.
        result = position.y - kGroundProbeMissDepth;
    }
    groundType = query->hitGroundType;
    waterHeight = gSet->getWaterHeight(position);
    if (waterHeight > groundBefore) {
        groundType = GROUND_WATER;
    }
    return result;
}

// Keeps a sphere held out at a point, given in the character's own axes, from sticking into the
// world, by moving the whole character back as far as the sphere is blocked.
void CCharacter::keepReachClear(const CVector* const point, const float sphereRadius) {
    if (point == nullptr) {
        return;
    }
    const CVector& p = *point;
    const float clear = radius - sphereRadius;
    // A sphere wholly within the body's radius needs no query: with radius 1.5 and sphere 0.5, any
    // point less than 1 from the axis returns. The sign test matters because squaring a negative
    // clearance would make it pass.
    if (clear >= 0.0f && p.x * p.x + p.z * p.z < clear * clear) {
        return;
    }
    // Keeps the sphere between the feet and the top of the head; if it is too large for both,
    // clearing the feet wins.
    const float y = std::fmax(std::fmin(p.y, height - sphereRadius), sphereRadius);
    CVector from;
    CVector to;
    localToWorld(from, CVector{0.0f, y, 0.0f});
    localToWorld(to, CVector{p.x, y, p.z});

    CVector back;
    {
        CScratchQuery query;
        query->ignoreClass("CCharacter");
        query->setMovingSphere(from, sphereRadius, to - from);
        if (!gSet->collide(*query)) {
            return;
        }
        // The offset from the wanted end back to where the sphere stopped: a reach of 2 stopped at
        // 0.75 gives 0.5 backwards. It is swept below, not applied outright, so that backing off
        // respects walls behind.
        back = from + (to - from) * query->fraction - to;
    }
    sweepMove(&back);
}

// ---------------------------------------------------------------------------------------------
// Hull, capsule and the characters' ignore list

void CCharacter::addCollisionShape(CCollisionInfo& shapeQuery) {
    CCollisionInfo* const query = &shapeQuery;
    // A scale of 0 or less, or none at all, counts as 1.
    const float s = sizeScale > 0.0f ? sizeScale : 1.0f;
    query->setBodyShape(position, radius * s, height * s, hullStepHeight * s, footHalfWidth * s);
}

// Each output may be null. With radius 1 and height 6 the centres lie at 1.3 and 5, so the capsule
// spans 0.3 to 6 above the feet, along the character's own up axis.
void CCharacter::getCollisionCapsule(CVector* const lower, CVector* const upper, float* const capsuleRadius) const {
    CVector turned;
    if (lower != nullptr) {
        *lower = position + rotation.transform(turned, CVector{0.0f, radius + kCapsuleFootGap, 0.0f});
    }
    if (upper != nullptr) {
        *upper = position + rotation.transform(turned, CVector{0.0f, height - radius, 0.0f});
    }
    if (capsuleRadius != nullptr) {
        *capsuleRadius = radius;
    }
}

bool CCharacter::overlapsCharacter(CCharacter* const other) {
    // An entry may outlive the character it names.
    if (other == nullptr || other == this || !isLiveActor(other)) {
        return false;
    }
    if (deathState() > 1 || other->deathState() > 1) {
        return false;
    }
    const CVector& a = position;
    const CVector& b = other->position;
    // Both this and the level test allow 1 unit of slack, so a pair counts as overlapping until
    // clearly apart: with two radii of 1.5, up to a distance of 4.
    if (!(a.y + height + 1.0f >= b.y && a.y <= b.y + other->height + 1.0f)) {
        return false;
    }
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float reach = radius + other->radius + 1.0f;
    return std::sqrt(dx * dx + dz * dz) <= reach;
}

// Passing true switches collision with characters off. Switching it back on lists those now
// overlapping as temporary exceptions, so that they can walk apart; updateTimers drops each one
// once it is clear.
void CCharacter::setGhostCollision(const bool off) {
    if (off) {
        ghostCollision = 1;
        ignoreCount = 0;
        return;
    }
    // Already on: returning here keeps exceptions that are still in use.
    if (ghostCollision == 0) {
        return;
    }
    ghostCollision = 0;
    ignoreCount = 0;
    CBraskActor* found[kGhostSearchMaximum];
    const int32_t count =
        gSet->findActorsInSphere(position, kGhostSearchRadius, found, kGhostSearchMaximum, isCharacterClass);
    for (int32_t i = 0; i < count; ++i) {
        // The cast relies on the isCharacterClass filter given to the search. The search may also
        // return this character, which overlapsCharacter rejects.
        auto* const other = static_cast<CCharacter*>(found[i]);
        if (!overlapsCharacter(other)) {
            continue;
        }
        bool listed = false;
        for (int32_t j = 0; j < ignoreCount; ++j) {
            listed = listed || ignoreList[j] == other;
        }
        if (listed) {
            continue;
        }
        // Characters beyond the list's capacity are reported and get no exception; the loop goes
        // on, so each of them is logged.
        if (ignoreCount >= kMaxIgnoredCharacters) {
            debugPrintf("CHARACTER: **WARNING** Too many actors in temporary ignore collision list for character '%s'.\n",
                        name);
            continue;
        }
        ignoreList[ignoreCount++] = other;
    }
}
