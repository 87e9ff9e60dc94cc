// The soldier's answers to the heroine's feeding: the feed states from the query to the release,
// the feeder's placement, and the feeding move she may use on him.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/damage.h"
#include "core/anim/motionController.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/creatures/creatureNames.h"
#include "core/creatures/daemite.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/effects/bodyPart.h"
#include "core/game/game.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/valueChecks.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// States that resistMount requests when he refuses a mount. The choice depends on whether she is
// behind him and whether he holds a gun.
constexpr int32_t kCounterFromBehind = 60;
constexpr int32_t kCounterWithGun = 36;
constexpr int32_t kCounterBare = 48;
constexpr float kResistTime = 1.3f;

// Lower than this above the ground (and not rising) counts as standing on it.
constexpr float kGroundSlack = 0.5f;
// Added to the feed time in feedMount when his stance is 0.
constexpr float kFeedTimeLying = 4.0f;

constexpr float kStormSprayChance = 0.45f;
constexpr float kStormSeverChance = 0.8f;
constexpr float kHatLaunch = 10.0f;
constexpr float kReleaseDeathShift = 5.0f;
constexpr float kAfraidMorale = 0.4f;

// The share of the whole, 0 for a whole of 0 or less or a share that is not a number.
float ratioOf(const float part, const float whole) {
    // Written as a negated test so that a whole that is not a number also ends here and never
    // reaches the division.
    if (!(whole > 0.0f) || !std::isfinite(part)) {
        return 0.0f;
    }
    return part / whole;
}

// An amount of blood that may be taken: a number and not below 0.
float usableAmount(const float amount) {
    // Not a number, infinite and negative amounts become 0, so the subtractions from hitPoints can
    // neither heal him nor spoil the value.
    return std::isfinite(amount) && amount > 0.0f ? amount : 0.0f;
}

float finiteOr(const float value, const float fallback) {
    return std::isfinite(value) ? value : fallback;
}

// The frame time of the game, 0 when there is none or it is not usable, and at most a short step.
float frameTime() {
    const float step = gGame != nullptr ? gGame->frameStep : 0.0f;
    return std::isfinite(step) && step > 0.0f ? std::min(step, kLongestTumbleStep) : 0.0f;
}

// The frame within the motion: 0 for one that is not a number, the last frame for one past it.
float frameWithin(const SMotion& motion, const float frame) {
    // An infinite frame also gives 0, because this test comes before the clamp to the last frame.
    if (!std::isfinite(frame) || frame < 0.0f) {
        return 0.0f;
    }
    return std::min(frame, static_cast<float>(std::max(motion.frameCount, 0)));
}

}  // namespace

