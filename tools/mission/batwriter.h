#pragma once
// The bat creature's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The bat's own lines for versions 1 to 6; the rows a version does not carry are left out.
struct SBatProps {
    float speed = 1.0f;                       // versions 1 to 4
    std::string modelName = "bigbat.dfm";
    std::string motionLine = "\"stand\",0";
    std::string roostNamePattern = "roost*";  // versions 2 to 5
    // loquaciousness, evasiveness, courage, loyalty, marksmanship (versions 3 and 4).
    float persona[5] = {0.2f, 0.5f, 0.5f, 0.5f, 0.5f};
    // fleeNamePattern, escapeNamePattern, evadeNamePattern (version 3).
    std::string namePatterns[3] = {"flee*", "escape*", "evade*"};
    // intelligence, aggression, valor (versions 3 and 4).
    float mind[3] = {0.5f, 0.5f, 0.5f};
    int32_t postModeFlag = 0;                 // versions 3 and 4, as the three below
    std::string postModeCond = "none";
    int32_t largestPatrolPointIndex = -1;
    std::string nextPatrolPoint = "(none)";
    int32_t currentPatrolPointIndex = -1;
};
void batProps(CBlock& block, int32_t version, const SBatProps& props);

}  // namespace missionwriter
