#include "tools/mission/placeholderwriter.h"

namespace missionwriter {

void heroPlaceholderProps(CBlock& block, const SHeroPlaceholderProps& props) {
    block.intValue(props.index, "index").string(props.heroName, "heroName").intValue(0, nullptr).intValue(props.heroType,
                                                                                                       "heroType");
}

}  // namespace missionwriter
