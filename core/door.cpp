#include "core/door.h"

#include "core/event.h"
#include "core/set.h"

SActorType CDoor::actorType;
int32_t CDoor::loadedVersion = 21;

namespace {

// Their own module adds what they load and do; these are the calls level logic makes.
const SActorTypeRegistrar registerDoor(CDoor::actorType, "CDoor", newActorOfClass<CDoor>, &CDoor::loadedVersion, 21,
                                       &CBraskActor::actorType, sizeof(CDoor));
}  // namespace

// Moving the door to the state's place comes with the door itself.
// The door's events come with the doors; until then opening raises nothing.
void CDoor::raiseOpenEvent() {
}

// The door's own shape and handle come with the doors; until then a character stands at its origin.
void CDoor::getOpenStandPos(CVector& out, const CVector&, const CVector&) {
    out = position;
}

void CDoor::setDoorState(const int32_t state) {
    doorState = state;
}