// Handles one feed message on a copy of the record's fields and writes the copy back at the end.
// The state and mount type are read once, before the switch, so placeFeeder and the airborne test
// still judge the state he was in on arrival, even if a handler has requested another.
void CSoldier::feedOnMe(SFeedInfo& feed) {
    SFeedFields io = readFeedFields(feed);
    const int32_t s = currentState();
    const int32_t mountType = mountTypeFor(s, io.fromBehind != 0);
    const float amount = usableAmount(io.drain);

    switch (feed.kind) {
        case eFeedStateQuery:
            // Returns before writeFeedFields, so handled is the only field of the record this
            // branch changes.
            if (soldierType == kTypeStalker) {
                feed.handled = 0;
                return;
            }
            // The offer is his hit points plus 10: with 30 left he offers 40. A soldier at 0 still
            // offers 10 and can be accepted, while one at -10 or lower is refused.
            io.drain = hitPoints + 10.0f;
            io.accepted = io.drain > 0.0f && mountType != kNoMount && deathState() == 0 ? 1 : 0;
            break;
        case eFeedStateMount:
            feedMount(feed, io, s, mountType);
            break;
        case eFeedStateStab:
            feedStab(io, mountType);
            break;
        case eFeedStateBite:
            feedBite(io, s, mountType, amount);
            break;
        case eFeedStateDrink1:
        case eFeedStateDrink2:
            // In the standing states the drink also turns him by her yaw change; pitch and roll
            // are set to 0, and a yaw that is not finite counts as no turn.
            if (s == kStateStandMounted || s == kStateStandDrained) {
                setOrientationKeepMotion(CVector{0.0f, angles.y + finiteOr(io.yawChange, 0.0f), 0.0f});
            }
            // Leaves the switch, not the method, so the feeder is still placed and the refusal is
            // written back.
            if (mountType == kNoMount) {
                io.accepted = 0;
                break;
            }
            // When he breaks free no blood is taken, and struggleOrBreakFree has already filled in
            // the refusal.
            if (struggleOrBreakFree(io, s)) {
                loseBlood(io, amount);
            }
            break;
        case eFeedStateBloodStorm:
            feedBloodStorm(io, s, amount);
            break;
        case eFeedStateRelease:
            feedRelease(s, mountType);
            break;
        default:
            // Not a feed state: nothing, and no success.
            feed.handled = 0;
            return;
    }

    placeFeeder(io, s, mountType);
    // Overrides whatever the handler answered: nobody feeds on an airborne soldier. At 0.3 above
    // the ground and falling he passes; at 0.3 and rising, or at 0.5 and above, he is refused. The
    // slammed states are exempt.
    if (onGround == 0 && (position.y - groundHeight >= kGroundSlack || velocity.y > 0.0f) &&
        s != kStateSlammedBehind && s != kStateSlammedFront) {
        io.accepted = 0;
    }
    writeFeedFields(feed, io);
}

// Returns true when the drink may go on. He breaks free only at level 1 in one of the two drained
// ground states. Otherwise the level is worked out anew from the share of kFeedTimeMost that
// feedTimer holds, so a level that drops to 1 here frees him on the next call at the earliest.
bool CSoldier::struggleOrBreakFree(SFeedFields& io, const int32_t s) {
    // The break-free test reads the level the previous drink left.
    if (drainLevel == 1 && (s == kStateBackDrained || s == kStateFrontDrained)) {
        brokeFree = 1;
        io.ended = 1;
        io.accepted = 0;
        io.drain = 0.0f;
        return false;
    }
    brokeFree = 0;
    io.ended = 0;
    const float t = feedTimer / kFeedTimeMost;
    // The thresholds are tried from level 4 down and the first one passed wins; a share that
    // passes none gives level 1.
    drainLevel = t > kDrainLevel4 ? 4 : t > kDrainLevel3 ? 3 : t > kDrainLevel2 ? 2 : 1;
    return true;
}

// The last drink may take him below 0: 5 points less 8 leaves -3 and is still accepted, and the
// next drink is refused. Nothing dies here; feedRelease checks the hit points and calls die.
void CSoldier::loseBlood(SFeedFields& io, const float amount) {
    if (hitPoints > 0.0f) {
        hitPoints -= amount;
        io.accepted = 1;
    } else {
        io.accepted = 0;
    }
    io.bloodDrawn = io.accepted;
}

