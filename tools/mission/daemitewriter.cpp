// The daemite's and the daemite cluster's blocks, as the game writes them.
#include "tools/mission/daemitewriter.h"

namespace missionwriter {

// Writes the daemite's block, and the cluster's shorter one made of a model name and a motion
// state. Versions 1 and 2 surround the model, motion state and host with behaviour rows; version 3
// writes just those three, and version 4 adds one more value.
void daemiteProps(CBlock& block, const int32_t version, const SDaemiteProps& props) {
    const bool old = version <= 2;
    if (old) {
        block.floatValue(props.speed, "speed");
    }
    block.string(props.modelName, "modelName");
    // The motion line goes out as it stands, so the caller supplies its quotes and commas.
    block.open("motion state").line(props.motionLine).close();
    if (old) {
        block.actorRef(props.ourPost, "ourPost");
        block.intValue(props.holdPosFlag, "holdPosFlag");
        block.string(props.holdPosCond, "holdPosCond");
        // The names pair with props.persona by index, so both orders must change together.
        const char* const persona[] = {"loquaciousness", "evasiveness", "courage", "loyalty", "marksmanship"};
        for (int32_t i = 0; i < 5; ++i) {
            block.floatValue(props.persona[i], persona[i]);
        }
    }
    // The version 1 patterns sit between the persona and mind rows, which is why the old rows are
    // split into two blocks.
    if (version == 1) {
        const char* const patterns[] = {"fleeNamePattern", "escapeNamePattern", "evadeNamePattern"};
        for (int32_t i = 0; i < 3; ++i) {
            block.string(props.namePatterns[i], patterns[i]);
        }
    }
    if (old) {
        const char* const mind[] = {"intelligence", "aggression", "valor"};
        for (int32_t i = 0; i < 3; ++i) {
            block.floatValue(props.mind[i], mind[i]);
        }
        block.intValue(props.postModeFlag, "postModeFlag");
        block.string(props.postModeCond, "postModeCond");
    }
    block.actorRef(props.host, "host");
    // This row has no description, so a null pointer is passed in place of the key.
    if (version >= 4) {
        block.intValue(props.decisionThrottle, nullptr);
    }
}

void daemiteClusterProps(CBlock& block, const SDaemiteClusterProps& props) {
    block.string(props.modelName, "modelName");
    block.open("motion state").line(props.motionLine).close();
}

}  // namespace missionwriter
