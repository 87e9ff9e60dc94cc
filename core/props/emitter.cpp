// Emitters: placed actors that start an effect again and again.
#include "core/props/emitter.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/anim/motionController.h"
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/effects/debris.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/effects/grenade.h"
#include "core/game/sound.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "engine/vertexFormats.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Turns elapsed time into repeated effects. process first settles whether the emitter is switched
// on, then whether it is in a burst or a pause, and only then spends the accumulated time on calls
// to emit, which picks the effect by emitterType. The random start points come from the box built
// in setup, and the speed for most effects is bloodVel along the emitter's forward axis. Paths
// that end without emitting go through endQuietly, which fades a running sound and records the
// state for the next call.
SActorType CEmitter::actorType;
int32_t CEmitter::loadedVersion = CEmitter::kVersion;

namespace {

const SActorTypeRegistrar registerEmitter(CEmitter::actorType, "CEmitter", newActorOfClass<CEmitter>,
                                          &CEmitter::loadedVersion, CEmitter::kVersion, &CBraskActor::actorType,
                                          sizeof(CEmitter));

constexpr int32_t kHighestDebrisType = 27;
constexpr int32_t kBurningDebris = 14;
constexpr int32_t kEmberDebris = 24;
constexpr float kEmitterExplosionRadius = 1000.0f;
constexpr float kSteamValue = 3.0f;
constexpr float kEmitterSparkSize = 0.1f;
constexpr int32_t kBloodParticles = 3;
constexpr float kBloodSpeedScale = 10.0f;
constexpr float kMinLightRadius = 3.0f;
constexpr float kMaxLightRadius = 30.0f;
constexpr uint32_t kEmitterLightColour = 0xFFFFDCC8u;
constexpr float kSoundFadeSeconds = 0.5f;

bool trails(const int32_t type) {
    return type == 13 || type == 14 || type == 17 || type == 18;
}

uint32_t colourByte(const int32_t value) {
    // Keeps the low eight bits so that a value out of range cannot spill into a neighbouring
    // channel: 300 becomes 44 and -1 becomes 255.
    return static_cast<uint32_t>(value) & 0xFFu;
}

}  // namespace

CEmitter::CEmitter() {
    modelName.setName(kDefaultModel);
}

CVector& CEmitter::getRandomPoint(CVector& out) const {
    // The point is picked in the emitter's own frame and then carried into the world, so the spawn
    // volume turns with the actor. It includes the 0.1 margin that setup adds below and above.
    const CVector local = {randomFloat(box.min.x, box.max.x), randomFloat(box.min.y, box.max.y),
                           randomFloat(box.min.z, box.max.z)};
    return localToWorld(out, local);
}

CVector& CEmitter::getForwardVelocity(CVector& out) const {
    return rotation.transform(out, CVector{0.0f, 0.0f, bloodVel});
}

CVector& CEmitter::getTurnedVelocity(CVector& out) const {
    // spread is the largest turn in degrees about each axis: 10 allows anything from -10 to 10 on
    // all three. The turn is applied to the world velocity, so it changes the direction but not
    // the speed.
    const float s = spread * kDegreesToRadians;
    const CVector turn = {randomFloat(-s, s), randomFloat(-s, s), randomFloat(-s, s)};
    CMatrix turning;
    turning.setAngles(turn);
    CVector forward;
    getForwardVelocity(forward);
    return turning.transform(out, forward);
}

void CEmitter::setup() {
    CBraskActor::setup();
    // This matters for an emitter loaded in the middle of a burst; any other burst draws its own
    // length in process.
    emitTimer = maxEmitTime;
    if (emitterType == 12) {
        modelName.preCache();
    }
    // An emitter without a target of its own aims at the first hero, which emitterType 8 uses as
    // the far end of its bolt.
    if (destActor.get() == nullptr) {
        destActor = gHeroes[0];
    }
    emitSoundHandle = 0;
    previousState = emitterState;
    setBoundingBox(CVector{-0.5f * emitterSize.x, -0.1f, -0.5f * emitterSize.z},
                   CVector{0.5f * emitterSize.x, emitterSize.y + 0.1f, 0.5f * emitterSize.z});
    // A minimum of exactly 0 means bursts without an end: emitTimer is then not counted down, and
    // the emitter runs until its off event or a one-shot stops it.
    noEmitTimeLimit = minEmitTime == 0.0f ? 1 : 0;
}