// Makes the feeder his victim, then lets him either resist or take the mount. Each of those two
// paths sets mountAccepted, which is copied to accepted afterwards.
void CSoldier::feedMount(const SFeedInfo& feed, SFeedFields& io, const int32_t s, const int32_t mountType) {
    debugPrintf("CSoldier::feedOnMe(eFeedStateMount) mountType = %d, fromBehind = %d\n", mountType,
                static_cast<int32_t>(io.fromBehind));
    if (CCharacter* const feeder = castActor<CCharacter>(feed.requester)) {
        victimInfo.victim = feeder;
        victimInfo.sightState = 1;
    }
    // Done before resistMount, which picks its counter by heldGun, so the order can affect which
    // counter he uses.
    if (heldGun() != nullptr && holdingHeavyGun != 0) {
        holdingHeavyGun = 0;
        dropWeaponChance(rightHand, 1.0f);
    }
    if (!resistMount(io, s)) {
        takeMount(io, s, mountType);
    }
    // The record's accept byte answers whether the mount was taken.
    io.accepted = io.mountAccepted;
    // The time is set only when none is running, so a repeated mount does not refill it;
    // feedRelease puts it back to 0.
    if (feedTimer <= 0.0f) {
        float time = kFeedTimeBase;
        if (io.fromBehind != 0) {
            time += kFeedTimeFromBehind;
        }
        if (stance == 0) {
            time += kFeedTimeLying;
        }
        // Wounds lengthen the feed: at half health half of kFeedTimeWounded is added, and with
        // maxHitPoints of 0 the ratio is 0 and the whole of it is added. The cap then keeps the
        // share computed in struggleOrBreakFree from exceeding 1.
        time += kFeedTimeWounded * (1.0f - ratioOf(hitPoints, maxHitPoints));
        feedTimer = std::min(time, kFeedTimeMost);
    }
}

// Returns true when he refuses the mount, with the counter state requested and resistTimer
// started. He must be of a type that may resist, not in stance 0, and above the least health and
// morale; only the stalker can resist from behind.
bool CSoldier::resistMount(SFeedFields& io, const int32_t s) {
    if (!(mayResistMount(soldierType) && stance != 0 && ratioOf(hitPoints, maxHitPoints) > kLeastHealthToResist &&
          ratioOf(morale, courage + loyalty) > kLeastMoraleToResist &&
          (io.fromBehind == 0 || soldierType == kTypeStalker))) {
        return false;
    }
    // A counter of -1 means he has none and the mount goes ahead. From the front, a slammed
    // soldier who is not a stalker gets none, nor does an unarmed kTypeSs whom nobody controls.
    int32_t counter = -1;
    if (io.fromBehind != 0) {
        counter = kCounterFromBehind;
    } else if ((s == kStateSlammedBehind || s == kStateSlammedFront) && soldierType != kTypeStalker) {
        counter = -1;
    } else if (heldGun() != nullptr) {
        counter = kCounterWithGun;
    } else if (soldierType == kTypeSs && whoIsControllingMe == nullptr) {
        counter = -1;
    } else {
        counter = kCounterBare;
    }
    if (counter < 0) {
        return false;
    }
    requestState(counter);
    resistTimer = kResistTime;
    io.mountAccepted = 0;
    return true;
}

// Takes the mount if he is on or near the ground, or slammed, and the mount type is in range;
// otherwise mountAccepted is 0 and his state is left alone. Types 0 and 1 are the ground mounts
// from back and front, and the rest are standing.
void CSoldier::takeMount(SFeedFields& io, const int32_t s, const int32_t mountType) {
    const bool slammed = s == kStateSlammedBehind || s == kStateSlammedFront;
    const bool grounded = onGround != 0 || (position.y - groundHeight < kGroundSlack && !(velocity.y > 0.0f)) || slammed;
    if (!grounded || mountType < 0 || mountType >= kMountTypeCount) {
        io.mountAccepted = 0;
        return;
    }
    // Starting at the top level keeps the first drink from meeting the break-free test at level 1.
    drainLevel = 4;
    if (mountType == 0) {
        // In the slammed state desiredState is left as it stands, and the check further down
        // passes on whatever it already holds.
        if (s != kStateSlammedFront) {
            desiredState = kStateBackMounted;
        }
        io.standingMountFlag = 0;
    } else if (mountType == 1) {
        if (s != kStateSlammedBehind) {
            desiredState = kStateFrontMounted;
        }
        io.standingMountFlag = 0;
    } else {
        desiredState = kStateStandMounted;
        io.standingMountFlag = 1;
    }
    // The feeder's seize: upright for a standing mount, whose drinks he answers;
    // from the front on the ground, where her hold's stab is taken.
    io.seizeAnimation = io.standingMountFlag != 0 ? 1 : 0;
    if (s != desiredState) {
        motion.setDesiredState(desiredState);
    }
    io.mountAccepted = 1;
}

