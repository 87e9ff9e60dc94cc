#pragma once
// The mech's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The mech's own lines for versions 1 to 4; the rows a version does not carry are left out.
struct SMechProps {
    float speed = 1.0f;  // versions 1 and 2, as the post and persona rows
    std::string modelName = "mech.dfm";
    std::string motionLine = "\"stand\",0";
    std::string ourPost = "(none)";
    int32_t holdPosFlag = 0;
    std::string holdPosCond = "none";
    // fleeNamePattern, escapeNamePattern, evadeNamePattern (version 1).
    std::string namePatterns[3] = {"flee*", "escape*", "evade*"};
    // courage, loyalty, marksmanship, loquaciousness, evasiveness, intelligence, aggression, valor.
    float persona[8] = {0.5f, 0.5f, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f};
    // Version 4: the last line, with no comment; 1 a hardened mech.
    int32_t mechMode = 0;
};
void mechProps(CBlock& block, int32_t version, const SMechProps& props);

}  // namespace missionwriter
