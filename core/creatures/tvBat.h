#pragma once
#include "core/characters/enemy.h"

#include <cstdint>

// A small bat tied to a home point: while the heroine is near home it hovers a few units above
// her head, turning back whenever it would stray too far or too high; shot, it tumbles to the
// ground and stays there. It flies only in the frames after its model was drawn.
class CTVBat : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;

    enum EBatState : int32_t {
        kFlying = 0,
        kFalling = 1,
        kDown = 2,
        kInactive = 3,
    };

    // Motion states of the bat's skeleton.
    static constexpr int32_t kMotionIdle = 0;
    static constexpr int32_t kMotionFlying = 3;

    static constexpr float kHitPoints = 10.0f;
    static constexpr float kGravity = -32.0f;
    static constexpr float kFallLimit = 10.0f;
    static constexpr float kHoverBase = 4.0f;
    static constexpr float kSoundReach = 50.0f;
    static constexpr int32_t kBloodCount = 10;
    static constexpr int32_t kSoundSize = 100;

    // Time scale of the bat's motion (its own, beside the enemy's).
    float speed;
    CVector homePos = {0.0f, 0.0f, 0.0f};
    float maxDistance = 15.0f;
    float maxHeight = 5.0f;
    float rotSpeed;
    float moveSpeed;
    float hoverOffset;
    CVector flightVelocity = {0.0f, 0.0f, 0.0f};
    int32_t batState = kFlying;
    char batSound[kSoundSize] = {};
    float periodicSoundTimerMin = 15.0f;
    float periodicSoundTimerMax = 30.0f;
    int32_t batSoundHandle = 0;
    float soundTimer = 0.0f;
    int32_t heightSlot = 0;
    float fallTime = 0.0f;

    CTVBat();
    ~CTVBat() override;

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    void process(float dt) override;
    int32_t render() override;
    void takeDamage(SDamageInfo& damage) override;
    // A pooled bat comes back set up and flying: a new life, not the fallen one.
    void spawn(const CVector& newPosition, const CVector& newAngles) override;
    void exchangeProperties() override;
    int32_t deathState() override;

    // The height above the heroine the bat hovers at.
    float hoverHeight() const;
    // Where the bat flies this frame: over the heroine, or home past the leash.
    CVector flightTarget() const;

private:
    void fly(float dt);
    void fall(float dt);
    void updateSound(float dt);
    void advanceMotion(float dt);
};
