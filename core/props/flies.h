#pragma once
#include "core/actors/actor.h"
#include "engine/texture.h"

#include <cstdint>

// The shared index table holds this many flies.
constexpr int32_t kMaxFlies = 10;
constexpr int32_t kFlyLoopNameSize = 20;
// A fly laps its curve in one second: four segments at four per second.
constexpr float kFlySegments = 4.0f;

// One fly: where it is and the four points of its closed curve, all relative to the swarm; t runs
// 0..4 over the curve's four segments.
struct SFly {
    CVector position;
    CVector control[4];
    float t;
};
static_assert(sizeof(SFly) == 64);

// Moves the fly by dt along its curve (dt 0 only places it).
void advanceFly(SFly& fly, float dt);

// A swarm of small camera-facing flies looping around the actor, with an optional buzz loop; it
// costs nothing while the camera is farther than 50 units.
class CFlies : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 2;
    const SActorType* getActorType() const override { return &actorType; }

    STextureRef flyTexture = {kTextureRefTag, 0, "bzzzzt.tif"};
    // As read and written; the swarm uses it limited to 0..kMaxFlies (flyCountInUse).
    int32_t flyCount = 10;
    // Half extents of the swarm's box.
    CVector size = {2.5f, 2.5f, 2.5f};
    SFly* flies = nullptr;
    char loopWavName[kFlyLoopNameSize] = {};
    int32_t loopSoundHandle = 0;
    // 1 after a draw, 0 after a draw found the camera too far.
    int32_t drawnFlag = 0;

    ~CFlies() override;

    void setup() override;
    void process(float step) override;
    int32_t renderSecondPass() override;
    void exchangeProperties() override;

    int32_t flyCountInUse() const;

private:
    void freeFlies();
};
