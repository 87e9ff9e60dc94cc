/*
 * Registers the lever type and carries a lever's value to its linked levers, running event
 * commands when the value reaches an end.
 */
#include "core/lever.h"

#include "core/event.h"
#include "core/set.h"

SActorType CLever::actorType;
int32_t CLever::loadedVersion = 9;

namespace {

const SActorTypeRegistrar registerLever(CLever::actorType, "CLever", newActorOfClass<CLever>, &CLever::loadedVersion, 9,
                                        &CBraskActor::actorType, sizeof(CLever));

}  // namespace

void CLever::setParam(const float value, const bool quiet) {
    if (param == value) {
        return;
    }
    // Only arriving at an end counts: 0.5 to 0 fell, 0.5 to 0.8 is neither, and 0 to 1 only rose.
    // Both can never hold at once.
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
    // Links are stored on one side only, so the levers that point at this one have to be searched
    // for in the current set.
    for (int32_t i = 0; i < gSet->actorCount; ++i) {
        CBraskActor* const actor = gSet->actors[i];
        if (actor != this && isActorOfType(actor, CLever::actorType.hash) &&
            static_cast<CLever*>(actor)->linkedLever == this) {
            static_cast<CLever*>(actor)->setParam(value, quiet);
        }
    }
}
