#pragma once
// The blocks of the trigger, the way point, the health item and the lever, after the base actor's
// lines, as the game writes them.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace missionwriter {

// The trigger's lines for versions 1 to 15; the rows a version does not carry are left out.
struct STriggerProps {
    int32_t triggerState = 0;
    float triggerSize[3] = {5.0f, 9.0f, 5.0f};
    int32_t triggerType = 0;
    std::string onName;
    std::string offName;
    int32_t whoTriggers = 0;
    std::string actorTriggerName = "nobody";
    std::string actorTriggerTypes = "CBraskActor";
    float lightMin = 0.25f;
    float lightMax = 1.0f;
    int32_t laserType = 1;
    float hitPoints = 100.0f;
    int32_t pressurePlate = 0;
    float testRadius = 99999.9f;
    int32_t autoAimAtMe = 1;
    int32_t shape = 0;
    std::string damageActorWildcard;
    std::string hiliteActor = "(none)";
    int32_t kickMe = 0;
    float ignoreDamageThreshold = 0.0f;
};
void triggerProps(CBlock& block, int32_t version, const STriggerProps& props);

// A way point of version 2 and below is a trigger's block; version 2 adds the adjacent way points.
void wayPointAdjacent(CBlock& block, const std::vector<std::string>& names);

struct SHealthItemProps {
    std::string modelName = "question.smf";
    std::string descriptiveName = "Health";  // version 2 only
    int32_t useCount = 1;
    float hpRestored = 50.0f;
};
void healthItemProps(CBlock& block, int32_t version, const SHealthItemProps& props);

// The lever's lines for versions 1 to 9.
struct SLeverProps {
    std::string modelName = "question.smf";
    int32_t leverType = 0;
    float param = 0.0f;
    std::string onEvent;
    std::string offEvent;
    std::string sound = "lever-metal.wav";
    int32_t momentaryFlag = 1;
    std::string linkedLever = "(none)";
    int32_t endVertexIndex = 23;
    int32_t moving = 0;
    float moveToPct = 0.0f;
    std::vector<std::pair<std::string, std::string>> rules;
    int32_t allowedSides = 2;
    int32_t enableCollision = 1;
    int32_t renderInShadowFlag = 0;
};
void leverProps(CBlock& block, int32_t version, const SLeverProps& props);

}  // namespace missionwriter
