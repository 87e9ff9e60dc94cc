#pragma once
// The breakable prop's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// The rigid box's state block: version 1, position, angles (pitch, roll, yaw), size, weight,
// velocity in the box's frame, angular velocity and the awake word (-1 not set up yet).
struct SSimBoxState {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float angles[3] = {0.0f, 0.0f, 0.0f};
    float size[3] = {0.0f, 0.0f, 0.0f};
    float weight = 0.0f;
    float bodyVelocity[3] = {0.0f, 0.0f, 0.0f};
    float angularVelocity[3] = {0.0f, 0.0f, 0.0f};
    int32_t awake = -1;
};
void simBoxState(CBlock& block, const SSimBoxState& box, const char* description);

// The breakable's lines for versions 1 to 12; the rows a version does not carry are left out.
struct SBreakableProps {
    std::string modelName = "question.smf";
    float weightInPounds = 0.0f;
    std::string loopWavName;
    int32_t groundType = 0;
    SSimBoxState simBox;
    int32_t plotInShadowFlag = 1;
    int32_t collisionFlag = 1;
    std::string hitSound;
    std::string breakWavName;
    std::string breakEvent;
    int32_t canBreak = 0;
    std::string brokeEvent;
    float hitPoints = 10.0f;
    int32_t anchored = 1;
    float ignoreDamageThreshold = 0.0f;
    float explosiveForce = 0.0f;
    int32_t debrisColor[4] = {255, 255, 255, 255};  // alpha, red, green, blue as the file orders them
    int32_t aimAtMe = 0;                            // from version 2
    int32_t anchoredAgain = -1;                     // versions 3 to 5; -1 repeats "anchored"
    int32_t blockLineOfSight = 0;                   // from version 4
    float myVelocity[3] = {0.0f, 0.0f, 0.0f};       // from version 5
    float myAngVel[3] = {0.0f, 0.0f, 0.0f};
    int32_t breakByPiece = 0;          // from version 7
    int32_t transparentFlag = 0;       // from version 8
    int32_t requiresKick = 0;          // from version 9
    int32_t containsOil = 0;           // from version 10
    int32_t shatterFromCollision = 1;  // from version 11
    int32_t breakAnimation = 0;        // from version 12
};
void breakableProps(CBlock& block, int32_t version, const SBreakableProps& props);

}  // namespace missionwriter
