// The flame's block, as the game writes it.
#include "tools/mission/flamewriter.h"

namespace missionwriter {

// Writes the flame's rows, starting with the size that every version has. Each later version up to
// 11 adds its rows at the end and none is ever dropped, so a version 5 block is a version 4 block
// plus flameState. A new version's rows belong after the last check.
void flameProps(CBlock& block, const int32_t version, const SFlameProps& props) {
    block.vector(props.flameSize[0], props.flameSize[1], props.flameSize[2], "flameSize");
    if (version >= 2) {
        block.intValue(props.whichFlame, "whichFlame").floatValue(props.globeScalar, "globeScalar");
    }
    if (version >= 3) {
        block.string(props.onEvent, "onEvent");
    }
    if (version >= 4) {
        block.string(props.offEvent, "offEvent");
    }
    if (version >= 5) {
        block.intValue(props.flameState, "flameState");
    }
    if (version >= 6) {
        block.floatValue(props.intensity, "intensity").floatValue(props.randomness, "randomness");
    }
    if (version >= 7) {
        block.intValue(props.burnHero, "burnHero").intValue(props.burnEnemy, "burnEnemy");
    }
    // smoking here and perpetual below go through boolValue, while the other flags are written as
    // integers.
    if (version >= 8) {
        block.floatValue(props.lifeSpan, "lifeSpan").floatValue(props.age, "age").boolValue(props.smoking, "smoking");
    }
    if (version >= 9) {
        block.boolValue(props.perpetual, "perpetual");
    }
    if (version >= 10) {
        block.intValue(props.playSound, "playSound");
    }
    if (version >= 11) {
        block.intValue(props.castShadows, "castShadows");
    }
}

}  // namespace missionwriter
