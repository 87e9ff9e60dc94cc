#pragma once
#include "core/creatures/creatureFrame.h"

#include <cstdint>

// The boss that breeds maraisreqs: waits hidden with only its head, necks, tentacles and teeth
// showing until it is revealed, then fights with claws and head behind its armour, gives birth to
// maraisreqs from its belly and grows severed legs and tentacles back. Losing the head or a neck
// part kills it.
class CQueen : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 3;
    static const SCreatureClass kClass;

    enum EPart : int32_t {
        kPartTorso,
        kPartMfrLeg3,
        kPartMfrLeg2,
        kPartMfrLeg1,
        kPartMflLeg3,
        kPartMflLeg2,
        kPartMflLeg1,
        kPartMbrLeg2,
        kPartMbrLeg1,
        kPartMblLeg2,
        kPartMblLeg1,
        kPartBrLeg2,
        kPartBrLeg1,
        kPartBlLeg2,
        kPartBlLeg1,
        kPartRClaw3,
        kPartRClaw2,
        kPartRClaw1,
        kPartLClaw3,
        kPartLClaw2,
        kPartLClaw1,
        kPartFlLeg2,
        kPartFlLeg1,
        kPartFrLeg2,
        kPartFrLeg1,
        kPartSackBack,
        kPartSackFront,
        kPartSackMFront,
        kPartSackMBack,
        kPartRTent,
        kPartLTent,
        kPartBrTooth,
        kPartBlTooth,
        kPartHead,
        kPartNeck3,
        kPartNeck2,
        kPartNeck1,
        kPartCount
    };
    // The body parts hidden until the reveal: torso .. sackmback.
    static constexpr int32_t kBodyPartCount = 29;

    // The regrowth timers: leg groups A..D, then the tentacles.
    enum ELimb : int32_t { kLimbA, kLimbB, kLimbC, kLimbD, kLimbLTent, kLimbRTent, kLimbCount };

    enum EState : int32_t {
        kStateStand = 0,
        kStateRegrow = 3,
        kStateReveal = 7,
        kStateHide = 8,
        kStateHiddenRest = 9,
        kStateHiddenIdle = 10,
        kStateWalk = 11,
        kStateBack = 12,
        kStateTurnLeft = 13,
        kStateTurnRight = 14,
        kStateHiddenTurnLeft = 15,
        kStateHiddenTurnRight = 16,
        kStateSideLeft = 17,
        kStateSideRight = 18,
        kStateRightClaw = 19,
        kStateLeftClaw = 20,
        kStateBothClaws = 21,
        kStateHeadAttack = 22,
        kStateBothClawsClose = 23,
        kStateBirth = 24,
        kStateButtonOne = 25,
        kStateRegrowHeadFirst = 26,
        kStateRegrowHeadLast = 28,
        kStateHiddenFarFirst = 29,
        kStateHiddenNearFirst = 34,
        kStateHiddenNearLast = 38,
        kStateHitFirst = 39,
        kStateHitLast = 42,
        kStateHiddenHitFirst = 43,
        kStateHiddenHitLast = 46,
        kStateRegrowHit = 47,
        kStateDying = 48,
        kStateDead = 49,
        kStateCount = 50
    };

    enum EButton : int32_t {
        kButtonFar = 0,
        kButtonOne = 1,
        kButtonLeftClaw = 2,
        kButtonBirth = 3,
        kButtonClose = 4,
        kButtonRun = 5,
        kButtonRightClaw = 6,
        kButtonHiddenNear = 11,
        kButtonHiddenFar = 12,
        kButtonBothClaws = 13,
        kButtonRegrowing = 14,
    };

    enum EEvent : int32_t {
        kEventBirth = 5000,
        kEventRumbleA = 5001,
        kEventStepFirst = 5002,
        kEventStepLast = 5009,
        kEventRumbleB = 5010,
        kEventRumbleSmall = 5011,
        kEventClaws = 5012,
    };

    // Indices into the class's bone table.
    static const int32_t kBoneHead;
    static const int32_t kBoneRClawEnd;
    static const int32_t kBoneLClawEnd;
    static const int32_t kBoneBellyFrontEnd;

    int32_t postMode = 0;
    float regrowTimer[kLimbCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float birthTimer = 0.0f;
    // Counted down with birthTimer; nothing reads it.
    float spareTimer = 0.0f;
    bool revealed = false;
    int32_t limbSound = 0;
    int32_t attackSound = 0;
    int32_t hurtSound = 0;
    uint32_t attackSerial = 0;
    float searchAreaStart = 0.0f;

    CQueen();

    const SActorType* getActorType() const override { return &actorType; }
    void process(float dt) override;
    void takeDamage(SDamageInfo& damage) override;
    void addCollisionShape(CCollisionInfo& query) override;
    void updateTimers(float dt) override;

    // Shows the body, grows the hull and turns on the persistent event "RevealQueen".
    virtual void reveal();
    // One limb's regrowth step (class parts and bones, -1 absent); true while it grows.
    bool regrowLimb(float& timer, int32_t partA, int32_t boneA, int32_t partB, int32_t boneB, int32_t partC,
                    int32_t boneC, float dt);
    void footstep(int32_t bone, float volume);
    // Shows or hides the 29 body parts.
    void showBody(bool show);
    // 3 while revealed with a leg group regrowing, 4 without the head or a neck part, else 0.
    int32_t computeWoundLevel() const;
    int32_t& woundLevel() { return aiWordA; }
    // The leg group (0..3) or tentacle timer (4, 5) of a class part, -1 none.
    static int32_t limbOfPart(int32_t part);

    // ---- the AI (core/creatures/queenAi.cpp) ----
    int32_t decideAiState(float dt);
    CVector chooseDestination();
    void writeControls();
    void steerToDestination();
    void selectMotion();
    void strike(int32_t state);

protected:
    void setupClass() override;
    bool handleMotionEvent(int32_t event) override;

private:
    void aiStep(float dt);
    void rumble(const CVector& at, float range, float size);
    void stepAt(int32_t boneA, int32_t boneB, bool onlyOnGround);
    // The yaw in degrees of a world point in the queen's frame.
    float yawOf(const CVector& point) const;
    void say(int32_t category);
};
