#pragma once
// The flame's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The flame's lines for versions 1 to 11; the rows a version does not carry are left out.
struct SFlameProps {
    float flameSize[3] = {1.0f, 2.0f, 1.0f};
    int32_t whichFlame = 0;       // from version 2
    float globeScalar = 0.0f;     // from version 2
    std::string onEvent;          // from version 3
    std::string offEvent;         // from version 4
    int32_t flameState = 1;       // from version 5
    float intensity = 1.0f;       // from version 6
    float randomness = 0.05f;     // from version 6
    int32_t burnHero = 0;         // from version 7
    int32_t burnEnemy = 0;        // from version 7
    float lifeSpan = 4.0f;        // from version 8
    float age = 0.0f;             // from version 8
    bool smoking = true;          // from version 8
    bool perpetual = false;       // from version 9
    int32_t playSound = 0;        // from version 10
    int32_t castShadows = 0;      // from version 11
};
void flameProps(CBlock& block, int32_t version, const SFlameProps& props);

}  // namespace missionwriter
