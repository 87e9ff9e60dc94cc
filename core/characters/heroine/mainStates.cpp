// The heroine's motion-state rules: what each state of her motion list asks of the frame.
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/anim/motion.h"
#include "core/characters/harpoonRequest.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/sound.h"
#include "core/props/chain.h"
#include "core/world/groundType.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr int32_t kRumbleHarpoonMissing = 10;
// Matches kKillMove in mainStrikes.cpp, so the surprise attack takes the kill move's 600 base
// damage and its own sever and blood values; change the two constants together.
constexpr int32_t kAttackKindSurprise = 69;
constexpr int32_t kFightStateFallBack = 3;

// Landing below this vertical speed is a hard one.
constexpr float kHardLandingSpeed = -40.0f;
// A share of one motion phase: a fidget hands back to the stand, and state 42 goes on to 43, once
// normalizedFrame passes this, a little before the phase is complete.
constexpr float kFidgetEndFrame = 0.89f;
constexpr float kGrenadeAlertRadius = 25.0f;
// Sizes the stack array in grenadeWindUpRule and is also passed as the search's limit, so the two
// cannot drift apart.
constexpr int32_t kMaxGrenadeAlerts = 64;

bool weaponHandHasTarget(const CMainCharacter& hero) {
    return hero.leftWeaponHand.target != nullptr || hero.rightWeaponHand.target != nullptr;
}

// Has the shape of the filter findActorsInSphere takes. grenadeWindUpRule relies on it, since it
// static_casts what the search returns without another check.
bool isMainCharacterClass(const CBraskActor* const actor) {
    return castActor(actor, CMainCharacter::actorType.hash) != nullptr;
}

// A slerped turn that came out degenerate becomes identity; one drifted off unit length is
// normalised.
void repairTurn(SQuat& q) {
    const float lengthSq = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    // Written as a negated comparison so that NaN fails it too; the isfinite test then catches an
    // infinite length. Either would otherwise be carried into every later slerp of bodyTurn.
    if (!(lengthSq > 0.0f) || !std::isfinite(lengthSq)) {
        setIdentityQuat(q);
    } else if (lengthSq < 0.999999f || lengthSq > 1.000001f) {
        quatNormalize(q);
    }
}

// Turns bodyTurn toward facing the local point, when the point lies within the yaw limit of where
// the body faces now.
void turnBodyToward(CMainCharacter& hero, const CVector& local, const float limit, const float rate, const float dt) {
    CVector turnAngles;
    quatToAngles(turnAngles, hero.bodyTurn);
    // The yaw still to go, measured from where the body faces now and wrapped so that the turn
    // takes the short way round. A body at 170 degrees with a target at -170 has 20 degrees to go,
    // not -340.
    const float yaw = wrapAngle(std::atan2(local.x, local.z) - turnAngles.y);
    if (std::fabs(yaw) > limit) {
        return;
    }
    // The slerp covers a share of the remaining angle, so the turn slows as it closes in: rate 5
    // with dt 0.02 takes a tenth of it. The clamp keeps a long frame from overshooting. The goal
    // is a pure yaw, so any tilt in bodyTurn levels out along the way.
    hero.bodyTurn = quatSlerp(hero.bodyTurn, quatRotationY(turnAngles.y + yaw), std::clamp(rate * dt, 0.0f, 1.0f));
    repairTurn(hero.bodyTurn);
}

// The transposed rotation undoes the actor's own, so the result is relative to her facing and
// atan2(x, z) of it gives the yaw from straight ahead.
CVector toLocal(const CBraskActor& actor, const CVector& world) {
    CVector local;
    return actor.rotation.transformTransposed(local, world - actor.position);
}

