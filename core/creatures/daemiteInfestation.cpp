// The daemite's infestation of a soldier: taking him, the approach, the slide down his throat, the
// wait in his belly, the burst out of his head, riding inside it, and letting him go.
#include "core/creatures/daemite.h"

#include "core/actors/actorType.h"
#include "core/anim/skeleton.h"
#include "core/creatures/soldier/soldier.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <algorithm>
#include <cmath>

namespace {

using D = CDaemite;

// Root-bone offsets of the approach and slide states, in the daemite's model space.
struct SStateOffset {
    // The motion state whose blend weight scales the offset; states without a row here add nothing
    // to the root.
    int32_t state;
    CVector offset;
};
// applyHostOffset adds these rows by weight, so the root glides between states instead of jumping.
// With kStateApproachFront and kStateApproachFinal at 0.5 each, y is -0.4 * 0.5 - 0.5 * 0.5 =
// -0.45.
const SStateOffset kStateOffsets[] = {
    {D::kStateApproachFront, {-0.35f, -0.4f, -0.6f}},
    {D::kStateApproachBehind, {1.2f, -0.4f, 0.3f}},
    {D::kStateApproachFinal, {0.0f, -0.5f, -0.4f}},
    {D::kStateSlide, {-0.03f, -0.45f, -0.4f}},
};

// Radians per second, two full turns: a frame of 0.05 s may turn the body about 0.63 radians.
constexpr float kApproachTurnRate = 4.0f * kPi;
// World units per second; a frame of 0.05 s covers at most 0.8.
constexpr float kApproachSpeed = 16.0f;
constexpr float kFinalApproachEnd = 0.98f;

// A null actor yields an empty string, so the %s in the messages still gets a valid pointer.
const char* nameOf(const CBraskActor* const actor) {
    return actor != nullptr ? actor->name : "";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Starting and taking the host

bool CDaemite::infectVictim(CBraskActor* const victim, const bool startInHead) {
    // One host at a time: every refusal returns before takeHost, so a failed call leaves the
    // current host and hit points as they were.
    if (host.get() != nullptr) {
        debugPrintf("'%s' was not able to infest '%s' while infesting from script.\n We already have a host!\n", name,
                    nameOf(victim));
        return false;
    }
    if (victim == nullptr || !isLiveActor(victim)) {
        debugPrintf("'%s' was not able to infest because the host wasn't set in the script!\n", name);
        return false;
    }
    CSoldier* const soldier = castActor<CSoldier>(victim);
    // A soldier already under a controller is turned down, because takeHost would overwrite that
    // link.
    if (soldier == nullptr || soldier->whoIsControllingMe != nullptr) {
        debugPrintf("I don't know how to infest '%s'.\n", victim->name);
        return false;
    }
    // Filled by hand rather than through askHost, which asks the stored host and reports the
    // stored fromHead; neither is set until the soldier has accepted.
    SLatchRequest request;
    request.requester = this;
    request.kind = 0;
    request.frame = 0.0f;
    request.fromHead = startInHead;
    soldier->acceptLatch(&request);
    if (!request.accepted) {
        requestState(kStateFallOff);
        debugPrintf("'%s' was not able to infest '%s' while infesting from script.\n", name, soldier->name);
        return false;
    }
    takeHost(soldier);
    if (startInHead) {
        // Kept for the whole ride, as askHost passes it on with each later request.
        fromHead = 1;
        requestState(kStateHeadBurst);
    } else {
        // The daemite's position in the soldier's own space picks the approach: a local z of 2 is
        // in front of him, -2 behind him.
        CVector local;
        soldier->worldToLocal(local, position);
        requestState(local.z > 0.0f ? kStateApproachFront : kStateApproachBehind);
    }
    return true;
}

// Links both sides, daemite to host and host to controller; leaveHost undoes both. The host also
// stops being a victim, so the sight record is cleared.
void CDaemite::takeHost(CCharacter* const victim) {
    host = victim;
    victim->whoIsControllingMe = this;
    victim->controllerMarker = 0;
    victimInfo.victim = nullptr;
    victimInfo.sightState = 0;
    goal = kGoalRelaxed;
    // Goes above the usual maximum: a daemite with a maximum of 100 has 350 while infesting.
    hitPoints = maxHitPoints + 250.0f;
    destination = position;
    const CEnemy* const enemy = castActor<CEnemy>(victim);
    // An enemy host lends its speed; any other character gives 1.
    speed = enemy != nullptr ? enemy->speed : 1.0f;
    // On the host, no longer in the air.
    moveMode() = 2;
    finalApproachPhase = 0.0f;
}

// Common way out for the aborted stages. It may run with the host already gone, so the flags are
// reset first and the host is touched only if it still resolves.
void CDaemite::leaveHost(const bool showBody) {
    requestState(kStateStand);
    ridingInside = 0;
    tailTucked = 0;
    fromHead = 0;
    setGhostCollision(false);
    if (showBody) {
        // Despite the method's name the last argument is the status to set: 1 shows the parts, 0
        // hides them.
        hideParts({kPartNeck, kPartTorso1, kPartTorso2, kPartTorso3, kPartTail1, kPartTail2, kPartTail3, kPartTail4,
                   kPartTail5, kPartTail6, kPartR4Arm, kPartL4Arm, kPartRArm, kPartLArm},
                  1);
    }
    if (CCharacter* const soldier = castActor<CCharacter>(host.get())) {
        // Release him only if he is still ours, otherwise another controller's claim would be
        // wiped.
        if (soldier->whoIsControllingMe == this) {
            soldier->whoIsControllingMe = nullptr;
        }
    }
    // Comes last, since the release above still needs to look the host up.
    host.clear();
}

// ---------------------------------------------------------------------------------------------
// Asking the host

bool CDaemite::askHost(SLatchRequest& request, const int32_t kind) {
    // False means either no host or a refusal, so stages that report the two differently check the
    // host before calling. The host writes his answer into the same request.
    CCharacter* const soldier = castActor<CCharacter>(host.get());
    if (soldier == nullptr) {
        return false;
    }
    request.requester = this;
    request.kind = kind;
    request.frame = motion.curFrameNumber;
    request.fromHead = fromHead != 0;
    soldier->acceptLatch(&request);
    return request.accepted;
}

void CDaemite::abortInfestation(const char* const stage, const bool lost, const bool showBody) {
    // Both formats take the name and then the stage, which lets them share one argument list.
    debugPrintf(lost ? "'%s' lost his host while %s - aborting infestation.\n"
                     : "'%s' was denied while %s - aborting infestation.\n",
                name, stage);
    leaveHost(showBody);
}

void CDaemite::applyHostOffset(const SLatchRequest& reply) {
    // Starts afresh from the host's offset on each call, so the weighted rows do not pile up from
    // frame to frame.
    rootOffset = reply.offset;
    for (const SStateOffset& row : kStateOffsets) {
        rootOffset = rootOffset + row.offset * motion.getStateWeight(row.state);
    }
}

// ---------------------------------------------------------------------------------------------
// The states

void CDaemite::thinkInfesting(const int32_t state, const float dt) {
    switch (state) {
        case kStateApproachFront:
        case kStateApproachBehind:
        case kStateApproachFinal:
            approachHost(state, dt);
            break;
        case kStateSlide:
            slideDownThroat();
            break;
        case kStateBelly:
            waitInBelly();
            break;
        case kStateHeadBurst:
            burstHead();
            break;
        case kStateHeldOn:
            holdOn();
            break;
        default:
            break;
    }
}

// The two early states close in at a limited rate; the final one is pinned to the host and waits
// for its motion to finish. The host is asked again each frame and may refuse at any point.
void CDaemite::approachHost(const int32_t state, const float dt) {
    moveMode() = 2;
    const char* const stage = "infesting";
    CCharacter* const soldier = castActor<CCharacter>(host.get());
    if (soldier == nullptr) {
        abortInfestation(stage, true, false);
        return;
    }
    SLatchRequest reply;
    if (!askHost(reply, state == kStateApproachFinal ? 1 : 0)) {
        abortInfestation(stage, false, false);
        return;
    }
    setGhostCollision(true);
    // From behind, the daemite faces the same way as the soldier; otherwise it faces him, half a
    // turn from his yaw.
    const float targetYaw = state == kStateApproachBehind ? soldier->angles.y : wrapAngle(soldier->angles.y + kPi);
    if (state != kStateApproachFinal) {
        const float turn = clampAngle(targetYaw - angles.y, kApproachTurnRate * dt);
        const CVector toHost = soldier->position - position;
        const float distance = toHost.length();
        const float step = kApproachSpeed * dt;
        // Snapping within one step avoids overshooting, and the second test keeps a zero or NaN
        // distance out of the division. At distance 2 with a step of 0.8 it covers 40 percent of
        // the gap.
        const CVector placed = distance <= step || !(distance > 0.0f) ? soldier->position
                                                                      : position + toHost * (step / distance);
        setPositionAndOrientation(placed, CVector{0.0f, wrapAngle(angles.y + turn), 0.0f});
    } else {
        setPositionAndOrientation(soldier->position, CVector{0.0f, targetYaw, 0.0f});
        // The looping motion may step over its last few frames; having wrapped round ends it too.
        const float phase = motion.getNormalizedFrame();
        // A phase going from 0.95 to 0.03 misses the threshold but is below the stored one, so it
        // still counts as finished. takeHost resets the stored phase to 0.
        if (phase > kFinalApproachEnd || phase < finalApproachPhase) {
            requestState(kStateSlide);
        }
        finalApproachPhase = phase;
    }
    applyHostOffset(reply);
}

void CDaemite::slideDownThroat() {
    const char* const stage = "sliding down throat";
    CCharacter* const soldier = castActor<CCharacter>(host.get());
    if (soldier == nullptr) {
        abortInfestation(stage, true, true);
        return;
    }
    SLatchRequest reply;
    if (!askHost(reply, 2)) {
        abortInfestation(stage, false, true);
        return;
    }
    // The normalized frame runs past 1 here, and the body vanishes head first as it grows. The
    // tests are separate, not chained, so a long frame jumping from 2.5 to 5.2 still hides the
    // parts in between.
    const float p = motion.getNormalizedFrame();
    if (p > 1.0f) {
        hideParts({kPartHead1, kPartHead2, kPartJaw, kPartR4Arm, kPartL4Arm}, 0);
    }
    if (p > 2.0f) {
        hideParts({kPartNeck, kPartTorso1, kPartTorso2, kPartRArm, kPartLArm}, 0);
    }
    if (p >= 3.0f) {
        hideParts({kPartTorso3}, 0);
    }
    if (p >= 4.0f) {
        hideParts({kPartTail1}, 0);
    }
    if (p >= 5.0f) {
        hideParts({kPartTail2}, 0);
    }
    if (p >= 6.0f) {
        hideParts({kPartTail3}, 0);
    }
    if (p >= 7.0f) {
        hideParts({kPartTail4, kPartTail5, kPartTail6}, 0);
    }
    applyHostOffset(reply);
    setPositionAndOrientation(soldier->position, CVector{0.0f, wrapAngle(soldier->angles.y + kPi), 0.0f});
}

void CDaemite::waitInBelly() {
    const char* const stage = "waiting in his belly";
    if (host.get() == nullptr) {
        abortInfestation(stage, true, true);
        return;
    }
    SLatchRequest reply;
    // The result is ignored because the reply carries two answers: whether to burst now and
    // whether the ride goes on.
    askHost(reply, 3);
    if (reply.burstNow) {
        // The motion begins at the frame the host names, which keeps the two bodies in step.
        motion.setMotionByName("headburst", reply.frame);
        requestState(kStateHeadBurst);
    }
    if (reply.accepted) {
        rideInsideHost();
    } else {
        abortInfestation(stage, false, true);
    }
}

void CDaemite::burstHead() {
    const char* const stage = "bursting head";
    if (host.get() == nullptr) {
        abortInfestation(stage, true, true);
        return;
    }
    SLatchRequest reply;
    if (!askHost(reply, 4)) {
        abortInfestation(stage, false, true);
        return;
    }
    // Only the head shows out of the host; neck, torso, arms and tail stay hidden.
    hideParts({kPartHead1, kPartHead2, kPartJaw}, 1);
    hideParts({kPartNeck, kPartTorso1, kPartTorso2, kPartTorso3, kPartTail1, kPartTail2, kPartTail3, kPartTail4,
               kPartTail5, kPartTail6, kPartR4Arm, kPartL4Arm, kPartRArm, kPartLArm},
              0);
    ridingInside = 1;
}

// Uses the other request type: kind 1 asks to keep holding, and after a refusal kind 2 lets go
// before the link is cut.
void CDaemite::holdOn() {
    CCharacter* const soldier = castActor<CCharacter>(host.get());
    if (soldier == nullptr) {
        requestState(kStateStand);
        return;
    }
    SInfestRequest request;
    request.requester = this;
    request.kind = 1;
    soldier->acceptInfestation(&request);
    if (!request.accepted) {
        SInfestRequest letGo;
        letGo.requester = this;
        letGo.kind = 2;
        soldier->acceptInfestation(&letGo);
        if (soldier->whoIsControllingMe == this) {
            soldier->whoIsControllingMe = nullptr;
        }
        host.clear();
        requestState(kStateStand);
        return;
    }
    // Follows his position but keeps its own facing.
    setPositionAndOrientation(soldier->position, angles);
}

// Pins the daemite's head to the bone the host names. Losing him or being refused ends the ride
// with the body left hidden.
void CDaemite::rideInsideHost() {
    CCharacter* const soldier = castActor<CCharacter>(host.get());
    if (soldier == nullptr) {
        leaveHost(false);
        return;
    }
    SLatchRequest reply;
    if (!askHost(reply, 5)) {
        leaveHost(false);
        return;
    }
    const CSkeleton* const hostSkeleton = soldier->motion.getSkeletonPtr();
    const int32_t headBoneIndex = classBone[kBoneHead];
    // A bone the host's skeleton does not have is no answer: taken as a refusal.
    if (hostSkeleton == nullptr || reply.hostBone < 0 || reply.hostBone >= hostSkeleton->boneCount ||
        headBoneIndex < 0) {
        leaveHost(false);
        return;
    }
    setPositionAndOrientation(soldier->position, soldier->angles);
    groundHeight = soldier->groundHeight;
    CVector hostPoint;
    soldier->motion.getBoneOrigin(hostPoint, reply.hostBone);
    CVector ownHead;
    motion.getBoneOrigin(ownHead, headBoneIndex);
    CVector root;
    motion.getBoneOrigin(root, 0);
    // The head is placed by shifting the root by the gap between the two points. With the host's
    // bone at height 6, our head at 4 and the root at 1, the root moves to 3 and carries the head
    // to 6.
    motion.setBoneAbsolutePosition(0, root + (hostPoint - ownHead));
    motion.setBoneAbsoluteRotation(headBoneIndex, soldier->motion.getBoneAbsoluteRotation(reply.hostBone));
}