void CEmitter::endQuietly() {
    if (emitSoundHandle != 0) {
        gSound.fadeSfx(emitSoundHandle, 0.0f, kSoundFadeSeconds, true);
        emitSoundHandle = 0;
    }
    previousState = emitterState;
}

void CEmitter::process(const float step) {
    // Switching: "eventOn" is tested only while off, "eventOff" only while on.
    if (emitterActive != 0) {
        if (gEventList->testCondition(eventOff)) {
            // Switching off by event cuts the sound at once. The handle is cleared before
            // endQuietly so that no fade is started on it.
            if (emitSoundHandle != 0) {
                gSound.killSfx(emitSoundHandle);
            }
            emitSoundHandle = 0;
            emitterActive = 0;
            emitterState = 0;
            return endQuietly();
        }
        // Any value other than 0 or 1 keeps the emitter idle without resetting it, and eventOff
        // can still bring it to 0.
        if (emitterActive != 1) {
            emitterState = 0;
            return endQuietly();
        }
    } else if (gEventList->testCondition(eventOn)) {
        // Control goes on to the burst logic, so the first emission can come in the same call as
        // the event.
        emitterActive = 1;
    } else {
        emitterState = 0;
        return endQuietly();
    }

    // Bursts and pauses.
    if (oneShot != 0) {
        // A one-shot ignores burst and pause times and stays in the emitting state until its first
        // emission.
        emitterState = 1;
    } else if (emitterState == 1) {
        if (noEmitTimeLimit == 0) {
            emitTimer -= step;
            // Written as a negated comparison so that a NaN timer ends the burst instead of
            // keeping it alive.
            if (!(emitTimer > 0.0f)) {
                emitterState = 0;
                emitTimer = 0.0f;
                if (periodicFlag == 0) {
                    // A burst that is not periodic switches the emitter off, and eventOn has to
                    // hold again before another one starts.
                    emitterActive = 0;
                } else {
                    waitTimer = randomFloat(minWaitTime, maxWaitTime);
                }
                return endQuietly();
            }
        }
    } else if (periodicFlag == 0) {
        // A non-periodic emitter has no pause: it draws a burst length and emits in this same
        // call.
        emitTimer = randomFloat(minEmitTime, maxEmitTime);
        emitterState = 1;
    } else {
        waitTimer -= step;
        if (waitTimer > 0.0f) {
            emitterState = 0;
            return endQuietly();
        }
        waitTimer = 0.0f;
        emitTimer = randomFloat(minEmitTime, maxEmitTime);
        emitterState = 1;
    }

    // Emissions at the period; a bad period is raised to the floor and a frame starts at most
    // kEmitterMaxEmissionsPerFrame of them, the rest of the time being used up.
    const float period = emitPeriod >= kEmitterMinPeriod ? emitPeriod : kEmitterMinPeriod;
    // Time is added only while emitting, and what is left over carries into the next call: a
    // period of 0.1 and a step of 0.25 give two emissions and leave 0.05.
    emitAccumulator += step;
    // An infinite sum would become NaN in fmod below, and since NaN compares false with the
    // period, the emitter would then stay silent for good.
    if (!std::isfinite(emitAccumulator)) {
        emitAccumulator = 0.0f;
    }
    bool emitting = true;
    bool wantsLight = false;
    int32_t emissions = 0;
    while (emitAccumulator >= period) {
        if (emissions == kEmitterMaxEmissionsPerFrame) {
            emitAccumulator = std::fmod(emitAccumulator, period);
            break;
        }
        ++emissions;
        emitAccumulator -= period;
        // Once a one-shot has fired, the loop only uses up the remaining time, so a long frame
        // cannot fire it twice.
        if (!emitting) {
            continue;
        }
        if (emit()) {
            wantsLight = true;
        }
        // The sound starts only together with an emission, when none is playing and the listener
        // is near. With sfxType 1 it also needs the last call to have ended outside a burst, so it
        // plays once per burst; other types start again whenever it has finished.
        if (wavName[0] != '\0' && !gSound.isPlaying(emitSoundHandle) &&
            gSound.isNearListener(position.x, position.y, position.z, soundRadius) &&
            (sfxType != 1 || previousState == 0)) {
            emitSoundHandle = playSound(wavName);
        }
        if (oneShot != 0) {
            emitterState = 0;
            emitterActive = 0;
            emitting = false;
        }
    }

    if (emitting && wantsLight) {
        // One light serves all emissions of the frame. Its radius follows the speed between 3 and
        // 30: a bloodVel of -50 gives 30, while 1 gives 3, and so does NaN because it fails the
        // first comparison.
        float radius = std::fabs(bloodVel);
        radius = radius > kMinLightRadius ? radius : kMinLightRadius;
        radius = std::min(radius, kMaxLightRadius);
        gSet->addDynamicLight(position, radius, kEmitterLightColour, 0, 0);
    }
    // Updated last, because the sound test above needs the state from the previous call.
    previousState = emitterState;
}

