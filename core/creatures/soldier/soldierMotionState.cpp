// The soldier's behaviour by motion state: timers, dying shots, the dead, and being fed on.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/actorType.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/effects/gore.h"
#include "core/game/sound.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDyingShotChance = 0.3f;
constexpr float kDyingShotPause = 3.0f;
// Negative, so whileFedOn lowers morale through recoverMorale on every call.
constexpr float kFedOnMorale = -0.005f;
constexpr float kVoiceFade = 0.5f;
constexpr const char* kBodyFall = "bodyfall-conc.wav @ 1";
constexpr const char* kMutantStrike = "mutant-s??.wav @ 3";

bool in(const int32_t s, const int32_t lo, const int32_t hi) {
    return s >= lo && s <= hi;
}

// The second state of a block pair: 39, 43, 47, 51, 55, 59; the first is one less.
bool isBlockPairState(const int32_t s) {
    // Accepts both states of each pair. For 42 the remainder is 0 and for 43 it is 1; 40 gives 2
    // and is rejected, since it is an entry state and not part of a pair.
    return in(s, 38, 59) && ((s - 38) % 4 == 0 || (s - 38) % 4 == 1);
}

}  // namespace

// Runs the timers down and stops them at 0. jetTakeOffTimer is not among them because it has to go
// below 0; handleMotionState counts it.
void CSoldier::countMotionTimers(const float dt) {
    // Filled in with timers and motion signals.
    if (!std::isfinite(dt)) {
        return;
    }
    for (float* const timer : {&blockTimer, &blockSwitchTimer, &strikeCooldown, &dodgeTimer, &dyingShotTimer,
                               &explosiveReadyTimer, &noiseTimer, &standWalkTimer[0], &standWalkTimer[1]}) {
        *timer = std::max(*timer - dt, 0.0f);
    }
    // A noise flag lasts only as long as its timer, so setting the flag without the timer loses it
    // at the next call.
    if (!(noiseTimer > 0.0f)) {
        noiseFlag = 0;
    }
}

// Zero means run out for these timers, so after the reset a dodge or a flying strike is not held
// back by an old wait.
void CSoldier::resetMotionWords() {
    blockTimer = 0.0f;
    blockSwitchTimer = 0.0f;
    strikeCooldown = 0.0f;
    dodgeTimer = 0.0f;
    dyingShotTimer = 0.0f;
    explosiveReadyTimer = 0.0f;
    noiseTimer = 0.0f;
    standWalkTimer[0] = 0.0f;
    standWalkTimer[1] = 0.0f;
    jetTakeOffTimer = 0.0f;
    noiseFlag = 0;
    aimReady = 0;
    holdingHeavyGun = 0;
    explosiveThrowPending = 0;
    duckFlag = 0;
    longHoldGuard = 0;
    burstReady = 0;
}

// A dying soldier's chance shot, rolled anew on each call at 30 percent. After a shot the pause
// blocks further rolls; when the roll succeeds on an empty gun, the gun is dropped instead.
void CSoldier::lastShot() {
    CGun* const gun = heldGun();
    if (gun == nullptr || dyingShotTimer > 0.0f || !randomChance(kDyingShotChance)) {
        return;
    }
    if (gun->ammoCount > 0) {
        gun->fire();
        dyingShotTimer = kDyingShotPause;
    } else {
        dropWeaponChance(rightHand, 1.0f);
    }
}

// Puts a dead soldier to rest once; poolMe marks it done, and the dead states may call this on
// every frame.
void CSoldier::settleDead() {
    if (poolMe != 0) {
        return;
    }
    CBraskActor* const carrier = getCarrier();
    // While something other than a barrier carries the body, nothing is done and poolMe stays 0,
    // so the body settles later, when it has been let go.
    if (carrier != nullptr && !actorIsA(carrier, "CBarrier")) {
        return;
    }
    gSound.killSfx(jetSound);
    gSound.killSfx(jetpackBurnSound);
    gSound.fadeSfx(voiceHandle, 0.0f, kVoiceFade, true);
    gSound.killSfx(extraSoundHandle);
    // A body that was blown apart leaves no pool.
    if (blownApart == 0 && gGore != nullptr) {
        gGore->createBloodPool(getBoneWorldPos(0), bloodType);
    }
    victimInfo.sightState = 0;
    // The dead soldier lets go of his victim, so no later rule can act on him.
    victimInfo.victim = nullptr;
    poolMe = 1;
}

