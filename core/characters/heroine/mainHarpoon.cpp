// The heroine's harpoon: the throw with its auto-aim, the flight, the pull of a caught actor, the
// chain's upkeep and the reel-in.
#include "core/actors/damage.h"
#include "core/characters/harpoonRequest.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/chain.h"
#include "core/world/groundType.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kHarpoonFlightSpeed = 186.0f;
constexpr float kFlightChainScale = 1.1f;
constexpr float kLongestChain = 44.5f;
constexpr float kReelSpeed = 200.0f;
// Used for the reel time once the pull timer has run out. A 20-unit chain then takes about 0.32 s
// to come in, against 0.1 s at kReelSpeed.
constexpr float kPulledReelSpeed = 63.0f;
constexpr float kPullTime = 0.1f;
constexpr float kAutoAimReach = 44.5f;
constexpr float kChainPullForce = 66.0f;
// A caught actor this close is brought in.
constexpr float kBroughtInChain = 6.5f;
// Squared and compared with the horizontal distance alone, so it stands for 8 units on the ground
// whatever the height difference.
constexpr float kBroughtInDistanceSq = 64.0f;
// A hold that breaks on a longer chain strikes the held actor.
constexpr float kStrikeChainLength = 5.0f;
// Answer points farther from her than this are taken as none: the chain reaches 44.5.
constexpr float kFarPointSq = 1000.0f * 1000.0f;
// Larger than the 40.5 units the tip can travel, so it never shortens a throw. It keeps the step
// finite when the frame time is huge.
constexpr float kMaxFlightStep = 100.0f;

// harpoonState values.
constexpr int32_t kIdle = 0;
constexpr int32_t kFlying = 1;
constexpr int32_t kPulling = 2;
constexpr int32_t kReeling = 3;
constexpr int32_t kBroughtIn = 4;
constexpr int32_t kFlyingToLatch = 6;

constexpr int32_t kAttackKindHarpoon = 2;
constexpr int32_t kRumbleCatch = 12;
constexpr int32_t kRumbleWall = 13;
// The query ignores the heroine as well as the actors it has passed through, so the loop must give
// up before the ignore list is full.
constexpr int32_t kPassThroughTries = kMaxIgnoredActors - 2;

// The surface code of the harpoon's wall sounds; null for a surface without one.
const char* harpoonSurfaceCode(const int32_t ground) {
    switch (ground) {
    case GROUND_CONCRETE:
    case GROUND_MARBLE:
    case GROUND_BRICK:
        return "ct";
    case GROUND_DIRT:
    case GROUND_GRASS:
    case GROUND_MUD:
    case GROUND_GRAVEL:
    case GROUND_LEAVES:
    case GROUND_SNOW:
        return "dt";
    case GROUND_METAL:
        return "mt";
    case GROUND_WOOD:
        return "wd";
    default:
        return nullptr;
    }
}

// One harpoon request; true when the actor accepts. The answer replaces io. The catch and the pull
// come after an accepted query and carry its accept: an actor follows unless it clears it.
bool askHarpoon(CMainCharacter& hero, CBraskActor* actor, const int32_t kind, SHarpoonExchange& io) {
    SFeedInfo feed;
    feed.requester = &hero;
    feed.kind = kind;
    feed.handled = kind == kHarpoonCaught || kind == kHarpoonPulled ? 1 : 0;
    writeHarpoonExchange(feed, io);
    actor->harpoonMe(feed);
    io = readHarpoonExchange(feed);
    return feed.handled != 0;
}

// The actor's answer to "may I catch you"; its point is kept only when it is usable.
bool askCatch(CMainCharacter& hero, CBraskActor* actor, SHarpoonExchange& answer) {
    // Acceptance and point are separate results. An actor can accept without a usable point, so
    // callers that need one must test hasPoint() as well.
    answer = SHarpoonExchange{};
    const bool accepted = askHarpoon(hero, actor, kHarpoonQuery, answer);
    const CVector d = answer.point - hero.position;
    // The distance test is negated so that a point with a NaN coordinate, for which every
    // comparison is false, is dropped along with the ones that are too far away.
    if (answer.hasPoint() && !(d.x * d.x + d.y * d.y + d.z * d.z <= kFarPointSq)) {
        answer.point.x = SHarpoonExchange::kHarpoonNoPoint;
    }
    return accepted;
}