// The ground type a body roll's sound names: the hard, the soft and the ringing surfaces each
// share one sound.
int32_t bodyRollGround(const int32_t type) {
    switch (type) {
    case GROUND_CONCRETE:
    case GROUND_MARBLE:
    case GROUND_BRICK:
        return GROUND_CONCRETE;
    case GROUND_DIRT:
    case GROUND_GRASS:
    case GROUND_WATER:
    case GROUND_WOOD:
    case GROUND_MUD:
    case GROUND_CARPET:
    case GROUND_BLOOD:
    case GROUND_LEAVES:
    case GROUND_GRAVEL:
    case GROUND_FLESH:
    case GROUND_SNOW:
        return GROUND_DIRT;
    case GROUND_METAL:
    case GROUND_GLASS:
    case GROUND_RAIL:
        return GROUND_METAL;
    default:
        return type;
    }
}

// Clearing the handle makes repeated calls harmless, which matters because several states call
// this on every frame they last.
void stopSound(int32_t& handle) {
    if (handle != 0) {
        gSound.stop(handle);
        handle = 0;
    }
}

}  // namespace

// The margin of 1.1 lets the last frame count before the motion has run off its end: with 30
// frames, anything past 28.9 is the end. Without a current motion the answer is false, so rules
// that wait for the end keep waiting.
bool CMainCharacter::atMotionEnd() {
    const SMotion* const current = motion.getCurrentMotion();
    return current != nullptr && motion.curFrameNumber > static_cast<float>(current->frameCount) - 1.1f;
}

// Latches feedReleased after telling the victim, so later calls in the same feed do nothing. A
// victim that fails the checks leaves the latch clear.
void CMainCharacter::sendFeedEnd() {
    // The victim hears of the end once per feed; a removed or dormant actor is no victim any more.
    if (feedVictim == nullptr || feedReleased != 0 || !isLiveActor(feedVictim) ||
        feedVictim->createStatus != CREATE_LIVE) {
        return;
    }
    SFeedInfo request;
    request.requester = this;
    request.kind = eFeedStateRelease;
    // The side she fed from picks the victim's release.
    SFeedFields asked;
    asked.fromBehind = feedFromBehind;
    writeFeedFields(request, asked);
    feedVictim->feedOnMe(request);
    feedReleased = 1;
}

void CMainCharacter::playFeedSound() {
    if (!isSpeaking()) {
        speak("kessa-feed_??.wav @ 4", 0.0f, nullptr, true);
    }
}

namespace {

// The relaxed stand's pick: the first clear slot from a random one on, each fidget once before any
// repeats.
int32_t pickIdleFidget(uint8_t (&ring)[8]) {
    // The ring holds one flag per fidget and outlasts the call. With start 6 and slots 6 and 7
    // already used, the search wraps to slot 0 and returns state 1. When all eight are used, the
    // first pass finds nothing, the ring is cleared, and the second pass takes the starting slot.
    const int32_t start = randomNumber() % 8;
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t slot = (start + k) % 8;
            if (ring[slot] == 0) {
                ring[slot] = 1;
                return slot + 1;
            }
        }
        std::fill(std::begin(ring), std::end(ring), uint8_t{0});
    }
    return 1;
}

// The order sets the priority: a cinematic holds state 0, then a weapon target brings up the ready
// stand 9, and only an idle heroine whose timer has run out gets a fidget, states 1 to 8.
void standRule(CMainCharacter& hero, SHeroFrame& frame) {
    frame.noLook = true;
    frame.grounded = true;
    frame.movementMode = 0;
    if (cinematicRuns()) {
        frame.requestedState = 0;
    } else if (weaponHandHasTarget(hero)) {
        frame.requestedState = 9;
    } else if (hero.idleFidgetTimer <= 0.0f) {
        frame.requestedState = pickIdleFidget(hero.idleFidgetRing);
    }
}

