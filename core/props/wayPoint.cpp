// Way points: invisible markers naming a spot.
#include "core/props/wayPoint.h"

#include "core/actors/actorProperty.h"
#include "core/actors/mission.h"

#include <memory>

SActorType CWayPoint::actorType;
int32_t CWayPoint::loadedVersion = CWayPoint::kVersion;

namespace {

const SActorTypeRegistrar registerWayPoint(CWayPoint::actorType, "CWayPoint", newActorOfClass<CWayPoint>,
                                           &CWayPoint::loadedVersion, CWayPoint::kVersion, &CBraskActor::actorType,
                                           sizeof(CWayPoint));

}  // namespace

CWayPoint::CWayPoint() {
    noCollision = 1;
    processOff = 1;
}

void CWayPoint::setup() {
    CBraskActor::setup();
    renderMain = 0;
    // Set again after the base setup, overriding whatever it or a load left in these flags.
    noCollision = 1;
    processOff = 1;
    renderSecond = gMission.editMode != 0 ? 1 : 0;
    // A unit cube standing on the position: centred on it in x and z, rising from 0 to 1 in y.
    setBoundingBox(CVector{-0.5f, 0.0f, -0.5f}, CVector{0.5f, 1.0f, 0.5f});
}

int32_t CWayPoint::renderSecondPass() {
    return 0;
}

void CWayPoint::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CWayPoint class version", "CWayPoint");
    }
    // Saving takes the base path whatever loadedVersion holds; only a load of version 2 or lower
    // goes on to the trigger block.
    if (version > 2 || !propertyLoading()) {
        CBraskActor::exchangeProperties();
        return;
    }
    loadTriggerBlock(version);
}

void CWayPoint::loadTriggerBlock(const int32_t version) {
    {
        // Owned for the read only: a failed read must not leave it behind.
        const std::unique_ptr<CBraskActor, void (*)(CBraskActor*)> trigger(createActorByClassName("CTrigger"),
                                                                          destroyActor);
        // The trigger consumes its whole property list, leaving the reader past the block; just
        // the placement outlives it.
        trigger->exchangeProperties();
        position = trigger->position;
        setIndex = trigger->setIndex;
        angles = trigger->angles;
    }
    // Has to follow the direct assignment of angles above.
    applyOrientation();
    if (version == 2) {
        int32_t count = 0;
        propertyInt(&count, "adjCount");
        if (count < 0) {
            reportPropertyError("Integer value", "adjCount");
        }
        // Reads and drops each reference to get past them: an adjCount of 3 consumes three, 0 or
        // less none.
        for (int32_t i = 0; i < count; ++i) {
            CBraskActor* dropped = nullptr;
            propertyActorRef(&dropped, "adj");
        }
    }
}
