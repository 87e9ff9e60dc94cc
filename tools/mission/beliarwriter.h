#pragma once
// Beliar's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// Beliar's own lines: the post mode of version 1.
struct SBeliarProps {
    int32_t postModeFlag = 0;
    std::string postModeCond = "none";
};
void beliarProps(CBlock& block, int32_t version, const SBeliarProps& props);

}  // namespace missionwriter
