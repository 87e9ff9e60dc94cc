#pragma once
// The soldier's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The soldier's own lines for versions 1 to 13; the rows a version does not carry are left out.
struct SSoldierProps {
    float speed = 1.0f;  // versions 1 to 10, as the eight below
    std::string modelName = "soldier.dfm";
    std::string motionLine = "\"stand\",0";
    int32_t postMode = 0;
    std::string ourPost = "(none)";
    std::string vehicle = "(none)";
    int32_t sideOfCar = 0;
    int32_t holdPosFlag = 0;
    std::string holdPosCond = "none";
    // loquaciousness, evasiveness (versions 2 to 4), courage, loyalty, marksmanship (3 and 4).
    float persona[5] = {1.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    // fleeNamePattern (versions 3 to 9), escapeNamePattern (5 to 9), evadeNamePattern (6 to 9).
    std::string namePatterns[3] = {"flee*", "escape*", "evade*"};
    int32_t soldierType = 1;  // from version 4
    // intelligence, aggression, valor (versions 7 to 10).
    float mind[3] = {0.5f, 0.5f, 0.5f};
    int32_t postModeFlag = 0;  // versions 8 to 10
    std::string postModeCond = "none";
    int32_t largestPatrolPointIndex = -1;  // versions 9 and 10, as the two below
    int32_t currentPatrolPointIndex = -1;
    std::string nextPatrolPoint = "(none)";
    int32_t outfit = 0;        // from version 12
    int32_t grenadeCount = 2;  // from version 13
};
void soldierProps(CBlock& block, int32_t version, const SSoldierProps& props);

}  // namespace missionwriter
