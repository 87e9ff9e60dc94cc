// Stand-ins for the mission's actor list, the set's lists and the hero table until the mission
// work lands; the event list reaches the mission only through these names.
#include "core/actor.h"
#include "core/character.h"
#include "core/mission.h"
#include "core/set.h"

#include <strings.h>

#include <algorithm>
#include <vector>

CBraskActor* gHeroes[kMaxHeroes] = {};
int32_t gNumHeroes = 0;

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
