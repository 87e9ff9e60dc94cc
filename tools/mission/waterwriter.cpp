// The water pool's block, as the game writes it.
#include "tools/mission/waterwriter.h"

namespace missionwriter {

// Appends the pool's lines to the block in a fixed order, each version test adding lines behind
// those of lower versions. Version 8 ends at initRandDH, 9 adds tileScale, 11 the refraction flag
// and water colour, and 12 the movement lines, param and state.
void waterActorProps(CBlock& block, const int32_t version, const SWaterActorProps& props) {
    block.vector(props.size[0], props.size[1], props.size[2], "size");
    block.floatValue(props.opacity, "opacity");
    block.intValue(props.maxWaterX, "maxWaterX").intValue(props.maxWaterZ, "maxWaterZ");
    block.floatValue(props.dampen, "dampen").floatValue(props.waterV, "waterV");
    block.floatValue(props.calmH, "calmH").floatValue(props.initRandDH, "initRandDH");
    if (version >= 9) {
        block.floatValue(props.tileScale, "tileScale");
    }
    // The tests are cumulative: version 10 writes the same lines as 9, and version 12 passes all
    // three.
    if (version >= 11) {
        block.intValue(props.isRefractive, "isRefractive");
        block.intValue(props.waterR, "waterR").intValue(props.waterG, "waterG").intValue(props.waterB, "waterB");
    }
    if (version >= 12) {
        block.floatValue(props.heightDelta, "heightDelta");
        block.floatValue(props.timeToMoveUp, "timeToMoveUp").floatValue(props.timeToMoveDown, "timeToMoveDown");
        block.string(props.moveUpEvent, "moveUpEvent").string(props.moveDownEvent, "moveDownEvent");
        block.floatValue(props.param, "param").intValue(props.state, "state");
    }
}

}  // namespace missionwriter
