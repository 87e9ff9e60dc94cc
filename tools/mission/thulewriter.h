#pragma once
// The priest's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <string>

namespace missionwriter {

struct SThuleProps {
    std::string motionLine = "\"stand\",0";
};
void thuleProps(CBlock& block, const SThuleProps& props);

}  // namespace missionwriter
