// Thrown grenades and dynamite: their flight, bounces, fuse and drawing.
#include "core/effects/grenade.h"

#include "core/anim/CKeyFramedModelInstance.h"
#include "core/effects/fire.h"
#include "core/game/sound.h"
#include "engine/CMini3D.h"
#include "sound/sndmain.h"
#include "support/CMatrix.h"
#include "support/random.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float kGrenadeLife = 5.0f;
constexpr float kBlastRadius = 15.0f;
constexpr float kBlastStrength = 500.0f;
// Seconds between smoke puffs or spark bursts.
constexpr float kEffectInterval = 0.015f;
// 20 degrees in radians.
constexpr float kBounceTurn = 0.34906584f;
constexpr float kSparkCone = 6.2831855f;
constexpr float kVisibleRadius = 2.0f;
constexpr const char* kFuseSound = "dynomite-fuse.wav";
constexpr const char* kBounceSound = "grend-bounce-ct-?.wav @%f";
constexpr int32_t kKindGrenade = 0;
constexpr int32_t kKindDynamite = 1;

}  // namespace

// Entries are reused, so everything left from an earlier flight is set again here. The fuse counts
// down apart from the particle's life, and an effect timer of 0 makes the first smoke or sparks
// appear on the first update that advances time.
void CFire::createGrenade(const CVector& position, const CVector& velocity, const void*, const float fuse,
                          const int32_t kind) {
    CGrenade& grenade = *takeGrenade();
    grenade.effectTimer = 0.0f;
    grenade.fuse = fuse;
    grenade.bounceSound = 0;
    // The entry may have flown another way before: a grenade always sweeps its path.
    grenade.collisionMode = kParticleSwept;
    grenade.spawn(position, &velocity, kGrenadeLife);
    grenade.spin.set(3.0f, 0.0f, 0.0f);
    grenade.angles.set(0.0f, 0.0f, 0.0f);
    grenade.fuseSound = 0;
    grenade.kind = kind;
}

void CGrenade::update() {
    const float dt = particleFrameStep();
    const CVector still{0.0f, 0.0f, 0.0f};
    // Runs before the fuse check, so a fizz started in the frame of the explosion is also stopped
    // there.
    if (kind == kKindDynamite && isSfxPlaying(static_cast<uint32_t>(fuseSound)) == 0) {
        // The fizz starts again whenever it ends while the stick lives.
        fuseSound = static_cast<int32_t>(startSfx(kFuseSound));
    }
    fuse -= dt;
    if (fuse < 0.0f) {
        gFire->createExplosion(position, kBlastRadius, kBlastStrength, 0.0f, 0, still);
        // Ends the grenade together with its explosion; render draws nothing once life is 0.
        life = 0.0f;
        killSfx(static_cast<uint32_t>(fuseSound));
    }
    effectTimer -= dt;
    if (effectTimer < 0.0f) {
        // The timer is set afresh rather than topped up, so a long frame makes one puff or burst
        // instead of several.
        effectTimer = kEffectInterval;
        if (kind == kKindGrenade) {
            gFire->createDebris(&position, &still, 23, 1.0f, 0, 3.0f, 0xFFFFFFFFu, 1.0f, 0);
        } else if (kind == kKindDynamite) {
            CMatrix rotation;
            rotation.setAngles(angles);
            CVector offset;
            // The offset is turned with the stick, so the sparks stay at the same end of the model
            // as it tumbles.
            rotation.transform(offset, CVector{0.0f, -0.05f, 0.625f});
            const CVector tip = position + offset;
            // Each spark's speed doubles the last one's.
            CVector direction{1.0f, 1.0f, 1.0f};
            for (int32_t i = 0; i < 3; ++i) {
                CVector turned;
                randomDirectionInCone(turned, direction, kSparkCone);
                direction = turned * 2.0f;
                gFire->createDebris(&tip, &direction, 13, 0.03f, 1, 0.25f, 0xFFFFE6BEu, 1.0f, 0);
            }
        }
    }
    angles = angles + spin * dt;
    CBraskParticle::update();
}

// Scatters the current velocity within a cone and does not use the surface normal. Dust and sound
// depend on the speed after that turn, so slow contacts make neither.
bool CGrenade::onHit(const CVector&) {
    CVector turned;
    randomDirectionInCone(turned, velocity, kBounceTurn);
    velocity = turned;
    const float speed = velocity.length();
    if (speed > 20.0f) {
        const CVector still{0.0f, 0.0f, 0.0f};
        gFire->createDebris(&position, &still, 0, speed * 0.05f, 0, 1.0f, 0xFFFFFFFFu, 1.0f, 0);
    }
    if (speed > 5.5f) {
        // Speeds of 6 and more reach the cap of 2; a speed of 5.7 gives 1.9.
        const float volume = std::min(speed / 3.0f, 2.0f);
        // Stops this grenade's previous bounce so that quick bounces do not overlap; 0 means none
        // has been played yet.
        if (bounceSound != 0) {
            gSound.killSfx(bounceSound);
        }
        char sound[64];
        std::snprintf(sound, sizeof sound, kBounceSound, static_cast<double>(volume));
        bounceSound = gSound.playAt(this, sound, position);
    }
    return false;
}

void CGrenade::render() {
    if (life <= 0.0f) {
        return;
    }
    const CVector origin{0.0f, 0.0f, 0.0f};
    // The sphere is measured from the model origin, so the origin goes to the grenade first.
    CMini3D::setModelPosition(position);
    if (CMini3D::isSphereVisibleFogged(origin, kVisibleRadius) == 0) {
        return;
    }
    // Both early returns come before this push, so each push meets its popMatrix below; a return
    // added in between would leave the matrix stack unbalanced.
    CMini3D::pushTransformAngles(angles, origin);
    if (kind == kKindGrenade) {
        CFire::grenadeModel().render(0.0f);
    } else if (kind == kKindDynamite) {
        CFire::dynamiteModel().render(0.0f);
    }
    CMini3D::popMatrix();
}
