// The bat's block, as the game writes it.
#include "tools/mission/batwriter.h"

namespace missionwriter {
// Rows go out in statement order, each group behind its own version test. Version 6 gets only the
// model name and the motion state.
void batProps(CBlock& block, const int32_t version, const SBatProps& props) {
    if (version < 5) {
        block.floatValue(props.speed, "speed");
    }
    block.string(props.modelName, "modelName");
    block.open("motion state").line(props.motionLine).close();
    if (version >= 2 && version <= 5) {
        block.string(props.roostNamePattern, "roostNamePattern");
    }
    // Versions 1, 2, 5 and up end here; everything below belongs to versions 3 and 4.
    if (version < 3 || version > 4) {
        return;
    }
    // These labels pair with props.persona by index, so both orders must change together; the same
    // goes for the two label lists below.
    const char* const persona[] = {"loquaciousness", "evasiveness", "courage", "loyalty", "marksmanship"};
    for (int32_t i = 0; i < 5; ++i) {
        block.floatValue(props.persona[i], persona[i]);
    }
    // Version 3 puts these rows between the persona and mind values; version 4 goes straight from
    // one to the other.
    if (version == 3) {
        const char* const patterns[] = {"fleeNamePattern", "escapeNamePattern", "evadeNamePattern"};
        for (int32_t i = 0; i < 3; ++i) {
            block.string(props.namePatterns[i], patterns[i]);
        }
    }
    const char* const mind[] = {"intelligence", "aggression", "valor"};
    for (int32_t i = 0; i < 3; ++i) {
        block.floatValue(props.mind[i], mind[i]);
    }
    block.intValue(props.postModeFlag, "postModeFlag");
    block.string(props.postModeCond, "postModeCond");
    block.intValue(props.largestPatrolPointIndex, "largestPatrolPointIndex");
    block.actorRef(props.nextPatrolPoint, "nextPatrolPoint");
    block.intValue(props.currentPatrolPointIndex, "currentPatrolPointIndex");
}

}  // namespace missionwriter
