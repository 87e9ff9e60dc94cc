// The soldier as a daemite's host: the latch requests from latching on to the burst of his head.
#include "core/creatures/soldier/soldier.h"

#include "core/anim/motionController.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/effects/bodyPart.h"
#include "core/effects/gore.h"
#include "core/game/sound.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers latch requests made to a soldier as host. acceptLatch first settles whether the
// requester may have him, then uses the request's kind to choose his state, from latching on
// through struggle, slurp and wait to the burst. Its answers go back in the request itself: host
// bone, acceptance, root offset, frame and burst flag. The order of the kinds is left to the
// requester; the one signal from the host is burstReady, passed on as burstNow while waiting.
enum ELatchKind : int32_t {
    kLatchOn,
    kLatchStruggle,
    kLatchSlurp,
    kLatchWait,
    kLatchBurst,
    kLatchNothing,
};

constexpr float kHeadBloodChance = 0.2f;
constexpr int32_t kHeadBloodCount = 4;
constexpr float kHeadCone = 0.5235988f;
constexpr float kBurstHitPoints = 250.0f;

bool isRefusingState(const int32_t state) {
    return state >= 136 && state <= 145;
}

}  // namespace

// A null request does nothing. The host bone is filled in before any refusal, so a refused
// requester receives it too.
void CSoldier::acceptLatch(SLatchRequest* const request) {
    if (request == nullptr) {
        return;
    }
    request->hostBone = soldierBones[kBoneHead];
    const int32_t s = currentState();
    // Once controlled, the soldier answers only the one who controls him, and the refusing states
    // no longer count. A canInfest of 0 or a death state refuses even the controller.
    if (canInfest == 0 || (isRefusingState(s) && whoIsControllingMe == nullptr) ||
        (whoIsControllingMe != nullptr && whoIsControllingMe != request->requester) || deathState() != 0 ||
        request->requester == nullptr) {
        request->accepted = false;
        return;
    }
    if (whoIsControllingMe == nullptr) {
        gSound.killSfx(voiceHandle);
    }
    request->accepted = true;
    spitOutCigarette();
    // Cleared on each accepted request so that an answer from an earlier one cannot linger.
    request->burstNow = false;
    request->offset = CVector{0.0f, 0.0f, 0.0f};
    // Kinds past the last (and below the first) are not known.
    if (request->kind < kLatchOn || request->kind > kLatchNothing) {
        request->accepted = false;
        return;
    }

    // Jumps to the named motion at the request's frame; the root's way there is the answer.
    auto jumpTo = [this, request](const char* const name) {
        CMotionList* const list = motion.getMotionList();
        if (list == nullptr) {
            return;
        }
        const int32_t index = list->findMotion(name, 1);
        const float last = static_cast<float>(std::max(list->motion(index)->frameCount, 0));
        // With a last frame of 60, a request for 75 lands on 60, and one for -3 or for no number
        // lands on 0.
        const float frame =
            std::isfinite(request->frame) && request->frame > 0.0f ? std::min(request->frame, last) : 0.0f;
        motion.setMotion(index, frame);
        // The offset is the root's travel from frame 0 to the chosen frame. Without a motion list
        // it stays at the zero set above.
        motion.motionRootDelta(request->offset, index, 0.0f, frame);
    };

    switch (request->kind) {
        case kLatchOn:
            requestState(kStateLatched);
            if (!gSound.isPlaying(voiceHandle) && !request->fromHead) {
                voiceHandle = playSound("infest?.wav @ 3");
            }
            break;

        case kLatchStruggle:
            requestState(kStateStruggling);
            jumpTo("standstruggleinfested");
            break;

        case kLatchSlurp:
            requestState(kStateSlurped);
            jumpTo("standslurpinfested");
            // One slurp request in five, on average, draws blood from the head.
            if (randomChance(kHeadBloodChance)) {
                const CVector head = getBoneWorldPos(soldierBones[kBoneHead]);
                const float x = randomFloat(-2.0f, 2.0f);
                const float y = randomFloat(-1.0f, 4.0f);
                const CVector along = {x, y, randomFloat(3.0f, 7.0f)};
                if (gGore != nullptr) {
                    gGore->sprayBlood(head, along, kHeadBloodCount, bloodType);
                    gGore->spawnBloodMist(head, bloodType);
                }
            }
            break;

        case kLatchWait:
            // Asking again would restart the wait, or pull him back out of a burst that is already
            // requested.
            if (desiredState != kStateWaitBurst && desiredState != kStateBurst) {
                requestState(kStateWaitBurst);
            }
            // The frame is handed over together with the flag, so the requester knows where the
            // host's motion stands.
            if (burstReady != 0) {
                request->frame = motion.curFrameNumber;
                request->burstNow = true;
            }
            break;

        case kLatchBurst: {
            // He forgets his victim and takes his own position as destination, so no old goal
            // leads him on.
            victimInfo.victim = nullptr;
            victimInfo.sightState = 0;
            goal = kGoalRelaxed;
            destination = position;
            if (!request->fromHead) {
                motion.setPartStatus(soldierParts[kPartMoustache], 0);
                CVector launch = {0.0f, randomFloat(10.0f, 20.0f), 0.0f};
                // Each piece flies with the launch prepared by the step before it: the hat
                // straight up, kPartHead2 toward positive x, kPartHead3 toward negative x, and
                // kPartHead1 with no sideways push of its own. The cone then scatters all but the
                // first.
                const int32_t order[] = {kPartHat, kPartHead2, kPartHead3, kPartHead1};
                for (const int32_t slot : order) {
                    if (hasPart(slot)) {
                        const int32_t part = soldierParts[slot];
                        CBodyPart* const piece =
                            spawnBodyPart(position, angles, &launch, this, isGearPart(part) ? 0 : 1);
                        severPartTree(piece, part);
                        if (piece != nullptr) {
                            CBodyPart::launch(piece);
                        }
                    }
                    // The launch changes even when the part was missing, so the next piece still
                    // gets its own side.
                    if (slot == kPartHat) {
                        launch.x = randomFloat(1.0f, 3.0f);
                    } else if (slot == kPartHead2) {
                        launch.x = randomFloat(-3.0f, -1.0f);
                    } else if (slot == kPartHead3) {
                        launch.x = 0.0f;
                    } else {
                        // Leaves the loop over the slots, not the switch, so the steps after it
                        // still run.
                        break;
                    }
                    const CVector along = launch;
                    randomDirectionInCone(launch, along, kHeadCone);
                }
            } else {
                // From inside the head the parts are only switched off, and no pieces fly.
                for (const int32_t slot : {kPartGoatee, kPartMoustache, kPartHat, kPartHead2, kPartHead3, kPartHead1,
                                           kPartEyewear, kPartCigarette}) {
                    motion.setPartStatus(soldierParts[slot], 0);
                }
            }
            motion.setPartStatus(soldierParts[kPartHeadBone], 0);
            motion.setPartStatus(soldierParts[kPartTorsoBone], 1);
            if (desiredState != kStateBurst) {
                requestState(kStateBurst);
            }
            // Lifts him above his own maximum: with 100 at most he now has 350.
            hitPoints = maxHitPoints + kBurstHitPoints;
            break;
        }

        default:
            break;
    }
}
