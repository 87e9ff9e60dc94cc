#include "core/overlay.h"

// Stand-ins until the heroine's panel, the compass and the weapon panel are built.

void COverlay::drawHeroPanel() {
}

void COverlay::drawCompass() {
}

void COverlay::drawWeaponPanel() {
}

void COverlay::drawGunModel(float, float, float, float, C3DModel*, float, int32_t) {
}

void COverlay::drawHighlightBox(int32_t*, int32_t*, int32_t*, int32_t*, float) {
}

void COverlay::drawWeaponKindIndicator() {
}

void COverlay::screenToView(CVector*, const CVector*, float, float) {
}
