// Barriers: invisible boxes that stop movement.
#include "core/props/barrier.h"

#include "core/actors/actorProperty.h"
#include "core/actors/mission.h"
#include "core/props/propProperties.h"
#include "core/world/collision.h"
#include "core/world/set.h"

SActorType CBarrier::actorType;
int32_t CBarrier::loadedVersion = CBarrier::kVersion;

namespace {

const SActorTypeRegistrar registerBarrier(CBarrier::actorType, "CBarrier", newActorOfClass<CBarrier>,
                                          &CBarrier::loadedVersion, CBarrier::kVersion, &CBraskActor::actorType,
                                          sizeof(CBarrier));

// The box reaches this far below the feet and above the top.
constexpr float kBarrierMargin = 0.1f;

}  // namespace

void CBarrier::setup() {
    CBraskActor::setup();
    // Left out of the main pass; the mission's marker setting decides about the second one.
    renderMain = 0;
    renderSecond = gMission.markerDisplay;
    // The origin sits in the middle of the base: size 5, 5, 5 gives x and z from -2.5 to 2.5 and y
    // from -0.1 to 5.1.
    setBoundingBox(CVector{-size.x * 0.5f, -kBarrierMargin, -size.z * 0.5f},
                   CVector{size.x * 0.5f, size.y + kBarrierMargin, size.z * 0.5f});
}

int32_t CBarrier::renderSecondPass() {
    return 0;
}

bool CBarrier::hitTest(CCollisionInfo& query) {
    // Projectiles, attacks and the other special queries pass through.
    if (query.purpose != kPurposeMovement) {
        return false;
    }
    // A mover outside the class filter passes through. With no actor being processed there is
    // nothing to compare, so the box is tested as for a listed class.
    if (effectClassNameList[0] != '\0' && gProcessingActor != nullptr &&
        !actorIsA(gProcessingActor, effectClassNameList)) {
        return false;
    }
    return hitTestBox(query);
}

void CBarrier::enterSet() {
    if (addToPathGrid != 0) {
        gSet->actorMoved(this);
    }
}

void CBarrier::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CBarrier class version", "CBarrier");
    }
    CBraskActor::exchangeProperties();
    propertyVector(&size, "size");
    // Version 1 has neither key, so a new barrier keeps an empty filter and stays in the path
    // grid.
    if (version >= 2) {
        propertyString(effectClassNameList, sizeof(effectClassNameList), "effectClassNameList");
        propertyInt(&addToPathGrid, "addToPathGrid");
    }
    // A negative size would turn the box inside out: -4 in x would put its minimum at 2 and its
    // maximum at -2.
    if (propertyLoading()) {
        requireSizeVector(size, "size");
    }
}
