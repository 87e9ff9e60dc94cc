// The vampire's block, as the game writes it.
#include "tools/mission/vampirewriter.h"

namespace missionwriter {

// Appends the vampire's lines to the caller's block in a fixed order, the version choosing which
// appear. Below version 2 it writes speed, the model name, the motion state and then the legacy
// lines; from version 2 on it stops after the motion state.
void vampireProps(CBlock& block, const int32_t version, const SVampireProps& props) {
    if (version < 2) {
        block.floatValue(props.speed, "speed");
    }
    block.string(props.modelName, "modelName");
    block.open("motion state").line(props.motionLine).close();
    if (version >= 2) {
        return;
    }
    block.actorRef(props.ourPost, "ourPost");
    block.intValue(props.holdPosFlag, "holdPosFlag");
    block.string(props.holdPosCond, "holdPosCond");
    // Names and values pair by index, so this order must match the persona array: persona[1] goes
    // out as courage.
    const char* const persona[] = {"loquaciousness", "courage", "loyalty", "marksmanship",
                                   "intelligence",   "aggression", "valor"};
    for (int32_t i = 0; i < 7; ++i) {
        block.floatValue(props.persona[i], persona[i]);
    }
    block.intValue(props.postModeFlag, "postModeFlag");
    block.string(props.postModeCond, "postModeCond");
    block.intValue(props.largestPatrolPointIndex, "largestPatrolPointIndex");
    block.intValue(props.currentPatrolPointIndex, "currentPatrolPointIndex");
    block.actorRef(props.nextPatrolPoint, "nextPatrolPoint");
}

}  // namespace missionwriter
