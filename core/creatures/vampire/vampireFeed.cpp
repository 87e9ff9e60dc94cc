// The vampire's answers to a feeder: the feed states from the query to the release, and the
// feeder's placement after every request.
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/motion.h"
#include "core/creatures/creatureNames.h"
#include "core/creatures/vampire/vampire.h"
#include "core/creatures/vampire/vampireNames.h"
#include "core/game/game.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBloodOnTop = 10.0f;
constexpr float kFeedTimeDown = 4.0f;

constexpr float kTumbleFrom = 3.0f;

constexpr float kDeathDrop = 5.0f;
constexpr float kStaggerHealth = 0.5f;
constexpr float kStaggerMost = 10.0f;
constexpr float kStaggerSpread = 5.0f;

// Held, drunk from, and its bitten and drained states on its back and front.
bool isFedOn(const int32_t s) {
    return s >= kStateHeld && s <= kStateFrontDrained;
}

bool isFeedable(const int32_t s) {
    return (s >= 0 && s <= 3) || s == 19 || (s >= 23 && s <= 40) || (s >= 67 && s <= 70) || (s >= 88 && s <= 90) ||
           isFedOn(s);
}

// The share of health left, 0..1: 0 without a maximum or for a value that is not a number.
float healthShare(const float hitPoints, const float maxHitPoints) {
    if (!(maxHitPoints > 0.0f) || !std::isfinite(hitPoints) || !std::isfinite(maxHitPoints)) {
        return 0.0f;
    }
    return std::clamp(hitPoints / maxHitPoints, 0.0f, 1.0f);
}

// Blood a request may take: a number and not below 0.
float usableAmount(const float amount) {
    return std::isfinite(amount) && amount > 0.0f ? amount : 0.0f;
}

// The frame step of the game, 0 when it is not a usable time, and at most a short step.
float tumbleStep() {
    const float step = gGame != nullptr ? gGame->frameStep : 0.0f;
    return std::isfinite(step) && step > 0.0f ? std::min(step, kLongestTumbleStep) : 0.0f;
}

}  // namespace

bool CVampire::canBeMounted() const {
    return hasPart(kPartTorso1) && hasPart(kPartTorso2) && hasPart(kPartTorso3) && hasPart(kPartWaist);
}

int32_t CVampire::mountTypeFor(const int32_t state, const bool fromBehind) const {
    if (!isFeedable(state) || !canBeMounted()) {
        return kNoMount;
    }
    return fromBehind ? 3 : 2;
}

void CVampire::startFeedTimer(const bool fromBehind) {
    float time = kFeedTimeBase;
    if (fromBehind) {
        time += kFeedTimeFromBehind;
    }
    if (stance == 0) {
        time += kFeedTimeDown;
    }
    time += kFeedTimeWounded * (1.0f - healthShare(hitPoints, maxHitPoints));
    feedTimer = std::min(time, kFeedTimeMost);
}

bool CVampire::checkBrokeFree(SFeedFields& request, const int32_t, const int32_t state) {
    // The level the previous drink left decides.
    if (drainLevel == 1 && (state == kStateBackDrained || state == kStateFrontDrained)) {
        brokeFree = 1;
        request.ended = 1;
        request.accepted = 0;
        request.drain = 0.0f;
        return true;
    }
    brokeFree = 0;
    request.ended = 0;
    return false;
}

bool CVampire::drainHitPoints(const float amount) {
    if (!(hitPoints > 0.0f)) {
        return false;
    }
    hitPoints -= usableAmount(amount);
    return true;
}

int32_t CVampire::drainLevelFor() const {
    const float t = std::isfinite(feedTimer) ? feedTimer / kFeedTimeMost : 0.0f;
    if (t > kDrainLevel4) {
        return 4;
    }
    if (t > kDrainLevel3) {
        return 3;
    }
    return t > kDrainLevel2 ? 2 : 1;
}

void CVampire::writeMountPlacement(SFeedFields& reply, const int32_t mountType, const int32_t state) {
    // Without a mount type 0..3 the last placement is handed on.
    if (mountType >= 0 && mountType < kMountTypeCount) {
        SXform mount;
        // The feeder stays on the pelvis through every fed-on state.
        if (isFedOn(state)) {
            mount = getMountingInfo(mountType);
        } else {
            transformFromAngles(mount, mountAlignments[mountType].offset, mountAlignments[mountType].angles);
        }
        SXform own;
        transformFromAngles(own, position, angles);
        const SXform world = concatTransforms(mount, own);
        getTranslation(world, lastMountPosition);
        transformToAngles(world, lastMountAngles);
    }
    reply.alignPosition = lastMountPosition;
    reply.alignAngles = lastMountAngles;
}

