/*
 * Gives each shell the ground-height particle collision mode at construction and answers true to
 * any reported hit.
 */
#include "core/shell.h"
#include "core/fire.h"

// Stand-ins until this family's own module.
CShell::CShell() {
    collisionMode = kParticleGroundHeight;
}

void CShell::update() {
}

void CShell::render() {
}

bool CShell::onHit(const CVector&) {
    return true;
}

void CFire::createShell(const CVector&, const CVector&, const CVector&, C3DModel*) {
}
