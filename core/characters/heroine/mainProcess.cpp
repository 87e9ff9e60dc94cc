// The heroine's per-frame process: her control block turned into a requested motion state, a
// movement step and a turn, with the timers, blinking, taunts, aim targets and look target around
// them; her death and her view mode.
#include "core/actors/actorType.h"
#include "core/actors/actorTypeHashes.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/gun.h"
#include "core/characters/harpoonRequest.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "sound/SfxOptions.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

// The scalar part comes first, so this is no turn at all. turnBody eases back to it, and
// approachQuat falls back on it when a blend yields an unusable quaternion.
constexpr SQuat kIdentityTurn = {1.0f, 0.0f, 0.0f, 0.0f};

constexpr float kRunSpeed = 28.0f;
constexpr float kHeroineTurnRate = 2.3562f;
// Seconds between full rebuilds of the aim list; in between, refreshAimTargets rechecks the sight
// of one entry per frame.
constexpr float kAimRefreshTime = 0.7f;
constexpr float kTargetRadius = 85.0f;
// Pitch limits in radians. Positive pitch looks down (processLook uses -sin for the height), so
// this is 50 degrees up and kPitchHigh is 60 degrees down. The zoom drop moves the upper view
// limit on to -1.1477.
constexpr float kPitchLow = -0.8727f;
constexpr float kZoomPitchDrop = 0.275f;
constexpr float kPitchHigh = 1.0472f;
constexpr float kTauntWait = 20.0f;
constexpr float kTauntCooldown = 1.5f;
constexpr float kLongFallHeight = 5.0f;
constexpr float kDeathLineVolume = 4.0f;
constexpr float kActivationMeter = 30.0f;
constexpr int32_t kRumbleDeath = 5;

// The seize, hold, drink and held-victim states: the feed is still on.
bool isFeedingState(const int32_t s) {
    return inRange(s, 67, 69) || s == 71 || s == kStateFeedOffGround;
}

// The states the body turns quickly in: standing, running, walking along a rail.
bool isQuickBodyTurnState(const int32_t s) {
    return inRange(s, 0, 9) || s == 51 || s == 56 || s == 57 || inRange(s, 81, 83);
}

bool isFollowStepState(const int32_t s) {
    return inRange(s, 0, 9) || inRange(s, 81, 83);
}

// The jump, landing, rail and drop states a long fall does not interrupt.
bool keepsFall(const int32_t s) {
    return inRange(s, 42, 47) || inRange(s, 54, 58) || s == 63 || s == 64 || s == 93;
}

float lengthSq(const CVector& v) {
    // Callers compare this with squared distances and so avoid the square root; a limit of 16
    // means 4 units.
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// The unit vector of the stick (strafe, 0, forward); zero for a centred stick.
CVector stickUnitVector(const SCharacterControls& controls) {
    const CVector stick = {controls.strafe, 0.0f, controls.forward};
    const float length = stick.length();
    // How far the stick is pushed is dropped here: (0.3, 0.4) becomes (0.6, 0, 0.8). The push is
    // accounted for in frame.runSpeed, so scaling by it again would count it twice.
    return length > 0.0f && std::isfinite(length) ? stick * (1.0f / length) : CVector{0.0f, 0.0f, 0.0f};
}

bool isCharacter(const CBraskActor* const actor) {
    return isActorOfType(actor, kCharacterHash);
}

bool isAimCandidate(const CBraskActor* const actor) {
    // A coarse filter by type for the sphere search; rebuildAimTargets narrows the result further
    // through targetKind.
    return isActorOfType(actor, kCharacterHash) || isActorOfType(actor, kBreakableHash);
}

// Room for the candidates of a rebuild, so that a frame allocates nothing.
CBraskActor* gAimCandidates[kTargetListSize];

}  // namespace

bool cinematicRuns() {
    return gGame != nullptr && gGame->letterboxMode != 0;
}

bool scriptFlag(const char* const flag) {
    return gEventList != nullptr && gEventList->testCondition(flag);
}

// Moves q by the fraction amount of the arc left to target, so the turn slows as it closes in: a
// rate of 12 at a dt of 1/60 covers a fifth of it per frame. Callers pass rate times dt, and the
// fraction is not clamped here.
void CMainCharacter::approachQuat(SQuat& q, const SQuat& target, const float amount) {
    q = quatSlerp(q, target, amount);
    const float length = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    // Written as a negated comparison so that a NaN length also lands here and resets q, instead
    // of spreading into later frames.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        q = kIdentityTurn;
    } else if (length < 0.999999f || length > 1.000001f) {
        quatNormalize(q);
    }
}

int32_t CMainCharacter::currentViewMode() {
    // The camera's own mode wins over the requested one. A viewModeRequest written during a frame
    // therefore does not by itself change what this returns while a camera is set.
    return camera != nullptr ? camera->viewMode : controls.viewModeRequest;
}

