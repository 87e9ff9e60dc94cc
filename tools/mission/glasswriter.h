#pragma once
// The glass pane's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The glass's lines for versions 1 to 12; the rows an old version carries and the game drops get
// the values given here.
struct SGlassProps {
    float glassSize[3] = {4.0f, 4.0f, 0.1f};
    std::string glassTexture = "HEADLITE.RAW";
    float opacity = 0.5f;           // versions 1 and 8 on
    int32_t oldOpacity = 50;        // versions 2 to 7, dropped
    int32_t shattered = 0;          // from version 3
    std::string breakEvent;         // from version 3
    int32_t mirrorFlag = 0;         // from version 4
    std::string breakableCondition = "true";  // from version 5
    int32_t backgroundFlag = 0;     // versions 6 to 8, dropped
    std::string brokenTexture = "broken.tif";  // versions 6 to 8, dropped
    std::string breakWavName = "shat_glass??.wav@2.0";  // from version 7
    float glowBias = 4.0f;          // from version 8
    float glowScale = 1.25f;        // from version 8
    std::string glowTexture;        // from version 8
    int32_t selfLit = 0;            // version 9 only, dropped
    float glowScaleY = 1.25f;       // from version 11
    float glowOpacity = 0.5f;       // from version 12
};
void glassProps(CBlock& block, int32_t version, const SGlassProps& props);

}  // namespace missionwriter
