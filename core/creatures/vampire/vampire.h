#pragma once
#include "core/anim/bonesim.h"
#include "core/characters/enemy.h"
#include "core/creatures/soldier/soldier.h"
#include "support/xform.h"

#include <cstdint>

// One burning bone of a vampire: the bone shrinks over timeLeft, then the part is hidden.
struct SBoneDisolve {
    // -1: the slot is free.
    int32_t bone = -1;
    // -1: no part to hide.
    int32_t part = -1;
    float timeLeft = 0.0f;
};

// The winged vampires: the vampette, the vampire and the boss, told apart by their model. The
// boss regrows what it loses and is hurt only by water; no vampire hurts another.
class CVampire : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 2;

    enum EKind : int32_t { kKindNone = 0, kKindVampette = 1, kKindVampire = 2, kKindBoss = 3 };

    // The model part slots, in the order of their names; the jewellery comes first.
    enum EPart : int32_t {
        kPartRArmStick1, kPartRArmStick2, kPartRArmStick3, kPartRArmRing1, kPartRArmRing2, kPartRArmRing3,
        kPartLArmRing1, kPartLArmRing2, kPartLArmRing3, kPartLArmStick1, kPartLArmStick2, kPartLArmStick3,
        kPartREarStick1, kPartREarRing1, kPartREarStick2, kPartREarRing2, kPartLEarRing1, kPartLEarStick1,
        kPartLEarRing2, kPartLEarStick2, kPartNoseRing1, kPartNoseRing2, kPartNoseRing3, kPartNoseRing4,
        kPartNoseRing5, kPartNoseRing6, kPartNeckStick1, kPartNeckStick2, kPartNeckStick3, kPartNeckRing1,
        kPartNeckRing2, kPartNeckRing3, kPartRNipStick1, kPartRNipStick2, kPartRNipStick3, kPartLNipStick1,
        kPartLNipStick2, kPartLNipStick3, kPartRNipRing1, kPartRNipRing2, kPartRNipRing3, kPartLNipRing1,
        kPartLNipRing2, kPartLNipRing3, kPartRLegStick1, kPartRLegRing1, kPartRLegStick2, kPartRLegRing2,
        kPartRLegStick3, kPartRLegRing3, kPartLLegStick1, kPartLLegStick2, kPartLLegStick3, kPartLLegRing1,
        kPartLLegRing2, kPartLLegRing3,
        // The body parts.
        kPartRFinger1, kPartRFinger2, kPartRFinger3, kPartRFinger4, kPartRFinger5, kPartLFinger1, kPartLFinger2,
        kPartLFinger3, kPartLFinger4, kPartLFinger5, kPartRFoot, kPartLFoot, kPartRHand, kPartLHand, kPartR4Arm,
        kPartL4Arm, kPartRShin, kPartLShin, kPartRTit1, kPartLTit1, kPartRTit2, kPartLTit2, kPartRTit3,
        kPartLTit3, kPartRArm, kPartLArm, kPartRThigh, kPartLThigh, kPartHead, kPartJaw, kPartNeck, kPartTorso1,
        kPartTorso2, kPartTorso3, kPartTail, kPartWaist, kPartRWing, kPartLWing,
        kPartCount
    };
    static constexpr int32_t kJewelleryCount = kPartRFinger1;
    static constexpr int32_t kBodyPartCount = kPartCount - kJewelleryCount;

    // The skeleton bones, in the order of their names.
    enum EBone : int32_t {
        kBonePelvis, kBoneSpine, kBoneSpine1, kBoneSpine2, kBoneNeck, kBoneHead, kBoneULip, kBoneCornerLip,
        kBoneJaw, kBoneLLip, kBoneEarringL01, kBoneEarringL02, kBoneEarringR01, kBoneEarringR02, kBoneNoseRing,
        kBoneLClavicle, kBoneLUpperArm, kBoneLForearm, kBoneLHand, kBoneLFinger0, kBoneLFinger1, kBoneLFinger2,
        kBoneLFinger3, kBoneLFinger4, kBoneRClavicle, kBoneRUpperArm, kBoneRForearm, kBoneRHand, kBoneRFinger0,
        kBoneRFinger1, kBoneRFinger2, kBoneRFinger3, kBoneRFinger4, kBoneTitR01, kBoneNipRingR01, kBoneTitL01,
        kBoneNipRingL01, kBoneTitR02, kBoneNipRingR02, kBoneTitL02, kBoneNipRingL02, kBoneTitL03,
        kBoneNipRingL03, kBoneTitR03, kBoneNipRingR03, kBoneLThigh, kBoneLCalf, kBoneLHorseLink, kBoneLFoot,
        kBoneRThigh, kBoneRCalf, kBoneRHorseLink, kBoneRFoot, kBoneTail,
        kBoneCount
    };

    enum ELimb : int32_t { kLimbRArm, kLimbLArm, kLimbRLeg, kLimbLLeg, kLimbCount };

    // As many as the parts that can burst at once.
    static constexpr int32_t kDissolveCount = 36;
    static constexpr int32_t kCarryHandCount = 2;
    static constexpr int32_t kTargetPointCount = 14;
    static constexpr float kHitPoints = 800.0f;
    static constexpr int32_t kPathCellMask = 0x2c0;

    static const char* const kPartNames[kPartCount];
    static const char* const kBoneNames[kBoneCount];

    // ---- the class's own data ----
    int32_t partIndex[kPartCount];
    CBoneSim boneSim;
    int32_t dissolveNext = 0;
    SBoneDisolve dissolveRing[kDissolveCount];
    int32_t vampireKind = kKindNone;
    float limbWound[kLimbCount] = {};
    float feedTimer = 0.0f;
    float stunTimer = 0.0f;
    float leapCoolDown = 0.0f;
    float deathTimer = 0.0f;
    int32_t frenzied = 0;
    float rageMeter = 0.0f;
    float frenzyTimer = 0.0f;
    int32_t wallHit = 0;
    uint8_t leapWanted = 1;
    CVector wallPoint = {0.0f, 0.0f, 0.0f};
    uint8_t movingFlag = 0;
    int32_t regrowingPart = -1;
    float regrowProgress = 0.0f;
    uint8_t regrowDone = 0;
    int32_t footSoundHandle = -1;
    int32_t leapSound = -1;
    int32_t leapSound2 = -1;
    int32_t limbSound = 0;
    int32_t regrowSoundHandle = 0;
    int32_t drainLevel = 0;
    uint8_t brokeFree = 0;

    // Bone indices of this vampire's own skeleton and the indices of its two named hands; kept
    // per vampire, as vampires of one mission may be bound to different skeletons. -1 until found.
    int32_t vampireBones[kBoneCount];
    int32_t handRight = -1;
    int32_t handRight2 = -1;

    // The feeder's placement per mount type for the feeding; all zero, nothing fills it.
    static SAllignment mountAlignments[kMountTypeCount];

    CVampire();
    ~CVampire() override;

    // ---- overrides in slot order ----
    void setup() override;
    void process(float dt) override;
    void enterSet() override;
    int32_t getTargetPoints(CVector* points) override;
    void takeDamage(SDamageInfo& hit) override;
    void spawn(const CVector& newPosition, const CVector& newAngles) override;
    void feedOnMe(SFeedInfo& feed) override;
    void harpoonMe(SFeedInfo& feed) override;
    const SActorType* getActorType() const override { return &actorType; }
    void exchangeProperties() override;
    int32_t deathState() override;
    int32_t dispositionToward(CBraskActor* other) override;
    bool inClassMotionRange() override;

    // The kind the model name makes (letter case ignored), or 0 for another name.
    static int32_t kindOfModel(const char* modelName);
    // Sets vampireKind from the model name; other names leave it as it is.
    void decideKind();
    bool isBoss() const { return vampireKind == kKindBoss; }
    // The current motion's state, -1 without a motion.
    int32_t currentState() const;
    // Whether the slot's part is shown; -1 slots read as hidden.
    bool hasPart(int32_t slot) const;
    void showSlot(int32_t slot, bool shown);

    // ---- set-up (core/creatures/vampire/vampireSetup.cpp) ----
    // Which part hangs from which: severing a parent takes its children along.
    void buildPartTree();
    // A random style and counts of ear, neck, arm, leg and nipple jewellery; no nose rings.
    void randomizeJewellery();
    void showBossJewellery();
    // "HAND_RIGHT" and "HAND_RIGHT2".
    void setDefaultCarryHands();

    // ---- the per-frame update (core/creatures/vampire/vampireUpdate.cpp) ----
    // Counts the frenzy, the meters and the timers down, then the enemy's.
    virtual void updateTimers(float dt);
    // Plays the motion for dt; leap, heal and foot events are answered, others are footsteps.
    virtual void advanceMotion(float dt);
    // Asks the motion controller for the state, when the skeleton has it.
    void requestState(int32_t state);
    // A leap event: toward the victim when the way is clear, else the old leap point.
    void launchLeap();
    // The upright quad of the capsule swept from 2 above the feet to the target hits the world.
    bool leapPathBlocked(const CVector& target) const;
    void handleMotionEvent(int32_t event);
    // The push a boss split leaves in this vampire (world axes); it decays each frame.
    CVector splitPush = {0.0f, 0.0f, 0.0f};
    // The frame's move a split push would give; worked out each frame, not applied.
    CVector splitPushMove = {0.0f, 0.0f, 0.0f};
    // Walk, run or stand as the scripted walk or follow asks.
    void followScriptedWalk();
    // A victim that is dead, dormant or no longer exists is forgotten.
    void forgetDeadVictim();
    // Lets the knock-back and the split push decay.
    void decayKnockBack(float dt);
    // 4 headless, 5 without a torso part, 2 with a leg regrowing, else 0.
    int32_t workOutBodyState() const;
    // Blood from the head and arm stumps.
    void bleedStumps();
    // A dying vampire's hands are kept out of walls.
    void keepHandsClear();
    // The boss's regrowth of head, neck, torso, waist and tail; false when nothing (more) needs
    // growing, so that the limbs grow this frame.
    bool regrowCore(float dt);
    // The limb chains regrow; a limb missing a part without a wound gets the wound of its loss.
    void regrowLimbs(float dt);
    // A part the model has that is hidden.
    bool isPartLost(int32_t slot) const;
    // The wound a limb's loss gives (4 upper arm .. 1 fingers; 3 thigh .. 1 foot), 0 when whole.
    float woundOfLoss(int32_t limb) const;
    // Each limb that lost a part takes the wound of its loss; whole limbs keep theirs.
    void woundLimbsFromLoss();

    // ---- damage and the harpoon (core/creatures/vampire/vampireDamage.cpp) ----
    // The motion state of the reaction to a hit.
    int32_t chooseHitReaction(SDamageInfo& hit);
    // Any part of the table but the three torso parts and the waist.
    bool isSeverablePart(int32_t part) const;
    void tearOffForearm(bool fromFront);
    void sprayBoneDebris();
    // 1 when the last harpoon pull came from the front, 0 from behind.
    uint8_t harpoonedFromFront = 0;
    // Starts the wound of the limb the model part belongs to (nothing for other parts).
    void startLimbWound(int32_t part);
    // Cuts the shown model part, and what hangs from it, off along the direction (world axes).
    void severBodyPart(int32_t part, const CVector& along, bool hitSound);

    // ---- feeding (core/creatures/vampire/vampireFeed.cpp) ----
    // The last placement handed to a feeder, kept for the requests it cannot be mounted in.
    CVector lastMountPosition = {0.0f, 0.0f, 0.0f};
    CVector lastMountAngles = {0.0f, 0.0f, 0.0f};
    // 2 from the front, 3 from behind, or kNoMount outside the feedable motion states or without
    // the whole torso.
    int32_t mountTypeFor(int32_t state, bool fromBehind) const;
    // The torso parts and the waist are all shown.
    bool canBeMounted() const;
    // Sets feedTimer for a new mount: longer from behind, when down and when wounded; at most 15.
    void startFeedTimer(bool fromBehind);
    // At drain level 1 in state 105 or 108 the vampire breaks free (true: the drink ends there);
    // otherwise both broke-free flags are cleared.
    bool checkBrokeFree(SFeedFields& request, int32_t mountType, int32_t state);
    // Takes the amount while hit points are left; false when none are.
    bool drainHitPoints(float amount);
    // The drain level, 1..4, that the feed timer gives.
    int32_t drainLevelFor() const;
    // The feeder's place and angles in the world, written into the reply and kept.
    void writeMountPlacement(SFeedFields& reply, int32_t mountType, int32_t state);

    // ---- goals and steering (core/creatures/vampire/vampireGoals.cpp) ----
    int32_t chooseGoal(float dt);
    CVector chooseDestination();
    void steer(float dt, int32_t state);
    // Presses one attack button; true for the claw or the lunge.
    bool chooseAttack();
    // The victim; one that was removed or made dormant is dropped first.
    CCharacter* huntedVictim();

    // ---- the motion-state handler (core/creatures/vampire/vampireMotionState.cpp) ----
    void handleMotionState(int32_t state, float dt);
    void controlsToMotion(float dt);
    // The attack sides whose window holds the normalized frame f of the attack state: bit 0 for
    // side 0, bit 1 for side 1; both bounds of a window are inside it.
    static int32_t attackWindowSides(int32_t state, float f);
    // attackHit for each side whose window holds the current frame.
    void strikeInWindows(int32_t state);
    // Toward the victim at a quarter turn a second; the turn allowance is kept.
    void turnSlowlyToVictim(float dt);
    // Dead on the ground: the one blood pool, or the boss's bone debris while it waits.
    void settleIntoPool();

    // ---- leaps and attack hits (core/creatures/vampire/vampireLeap.cpp) ----
    // True when a leap was started or a flight goes on.
    bool tryLeap();
    // True when the blow ended the attack early.
    bool attackHit(int32_t state, int32_t side);
    // The serial of the current attack's hits (0: none yet) and its hit sound's handle.
    uint32_t attackSerial = 0;
    int32_t attackSound = 0;
    // Solves a launch at the point within the speed limit; on success the leap starts toward it.
    bool startLeapTo(const CVector& target, float maxSpeed);
    // A step of 5 ahead that finds a wall without moving the vampire.
    bool probeForWall();
    // Damages what a sphere at the class bone touches; 1 when anyone took damage.
    int32_t strikeSphere(int32_t bone, float sphereRadius, SDamageInfo& blow);
    // The drain grab of the hand of the side; heals by a quarter of each drained amount.
    void drainGrab(int32_t side);
    void playBlowSound();

    // ---- death, debris and regrowth (core/creatures/vampire/vampireDeath.cpp) ----
    void die(SDamageInfo& hit);
    // Head, jaw, neck, the torso parts, waist and tail all shown.
    bool isBodyWhole() const;
    // Grows one part; true on the call that completes it.
    bool regrowPart(int32_t part, int32_t bone, float rate, float dt);
    // Grows up to eight parts of a limb (-1 absent) in stages while timer runs; true while growing.
    bool regrowLimbChain(float& timer, float dt, const int32_t parts[8], const int32_t bones[8]);
    // True when a second boss was spawned.
    bool splitBoss(int32_t part, const CVector& hitVector);
    void burstPart(int32_t bone, int32_t part);
    void burstIntoDebris();
    // True when no bone is still shrinking.
    bool shrinkBurstBones(float dt);
    // Parts above are slots (EPart) and bones entries of the bone table (EBone), -1 none; but
    // splitBoss takes a model-part index, as a hit record carries it. regrowingPart holds a slot.
    // The ring holds model part and skeleton bone indices.
    // The bone of the table scaled evenly; bones the skeleton lacks are left alone.
    void scaleTableBone(int32_t bone, float scale);
    // Stops limbSound and forgets its handle.
    void stopLimbSound();
    // 0.01 more hit points, never above the maximum.
    void healBit();
    // The slot of a model part, -1 for none.
    int32_t slotOfPart(int32_t part) const;
    // Whether a running ring slot burns the model part.
    bool isBurning(int32_t part) const;

    // ---- mounting (core/creatures/vampire/vampireMount.cpp) ----
    // The feeder's placement for the mount type 0..3 in model space, on the pelvis.
    SXform getMountingInfo(int32_t mountType);

private:
    // The steps set-up and spawn share; reloadBoneSim false only binds it again.
    void bindBody(bool reloadBoneSim);
    // A respawn's new life: whole and unhurt, calm, not fed on, nothing growing, burning or
    // sounding from the life before.
    void startNewLife();
};
