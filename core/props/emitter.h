#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorHandle.h"
#include "core/anim/CKeyFramedModelInstance.h"

#include <cstdint>

constexpr int32_t kEmitterTextSize = 100;
constexpr int32_t kEmitterClassNameSize = 32;
constexpr int32_t kEmitterAnimationNameSize = 64;
// The shortest period between two emissions and the most emissions one frame starts.
constexpr float kEmitterMinPeriod = 0.001f;
constexpr int32_t kEmitterMaxEmissionsPerFrame = 64;

// An invisible placed actor that starts an effect at its place again and again while switched
// on: lightning to a target, blood, debris, steam, explosions, grenades or pooled enemies. Two
// conditions switch it on and off; timers give it bursts and pauses.
class CEmitter : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 23;
    const SActorType* getActorType() const override { return &actorType; }

    // What each emission starts.
    int32_t emitterType = 13;
    // Width, height and depth of the box.
    CVector emitterSize = {1.0f, 1.0f, 1.0f};
    // 1 while emitting.
    int32_t emitterState = 1;
    // 1 switched on, 0 off; any other value is on without emitting.
    int32_t emitterActive = 1;
    char eventOn[kEmitterTextSize] = "none";
    char eventOff[kEmitterTextSize] = "none";
    // Bounds of a burst's length; a zero minimum means bursts without a time limit.
    float maxEmitTime = 0.0f;
    float minEmitTime = 0.0f;
    // Stored only (type 2).
    int32_t laserType = 1;
    int32_t laserR = 255;
    int32_t laserG = 0;
    int32_t laserB = 0;
    // Loaded for type 12 only; never drawn.
    CKeyFramedModelInstance modelName;
    // Stored only.
    float rockSpeed = 20.0f;
    float windResist = 100.0f;
    float maxSpeed = 1.0f;
    int32_t EFireflyType = 0;
    int32_t fizzle = 16384;
    int32_t bright = 65536;
    int32_t deltaMult = 65535;
    // Size of debris and explosions.
    float FFSize = 0.4f;
    // Debris type of type 13; the no-debris flag of type 17.
    int32_t debrisType = 1;
    int32_t SteamJetType = 0;
    // Stored only.
    int32_t staticSparkType = 0;
    // Non-zero: after a burst the emitter waits and starts again.
    int32_t periodicFlag = 0;
    float maxWaitTime = 0.0f;
    float minWaitTime = 0.0f;
    // Target of lightning bolts; the first hero when none is given.
    SActorHandle destActor;
    // The sound starts only when the listener is this close.
    float soundRadius = 50.0f;
    char wavName[kEmitterTextSize] = {};
    int32_t emitSoundHandle = 0;
    // 1: the sound starts only on the first emission after a frame without one.
    int32_t sfxType = 0;
    float waitTimer = 0.0f;
    // Type 19: the class filter of the waiting enemy and the motion it is given.
    char enemyClassName[kEmitterClassNameSize] = "CEnemy";
    char enemyAnimationName[kEmitterAnimationNameSize] = {};
    float emitAccumulator = 0.0f;
    float emitPeriod = 0.1f;
    float emitTimer = 0.0f;
    // emitterState at the end of the previous frame.
    int32_t previousState = 0;
    // Stored only.
    float emitRadius = 0.0f;
    // Speed along the forward axis; also the steam jet's size and the light's radius.
    float bloodVel = 1.0f;
    // Largest random turn of a launch velocity about each axis, in degrees.
    float spread = 1.0f;
    // Life of debris.
    float lifeTimer = 3.0f;
    // Result of the last visibility test.
    int32_t isInView = 0;
    int32_t noEmitTimeLimit = 0;
    int32_t oneShot = 0;
    int32_t debrisRed = 128;
    int32_t debrisGreen = 128;
    int32_t debrisBlue = 128;
    // Half-widths of a lightning bolt at its start and its end.
    float lightningSize1 = 2.0f;
    float lightningSize2 = 2.0f;

    CEmitter();

    void setup() override;
    void process(float step) override;
    // Draws nothing: the visibility test only.
    int32_t render() override;
    void exchangeProperties() override;

    // A uniformly random point of the box in world coordinates.
    CVector& getRandomPoint(CVector& out) const;
    // The local z axis scaled by bloodVel.
    CVector& getForwardVelocity(CVector& out) const;
    // The forward velocity turned by up to spread degrees about each axis.
    CVector& getTurnedVelocity(CVector& out) const;

private:
    // One emission of the type; true when it was a type-13 emission asking for the light.
    bool emit();
    void emitDebris();
    void bringInEnemy();
    // The quiet end of a frame: the sound fades out.
    void endQuietly();
};
