#pragma once
// Heinrich's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>

namespace missionwriter {

// Heinrich's own line: the evil mode of version 4 on, written alone on its line.
void heinrichProps(CBlock& block, int32_t version, int32_t evilMode);

}  // namespace missionwriter
