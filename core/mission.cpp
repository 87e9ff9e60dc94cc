/*
 * Keeps the current set's name and switches actors between live and dormant.
 */
#include "core/mission.h"

#include "core/actor.h"

#include <cstdio>

CBraskMission gMission;

void CBraskMission::init() {
}

void CBraskMission::shutdown() {
}

// A name longer than 63 characters is cut and still terminated; null empties the name.
void CBraskMission::setCurrentSetName(const char* const name) {
    std::snprintf(currentSetName, sizeof(currentSetName), "%s", name != nullptr ? name : "");
}

void CBraskMission::activateActor(CBraskActor* const actor, const bool on) {
    if (actor == nullptr) {
        return;
    }
    // Both tests look at the present status, so repeating a call does not link or unlink the actor
    // twice.
    if (actor->createStatus == CREATE_LIVE && !on) {
        actor->createStatus = CREATE_DORMANT;
        actor->unlinkFromWorld();
        actor->stopSounds();
    } else if (actor->createStatus == CREATE_DORMANT && on) {
        actor->createStatus = CREATE_LIVE;
        actor->linkIntoWorld();
    }
}
