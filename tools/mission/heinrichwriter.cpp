// Heinrich's block, as the game writes it.
#include "tools/mission/heinrichwriter.h"

namespace missionwriter {

void heinrichProps(CBlock& block, const int32_t version, const int32_t evilMode) {
    if (version < 4) {
        return;
    }
    block.line(std::to_string(evilMode));
}

}  // namespace missionwriter