// Called from process when the hit points are gone and neither dying state is current. Setting
// deathStarted keeps it from running again on the next frames; process clears that flag once the
// hit points are above zero.
void CMainCharacter::die() {
    dropAbsentPartners();
    deathStarted = 1;
    hitPoints = 0.0f;
    deathFloat = 0.0f;
    if (hasModel() && motion.getMotionList() != nullptr) {
        motion.setDesiredState(kStateDying);
    }
    stopSpeaking();
    const char* const format = dieSoundFormat();
    // An empty format means there is no death line for her. Otherwise the format has to take
    // exactly one floating-point argument, the volume.
    if (format[0] != '\0') {
        char line[CSound::kPatternSize];
        std::snprintf(line, sizeof line, format, static_cast<double>(kDeathLineVolume));
        speak(line, 0.0f, nullptr, true);
    }
    if (playerIndex >= 0) {
        gHeroineRumble(kRumbleDeath, 0, 0.0f, 0.0f);
    }
    // The target is told first, while the pointer is still there, and then the pointer, mode and
    // state are cleared together so that none of them outlives the hold.
    if (harpoonTarget != nullptr) {
        SFeedInfo release;
        release.requester = this;
        release.kind = kHarpoonReleased;
        harpoonTarget->harpoonMe(release);
        harpoonTarget = nullptr;
        harpoonMode = 0;
        harpoonState = 0;
    }
    // Runs after the release above, so the chain is set up from the cleared harpoon state. A
    // negative bone index means there is no such bone to hang it from.
    if (harpoonChain != nullptr && hasModel() && bodyBones[kBodyLeftHand] >= 0) {
        setupHarpoonChain();
    }
}

// Spreads the cost of the sight tests. Most frames test a single entry, and once the timer passes
// kAimRefreshTime the whole list is searched for and sorted again.
void CMainCharacter::refreshAimTargets(const float dt) {
    targetRefreshTimer += dt;
    if (targetRefreshTimer <= kAimRefreshTime) {
        if (targetCount <= 0) {
            return;
        }
        // A rebuild may have left a shorter list than the one the cursor was walking, so the
        // cursor is brought back into range before it is used as an index.
        if (targetCursor < 0 || targetCursor >= targetCount) {
            targetCursor = 0;
        }
        STargetEntry& entry = targetList[targetCursor];
        if (entry.actor != nullptr) {
            entry.visible = canSee(entry.actor, 360.0f) ? 1 : 0;
        }
        // Wraps around the list: with three targets the cursor goes 0, 1, 2, 0.
        targetCursor = (targetCursor + 1) % targetCount;
        return;
    }
    const int32_t found =
        gSet->findActorsInSphere(position, kTargetRadius, gAimCandidates, kTargetListSize, isAimCandidate);
    rebuildAimTargets(gAimCandidates, found);
    targetRefreshTimer = 0.0f;
}

// Refills targetList in place from the candidates, skipping nulls and herself and keeping kinds 1
// and 2. The entries are compacted, so the first targetCount of them are valid and what lies
// beyond is stale.
void CMainCharacter::rebuildAimTargets(CBraskActor* const* const candidates, const int32_t count) {
    targetCount = 0;
    const int32_t limit = std::min(count, kTargetListSize);
    for (int32_t i = 0; i < limit; ++i) {
        CBraskActor* const actor = candidates[i];
        if (actor == nullptr || actor == this) {
            continue;
        }
        const int32_t kind = targetKind(actor);
        const float distanceSq = lengthSq(actor->position - position);
        // An unordered distance would break the sort.
        if ((kind != 1 && kind != 2) || !std::isfinite(distanceSq)) {
            continue;
        }
        STargetEntry& entry = targetList[targetCount++];
        entry.actor = actor;
        entry.distanceSq = distanceSq;
        entry.kind = kind;
        entry.visible = 0;
        // Entries start as not visible and wait for the cursor in refreshAimTargets. What the
        // hands already aim at is tested at once, or a rebuild would make a held target look
        // hidden for several frames.
        if (actor == leftWeaponHand.target || actor == rightWeaponHand.target) {
            entry.visible = canSee(actor, 360.0f) ? 1 : 0;
        }
    }
    std::sort(targetList, targetList + targetCount, aimTargetBefore);
}