// Runs on each frame of the states 312 to 320. It pins the soldier by clearing both his velocity
// and the motion's own travel, since either alone would still move him.
void CSoldier::whileFedOn(const int32_t s) {
    recoverMorale(kFedOnMorale);
    cowering = 0;
    velocity.zero();
    motion.motionDelta.zero();
    CGun* const gun = heldGun();
    if (gun != nullptr) {
        // No last shot is tried in 313 or with an explosive weapon; the trigger is let go in both
        // cases.
        if (s != 313 && !CGun::isExplosiveType(gun->gunType)) {
            lastShot();
        }
        // The last shot may have let the gun go.
        if (CGun* const still = heldGun()) {
            still->stopFiring();
        }
    }
    // Without a head he makes no sound.
    if (hasPart(kPartHead1)) {
        playSpeech(kSpeechFedOn);
        noiseFlag = 0;
        noiseTimer = randomFloat(0.5f, 2.0f);
    }
}

// Called with the playing state; the first handler that knows the state returns true and ends the
// search. headLookOff is cleared up front, so a state that wants it must set it on each frame.
void CSoldier::handleMotionState(const int32_t s, const float dt) {
    headLookOff = 0;
    // A death asked for this frame is not to be talked out of by the living states.
    if (in(desiredState, 229, 284) && !in(s, 229, 284) && hitPoints <= 0.0f) {
        return;
    }
    // A bad dt becomes 0 here, so the handlers can use step without testing it again.
    const float step = std::isfinite(dt) ? dt : 0.0f;
    // The take-off timer runs below 0 so that the landing can wait for it.
    if (jetTakeOffTimer > -1.0f) {
        jetTakeOffTimer -= step;
    }
    if (in(s, 111, 127)) {
        updateJetState(s, step);
        // Only the hovering and airborne firing states think and choose. Take-off 111, landing 112
        // and the reload 113 play through without a new choice from here.
        if (in(s, 114, 123)) {
            thinkIfAi(step);
            selectMotion(s, step);
        }
        return;
    }
    if (thinkingState(s, step) || actionState(s) || guardFallOrCrawlState(s, step) || strikeState(s, step) ||
        knockDownState(s) || dyingState(s)) {
        return;
    }
    lateState(s, step);
}

// Must run before selectMotion, whose rules read the goal set here. It does nothing for a soldier
// the AI does not control.
void CSoldier::thinkIfAi(const float step) {
    if (aiInControl != 0) {
        goal = chooseGoal(step);
        chooseDestination(destination, step);
        steer(step);
    }
}

// Standing and crouching states call this, so flight cannot outlast a return to the ground, and
// the jet button then starts a new take-off.
void CSoldier::stopJet() {
    gSound.killSfx(jetSound);
    flying = 0;
}

void CSoldier::turnTowardVictim(CCharacter* const victim, const float step, const float rate) {
    if (victim != nullptr) {
        // The rate is an angle per unit of time: half of pi with a step of 0.02 allows about 0.031
        // radians this frame. turnRate is overwritten, but only when there is a victim.
        turnRate = step * rate;
        turnTowardPoint(&victim->position);
    }
}

void CSoldier::stopHeldGunFiring() {
    if (CGun* const held = heldGun()) {
        held->stopFiring();
    }
}