// Plays the stab motion at the frame given in the record, held within the motion's length. Only
// the ground mounts 0 and 1 have one; for a standing mount the stab is refused with a warning.
void CSoldier::feedStab(SFeedFields& io, const int32_t mountType) {
    debugPrint("CSoldier::feedOnMe(eFeedStateStab)\n");
    io.accepted = 1;
    io.ended = 0;
    const char* name = nullptr;
    if (mountType == kNoMount) {
        io.accepted = 0;
    } else if (mountType == 0) {
        name = "groundstabbedback";
    } else if (mountType == 1) {
        name = "groundstabbedfront";
    } else {
        debugPrint("WARNING: We're not in a state that we can be stabbed!\n");
        io.accepted = 0;
    }
    if (name != nullptr && motion.getMotionList() != nullptr) {
        CMotionList* const list = motion.getMotionList();
        const int32_t index = list->findMotion(name, 1);
        motion.setMotion(index, frameWithin(*list->motion(index), io.frame));
    }
    if (motion.getMotionList() != nullptr) {
        requestState(currentState());
    }
}

// Levels his pose and rids him of grenade and cigarette before the mount is tested, so these
// happen even when the bite is then refused.
void CSoldier::feedBite(SFeedFields& io, const int32_t s, const int32_t mountType, const float amount) {
    setOrientationKeepMotion(CVector{0.0f, angles.y, 0.0f});
    dropLiveGrenade();
    spitOutCigarette();
    if (mountType == kNoMount) {
        io.accepted = 0;
        return;
    }
    if (!struggleOrBreakFree(io, s)) {
        return;
    }
    // Moves him from the mounted or stabbed state to its drained counterpart, which is where
    // struggleOrBreakFree looks for a break-free. The last branch catches a soldier still off
    // stance 0 in some other state, but only from level 2 up.
    if (s == kStateStandMounted) {
        requestState(kStateStandDrained);
    } else if (s == kStateBackStabbed) {
        requestState(kStateBackDrained);
        stance = 0;
    } else if (s == kStateFrontStabbed) {
        requestState(kStateFrontDrained);
        stance = 0;
    } else if (drainLevel >= 2 && stance != 0 && s != kStateStandDrained) {
        requestState(kStateStandDrained);
    }
    loseBlood(io, amount);
}

