#include "core/mission.h"

#include <cstdio>

CBraskMission gMission;

void CBraskMission::init() {
}

void CBraskMission::shutdown() {
}

void CBraskMission::setCurrentSetName(const char* const name) {
    std::snprintf(currentSetName, sizeof(currentSetName), "%s", name != nullptr ? name : "");
}
