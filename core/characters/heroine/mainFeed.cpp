// The heroine's feeding states: seize, hold, drink, feeding off the ground, the ending and the
// release, each a conversation with the victim through its feedOnMe.
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs feeding as a set of per-frame state handlers that question the victim through feedOnMe and
// pose her by its answer. The seize blends her onto the alignment the victim reports and measures
// how long the drink will last, the drink drains the victim and heals her, and the release blends
// her back out. The handlers share feedVictim, feedBlend, feedAnchor (a position) and feedPoint
// (angles, in spite of its name). Each of them tests feedVictim for null before asking it
// anything. Endings go through endFeed, which picks the release state and tells the victim unless
// the ending is quiet.
constexpr float kFeedYawOffset = 0.1745f;
constexpr float kBiteCamNear = 20.0f;
constexpr float kBiteCamFar = 33.0f;
constexpr float kBiteCamRate = 2.0f;
constexpr float kMashWindow = 0.5f;
constexpr float kFeedHealFactor = 1.75f;
// The clearance test of the way back runs this far above the feet.
constexpr float kPushClearance = 3.0f;

// Both conditions are needed: a running cinematic does not interrupt a hero the player is not
// controlling.
bool playerInCinematic(const CMainCharacter& hero) {
    return cinematicRuns() && gGame->playerControl.character == &hero;
}

// The bite camera backs off toward its far distance.
void easeBiteCamOut(CMainCharacter& hero, const float dt) {
    const float step = kBiteCamRate * dt;
    float& distance = hero.biteCamDistance;
    // At 2 units a second the move from 20 to 33 takes 6.5 seconds. The min and max stop the step
    // exactly at the far distance from either side, so the camera cannot swing back and forth
    // around it.
    distance = distance < kBiteCamFar ? std::min(distance + step, kBiteCamFar) : std::max(distance - step, kBiteCamFar);
    distance = std::clamp(distance, kBiteCamNear, kBiteCamFar);
}

// One struct carries both question and answer: the victim's reply is read back from the same
// request it was handed. feedVictim is used without a test here, so the caller must have ruled out
// null.
SFeedFields askVictim(CMainCharacter& hero, const int32_t kind, const SFeedFields& asked) {
    SFeedInfo request;
    request.requester = &hero;
    request.kind = kind;
    writeFeedFields(request, asked);
    hero.feedVictim->feedOnMe(request);
    return readFeedFields(request);
}

SFeedFields askedFromBehind(const CMainCharacter& hero) {
    SFeedFields asked;
    asked.fromBehind = hero.feedFromBehind;
    return asked;
}

// While she holds the victim she neither turns, moves nor falls, and looks nowhere.
void holdStill(CMainCharacter& hero, SHeroFrame& frame) {
    hero.yawDelta = 0.0f;
    hero.velocity = {0.0f, 0.0f, 0.0f};
    frame.gravity = 0.0f;
    frame.movementMode = 0;
    frame.noLook = true;
}

void setYaw(CMainCharacter& hero, const float yaw) {
    hero.setPositionAndOrientation(hero.position, CVector{hero.angles.x, yaw, hero.angles.z});
}

// Her yaw part way from the stored feeding angles to the victim's alignment.
void blendYaw(CMainCharacter& hero, const SFeedFields& reply, const float blend) {
    // The mix is done on quaternions because averaging raw angles would spin her the long way
    // round where the yaw wraps. Only the yaw of the result is kept; pitch and roll stay as they
    // were.
    const SQuat q = quatSlerp(quatFromAngles(hero.feedPoint), quatFromAngles(reply.alignAngles), blend);
    CVector blended;
    quatToAngles(blended, q);
    setYaw(hero, blended.y);
}

// Pins the pelvis bone to the alignment the victim reported. The weight follows feedBlend during
// the seize and the release and is 1 between them, so the pose has no jump where the states meet.
void overridePelvis(CMainCharacter& hero, const SFeedFields& reply, const float weight) {
    SBonePoseOverride& pose = hero.bonePoseOverride;
    pose.active = 1;
    pose.weight = weight;
    pose.bone = hero.bodyBones[kBodyPelvis];
    pose.position = reply.alignPosition;
    pose.angles = reply.alignAngles;
}

// Without a victim she goes back where the grab began.
void returnToFeedPlace(CMainCharacter& hero, SHeroFrame& frame) {
    hero.setPositionAndOrientation(hero.feedAnchor, hero.feedPoint);
    frame.requestedState = 9;
}

void takeFeedMeasure(CMainCharacter& hero) {
    const CCharacter* const victim = castActor<CCharacter>(hero.feedVictim);
    const float hitPoints = victim != nullptr ? std::max(victim->hitPoints, 0.0f) : 0.0f;
    // A victim without a maximum counts as drained.
    const float ratio = victim != nullptr && victim->maxHitPoints > 0.0f ? hitPoints / victim->maxHitPoints : 0.0f;
    // The drink lasts between about 2 and 4 seconds by the share of health left. A victim with 60
    // of 120 hit points gives a ratio of 0.5, so 3 seconds and a drain of 20 a second, which uses
    // up exactly what it had when measured.
    hero.feedDuration = 2.0f + 2.0f * std::clamp(ratio, 0.001f, 1.0f);
    hero.feedDrainRate = hitPoints / hero.feedDuration;
    hero.feedTime = 0.0f;
}

