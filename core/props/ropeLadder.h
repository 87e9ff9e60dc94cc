#pragma once
#include "core/actors/actor.h"
#include "engine/texture.h"

#include <cstdint>

constexpr int32_t kRopeLadderMaxVertices = 80;
// The most rungs whose strands fit the strand buffer; loaded counts are held to 1..this.
constexpr int32_t kRopeLadderMaxSegments = 27;
constexpr int32_t kRopeLadderEventSize = 100;

// One end of a rung, in world space.
struct SRopeLadderVertex {
    CVector pos;
    // Units per second.
    CVector vel;
    // Where the previous step left it.
    CVector prevPos;
};

// The one-sided distance limit between the stepped vertex a and vertex b: nothing while they are
// at most segmentLength apart (by the quick square root), else a takes the whole correction and
// b half of it again, velocities alike.
void applyRopeLadderLink(SRopeLadderVertex& a, SRopeLadderVertex& b, float segmentLength);

// A flexible ladder hanging from the actor: two ropes joined by rungs, point masses under gravity
// with one-sided links. Rolled up until its condition holds, then it drops and settles; drawn as
// camera-facing strands in the second pass; no collision.
class CRopeLadder : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 2;
    const SActorType* getActorType() const override { return &actorType; }

    // Rungs below the top rung plus one: the ladder has segmentCount vertex pairs.
    int32_t segmentCount = 8;
    int32_t vertexCount = 0;
    // Longest distance between linked vertices, also the rung width.
    float segmentLength = 1.5f;
    STextureRef texture = {kTextureRefTag, 0, "CHAINLINK.TIF"};
    char openEvent[kRopeLadderEventSize] = "true";
    // Vertex 2k is the left and 2k + 1 the right end of rung k; rung 0 is the top.
    SRopeLadderVertex vertices[kRopeLadderMaxVertices] = {};
    float weight = 1.0f;
    // Stored and saved only.
    float friction = 0.5f;
    float gravity = 32.0f;
    // Velocity factor per step.
    float dampen = 0.9f;
    // Whether the box was in view at the last draw.
    int32_t visible = 0;
    // Set once openEvent has held.
    int32_t opened = 0;

    CRopeLadder();

    void setup() override;
    void process(float step) override;
    int32_t renderSecondPass() override;
    void exchangeProperties() override;

private:
    void simulate();
    // The actor's box around every vertex, in the actor's frame.
    void updateBox();
};
