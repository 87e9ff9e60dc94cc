#pragma once
#include "core/actors/actor.h"
#include "core/anim/CKeyFramedModelInstance.h"

#include <cstdint>

constexpr int32_t kPendulumEventSize = 100;
constexpr int32_t kPendulumSoundSize = 32;

// Whether a frame that moved the swing phase from p0 to p1 passed the phase x: p0 brought by a
// whole cycle into [x - 0.5, x + 0.5] lies at or before x, and p1 brought by whole cycles (at
// most two each way) into [p0, p0 + 1] lies after it.
bool pendulumPhaseCrossed(float p0, float p1, float x);

// A model swinging about its roll axis at the natural period of its height, with a little jitter
// per frame and an optional exponential decay; sounds mark the middle and the turning points.
// Conditions start and stop it; it is solid only once the swing has nearly died away.
class CPendulum : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 8;
    const SActorType* getActorType() const override { return &actorType; }

    CKeyFramedModelInstance model;
    char startEvent[kPendulumEventSize] = "true";
    char stopEvent[kPendulumEventSize] = "none";
    // Swinging (1) or frozen (0).
    int32_t moving = 1;
    // Swing phase in [0, 1).
    float param = 0.5f;
    // Seconds per full swing; 0 for a model without height, which does not swing.
    float period = 0.0f;
    // Amplitude in radians.
    float maxAngle = 0.5235988f;
    char swooshSound[kPendulumSoundSize] = {};
    float swooshPhaseBias = 0.0f;
    char creak1Sound[kPendulumSoundSize] = {};
    char creak2Sound[kPendulumSoundSize] = {};
    // The bottom of the model in the actor's frame, and that point in the world this frame.
    CVector tipPoint = {0.0f, 0.0f, 0.0f};
    CVector tipPosition = {0.0f, 0.0f, 0.0f};
    // Stored and saved only.
    int32_t killHero = 0;
    int32_t killEnemy = 0;
    // Amplitude decay per second, and the seconds the swing has run.
    float decay = 0.0f;
    float decayTimer = 0.0f;
    // Reported to queries that hit the pendulum.
    int32_t groundType = 0;
    // Swing to one side only after the first full swing.
    int32_t oneShot = 0;
    // Set while the amplitude factor is at most 0.1.
    int32_t settled = 0;

    CPendulum();

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    bool hitTest(CCollisionInfo& query) override;
    void exchangeProperties() override;
};
