#include "core/gore.h"

void initGorePools() {
}

void freeGorePools() {
}

// Stand-ins until the body-part pool lands: no body part is ever handed out.
CBodyPart* spawnBodyPart(const CVector& position, const CVector& orientation, const CVector* const velocity,
                         CBraskActor* const owner, const int32_t flags) {
    (void)position;
    (void)orientation;
    (void)velocity;
    (void)owner;
    (void)flags;
    return nullptr;
}

void CBodyPart::dismemberFrom(CBodyPart* const bodyPart, CDeformableModelInstance* const instance, const int32_t part) {
    (void)bodyPart;
    (void)instance;
    (void)part;
}

void CBodyPart::launch(CBodyPart* const bodyPart) {
    (void)bodyPart;
}

namespace {
CGore gore;
}  // namespace

CGore* gGore = &gore;

// The pools hold nothing yet.
void CGore::reset() {
}

void CGore::removeSplatsOnHiddenFaces() {
}

void CGore::loadState(CInStream&) {
}

void CGore::saveState(COutStream&) {
}

// Nothing to draw until the splats and particles exist.
void CGore::renderSplats() {
}

void CGore::renderParticles() {
}

void CGore::update() {
}

// No pools, footprints or droplets until the gore pools exist.
bool CGore::isNearBloodPool(const CVector&) {
    return false;
}

void CGore::addBloodyFootprint(const CVector&, const CVector&) {
}

void CGore::spawnBloodParticle(const CVector&, const CVector*, int32_t) {
}

void CGore::addSplat(const CVector&, const CVector&, int32_t) {
}

void CGore::clearSplatsNear(const CVector&) {
}