void sendRelease(CMainCharacter& hero, CBraskActor* actor) {
    SHarpoonExchange release;
    askHarpoon(hero, actor, kHarpoonReleased, release);
}

void playerRumble(CMainCharacter& hero, const int32_t type) {
    if (gGame != nullptr && gGame->playerControl.character == &hero) {
        gHeroineRumble(type, 0, 0.0f, 0.0f);
    }
}

// A frame time the harpoon can use: 0 for one that is negative or not a number; a huge one
// finishes what it can.
float usableStep(const float t) {
    return t > 0.0f ? t : 0.0f;
}

}  // namespace

// Gives the bone in world space. Without a model, or with an entry or bone index out of range, it
// falls back to her own position, so callers get a point in every case.
CVector CMainCharacter::bodyBonePoint(const int32_t entry) {
    const int32_t bone = entry >= 0 && entry < kBodyBoneCount ? bodyBones[entry] : -1;
    if (bone < 0 || bone >= motion.boneCount || !hasModel()) {
        return position;
    }
    CVector local;
    motion.getBoneAbsolutePosition(local, bone);
    CVector world;
    return localToWorld(world, local);
}

// Puts the chain back to zero length at the hand, forgets the last catch and picks the direction
// that flyHarpoon will follow. It does not touch harpoonState. The first entry of targetList that
// passes all tests wins, without comparing distances, so the order of that list decides.
void CMainCharacter::throwHarpoon(const bool latch) {
    if (harpoonChain == nullptr) {
        return;
    }
    CChain& chain = *harpoonChain;
    chain.position = bodyBonePoint(kBodyLeftHand);
    chain.chainLength = 0.0f;
    chain.updateLinkCount();
    harpoonTarget = nullptr;
    harpoonPulled = nullptr;
    harpoonMode = 0;
    harpoonAnswer = SHarpoonExchange{};
    chain.setup();

    // Straight ahead with a slight rise is the default. It stands when no target passes the tests
    // below.
    rotation.transform(harpoonDirection, CVector{0.0f, 0.01f, 1.0f});

    // Latching widens just the vertical window, from 32 to 82 degrees up and down. The sideways
    // window stays at 60 degrees.
    const float pitch = (latch ? 82.0f : 32.0f) * kDegreesToRadians;
    const float yaw = 60.0f * kDegreesToRadians;
    const CBoundingBox3D box = {{-pitch, -yaw, -kPi}, {pitch, yaw, kPi}};
    const CVector tip = chain.position;
    const int32_t count = targetCount < 0 ? 0 : (targetCount > kTargetListSize ? kTargetListSize : targetCount);
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const actor = targetList[i].actor;
        if (!isPresentActor(actor) || actor == this ||
            isOutsideAimLimits(kAutoAimReach * kAutoAimReach, actor->worldCenter, box)) {
            continue;
        }
        SHarpoonExchange answer;
        if (!askCatch(*this, actor, answer) || !answer.hasPoint()) {
            continue;
        }
        const CVector toPoint = answer.point - tip;
        const float length = toPoint.length();
        // Rejects zero and NaN lengths before the division that normalises the direction.
        if (!(length > 0.0f)) {
            continue;
        }
        CCollisionInfo query;
        query.purpose = kPurposeLineOfSight;
        // Both ends of the line are ignored, so a hit means that something else stands between the
        // hand and the target's point.
        query.ignoreActor(this);
        query.ignoreActor(actor);
        query.setSegment(tip, answer.point);
        if (gSet != nullptr && gSet->collide(query)) {
            continue;
        }
        harpoonDirection = toPoint * (1.0f / length);
        return;
    }
}

bool isPresentActor(const CBraskActor* const actor) {
    // The order matters: isLiveActor looks at the pointer first, and createStatus is read only
    // once it has passed.
    return actor != nullptr && isLiveActor(actor) && actor->createStatus == CREATE_LIVE;
}