// The order matters: timers, death and input come first, then the decision in setUpDecision and
// applyStateRule, then runMoves, which moves her and changes the state. The hair and the base
// process follow, since they work from her final position.
void CMainCharacter::process(const float dt) {
    // Not set up: without her model there are no motion states, bones or hull to work with.
    if (!hasModel()) {
        CHero::process(dt);
        return;
    }
    dropAbsentPartners();
    const CVector frameStart = position;
    const bool player = playerIndex >= 0;
    const bool hasMotions = hasModel() && motion.getMotionList() != nullptr;
    SHeroFrame frame;
    frame.dt = dt;
    frame.gravity = gGame->gravity;

    if (heroType == kHeroHeroine || heroType == kHeroHeroineAlt) {
        blink(dt);
    }
    if (heroType == kHeroMentor) {
        showMentorParts();
    }
    updateTimers(dt);

    // Read before the death check and used for the first half of the frame. It is read again after
    // the follow step because die and the calls in between can change the motion state.
    int32_t s = currentMotionState();
    endStateSounds(s);
    updateStickAngle();
    if (hitPoints > 0.0f) {
        deathStarted = 0;
        if (player && !cinematicRuns()) {
            taunt(s, dt);
        }
    } else if (s != kStateDying && s != kStateDead && deathStarted == 0) {
        die();
    }
    // The spiral-kick sound belongs to the kick.
    if (s != kStateSpiralKick && spiralKickSoundHandle != 0) {
        // The handle is cleared with the fade, so the fade is asked for once and not on every
        // later frame.
        gSound.fadeSfx(spiralKickSoundHandle, 0.0f, 0.1f, true);
        spiralKickSoundHandle = 0;
    }
    rageBlend = 0.0f;
    updateLimbSpeeds(dt);
    // Damage resumes 2 s after the switch comes back on.
    if (player) {
        invulnerableTimer = gGame->allowDamageFlag == 0 ? 2.0f : std::max(invulnerableTimer - dt, 0.0f);
    }
    // Sampled once, so that pitch, turn, look target and movement agree on the view for the whole
    // frame.
    const bool zoomView = currentViewMode() == kViewModeZoom;
    updateLookPitch(dt, zoomView);
    countFrameTimers(dt);
    drainDoridOred(dt);
    refreshAimTargets(dt);
    turnBody(s, dt);
    // Comes after drainDoridOred, which may have just set the request to 0 on an empty meter;
    // while the script flag holds, this write wins.
    if (scriptFlag("modeBloodRage")) {
        controls.viewModeRequest = kViewModeDoridOred;
    }
    // The way back a feed's end sets this frame.
    gFeedReleaseOffset.zero();
    const int32_t followResult = followAndScriptedWalk(frame);

    // From here on the decision works with the state as it stands now, and frame.state keeps this
    // value even after runMoves requests another.
    s = currentMotionState();
    const bool rage = isBloodRageOn();
    setUpDecision(frame, s, player, hasMotions, zoomView, rage);
    applyStateRule(frame);
    // When the frame is marked to skip, the attacks, gravity, the step and the state change are
    // all left out, while the hair, prompts and base process still run.
    if (!frame.skipToHair) {
        runMoves(frame, followResult, hasMotions, zoomView, rage);
    }

    // Hair, with her movement of the frame in her own axes; the dead state joins here.
    if (deathState() != 2 && hasModel()) {
        CVector movement;
        rotation.transformTransposed(movement, position - frameStart);
        hairSim.update(dt, &motion, &movement);
    }
    if (player) {
        updatePrompts();
    }
    // What is attached to her follows her.
    CHero::process(dt);
}

// The eyes are shut during the last 0.1 s of the timer. A fresh value of 3 s gives 2.9 s open and
// 0.1 s shut. In one case out of twenty the timer restarts at 0.2 s, so a second blink follows
// after only 0.1 s.
void CMainCharacter::blink(const float dt) {
    blinkTimer -= dt;
    if (blinkTimer < 0.0f) {
        blinkTimer = randomChance(0.05f) ? 0.2f : randomFloat(2.0f, 4.0f);
    }
    const bool open = blinkTimer >= 0.1f;
    motion.setPartStatus(leftEyePart, open ? 1 : 0);
    motion.setPartStatus(rightEyePart, open ? 1 : 0);
    motion.setPartStatus(leftEvilEyePart, open ? 0 : 1);
    motion.setPartStatus(rightEvilEyePart, open ? 0 : 1);
}

void CMainCharacter::showMentorParts() {
    // These parts are switched on here and not off again, so they stay shown after the script flag
    // drops unless something else hides them.
    if (scriptFlag("mentorShowNaziParts")) {
        for (const int32_t part : {hatPart, necklacePart, armbandsPart, holsterPart}) {
            motion.setPartStatus(part, 1);
        }
    }
    // Blades and hilts are complements: exactly one pair is shown, and in a cinematic it is the
    // hilts unless the script asks for the blades.
    const bool blades = !cinematicRuns() || scriptFlag("bladesInLetterbox");
    motion.setPartStatus(leftBladePart, blades ? 1 : 0);
    motion.setPartStatus(rightBladePart, blades ? 1 : 0);
    motion.setPartStatus(leftHiltPart, blades ? 0 : 1);
    motion.setPartStatus(rightHiltPart, blades ? 0 : 1);
}

void CMainCharacter::endStateSounds(const int32_t s) {
    // A feed left by any way other than its own states is ended here.
    if (feedReleased == 0 && !isFeedingState(s)) {
        // Sent once per feed: feedReleased is set right after, and this branch stays closed until
        // something sets it back to 0.
        sendFeedEnd();
        feedReleased = 1;
    }
    // The grenade wind-up sound belongs to the wind-up states.
    if (s != 86 && s != 87 && grenadeCookSoundHandle != 0) {
        gSound.stop(grenadeCookSoundHandle);
        grenadeCookSoundHandle = 0;
    }
}