void CVampire::feedOnMe(SFeedInfo& feed) {
    SFeedFields io = readFeedFields(feed);
    // The motion playing at the call decides, whatever the request changes.
    // (None without a model.)
    const int32_t s = motion.getMotionList() != nullptr ? currentState() : -1;
    const int32_t mountType = mountTypeFor(s, io.fromBehind != 0);

    // A first or further drink: the break-free test, the new drain level, and (true) on to the drain.
    auto drink = [&]() {
        if (mountType == kNoMount) {
            io.accepted = 0;
            return false;
        }
        if (checkBrokeFree(io, mountType, s)) {
            return false;
        }
        drainLevel = drainLevelFor();
        return true;
    };

    switch (feed.kind) {
        case eFeedStateQuery:
            io.drain = hitPoints + kBloodOnTop;
            io.accepted = io.drain > 0.0f && mountType != kNoMount && deathState() == 0 ? 1 : 0;
            break;

        case eFeedStateMount:
            debugPrintf("CVampire::feedOnMe(eFeedStateMount) mountType = %d, fromBehind = %d\n", mountType,
                        static_cast<int32_t>(io.fromBehind));
            if (CCharacter* const feeder = castActor<CCharacter>(feed.requester)) {
                victimInfo.victim = feeder;
                victimInfo.sightState = 1;
            }
            io.mountAccepted = isBoss() ? 0 : 1;
            if (io.mountAccepted != 0) {
                if (onGround != 0 && mountType != kNoMount) {
                    drainLevel = 4;
                    if (s != kStateHeld) {
                        requestState(kStateHeld);
                    }
                    io.standingMountFlag = 1;
                    // The feeder's seize: upright for the standing mount, whose drinks it answers;
                    // her front seize ends in a stab, which a vampire never takes.
                    io.seizeAnimation = io.standingMountFlag != 0 ? 1 : 0;
                } else {
                    io.mountAccepted = 0;
                }
            }
            // The record's accept byte answers whether the mount was taken.
            io.accepted = io.mountAccepted;
            if (feedTimer <= 0.0f) {
                startFeedTimer(io.fromBehind != 0);
            }
            break;

        case eFeedStateStab:
            debugPrint("CVampire::feedOnMe(eFeedStateStab)\n");
            if (mountType != kNoMount) {
                debugPrint("WARNING: We're not in a state that we can be stabbed!\n");
            }
            io.accepted = 0;
            io.ended = 0;
            if (s >= 0) {
                requestState(s);
            }
            break;

        case eFeedStateBite:
            showSlot(kPartRWing, false);
            showSlot(kPartLWing, false);
            setOrientationKeepMotion(CVector{0.0f, angles.y, 0.0f});
            if (gEventList != nullptr) {
                gEventList->setPersistentEvent("GetBloodStorm", true);
            }
            if (!drink()) {
                break;
            }
            if (s == kStateHeld) {
                requestState(kStateDrunkFrom);
            } else if (s == kStateBackBitten) {
                requestState(kStateBackDrained);
                stance = 0;
            } else if (s == kStateFrontBitten) {
                requestState(kStateFrontDrained);
                stance = 0;
            } else if (drainLevel >= 2 && stance != 0 && s != kStateDrunkFrom) {
                requestState(kStateDrunkFrom);
            }
            io.accepted = drainHitPoints(io.drain) ? 1 : 0;
            break;

        case eFeedStateDrink1:
        case eFeedStateDrink2:
            if (s == kStateHeld || s == kStateDrunkFrom) {
                const float turn = std::isfinite(io.yawChange) ? io.yawChange : 0.0f;
                setOrientationKeepMotion(CVector{0.0f, angles.y + turn, 0.0f});
            }
            if (drink()) {
                io.accepted = drainHitPoints(io.drain) ? 1 : 0;
            }
            break;

        case eFeedStateBloodStorm: {
            CMotionList* const list = motion.getMotionList();
            if (s != kStateBloodStorm && list != nullptr) {
                const int32_t storm = list->findMotion("bloodstormdeath", 0);
                if (storm >= 0 && list->motion(storm) != nullptr) {
                    const float lastFrame = static_cast<float>(std::max(list->motion(storm)->frameCount - 1, 0));
                    SMotionTransition t = {};
                    t.state = kStateBloodStorm;
                    t.command = kTweenMotionToMotion;
                    t.targetMotion = storm;
                    t.targetFrame = std::min(randomFloat(0.0f, kStormTargetFrameMost), lastFrame);
                    t.duration = randomFloat(kStormTweenLeast, kStormTweenMost);
                    t.adoptState = 1;
                    motion.startTransition(&t);
                }
            }
            if (list != nullptr && motion.getNormalizedFrame() > kTumbleFrom) {
                const float dt = tumbleStep();
                CVector tumble = angles;
                tumble.y += randomFloat(0.0f, 2.0f * kPi) * dt;
                tumble.x += randomFloat(0.0f, kPi) * dt;
                setOrientationKeepMotion(tumble);
            }
            if (hitPoints > 0.0f) {
                hitPoints -= usableAmount(io.drain);
            }
            break;
        }

        case eFeedStateRelease: {
            debugPrint("CVampire::feedOnMe(eFeedStateRelease)\n");
            drainLevel = 0;
            // The death reads the record's point.
            SDamageInfo hit;
            hit.hitPoint = position;
            int32_t next = -1;
            if (mountType == 2 || mountType == 3) {
                // Hit points that are not a number are none.
                if (!(hitPoints > 0.0f)) {
                    hit.hitPoint.z -= kDeathDrop;
                    die(hit);
                } else {
                    const float h = healthShare(hitPoints, maxHitPoints);
                    if (h >= kStaggerHealth) {
                        next = kStateStand;
                    } else {
                        const float least = kStaggerMost - kStaggerMost * h;
                        stunTimer = randomFloat(least, least + kStaggerSpread);
                        next = kStateStagger;
                    }
                }
            } else {
                die(hit);
            }
            // Asked also when it is the state playing, so that no earlier request stays pending.
            if (next >= 0) {
                requestState(next);
            }
            feedTimer = 0.0f;
            break;
        }

        default:
            // Not a feed state: only the placement.
            break;
    }

    writeMountPlacement(io, mountType, s);
    if (onGround == 0) {
        io.accepted = 0;
    }
    // The feeder reads whether blood came from the drinks' own byte.
    if (feed.kind >= eFeedStateBite && feed.kind <= eFeedStateDrink2) {
        io.bloodDrawn = io.accepted;
    }
    writeFeedFields(feed, io);
}
