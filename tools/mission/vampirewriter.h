#pragma once
// The vampire's block after the enemy's lines, as the game writes it at class version 1 or 2.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

struct SVampireProps {
    float speed = 1.0f;
    std::string modelName = "vamp.dfm";
    std::string motionLine = "\"stand1\",0";
    // The legacy rows of version 1.
    std::string ourPost = "(none)";
    int32_t holdPosFlag = 0;
    std::string holdPosCond = "none";
    // loquaciousness, courage, loyalty, marksmanship, intelligence, aggression, valor.
    float persona[7] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    int32_t postModeFlag = 0;
    std::string postModeCond = "none";
    int32_t largestPatrolPointIndex = -1;
    int32_t currentPatrolPointIndex = -1;
    std::string nextPatrolPoint = "(none)";
};
void vampireProps(CBlock& block, int32_t version, const SVampireProps& props);

}  // namespace missionwriter
