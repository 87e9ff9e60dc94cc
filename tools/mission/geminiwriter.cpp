// The twins' block, as the game writes it.
#include "tools/mission/geminiwriter.h"

namespace missionwriter {

void geminiProps(CBlock& block, const int32_t version, const SGeminiProps& props) {
    if (version < 1) {
        return;
    }
    block.intValue(props.twinIndex, nullptr);
}

}  // namespace missionwriter
