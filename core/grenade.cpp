#include "core/grenade.h"
#include "core/fire.h"

// Stand-ins until this family's own module.
void CGrenade::update() {
    CBraskParticle::update();
}

void CGrenade::render() {
}

bool CGrenade::onHit(const CVector&) {
    return false;
}

void CFire::createGrenade(const CVector&, const CVector&, const void*, float, int32_t) {
}
