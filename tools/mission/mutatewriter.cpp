// The mutate's block, as the game writes it.
#include "tools/mission/mutatewriter.h"

namespace missionwriter {

// Appends the mutate's own rows to the block, choosing them by class version. The speed and post
// rows stop at version 3 and the name patterns at version 2, the persona rows cover 2 and 3, and
// the flag rows start at 5. Version 4 therefore writes just the model name and the motion state.
void mutateProps(CBlock& block, const int32_t version, const SMutateProps& props) {
    if (version < 4) {
        block.floatValue(props.speed, "speed");
    }
    block.string(props.modelName, "modelName");
    block.open("motion state").line(props.motionLine).close();
    if (version < 4) {
        block.intValue(props.postMode, "postMode");
        block.actorRef(props.ourPost, "ourPost");
        block.intValue(props.holdPosFlag, "holdPosFlag");
        block.string(props.holdPosCond, "holdPosCond");
    }
    if (version < 3) {
        const char* const patterns[] = {"fleeNamePattern", "escapeNamePattern", "evadeNamePattern"};
        // Labels pair with values by index, so both lists must keep the same order.
        for (int32_t i = 0; i < 3; ++i) {
            block.string(props.namePatterns[i], patterns[i]);
        }
    }
    if (version >= 2 && version <= 3) {
        // This order differs from the soldier's persona array: loquaciousness is index 3 here, not
        // 0.
        const char* const persona[] = {"courage",     "loyalty",      "marksmanship", "loquaciousness",
                                       "evasiveness", "intelligence", "aggression",   "valor"};
        for (int32_t i = 0; i < 8; ++i) {
            block.floatValue(props.persona[i], persona[i]);
        }
    }
    if (version >= 5) {
        block.intValue(props.postModeFlag, "postModeFlag");
        block.string(props.postModeCond, "postModeCond");
    }
}

}  // namespace missionwriter
