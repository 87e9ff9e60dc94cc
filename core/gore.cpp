/*
 * Passes requests for body parts to a spawner function that other code installs through
 * setBodyPartSpawner, and gives the rest of the program its one CGore object through gGore. The
 * pool functions and the methods of CBodyPart and CGore defined here have empty bodies, so calling
 * them changes nothing.
 */
#include "core/gore.h"

void initGorePools() {
}

void freeGorePools() {
}

namespace {
FBodyPartSpawner bodyPartSpawner = nullptr;
}  // namespace

void setBodyPartSpawner(const FBodyPartSpawner spawner) {
    // A later call replaces the spawner, and passing null removes it.
    bodyPartSpawner = spawner;
}

// Stand-ins until the body-part pool lands: no body part is ever handed out.
CBodyPart* spawnBodyPart(const CVector& position, const CVector& orientation, const CVector* const velocity,
                         CBraskActor* const owner, const int32_t flags) {
    if (bodyPartSpawner != nullptr) {
        return bodyPartSpawner(position, orientation, velocity, owner, flags);
    }
    (void)position;
    (void)orientation;
    (void)velocity;
    (void)owner;
    (void)flags;
    // Without a spawner the result is null, so callers must check it before use.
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

void CBodyPart::attachSound(CBodyPart* const bodyPart, const int32_t handle) {
    (void)bodyPart;
    (void)handle;
}

namespace {
CGore gore;
}  // namespace

// Points at a static object, so it must not be deleted.
CGore* gGore = &gore;

// The pools hold nothing yet.
void CGore::reset() {
}

void CGore::loadState(CInStream&) {
}

void CGore::saveState(COutStream&) {
}

// Stand-ins until the particle pools are built.
void CGore::renderParticles() {
}

void CGore::update() {
}

void CGore::spawnBloodParticle(const CVector&, const CVector*, int32_t) {
}

void CGore::sprayBlood(const CVector&, const CVector&, int32_t, int32_t) {
}

void CGore::spawnBloodMist(const CVector&, int32_t) {
}

void CGore::cacheTextures() {
}