// Runs before anything else in the harpoon update uses these pointers. Losing the held actor also
// ends the hold and sends a chain that is in use back to reeling. An idle chain stays idle.
void CMainCharacter::dropAbsentPartners() {
    if (feedVictim != nullptr && !isPresentActor(feedVictim)) {
        feedVictim = nullptr;
    }
    if (harpoonPulled != nullptr && !isPresentActor(harpoonPulled)) {
        harpoonPulled = nullptr;
    }
    if (harpoonTarget != nullptr && !isPresentActor(harpoonTarget)) {
        harpoonTarget = nullptr;
        harpoonMode = 0;
        if (harpoonState != kIdle) {
            harpoonState = kReeling;
        }
    }
}

// Runs one frame of the harpoon state machine. The parameter requested carries the wanted motion
// state in and out. Cases that have no wish of their own, such as kIdle, leave the caller's choice
// alone.
void CMainCharacter::updateHarpoon(float t, int32_t& requested) {
    t = usableStep(t);
    // Actors removed or gone dormant are let go without another word.
    dropAbsentPartners();
    if (harpoonAnswer.object != nullptr && !isPresentActor(harpoonAnswer.object)) {
        // reelHarpoon writes a velocity into this object, so a pointer to an absent actor must not
        // survive until then.
        harpoonAnswer.object = nullptr;
    }
    if (harpoonChain == nullptr) {
        harpoonState = kIdle;
        return;
    }
    switch (harpoonState) {
    case kFlying:
        // Set before the flight step because flyHarpoon may replace it in the same frame, with the
        // pull after a catch or the reel after a wall or a full-length miss.
        requested = kStateHarpoonThrow;
        flyHarpoon(t, requested, false);
        break;
    case kFlyingToLatch:
        flyHarpoon(t, requested, true);
        break;
    case kPulling:
        requested = kStatePull;
        updateHarpoonChain();
        harpoonChain->process(t);
        harpoonPullTimer -= t;
        if (!(harpoonPullTimer > 0.0f)) {
            harpoonPullTimer = 0.0f;
            harpoonReelTime = harpoonChain->chainLength / kPulledReelSpeed;
            SHarpoonExchange answer;
            // The actor is asked again after the pull, as it may have changed its mind since the
            // catch. Acceptance leads to the hold, and a refusal or a lost target to the reel
            // motion.
            if (harpoonTarget != nullptr && askCatch(*this, harpoonTarget, answer)) {
                requested = kStateHold;
                attachHarpoonTarget(answer);
            } else {
                requested = kStateReel;
            }
        }
        break;
    case kReeling:
        if (harpoonTarget != nullptr) {
            SHarpoonExchange answer;
            // The question is repeated on every reeling frame. A refusal releases the actor, yet
            // the chain goes on reeling in empty with the time it has left.
            if (askCatch(*this, harpoonTarget, answer)) {
                const CVector d = harpoonTarget->position - position;
                const int32_t state = currentMotionState();
                // Three things must agree before the actor counts as brought in: a short chain, an
                // actor within 8 units on the ground, and a heroine still in her pull or hold
                // motion.
                if (harpoonChain->chainLength < kBroughtInChain && d.x * d.x + d.z * d.z < kBroughtInDistanceSq &&
                    (state == kStatePull || state == kStateHold)) {
                    harpoonState = kBroughtIn;
                }
            } else {
                sendRelease(*this, harpoonTarget);
                harpoonTarget = nullptr;
                harpoonPulled = nullptr;
                harpoonMode = 0;
            }
        }
        reelHarpoon(t);
        break;
    case kBroughtIn:
        // Once per catch: the swing sound and the pull motion start when she takes the actor.
        if (harpoonTarget != nullptr && harpoonPulled != harpoonTarget) {
            // harpoonPulled records whom the swing was started for, which keeps this block from
            // running again on later frames. A new throw clears it.
            harpoonPulled = harpoonTarget;
            gSound.stop(chainSoundHandle);
            chainSoundHandle = playSound("swing?.wav @ 2.5");
            requested = kStateHarpoonPull;
            motion.setDesiredState(kStateHarpoonPull);
        }
        reelHarpoon(t);
        break;
    case kIdle:
        // With no reel time left this puts the empty chain back to the hand on each idle frame, so
        // it follows her as she moves.
        reelHarpoon(t);
        break;
    case kHarpoonSwinging: {
        requested = kStateLongFall;
        CVector facing;
        directionToAngles(facing, harpoonDirection);
        // Only the yaw is taken from the harpoon's direction; her pitch and roll keep their
        // values.
        angles.y = facing.y;
        applyOrientation();
        // This also ends the swing: when the reel time runs out, reelHarpoon sets the state to
        // kIdle.
        reelHarpoon(t);
        railState = 0;
        break;
    }
    default:
        harpoonState = kIdle;
        break;
    }
}

