#pragma once
// The mutate's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The mutate's own lines for versions 1 to 5; the rows a version does not carry are left out.
struct SMutateProps {
    float speed = 1.0f;  // versions 1 to 3, as the post rows
    std::string modelName = "mutate.dfm";
    std::string motionLine = "\"stand1\",0";
    int32_t postMode = 0;
    std::string ourPost = "(none)";
    int32_t holdPosFlag = 0;
    std::string holdPosCond = "none";
    // fleeNamePattern, escapeNamePattern, evadeNamePattern (versions 1 and 2).
    std::string namePatterns[3] = {"flee*", "escape*", "evade*"};
    // courage, loyalty, marksmanship, loquaciousness, evasiveness, intelligence, aggression, valor
    // (versions 2 and 3).
    float persona[8] = {0.5f, 0.5f, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f};
    // Version 5.
    int32_t postModeFlag = 0;
    std::string postModeCond = "none";
};
void mutateProps(CBlock& block, int32_t version, const SMutateProps& props);

}  // namespace missionwriter