// The result tells process whether to add a light, which only spark debris asks for. Types without
// a case start no effect, though their period and sound still run.
bool CEmitter::emit() {
    switch (emitterType) {
    case 4:
        gFire->createFlamesFromGun();
        break;
    case 6:
        gFire->createLightningBolt();
        break;
    case 8: {
        const CBraskActor* const target = destActor.get();
        if (target != nullptr) {
            CVector end;
            // The bolt ends at the middle of the target's box, taken to the world through the
            // target's own transform, and not at its origin.
            target->localToWorld(end, (target->box.min + target->box.max) * 0.5f);
            gFire->addLightningBolt(position, end, 0, lightningSize1, lightningSize2);
        }
        break;
    }
    case 12: {
        CVector forward;
        getForwardVelocity(forward);
        // bloodVel enters twice, once in the forward vector and once in the factor, so the speed
        // grows with its square: 2 gives 2 * 10 * 2 = 40.
        gGore->sprayBlood(position, forward * (kBloodSpeedScale * bloodVel), kBloodParticles, 1);
        break;
    }
    case 13: {
        // Read before the call because emitDebris may change debrisType.
        const bool light = debrisType == kDebrisTypeSpark;
        emitDebris();
        return light;
    }
    case 15:
        gFire->createSteamJet(position, &angles, SteamJetType, kSteamValue, bloodVel);
        break;
    case 17: {
        CVector at;
        CVector velocity;
        getRandomPoint(at);
        getTurnedVelocity(velocity);
        gFire->createExplosion(at, FFSize, kEmitterExplosionRadius, FFSize, debrisType, velocity);
        // One spark leaves from the same point with the same velocity as the explosion.
        gFire->createDebris(&at, &velocity, kDebrisTypeSpark, kEmitterSparkSize, 1, lifeTimer, kWhite, 1.0f, 0);
        break;
    }
    case 18: {
        CVector velocity;
        getTurnedVelocity(velocity);
        SDamageInfo hit;
        hit.damageType = kDamageBullet;
        hit.source = this;
        gFire->createGrenade(position, velocity, &hit, kGrenadeFuse, 0);
        break;
    }
    case 19:
        bringInEnemy();
        break;
    default:
        break;
    }
    return false;
}

void CEmitter::emitDebris() {
    // Types outside the debris table are refused.
    if (debrisType < 0 || debrisType > kHighestDebrisType) {
        return;
    }
    int32_t type = debrisType;
    int32_t trail = trails(type) ? 1 : 0;
    if (type == kBurningDebris) {
        // The first burning particle turns the emitter to embers for good; it alone trails.
        debrisType = kEmberDebris;
        // The stored type changes together with the local one. Since debrisType is also an
        // exchanged property, a save made afterwards carries 24, not 14.
        type = kEmberDebris;
        trail = 1;
    }
    CVector at;
    CVector velocity;
    getRandomPoint(at);
    getTurnedVelocity(velocity);
    // Packs the channels as alpha, red, green and blue with full alpha: 255, 128, 0 becomes
    // 0xFFFF8000.
    const uint32_t colour = 0xFF000000u | colourByte(debrisRed) << 16 | colourByte(debrisGreen) << 8 |
                            colourByte(debrisBlue);
    gFire->createDebris(&at, &velocity, type, FFSize, trail, lifeTimer, colour, 1.0f, 0);
}

void CEmitter::bringInEnemy() {
    CEnemy* const enemy = castActor<CEnemy>(gMission.pickSpawnActor(enemyClassName));
    // With no actor to spare, or one that is not an enemy, this emission is skipped and the next
    // period tries again.
    if (enemy == nullptr) {
        return;
    }
    // The enemy is placed before its motion is chosen, so the named animation is the last thing
    // set here.
    enemy->spawn(position, angles);
    if (enemyAnimationName[0] != '\0') {
        CMotionController* const motion = enemy->getMotionController();
        if (motion != nullptr) {
            motion->setMotionByName(enemyAnimationName, 0.0f);
        }
    }
}