// Handles the states in which the soldier may change his mind: it sets the stance, lets the AI
// think and then chooses a motion. States it does not know return false before any of that.
bool CSoldier::thinkingState(const int32_t s, const float step) {
    if (in(s, 0, 1) || in(s, 16, 28) || in(s, 295, 311)) {
        stance = kStanceStanding;
        // A fidget moves the head by itself, so the look is turned off, unless he is searching an
        // area.
        if ((in(s, 295, 311) && !(searchAreaTimer > 0.0f)) || (in(s, 26, 28) && whoIsControllingMe != nullptr)) {
            headLookOff = 1;
        }
        stopJet();
    } else if (in(s, 29, 30) || in(s, 285, 294)) {
        stance = kStanceCrouched;
        stopJet();
    } else if (in(s, 31, 35) || in(s, 65, 90) || in(s, 97, 106)) {
        stance = kStanceStanding;
        if (in(s, 31, 33)) {
            headLookOff = 1;
        }
        CGun* const gun = heldGun();
        // In 103 the gun fires on about half of the frames.
        if (s == 103 && gun != nullptr && randomChance(0.5f)) {
            gun->fire();
        }
    } else if (in(s, 107, 110)) {
        // selectMotion returns at once for 107 to 110, so the crouched evasion still plays to its
        // end.
        stance = kStanceCrouched;
    } else if (in(s, 151, 154) || s == 167 || s == 169) {
        stance = kStanceStanding;
    } else {
        return false;
    }
    thinkIfAi(step);
    selectMotion(s, step);
    return true;
}

// Motions that run their course: neither the AI nor selectMotion is called here.
bool CSoldier::actionState(const int32_t s) {
    if (s == 155 || s == 159) {
        stance = kStanceStanding;
        // With an aggression of 1 the draw of 10 to 20 becomes 5 to 15. The value is set again on
        // each frame, so the wait really counts from the end of the throw.
        grenadeCooldown = whoIsControllingMe != nullptr && aggression > 1.0f ? 1.0f
                                                                             : randomFloat(10.0f, 20.0f) - 5.0f * aggression;
    } else if (in(s, 175, 177)) {
        stance = kStanceStanding;
        // A reload cancels the aim, so fireMotion makes an AI soldier wait for a new one.
        aimReady = 0;
    } else if (in(s, 178, 179)) {
        stance = kStanceCrouched;
        aimReady = 0;
    } else if (s == 180 || in(s, 182, 186)) {
        stance = kStanceStanding;
        headLookOff = 1;
    } else if (s == 181) {
        stance = kStanceStanding;
        recentlyHit = 0;
        stalkerDropTimer = randomFloat(10.0f, 20.0f);
    } else if (in(s, 187, 191) || in(s, 193, 206) || in(s, 209, 212)) {
        stance = kStanceStanding;
        headLookOff = 1;
        // Clearing the yaw holds his heading while the motion plays.
        yawDelta = 0.0f;
    } else if (in(s, 207, 208)) {
        stance = kStanceCrouched;
        headLookOff = 1;
        yawDelta = 0.0f;
    } else {
        return false;
    }
    return true;
}

bool CSoldier::guardFallOrCrawlState(const int32_t s, const float step) {
    if (isBlockPairState(s)) {
        headLookOff = 1;
        // For 43 the remainder is 1, so first is 42. The end of the block then asks for 41, and a
        // switch goes back to 42.
        const int32_t first = (s - 38) % 4 == 0 ? s : s - 1;
        // The end of the block is tested before the switch, or a running swap could keep the guard
        // up past its time.
        if (!(blockTimer > 0.0f)) {
            requestState(first - 1);
        } else if (!(blockSwitchTimer > 0.0f)) {
            requestState(s == first ? first + 1 : first);
            blockSwitchTimer = kBlockSwitchTime;
        }
    } else if (s == 62) {
        bleedFromSpine(true);
    } else if (s == 91) {
        stance = kStanceDown;
        // Once his body state no longer calls for crawling he gets up, armoured types through 216
        // and the rest through 215.
        if (bodyState != 2 && bodyState != 5 && whoIsControllingMe == nullptr && !inClassMotionRange()) {
            requestState(isArmouredType(soldierType) ? 216 : 215);
        }
    } else if (in(s, 92, 94)) {
        // 94 ends the jump, so the stance returns to standing as soon as 94 is playing or asked
        // for.
        stance = s != 94 && desiredState != 94 ? kStanceFlying : kStanceStanding;
        selectMotion(s, step);
    } else if (s == 95) {
        const float above = heightAboveGround();
        // The drop is measured from where the fall began, so a deadly one turns into 255 while he
        // is still in the air. An invulnerable soldier skips that and lands through 96.
        if (fallStartHeight - position.y > kDeadlyDrop && invulnerableFlag == 0) {
            requestState(255);
        } else if (above <= kLandingHeight) {
            requestState(96);
        }
    } else if (s == 96) {
        motion.motionDelta.zero();
    } else {
        return false;
    }
    return true;
}

