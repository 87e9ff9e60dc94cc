#pragma once
#include "core/anim/bonesim.h"
#include "core/characters/enemy.h"

#include <cstdint>

// The cone, radians, the nest's spat pieces and shed blood fly out in.
constexpr float kNestCone = 0.5235988f;

// The birthing nest: a fixed, fleshy growth with a crown of six final parts and fourteen
// tentacles. It breathes with a wet loop, gives birth to a maraisreq while its birth condition
// holds, and dies when at most one final part is left or its hit points run out.
class CNest : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 3;

    // Slots of nestParts: the anchor, the six final parts, the fourteen tentacles.
    static constexpr int32_t kSlotAnchor = 0;
    static constexpr int32_t kSlotFinalFirst = 1;
    static constexpr int32_t kFinalCount = 6;
    static constexpr int32_t kSlotTentFirst = 7;
    static constexpr int32_t kTentCount = 14;
    static constexpr int32_t kSlotCount = 21;
    static const char* const kPartNames[kSlotCount];
    // The slot of tentacle n (1..14).
    static constexpr int32_t tentSlot(const int32_t n) { return kSlotTentFirst + n - 1; }

    // Motion states of the nest's skeleton.
    static constexpr int32_t kStateBirth = 1;
    static constexpr int32_t kStateHurt = 4;
    static constexpr int32_t kStateDying = 5;
    static constexpr int32_t kStateDead = 6;
    // The motion signal of the moment of birth.
    static constexpr int32_t kBirthSignal = 4050;
    static constexpr float kBirthDelay = 1.0f / 3.0f;
    static constexpr int32_t kEventSize = 100;

    int32_t nestParts[kSlotCount];
    CBoneSim boneSim;
    int32_t birthBone = -1;
    char birthEvent[kEventSize] = {};
    int32_t nestLoopSound = 0;
    int32_t birthSound = 0;
    int32_t nestDead = 0;
    float birthDelay = 0.0f;

    CNest();
    ~CNest() override;

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    void process(float dt) override;
    int32_t render() override;
    int32_t isStatic() const override { return 0; }
    bool hitTest(CCollisionInfo& query) override;
    int32_t getTargetPoints(CVector* points) override;
    void takeDamage(SDamageInfo& damage) override;
    // A pooled nest comes back set up, whole and in its first motion: a new life, not the dead one.
    void spawn(const CVector& newPosition, const CVector& newAngles) override;
    void exchangeProperties() override;
    int32_t deathState() override;

    // now false: the birth motion and its cry; now true (the signal's delay passed): a maraisreq
    // out of the opening and the debris with it.
    void giveBirth(bool now);
    // Where the offspring comes out, in the world.
    CVector birthPoint() const;
    // The shown final parts.
    int32_t finalPartsLeft() const;

private:
    void advanceMotion(float dt);
    void die();
    // The part of the slot thrown off along the velocity, when shown.
    void severSlot(int32_t slot, const CVector& velocity);
    void severModelPart(int32_t part, const CVector& velocity);
    // The slot of a model part, -1 when it is none of the nest's.
    int32_t slotOfPart(int32_t part) const;
    // Whether a hit severs; a refusal also sets the contact flag for blades.
    bool severTest(SDamageInfo& damage);
    void sever(SDamageInfo& damage);
};