// Moves the tip, fits the chain to it, then tests the whole line from hand to tip. What steps into
// the chain behind the tip is therefore hit too. The outcome is a catch, a throw-back, a turn at
// full length, or another frame of flight.
void CMainCharacter::flyHarpoon(const float t, int32_t& requested, const bool latch) {
    CChain& chain = *harpoonChain;
    harpoonPulled = nullptr;
    harpoonTarget = nullptr;
    const CVector hand = bodyBonePoint(kBodyLeftHand);
    // One frame never flies farther than the chain can reach.
    const float travel = std::fmin(kHarpoonFlightSpeed * t, kMaxFlightStep);
    chain.position = chain.position + harpoonDirection * travel;
    CVector out = chain.position - hand;
    float reach = out.length();
    // The tip goes no farther than the longest chain lets it; a direction that is not a number
    // leaves it at the hand.
    if (!std::isfinite(reach)) {
        chain.position = hand;
        out = {0.0f, 0.0f, 0.0f};
        reach = 0.0f;
    } else if (reach * kFlightChainScale > kLongestChain) {
        // A reach of 50 would need a chain of 55, so s is 44.5 / 55, about 0.81. The tip is pulled
        // back to about 40.5 units and the chain comes out at 44.5.
        const float s = kLongestChain / (kFlightChainScale * reach);
        chain.position = hand + out * s;
        reach *= s;
    }
    chain.chainLength = kFlightChainScale * reach;
    chain.updateLinkCount();
    chain.process(t);

    CCollisionInfo query;
    query.purpose = kPurposeDamage;
    query.ignoreActor(this);
    query.setSegment(hand, chain.position);
    bool hit = gSet != nullptr && gSet->collide(query);
    // An actor that lets the test blow through does not stop the harpoon; what lies behind it may.
    for (int32_t tries = 0; hit && query.hitActor != nullptr; ++tries) {
        // Giving up counts as hitting nothing, so the harpoon flies on this frame.
        if (tries == kPassThroughTries) {
            hit = false;
            break;
        }
        CBraskActor* const actor = query.hitActor;
        // A probe that carries no damage. struck starts at 1, and an actor clears it to let the
        // harpoon pass.
        SDamageInfo test;
        test.amount = 0.0f;
        test.hitStyle = -1;
        test.severChance = 0.0f;
        test.source = this;
        test.struck = 1;
        actor->takeDamage(test);
        if (test.struck != 0) {
            break;
        }
        query.clearResults();
        // The next obstacle lies farther along the line than the one just passed, so the old hit
        // fraction must not limit the new test.
        query.fraction = kNoHitFraction;
        query.ignoreActor(actor);
        query.setSegment(hand, chain.position);
        hit = gSet->collide(query);
    }

    if (hit) {
        CBraskActor* const actor = query.hitActor;
        SHarpoonExchange answer;
        if (actor != nullptr && askCatch(*this, actor, answer)) {
            chain.position = query.hitPoint;
            gSound.playAt(this, "bodyhit-bullet?.wav @ 5.0", chain.position);
            const CVector held = answer.hasPoint() ? answer.point : query.hitPoint;
            // The actor's answer is sent back to it as the next request, now with the angles from
            // its held point towards the heroine filled in.
            directionToAngles(answer.angles, position - held);
            if (latch) {
                if (askHarpoon(*this, actor, kHarpoonLatch, answer)) {
                    harpoonMode = 2;
                    harpoonState = kReeling;
                    harpoonAnswer = answer;
                    return;
                }
                harpoonState = kIdle;
            } else {
                // Set before the question, so it is already in place while the actor handles the
                // catch. If the actor refuses, the throw-back below overwrites it with kReeling.
                harpoonState = kPulling;
                if (askHarpoon(*this, actor, kHarpoonCaught, answer)) {
                    harpoonPullTimer = kPullTime;
                    harpoonMode = 1;
                    harpoonAnswer = answer;
                    harpoonTarget = actor;
                    requested = kStatePull;
                    playerRumble(*this, kRumbleCatch);
                    return;
                }
            }
        }
        // The world, or an actor that will not be caught, throws it back.
        const char* const code = harpoonSurfaceCode(query.hitGroundType);
        gSound.stop(chainSoundHandle);
        if (code != nullptr) {
            char sound[CSound::kPatternSize];
            std::snprintf(sound, sizeof sound, "harpoon-%s?.wav", code);
            chainSoundHandle = playSoundFollow(sound);
        }
        playerRumble(*this, kRumbleWall);
        // Uses up the press. startGrab needs the button state to be 1, so the throw that bounced
        // off does not start another by itself.
        controls.buttons[kButtonHarpoonBite].state = 0;
        harpoonState = kReeling;
        harpoonReelTime = chain.chainLength / kReelSpeed;
        requested = kStateReel;
        return;
    }
    if (chain.chainLength >= kLongestChain) {
        chain.chainLength = kLongestChain;
        harpoonState = kReeling;
        harpoonReelTime = chain.chainLength / kReelSpeed;
        requested = kStateReel;
    }
}