// Button presses counted over half a second give the mash rate the victim weakens by.
void countMashes(CMainCharacter& hero, const float dt) {
    hero.mashWindow += dt;
    SButtonState& bite = hero.controls.buttons[kButtonHarpoonBite];
    if (bite.state == 1) {
        // The press is consumed here; left at 1 it would be counted again on the next frame.
        bite.state = 0;
        hero.mashCount += 1.0f;
    }
    if (hero.mashWindow > kMashWindow) {
        // Ten presses a second give the full rate: 3 presses in a window of about 0.5 seconds make
        // 3 / 5 = 0.6. Between windows the last rate stays in force.
        hero.mashRate = hero.mashCount / (10.0f * hero.mashWindow);
        hero.mashWindow = 0.0f;
        hero.mashCount = 0.0f;
    }
    hero.mashRate = std::clamp(hero.mashRate, 0.0f, 1.0f);
}

// The way back to where the grab began, in her frame; zero when the world lies across it.
}  // namespace

// Only states 69 and 75 have a release to go to; from any other state this leaves the requested
// state alone and just sends the end. feedBlend starts at 1 so that the release fades from the
// full alignment.
void CMainCharacter::endFeed(SHeroFrame& frame, const bool quietly) {
    if (frame.state == 69) {
        feedBlend = 1.0f;
        frame.requestedState = 70;
    } else if (frame.state == 75) {
        feedBlend = 1.0f;
        frame.requestedState = quietly ? 73 : 72;
        // Taken now, while her position and feedAnchor still describe the hold that is ending.
        gFeedReleaseOffset = feedWayBack();
    }
    if (!quietly) {
        sendFeedEnd();
    }
}

void CMainCharacter::feedSeize(SHeroFrame& frame) {
    harpoonState = 0;
    if (feedVictim == nullptr) {
        frame.requestedState = 9;
        return;
    }
    frame.requestedState = frame.state;
    holdStill(*this, frame);
    const SFeedFields reply = askVictim(*this, eFeedStateQuery, askedFromBehind(*this));
    if (reply.ended != 0 || reply.accepted == 0) {
        endFeed(frame, false);
        return;
    }
    // The alignment fades in between normalized frames 1 and 2: frame 1.25 gives 0.25, and
    // anything before 1 gives 0.
    feedBlend = std::clamp(frame.normalizedFrame - 1.0f, 0.0f, 1.0f);
    if (feedBlend < 1.0f) {
        blendYaw(*this, reply, feedBlend);
        overridePelvis(*this, reply, feedBlend);
    } else {
        overridePelvis(*this, reply, 1.0f);
        setYaw(*this, reply.alignAngles.y);
        // State 71 leads to the feed off the ground, any other seize to the hold. The measure is
        // taken once, at this change, so the drink's length and drain rate stay fixed from here
        // on.
        frame.requestedState = frame.state == 71 ? 75 : 68;
        takeFeedMeasure(*this);
    }
    // Every frame of the seize: the bite camera, or the feeding yaw with the view held on the
    // victim's head.
    if (getMotionTimeEffect() == 3) {
        updateBiteCamera();
    } else if (feedVictim != nullptr) {
        // Half a turn plus about 10 degrees from the victim's yaw. blendYaw starts from feedPoint,
        // so the blend's starting angle follows a victim that turns during the seize.
        feedPoint.y = feedVictim->angles.y + kFeedYawOffset + kPi;
        getFeedVictimHeadPoint(biteCamGoals.focus);
        biteCamFocus = biteCamGoals.focus;
    }
}

void CMainCharacter::feedHold(SHeroFrame& frame) {
    if (playerInCinematic(*this)) {
        endFeed(frame, false);
        return;
    }
    if (feedVictim == nullptr) {
        setPositionAndOrientation(feedAnchor, angles);
        frame.requestedState = 9;
        return;
    }
    frame.requestedState = frame.state;
    holdStill(*this, frame);
    SFeedFields asked;
    // The victim is told the current animation frame, so it can time its answer to the stab.
    asked.frame = motion.curFrameNumber;
    const SFeedFields reply = askVictim(*this, eFeedStateStab, asked);
    if (reply.ended != 0 || reply.accepted == 0) {
        endFeed(frame, false);
        return;
    }
    setYaw(*this, reply.alignAngles.y);
    overridePelvis(*this, reply, 1.0f);
    updateBiteCamera();
}