void CMainCharacter::updateStickAngle() {
    // Pulling back turns the body to face away from the stick.
    const float f6 = std::clamp(controls.strafe, -1.0f, 1.0f);
    const float r6 = std::clamp(controls.forward, -1.0f, 1.0f);
    // Measured from straight ahead: forward alone gives 0 and full positive strafe gives a quarter
    // turn. A centred stick is set to 0 explicitly.
    stickAngle = std::fabs(f6) + std::fabs(r6) > 0.0f ? std::atan2(f6, r6) : 0.0f;
    if (r6 < -std::fabs(f6) || r6 < -0.1f) {
        // Straight back gives pi from atan2 and 2 pi after this, so she keeps facing ahead and
        // backs away. The result is not wrapped into one turn; turnBody feeds it to quatRotationY,
        // where a full turn makes no difference.
        stickAngle += kPi;
    }
}

void CMainCharacter::taunt(const int32_t s, const float dt) {
    tauntTimer += dt;
    tauntCooldown += dt;
    const bool quietState = s != 66 && !isFeedingState(s) && s != 73;
    if (!(tauntTimer >= kTauntWait && tauntCooldown >= kTauntCooldown && !isSpeaking() && deathState() == 0 &&
          quietState)) {
        return;
    }
    // Reset before the search, so a failed search is not repeated every frame. tauntTimer is left
    // running, and the next try comes 1.5 s later rather than 20 s later.
    tauntCooldown = 0.0f;
    CCharacter* const victim = findTauntTarget();
    if (victim == nullptr) {
        return;
    }
    const int32_t kind = victim->getTauntKind();
    char line[CSound::kPatternSize];
    std::snprintf(line, sizeof line, "Kessa_taunt_%s_??.wav @ 1.5", tauntSoundCode(kind));
    // The channel choice is meant for this one line, so the push and pop have to stay paired
    // around it with no return in between.
    pushSfxOptions();
    setNextSfxChannel(kSpeechChannel);
    speak(line, 0.0f, nullptr, true);
    popSfxOptions();
    tauntTimer = 0.0f;
    lastTauntKind = kind;
}

void CMainCharacter::updateLimbSpeeds(const float dt) {
    // A frame without time keeps the last speeds rather than dividing by it.
    const int32_t bones[4] = {bodyBones[kBodyLeftHand], bodyBones[kBodyRightHand], bodyBones[kBodyLeftFoot],
                              bodyBones[kBodyRightFoot]};
    CVector* const points[4] = {&leftHandPoint, &rightHandPoint, &leftFootPoint, &rightFootPoint};
    CVector* const speeds[4] = {&bladeTipVelocity[0], &bladeTipVelocity[1], &legVelocity[0], &legVelocity[1]};
    for (int32_t i = 0; i < 4 && hasModel(); ++i) {
        if (bones[i] < 0) {
            continue;
        }
        CVector local;
        CVector world;
        motion.getBoneAbsolutePosition(local, bones[i]);
        localToWorld(world, local);
        if (dt > 0.0f) {
            *speeds[i] = (world - *points[i]) * (1.0f / dt);
        }
        *points[i] = world;
    }
}

// Integrates the look input into viewPitch and clamps it. Outside the zoom view the upward limit
// is tighter, so a steeper zoom pitch is pulled back to -0.8727 on the first frame after leaving
// it.
void CMainCharacter::updateLookPitch(const float dt, const bool zoomView) {
    float lower = kPitchLow;
    float rate = controls.look * 2.5f;
    if (zoomView && camera != nullptr) {
        rate = zoomTurnRate(camera, controls.look);
        lower -= kZoomPitchDrop;
    }
    viewPitch = std::clamp(viewPitch + rate * dt, lower, kPitchHigh);
    decayWhileSteering();
}

void CMainCharacter::countFrameTimers(const float dt) {
    timeSinceHurt += dt;
    // Runs on below zero, unlike the two timers under it, so readers should test it by comparison
    // and not for equality with 0.
    strikeLandedTimer -= dt;
    turnLingerTimer = std::max(turnLingerTimer - dt, 0.0f);
    // Held at a full 60 s while the flag is 0, so setting the flag starts a fresh minute that
    // stops at 0.
    countdown = countdownFlag == 0 ? 60.0f : std::max(countdown - dt, 0.0f);
}

void CMainCharacter::drainDoridOred(const float dt) {
    if (currentViewMode() != kViewModeDoridOred) {
        return;
    }
    // Two units per second, so the 30 units needed for activation last 15 s. When empty, the mode
    // is ended with the same resets that doridOredButton makes.
    bloodlustMeter -= 2.0f * dt;
    if (bloodlustMeter <= 0.0f) {
        bloodlustMeter = 0.0f;
        comboCount = 1;
        controls.viewModeRequest = 0;
        buttonStateClear(controls.buttons[kButtonHarpoonBite]);
    }
}