// Keeps tip, hand and held actor consistent for one frame: it checks that the hold still stands,
// limits how far the tip may be from the hand, and deals with a hold that ended on the way.
// harpoonMode is 0 for a free tip and 1 for a caught actor that can be pulled.
void CMainCharacter::updateHarpoonChain() {
    CChain& chain = *harpoonChain;
    const CVector hand = bodyBonePoint(kBodyLeftHand);
    if (!(chain.chainLength > 0.0f)) {
        chain.chainLength = 0.0f;
        chain.position = hand;
        chain.updateLinkCount();
        chain.setup();
        harpoonMode = 0;
        return;
    }
    // Remembered at entry, so that the last block can tell a hold that ended during this call from
    // a tip that was free all along.
    const bool held = harpoonMode != 0;
    if (held) {
        if (harpoonTarget == nullptr) {
            harpoonMode = 0;
        } else if (controls.buttons[kButtonHarpoonBite].state == 1) {
            SHarpoonExchange answer;
            if (askCatch(*this, harpoonTarget, answer) && answer.hasPoint()) {
                chain.position = answer.point;
            } else {
                // harpoonTarget is kept here on purpose of the last block, which strikes the actor
                // that broke away.
                harpoonMode = 0;
            }
        } else {
            // Letting go of the button is a peaceful end. The target is cleared, so the last block
            // plays the sound and sets the reel time but strikes nobody.
            sendRelease(*this, harpoonTarget);
            harpoonPulled = nullptr;
            harpoonTarget = nullptr;
            harpoonMode = 0;
            if (harpoonState != kIdle) {
                harpoonState = kReeling;
            }
        }
    }

    // A chain shorter than one unit allows no slack at all rather than a negative length.
    const float allowed = chain.chainLength > 1.0f ? (chain.chainLength - 1.0f) * 0.95f : 0.0f;
    const CVector out = chain.position - hand;
    const float reach = out.length();
    if (reach > allowed) {
        if (harpoonState == kPulling) {
            // During the pull the chain gives way instead of dragging: a reach of 20 makes it 21
            // long.
            chain.chainLength = 1.05f * reach;
            chain.updateLinkCount();
        } else {
            // The point on the same line that the chain allows. With a chain of 21, 19 units are
            // allowed; a tip at 25 is moved 6 units towards the hand, and that offset is what the
            // actor is asked to follow.
            const CVector slack = hand + (reach > 0.0f ? out * (allowed / reach) : CVector{0.0f, 0.0f, 0.0f});
            bool broke = false;
            if (harpoonMode == 1) {
                SHarpoonExchange pull;
                pull.pull = slack - chain.position;
                SHarpoonExchange answer;
                if (askHarpoon(*this, harpoonTarget, kHarpoonPulled, pull) && askCatch(*this, harpoonTarget, answer) &&
                    answer.hasPoint()) {
                    chain.position = answer.point;
                    // The actor is asked where its point ended up. The limit here is the full
                    // chain length, not the tighter allowed one, so with a chain of 21 a point
                    // that stays at 20 still holds and one at 22 breaks.
                    broke = !((answer.point - hand).length() <= chain.chainLength);
                } else {
                    broke = true;
                }
                if (broke) {
                    harpoonMode = 0;
                }
            }
            if (broke || harpoonMode == 0) {
                chain.position = slack;
            }
        }
    }

    if (held && harpoonMode == 0) {
        gSound.playAt(this, "bodyhit-bullet?.wav @ 5.0", chain.position);
        if (chain.chainLength > kStrikeChainLength && harpoonTarget != nullptr) {
            SHarpoonExchange answer;
            askCatch(*this, harpoonTarget, answer);
            const CVector at = answer.hasPoint() ? answer.point : harpoonTarget->worldCenter;
            const CVector toHand = hand - at;
            const float length = toHand.length();
            SDamageInfo strike;
            strike.source = this;
            strike.amount = attackDamage(kAttackKindHarpoon);
            strike.direction = length > 0.0f ? toHand * (kChainPullForce / length) : CVector{0.0f, 0.0f, 0.0f};
            strike.force = kChainPullForce;
            // The hit point is handed over in the target's own space, hence the inverse rotation
            // of the offset from its position.
            harpoonTarget->rotation.transformTransposed(strike.hitPoint, at - harpoonTarget->position);
            harpoonTarget->takeDamage(strike);
        }
        harpoonReelTime = chain.chainLength / kReelSpeed;
    }
}

