#pragma once
#include "support/CVector.h"

#include <cstdint>

// Markers and figures of the particle flight.
constexpr float kParticleNoGround = -999.9f;
constexpr float kParticleNoHit = 999.9f;
constexpr float kParticleGravity = -32.0f;
constexpr float kParticleBounce = 0.37f;
constexpr float kParticleLaunchSpeed = 10.0f;
// How far below its spawn point a ground-height particle looks for the ground.
constexpr float kParticleGroundProbe = 10.0f;

// Collision modes.
constexpr int32_t kParticleSwept = 0;
constexpr int32_t kParticleGroundHeight = 1;

// A point flying under constant acceleration with a life in seconds. It finds where its path meets
// the world ahead of time, so a frame costs one integration step and a query only at a predicted
// hit. Particles ignore actors, live in fixed pools and never move in memory.
class CBraskParticle {
public:
    CVector position = {0.0f, 0.0f, 0.0f};
    CVector velocity = {0.0f, 0.0f, 0.0f};
    CVector acceleration = {0.0f, 0.0f, 0.0f};
    // False freezes the particle: no flight and no count-down.
    bool moving = true;
    // 0 swept arc, 1 ground height under the spawn point, anything else no collision.
    int32_t collisionMode = kParticleSwept;
    float life = 0.0f;
    int32_t room = -1;
    int32_t part = -1;
    int32_t hitGroundType = 0;
    CVector prevPosition = {0.0f, 0.0f, 0.0f};
    float groundHeight = kParticleNoGround;
    float timeToHit = kParticleNoHit;
    CVector hitNormal = {0.0f, 0.0f, 0.0f};
    // The sound following this particle's position, 0 none; let go when the particle ends.
    int32_t soundHandle = 0;

    CBraskParticle() = default;
    // Copies the flight; an attached sound stays with the original, whose storage it reads.
    CBraskParticle(const CBraskParticle& other);
    CBraskParticle& operator=(const CBraskParticle&) = delete;
    virtual ~CBraskParticle() = default;

    // velocity null: a random upward launch at speed 10. A position, velocity or life that is not
    // finite leaves the particle dead.
    virtual void spawn(const CVector& start, const CVector* launch, float seconds);
    // One step of the game frame.
    virtual void update();
    // The base cannot draw: fatal.
    virtual void render();
    // At a surface with its normal: true ends the particle, false bounces it.
    virtual bool onHit(const CVector& normal);

    // Sweeps the arc of the remaining life and records the next hit.
    void findNextCollision();
    // Ends the particle and forgets its hit.
    void clearCollision();
    // Takes dt off the life; false when the particle has no life left to move in (the life is
    // then 0).
    bool ageLife(float dt);
    // The sound of the handle follows the particle's position and velocity until it ends.
    void attachSound(int32_t handle);

private:
    void detachSound();
};

// The frame time particles step by (the game's frame step; 0 without a game).
float particleFrameStep();
