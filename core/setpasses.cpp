#include "core/set.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"

// Passes whose modules are not built yet: mirrors draw nothing.

bool isMirrorGlass(const CBraskActor*) {
    return false;
}

bool CBraskSet::renderMirror(CBraskActor*) {
    return false;
}

CPortalLight* gProjectingLight = nullptr;

void CBraskSet::renderWaterReflection() {
}

void CBraskSet::renderSceneToTexture() {
}

void CBraskSet::setProjectorFromCamera(float) {
}