int32_t CEmitter::render() {
    // A texture pass returns before isInView is written, so the flag keeps describing the ordinary
    // view.
    if (gSet->isRenderingToTexture() != 0) {
        return 0;
    }
    pushModelMatrix();
    // Nothing is drawn; the box is tested under the actor's own matrix just to record whether the
    // emitter is in view.
    isInView = gSet->isBoxVisible(box) ? 1 : 0;
    popModelMatrix();
    return isInView;
}

void CEmitter::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CEmitter class version", "CEmitter");
    }
    CBraskActor::exchangeProperties();
    propertyInt(&emitterType, "emitterType");
    propertyVector(&emitterSize, "emitterSize");
    propertyString(eventOn, sizeof(eventOn), "eventOn");
    propertyString(eventOff, sizeof(eventOff), "eventOff");
    if (version >= 2) {
        propertyInt(&emitterActive, "emitterActive");
    }
    // The fields in this block depend on emitterType, so it must already have been exchanged
    // above. The same holds for the enemy names further down.
    if (emitterType == 2) {
        propertyInt(&laserR, "laserR");
        propertyInt(&laserG, "laserG");
        propertyInt(&laserB, "laserB");
        if (version >= 3) {
            propertyInt(&laserType, "laserType");
        }
    }
    if (version >= 3) {
        propertyFloat(&maxEmitTime, "maxEmitTime");
        propertyFloat(&emitPeriod, "emitPeriod");
    }
    if (version >= 4) {
        propertyKeyFramedModel(&modelName, "modelName");
        propertyFloat(&rockSpeed, "rockSpeed");
    }
    if (version >= 5) {
        propertyInt(&periodicFlag, "periodicFlag");
        propertyFloat(&maxWaitTime, "maxWaitTime");
    }
    if (version >= 6) {
        propertyActorHandle(&destActor, "destActor");
    }
    if (version >= 7) {
        propertyString(wavName, sizeof(wavName), "wavName");
        propertyInt(&sfxType, "sfxType");
    }
    if (version >= 8) {
        propertyFloat(&windResist, "windResist");
    }
    if (version >= 9) {
        propertyFloat(&soundRadius, "soundRadius");
    }
    if (version >= 10) {
        propertyFloat(&maxSpeed, "maxSpeed");
    }
    if (version >= 11) {
        propertyInt(&EFireflyType, "EFireflyType");
        propertyInt(&fizzle, "fizzle");
        propertyInt(&bright, "bright");
        propertyInt(&deltaMult, "deltaMult");
    }
    if (version >= 12) {
        propertyFloat(&FFSize, "FFSize");
    }
    if (version >= 13) {
        propertyFloat(&emitRadius, "emitRadius");
    }
    if (version >= 14) {
        propertyFloat(&bloodVel, "bloodVel");
    }
    if (version >= 15) {
        propertyInt(&debrisType, "debrisType");
        propertyInt(&staticSparkType, "staticSparkType");
    }
    if (version >= 16) {
        propertyFloat(&spread, "spread");
    }
    if (version >= 17) {
        propertyInt(&SteamJetType, "SteamJetType");
    }
    if (version >= 18) {
        propertyFloat(&lifeTimer, "lifeTimer");
    }
    if (version >= 19) {
        // Files older than version 19 keep the default minimum times and state.
        propertyFloat(&minWaitTime, "minWaitTime");
        propertyFloat(&minEmitTime, "minEmitTime");
        propertyInt(&emitterState, "emitterState");
    }
    if (version >= 20) {
        propertyInt(&oneShot, "oneShot");
    }
    if (version >= 21) {
        propertyInt(&debrisRed, "debrisRed");
        propertyInt(&debrisGreen, "debrisGreen");
        propertyInt(&debrisBlue, "debrisBlue");
    }
    if (emitterType == 19) {
        propertyString(enemyClassName, sizeof(enemyClassName), "enemyClassName");
        // The class name goes with the emitter type in every version, while the animation name
        // exists only from version 22 on.
        if (version >= 22) {
            propertyString(enemyAnimationName, sizeof(enemyAnimationName), "enemyAnimationName");
        }
    }
    if (version >= 23) {
        propertyFloat(&lightningSize1, "lightningSize1");
        propertyFloat(&lightningSize2, "lightningSize2");
    }
    if (propertyLoading()) {
        // setup builds the box from this size and random points are drawn from that box, so a
        // value that is not finite would spread into the positions of effects.
        requireFiniteVector(emitterSize, "emitterSize");
    }
}
