#pragma once
// The hero placeholder's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The placeholder's lines for versions 1 to 4; a version leaves out the lines it does not carry.
struct SHeroPlaceholderProps {
    int32_t index = 0;           // which hero of the mission it places
    std::string heroName = "Hero";  // from version 2
    int32_t heroKind = 0;        // from version 3: 0 the main character, 1 a boxer
    int32_t heroType = 1;        // from version 4: the heroine
};

// At the current version, 4.
void heroPlaceholderProps(CBlock& block, const SHeroPlaceholderProps& props);
void heroPlaceholderProps(CBlock& block, int32_t version, const SHeroPlaceholderProps& props);

}  // namespace missionwriter
