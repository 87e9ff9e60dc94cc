// The Thule priest's pulpit: moving it, crushing what is in its path, aiming and firing the gun.
#include "core/creatures/thule.h"

#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

namespace {

// Slides the priest's pulpit along a straight line between two points and lets him fight from it.
// Each frame process plays the motion, steps the slide, places him by pulpitFraction and strikes
// what that step swept over; only then, if he is not dying or dead, does he turn and work the gun.
// Two event conditions start the slides. The gun runs on reloadTimer: while it is above zero he
// neither turns nor fires.
constexpr float kCrushMin = 200.0f;
constexpr float kCrushMax = 250.0f;
// The gun sits 7 up and 3 ahead in the priest's frame.
const CVector kGunMount = {0.0f, 7.0f, 3.0f};
constexpr float kYawJitter = 0.0305433f;
constexpr float kPitchJitter = 0.0523599f;

}  // namespace

void CThule::process(const float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) {
        return;
    }
    updateTimers(dt);
    advanceMotion(dt);
    motion.updatePose();
    updateBounds();
    // The most the body may turn this frame, at half a turn a second: with dt 0.05 that is 0.157
    // radians, or 9 degrees.
    turnRate = kPi * dt;

    updatePulpit(dt);
    // Taken before placePulpit moves him, so that crushInPath sees exactly this frame's slide. The
    // move comes ahead of the death test below, so a dead priest still rides along.
    const CVector previous = position;
    placePulpit();
    crushInPath(previous, dt);
    if (deathState() > 0) {
        return;
    }

    if (CCharacter* const her = heroine()) {
        CVector local;
        worldToLocal(local, her->position);
        CVector toward;
        yawDelta = directionToAngles(toward, local).y;
    }
    // The ally timer runs down here: nothing else counts it for the priest.
    stateTimerA -= dt;
    if (!(stateTimerA > 0.0f)) {
        gatherAllies("CSoldier");
        stateTimerA = randomFloat(2.0f, 3.0f);
    }
    checkAllies(kAllyPurposeVictim, "CSoldier");

    if (reloadTimer <= 0.0f) {
        yawDelta = clampAngle(yawDelta, turnRate);
        applyPendingTurn();
    }
    if (heldGun() != nullptr) {
        updateGun(dt);
    }

    applyPoseLayers(dt);
    updateBounds();
    boneSim.update(dt, &motion);
}

void CThule::advanceMotion(const float dt) {
    if (!hasModel() || motion.getMotionList() == nullptr) {
        return;
    }
    motion.playFor(dt, [this](const int32_t event) {
        if (event == kEventChain) {
            chainSound = playSoundFollow("chain-feed.wav");
        } else if (event == kEventLoad) {
            chainSound = playSoundFollow("MP34-LOAD.WAV");
        }
    });
}

void CThule::updatePulpit(const float dt) {
    const auto laugh = [this] {
        if (!gSound.isPlaying(extraSoundHandle)) {
            extraSoundHandle = playSoundFollow("priest_laugh1.wav @ 3.0");
        }
    };
    // Called on each frame of a move, so the handle test keeps the sound from piling up. As arrive
    // puts the stop sound in the same handle, a new slide stays silent until that has played out.
    const auto slide = [this] {
        if (!gSound.isPlaying(pulpitSound)) {
            pulpitSound = playSoundFollow("pulpit-slide1.wav @ 3.0");
        }
    };
    const auto arrive = [this](const int32_t state) {
        pulpitState = state;
        gSound.killSfx(pulpitSound);
        pulpitSound = playSoundFollow("pulpit-stop.wav @ 3.0");
    };
    switch (pulpitState) {
    case kAtStart:
        if (gEventList->testCondition(endCondition)) {
            startPulpitMove(1.0f, 1.0f / timeToEnd);
            laugh();
        }
        // Even if a move was started just above, the fraction is pinned here, so the slide begins
        // from exactly 0 on the next frame.
        pulpitFraction = 0.0f;
        break;
    case kAtEnd:
        if (gEventList->testCondition(startCondition)) {
            startPulpitMove(0.0f, 1.0f / timeToStart);
            laugh();
        }
        pulpitFraction = 1.0f;
        break;
    case kToEnd:
        pulpitFraction += pulpitRate * dt;
        if (pulpitFraction <= pulpitTarget) {
            slide();
        } else {
            pulpitFraction = pulpitTarget;
            if (pulpitTarget >= 1.0f) {
                arrive(kAtEnd);
            }
        }
        break;
    case kToStart:
        pulpitFraction -= pulpitRate * dt;
        if (pulpitFraction >= pulpitTarget) {
            slide();
        } else {
            pulpitFraction = pulpitTarget;
            if (pulpitTarget <= 0.0f) {
                arrive(kAtStart);
            }
        }
        break;
    default:
        break;
    }
}

