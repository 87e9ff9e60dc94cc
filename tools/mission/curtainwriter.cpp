// The curtain's block, as the game writes it.
#include "tools/mission/curtainwriter.h"

namespace missionwriter {

// Writes the curtain's rows in the order of the calls, choosing them by version. Most rows stay
// once a version has introduced them, but the integer opacity, the cinched mask and
// blockVirtualDirectorFlag appear only in a limited range, so a higher version is not simply a
// longer block.
void curtainProps(CBlock& block, const int32_t version, const SCurtainProps& props) {
    block.vector(props.size[0], props.size[1], props.size[2], "curtainSize").string(props.texture, "curtainTexture");
    // The key "opacity" has two forms: an integer here up to version 6, and from version 7 a float
    // from another field, placed further down.
    if (version < 7) {
        block.intValue(props.oldOpacity, "opacity");
    }
    // One mask holds all four edges: top and left cinched is 1 + 4 = 5. From version 4 four
    // separate rows take its place, filled from their own fields, so setting the mask has no
    // effect there.
    if (version == 2 || version == 3) {
        block.intValue(props.cinched, "cinched");
    }
    if (version >= 2) {
        block.floatValue(props.weight, "weight").floatValue(props.dampen, "dampen").floatValue(props.spring, "spring");
        block.floatValue(props.friction, "friction").floatValue(props.gravity, "gravity");
        block.intValue(props.hitFloor, "hitFloor");
    }
    if (version >= 3) {
        block.intValue(props.simulateMe, "simulateMe");
    }
    if (version >= 4) {
        block.intValue(props.cinchedTop, "cinchedTop").intValue(props.cinchedBottom, "cinchedBottom");
        block.intValue(props.cinchedLeft, "cinchedLeft").intValue(props.cinchedRight, "cinchedRight");
        block.intValue(props.falling, "falling").string(props.letGoEvent, "letGoEvent");
    }
    if (version >= 5) {
        block.floatValue(props.patchSize, "patchSize");
    }
    if (version == 6) {
        block.intValue(props.blockVirtualDirectorFlag, "blockVirtualDirectorFlag");
    }
    if (version >= 7) {
        block.floatValue(props.opacity, "opacity").intValue(props.transp, "transp");
    }
    if (version >= 8) {
        block.intValue(props.twoSided, "twoSided");
    }
    if (version >= 9) {
        block.intValue(props.zigZag, "zigZag");
    }
    if (version >= 10) {
        block.floatValue(props.specFlag, "specFlag");
    }
}

}  // namespace missionwriter