// Runs the death by stages of the normalized frame: spray between 1 and 2, the hat between 2 and
// 3, tumbling and severing past 3. The comparisons are strict, so exactly 1, 2 or 3 does nothing.
// The transition is started only while he is not yet in the storm state.
void CSoldier::feedBloodStorm(const SFeedFields& io, const int32_t s, const float amount) {
    if (s != kStateBloodStorm && motion.getMotionList() != nullptr) {
        CMotionList* const list = motion.getMotionList();
        SMotionTransition storm = {};
        storm.state = kStateBloodStorm;
        storm.command = kTweenMotionToMotion;
        storm.targetMotion = list->findMotion("blood_storm_death", 1);
        storm.targetFrame = frameWithin(*list->motion(storm.targetMotion), randomFloat(0.0f, kStormTargetFrameMost));
        storm.duration = randomFloat(kStormTweenLeast, kStormTweenMost);
        storm.adoptState = 1;
        motion.startTransition(&storm);
    }
    const CVector target = isFinite(io.bloodTarget) ? io.bloodTarget : position;
    const float f = motion.getMotionList() != nullptr ? motion.getNormalizedFrame() : 0.0f;
    if (f > 1.0f && f < 2.0f) {
        // This chance is rolled per call, so how often it sprays depends on how often the message
        // arrives; the tumble below is scaled by the frame time instead.
        if (randomChance(kStormSprayChance)) {
            woundWhileFed(target, true);
        }
    } else if (f > 2.0f && f < 3.0f) {
        if (hasPart(kPartHat)) {
            const int32_t hat = soldierParts[kPartHat];
            const float x = randomFloat(-kHatLaunch, kHatLaunch);
            // Drawn from 0 up, so the hat is never launched downward.
            const float y = randomFloat(0.0f, kHatLaunch);
            const CVector launch = {x, y, randomFloat(-kHatLaunch, kHatLaunch)};
            CBodyPart* const piece = spawnBodyPart(position, angles, &launch, this, isGearPart(hat) ? 0 : 1);
            severPartTree(piece, hat);
            if (piece != nullptr) {
                CBodyPart::launch(piece);
            }
        }
    } else if (f > 3.0f) {
        const float dt = frameTime();
        CVector tumble = angles;
        // Turning is scaled by the frame time: a step of 0.02 adds at most about 0.13 radians here
        // and half that on x. A step of 0 leaves the pose unchanged.
        tumble.z += randomFloat(0.0f, 2.0f * kPi) * dt;
        tumble.x += randomFloat(0.0f, kPi) * dt;
        setOrientationKeepMotion(tumble);
        if (randomChance(kStormSeverChance)) {
            woundWhileFed(target, false);
        }
    }
    // Takes the blood directly and not through loseBlood, since io is read only here and the
    // accept answer must stay as it came.
    if (hitPoints > 0.0f) {
        hitPoints -= amount;
    }
}

// Ends the feed: with hit points left he goes to a rising or standing state fitted to the mount
// type, otherwise he dies. The feed timer and drain level are cleared, so the next mount starts
// with a fresh time.
void CSoldier::feedRelease(const int32_t s, const int32_t mountType) {
    debugPrint("CSoldier::feedOnMe(eFeedStateRelease)\n");
    drainLevel = 0;
    SDamageInfo hit;
    hit.position = position;
    if (hitPoints > 0.0f) {
        int32_t getUp = -1;
        if (mountType == 0) {
            getUp = isArmouredType(soldierType) ? 220 : 219;
        } else if (mountType == 1) {
            getUp = isArmouredType(soldierType) ? 216 : 215;
        } else if (mountType == 2 || mountType == 3) {
            getUp = morale < kAfraidMorale ? kStateStandAfraid : kStateStandReady;
        }
        if (getUp >= 0) {
            // Compared before the request: a motion that is jumped to is current at once.
            if (s != getUp) {
                desiredState = getUp;
            }
            motion.setDesiredState(getUp);
        }
    } else {
        SDamageInfo fall = hit;
        // For the two standing mounts the death's position is moved 5 along the world's z axis,
        // one way for each; his heading does not turn the shift.
        if (mountType == 2) {
            fall.position.z += kReleaseDeathShift;
        } else if (mountType == 3) {
            fall.position.z -= kReleaseDeathShift;
        }
        die(fall);
    }
    if (mountType >= 0 && mountType < kMountTypeCount) {
        disarmed = 0;
    }
    feedTimer = 0.0f;
    // A release in a pose without a mount kills him even if he has hit points left.
    if (mountType == kNoMount) {
        die(hit);
    }
}

// Answers where the feeder should be. The result is kept in lastMountPosition and lastMountAngles,
// so a call without a valid mount type repeats the last placement.
void CSoldier::placeFeeder(SFeedFields& io, const int32_t s, const int32_t mountType) {
    // The soldier's own pose decides in the drained states, else the alignment sampled at set-up;
    // carried to the world by the soldier's transform.
    if (mountType >= 0 && mountType < kMountTypeCount) {
        SXform mount;
        if (isOneOf(s, {kStateStandMounted, kStateStandDrained, kStateBackDrained, kStateFrontDrained})) {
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
    io.alignPosition = lastMountPosition;
    io.alignAngles = lastMountAngles;
}