void fidgetRule(CMainCharacter& hero, SHeroFrame& frame) {
    frame.grounded = true;
    if (cinematicRuns()) {
        // Asking for the state she is already in keeps the fidget going for the whole cinematic,
        // even past its end frame.
        frame.requestedState = frame.state;
    } else if (weaponHandHasTarget(hero)) {
        frame.requestedState = 9;
    } else if (frame.normalizedFrame > kFidgetEndFrame) {
        frame.requestedState = 0;
        // The new wait has to be set along with the return to 0; otherwise the timer is still
        // spent and standRule would start the next fidget at once.
        hero.idleFidgetTimer = randomFloat(3.0f, 8.0f);
    }
}

// The way from the ready stand back to the relaxed one. Each condition tested here keeps her
// ready; the target test also stops a flicker between 9 and 0, because standRule would send her
// straight back.
void readyRule(CMainCharacter& hero, SHeroFrame& frame) {
    frame.movementMode = 0;
    frame.grounded = true;
    if (hero.idleFidgetTimer > 0.0f || hero.noIdleFidget != 0 || cinematicRuns() || weaponHandHasTarget(hero)) {
        return;
    }
    frame.requestedState = 0;
    hero.idleFidgetTimer = randomFloat(2.0f, 5.0f);
}

// The melee attacks turn the body toward the aim target while it lies within the yaw limit.
void attackRule(CMainCharacter& hero, SHeroFrame& frame, const float yawLimit, const float rate, const int32_t turnMode) {
    hero.bodyTurnMode = 1;
    frame.movementMode = 3;
    frame.changeAllowed = hero.atMotionEnd();
    if (hero.aimTarget != nullptr) {
        // The box's world centre, not a character's own centre point.
        turnBodyToward(hero, toLocal(hero, hero.aimTarget->worldCenter), yawLimit, rate, frame.dt);
        // Mode 3 set above is the default for a strike without a target; a target of any kind
        // other than 1 switches to mode 4. The caller's turnMode is used only when there is a
        // target, otherwise bodyTurnMode stays 1.
        if (hero.aimTargetKind != 1) {
            frame.movementMode = 4;
        }
        hero.bodyTurnMode = turnMode;
    }
    frame.grounded = true;
}

// The rise ends by speed, not by motion frame: state 58, the fall, is asked for as soon as the
// vertical speed is no longer positive.
void jumpRiseRule(CMainCharacter& hero, SHeroFrame& frame) {
    hero.bodyTurnMode = 2;
    hero.onRailTimer = 0.0f;
    hero.railState = 0;
    frame.movementMode = 3;
    // Button state 1 means held. Letting go while still rising swaps in the short-hop gravity for
    // this frame, so the length of the press sets the height of the jump.
    if (hero.controls.buttons[kButtonJump].state != 1 && hero.velocity.y > 0.0f) {
        frame.gravity = gHeroineTuning.shortHopGravity;
    }
    if (hero.jumpMotion >= 0 && gHeroineTuning.jumpSpeedDivisor != 0.0f) {
        // The rise plays toward the frame its upward speed stands for, halfway each frame.
        const float lastFrame = hero.jumpFrameCount - 1.0f;
        // With a last frame of 20, a divisor of 10 and an upward speed of 5, the target is frame
        // 10; from frame 6 she moves to 8. A speed above the divisor gives a negative target,
        // which the clamp below holds at the first frame.
        const float target = lastFrame * (1.0f - hero.velocity.y / gHeroineTuning.jumpSpeedDivisor);
        const float jumpFrame = (target + hero.motion.curFrameNumber) * 0.5f;
        hero.motion.setMotion(hero.jumpMotion, std::clamp(jumpFrame, 0.0f, std::max(lastFrame, 0.0f)));
    }
    frame.jump = true;
    if (hero.velocity.y <= 0.0f) {
        frame.requestedState = 58;
    }
}

void landingRule(CMainCharacter& hero, SHeroFrame& frame) {
    hero.airByte = 0;
    // Drops a jump press left over from the air, so it is not still pending once she is down.
    hero.controls.buttons[kButtonJump].state = 0;
    frame.noLook = true;
    if (hero.jumpSoundHandle != 0) {
        gSound.fadeSfx(hero.jumpSoundHandle, 0.0f, 0.25f, true);
        // The handle is forgotten once the fade has begun, so the fade is started once and not
        // again on each landing frame.
        hero.jumpSoundHandle = 0;
    }
    frame.jump = true;
}

