#pragma once
#include "core/actor.h"
#include "engine/texture.h"

#include <cstdint>

constexpr int32_t kMaxChainVertices = 25;

// One point mass of a chain.
struct SChainVertex {
    CVector position = {0.0f, 0.0f, 0.0f};
    CVector velocity = {0.0f, 0.0f, 0.0f};
    CVector lastPosition = {0.0f, 0.0f, 0.0f};
};

// A hanging chain of point masses between the actor's position and a bone of a target character.
// The class record, the properties, resting on the ground and the drawing come with the props;
// this part keeps the links and their simulation that the heroine's harpoon drives.
class CChain : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    int32_t vertexCount = 11;
    float chainLength = 5.0f;
    float linkLength = 0.5f;
    CBraskActor* target = nullptr;
    int32_t targetBone = 0;
    STextureRef texture = {kTextureRefTag, 0, "CHAINLINK.TIF"};
    SChainVertex vertices[kMaxChainVertices];
    float dampen = 0.9f;
    float weight = 1.0f;

    CChain();
    ~CChain() override;

    // Puts the links on the straight line from the actor's position to the target point, at rest.
    void setup() override;
    // One step of the links: both ends pinned, the middle falling, damped and pulled back.
    void process(float step) override;

    // The vertex count that chainLength and linkLength call for (2..25); new vertices start
    // where the chain ended.
    void updateLinkCount();
    // The target bone's world point; the target's position without a bone, and the chain's own
    // position without a target.
    CVector& getTargetPoint(CVector& out);

private:
    // Links only pull: a stretched link moves both ends by the whole excess.
    void satisfyLink(int32_t a, int32_t b, float inverseStep);
    void pinEnds();
};
