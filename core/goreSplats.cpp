#include "core/gore.h"

// Stand-ins until the splats and blood pools are built: nothing is stored or drawn.

void CGore::initSplatBuffers() {
}

void CGore::freeSplatBuffers() {
}

void CGore::resetSplats() {
}

void CGore::growBloodPools(float) {
}

void CGore::removeSplatsOnHiddenFaces() {
}

void CGore::renderSplats() {
}

bool CGore::isNearBloodPool(const CVector&) {
    return false;
}

void CGore::addBloodyFootprint(const CVector&, const CVector&) {
}

void CGore::addSplat(const CVector&, const CVector&, int32_t) {
}

void CGore::clearSplatsNear(const CVector&) {
}

void CGore::createBloodPool(const CVector&, int32_t) {
}