// Strikes follow the normalized frame n: from 1 to 2 the blow can land, after that it has missed.
// A hit asks for the follow-up state at once, so a swing that plays on past its window is taken as
// a miss.
bool CSoldier::strikeState(const int32_t s, const float step) {
    CCharacter* const victim = victimInfo.victim;
    const float n = motion.getNormalizedFrame();
    const bool ai = aiInControl != 0;
    if (in(s, 128, 135) || in(s, 157, 158) || in(s, 160, 165)) {
        stance = kStanceStanding;
        if (soldierType == kTypeDiseased) {
            gSound.killSfx(voiceHandle);
            if (!gSound.isPlaying(extraSoundHandle)) {
                extraSoundHandle = playSound(kMutantStrike);
            }
        }
        if (n >= 1.0f && n <= 2.0f) {
            meleeStrike(s, 0);
        } else if (n > 2.0f && ai) {
            playSpeech(kSpeechMissed);
        }
        // Armoured types turn toward the victim twice as fast as the others.
        turnTowardVictim(victim, step, isArmouredType(soldierType) ? kPi / 2.0f : kPi / 4.0f);
    } else if (s == 136 || in(s, 138, 140) || in(s, 143, 145)) {
        stance = kStanceStanding;
        if (n >= 1.0f && n <= 2.0f) {
            meleeStrike(s, 0);
        } else if (n > 2.0f && ai) {
            playSpeech(kSpeechMissed);
            // The cool-down after a miss keeps strikeMotion from choosing another flying strike
            // right away.
            strikeCooldown = randomFloat(3.0f, 5.0f);
        }
        turnTowardVictim(victim, step, kPi / 2.0f);
    } else if (s == 137 || in(s, 141, 142)) {
        stance = kStanceStanding;
        if (n >= 1.0f && n <= 2.0f) {
            meleeStrike(s, 0);
        } else if (n >= 3.0f && n <= 4.0f) {
            meleeStrike(s, 1);
        } else if (n > 4.0f && ai) {
            playSpeech(kSpeechMissed);
            strikeCooldown = randomFloat(3.0f, 5.0f);
        }
        turnTowardVictim(victim, step, kPi / 2.0f);
    } else {
        return false;
    }
    return true;
}

bool CSoldier::knockDownState(const int32_t s) {
    if (s == 213 || s == 217 || s == 221 || s == 225) {
        stance = kStanceStanding;
        const float n = motion.getNormalizedFrame();
        // The thrown body itself strikes others, with a longer window than a blow. These rows have
        // no follow-up state, so a hit does not break off the fall.
        if (n >= 1.0f && n <= 3.0f) {
            meleeStrike(s, 0);
        }
        if (n > 2.0f && !gSound.isPlaying(extraSoundHandle)) {
            extraSoundHandle = playSound(kBodyFall);
        }
        stopHeldGunFiring();
    } else if (s == 214 || s == 218 || s == 222 || s == 226) {
        // The knock-down states lie four apart: 218 gives group 1. With both shins he rises
        // through 220 if armoured and 219 if not; otherwise the group picks the entry in
        // kLeglessStates.
        const int32_t group = (s - 214) / 4;
        if (hasPart(kPartLShin) && hasPart(kPartRShin)) {
            const int32_t quick = s + 2;
            requestState(isArmouredType(soldierType) ? quick : quick - 1);
        } else {
            requestState(kLeglessStates[group]);
        }
    } else if (in(s, 215, 216) || in(s, 219, 220) || in(s, 223, 224) || in(s, 227, 228)) {
        stance = kStanceStanding;
        cowering = 0;
    } else {
        return false;
    }
    return true;
}