void railLandingRule(CMainCharacter& hero, SHeroFrame& frame) {
    hero.velocity = {0.0f, 0.0f, 0.0f};
    frame.gravity = 0.0f;
    frame.movementMode = 0;
    if (hero.railState != 0) {
        return;
    }
    // She is held still with no gravity until railState returns to 0. Then 56 leads to 81, 57 to
    // 83, and 54 and 55 to the ordinary landing 44; the rail and harpoon values are cleared for
    // whatever follows.
    frame.requestedState = frame.state == 56 ? 81 : frame.state == 57 ? 83 : 44;
    hero.railState = 0;
    hero.onRailTimer = 0.0f;
    hero.railBalanceTimer = 0.0f;
    hero.harpoonState = 0;
}

void harpoonThrowRule(CMainCharacter& hero, SHeroFrame& frame) {
    hero.yawDelta = 0.0f;
    hero.velocity = {0.0f, 0.0f, 0.0f};
    frame.gravity = 0.0f;
    frame.noLook = true;
    if (hero.harpoonState == 0) {
        frame.requestedState = 9;
    }
}

// The chain comes back to the left hand, and a held target is let go.
void reelHarpoonIn(CMainCharacter& hero) {
    hero.controls.buttons[kButtonHarpoonBite].state = 0;
    hero.controls.buttons[kButtonBladeAttack].state = 0;
    if (hero.harpoonChain != nullptr) {
        CChain& chain = *hero.harpoonChain;
        chain.chainLength = 0.0f;
        chain.updateLinkCount();
        CVector hand = hero.position;
        const int32_t bone = hero.bodyBones[kBodyLeftHand];
        if (bone >= 0 && hero.hasModel()) {
            CVector local;
            hero.motion.getBoneAbsolutePosition(local, bone);
            hero.localToWorld(hand, local);
        }
        chain.position = hand;
        chain.setup();
    }
    hero.harpoonState = 0;
    if (hero.harpoonTarget != nullptr) {
        SFeedInfo request;
        request.requester = &hero;
        request.kind = kHarpoonReleased;
        // The target is told of its release while the pointer still names it; only then is the
        // pointer dropped.
        hero.harpoonTarget->harpoonMe(request);
        hero.harpoonTarget = nullptr;
        hero.harpoonMode = 0;
        hero.harpoonState = 0;
    }
}

void harpoonPullRule(CMainCharacter& hero, SHeroFrame& frame) {
    hero.velocity = {0.0f, 0.0f, 0.0f};
    frame.gravity = 0.0f;
    hero.yawDelta = 0.0f;
    frame.noLook = true;
    if (hero.harpoonTarget == nullptr) {
        if (gGame != nullptr && gGame->playerControl.character == &hero) {
            gHeroineRumble(kRumbleHarpoonMissing, 0, 0.0f, 0.0f);
        }
    } else {
        const CVector point = hero.harpoonChain != nullptr ? hero.harpoonChain->position : hero.harpoonTarget->position;
        const CVector local = toLocal(hero, point);
        // A speed limit on the turn: at dt 0.02 she may turn 0.07 pi, about 12.6 degrees, in one
        // frame. The upper bound of pi caps a very long frame at half a turn.
        const float maxTurn = std::clamp(3.5f * kPi * frame.dt, 0.0f, kPi);
        hero.yawDelta = std::clamp(std::atan2(local.x, local.z), -maxTurn, maxTurn);
    }
    if (!hero.atMotionEnd()) {
        frame.changeAllowed = false;
    } else {
        // Clearing harpoonState marks the pull as finished; until the motion's end changeAllowed
        // is false, so nothing may cut it short.
        hero.harpoonState = 0;
    }
}

