// Ejected cartridge shells bouncing on the floor.
#include "core/effects/shell.h"

#include "core/effects/fire.h"
#include "core/game/sound.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kShellLife = 3.0f;
// Shells are made only this close to the camera.
constexpr float kShellRange = 20.0f;
constexpr const char* kClinkSound = "44-sh?c @ .05";

}  // namespace

// In this mode spawn() looks up the floor height once, and no query is needed in flight.
CShell::CShell() {
    collisionMode = kParticleGroundHeight;
}

void CFire::createShell(const CVector& position, const CVector& angles, const CVector& velocity, C3DModel* const model) {
    // A position that is not finite is never near the camera.
    if (!((position - cameraPosition).length() < kShellRange) || !isFinite(angles) || !isFinite(velocity)) {
        return;
    }
    CShell& shell = *takeShell();
    // The mode has to be set before spawn(), which chooses its world query by it.
    shell.collisionMode = kParticleGroundHeight;
    shell.spawn(position, &velocity, kShellLife);
    shell.angles = angles;
    shell.model = model;
    shell.spin.x = randomFloat(-kTwoPi, kTwoPi);
    shell.spin.y = randomFloat(-kPi, kPi);
    shell.spin.z = 0.0f;
    // The slot may have held an earlier shell; a leftover count would mute the clink and damp the
    // spin.
    shell.bounceCount = 0;
}

void CShell::update() {
    if (life <= 0.0f) {
        return;
    }
    // The base step may call onHit(), which changes the spin, so the turn below already uses the
    // new one.
    CBraskParticle::update();
    angles = angles + spin * particleFrameStep();
}

bool CShell::onHit(const CVector&) {
    // From the fourth touch on the shell stops turning.
    const float f = std::max(0.0f, static_cast<float>(4 - bounceCount) * 0.25f);
    // The factor is 1, 0.75, 0.5 and 0.25 for a bounceCount of 0 to 3, and 0 from 4 on.
    spin.x = randomFloat(-kTwoPi, kTwoPi) * f;
    spin.y = randomFloat(-kPi, kPi) * f;
    if (bounceCount == 0) {
        // Only the first touch clinks, in the first slot that is not playing; with all slots busy
        // the shell lands silently.
        for (int32_t& slot : CFire::shellSounds) {
            if (!gSound.isPlaying(slot)) {
                slot = gSound.playAt(gFire, kClinkSound, position);
                break;
            }
        }
    }
    ++bounceCount;
    // False makes the base bounce the shell: a fall at -10 turns into a rise at 3.7.
    return false;
}

void CShell::render() {
    if (life <= 0.0f) {
        return;
    }
    const CVector origin{0.0f, 0.0f, 0.0f};
    CMini3D::setModelPosition(position);
    // Only the shell's origin is tested, so one clipped point drops the whole model.
    if (CMini3D::getClipCodes(origin) != 0) {
        return;
    }
    CMini3D::setModelPosition(position);
    CMini3D::pushTransformAngles(angles, origin);
    if (model != nullptr) {
        model->renderWithLod();
    }
    CMini3D::popMatrix();
}
