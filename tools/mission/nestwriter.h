#pragma once
// The nest's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <string>

namespace missionwriter {

struct SNestProps {
    std::string motionLine = "\"breathe\",0";
    std::string birthEvent = "none";
};
void nestProps(CBlock& block, const SNestProps& props);

}  // namespace missionwriter
