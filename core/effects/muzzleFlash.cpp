// Muzzle flashes that follow the weapon that fired them.
#include "core/effects/muzzleFlash.h"

#include "core/anim/CKeyFramedModelInstance.h"
#include "core/effects/fire.h"
#include "core/effects/particle.h"
#include "core/props/weapon.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// With the alpha formula in render(), a new flash starts at 0.05 * 3 + 0.25 = 0.4 and fades
// towards 0.25.
constexpr float kFlashLife = 0.05f;

}  // namespace

void CFire::createMuzzleFlash(const CVector& position, const CMatrix& rotation, CWeapon* const owner) {
    CVector angles;
    rotation.getAngles(angles);
    // Bad numbers would reach the renderer; an owner would correct them only after a frame.
    if (!isFinite(position) || !isFinite(angles)) {
        return;
    }
    CMuzzleFlash& flash = *takeMuzzleFlash();
    flash.position = position;
    flash.angles = angles;
    // A flash without an owner keeps this random roll; with one, update() replaces all three
    // angles by the weapon's.
    flash.angles.z = randomFloat(0.0f, kPi);
    flash.life = kFlashLife;
    flash.owner = owner;
}

bool CFire::isMuzzleFlashActive() const {
    return std::any_of(std::begin(muzzleFlashes), std::end(muzzleFlashes),
                       [](const CMuzzleFlash& flash) { return flash.life > 0.0f; });
}

void CMuzzleFlash::update() {
    // Life may drop below zero here, so users of the pool test for life > 0 and not for an exact
    // zero.
    life -= particleFrameStep();
    if (owner == nullptr) {
        return;
    }
    // The muzzle offset is in the weapon's own space: it must be turned by the weapon's rotation
    // before the world position is added.
    CVector muzzle;
    owner->getMuzzleOffset(muzzle);
    CVector offset;
    owner->rotation.transform(offset, muzzle);
    position = owner->position + offset;
    angles = owner->angles;
}

void CMuzzleFlash::render() {
    const CVector origin{0.0f, 0.0f, 0.0f};
    CMini3D::enableLighting(0);
    CMini3D::setModelPosition(position);
    CMini3D::pushTransformAngles(angles, origin);
    CMini3D::setRenderFlags(64);
    CMini3D::setDestBlend(1);
    // The flag is kept before disableFog() and written back at the end, so a scene drawn without
    // fog stays without it.
    const int32_t fogWasOn = CMini3D::fogEnabled;
    CMini3D::disableFog();
    CMini3D::setAlpha(std::min(1.0f, life * 3.0f + 0.25f));
    CMini3D::enableAlphaBlend();
    CFire::flashModel().getModelPtr()->renderWithLod();
    CMini3D::popMatrix();
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    CMini3D::setRenderFlags(192);
    CMini3D::enableLighting(1);
    CMini3D::fogEnabled = fogWasOn;
}
