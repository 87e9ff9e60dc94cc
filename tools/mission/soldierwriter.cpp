// The soldier's block, as the game writes it.
#include "tools/mission/soldierwriter.h"

namespace missionwriter {

// Appends the soldier's rows, each group under its own version range, because rows both arrive and
// drop out as the version rises. The order of the steps is the order of the rows, so related
// values are not always written together. Versions 11 and up keep just the model name, the motion
// state and soldierType, with outfit added at 12 and grenadeCount at 13.
void soldierProps(CBlock& block, const int32_t version, const SSoldierProps& props) {
    const int32_t v = version;
    if (v < 11) {
        block.floatValue(props.speed, "speed");
    }
    block.string(props.modelName, "modelName");
    block.open("motion state").line(props.motionLine).close();
    if (v < 11) {
        block.intValue(props.postMode, "postMode");
        block.actorRef(props.ourPost, "ourPost");
        block.actorRef(props.vehicle, "vehicle");
        block.intValue(props.sideOfCar, "sideOfCar");
        block.intValue(props.holdPosFlag, "holdPosFlag");
        block.string(props.holdPosCond, "holdPosCond");
    }
    // Version 2 writes the first two persona values, versions 3 and 4 all five.
    if (v >= 2 && v < 5) {
        block.floatValue(props.persona[0], "loquaciousness");
        block.floatValue(props.persona[1], "evasiveness");
    }
    if (v >= 3 && v < 5) {
        block.floatValue(props.persona[2], "courage");
        block.floatValue(props.persona[3], "loyalty");
        block.floatValue(props.persona[4], "marksmanship");
    }
    // The name patterns are split up by soldierType: version 6 writes flee, soldierType, escape,
    // evade.
    if (v >= 3 && v < 10) {
        block.string(props.namePatterns[0], "fleeNamePattern");
    }
    if (v >= 4) {
        block.intValue(props.soldierType, nullptr);
    }
    if (v >= 5 && v < 10) {
        block.string(props.namePatterns[1], "escapeNamePattern");
    }
    if (v >= 6 && v < 10) {
        block.string(props.namePatterns[2], "evadeNamePattern");
    }
    // Version 10 still writes the mind, post mode and patrol rows, although the name patterns
    // ended at 9.
    if (v >= 7 && v < 11) {
        block.floatValue(props.mind[0], "intelligence");
        block.floatValue(props.mind[1], "aggression");
        block.floatValue(props.mind[2], "valor");
    }
    if (v >= 8 && v < 11) {
        block.intValue(props.postModeFlag, "postModeFlag");
        block.string(props.postModeCond, "postModeCond");
    }
    if (v >= 9 && v < 11) {
        block.intValue(props.largestPatrolPointIndex, "largestPatrolPointIndex");
        block.intValue(props.currentPatrolPointIndex, "currentPatrolPointIndex");
        block.actorRef(props.nextPatrolPoint, "nextPatrolPoint");
    }
    if (v >= 12) {
        block.intValue(props.outfit, nullptr);
    }
    if (v >= 13) {
        block.intValue(props.grenadeCount, nullptr);
    }
}

}  // namespace missionwriter