void spiralKickRule(CMainCharacter& hero, SHeroFrame& frame) {
    hero.velocity = {0.0f, 0.0f, 0.0f};
    frame.gravity = 0.0f;
    frame.noLook = true;
    // Past the motion's phases she stays at the kick's end.
    const float along = std::clamp(frame.normalizedFrame, 0.0f, 1.0f);
    const CVector point = hero.spiralKickStart + (hero.spiralKickEnd - hero.spiralKickStart) * along;
    // Velocity and gravity are zero, so the kick travels by this offset alone: the point on the
    // line from start to end for the current phase, expressed in her own frame. At phase 0.25 that
    // point is a quarter of the way along.
    frame.motionOffset = toLocal(hero, point);
    CVector direction;
    hero.rotation.transformTransposed(direction, hero.spiralKickEnd - hero.spiralKickStart);
    turnBodyToward(hero, direction, kPi, 11.4f, frame.dt);
    hero.bodyTurnMode = 3;
    frame.movementMode = 1;
    SButtonState& jump = hero.controls.buttons[kButtonJump];
    // Without a contact the kick is locked until its motion ends, and is then resolved only if
    // airByte is still set. The last argument tells the two cases apart: true for a kick that ran
    // out, false for one that hit.
    if (hero.contactHit == 0) {
        if (!hero.atMotionEnd()) {
            frame.changeAllowed = false;
            return;
        }
        jump.state = 0;
        if (hero.airByte != 0) {
            hero.airByte = hero.resolveSpiralKickContact(frame.requestedState, true) ? 1 : 0;
        }
        return;
    }
    // The contact point becomes the new end of the path, so later frames interpolate toward the
    // surface and not through it. It is stored before the contact is resolved.
    hero.spiralKickEnd = hero.contactCorners[0][0];
    hero.airByte = hero.resolveSpiralKickContact(frame.requestedState, false) ? 1 : 0;
    jump.state = 0;
    hero.spiralKickMaterial = hero.contactGroundType;
}

void surpriseAttackRule(CMainCharacter& hero, SHeroFrame& frame) {
    if (!gSound.isPlaying(hero.surpriseSoundHandle)) {
        hero.surpriseSoundHandle = hero.playSound("kessa-surprise.wav @ 3");
    }
    const float f = frame.normalizedFrame;
    if (f < 3.86f) {
        hero.bodyTurnMode = 4;
        frame.changeAllowed = false;
    }
    // Phases count on past 1 here. The blade strikes on each frame between phases 2 and 3.5, each
    // time with a fresh damage serial, while the state itself stays locked until 3.86.
    if (f > 2.0f && f < 3.5f) {
        hero.bladeStrike(1, kAttackKindSurprise, static_cast<int32_t>(newDamageSerial()));
    }
    frame.noLook = true;
    frame.movementMode = 4;
}

void grenadeWindUpRule(CMainCharacter& hero, SHeroFrame& frame) {
    CBraskActor* heroes[kMaxGrenadeAlerts];
    const int32_t count =
        gSet != nullptr ? gSet->findActorsInSphere(hero.position, kGrenadeAlertRadius, heroes, kMaxGrenadeAlerts,
                                                   isMainCharacterClass)
                        : 0;
    // Runs on every wind-up frame, so another main character who comes within the radius later is
    // sent back too. She is in her own search result and has to be skipped.
    for (int32_t i = 0; i < count; ++i) {
        if (heroes[i] != &hero) {
            static_cast<CMainCharacter*>(heroes[i])->setFightState(kFightStateFallBack);
        }
    }
    const bool left = frame.state == 86;
    // Three outcomes: releasing the button early asks for 88 on the left or 89 on the right,
    // holding it keeps the state locked, and holding it until the timer runs out throws from here
    // and goes to 32. The cook sound is stopped on both ways out.
    hero.grenadeWindUp -= frame.dt;
    if (hero.grenadeWindUp > 0.0f) {
        if (hero.controls.buttons[kButtonWeaponAttack].state != 1) {
            frame.requestedState = left ? 88 : 89;
            stopSound(hero.grenadeCookSoundHandle);
        } else {
            frame.changeAllowed = false;
        }
    } else {
        hero.throwGrenade(left ? hero.leftWeaponHand : hero.rightWeaponHand);
        frame.requestedState = 32;
        stopSound(hero.grenadeCookSoundHandle);
    }
    hero.yawDelta = hero.turnRate * hero.controls.turn;
    frame.movementMode = 2;
}

