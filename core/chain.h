#pragma once
#include "core/actor.h"
#include "engine/texture.h"

#include <cstdint>

constexpr int32_t kMaxChainVertices = 25;

// A hanging chain of point masses between the actor's position and a bone of a target character.
// The class record, the simulation and the drawing come with the props; until then the chain only
// keeps the values its users set.
class CChain : public CBraskActor {
public:
    int32_t vertexCount = 11;
    float chainLength = 5.0f;
    float linkLength = 0.5f;
    CBraskActor* target = nullptr;
    int32_t targetBone = 0;
    STextureRef texture = {kTextureRefTag, 0, "CHAINLINK.TIF"};

    CChain();
    ~CChain() override;

    // The vertex count that chainLength and linkLength call for.
    void updateLinkCount();
};
