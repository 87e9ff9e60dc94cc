#include "core/set.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"

// Passes whose modules are not built yet: mirrors, shadows and spot lights draw nothing.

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

CPortalLight* gProjectingLight = nullptr;

void CBraskSet::renderShadow(CBraskActor*, CPortalLight*) {
}

void CBraskSet::renderWaterReflection() {
}

void CBraskSet::renderSceneToTexture() {
}

void CBraskSet::setProjectorFromCamera(float) {
}
