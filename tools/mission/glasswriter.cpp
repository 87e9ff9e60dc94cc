// The glass pane's block, as the game writes it.
#include "tools/mission/glasswriter.h"

namespace missionwriter {

// Appends the glass rows to the caller's block in file order, with the version alone deciding
// which rows appear. The version ranges overlap rather than nest, so a newer version can lose
// rows: version 8 writes a float opacity along with backgroundFlag and brokenTexture, while
// version 9 drops those last two and gains selfLit.
void glassProps(CBlock& block, const int32_t version, const SGlassProps& props) {
    block.vector(props.glassSize[0], props.glassSize[1], props.glassSize[2], "glassSize");
    block.string(props.glassTexture, "glassTexture");
    // Both forms share one label, so only the version tells them apart: by default version 1 gives
    // 0.5 and version 2 gives 50.
    if (version == 1 || version >= 8) {
        block.floatValue(props.opacity, "opacity");
    } else {
        block.intValue(props.oldOpacity, "opacity");
    }
    if (version >= 3) {
        block.intValue(props.shattered, "shattered").string(props.breakEvent, "breakEvent");
    }
    if (version >= 4) {
        block.intValue(props.mirrorFlag, "mirrorFlag");
    }
    if (version >= 5) {
        block.string(props.breakableCondition, "breakableCondition");
    }
    if (version >= 6 && version <= 8) {
        block.intValue(props.backgroundFlag, "backgroundFlag").string(props.brokenTexture, "brokenTexture");
    }
    if (version >= 7) {
        block.string(props.breakWavName, "breakWavName");
    }
    if (version >= 8) {
        block.floatValue(props.glowBias, "glowBias").floatValue(props.glowScale, "glowScale");
        block.string(props.glowTexture, "glowTexture");
    }
    if (version == 9) {
        block.intValue(props.selfLit, "selfLit");
    }
    if (version >= 11) {
        block.floatValue(props.glowScaleY, "glowScaleY");
    }
    if (version >= 12) {
        block.floatValue(props.glowOpacity, "glowOpacity");
    }
}

}  // namespace missionwriter
