/*
 * Keeps an actor's bounds and its place in a world actor list: construction derives the bounds,
 * destruction leaves the list, and visibility is asked of gPortalSet by room.
 */
#include "core/actor.h"

#include "core/portal.h"

CBraskActor::CBraskActor() {
    updateBounds();
}

CBraskActor::~CBraskActor() {
    unlinkFromWorld();
}

int32_t CBraskActor::isVisible() {
    if (renderMain == 0 && renderSecond == 0) {
        return 0;
    }
    return gPortalSet.isRoomVisible(room) ? 1 : 0;
}

bool CBraskActor::hitTest(CCollisionInfo&) {
    return false;
}

void CBraskActor::takeDamage(SDamageInfo&) {
}

void CBraskActor::alertNear(const CVector&, float) {
}

// Must run again after box, position or rotation changes, or worldCenter goes stale.
void CBraskActor::updateBounds() {
    boundRadius = box.getRadius();
    const CVector local = (box.min + box.max) * 0.5f;
    CVector turned;
    rotation.transform(turned, local);
    worldCenter = turned + position;
}

void CBraskActor::unlinkFromWorld() {
    // Null when not linked, so a second unlink changes nothing.
    if (worldBackLink != nullptr) {
        *worldBackLink = worldNext;
    }
    if (worldNext != nullptr) {
        worldNext->worldBackLink = worldBackLink;
    }
    room = -1;
    worldBackLink = nullptr;
    worldNext = nullptr;
    roomCount = 0;
    worldNode = -1;
}