// Turns the body relative to her heading: modes 1 and 2 follow the stick angle, the second at a
// slow fixed rate, 4 faces the aim target and 5 turns its back to it. Any other mode eases back to
// straight.
void CMainCharacter::turnBody(const int32_t s, const float dt) {
    const float rate = isQuickBodyTurnState(s) ? 12.0f : 5.0f;
    switch (bodyTurnMode) {
    case 1:
        approachQuat(bodyTurn, quatRotationY(stickAngle), rate * dt);
        break;
    case 2:
        approachQuat(bodyTurn, quatRotationY(stickAngle), 1.0f * dt);
        break;
    case 4:
    case 5:
        // Without a target the body keeps its present turn and does not ease back.
        if (aimTarget != nullptr) {
            CVector local;
            // In her own axes the yaw needs just x and z, so a target higher or lower does not
            // affect it.
            rotation.transformTransposed(local, aimTarget->worldCenter - position);
            const float yaw = std::atan2(local.x, local.z) + (bodyTurnMode == 5 ? kPi : 0.0f);
            approachQuat(bodyTurn, quatRotationY(yaw), rate * 3.0f * dt);
        }
        break;
    default:
        approachQuat(bodyTurn, kIdentityTurn, rate * dt);
        break;
    }
    // The mode lasts for one call; whatever wants a turn has to set it again each frame.
    bodyTurnMode = 0;
}

// Returns what the rest of the frame must do about following: 2 lets processMove replace the step
// with followStep, while 1 is also written here when a walk is broken off for an attack.
int32_t CMainCharacter::followAndScriptedWalk(SHeroFrame& frame) {
    const float dt = frame.dt;
    float followSpeed = kRunSpeed * kRageFactor;
    if (scriptFlag("mainCharRunInScript")) {
        followSpeed = 16.0f;
    }
    // Tested after the script's run flag, so 8 wins when both apply.
    if (scriptWalkState == 1) {
        followSpeed = 8.0f;
    }
    // motionDelta is borrowed to hand updateFollow its step length and is put back afterwards,
    // because setUpDecision later copies it as the animation's own movement.
    const CVector savedOffset = motion.motionDelta;
    motion.motionDelta = {followSpeed * dt, 0.0f, followSpeed * dt};
    int32_t followResult = updateFollow(dt);
    followStep = moveDelta;
    motion.motionDelta = savedOffset;
    if (followResult == 0) {
        updateScriptedFight();
    } else if (followResult == 2) {
        const char* const set = gMission.getCurrentSetName();
        const bool fightSet =
            set != nullptr && (strcasecmp(set, "DE_C2START") == 0 || strcasecmp(set, "AR_MB_ROOFTOP") == 0);
        // A hero walking on a script attacks the player who comes near; the player never herself.
        CBraskActor* const player0 = gHeroes[0];
        // Within 4 units, as the distance is squared. The blade button is then set as freshly
        // pressed, so the attack goes through the same button handling as a player's.
        if (!cinematicRuns() && (fightSet || scriptFlag("butcheressAttackKessa")) && player0 != nullptr &&
            player0 != this && lengthSq(player0->position - position) < 16.0f) {
            followResult = 1;
            comboCount = 4;
            controls.buttons[kButtonBladeAttack].state = 1;
            controls.buttons[kButtonBladeAttack].heldTime = 0.0f;
        } else {
            walkToScriptDest(followStep, frame.requestedState);
        }
    }
    return followResult;
}

// Fills the frame with the speeds, turn and first state request that applyStateRule and runMoves
// work from. Later requests overwrite earlier ones, so the order here is a priority: locomotion,
// then swallowed, then the long fall.
void CMainCharacter::setUpDecision(SHeroFrame& frame, const int32_t s, const bool player, const bool hasMotions,
                                   const bool zoomView, const bool rage) {
    const float dt = frame.dt;
    frame.state = s;
    // 2.3562 rad is 135 degrees, so this comes to 121.5 degrees per second without rage. The time
    // step is already included, and yawDelta must not multiply by it again.
    frame.turnStep = kHeroineTurnRate * dt * 0.9f * (rage ? kRageFactor : 1.0f);
    turnRate = frame.turnStep;
    {
        // The larger axis sets the pace, so a diagonal push is no faster than a straight one.
        const float d = std::clamp(std::max(std::fabs(controls.forward), std::fabs(controls.strafe)), 0.0f, 1.0f);
        const bool fighting = !player && fightState != 0 && !cinematicRuns();
        const float base = kRunSpeed * (fighting ? 1.25f : 1.0f);
        // Blends from a creep to a run: 1.98 with a centred stick, 16.39 at half and 30.8 at full
        // push. A non-player fighter in fight state 1 reaches 53.9 at full push.
        frame.runSpeed = ((1.0f - d) * 1.8f + base * d) * 1.1f * (fighting && fightState == 1 ? 1.4f : 1.0f);
    }
    landedThisFrame = 0;
    if (railState == 0) {
        chooseLocomotionState(frame.requestedState);
    } else {
        onRailTimer += dt;
    }
    yawDelta =
        zoomView && camera != nullptr ? zoomTurnRate(camera, controls.turn) * dt : frame.turnStep * controls.turn;
    if (swallowWord == 1 || scriptFlag("Swallowhack")) {
        frame.requestedState = kStateSwallowed;
    }
    frame.normalizedFrame = hasMotions ? motion.getNormalizedFrame() : 0.0f;
    // Needs her to be falling or level, and more than 5 units above the last measured ground, so
    // the rise of a jump does not trigger it.
    if (s != kStateLongFall && velocity.y <= 0.0f && position.y - groundHeight > kLongFallHeight && !keepsFall(s)) {
        frame.requestedState = kStateLongFall;
    }
    frame.motionOffset = motion.motionDelta;
}

