// Stand-ins for the mission's actor list and the set's lists until the mission and set work land;
// the event list reaches them only through these names.
#include "core/actor.h"
#include "core/mission.h"
#include "core/set.h"

#include <strings.h>

#include <algorithm>
#include <vector>

namespace {

CBraskSet theSet;

std::vector<CBraskActor*>& missionActors() {
    static std::vector<CBraskActor*> actors;
    return actors;
}

}  // namespace

CBraskSet* gSet = &theSet;

void CBraskMission::addActor(CBraskActor* const actor) {
    if (actor != nullptr) {
        missionActors().push_back(actor);
    }
}

CBraskActor* CBraskMission::findActor(const char* const name) {
    for (CBraskActor* const actor : missionActors()) {
        if (strcasecmp(actor->name, name) == 0) {
            return actor;
        }
    }
    return nullptr;
}

void CBraskMission::removeActor(CBraskActor* const actor) {
    std::vector<CBraskActor*>& actors = missionActors();
    actors.erase(std::remove(actors.begin(), actors.end(), actor), actors.end());
}
