#pragma once
#include "core/characters/character.h"

#include <cstdint>

// The eye's motion states: 0 to 5 open (1 to 5 look around), 6 closing, 7 closed.
constexpr int32_t kTempleEyeOpenState = 0;
constexpr int32_t kTempleEyeFirstLook = 1;
constexpr int32_t kTempleEyeLastLook = 5;
constexpr int32_t kTempleEyeClosingState = 6;
constexpr int32_t kTempleEyeClosedState = 7;
// The eye opens while the heroine is within this distance.
constexpr float kTempleEyeRange = 25.0f;
constexpr float kTempleEyeLightRadius = 25.0f;
constexpr uint32_t kTempleEyeLightColour = 0xFF1EC832u;

// Animated temple decoration on the enemy base, without an AI: a tentacle that only plays its
// motion, or with "templeeye.dfm" an eye that opens, glows and looks around while the heroine is
// near. It cannot be hurt, aimed at or fed on.
class CTempleDetail : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    const SActorType* getActorType() const override { return &actorType; }

    // The playing "temple-eye-alert?.wav".
    int32_t alertSoundHandle = 0;
    // Seconds until the next random look.
    float lookTimer = 0.0f;

    CTempleDetail();

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    // Only strikes and projectiles are tested.
    bool hitTest(CCollisionInfo& query) override;
    int32_t getTargetPoints(CVector* points) override;
    void takeDamage(SDamageInfo& damage) override;
    void exchangeProperties() override;
    // 1 with no hit points left, else 0; never dead.
    int32_t deathState() override;
    // No feeding move.
    virtual int32_t feedMode();
    // Plays the motion for the time, passing its events on as footsteps.
    virtual void advanceMotion(float time);

    bool isEye() const;

private:
    void watchAsEye(float step);
    // Squared distance to the heroine; a huge value without one.
    float heroineDistanceSquared() const;
};
