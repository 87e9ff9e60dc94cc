#include "core/overlay.h"

namespace {
COverlay overlay;
}  // namespace

COverlay* gOverlay = &overlay;

// The display keeps no mission state yet.
void COverlay::resetMissionState() {
}

// The health bars come with the heads-up display's drawing.
void COverlay::addHealthBar(CCharacter*, int32_t) {
}

void COverlay::removeHealthBar(CCharacter*) {
}

// The pick-up list comes with the heads-up display.
void COverlay::weaponPickedUp(CCharacter*, int32_t, CBraskActor*) {
}

// The heads-up display's drawing comes with its own module.
void COverlay::draw() {
}

// Nothing on the display changes over time yet.
void COverlay::update(float) {
}

// The health bars' flash comes with the heads-up display's drawing.
void COverlay::noteDamage(CBraskActor*, float) {
}