// Several of the moves can write requestedState, and the last writer wins, so their order decides
// which one takes effect. The request goes to the motion near the end, after the movement is done.
void CMainCharacter::runMoves(SHeroFrame& frame, const int32_t followResult, const bool hasMotions,
                              const bool zoomView, const bool rage) {
    const float dt = frame.dt;
    const int32_t s = frame.state;
    // The moves, in order.
    if (railState != 0) {
        updateRailSlide(dt, frame.motionOffset, frame.requestedState);
    }
    handleJumpButton(dt, frame.requestedState);
    weaponAttack(s, frame.requestedState);
    meleeAttack(s, frame.requestedState);
    pickUpGuns();
    pickUpHealth();
    updateHarpoon(dt, frame.requestedState);
    cycleWeaponMode();
    quickTurn();
    if (startGrab(frame.requestedState)) {
        // Keeps the state change below from overriding the grab; just a spiral kick request still
        // gets through.
        frame.changeAllowed = false;
        feedAnchor = position;
    }
    doridOredButton(frame, rage);

    // A blow the victim stopped ends the attack in the recoil.
    if (isAttackState(s) && !frame.changeAllowed && strikeByState(s)) {
        // In a cinematic the lock is still lifted, but no recoil is requested, so whatever state
        // was asked for earlier stands.
        frame.changeAllowed = true;
        if (!cinematicRuns()) {
            frame.requestedState = kStateRecoil;
        }
    }

    updateWeaponHands(dt);
    // All three axis bits are set anew each frame before processLook, which may clear one of them.
    lookAtAxes = 7;
    processLook(frame, zoomView);
    processMove(frame, followResult, zoomView, rage);
    // Must follow processMove, which zeroes motion.motionDelta; run before it, whatever the
    // advance left there would be wiped.
    advanceMotionByStick(s, dt, rage);

    // The state change.
    if ((frame.requestedState == kStateSpiralKick || frame.changeAllowed) && frame.requestedState >= 0 && hasMotions) {
        // Compared with the state after the request so that the sound plays on actual entry, and
        // not on each frame the wind-up is merely asked for or already running.
        const int32_t before = currentMotionState();
        motion.setDesiredState(frame.requestedState);
        if (before != kStateRageWindUp && currentMotionState() == kStateRageWindUp) {
            gSound.play(this, "bloodrage_activate.wav");
        }
    }

    if (hasModel()) {
        updatePose(dt);
    }
    updateBladeSweeps();
    // Passes the state and frame position from the start of the decision, which belong together,
    // and not the state that may have just been set.
    updateTrails(frame.state, frame.normalizedFrame, dt);
}

// One button works both ways. Outside rage it requests the wind-up state when the meter holds at
// least 30; during rage it ends the mode early.
void CMainCharacter::doridOredButton(SHeroFrame& frame, const bool rage) {
    const int32_t s = frame.state;
    const bool noRageButton = isAirborneState(s) || inRange(s, 59, 62) || inRange(s, 67, 75);
    if (controls.buttons[kButtonDoridOred].state != 1 || noRageButton) {
        return;
    }
    if (!rage) {
        if (bloodlustMeter >= kActivationMeter && s != kStateRageWindUp && s != kStateRageRelease) {
            frame.requestedState = kStateRageWindUp;
        }
        return;
    }
    comboCount = 1;
    if (currentViewMode() == kViewModeDoridOred) {
        controls.viewModeRequest = 0;
    }
    buttonStateClear(controls.buttons[kButtonHarpoonBite]);
}

