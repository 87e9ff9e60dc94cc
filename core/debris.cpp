/*
 * Passes debris updates to the particle base; drawing, debris creation and splashes do nothing,
 * hits report true, and ground types give kNoDebris.
 */
#include "core/debris.h"
#include "core/fire.h"

// Stand-ins until this family's own module.
void CDebris::update() {
    CBraskParticle::update();
}

void CDebris::render() {
}

bool CDebris::onHit(const CVector&) {
    return true;
}

void CFire::createDebris(const CVector*, const CVector*, int32_t, float, int32_t, float, uint32_t, float, int32_t) {
}

void CFire::createSplash(const CVector&, float) {
}

int32_t debrisTypeForGroundType(int32_t) {
    return kNoDebris;
}
