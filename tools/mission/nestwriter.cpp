// The nest's block, as the game writes it.
#include "tools/mission/nestwriter.h"

namespace missionwriter {

void nestProps(CBlock& block, const SNestProps& props) {
    block.open("motion state").line(props.motionLine).close();
    block.string(props.birthEvent, "birthEvent");
}

}  // namespace missionwriter