// Ties animation speed to the stick. States 81 and 82 run from 0.4 to 1.5 times, state 83 from 1
// to 2, and the rest ignore the stick. The shared factors 1.1 and 0.9 make the plain rate 0.99 of
// real time.
void CMainCharacter::advanceMotionByStick(const int32_t s, const float dt, const bool rage) {
    float s1 = std::clamp(std::max(std::fabs(controls.strafe), std::fabs(controls.forward)), 0.0f, 1.0f);
    float high = 1.0f;
    float low = 1.0f;
    if (s == 81 || s == 82) {
        // Turning on the spot still moves the feet: a full turn counts as a 0.3 push, which gives
        // 0.73 before the shared factors.
        s1 = std::max(s1, std::clamp(std::fabs(controls.turn) * 0.3f, 0.0f, 1.0f));
        high = 1.5f;
        low = 0.4f;
    } else if (s == 83) {
        high = 2.0f;
        low = 1.0f;
    }
    const float rate = ((1.0f - s1) * low + high * s1) * 1.1f * dt * 0.9f * (rage ? kRageFactor : 1.0f);
    advanceMotion(rate);
}

// Picks one look source in order: nowhere, the far point of the zoom view, the eyes of what the
// hands aim at, and failing those a head turn that counters the body's.
void CMainCharacter::processLook(const SHeroFrame& frame, const bool zoomView) {
    if (frame.noLook) {
        updateLookAt(frame.dt, kStopLooking);
        return;
    }
    CVector point;
    bool found = false;
    if (zoomView) {
        CVector offset;
        CVector head;
        localToWorld(head, *getHeadOffset(&offset));
        CVector ahead;
        rotation.transform(ahead, CVector{0.0f, -std::sin(viewPitch), std::cos(viewPitch)});
        // Far enough out to act as a direction, so small shifts of the head hardly change where
        // she looks.
        point = head + ahead * 1000.0f;
        found = true;
    } else {
        int32_t eyes = 0;
        CVector sum = {0.0f, 0.0f, 0.0f};
        for (const SWeaponHand* const hand : {&leftWeaponHand, &rightWeaponHand}) {
            // Two different targets make her look at the midpoint between them; the same target in
            // both hands is counted twice and averages back to itself.
            if (hand->target != nullptr && targetKind(hand->target) == 2) {
                CVector eye;
                sum = sum + hand->target->getEyePosition(eye);
                ++eyes;
            }
        }
        if (eyes > 0) {
            point = sum * (1.0f / static_cast<float>(eyes));
            found = true;
        }
    }
    if (found) {
        updateLookAt(frame.dt, &point);
        return;
    }
    updateLookAt(frame.dt, nullptr);
    const CGun* const gun = rightWeaponHand.carryHand >= 0 && rightWeaponHand.carryHand < numCarryHands
                                ? castActor<CGun>(carryHands[rightWeaponHand.carryHand].carried)
                                : nullptr;
    const bool launcher = gun != nullptr && (gun->gunType == 32 || gun->gunType == 11);
    if (gestureMotion >= 0 || launcher || cinematicRuns()) {
        return;
    }
    // Fades in over 0.2 s, so the head does not jump when the look target is lost.
    lookAtWeight = std::min(lookAtWeight + frame.dt / 0.2f, 1.0f);
    CVector turn;
    quatToAngles(turn, bodyTurn);
    const float limit = 65.0f * kDegreesToRadians;
    // The head turns back by half the body's turn: a body at 90 degrees gives -45, and the 65
    // degree limit is reached at 130. The next lines approach this at no more than 2 rad per
    // second.
    const float target = std::clamp(-0.5f * turn.y, -limit, limit);
    const float step = 2.0f * frame.dt;
    lookAtYaw += std::clamp(target - lookAtYaw, -step, step);
    // Clears one of the three bits set in runMoves, leaving 5.
    lookAtAxes &= ~2;
}

