#pragma once
// The chain's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The chain's lines for versions 1 to 4; the rows a version does not carry are left out.
struct SChainProps {
    int32_t vertexCount = 11;
    float chainLength = 5.0f;
    std::string target = "(none)";
    int32_t targetBone = 0;
    float weight = 1.0f;
    float dampen = 0.9f;
    float friction = 0.5f;
    float gravity = 32.0f;
    std::string textureName = "CHAINLINK.TIF";   // from version 2
    std::string pullWavName = "chain-pull.wav";  // from version 3
    std::string moveWavName = "chain-move.wav";  // from version 3
    int32_t groundCollideFlag = 1;               // from version 4
};
void chainProps(CBlock& block, int32_t version, const SChainProps& props);

}  // namespace missionwriter
