// Conveyors: platforms switched on and off by event conditions.
#include "core/props/conveyor.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/props/propProperties.h"

// Provides a platform that stands still and only keeps a running flag. setup gives the platform
// part the placed pose as both its start and its end, process updates the flag from two named
// event conditions, and the properties carry the flag, so a loaded conveyor can start out running.
SActorType CConveyor::actorType;
int32_t CConveyor::loadedVersion = CConveyor::kVersion;

namespace {

const SActorTypeRegistrar registerConveyor(CConveyor::actorType, "CConveyor", newActorOfClass<CConveyor>,
                                           &CConveyor::loadedVersion, CConveyor::kVersion, &CPlatform::actorType,
                                           sizeof(CConveyor));

constexpr float kConveyorMargin = 0.1f;

}  // namespace

void CConveyor::setup() {
    // Both poses are the placed one, so the platform part never moves it.
    startPos = position;
    endPos = position;
    origOrient = quatFromAngles(angles);
    endOrient = origOrient;
    CPlatform::setup();
    renderSecond = 1;
    // The origin is at the bottom centre: the default size 1, 0.1, 1 spans -0.5 to 0.5 across and
    // -0.1 to 0.2 in height, margin included.
    setBoundingBox(CVector{-size.x * 0.5f, -kConveyorMargin, -size.z * 0.5f},
                   CVector{size.x * 0.5f, size.y + kConveyorMargin, size.z * 0.5f});
}

// CPlatform::process is not called, so no platform motion runs from here. With neither condition
// true the state stays as it was.
void CConveyor::process(float) {
    if (gEventList->testCondition(conveyorStartEvent)) {
        running = 1;
    }
    if (gEventList->testCondition(conveyorStopEvent)) {
        running = 0;
    }
}

void CConveyor::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CConveyor class version", "CConveyor");
    }
    CPlatform::exchangeProperties();
    propertyVector(&size, "size");
    propertyVector(&direction, "direction");
    propertyString(conveyorStartEvent, sizeof(conveyorStartEvent), "startEvent");
    propertyString(conveyorStopEvent, sizeof(conveyorStopEvent), "stopEvent");
    propertyInt(&running, "state");
    if (version >= 2) {
        // Version 1 data has no such field, so nothing is read for it.
        propertyString(actorClass, sizeof(actorClass), "actorClass");
    }
    if (propertyLoading()) {
        requireSizeVector(size, "size");
        requireFiniteVector(direction, "direction");
    }
}
