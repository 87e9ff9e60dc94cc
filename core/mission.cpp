#include "core/mission.h"

CBraskMission gMission;

void CBraskMission::init() {
}

void CBraskMission::shutdown() {
}
