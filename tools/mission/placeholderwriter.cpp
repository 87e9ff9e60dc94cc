// The hero placeholder's block, as the game writes it.
#include "tools/mission/placeholderwriter.h"

namespace missionwriter {

namespace {
// Writes the hero placeholder's rows, where each later version adds one at the end: version 1 has
// the index alone, version 4 all four.
constexpr int32_t kPlaceholderVersion = 4;
}  // namespace

void heroPlaceholderProps(CBlock& block, const SHeroPlaceholderProps& props) {
    heroPlaceholderProps(block, kPlaceholderVersion, props);
}

void heroPlaceholderProps(CBlock& block, const int32_t version, const SHeroPlaceholderProps& props) {
    block.intValue(props.index, "index");
    if (version >= 2) {
        block.string(props.heroName, "heroName");
    }
    if (version >= 3) {
        // This row goes out with a null description, unlike its labelled neighbours.
        block.intValue(props.heroKind, nullptr);
    }
    if (version >= 4) {
        block.intValue(props.heroType, "heroType");
    }
}

}  // namespace missionwriter