// Shortens the chain so that it reaches zero just as the reel time does. With 20 units and 0.1 s
// left, a frame of 0.02 s gives f = 0.8, leaving 16 units and 0.08 s, which is the same speed.
void CMainCharacter::reelHarpoon(const float t) {
    CChain& chain = *harpoonChain;
    if (harpoonReelTime > t) {
        const float f = 1.0f - t / harpoonReelTime;
        chain.chainLength *= f;
        harpoonReelTime -= t;
        // Must follow the shortening, since the new length is what drags the held actor. A hold
        // that breaks in there sets a new harpoonReelTime, which replaces the one just reduced.
        updateHarpoonChain();
        chain.process(t);
        CCharacter* const thrown = castActor<CCharacter>(harpoonAnswer.object);
        if (thrown != nullptr && f > 0.0f) {
            const CVector hand = bodyBonePoint(kBodyLeftHand);
            const CVector local = {(hand.x - thrown->position.x) / f, 20.0f, (hand.z - thrown->position.z) / f};
            // The velocity is overwritten on each reeling frame, not added to, so the thrown
            // character keeps being steered while the chain comes in.
            thrown->rotation.transform(thrown->velocity, local);
            thrown->velocity.y += 15.0f;
        }
        return;
    }
    chain.chainLength = 0.0f;
    chain.position = bodyBonePoint(kBodyLeftHand);
    chain.updateLinkCount();
    chain.setup();
    harpoonMode = 0;
    harpoonReelTime = 0.0f;
    // A brought-in actor outlasts the empty chain, so that state is kept for the pull motion.
    if (harpoonState != kBroughtIn) {
        harpoonState = kIdle;
    }
}

void CMainCharacter::attachHarpoonTarget(const SHarpoonExchange& answer) {
    // Hold mode 1 supplies a pose to hold the actor in, and the actor is not told of any release.
    if (answer.holdMode == 1) {
        harpoonHoldPosition = answer.attachPosition;
        harpoonHoldAngles = answer.attachAngles;
        return;
    }
    // Any other answer is told it is let go, but the chain keeps it: the reel drags it in and it
    // is brought in (a soldier is dragged and slammed).
    if (harpoonTarget != nullptr) {
        sendRelease(*this, harpoonTarget);
    }
}