// Builds one step in her own axes from the animation offset, moveDelta and velocity, then limits
// it, lands it, moves her, and corrects the speeds from the contacts.
void CMainCharacter::processMove(SHeroFrame& frame, const int32_t followResult, const bool zoomView, const bool rage) {
    const float dt = frame.dt;
    const int32_t s = frame.state;
    CVector& offset = frame.motionOffset;
    // Still the contact of an earlier move, since this frame's collision comes further down.
    const bool contactIsCharacter = isCharacter(contactActor);

    // Movement modes.
    const auto stickMove = [&]() {
        // At full push without rage or contact this is 27.72 units per second. The animation's own
        // offset is dropped so that the two do not add up.
        const float speed = frame.runSpeed * (contactIsCharacter ? 0.8f : 1.0f) * 0.9f * (rage ? kRageFactor : 1.0f);
        moveDelta = moveDelta + stickUnitVector(controls) * (speed * dt);
        offset.zero();
    };
    switch (frame.movementMode) {
    // Modes 0 and 1 differ in the animation offset, which 0 discards and 1 keeps; both block
    // turning unless the zoom view is on.
    case 0:
        offset.zero();
        [[fallthrough]];
    case 1:
        if (!zoomView) {
            yawDelta = 0.0f;
        }
        break;
    case 2:
        // The animation gives the distance and the stick the direction. Against another character
        // a fifth of it remains.
        offset = stickUnitVector(controls) * (offset.length() * (contactIsCharacter ? 0.2f : 1.0f));
        carriedSpeed = offset * gHeroineTuning.carriedSpeedScale;
        break;
    case 3:
        stickMove();
        break;
    case 4:
        if (aimTarget == nullptr) {
            stickMove();
            break;
        }
        {
            // Along the ground: a lunge toward a centre higher or lower than hers stays a lunge.
            CVector local;
            rotation.transformTransposed(local, aimTarget->worldCenter - position);
            local.y = 0.0f;
            const float distance = local.length();
            const float f = frame.normalizedFrame;
            // Close enough or already touching ends the lunge. The last test catches a NaN
            // distance, which the first one would let through into the division.
            const bool hold = distance < 1.2f || aimTarget == contactActor ||
                              (aimTargetKind == 2 && f > 1.0f && f < 2.0f) || !(distance > 0.0f);
            // The share of the gap closed per second. With 3 units to go and a dt of 0.02, a
            // factor of 4 moves 0.24 and 30 moves 1.8; the minimum stops a long frame from
            // overshooting the target.
            const float k = f >= 2.0f ? 30.0f : 4.0f;
            offset = hold ? CVector{0.0f, 0.0f, 0.0f}
                          : local * (std::min(distance, distance * dt * k) / distance);
        }
        break;
    default:
        break;
    }

    // Gravity.
    float scale = 1.0f;
    // The scale speeds up time for the fall: it enters both the speed gained here and the distance
    // covered below, so a scale of 2 makes gravity pull four times as far.
    if (s == 43 || s == 49 || s == 58 || s == kStateLongFall) {
        scale = 2.0f;
    } else if (s == 63 || s == 64) {
        scale = 1.7f;
    }
    if (harpoonState != kHarpoonSwinging) {
        velocity.y -= dt * scale * frame.gravity;
    }

    // The step.
    CVector step = offset + moveDelta + velocity * (dt * scale);
    // All three have gone into the step by now; left standing, they would be counted again next
    // frame.
    offset.zero();
    motion.motionDelta.zero();
    moveDelta.zero();
    alignToRail(frame.grounded, frame.jump, step);
    const float limit = gHeroineTuning.maxMoveSpeed * dt;
    const float length = step.length();
    // A frame without time allows no movement at all. Above the limit the whole vector is
    // shortened, which keeps its direction.
    if (!(limit > 0.0f)) {
        step.zero();
    } else if (length > limit) {
        step = step * (limit / length);
    }
    // The ground is measured when the step goes down; otherwise the height from an earlier test is
    // still compared below.
    if (step.y < 0.0f && railState == 0 && harpoonState != kHarpoonSwinging) {
        groundHeight = testWorldCollision();
    }
    bool landed = false;
    // From 2.1 with a step of -0.5 and ground at 2.0, the step is cut to -0.1. If she is already
    // below the ground the minimum gives 0, so she is not lifted here.
    if (position.y + step.y <= groundHeight) {
        // Down onto the ground, not short of it: a step stopped above the floor would leave her
        // hanging there with no speed.
        step.y = std::min(groundHeight - position.y, 0.0f);
        velocity.y = 0.0f;
        landed = true;
    }

    // The move.
    if (followResult == 2 && onGround != 0 && isFollowStepState(s)) {
        // Replaces everything gathered above, the speed limit included, but just while she is
        // grounded in a standing or moving state.
        step = followStep;
    }
    // Added after the limit so that the way back from a feed is not shortened by it.
    step = step + gFeedReleaseOffset;
    // Kept because the collision move may alter velocity. In free air all of it is restored; on
    // the ground, a rail or a carrier just the vertical part is.
    const CVector before = velocity;
    moveWithCollision(&step);
    if (forceGroundType18 != 0) {
        groundType = GROUND_RAIL;
    }

    // Speeds after the move; contacts cut the speeds that push into them.
    velocity.y = landed ? 0.0f : before.y;
    if (railState == 0 && !landed && getCarrier() == nullptr) {
        velocity = before;
    }
    if (contactHit != 0) {
        for (int32_t i = 0; i < contactCount && i < kMaxContacts; ++i) {
            CVector n;
            // Brought into her own axes because velocity is kept in them. Each axis is cut
            // separately: a normal of -1 on x stops a speed of +3 on x, while z carries on and she
            // slides along the wall.
            rotation.transformTransposed(n, contactNormal[i]);
            if (velocity.y > 0.0f && n.y < -0.3f) {
                velocity.y = 0.0f;
            }
            if (n.x * velocity.x < 0.0f) {
                velocity.x = 0.0f;
            }
            if (n.z * velocity.z < 0.0f) {
                velocity.z = 0.0f;
            }
        }
    }

    // Comes after the move and the contact loop, since both work with the rotation the step was
    // built in.
    applyPendingTurn();
    if (playerIndex >= 0) {
        applyWaterDamage(dt);
    }
}
