#include "core/explosion.h"
#include "core/fire.h"

// Stand-ins until this family's own module.
void CExplosion::setup(const CVector&, float, float, int32_t, const CVector&) {
}

void CExplosion::update() {
}

void CFire::createExplosion(const CVector&, float, float, float, int32_t, const CVector&) {
}
