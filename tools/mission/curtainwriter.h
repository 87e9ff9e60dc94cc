#pragma once
// The curtain's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The curtain's lines for versions 1 to 10; the rows a version does not carry are left out.
struct SCurtainProps {
    float size[3] = {4.0f, 4.0f, 0.1f};
    std::string texture = "SGLASS.RAW";
    int32_t oldOpacity = 1;  // before version 7
    // Bits 0 to 3: top, bottom, left, right (versions 2 and 3).
    int32_t cinched = 1;
    float weight = 1.0f;  // from version 2
    float dampen = 0.99f;
    float spring = 0.0f;
    float friction = 0.5f;
    float gravity = 32.0f;
    int32_t hitFloor = 0;
    int32_t simulateMe = 1;  // from version 3
    // From version 4.
    int32_t cinchedTop = 1;
    int32_t cinchedBottom = 0;
    int32_t cinchedLeft = 0;
    int32_t cinchedRight = 0;
    int32_t falling = 0;
    std::string letGoEvent = "none";
    float patchSize = 1.0f;                // from version 5
    int32_t blockVirtualDirectorFlag = 0;  // version 6 only
    float opacity = 1.0f;                  // from version 7
    int32_t transp = 0;                    // from version 7
    int32_t twoSided = 0;                  // from version 8
    int32_t zigZag = 0;                    // from version 9
    float specFlag = 0.0f;                 // from version 10
};
void curtainProps(CBlock& block, int32_t version, const SCurtainProps& props);

}  // namespace missionwriter