void quickTurnRule(CMainCharacter& hero, SHeroFrame& frame) {
    hero.yawDelta = 0.0f;
    const float f = frame.normalizedFrame;
    // The starting yaw comes from the stored field, because her own orientation changes during the
    // turn and would move the start of the blend.
    const float startYaw = hero.quickTurnYaw;
    const float targetYaw = startYaw - kPi;
    if (f >= 2.0f) {
        hero.setPositionAndOrientation(hero.position, CVector{0.0f, targetYaw, 0.0f});
        return;
    }
    frame.changeAllowed = false;
    if (f >= 1.0f) {
        // Phase 1 to 2 blends between the two yaws: at phase 1.5 she stands a quarter turn from
        // the start. Phases below 1 leave her orientation alone, and from 2 on the exact target is
        // set so that no blend remainder is left.
        hero.setPositionAndOrientation(hero.position, CVector{0.0f, (2.0f - f) * startYaw + (f - 1.0f) * targetYaw, 0.0f});
    }
}

// Whether the fall ends this frame: her next vertical step reaches the ground.
bool landsThisFrame(const CMainCharacter& hero, const float dt) {
    // Looks ahead by three of this frame's steps, so the landing motion can begin just above the
    // ground. At dt 0.02 and a speed of 20 she lands from 1.2 units up.
    return hero.position.y - 3.0f * dt * std::fabs(hero.velocity.y) <= hero.groundHeight;
}

void fallRule(CMainCharacter& hero, SHeroFrame& frame) {
    const float vy = hero.velocity.y;
    if (vy < gHeroineTuning.fallSpeedLimit) {
        // Only a provisional request: if the ground is near enough, the landing chosen below
        // replaces it.
        frame.requestedState = 65;
    }
    hero.bodyTurnMode = 2;
    frame.movementMode = 3;
    if (landsThisFrame(hero, frame.dt)) {
        int32_t landing;
        // A harpoon in use forces landing 45 whatever the stick or speed. After that the stick
        // picks 44 forward or 47 backward, with a dead zone of 0.2 each way, and only a neutral
        // stick lets the speed decide.
        if (hero.harpoonState != 0) {
            landing = 45;
        } else if (hero.controls.forward > 0.2f) {
            landing = 44;
        } else if (hero.controls.forward < -0.2f) {
            landing = 47;
        } else {
            // Uses the speed kept from the previous frame, which is why lastVerticalSpeed is
            // updated only at the end of this function. At -30 she lands in 45, at -50 in 46.
            landing = hero.lastVerticalSpeed >= kHardLandingSpeed ? 45 : 46;
        }
        frame.requestedState = landing;
        if (!gSound.isPlaying(hero.landingSoundHandle)) {
            const bool bodyRoll = landing != 45;
            const int32_t ground = bodyRoll ? bodyRollGround(hero.groundType) : hero.groundType;
            // The speed at impact sets the volume: 20 gives 4, while anything under 2.5 stays at
            // 0.5 and anything over 50 at 10.
            const float volume = std::clamp(std::fabs(vy) * 0.2f, 0.5f, 10.0f);
            char sound[CSound::kPatternSize];
            std::snprintf(sound, sizeof sound, bodyRoll ? "bodyroll-%s.wav @ %f" : "jump-%s.wav @ %f",
                          groundTypeSoundCode(ground), static_cast<double>(volume));
            hero.landingSoundHandle = hero.playSound(sound);
        }
    }
    hero.lastVerticalSpeed = vy;
    frame.jump = true;
}

}  // namespace

