#pragma once
// The water actor's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// Every line the water actor's versions carry; a version leaves out what it does not have.
// Versions before 8 carry the same lines as 8: the game refuses them, the tests write them.
struct SWaterActorProps {
    float size[3] = {64.0f, 0.1f, 64.0f};
    float opacity = 0.5f;
    int32_t maxWaterX = 8;
    int32_t maxWaterZ = 8;
    float dampen = 1.0f;
    float waterV = 400.0f;
    float calmH = 128.0f;
    float initRandDH = 0.25f;
    float tileScale = 8.0f;            // from version 9
    int32_t isRefractive = 0;          // from version 11
    int32_t waterR = 255;              // from version 11
    int32_t waterG = 255;              // from version 11
    int32_t waterB = 255;              // from version 11
    float heightDelta = 0.0f;          // from version 12
    float timeToMoveUp = 1.0f;         // from version 12
    float timeToMoveDown = 1.0f;       // from version 12
    std::string moveUpEvent = "none";  // from version 12
    std::string moveDownEvent = "none";  // from version 12
    float param = 0.0f;                // from version 12
    int32_t state = 0;                 // from version 12
};

void waterActorProps(CBlock& block, int32_t version, const SWaterActorProps& props);

}  // namespace missionwriter
