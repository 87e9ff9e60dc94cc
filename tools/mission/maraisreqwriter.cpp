// The maraisreq's and the queen's blocks, as the game writes them.
#include "tools/mission/maraisreqwriter.h"

namespace missionwriter {

namespace {

// Writes the rows that two enemy kinds add to a block: a model name and a nested motion state for
// every version, and the older rows by version. Both functions label their arrays from the two
// tables here, paired by index with the props, so a change of table order must be matched in the
// props.
const char* const kPersona[] = {"courage",      "loyalty",      "marksmanship", "loquaciousness",
                                "evasiveness",  "intelligence", "aggression",   "valor"};
const char* const kPatterns[] = {"fleeNamePattern", "escapeNamePattern", "evadeNamePattern"};

}  // namespace

void maraisreqProps(CBlock& block, const int32_t version, const SMaraisreqProps& props) {
    if (version < 7) {
        block.floatValue(props.speed, "speed");
    }
    block.string(props.modelName, "modelName");
    block.open("motion state").line(props.motionLine).close();
    if (version < 7) {
        block.intValue(props.postMode, "postMode");
        block.actorRef(props.ourPost, "ourPost");
        block.intValue(props.holdPosFlag, "holdPosFlag");
        block.string(props.holdPosCond, "holdPosCond");
    }
    // Version 4 falls in this range and the next, so it gets three patterns followed by eight
    // persona floats.
    if (version < 5) {
        for (int32_t i = 0; i < 3; ++i) {
            block.string(props.namePatterns[i], kPatterns[i]);
        }
    }
    if (version > 3 && version < 7) {
        for (int32_t i = 0; i < 8; ++i) {
            block.floatValue(props.persona[i], kPersona[i]);
        }
    }
    if (version == 6) {
        block.intValue(props.postModeFlag, "postModeFlag");
    }
    // Version 7 ends after the motion state; from version 8 this bare number follows.
    if (version >= 8) {
        block.line(std::to_string(props.dormant));
    }
}

void queenProps(CBlock& block, const int32_t version, const SQueenProps& props) {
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
        for (int32_t i = 0; i < 3; ++i) {
            block.string(props.namePatterns[i], kPatterns[i]);
        }
    }
    // Version 2 has both patterns and persona, version 3 persona alone.
    if (version >= 2 && version <= 3) {
        for (int32_t i = 0; i < 8; ++i) {
            block.floatValue(props.persona[i], kPersona[i]);
        }
    }
}

}  // namespace missionwriter
