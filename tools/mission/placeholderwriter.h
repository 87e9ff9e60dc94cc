#pragma once
// The hero placeholder's and the water actor's blocks after the base actor's lines.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

struct SHeroPlaceholderProps {
    int32_t index = 0;           // which hero of the mission it places
    std::string heroName = "Hero";
    int32_t heroType = 1;        // the heroine
};

void heroPlaceholderProps(CBlock& block, const SHeroPlaceholderProps& props);

}  // namespace missionwriter
