#pragma once
// The daemite's and the daemite cluster's blocks after the enemy's lines, as the game writes them.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The daemite's own lines for versions 1 to 4; the rows a version does not carry are left out.
struct SDaemiteProps {
    float speed = 1.0f;  // versions 1 and 2
    std::string modelName = "daemite.dfm";
    std::string motionLine = "\"stand\",0";
    // ourPost, holdPosFlag, holdPosCond (versions 1 and 2, as every row down to postModeCond).
    std::string ourPost = "(none)";
    int32_t holdPosFlag = 0;
    std::string holdPosCond = "none";
    // loquaciousness, evasiveness, courage, loyalty, marksmanship.
    float persona[5] = {1.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    // fleeNamePattern, escapeNamePattern, evadeNamePattern (version 1).
    std::string namePatterns[3] = {"flee*", "escape*", "evade*"};
    // intelligence, aggression, valor.
    float mind[3] = {0.5f, 0.5f, 0.5f};
    int32_t postModeFlag = 0;
    std::string postModeCond = "none";
    std::string host = "(none)";   // every version
    int32_t decisionThrottle = 0;  // version 4, without a description
};
void daemiteProps(CBlock& block, int32_t version, const SDaemiteProps& props);

// The cluster's lines (version 1).
struct SDaemiteClusterProps {
    std::string modelName = "pure_cluster.dfm";
    std::string motionLine = "\"stand\",0";
};
void daemiteClusterProps(CBlock& block, const SDaemiteClusterProps& props);

}  // namespace missionwriter
