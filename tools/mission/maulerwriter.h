#pragma once
// The mauler's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The mauler's own lines: the post mode of version 1.
struct SMaulerProps {
    int32_t postModeFlag = 0;
    std::string postModeCond = "none";
};
void maulerProps(CBlock& block, int32_t version, const SMaulerProps& props);

}  // namespace missionwriter
