// The particle base: flight under constant acceleration with its next collision found ahead.
#include "core/effects/particle.h"

#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/scratch.h"
#include "sound/sndmain.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <cmath>
#include <new>

namespace {

constexpr int64_t kQuerySize = static_cast<int64_t>(sizeof(CCollisionInfo));

// Builds a query on the scratch stack that ignores every actor, runs it against the set, hands
// the outcome to use and gives the block back.
template <typename Shape, typename Use>
void collideFromScratch(const Shape& shape, const Use& use) {
    CCollisionInfo* const query = new (pushScratchMemory(kQuerySize)) CCollisionInfo();
    shape(*query);
    query->ignoreAllActors();
    const bool hit = gSet->collide(*query);
    use(*query, hit);
    query->~CCollisionInfo();
    popScratchMemory(kQuerySize);
}

}  // namespace

float particleFrameStep() {
    return gGame != nullptr ? gGame->frameStep : 0.0f;
}

CBraskParticle::CBraskParticle(const CBraskParticle& other)
    : position(other.position),
      velocity(other.velocity),
      acceleration(other.acceleration),
      moving(other.moving),
      collisionMode(other.collisionMode),
      life(other.life),
      room(other.room),
      part(other.part),
      hitGroundType(other.hitGroundType),
      prevPosition(other.prevPosition),
      groundHeight(other.groundHeight),
      timeToHit(other.timeToHit),
      hitNormal(other.hitNormal),
      soundHandle(0) {
}

void CBraskParticle::spawn(const CVector& start, const CVector* const launch, const float seconds) {
    detachSound();
    room = -1;
    part = -1;
    hitGroundType = 0;
    acceleration.set(0.0f, kParticleGravity, 0.0f);
    // Bad values would spread through the queries and the pools' vertex buffers.
    if (!isFinite(start) || (launch != nullptr && !isFinite(*launch)) || !std::isfinite(seconds)) {
        life = 0.0f;
        return;
    }
    position = start;

    if (launch != nullptr) {
        velocity = *launch;
    } else {
        const float elevation = randomFloat(kPi / 4.0f, kPi / 2.0f);
        const float azimuth = randomFloat(0.0f, kTwoPi);
        velocity.set(kParticleLaunchSpeed * std::cos(azimuth) * std::cos(elevation),
                     kParticleLaunchSpeed * std::sin(elevation),
                     kParticleLaunchSpeed * std::sin(azimuth) * std::cos(elevation));
    }

    moving = true;
    // A life already over is no life: the particle stays dead and asks the world nothing.
    life = seconds > 0.0f ? seconds : 0.0f;
    if (life == 0.0f) {
        return;
    }

    if (collisionMode == kParticleSwept) {
        findNextCollision();
    } else if (collisionMode == kParticleGroundHeight) {
        collideFromScratch(
            [this](CCollisionInfo& query) {
                query.setSegment(position, position - CVector{0.0f, kParticleGroundProbe, 0.0f});
            },
            [this](const CCollisionInfo& query, const bool hit) {
                groundHeight = hit ? query.hitPoint.y : kParticleNoGround;
            });
    }
}

bool CBraskParticle::ageLife(const float dt) {
    life -= dt;
    if (life < 0.0f) {
        life = 0.0f;
    }
    return life != 0.0f;
}

void CBraskParticle::update() {
    const float dt = particleFrameStep();
    if (!moving) {
        velocity.set(0.0f, 0.0f, 0.0f);
        acceleration.set(0.0f, 0.0f, 0.0f);
        return;
    }
    if (!ageLife(dt)) {
        return;
    }

    prevPosition = position;
    position = position + velocity * dt + acceleration * (0.5f * dt * dt);
    velocity = velocity + acceleration * dt;
    // A launch too fast for floats ends here rather than filling the pools with infinities.
    if (!isFinite(position) || !isFinite(velocity)) {
        clearCollision();
        return;
    }

    if (collisionMode == kParticleSwept) {
        timeToHit -= dt;
        if (timeToHit >= 0.0f) {
            return;
        }
        const float t = timeToHit + dt;
        position = prevPosition + velocity * t + acceleration * (0.5f * t * t);
        if (onHit(hitNormal)) {
            life = 0.0f;
            return;
        }
        position = prevPosition;
        const float d = 2.0f * dot(hitNormal, velocity);
        velocity = hitNormal * d - velocity;
        velocity = velocity * -kParticleBounce;
        findNextCollision();
    } else if (collisionMode == kParticleGroundHeight) {
        // Without ground under the spawn point the marker height is no floor to land on.
        if (groundHeight == kParticleNoGround || position.y >= groundHeight) {
            return;
        }
        position.y = groundHeight;
        if (onHit(CVector{0.0f, 1.0f, 0.0f})) {
            life = 0.0f;
        } else {
            velocity.y *= -kParticleBounce;
        }
    }
}

void CBraskParticle::render() {
    FATAL_ERROR("Base class shouldn't render");
}

bool CBraskParticle::onHit(const CVector&) {
    return true;
}

void CBraskParticle::findNextCollision() {
    collideFromScratch(
        [this](CCollisionInfo& query) { query.setArc(position, velocity, acceleration, life); },
        [this](const CCollisionInfo& query, const bool hit) {
            if (!hit) {
                timeToHit = kParticleNoHit;
                return;
            }
            timeToHit = query.fraction;
            hitNormal = query.hitNormal;
            room = query.hitRoom;
            part = query.hitPart;
            hitGroundType = query.hitGroundType;
        });
}

void CBraskParticle::clearCollision() {
    detachSound();
    life = 0.0f;
    room = -1;
    part = -1;
    hitGroundType = 0;
}

void CBraskParticle::attachSound(const int32_t handle) {
    detachSound();
    soundHandle = handle;
    // The sound engine copies followed memory on the game thread only, once a frame.
    setSfxPosPtrFloat(static_cast<uint32_t>(handle), &position.x);
    setSfxVelPtrFloat(static_cast<uint32_t>(handle), &velocity.x);
}

// The slot may be reused at once, so the sound keeps the last place instead of its address.
void CBraskParticle::detachSound() {
    if (soundHandle == 0) {
        return;
    }
    gSound.setSfxPos(soundHandle, position);
    setSfxVel(static_cast<uint32_t>(soundHandle), 0.0f, 0.0f, 0.0f);
    soundHandle = 0;
}
