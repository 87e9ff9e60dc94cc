#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorHandle.h"
#include "engine/texture.h"
#include "support/fastroot.h"

#include <bit>
#include <cstdint>

class CCharacter;

constexpr int32_t kMaxChainVertices = 25;
constexpr int32_t kChainSoundSize = 100;

// The approximate square root the chain, the cloth and the rope ladder measure lengths with: the
// float's bits shifted right by one plus half the bits of 1.0. Exact for powers of four, otherwise
// within about six per cent.
inline float fastSqrt(const float x) {
    return std::bit_cast<float>((std::bit_cast<uint32_t>(x) >> 1) + kFastRootHalf);
}

// One point mass of a chain.
struct SChainVertex {
    CVector position = {0.0f, 0.0f, 0.0f};
    CVector velocity = {0.0f, 0.0f, 0.0f};
    // Where the previous step left it.
    CVector lastPosition = {0.0f, 0.0f, 0.0f};
};

// A hanging chain of point masses joined by links that only pull: the first vertex is pinned to
// the actor's position, the last to a bone of a target character, and the ones between fall,
// are damped and rest on the ground. Drawn in the second pass as crossed strips facing the camera.
// The heroine's harpoon chain is one of these.
class CChain : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 4;
    const SActorType* getActorType() const override { return &actorType; }

    // Vertices in use, 2..25.
    int32_t vertexCount = 11;
    // Wanted length, turned into a vertex count by updateLinkCount.
    float chainLength = 5.0f;
    // Rest length of one link.
    float linkLength = 0.5f;
    // The character whose bone holds the last vertex.
    SActorHandle target;
    int32_t targetBone = 0;
    STextureRef texture = {kTextureRefTag, 0, "CHAINLINK.TIF"};
    // Stored only.
    char pullWavName[kChainSoundSize] = "chain-pull.wav";
    char moveWavName[kChainSoundSize] = "chain-move.wav";
    // Vertices stop at the ground height.
    int32_t groundCollideFlag = 1;
    SChainVertex vertices[kMaxChainVertices];
    float weight = 1.0f;
    // Stored only.
    float friction = 0.5f;
    float gravity = 32.0f;
    // Velocity factor per step.
    float dampen = 0.9f;
    // Measured under the actor once; below -9900 until then.
    float groundHeight = -9999.9f;
    // 1 / the current step.
    float inverseStep = 0.0f;

    CChain();
    ~CChain() override;

    // Lays the links on the line from the actor's position to the target point, at rest.
    void setup() override;
    // One step: both ends pinned, the middle falling, damped and pulled back in three rounds.
    void process(float step) override;
    int32_t renderSecondPass() override;
    void exchangeProperties() override;

    // The vertex count chainLength and linkLength call for (2..25); new vertices start where the
    // chain ended.
    void updateLinkCount();
    // The target bone's world point; the chain's own position without a usable target.
    CVector& getTargetPoint(CVector& out);
    // The character holding the last vertex: null unless the target is a live character whose
    // skinned model has targetBone.
    CCharacter* getTargetCharacter() const;
    // A stretched link moves both ends by the whole excess; a slack one is left alone.
    void satisfyLink(int32_t a, int32_t b);
    // The actor's local box around every vertex.
    void updateBoundingBox();

private:
    // The unusable target has been reported.
    bool targetRefused = false;

    // The target is no character, or its bound skeleton lacks targetBone.
    bool isRefusedTarget() const;
    void placeOnLine();
    void pinEnds(bool targeted);
    // The vertices the step moves: the middle ones, and the last one too while nothing holds it.
    void relaxLinks(int32_t lastMoved);
};
