#include "core/muzzleFlash.h"
#include "core/fire.h"

// Stand-ins until this family's own module.
void CMuzzleFlash::update() {
}

void CMuzzleFlash::render() {
}

void CFire::createMuzzleFlash(const CVector&, const CMatrix&, CWeapon*) {
}

bool CFire::isMuzzleFlashActive() const {
    return false;
}