void CMainCharacter::feedDrink(SHeroFrame& frame) {
    if (playerInCinematic(*this)) {
        endFeed(frame, false);
        return;
    }
    if (feedVictim == nullptr) {
        frame.requestedState = 9;
        return;
    }
    // She keeps drinking until the feed ends; the stick's locomotion request must not end it.
    frame.requestedState = frame.state;
    const float dt = frame.dt;
    const float drain = feedDrainRate * dt;
    if (frame.state == 75) {
        // Strafe and turn are added and then limited, so using both together turns no faster than
        // turnRate.
        const float input = std::clamp(controls.strafe + controls.turn, -1.0f, 1.0f);
        int32_t turnKind = 0;
        float turnAmount = 0.0f;
        updateFeedHold(turnKind, turnAmount, input * turnRate, feedVictim);
        CCharacter* const victim = castActor<CCharacter>(feedVictim);
        if (turnKind != 0 && victim != nullptr) {
            // The turn is given to the victim, not to her: holdStill zeroes her own yawDelta, and
            // she comes round through the alignment in the reply.
            victim->yawDelta = turnAmount;
        }
        // From behind she shares the victim's yaw; from the front she faces the opposite way.
        feedPoint.y = feedVictim->angles.y + (feedFromBehind != 0 ? 0.0f : kPi);
    }
    countMashes(*this, dt);
    SFeedFields asked = askedFromBehind(*this);
    asked.drain = drain;
    asked.mashRate = mashRate;
    const SFeedFields reply = askVictim(*this, eFeedStateBite, asked);
    holdStill(*this, frame);
    setYaw(*this, reply.alignAngles.y);
    overridePelvis(*this, reply, 1.0f);
    // Tested before playFeedSound so that no new sound starts on the frame that stops them. Off
    // the ground this ending is quiet: the victim gets no end request and state 73 follows instead
    // of 72.
    if (reply.stopSounds != 0) {
        endFeed(frame, frame.state == 75);
        return;
    }
    playFeedSound();
    if (reply.bloodDrawn == 0) {
        endFeed(frame, false);
        return;
    }
    if (hitPoints < maxHitPoints) {
        // She gains 1.75 times what is drained: at 20 a second from the victim she heals 35 a
        // second, up to her maximum.
        hitPoints = std::min(hitPoints + drain * kFeedHealFactor, maxHitPoints);
    }
    if (getMotionTimeEffect() == 3 && feedFlag != 0) {
        easeBiteCamOut(*this, dt);
    }
    spawnFeedBlood(0, 1);
    feedTime += dt;
    // The time limit is the one from takeFeedMeasure; mashing changes what the victim is told, not
    // this limit.
    if (feedTime > feedDuration) {
        endFeed(frame, false);
    }
}

void CMainCharacter::feedOffGround(SHeroFrame& frame) {
    if (playerInCinematic(*this)) {
        endFeed(frame, false);
        return;
    }
    if (feedVictim == nullptr) {
        returnToFeedPlace(*this, frame);
        return;
    }
    easeBiteCamOut(*this, frame.dt);
    feedPoint.y = feedVictim->angles.y + kFeedYawOffset + kPi;
    feedDrink(frame);
}

void CMainCharacter::feedRelease(SHeroFrame& frame) {
    if (feedVictim == nullptr) {
        returnToFeedPlace(*this, frame);
        return;
    }
    holdStill(*this, frame);
    feedVictimYaw = feedPoint.y;
    const SFeedFields reply = askVictim(*this, eFeedStateQuery, askedFromBehind(*this));
    // The seize's blend in reverse: full up to normalized frame 1, 0.75 at 1.25 and gone at 2.
    feedBlend = std::clamp(2.0f - frame.normalizedFrame, 0.0f, 1.0f);
    if (feedBlend <= 0.0f) {
        // Pitch and roll are cleared so that she leaves the feed upright, with only the feeding
        // yaw kept.
        setPositionAndOrientation(position, CVector{0.0f, feedPoint.y, 0.0f});
        frame.requestedState = frame.state == 73 ? 33 : 45;
        return;
    }
    // Until the blend has run out no other state may cut in, or the pelvis would snap from a
    // partial override.
    frame.changeAllowed = false;
    blendYaw(*this, reply, feedBlend);
    overridePelvis(*this, reply, feedBlend);
}

CVector CMainCharacter::feedWayBack() {
    const CVector raise = {0.0f, kPushClearance, 0.0f};
    CCollisionInfo query;
    query.purpose = kPurposeMovement;
    // Characters are left out of the test, since the victim stands close to this line and would
    // block it.
    query.ignoreClass("CCharacter");
    query.stopAtFirstHit = true;
    query.setSegment(position + raise, feedAnchor + raise);
    if (gSet != nullptr && gSet->collide(query)) {
        return {0.0f, 0.0f, 0.0f};
    }
    CVector local;
    // Both ends were raised equally for the test, so the plain difference is the true offset; the
    // transposed rotation turns it from world axes into hers.
    return rotation.transformTransposed(local, feedAnchor - position);
}
