#include "core/lightning.h"
#include "core/fire.h"

// Stand-ins until this family's own module.
void CLightning::update() {
}

void CLightning::render() {
}

void CFire::addLightningBolt(const CVector&, const CVector&, int32_t, float, float) {
}
