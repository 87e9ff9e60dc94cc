#include "core/set.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"

// Passes whose modules are not built yet. Each view mode still draws the ordinary world pass so
// that a frame is never left empty; mirrors, shadows and spot lights draw nothing.

bool isMirrorGlass(const CBraskActor*) {
    return false;
}

bool CBraskSet::renderMirror(CBraskActor*) {
    return false;
}

void CBraskSet::renderShadows() {
}

void CBraskSet::renderSpotLights() {
}

void CBraskSet::renderAuraView() {
    renderWorldPass();
    renderBrightnessPass();
}

void CBraskSet::renderZoomView() {
    renderWorldPass();
    renderBrightnessPass();
}

void CBraskSet::renderBlurView(bool) {
    renderWorldPass();
}

void CBraskSet::renderDoridOredTint() {
}

void CBraskSet::setupAuraLighting(CBraskActor*) {
}

CPortalLight* gProjectingLight = nullptr;

void CBraskSet::renderShadow(CBraskActor*, CPortalLight*) {
}

void CBraskSet::renderWaterReflection() {
}

void CBraskSet::renderSceneToTexture() {
}

void CBraskSet::setProjectorFromCamera(float) {
}
