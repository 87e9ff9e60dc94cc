#pragma once
// The door's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace missionwriter {

// The door's lines for versions 1 to 21; the rows a version does not carry are left out. Versions
// 5 and 6 write the first rule's action as their single script event.
struct SDoorProps {
    std::string modelName = "nocdoor1.smf";
    int32_t doorType = 0;
    int32_t doorSide = 1;
    int32_t doorState = 0;
    int32_t doorSwing = 0;
    std::string openEvent = "defaultDoorOpen";
    std::string closeEvent = "defaultDoorClose";
    std::string openSound;
    std::string closeSound;
    int32_t keyMask = 0;
    float origPos[3] = {0.0f, 0.0f, 0.0f};
    float origOrient[3] = {0.0f, 0.0f, 0.0f};
    float param = 0.0f;
    float maxParam = 1.0f;
    float openSpeed = 0.25f;
    float closeSpeed = 0.5f;
    int32_t groundType = 0;
    std::string eventToTriggerWhenOpen;
    std::string eventToTriggerWhenClosed;
    int32_t oneShot = 0;
    std::vector<std::pair<std::string, std::string>> openRules;
    int32_t blockVirtualDirectorFlag = 0;  // versions 6 to 15
    int32_t plotAsBoxInShadow = 0;
    int32_t allowedSides = 3;
    int32_t allowBulletHoles = 1;
    std::string lockedSound;      // versions 11 to 17
    std::string shakeMeEvent;     // versions 12 to 17
    float shakeMeStrength = 0.0f;  // versions 12 to 17
    int32_t handleVertexIndex = 0;  // versions 13 to 17
    int32_t plotInShadowFlag = 1;
    float autoClose = 3.0f;
    float autoCloseTimer = -1.0f;
    int32_t autoOpen = 1;
    int32_t unlockAfterOpening = 1;
    int32_t sphincterPartCount = 8;
    float sphincterRadius = 6.5f;
    float sphincterOpenBank = 45.0f;
};
void doorProps(CBlock& block, int32_t version, const SDoorProps& props);

}  // namespace missionwriter
