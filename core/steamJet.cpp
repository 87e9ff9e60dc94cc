#include "core/steamJet.h"
#include "core/fire.h"

// Stand-ins until this family's own module.
void CSteamJet::update() {
    CBraskParticle::update();
}

void CSteamJet::render() {
}

void CFire::createSteamJet(const CVector&, const void*, int32_t, float, float) {
}
