#pragma once
#include "core/actors/actorHandle.h"
#include "core/anim/skeleton.h"
#include "core/characters/trailRibbon.h"
#include "core/creatures/creatureFrame.h"

#include <cstdint>

class CGun;
class CWeapon;

// One pose of every bone of the largest skeleton; kept by the class but not used.
struct SBlurAnimation {
    static constexpr int32_t kBones = 105;
    int32_t frame;
    SPoseBone bones[kBones];
    SBlurAnimation() {}
};

// The officer boss: kicks, punches and combinations, fire breath, claws grown from his left hand,
// guns picked up near him, coloured trails behind his limbs, runs to his flee points, and takes
// damage only from Beliar and from the heroine's Dorid Ored blade.
class CHeinrich : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 4;
    static const SCreatureClass kClass;
    static constexpr int32_t kTrailCount = 6;
    static constexpr int32_t kAnchorCount = 12;
    static constexpr int32_t kBlurPoses = 5;
    static constexpr float kHitPoints = 1500.0f;

    enum EPart : int32_t {
        kPartTorso3,
        kPartOfficerHat,
        kPartCig1,
        kPartCig4,
        kPartKnife2,
        kPartKnife1,
        kPartKnifeHilt,
        kPartGrenade1,
        kPartGrenade2,
        kPartGrenade3,
        kPartHolster,
        kPartHeart,
        kPartMonocle,
        kPartHeadBone,
        kPartMouth,
        kPartMouthEvil,
        kPartTorsoBone,
        kPartLArmBone,
        kPartLForearmBone,
        kPartRArmBone,
        kPartRForearmBone,
        kPartLShinBone,
        kPartLThighBone,
        kPartRShinBone,
        kPartRThighBone,
        kPartLHand,
        kPartLForearm,
        kPartRHand,
        kPartRForearm,
        kPartLArm,
        kPartRArm,
        kPartLShin,
        kPartRShin,
        kPartLThigh,
        kPartRThigh,
        kPartWaist,
        kPartHead3,
        kPartTorso1,
        kPartTorso2,
        kPartEyeEvil,
        kPartHead2,
        kPartHead1,
        kPartEye,
        kPartCount
    };

    // Trails, in field order.
    enum ETrail : int32_t { kTrailLHand, kTrailRHand, kTrailLForearm, kTrailRForearm, kTrailLLeg, kTrailRLeg };
    // Trail anchors, in field order.
    enum EAnchor : int32_t {
        kAnchorLFoot,
        kAnchorLCalf,
        kAnchorRFoot,
        kAnchorRCalf,
        kAnchorLHand,
        kAnchorLFinger,
        kAnchorLForearmNear,
        kAnchorLForearmFar,
        kAnchorRHand,
        kAnchorRFinger,
        kAnchorRForearmNear,
        kAnchorRForearmFar,
    };

    // Goals of his own beyond the enemy's.
    enum EGoal : int32_t {
        kGoalUnEvading = 14,
        kGoalPickupWeapon = 15,
        kGoalSwipeAttack = 25,
        kGoalJumpToFloor = 28,
    };

    // Control buttons the AI presses.
    enum EButton : int32_t {
        kButtonMelee = 0,
        kButtonStrike = 1,
        kButtonBreathLow = 2,
        kButtonDrop = 3,
        kButtonFire = 4,
        kButtonStrafe = 5,
        kButtonBreathHigh = 11,
        kButtonPickUp = 13,
        kButtonJump = 14,
    };

    // Motion events of the skeleton.
    enum EEvent : int32_t {
        kEventPickUp = 2,
        kEventSwing = 2014,
        kEventShowHeart = 13000,
        kEventThrowHeart = 13001,
    };

    enum EState : int32_t {
        kStateStand = 0,
        kStateStandAmbient = 1,
        kStateClawsOut = 4,
        kStateClawsFull = 7,
        kStateStandNoGun = 8,
        kStateWalk = 16,
        kStateWalkForward = 33,
        kStateRun = 41,
        kStateJumpToFloor = 51,
        kStateLeap = 53,
        kStateStrike = 56,
        kStateBreathLow = 59,
        kStateBreathHigh = 60,
        kStateGhost = 64,
        kStatePickUp = 107,
        kStateFirstDying = 133,
        kStateLastDying = 144,
        kStateFirstDead = 145,
        kStateLastDead = 156,
        kStateCount = 165,
    };

    // ---- fields, in declared order ----
    CMotionBlurStrip trails[kTrailCount];
    SVertBone trailAnchors[kAnchorCount];
    int32_t evilMode = 0;
    float attackCooldown = 0.0f;
    float breathDebrisTimer = 0.0f;
    float breathTime = 0.0f;
    float breathCooldown = 0.0f;
    float fleeTimer = 30.0f;
    float gunHoldTimer = 30.0f;
    float noFireTimer = 0.0f;
    float victimRecheckTimer = 0.0f;
    CVector fleePoint = {kNonePointX, 0.0f, 0.0f};
    CVector strikePoint = {0.0f, 0.0f, 0.0f};
    CVector aimPoint = {0.0f, 0.0f, 0.0f};
    CVector breathPoint = {0.0f, 0.0f, 0.0f};
    CVector prevBreathPoint = {0.0f, 0.0f, 0.0f};
    CVector prevClawPoint = {0.0f, 0.0f, 0.0f};
    CVector clawPoint = {0.0f, 0.0f, 0.0f};
    int32_t breathSound = 0;
    int32_t armourCount = 2;
    bool shooting = false;
    // Handles: an actor that is destroyed reads as none.
    SActorHandle chosenWeapon;
    SActorHandle partner;
    bool strikeReady = false;
    // 0 none, 1 strike a target after reaching strikePoint, 2 only go to strikePoint.
    int32_t strikeMode = 0;
    CVector strikeTarget = {0.0f, 0.0f, 0.0f};
    SBlurAnimation blurPoses[kBlurPoses];
    float clawStretch = 1.0f;
    SQuat spineAim = {1.0f, 0.0f, 0.0f, 0.0f};
    SQuat spineAimTarget = {1.0f, 0.0f, 0.0f, 0.0f};
    // The pick-up target (the enemy's target object) as a handle, so that a weapon destroyed
    // meanwhile is never read.
    SActorHandle pickupTarget;
    // The search of the area's start value, and where an evasion started.
    float searchAreaStart = 0.0f;
    // The serial his current attack carries; a victim counts one serial once.
    uint32_t attackSerial = 0;
    // Within it he attacks: 6 bare-handed, more with a gun.
    float attackRange = 6.0f;
    CVector evadeStart = {kNonePointX, 0.0f, 0.0f};

    CHeinrich();
    ~CHeinrich() override;

    const SActorType* getActorType() const override { return &actorType; }
    void process(float dt) override;
    int32_t renderSecondPass() override;
    bool hitTest(CCollisionInfo& query) override;
    int32_t getTargetPoints(CVector* points) override;
    void takeDamage(SDamageInfo& damage) override;
    void exchangeProperties() override;
    bool isUnawareOf(CBraskActor* other) override;
    SXform* getHandMatrix(SXform* out, int32_t hand) override;
    void advanceMotion(float dt) override;
    void updateTimers(float dt) override;

    // ---- the update (core/creatures/heinrich.cpp) ----
    // The claw finger's local scale (clawStretch, 1, 1) and its translation's x stretched too.
    void stretchClawFinger(int32_t classBoneIndex);
    void stretchClaws();
    // Five sparks along the left middle finger's path since the last call.
    void spawnClawSparks();
    // The mouth, or one unit in front of it, in the world.
    CVector getBreathPoint(bool ahead);
    // A point skinned to a class bone, in the world.
    CVector skinnedPoint(int32_t classBoneIndex, const CVector& offset);
    CVector anchorPoint(int32_t anchor);
    // The work of the current motion state (the free states run the mind).
    void processState(int32_t state, float dt);
    void turnToVictim(float dt);
    // A scripted walk's motion: walk, run, or the stand states.
    void followScriptWalk(int32_t state);
    void aimSpine(float dt);
    void feedTrails(float dt);
    // The gun in his right hand, or null.
    CGun* heldGun() const;
    // The weapon in his right hand, or null.
    CWeapon* heldWeapon() const;
    // The partner while it is a live character.
    CCharacter* partnerActor() const;
    // The pick-up target while it lives; the enemy's target object follows it.
    CBraskActor* pickup();
    void setPickup(CBraskActor* actor);

    // ---- the mind (core/creatures/heinrichAi.cpp) ----
    // The goal of this frame into goal, the victim kept on the way.
    void think(float dt) override;
    CVector chooseDestination();
    void chooseTactics(float dt);
    void steerToDestination(float dt);
    // The victim choice between the heroine and the partner.
    void upkeepHeinrichVictim(float dt);
    // The attack range by the held gun.
    float gunAttackRange() const;

    // ---- motions, attacks, damage and searches (core/creatures/heinrichCombat.cpp) ----
    void chooseMotion();
    // The melee button: a combination by the victim's bearing, or a single attack.
    void chooseMelee();
    void resolveAttack(int32_t state, bool secondHit);
    // 1 no weapon, 2 standing at the chosen weapon, 3 walking to it.
    int32_t findWeapon(const char* classFilter);
    bool fireGun();
    bool hasClearShot();
    bool chooseFleeWayPoint();
    CVector findStrikeWayPoint();
    // The scripted strike; target may be null.
    virtual void strike(CCharacter* target, const CVector& place);

    // moveMode and woundLevel live in the character's creature words.
    int32_t& moveMode() { return aiWordB; }
    int32_t& woundLevel() { return aiWordA; }
    int32_t& hurtSound() { return urgentSpeechHandle; }
    int32_t& attackSound() { return extraSoundHandle; }
    // A state set and requested at once.
    void requestState(int32_t state);
    // Whether the destination is reached with the goal's horizontal tolerance.
    bool hasArrived(float vertical, float extra = 0.0f) const;

protected:
    void setupClass() override;
    bool handleMotionEvent(int32_t event) override;
};

// The heroine (player 0) while she is a live character.
CCharacter* heinrichHeroine();