// The caller fills the frame and the rules override only what their state needs; a state no group
// handles leaves it as it was. The groups share no state number, and the first to return true ends
// the search, so a new state must be added to one group only.
void CMainCharacter::applyStateRule(SHeroFrame& frame) {
    if (standingStateRule(frame) || attackStateRule(frame) || jumpAndFallStateRule(frame)) {
        return;
    }
    feedHarpoonAndRageStateRule(frame);
}

bool CMainCharacter::standingStateRule(SHeroFrame& frame) {
    const int32_t s = frame.state;
    switch (s) {
    case 0:
        standRule(*this, frame);
        return true;
    case 1:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
        frame.noLook = true;
        fidgetRule(*this, frame);
        return true;
    case 2:
    case 6:
    case 51:
        fidgetRule(*this, frame);
        return true;
    case 9:
        readyRule(*this, frame);
        return true;
    case 121:
    case 122:
    case 123:
        frame.noLook = true;
        readyRule(*this, frame);
        return true;
    case 66:
        frame.noLook = true;
        return true;
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
        // State 32 is entered from the grenade wind-up, and stopping the sound here also covers a
        // wind-up that was left by some other way than its own rule.
        stopSound(grenadeCookSoundHandle);
        frame.movementMode = 1;
        frame.noLook = true;
        return true;
    case 86:
    case 87:
        grenadeWindUpRule(*this, frame);
        return true;
    case 88:
    case 89:
        stopSound(grenadeCookSoundHandle);
        return true;
    case 41:
        frame.skipToHair = true;
        return true;
    default:
        return false;
    }
}

bool CMainCharacter::attackStateRule(SHeroFrame& frame) {
    const int32_t s = frame.state;
    switch (s) {
    case 25:
    case 110:
        // Removes any rise left over on entering these attacks, replacing it with a single frame's
        // share of gravity.
        if (velocity.y > 0.0f) {
            velocity.y = -frame.gravity * frame.dt;
        }
        // The first group turns only toward targets within 45 degrees, at rate 5; the group with
        // limit 1.4137 reaches about 81 degrees and turns faster, at rate 7.
        attackRule(*this, frame, 0.7854f, 5.0f, 4);
        return true;
    case 10:
    case 11:
    case 14:
    case 16:
    case 18:
    case 19:
    case 20:
    case 22:
    case 23:
    case 26:
        attackRule(*this, frame, 0.7854f, 5.0f, 4);
        return true;
    case 12:
    case 13:
    case 15:
    case 17:
    case 21:
    case 24:
    case 27:
        attackRule(*this, frame, 1.4137f, 7.0f, 5);
        return true;
    case 79:
        spiralKickRule(*this, frame);
        return true;
    case 80:
        frame.movementMode = 3;
        bodyTurnMode = 1;
        frame.changeAllowed = atMotionEnd();
        return true;
    case 84:
        surpriseAttackRule(*this, frame);
        return true;
    case 85:
        bodyTurnMode = aimTarget == nullptr ? 1 : 4;
        frame.movementMode = 0;
        frame.grounded = true;
        frame.changeAllowed = atMotionEnd();
        return true;
    case 92:
    case 93:
        quickTurnRule(*this, frame);
        return true;
    case 106:
    case 107:
    case 108:
        strikeByState(s);
        frame.movementMode = 4;
        bodyTurnMode = 4;
        frame.changeAllowed = atMotionEnd();
        return true;
    default:
        return false;
    }
}

