// Beliar's block, as the game writes it.
#include "tools/mission/beliarwriter.h"

namespace missionwriter {

void beliarProps(CBlock& block, const int32_t version, const SBeliarProps& props) {
    if (version > 1) {
        return;
    }
    block.intValue(props.postModeFlag, "postModeFlag");
    block.string(props.postModeCond, "postModeCond");
}

}  // namespace missionwriter
