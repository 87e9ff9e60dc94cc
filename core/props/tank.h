#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorHandle.h"
#include "core/anim/CKeyFramedModelInstance.h"

#include <cstdint>

class CCharacter;

// Room for this many characters in one target choice; more are not collected.
constexpr int32_t kMaxTankCandidates = 2000;
constexpr int32_t kTankTireCount = 4;

// One wheel of a tank's rigid-body description; never loaded or drawn.
class CTire {
public:
    CKeyFramedModelInstance model;
};

// An armoured vehicle prop of three keyframed models: the hull, a turret standing on it and a gun
// mantlet hanging on the turret. It answers collision queries with its box and picks a target
// among the characters around it every frame.
class CTank : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    const SActorType* getActorType() const override { return &actorType; }

    CKeyFramedModelInstance hullModel;
    CKeyFramedModelInstance mantletModel;
    // The mantlet relative to the turret.
    CVector mantletAngles = {0.0f, 0.0f, 0.0f};
    CVector mantletOffset = {0.0f, 0.0f, 0.0f};
    CKeyFramedModelInstance turretModel;
    // The turret relative to the hull.
    CVector turretAngles = {0.0f, 0.0f, 0.0f};
    CVector turretOffset = {0.0f, 0.0f, 0.0f};
    // The character chosen last; empty once it is destroyed.
    SActorHandle target;
    // Whether the box was in view at the last draw.
    int32_t visible = 0;
    float targetRange = 100.0f;

    // The aim worked out each frame; the drawing does not use it.
    float aimYaw = 0.0f;
    float aimPitch = 0.0f;
    // Drawn by the target choice; nothing reads it.
    float unusedChoiceValue = 0.0f;

    // A rigid-body description that nothing advances: a 10 x 8 x 15 box.
    float weight = 2000.0f;
    float mass = 0.0f;
    CVector inertia = {0.0f, 0.0f, 0.0f};
    CTire tires[kTankTireCount];
    CKeyFramedModelInstance spareModels[kTankTireCount];

    CTank();

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    // Draws nothing.
    int32_t renderSecondPass() override;
    bool hitTest(CCollisionInfo& query) override;
    void exchangeProperties() override;

    // Takes the farthest of the characters in range that are alive, shown and silent; with none
    // the previous target stays.
    virtual void chooseTarget();

    // The target while it still exists; a destroyed one is forgotten.
    CCharacter* liveTarget();
    // The distance the target choice ranks by: the height difference counts three times over.
    float rankingDistance(const CBraskActor& other) const;

private:
    void computeAim();
};
