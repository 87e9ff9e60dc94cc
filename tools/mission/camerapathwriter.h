#pragma once
// The camera path actor's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <vector>

namespace missionwriter {

struct SCameraKeyProps {
    float duration = 1.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // In file order: pitch, bank, heading.
    float orient[3] = {0.0f, 0.0f, 0.0f};
    float focalLength = 28.0f;
    float tension = 0.0f;
    float easeIn = 0.0f;
    float easeOut = 0.0f;
};

// keyCount is the count written; below 0 it follows the keys listed.
void cameraPathProps(CBlock& block, const std::vector<SCameraKeyProps>& keys, int32_t keyCount = -1);

}  // namespace missionwriter
