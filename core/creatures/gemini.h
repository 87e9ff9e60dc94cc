#pragma once
#include "core/actors/actorHandle.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/anim/bonesim.h"
#include "core/characters/trailRibbon.h"
#include "core/creatures/creatureFrame.h"

#include <cstdint>

// The Gemini twins: a boss fought as a pair. Two instances of this class, one per twin, share the
// model "twin.dfm" (each hides the other's parts), pass every wound they take on to each other,
// take cover behind two named pillars while the heroine is their scripted victim, block her
// attacks, and each throws a spinning blade disc that homes, ricochets, comes back and may be
// swapped with the partner's in mid-air.
class CGemini : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    static const SCreatureClass kClass;
    // 100 miles an hour in units per second.
    static const float kDiscSpeed;
    // Radians per second: eight turns.
    static constexpr float kDiscSpin = 50.2655f;
    static constexpr float kHitPoints = 2000.0f;

    // The 30 shared parts, then the 13 of the twin's own ("Sig_" for twin 0, "Sim_" for twin 1).
    enum EPart : int32_t {
        kPartHat,
        kPartIronCross,
        kPartEagle,
        kPartRChain1,
        kPartRChain2,
        kPartRChain3,
        kPartRChain4,
        kPartLChain5,
        kPartLChain6,
        kPartLChain7,
        kPartLChain8,
        kPartCape1,
        kPartTie2,
        kPartCape2,
        kPartCape3,
        kPartCape4,
        kPartTorso3,
        kPartTorso1,
        kPartWaist,
        kPartRThigh,
        kPartLThigh,
        kPartRShin,
        kPartLShin,
        kPartTorso2,
        kPartHeadBone,
        kPartTorsoBone,
        kPartRShinBone,
        kPartLShinBone,
        kPartRThighBone,
        kPartLThighBone,
        kPartHead,
        kPartForearmBone,
        kPartArmBone,
        kPartForearm,
        kPartArm,
        kPartFlap,
        kPartHand,
        kPartBlade1,
        kPartBlade2,
        kPartClaw2,
        kPartClaw1,
        kPartGauntlet,
        kPartBeak,
        kPartCount
    };
    static constexpr int32_t kSharedPartCount = kPartHead;
    static constexpr int32_t kTwinPartCount = kPartCount - kPartHead;

    // Motion states of the twin's skeleton.
    enum EState : int32_t {
        kStateIdle = 0,
        kStateCombatIdle = 1,
        kStateTurnLeft = 16,
        kStateTurnRight = 17,
        kStateScriptWalk = 18,
        kStateBlockFirst = 23,
        kStateBlockLast = 46,
        kStateSidestepRight = 47,
        kStateSidestepLeft = 48,
        kStateRun = 50,
        kStateThrowSim = 60,
        kStateThrowSig = 61,
        kStateMeleeFirst = 66,
        kStateDoubleKick = 70,
        kStatePowerFirst = 71,
        kStatePowerLast = 94,
        kStateHitFirst = 95,
        kStateHitLast = 110,
        kStateDeath = 122,
        kStateDeadFirst = 123,
        kStateDeadLast = 124,
        kStateCount = 125
    };

    // Motion events of the skeleton.
    enum EEvent : int32_t {
        kEventSwing = 2014,
        kEventThrow = 12000,
        kEventCatch = 12001,
    };

    // Control buttons the AI presses and the motion choice reads.
    enum EButton : int32_t {
        kButtonMelee = 0,
        kButtonPower = 1,
        kButtonThrow = 2,
        kButtonStop = 3,
        kButtonStrafe = 4,
    };

    // Disc states.
    enum EDisc : int32_t {
        kDiscInHand = 0,
        kDiscThrown = 2,
        kDiscHoming = 3,
        kDiscLoose = 4,
        kDiscReturning = 5,
    };

    // Bones the behaviour reads, as indices into the class's bone table.
    static const int32_t kBoneLHand;
    static const int32_t kBoneRHand;
    static const int32_t kBoneLForearm;
    static const int32_t kBoneLFoot;
    static const int32_t kBoneRFoot;
    static const int32_t kBoneHead;
    static const int32_t kBonePelvis;

    CBoneSim boneSim;
    float powerAttackTimer = 0.0f;
    float blockSwitchTimer = 0.0f;
    float blockHoldTimer = 0.0f;
    float hurtTimer = 0.0f;
    bool victimAbove = false;
    int32_t discBounces = 0;
    bool discHitSomeone = false;
    bool partnerEngaged = false;
    bool blockCounts = true;
    int32_t discSound = 0;
    int32_t ricochetSound = 0;
    int32_t twinIndex = 0;
    // The other twin and the two pillars: handles, so that an actor that leaves reads as none.
    SActorHandle partner;
    SActorHandle cover[2];
    int32_t discHandBone = -1;
    int32_t discHand = -1;
    CVector discPosition = {0.0f, 0.0f, 0.0f};
    // Pitch, yaw, spin.
    CVector discAngles = {0.0f, 0.0f, 0.0f};
    CVector discVelocity = {0.0f, 0.0f, 0.0f};
    int32_t discState = kDiscInHand;
    float discReadyTimer = 0.0f;
    float discReadyDelay = 2.0f;
    CKeyFramedModelInstance discModel;
    CMotionBlurStrip discTrail = {};
    float swapCooldown = 0.0f;
    // The enemy's sounds, serial and ranges this class keeps for itself.
    int32_t attackSound = 0;
    int32_t hurtSound = 0;
    uint32_t attackSerial = 0;
    float closeRange = 6.0f;

    CGemini();
    ~CGemini() override;

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    void enterSet() override;
    void process(float dt) override;
    int32_t isVisible() override;
    int32_t render() override;
    void takeDamage(SDamageInfo& damage) override;
    void exchangeProperties() override;
    void reactToHeroGrab(int32_t mode) override;
    void advanceMotion(float dt) override;

    // The partner while it is a live twin that is neither dying nor dead, else null.
    CGemini* partnerTwin() const;
    // A pillar while it is live, else null.
    CBraskActor* coverPillar(int32_t index) const;
    // Pillars whose health is gone are forgotten.
    void forgetDeadPillars();
    // A speech category of the enemy's list, with the twins' own filters.
    void say(int32_t category);
    // The wound of a hit on this twin (the partner's hit lands here).
    void applyWound(SDamageInfo& damage);
    // The hit reaction of a blow by the part hit and the bearing of its source.
    int32_t chooseHitReaction(const SDamageInfo& damage) const;
    // A block start or hold state.
    static bool isBlockingState(int32_t state);
    // Any state of the six block families, start to release.
    static bool isBlockFamilyState(int32_t state);

    // ---- the combat AI (core/creatures/geminiAi.cpp) ----
    void thinkByMotionState(float dt);
    void thinkStep(float dt);
    int32_t chooseAiState(float dt);
    CVector chooseDestination();
    bool findCoverPoint(CBraskActor* pillar);
    void chooseMotion();
    bool decideThrow();
    // One strike of an attack window (secondHit for the second window of a double strike).
    void strike(int32_t state, bool secondHit);
    // The hold state that answers an attack in a sector while already blocking; -1 none.
    int32_t chooseBlockHold(int32_t mode, int32_t sector);
    bool trySidestep();
    // The bearing of a world point in the twin's frame, radians, 0 ahead, positive to the right.
    float bearingOf(const CVector& point) const;
    // The heroine while she is in the hero table.
    static CCharacter* heroine();

    // ---- the blade disc (core/creatures/geminiDisc.cpp) ----
    // The disc's place in the hand: world position and, when asked, world angles.
    CVector getDiscHandTransform(CVector* worldAngles = nullptr);
    void aimDisc();
    bool isLineToVictimClear();
    void throwDisc();
    void updateDisc(float dt);
    void renderDisc();

protected:
    void setupClass() override;

private:
    void askState(int32_t state);
    void scriptedWalk();
    void countTimers(float dt);
    // The motion windows of an attack state.
    void attackWindows(int32_t state, bool doubleStrike, float dt);
    void blockHold(int32_t state);
    // The strike's effects on a hit: A ends a melee, B a power attack.
    void strikeLanded(bool power, const char* sound);
    // The disc steps of a flying disc: the moves and bounces of one frame.
    void moveDisc(float dt);
    void bounceDisc(const CCollisionInfo& query);
    bool swapDiscs();
    void returnDisc(float dt);
    // A velocity of the disc speed in a 40 degree cone around the direction.
    CVector coneDraw(const CVector& direction) const;
    void stopDiscSound();
};