bool CMainCharacter::jumpAndFallStateRule(SHeroFrame& frame) {
    const int32_t s = frame.state;
    const float f = frame.normalizedFrame;
    switch (s) {
    case 42:
        frame.requestedState = f > kFidgetEndFrame ? 43 : s;
        bodyTurnMode = 2;
        frame.movementMode = 3;
        frame.noLook = true;
        return true;
    case 43:
        jumpRiseRule(*this, frame);
        return true;
    case 45:
    case 46:
        frame.movementMode = 0;
        landingRule(*this, frame);
        return true;
    case 44:
    case 47:
        landingRule(*this, frame);
        return true;
    case 48:
        frame.gravity = 0.0f;
        velocity = {0.0f, 0.0f, 0.0f};
        landedThisFrame = 1;
        frame.movementMode = 0;
        bodyTurnMode = 2;
        return true;
    case 49:
        landedThisFrame = 1;
        // The first phase holds her in place without gravity, as state 48 does throughout; from
        // phase 1 on she moves again.
        if (f >= 1.0f) {
            bodyTurnMode = 2;
            frame.movementMode = 3;
        } else {
            frame.movementMode = 0;
            velocity = {0.0f, 0.0f, 0.0f};
            frame.gravity = 0.0f;
        }
        return true;
    case 50:
        // Set anew on every frame of the state, so gravity cannot build up and the push stays
        // constant.
        velocity.y = 6.0f;
        velocity.z = -1.5f;
        frame.noLook = true;
        return true;
    case 54:
    case 55:
    case 56:
    case 57:
        railLandingRule(*this, frame);
        return true;
    case 58:
    case 65:
        fallRule(*this, frame);
        return true;
    case 112:
        // Near the ground one full phase is enough to allow a change; higher up the motion has to
        // finish first. fallRule may still request a landing in the same frame.
        frame.changeAllowed = landsThisFrame(*this, frame.dt) ? f >= 1.0f : atMotionEnd();
        fallRule(*this, frame);
        return true;
    case 63:
    case 64:
        // Locked while she is more than one unit above the ground or in the first half of the
        // phase. Afterwards the jump press is dropped, so it does not carry over into the next
        // state.
        if (position.y - groundHeight > 1.0f || f < 0.5f) {
            frame.changeAllowed = false;
        } else {
            controls.buttons[kButtonJump].state = 0;
        }
        return true;
    case 81:
    case 82:
    case 83:
        if (controls.forward == 0.0f && controls.strafe == 0.0f) {
            frame.runSpeed = 0.0f;
        }
        bodyTurnMode = 1;
        frame.grounded = true;
        frame.movementMode = 3;
        return true;
    default:
        return false;
    }
}

bool CMainCharacter::feedHarpoonAndRageStateRule(SHeroFrame& frame) {
    const int32_t s = frame.state;
    const float f = frame.normalizedFrame;
    switch (s) {
    case 59:
    case 60:
    case 61:
    case 62:
        harpoonThrowRule(*this, frame);
        return true;
    case 67:
    case 71:
        feedSeize(frame);
        return true;
    case 68:
        feedHold(frame);
        return true;
    case 69:
        feedDrink(frame);
        return true;
    case 70:
    case 72:
    case 73:
        feedRelease(frame);
        return true;
    case 75:
        feedOffGround(frame);
        return true;
    case 76:
        harpoonPullRule(*this, frame);
        return true;
    case 77:
        frame.noLook = true;
        // rageBlend follows the phase up from 0 to 1 here and back down in state 78, with the
        // clamp holding the end value if the phase runs past 1.
        rageBlend = std::clamp(f, 0.0f, 1.0f);
        frame.changeAllowed = atMotionEnd();
        return true;
    case 78:
        frame.noLook = true;
        rageBlend = std::clamp(1.0f - f, 0.0f, 1.0f);
        frame.changeAllowed = atMotionEnd();
        controls.buttons[kButtonDoridOred].state = 0;
        return true;
    case 120:
        if (atMotionEnd()) {
            // Has to come before harpoonThrowRule: it sets harpoonState to 0, which that rule
            // reads as the sign to ask for state 9 in the same frame.
            reelHarpoonIn(*this);
        }
        harpoonThrowRule(*this, frame);
        return true;
    default:
        return false;
    }
}
