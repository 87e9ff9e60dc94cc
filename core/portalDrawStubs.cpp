#include "core/portal.h"
#include "core/portalDrawLinks.h"
#include "engine/CMini3D.h"

// Stand-ins for the lights and the environment until their module is in: the fog goes to the
// 3D layer as it is, no light reaches any sphere, and there are no stars or fog particles.
SVertexD3DL* starVertices = nullptr;
uint16_t* starIndices = nullptr;
CVector* fogParticles = nullptr;

void CPortalSet::applyFog() {
    if (fogEnabled != 0) {
        CMini3D::setFog(fogColour[0], fogColour[1], fogColour[2], fogNear, fogFar);
        CMini3D::enableFog();
    } else {
        CMini3D::setFog(fogColour[0], fogColour[1], fogColour[2], 9999.8f, 9999.9f);
        CMini3D::disableFog();
    }
}

bool CPortalLight::isSphereLit(const CVector&, float) const {
    return false;
}
