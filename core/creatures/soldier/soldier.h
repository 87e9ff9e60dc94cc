#pragma once
#include "core/characters/enemy.h"
#include "support/xform.h"

#include <cstdint>

struct SDamageInfo;
struct SFeedFields;
struct SMotionTweenInfo;
class CGun;
class CWeapon;

// One shrinking bone: the bone shrinks over timeLeft, then the part is hidden.
struct SBoneDissolve {
    // -1: the entry is free.
    int32_t bone = -1;
    // -1: no part to hide.
    int32_t part = -1;
    float timeLeft = 0.0f;
};

// A mount alignment: the feeder's angles and offset for one mount type.
struct SAllignment {
    CVector angles = {0.0f, 0.0f, 0.0f};
    CVector offset = {0.0f, 0.0f, 0.0f};
};

// The human enemy: riflemen, officers, hazmat, elite and jetpack troops, stalkers and the
// diseased. One class covers them all; the model decides the soldier type, and the type decides
// the kit and some of the behaviour.
class CSoldier : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 13;

    // The named model-part slots.
    enum EPart : int32_t {
        kPartJetpack,
        kPartLArm,
        kPartLForeArm,
        kPartRArm,
        kPartRForeArm,
        kPartLThigh,
        kPartLShin,
        kPartRThigh,
        kPartRShin,
        kPartWaist,
        kPartHead1,
        kPartHat,
        kPartLHand,
        kPartRHand,
        kPartHead2,
        kPartHead3,
        kPartTorso1,
        kPartTorso2,
        kPartTorso3,
        kPartHeadBone,
        kPartTorsoBone,
        kPartLArmBone,
        kPartRArmBone,
        kPartLForeArmBone,
        kPartRForeArmBone,
        kPartRShinBone,
        kPartRThighBone,
        kPartLShinBone,
        kPartLThighBone,
        kPartKnifeSheathed,
        kPartKnifeDrawn,
        kPartKnifeHilt,
        kPartBinoculars1,
        kPartBinoculars2,
        kPartBullets,
        kPartCanteen,
        kPartGasmask,
        kPartEyewear,
        kPartGrenade1,
        kPartGrenade2,
        kPartGrenade3,
        kPartGrenadePouch,
        kPartHolster,
        kPartPhone1,
        kPartPhone2,
        kPartPhone3,
        kPartCigarette,
        kPartGoatee,
        kPartMoustache,
        kPartBeltPouch,
        kPartSmallPouch,
        kPartPouch,
        kPartHandCigarette,
        kPartBadge,
        kPartCount
    };

    // The bones the soldier works with, in look-up order.
    enum EBone : int32_t {
        kBoneHead,
        kBonePelvis,
        kBoneLForeArm,
        kBoneRForeArm,
        kBoneLUpperArm,
        kBoneRUpperArm,
        kBoneLFoot,
        kBoneRFoot,
        kBoneLHand,
        kBoneRHand,
        kBoneSpine,
        kBoneSpine1,
        kBoneSpine2,
        kBoneRThigh,
        kBoneRCalf,
        kBoneLThigh,
        kBoneLCalf,
        kBoneCount
    };

    // The run motions: west, south and east of the pistol, rifle and fast runs.
    enum ERunMotion : int32_t {
        kRunPistolW,
        kRunPistolS,
        kRunPistolE,
        kRunRifleW,
        kRunRifleS,
        kRunRifleE,
        kRunFastW,
        kRunFastS,
        kRunFastE,
        kRunMotionCount
    };

    static constexpr int32_t kBoneDissolveCount = 20;
    static constexpr float kBoneDissolveTime = 1.5f;
    static constexpr int32_t kCarryHandCount = 3;

    int32_t soldierParts[kPartCount];
    // Legacy properties of class versions below 11.
    int32_t postMode = 0;
    CBraskActor* vehicle = nullptr;
    int32_t sideOfCar = 0;
    // 0..10; see soldierTypeOfModel.
    int32_t soldierType = 0;
    // Seconds since a part was cut off and since the gun was dropped; they count up.
    float sinceLastSever = 0.0f;
    float sinceWeaponDropped = 0.0f;
    // Ring position of the next dissolve.
    int32_t boneDissolveNext = 0;
    SBoneDissolve boneDissolves[kBoneDissolveCount];
    // Appearance preset 0..3; other values leave the model's own dress.
    int32_t outfit = 0;
    float grenadeCooldown = 0.0f;
    CVector grenadeVelocity = {0.0f, 0.0f, 0.0f};
    int32_t ambushStage = 0;
    uint8_t ambushStageRaised[5] = {};
    float stalkerDropTimer = 0.0f;
    float stalkerFlinchTimer = 0.0f;
    float controlledSeverTimer = 0.0f;
    uint8_t heroGuard = 0;
    uint8_t grenadeArmed = 0;
    // Seconds until a damaged jetpack explodes; seconds until its next flame or spark.
    float jetpackFuse = 0.0f;
    float jetpackSparkTimer = 0.0f;
    uint8_t jetpackExploded = 0;
    // The motion's root translation is discarded and the soldier turns faster.
    uint8_t rootMotionSuppressed = 0;
    // Grenades carried; 0 or below means none.
    int32_t grenadeCount = 0;
    // Model-space hand points: grenade release, standing and kneeling aim.
    CVector grenadeReleasePoint = {0.0f, 0.0f, 0.0f};
    CVector standFirePoint = {0.0f, 0.0f, 0.0f};
    CVector kneelFirePoint = {0.0f, 0.0f, 0.0f};
    CVector aimPoint = {0.0f, 0.0f, 0.0f};
    // The jetpack soldier is in the air.
    uint8_t flying = 0;
    int32_t jetSound = 0;
    int32_t jetpackBurnSound = 0;
    uint8_t jetpackBurning = 0;
    // The breathing sound of a masked soldier and which of its three levels plays.
    int32_t gasMaskSound = 0;
    int32_t gasMaskSoundKind = 0;
    // The rotation given to the torso, and the one it turns toward.
    SQuat torsoTwist = {1.0f, 0.0f, 0.0f, 0.0f};
    SQuat torsoTwistTarget = {1.0f, 0.0f, 0.0f, 0.0f};
    // The last stick values (forward, sideways) that were not both zero.
    float lastRunStick[2] = {0.0f, 0.0f};
    // The motion state the soldier asks for.
    int32_t desiredState = 0;
    // The hat went off with a severed part: feeding wounds no longer show it on the soldier.
    uint8_t hatSevered = 0;

    // Bone, run motion and hand indices of this soldier's own skeleton and hands; -1 until found.
    // Kept per soldier: soldiers of one mission may be bound to different skeletons.
    int32_t soldierBones[kBoneCount];
    int32_t runMotions[kRunMotionCount];
    int32_t leftHand = -1;
    int32_t rightHand = -1;

    // ---- words of the goal and destination choice, reset by set-up ----
    // -1 after set-up.
    int32_t goalChoiceWord = -1;
    // The heading the soldier had at set-up.
    float setupHeading = 0.0f;
    int32_t choiceWords[15] = {};

    // The feeder's placement per mount type, filled once by the first soldier set up.
    static SAllignment mountAlignments[kMountTypeCount];
    static bool mountAlignmentsFilled;

    CSoldier();
    ~CSoldier() override;

    // The registry's factory: a new soldier, or null when memory runs out.
    static CBraskActor* create();

    // ---- overrides in slot order ----
    // Binds the model, decides the type, dresses the soldier and resets its state
    // (core/creatures/soldier/soldierSetup.cpp).
    void setup() override;
    void enterSet() override;
    void spawn(const CVector& newPosition, const CVector& newAngles) override;
    const SActorType* getActorType() const override { return &actorType; }
    void exchangeProperties() override;

    // ---- the soldier's two creature operations ----
    virtual void updateTimers(float dt);
    // Plays the motion for dt; footsteps go to the character.
    virtual void advanceMotion(float dt);

    // ---- calls of the event commands and the allies ----
    // Sets the victim and starts a grenade throw at it.
    virtual void tossGrenade(CCharacter* target);
    // The cigarette in the mouth flies off; nothing without one (core/creatures/soldier/soldierHits.cpp).
    virtual void spitOutCigarette();
    // The soldier's speech line of the category 1..19, in the voice of its type, its rider or none.
    using CEnemy::playSpeech;
    virtual void playSpeech(int32_t category);

    // ---- the soldier type ----
    // The type the model makes, or 0 for a model not in the table (letter case ignored).
    static int32_t soldierTypeOfModel(const char* modelName);
    static bool isEliteType(int32_t type);
    // The elite types and the stalker.
    static bool isArmouredType(int32_t type);
    static bool mayResistMount(int32_t type);
    static bool turnsFaster(int32_t type);

    // ---- small routines the soldier's code shares ----
    static bool isAimingMotionState(int32_t state);
    static bool isDodgeMotionState(int32_t state);
    static bool isIdleFidgetMotionState(int32_t state);
    bool isOnFeet();
    // The same for the motion state given instead of the current one.
    bool isOnFeet(int32_t state);
    static float diagonalOf(float x);
    static bool alwaysFalse();
    // From a in the colour to b in white, untextured, under the current matrix.
    static void drawDebugLine(const CVector& a, const CVector& b, uint32_t colour);
    // The centre of the local box across, 0.4 above its bottom on the third axis; own frame.
    CVector boxBasePoint() const;
    CVector localBoxPointToWorld() const;

    // The current motion's state, -1 without a motion.
    int32_t currentState() const;
    // Whether the slot's part is shown; -1 slots read as hidden.
    bool hasPart(int32_t slot) const;
    // Starts shrinking the bone; the part is hidden when it ends. A running entry that the ring
    // comes back to is finished first.
    void startBoneDissolve(int32_t bone, int32_t part);

    // ---- body parts, dress and set-up (core/creatures/soldier/soldierDress.cpp, soldierSetup.cpp) ----
    // The least motion states a soldier skeleton has.
    static constexpr int32_t kStateCount = 337;
    // Fills the part slots of the type, rolls the soldier's dress and hangs the parts from each
    // other; types 1-3 and 5-10 only.
    void dressBody();
    // The gear slots hang from the body slots they are worn on.
    void linkAccessoryParts();
    // "HAND_LEFT" and "HAND_RIGHT" when none came with the properties; what the hands hold goes
    // with the forearms.
    void setupCarryHands();
    // Clears the soldier's AI, effect and sound words; dissolves, dress and torso turn stay.
    void resetSoldierState();
    // Loads the fed-on lip-sync tracks of the mounted archives, once.
    static void cacheFedOnLipSync();
    // The feeder's placement for the mount type 0..3 in model space, from the pelvis in the current
    // pose (core/creatures/soldier/soldierMount.cpp); other types are fatal.
    SXform getMountingInfo(int32_t mountType);

    // ---- body and variant routines (core/creatures/soldier/soldierBody.cpp) ----
    // The part is the part of a gear slot (a gear slot without its part holds -1).
    bool isGearPart(int32_t part) const;
    // -1, or the part of a gear slot strapped to the body.
    bool isStrapOnPart(int32_t part) const;
    // Turns the run of the state toward the last stick direction with the west, south and east
    // motions, in the share the state has in the tween.
    void blendRunDirection(const SMotionTweenInfo& tween, int32_t state, int32_t motionW, int32_t motionS,
                           int32_t motionE);
    // The jetpack nozzle 0 or 1 in the world.
    CVector& getJetNozzlePoint(CVector& out, int32_t nozzle);
    // Levels 1 calm, 2 alert, 3 afraid; the masked models only, and the sound is not restarted
    // for the level already playing.
    void setBreathingLevel(int32_t level);
    // A wound of a feeding move: one shown body part dissolves with blood (spray) or is cut off,
    // and blood streams toward the target point.
    void woundWhileFed(const CVector& target, bool spray);
    // Notes when the hat goes with the severed tree.
    bool severPart(CBodyPart* bodyPart, int32_t part, int32_t flag, int32_t recurse) override;

    // ---- the per-frame think (core/creatures/soldier/soldierThink.cpp) ----
    void process(float dt) override;
    // The gun in the carry hand "HAND_RIGHT", or null.
    CGun* heldGun() const;
    // Collision with other characters is off in the state (in some only from the normalised frame).
    static bool ghostsInState(int32_t state, float normalizedFrame);
    // The state a free soldier with nothing to hunt stands in.
    int32_t idleState() const;
    // The state a scripted walk asks for by scriptWalkState; a lost walk is reported.
    int32_t scriptWalkMotionState();
    // The torso's target turn toward the victim in the aiming states; identity otherwise.
    void aimTorsoAtVictim(int32_t state);
    // Turns torsoTwist toward torsoTwistTarget by at most dt x pi/4 and gives it to the upper spine.
    void turnTorsoTowardAim(float dt);
    // Shrinks the dissolving bones; a finished one hides its part.
    void updateBoneDissolves(float dt);
    // The three directional runs, blended by the stick.
    void blendRuns();
    // The fire of a damaged jetpack, then its explosion when the fuse runs out.
    void burnJetpack(float dt);
    // The flames and light of a flying jetpack.
    void jetFlames(float dt, int32_t state);
    // Keeps the head out of the world in the states that lean or fall.
    void keepHeadOutOfWorld(int32_t state);
    // The jet colour: blue with a touch of green, drawn anew each call.
    static uint32_t jetColour();

    // ---- goals, destinations, steering and combat checks (core/creatures/soldier/soldierGoals.cpp,
    // soldierDestination.cpp, soldierSteer.cpp, soldierCombat.cpp) ----
    // The reach the soldier fights at; refreshed by updateAttackRange.
    float attackRange = 6.0f;
    // The new goal, also written into the goal word.
    virtual int32_t chooseGoal(float dt);
    // One frame's facts the goal choice works on.
    struct SGoalFacts {
        CCharacter* heroine = nullptr;
        // Refreshed by the victim scan.
        CCharacter* victim = nullptr;
        // Read by the heavy-gun rule.
        CWeapon* weapon = nullptr;
        bool flying = false;
        bool mutant = false;
        // The victim is there and seen.
        bool seen = false;
        // The sight state and the victim distance the goal's own rule reads.
        int32_t sight = 0;
        float distance = 0.0f;
    };
    // The goal choice's steps in order; each step that decides returns the goal, else -1.
    int32_t decideGoal(float dt);
    void countAllies();
    int32_t moraleBreak(const SGoalFacts& facts);
    void scanForVictim(SGoalFacts& facts, float dt);
    void measureSeenVictim(SGoalFacts& facts);
    int32_t heavyGunRule(SGoalFacts& facts);
    int32_t answerAlert(const SGoalFacts& facts);
    // The goal's own rule, by goal.
    int32_t followGoalRule(const SGoalFacts& facts);
    int32_t searchRule(const SGoalFacts& facts);
    int32_t relaxedRule(const SGoalFacts& facts);
    int32_t chaseRule(const SGoalFacts& facts);
    int32_t attackRule(const SGoalFacts& facts);
    int32_t findWeaponRule();
    int32_t comeToAssistanceRule(const SGoalFacts& facts);
    // Without a weapon: Find Weapon or Drawing Knife when one of them starts, else -1.
    int32_t weaponCheck(const SGoalFacts& facts);
    // At the end of a retreat or flight: Ambushing with a weapon on foot, else Relaxed.
    int32_t ambushOrRelax(const SGoalFacts& facts);
    // The opening of Chase and Attack: alert breathing, the weapon check, and Relaxed (said on the
    // console) without a victim; else -1.
    int32_t engageCheck(const SGoalFacts& facts);
    // Evading with no destination.
    int32_t evadeNow();
    bool hasArrived(const SGoalFacts& facts);
    // The victim's position, or the soldier's own without one.
    CVector threatOrSelf(const SGoalFacts& facts) const;
    // The point the soldier heads for, written into out.
    virtual CVector& chooseDestination(CVector& out, float dt);
    // The destination's rules: the stalker's, then by goal.
    CVector& stalkerDestination(CVector& out);
    CVector& destinationForGoal(CVector& out);
    CVector& searchDestination(CVector& out);
    CVector& searchAreaDestination(CVector& out);
    CVector& chaseDestination(CVector& out);
    CVector& evadeDestination(CVector& out);
    // A patrol point of the kind between the distances; when found the soldier sets off from here.
    bool pointAway(int32_t kind, float nearest, float farthest, int32_t cells, CVector& found);
    // At the destination within the arrival tolerance and 3 up or down.
    bool reachedDestination();
    // Writes the control block for the frame.
    virtual void steer(float dt);
    void updateAttackRange();
    // The explosive weapon may be fired at the victim now.
    bool canFireAtVictim();
    // Draws (true) or sheathes the knife; true when the move started.
    bool startKnifeMove(bool draw);

    // ---- dispositions, signals, weapon search, goal bookkeeping and shooting (core/creatures/
    // soldierSignals.cpp, soldierGoals.cpp, soldierDestination.cpp, soldierSteer.cpp, soldierCombat.cpp) ----
    // Holds a machine gun (types 6, 12, 30): crouches and keeps its place.
    uint8_t holdingHeavyGun = 0;
    // What the soldier fled or retreated from.
    CVector threatPoint = {0.0f, 0.0f, 0.0f};
    // The ally last seen fallen, and whether its fall was counted.
    CEnemy* fallenAlly = nullptr;
    uint8_t fallCounted = 0;
    // The fallen and the live allies counted last.
    float fallenAllyCount = 0.0f;
    float liveAllyCount = 0.0f;
    // Countdown timers of the goal choice and the shooting.
    float allyCountTimer = 0.0f;
    float searchTimer = 0.0f;
    float ambushTimer = 0.0f;
    float explosiveReadyTimer = 0.0f;
    // The value the "Search Area timer" started at.
    float searchAreaStart = 0.0f;
    // The victim's last three positions, newest first; the history is empty while historyCount is 0.
    CVector victimHistory[3] = {};
    int32_t historyCount = 0;
    // Set after a shot; cleared when the gun cannot bear.
    uint8_t aimReady = 0;
    // A throw the grenade decision asked for; steering presses the throw button.
    uint8_t explosiveThrowPending = 0;

    int32_t dispositionToward(CBraskActor* actor) override;
    bool isUnawareOf(CBraskActor* actor) override;
    void reactToHeroGrab(int32_t mode) override;
    SXform* getHandMatrix(SXform* out, int32_t hand) override;
    // The motion's signal in the state the advance started in.
    void handleMotionSignal(int32_t signal, int32_t state);
    // Signal 12: a controlled soldier throws his gun away; in the throw state the grenade leaves.
    void releaseGrenade(int32_t state);
    // 1 nothing to do, 2 at the chosen gun, 3 walking to it.
    int32_t seekWeapon(const char* classFilter);
    // Clears the words above (set-up).
    void resetGoalState();
    // True when an attack button was pressed or a throw started.
    bool decideAttack();
    // True when the held gun fired; t is the game's time base.
    bool aimAndFire(float t);
    // Shifts the victim history and gives the lead offset.
    CVector& predictLead(CVector& out);
    // The jetpack's thrust; true when it decided.
    bool wantJetThrust(float dt);
    // The victim's aim point: its spine bone, else its position raised by 5.
    CVector victimAimPoint() const;

    // ---- hand-to-hand, guard, dodges and grenades (core/creatures/soldier/soldierMelee.cpp,
    // soldierGrenade.cpp) ----
    // The guard reaction to the heroine's blow of the kind 1, 2, 3 or 5; hold non-zero from the harpoon.
    virtual void guard(int32_t mode, int32_t hold);
    // The sideways roll; true when a move started.
    virtual bool dodge();
    // Runs the throw checks; true when a throw was started (the request is in the control block).
    // The AI passes bias 0 and no force; the event command 1.0 and force.
    virtual bool decideGrenadeThrow(float bias = 0.0f, bool force = false);

    // ---- motion selection, the handler's states, strikes, blocks, dodges and the grenade arc
    // (core/creatures/soldier/soldierMotion.cpp, soldierMotionState.cpp, soldierJet.cpp, soldierMelee.cpp,
    // soldierGrenade.cpp) ----
    // The control block's buttons the soldier reads.
    enum EButton : int32_t {
        kButtonStrike = 0,
        kButtonFire = 1,
        kButtonReload = 2,
        kButtonJet = 3,
        kButtonThrow = 4,
        kButtonRun = 5,
        kButtonHostThrow = 8,
        kButtonKnife = 11,
        kButtonJump = 12,
        kButtonPickUp = 13,
        kButtonCrouch = 14
    };
    // Countdown timers, seconds, clamped at 0 by countMotionTimers (explosiveReadyTimer with them).
    float blockTimer = 0.0f;
    float blockSwitchTimer = 0.0f;
    float strikeCooldown = 0.0f;
    float dodgeTimer = 0.0f;
    float dyingShotTimer = 0.0f;
    float noiseTimer = 0.0f;
    // The slow part of a search walk, then the whole period.
    float standWalkTimer[2] = {0.0f, 0.0f};
    // 5 at take-off, counted down past 0 by the handler: landing waits until it is below 0.
    float jetTakeOffTimer = 0.0f;
    // A shot made noise the allies hear.
    uint8_t noiseFlag = 0;
    // An ally's warning: duck where there is no victim.
    uint8_t duckFlag = 0;
    // The guard began with the long hold of the harpoon.
    uint8_t longHoldGuard = 0;
    // The rider may burst out.
    uint8_t burstReady = 0;

    // Turns the control block into the next motion state of the state s.
    void selectMotion(int32_t state, float dt);
    // One frame's facts the motion choice works on.
    struct SMotionFacts {
        bool ai = false;
        bool controlled = false;
        // The armoured group.
        bool elite = false;
        bool mutant = false;
        bool cinematic = false;
        CWeapon* weapon = nullptr;
        CGun* gun = nullptr;
        int32_t holdStyle = 0;
        bool smallArm = false;
        CCharacter* victim = nullptr;
        bool panicking = false;
        // Both thighs and both shins are there.
        bool allLegs = false;
        bool crouch = false;
        bool run = false;
        // The stick direction, classified in the run mode while run is held.
        int32_t code = 0;
    };
    // The steps of the motion choice; each gives the chosen state or -1 to keep the motion.
    // Without the AI, the turn and the root motion drive the soldier.
    void takeDriveInput(float dt);
    SMotionFacts motionFacts();
    void readHeldWeapon(SMotionFacts& facts);
    // The first of the state rules that applies: crouch, reload, jet, duck, crawl, panic, pick-up,
    // jump, then the stick.
    int32_t firstMotionRule(int32_t s, const SMotionFacts& facts);
    int32_t reloadMotion(const SMotionFacts& facts);
    int32_t jetMotion(int32_t s, bool jet, const SMotionFacts& facts);
    int32_t stickMotion(int32_t s, const SMotionFacts& facts);
    int32_t standStillMotion(int32_t s, const SMotionFacts& facts);
    int32_t slowPushMotion(const SMotionFacts& facts);
    int32_t forwardMotion(int32_t s, const SMotionFacts& facts);
    int32_t unarmedWalk(const SMotionFacts& facts) const;
    // A crawl drops a manned machine gun.
    void letGoOfHeavyGun();
    // The fire, strike and throw buttons after the state rules.
    int32_t attackButtonMotion(int32_t s, int32_t choice, const SMotionFacts& facts);
    int32_t fireMotion(int32_t s, int32_t choice, const SMotionFacts& facts);
    int32_t strikeMotion(const SMotionFacts& facts);
    int32_t hostStrike(const SMotionFacts& facts, float reach) const;
    // The block pair's state for the side (0 right, 1 front, 2 left) and the blow's mode, or -1.
    int32_t continueBlock(int32_t mode, int32_t side);
    // A launch from the hand to the victim whose arc is clear; writes grenadeVelocity.
    virtual bool checkGrenadeArc();
    // Counts the timers above down by dt, clamped at 0.
    void countMotionTimers(float dt);
    // Zeroes the words above (set-up).
    void resetMotionWords();
    // The vertical speed gains the climb of the jet for dt (flight states).
    void climb(float dt);
    // A dying soldier's wild shot, or the gun let go.
    void lastShot();
    // The height above the ground, with the ground refreshed.
    float heightAboveGround();
    // The motion of the jet states: take-off, hover and landing sounds, the flying flag.
    void updateJetState(int32_t state, float dt);
    // The dead states' one-time clean-up: sounds, the voice faded, one blood pool.
    void settleDead();
    // The fed-on and drained states.
    void whileFedOn(int32_t state);

    // ---- mounting, feeding and the harpoon (core/creatures/soldier/soldierMount.cpp, soldierFeed.cpp,
    // soldierHarpoon.cpp, soldierInfestation.cpp) ----
    // Seconds a feeding may run; set by a mount, counted down by the timer update, 0 after a release.
    float feedTimer = 0.0f;
    // 0 not fed on, 4 just mounted, then falling with feedTimer to 1.
    int32_t drainLevel = 0;
    // The soldier broke free during a drink.
    uint8_t brokeFree = 0;
    // Seconds of the counter move of a resisted mount; counted down by the timer update.
    float resistTimer = 0.0f;
    // Set by the motion-state handler when the soldier lets go of his gun; a release clears it.
    uint8_t disarmed = 0;
    // The last placement handed to a feeder (world), for requests he can no longer be mounted by.
    CVector lastMountPosition = {0.0f, 0.0f, 0.0f};
    CVector lastMountAngles = {0.0f, 0.0f, 0.0f};
    // 1 when the last harpoon pull came from the front, 0 from behind.
    uint8_t harpoonedFromFront = 0;

    // The heroine's feeding requests: feed states 0 query .. 7 release; the answer goes back in the
    // request's feed fields.
    void feedOnMe(SFeedInfo& feed) override;
    // The answers by feed state; the mount type is worked out from s at entry.
    void feedMount(const SFeedInfo& feed, SFeedFields& io, int32_t s, int32_t mountType);
    // A counter move against the mount; true when he resists.
    bool resistMount(SFeedFields& io, int32_t s);
    void takeMount(SFeedFields& io, int32_t s, int32_t mountType);
    void feedStab(SFeedFields& io, int32_t mountType);
    void feedBite(SFeedFields& io, int32_t s, int32_t mountType, float amount);
    void feedBloodStorm(const SFeedFields& io, int32_t s, float amount);
    void feedRelease(int32_t s, int32_t mountType);
    // A drained soldier at the last level breaks free (false); else the level follows feedTimer.
    bool struggleOrBreakFree(SFeedFields& io, int32_t s);
    void loseBlood(SFeedFields& io, float amount);
    // The feeder's placement in the world, kept in lastMountPosition and lastMountAngles.
    void placeFeeder(SFeedFields& io, int32_t s, int32_t mountType);
    // The heroine's harpoon commands 0 hook .. 6 tear; the answer goes back in the request.
    void harpoonMe(SFeedInfo& feed) override;
    // A riding daemite's latch requests: latch on, struggle, slurp, wait, burst.
    void acceptLatch(SLatchRequest* request) override;
    // The part may be torn off by the harpoon: limbs, heads, hat, hands and the small kit.
    bool canRipPart(int32_t part) const;
    // The mount type of the motion state and the body: 0 on his back, 1 on his front, 2 and 3
    // standing (from the front, from behind), 5 none.
    int32_t mountTypeFor(int32_t state, bool fromBehind) const;

    // ---- the soldier's behaviour by motion state ----
    // Asks the motion controller for desiredState.
    virtual void handleMotionState(int32_t state, float dt);
    // The handler's families of states; each answers whether s is one of its states.
    // Standing, crouching and walking states that think and select the next motion.
    bool thinkingState(int32_t s, float step);
    // Throws, reloads, pick-ups and the other standing actions.
    bool actionState(int32_t s);
    // Block pairs, the spine bleed, the crawl, jumps, falls and the landing.
    bool guardFallOrCrawlState(int32_t s, float step);
    bool strikeState(int32_t s, float step);
    // Knocked down, choosing how to get up, getting up.
    bool knockDownState(int32_t s);
    bool dyingState(int32_t s);
    // The jetpack soldier shot down falls, may fire wildly and crashes near the ground.
    void shotDownFall();
    // Dead, fed on, the panic states and the end of an infestation.
    void lateState(int32_t s, float step);
    void panicState(int32_t s, float step);
    // Goal, destination and steering, under the AI.
    void thinkIfAi(float step);
    void stopJet();
    void turnTowardVictim(CCharacter* victim, float step, float rate);
    void stopHeldGunFiring();

    // ---- damage, wounds, falls and speech (core/creatures/soldier/soldierDamage.cpp, soldierWounds.cpp) ----
    // Set when a blast took the whole body apart: no blood pool under the remains.
    uint8_t blownApart = 0;
    // The height a scripted-walk fall began at.
    float fallStartHeight = 0.0f;
    uint8_t cowering = 0;

    void takeDamage(SDamageInfo& hit) override;
    // The steps of a hit, in order.
    // False when the hit does not count: invulnerable, self-inflicted or a repeated serial.
    bool enterHit(SDamageInfo& hit, const CCharacter* attacker);
    // Another soldier's fire may miss; it is softened for officers.
    bool ignoresSoldierFire(SDamageInfo& hit, CCharacter* attacker);
    // The stalker is never dismembered; true when the blow is blocked.
    bool stalkerGuard(SDamageInfo& hit, bool guarded);
    // Severing, hands and part scaling of everyone but the stalker; true when the blow is blocked.
    bool woundPart(SDamageInfo& hit, bool guarded);
    // False when the hit skips the dismemberment and the part scaling; a strap-on hit by a blast
    // goes to the trunk.
    bool redirectHit(SDamageInfo& hit) const;
    bool mayDismember(SDamageInfo& hit, bool guarded);
    // Rolls the sever chance and severs; says whether something came off or the jetpack caught fire.
    int32_t dismember(SDamageInfo& hit, bool mayCut);
    // The severing of each kind of blow.
    void blowApart(const CVector& force, bool trunkToo);
    void severHead(const CVector& force);
    void severLegsAtWaist(CVector& force);
    void severTrunk(bool upper, CVector& force);
    void severStruckPart(int32_t part, CVector& force);
    void showSlot(int32_t slot);
    // Lost hands drop what they hold; the amount scaled by the part struck.
    void scaleByPart(SDamageInfo& hit, bool guarded, bool dismembered);
    // The stalker's staged ambush events; the damage stops at the lowest threshold crossed.
    float stalkerStages(float d);
    // Takes d off the hit points; false when the hit ends here (dying, dead or just killed).
    bool applyHitDamage(SDamageInfo& hit, int32_t s, float d, bool& react);
    void reactToHit(SDamageInfo& hit, int32_t s, bool hatOn);
    // Helmets, the jetpack and hard kit answer as metal.
    bool hitTest(CCollisionInfo& query) override;
    // A helmet in the hat slot or the jetpack; for a bullet's segment also the hard kit.
    bool isMetalPart(int32_t part, bool segment) const;
    // The limb, trunk and head bones of the shown parts, at most 14.
    int32_t getTargetPoints(CVector* points) override;
    // 0 alive, 1 dying (229..258), 2 dead (259..284 or not live).
    int32_t deathState() override;
    // The fed-on states 314..320.
    bool inClassMotionRange() override;
    // Bleeding, stump blood, the crippled jetpack and the maimed cry; the body state 0, 1, 2, 4 or 5.
    virtual int32_t updateWounds(float dt);
    // Falls, knock-downs, get-ups and crawls of a scripted walk; true when it chose the motion.
    virtual bool checkFall(int32_t state);

    // ---- hit reactions, hit effects and death motions (core/creatures/soldier/soldierHits.cpp,
    // soldierDeath.cpp) ----
    // Of a hit record, the blow's kind is damageCode, its force direction, its blood factor
    // bloodFactor and, without a source, hitPoint gives where it came from.
    enum EHitQuadrant : int32_t { kQuadrantBack, kQuadrantLeft, kQuadrantRight, kQuadrantFront };
    // The serial this soldier puts into the hits it deals; renewed when a blow knocks it down.
    uint32_t attackSerial = 0;
    // The cool-down between hit reactions; counted down by the timer update.
    float hurtTimer = 0.0f;
    // Where the hit came from in the soldier's own frame: its source, else its hit point.
    CVector hitDirection(const SDamageInfo& hit) const;
    // The yaw of the direction (0 straight ahead, positive to the right); a zero or unusable
    // direction counts as straight ahead.
    static float hitAngle(const CVector& direction);
    // Back beyond 135 degrees either way, left from -135 to -45, right from 45 to 135, else front.
    static int32_t hitQuadrant(float angle);
    // The reaction state for the hit in the motion state, or -1 for none; may knock the soldier back.
    int32_t chooseHitReaction(SDamageInfo& hit, int32_t state, bool hatOn);
    // Pushes the soldier away from the blow at the angle, may drop its gun, and turns it so that
    // the blow's quadrant faces the source squarely.
    void knockBack(float angle, SDamageInfo& hit);
    // With the chance, the gun in the carry hand is let go (an empty one keeps some rounds).
    void dropWeaponChance(int32_t hand, float chance);
    // The pulled grenade in the hand falls live and the soldier takes cover.
    void dropLiveGrenade();
    // Limb sound and a blood spray from the upper spine, upward when forward.
    void bleedFromSpine(bool forward);
    // Starts dying from the hit: hit points 0 and the death motion of stance, body and blow.
    virtual void die(SDamageInfo& hit);
    // The death state of a standing soldier by the blow's quadrant, the part hit and the direction.
    int32_t standingDeathState(int32_t quadrant, int32_t part, const CVector& direction) const;

    // ---- the rest of damage, wounds and falls (core/creatures/soldier/soldierDamage.cpp, soldierWounds.cpp) ----
    // The strike window of the state (window 1 the second blow of a double strike); true on a hit.
    // A state outside the strike table strikes nothing.
    virtual bool meleeStrike(int32_t state, int32_t window);
    // Requests the motion state: desiredState and the motion controller.
    void requestState(int32_t state);
    // The slot holds a part and the model part is that part.
    bool isSlotPart(int32_t part, int32_t slot) const;
    // A blow in a guard state from the front (or from nobody).
    bool isMetByGuard(const SDamageInfo& hit, int32_t state) const;
    // Cuts the slot's part (and what hangs from it) off along the direction, when shown.
    void severPiece(int32_t slot, const CVector& along);
    // The same for a model part that may be in no slot.
    void severModelPart(int32_t part, const CVector& along);
    // Dies of its wounds: a fresh hit record at the soldier's position.
    void dieOfWounds();
};

// ---- the weapon a character holds (core/creatures/soldier/soldierWeapons.cpp) ----
class CWeapon;
// The weapon in the character's weapon hand (a soldier's right hand, else the first hand holding
// one), or null.
CWeapon* getHeldWeapon(CCharacter* character);
// That weapon's effective range; 0 without one.
float getHeldWeaponRange(CCharacter* character);
