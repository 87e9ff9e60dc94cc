// The mauler's block, as the game writes it.
#include "tools/mission/maulerwriter.h"

namespace missionwriter {

void maulerProps(CBlock& block, const int32_t version, const SMaulerProps& props) {
    if (version > 1) {
        return;
    }
    block.intValue(props.postModeFlag, "postModeFlag");
    block.string(props.postModeCond, "postModeCond");
}

}  // namespace missionwriter
