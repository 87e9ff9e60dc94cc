#pragma once
// The maraisreq's and the queen's blocks after the enemy's lines, as the game writes them.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The maraisreq's own lines for versions 1 to 8; the rows a version does not carry are left out.
struct SMaraisreqProps {
    float speed = 1.0f;                    // versions 1 to 6, as the post rows
    std::string modelName = "marai3.dfm";
    std::string motionLine = "\"defaultstand1\",0";
    int32_t postMode = 0;
    std::string ourPost = "(none)";
    int32_t holdPosFlag = 0;
    std::string holdPosCond = "none";
    // fleeNamePattern, escapeNamePattern, evadeNamePattern (versions 1 to 4).
    std::string namePatterns[3] = {"flee*", "escape*", "evade*"};
    // courage, loyalty, marksmanship, loquaciousness, evasiveness, intelligence, aggression, valor
    // (versions 4 to 6).
    float persona[8] = {0.5f, 0.5f, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f};
    int32_t postModeFlag = 0;              // version 6
    int32_t dormant = 0;                   // version 8, without a description
};
void maraisreqProps(CBlock& block, int32_t version, const SMaraisreqProps& props);

// The queen's own lines for versions 1 to 3.
struct SQueenProps {
    float speed = 1.0f;
    std::string modelName = "Queen.dfm";
    std::string motionLine = "\"stand\",0";
    int32_t postMode = 0;
    std::string ourPost = "(none)";
    int32_t holdPosFlag = 0;
    std::string holdPosCond = "none";
    // fleeNamePattern, escapeNamePattern, evadeNamePattern (versions 1 and 2).
    std::string namePatterns[3] = {"flee*", "escape*", "evade*"};
    // courage .. valor (versions 2 and 3), in the maraisreq's order.
    float persona[8] = {0.5f, 0.5f, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f};
};
void queenProps(CBlock& block, int32_t version, const SQueenProps& props);

}  // namespace missionwriter
