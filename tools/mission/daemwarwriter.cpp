// The daemite warrior's block, as the game writes it.
#include "tools/mission/daemwarwriter.h"

namespace missionwriter {

// Writes the daemite warrior's rows. From version 3 the block is only the model name and motion
// state; older versions put speed in front and the post, hold and persona rows after.
void daemWarProps(CBlock& block, const int32_t version, const SDaemWarProps& props) {
    if (version < 3) {
        block.floatValue(props.speed, "speed");
    }
    block.string(props.modelName, "modelName");
    block.open("motion state").line(props.motionLine).close();
    // Everything below belongs to versions 1 and 2 only, so a row meant for later versions must go
    // above this return.
    if (version >= 3) {
        return;
    }
    block.actorRef(props.ourPost, "ourPost");
    block.intValue(props.holdPosFlag, "holdPosFlag");
    block.string(props.holdPosCond, "holdPosCond");
    if (version < 2) {
        const char* const patterns[] = {"fleeNamePattern", "escapeNamePattern", "evadeNamePattern"};
        for (int32_t i = 0; i < 3; ++i) {
            block.string(props.namePatterns[i], patterns[i]);
        }
    }
    // All eight values share one array, and the order of these names fixes what each index means.
    const char* const persona[] = {"courage",     "loyalty",      "marksmanship", "loquaciousness",
                                   "evasiveness", "intelligence", "aggression",   "valor"};
    for (int32_t i = 0; i < 8; ++i) {
        block.floatValue(props.persona[i], persona[i]);
    }
}

}  // namespace missionwriter