// The rate is in fractions of the whole path per second: a timeToEnd of 4 gives 0.25, so a frame
// of 0.1 seconds covers 0.025 of the way. A target equal to the present fraction leaves the state
// as it was.
void CThule::startPulpitMove(const float target, const float rate) {
    pulpitTarget = std::clamp(target, 0.0f, 1.0f);
    pulpitRate = rate;
    if (pulpitTarget > pulpitFraction) {
        pulpitState = kToEnd;
    } else if (pulpitTarget < pulpitFraction) {
        pulpitState = kToStart;
    }
    // One serial for the whole move, so the blows of its many frames all carry the same one.
    crushSerial = newDamageSerial();
}

void CThule::placePulpit() {
    pulpitFraction = std::clamp(pulpitFraction, 0.0f, 1.0f);
    const float f = pulpitFraction;
    setPositionAndOrientation(pulpitStart * (1.0f - f) + pulpitEnd * f, angles);
}

void CThule::crushInPath(const CVector& previous, const float dt) {
    const CVector delta = position - previous;
    if ((delta.x == 0.0f && delta.y == 0.0f && delta.z == 0.0f) || deathState() != 0 || !(dt > 0.0f) ||
        gSet == nullptr) {
        return;
    }
    CVector lower;
    CVector upper;
    float capsuleRadius = 0.0f;
    getCollisionCapsule(&lower, &upper, &capsuleRadius);
    CCollisionInfo query;
    query.purpose = kPurposeDamage;
    // The capsule is read after the move, so delta is taken off to sweep it from the old place to
    // the new one.
    query.setMovingCapsule(lower - delta, upper - delta, capsuleRadius, delta);
    query.ignoreActor(this);
    SDamageInfo crush;
    crush.damageType = kDamageCrush;
    crush.serial = crushSerial;
    crush.source = this;
    // The slide's velocity, not a unit vector: 0.5 units in 0.05 seconds gives a length of 10. The
    // dt test above keeps the division from meeting zero.
    crush.direction = delta * (1.0f / dt);
    crush.amount = randomFloat(kCrushMin, kCrushMax);
    gSet->damageActors(query, crush);
}

void CThule::updateGun(const float dt) {
    CGun* const g = heldGun();
    aimGun(dt);
    if (reloadTimer <= 0.0f) {
        reloadTimer = 0.0f;
        if (isHuntingOn()) {
            fireGun(true);
        } else {
            g->stopFiring();
        }
        if (g->ammoCount < 1) {
            gEventList->runCommands("ThuleReloading");
            reloadTimer = kReloadTime;
        }
    } else {
        motion.setDesiredState(kStateReload);
        // The stand state replaces the reload state for the last second, before the clip is
        // refilled.
        if (reloadTimer > 0.0f && reloadTimer < 1.0f) {
            motion.setDesiredState(kStateStand);
        }
        reloadTimer -= dt;
        if (reloadTimer <= 0.0f) {
            g->refillClip();
        }
        g->stopFiring();
    }
    // Puts the gun back on its true aim, since fireGun leaves it turned by the jitter.
    g->setPositionAndOrientation(gunPosition, gunAngles);
}

void CThule::aimGun(const float dt) {
    localToWorld(gunPosition, kGunMount);
    CVector wanted = gunAngles;
    if (CCharacter* const her = heroine()) {
        CVector centre;
        her->localToWorld(centre, (her->box.min + her->box.max) * 0.5f);
        directionToAngles(wanted, centre - gunPosition);
    }
    // During a reload the barrel swings back in line with the body, while its pitch still follows
    // the heroine.
    if (reloadTimer > 0.0f) {
        wanted.y = angles.y;
    }
    const float step = kPi * dt;
    // Wrapping the difference sends the gun the short way round: from 3.0 to -3.0 the raw
    // difference is -6.0, which wraps to 0.28.
    gunAngles.x = wrapAngle(gunAngles.x + clampAngle(wrapAngle(wanted.x - gunAngles.x), step));
    gunAngles.y = wrapAngle(gunAngles.y + clampAngle(wrapAngle(wanted.y - gunAngles.y), step));
    gunAngles.z = 0.0f;
}

void CThule::fireGun(const bool jitter) {
    CGun* const g = heldGun();
    if (g == nullptr) {
        return;
    }
    CVector aim = gunAngles;
    if (jitter) {
        aim.y += randomFloat(-kYawJitter, kYawJitter);
        aim.x += randomFloat(-kPitchJitter, kPitchJitter);
    }
    g->setPositionAndOrientation(gunPosition, aim);
    g->fire();
}
