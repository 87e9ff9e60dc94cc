#include "core/door.h"

#include "core/event.h"
#include "core/set.h"

SActorType CDoor::actorType;
int32_t CDoor::loadedVersion = 21;
SActorType CLever::actorType;
int32_t CLever::loadedVersion = 9;
SActorType CBoxActor::actorType;
int32_t CBoxActor::loadedVersion = 36;
SActorType CTrigger::actorType;
int32_t CTrigger::loadedVersion = 15;
SActorType CSpotLight::actorType;
int32_t CSpotLight::loadedVersion = 1;

namespace {

// Their own module adds what they load and do; these are the calls level logic makes.
const SActorTypeRegistrar registerDoor(CDoor::actorType, "CDoor", newActorOfClass<CDoor>, &CDoor::loadedVersion, 21,
                                       &CBraskActor::actorType, sizeof(CDoor));
const SActorTypeRegistrar registerLever(CLever::actorType, "CLever", newActorOfClass<CLever>, &CLever::loadedVersion, 9,
                                        &CBraskActor::actorType, sizeof(CLever));
const SActorTypeRegistrar registerBoxActor(CBoxActor::actorType, "CBoxActor", newActorOfClass<CBoxActor>, &CBoxActor::loadedVersion, 36,
                                           &CBraskActor::actorType, sizeof(CBoxActor));
const SActorTypeRegistrar registerTrigger(CTrigger::actorType, "CTrigger", newActorOfClass<CTrigger>,
                                          &CTrigger::loadedVersion, 15, &CBraskActor::actorType, sizeof(CTrigger));
const SActorTypeRegistrar registerSpotLight(CSpotLight::actorType, "CSpotLight", newActorOfClass<CSpotLight>,
                                            &CSpotLight::loadedVersion, 1, &CBraskActor::actorType,
                                            sizeof(CSpotLight));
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

void CLever::setParam(const float value, const bool quiet) {
    if (param == value) {
        return;
    }
    const bool fell = param > 0.0f && value <= 0.0f;
    const bool rose = param < 1.0f && value >= 1.0f;
    // Stored first: the linked levers pass the value back and stop here.
    param = value;
    if (fell || rose) {
        gEventList->runCommands(fell ? offEvent : onEvent);
        if (!quiet && sound[0] != '\0') {
            playSound(sound);
        }
    }
    if (linkedLever != nullptr) {
        linkedLever->setParam(value, quiet);
    }
    for (int32_t i = 0; i < gSet->actorCount; ++i) {
        CBraskActor* const actor = gSet->actors[i];
        if (actor != this && isActorOfType(actor, CLever::actorType.hash) &&
            static_cast<CLever*>(actor)->linkedLever == this) {
            static_cast<CLever*>(actor)->setParam(value, quiet);
        }
    }
}
