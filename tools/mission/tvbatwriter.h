#pragma once
// The tethered bat's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

struct STVBatProps {
    float homePos[3] = {0.0f, 0.0f, 0.0f};
    std::string modelName = "bat.dfm";
    float speed = 1.0f;
    float maxDistance = 15.0f;
    float maxHeight = 5.0f;
    float rotSpeed = 2.0f;
    float moveSpeed = 10.0f;
    int32_t state = 0;
    std::string batSound;
    float periodicSoundTimerMin = 15.0f;
    float periodicSoundTimerMax = 30.0f;
};
void tvBatProps(CBlock& block, const STVBatProps& props);

}  // namespace missionwriter