bool CSoldier::dyingState(const int32_t s) {
    if (s == 229 || in(s, 246, 250) || in(s, 244, 245)) {
        stance = kStanceDown;
        dropWeaponChance(rightHand, 1.0f);
        lastShot();
    } else if (s == 230) {
        const float n = motion.getNormalizedFrame();
        stopHeldGunFiring();
        // Health reaches 0 only when the motion has finished.
        if (n > 0.999f) {
            hitPoints = 0.0f;
        }
    } else if (s == 231) {
        // The hat and second head part are hidden before the spray starts from the head bone.
        motion.setPartStatus(soldierParts[kPartHat], 0);
        motion.setPartStatus(soldierParts[kPartHead2], 0);
        sprayFromStump(soldierParts[kPartHat], soldierBones[kBoneHead], 1.0f);
    } else if (in(s, 232, 242) || in(s, 251, 254) || s == 256) {
        stance = kStanceDown;
        lastShot();
        if (s == 256) {
            motion.motionDelta.zero();
            hitPoints = 0.0f;
        }
    } else if (s == 255) {
        const float above = heightAboveGround();
        playSpeech(kSpeechLostBodyPart);
        // He keeps falling in 255 until the ground is near; 256 then stops the motion and takes
        // the last of his health.
        if (above <= kLandingHeight) {
            requestState(256);
            extraSoundHandle = playSound(kBodyFall);
        }
    } else if (s == 257) {
        shotDownFall();
    } else if (s == 258) {
        stance = kStanceDown;
        dropWeaponChance(rightHand, 1.0f);
        motion.motionDelta.zero();
    } else {
        return false;
    }
    return true;
}

void CSoldier::shotDownFall() {
    stance = kStanceFlying;
    CGun* const gun = heldGun();
    if (gun != nullptr && !(dyingShotTimer > 0.0f)) {
        // Here a failed roll starts the pause, unlike in lastShot: he may fire on several frames
        // running until one roll fails, and then rests for 3.
        if (randomChance(kDyingShotChance)) {
            if (gun->ammoCount > 0) {
                gun->fire();
            }
        } else {
            dyingShotTimer = kDyingShotPause;
        }
    }
    // On landing the fall speed is cleared together with the request for 258, so he does not carry
    // it into the lying state.
    if (heightAboveGround() <= kLandingHeight) {
        requestState(258);
        velocity.zero();
    }
}

// Takes the states that the other handlers refused; one unknown here as well passes without
// effect.
void CSoldier::lateState(const int32_t s, const float step) {
    if (s == 259 || in(s, 261, 284)) {
        headLookOff = 1;
        yawDelta = 0.0f;
        dropWeaponChance(rightHand, 1.0f);
        targetObject = nullptr;
        settleDead();
    } else if (in(s, 312, 320)) {
        stance = s <= 314 ? kStanceStanding : kStanceDown;
        headLookOff = 1;
        whileFedOn(s);
    } else if (in(s, 323, 324)) {
        cowering = 0;
        // Only the vertical part of the motion is dropped; the travel along the ground stays.
        motion.motionDelta.y = 0.0f;
    } else if (in(s, 329, 331)) {
        panicState(s, step);
    } else if (in(s, 332, 336)) {
        headLookOff = 1;
        if (s == 336) {
            burstReady = 1;
        }
        // A soldier nobody controls leaves these states at once for 1, while a controlled one
        // stays and only lets go of the trigger.
        if (whoIsControllingMe == nullptr) {
            requestState(1);
        } else {
            stopHeldGunFiring();
        }
    }
}

void CSoldier::panicState(const int32_t s, const float step) {
    stance = kStanceStanding;
    headLookOff = 1;
    if (s == 329) {
        CCharacter* const victim = victimInfo.victim;
        // In panic he can hit on any frame, since no window is tested.
        meleeStrike(s, 0);
        // A step back tells whether the soldier stands against something.
        const CVector savedPosition = position;
        const CVector savedVelocity = velocity;
        const CVector back = {0.0f, 0.0f, -1.0f};
        // The step is only a probe. The contacts are read straight after it, then velocity and
        // position are put back, so he does not really move.
        moveWithCollision(&back);
        const bool touched = contactHit != 0 || contactCount > 0;
        velocity = savedVelocity;
        setPositionAndOrientation(savedPosition, angles);
        if (touched) {
            // On the next choice firstMotionRule answers 331 instead of 329 for a panicking AI
            // soldier.
            cowering = 1;
            dropWeaponChance(rightHand, 1.0f);
        }
        turnTowardVictim(victim, step, kPi);
    } else {
        thinkIfAi(step);
    }
    selectMotion(s, step);
}
