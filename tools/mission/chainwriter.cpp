// The chain's block, as the game writes it.
#include "tools/mission/chainwriter.h"

namespace missionwriter {

// Writes the chain's rows: eight that every version has, then those added by versions 2, 3 and 4.
// The checks build on each other, so a later version keeps all earlier rows.
void chainProps(CBlock& block, const int32_t version, const SChainProps& props) {
    block.intValue(props.vertexCount, "vertexCount").floatValue(props.chainLength, "chainLength");
    block.actorRef(props.target, "target").intValue(props.targetBone, "targetBone");
    block.floatValue(props.weight, "weight").floatValue(props.dampen, "dampen");
    block.floatValue(props.friction, "friction").floatValue(props.gravity, "gravity");
    // Version 2 ends after this row; version 3 goes on with the two sounds.
    if (version >= 2) {
        block.string(props.textureName, "textureName");
    }
    if (version >= 3) {
        block.string(props.pullWavName, "pullWavName").string(props.moveWavName, "moveWavName");
    }
    if (version >= 4) {
        block.intValue(props.groundCollideFlag, "groundCollideFlag");
    }
}

}  // namespace missionwriter
