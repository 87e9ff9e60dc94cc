// The priest Thule's block, as the game writes it.
#include "tools/mission/thulewriter.h"

namespace missionwriter {

void thuleProps(CBlock& block, const SThuleProps& props) {
    block.open("motion state").line(props.motionLine).close();
}

}  // namespace missionwriter
