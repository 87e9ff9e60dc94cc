#pragma once
#include "core/anim/bonesim.h"
#include "core/characters/harpoonRequest.h"
#include "core/characters/hero.h"
#include "core/characters/layerAction.h"
#include "core/characters/trailRibbon.h"
#include "support/CBoundingBox3D.h"
#include "support/xform.h"

#include <cstdint>

class CChain;
class CCollisionInfo;

// The values of CHero::heroType.
constexpr int32_t kHeroHeroine = 1;
constexpr int32_t kHeroMentor = 2;
constexpr int32_t kHeroButcheress = 3;
constexpr int32_t kHeroHeroineAlt = 4;

// What a hero type selects.
struct SHeroTypeInfo {
    int32_t type;
    const char* model;
    const char* boneSimFile;
    const char* soundPrefix;
    // Left blade's two bones, then the right blade's.
    const char* bladeBones[4];
    int32_t maxCombo;
    const char* dieSound;
    const char* gruntSound;
    const char* hurtSound;
};

// The row of a hero type; null for a value that is none of the four.
const SHeroTypeInfo* findHeroType(int32_t type);

constexpr int32_t kMaxCarryHand = 15;
constexpr int32_t kAttachPointCount = 11;
constexpr int32_t kTargetListSize = 512;
// How near a gun or health item must be for her to take it: the sphere around her pelvis, then
// the reach with heights ignored (4.9 squared).
constexpr float kPickUpRadius = 7.0711f;
constexpr float kPickUpReachSq = 24.01f;
constexpr int32_t kGunLayerTransitions = 28;
// How many serials she remembers besides the last one that hurt her.
constexpr int32_t kEarlierDamageSerials = 7;
constexpr int32_t kBodyBoneCount = 32;
constexpr int32_t kArmChainLength = 14;
constexpr int32_t kAttackMotionCount = 18;
constexpr int32_t kHeroineTuningCount = 19;

// Indices into bodyBones.
constexpr int32_t kBodyHead = 0;
constexpr int32_t kBodyLeftFoot = 7;
constexpr int32_t kBodyRightFoot = 8;
constexpr int32_t kBodyRightCalf = 14;
constexpr int32_t kBodyLeftHand = 15;
constexpr int32_t kBodyRightHand = 16;
constexpr int32_t kBodyNeck = 24;
constexpr int32_t kBodyFirstBlade = 28;

// The attach points, in the order of the built-in table; each hero keeps their carry-hand indices.
enum EAttachPoint : int32_t {
    kAttachBackRight,
    kAttachBackLeft,
    kAttachBackTop,
    kAttachLeftThigh,
    kAttachRightHip,
    kAttachLeftHip,
    kAttachRightThigh,
    kAttachRightGrenade,
    kAttachLeftGrenade,
    kAttachRightHand,
    kAttachLeftHand,
};

// One gun hand of the heroine.
struct SWeaponHand {
    // 1 left, 2 right.
    int32_t side = 0;
    // The hand's own carry hand ("LEFT_HAND" / "RIGHT_HAND").
    int32_t carryHand = -1;
    // The holster the held gun goes back to; -1 none.
    int32_t reservedHand = -1;
    // The holster whose gun the hand wields; -1 the hand's own point.
    int32_t wieldedHand = -1;
    CBraskActor* target = nullptr;
    int32_t aimMode = 0;
    CVector aimPoint = {0.0f, 0.0f, 0.0f};
    // 1 fire when ready, 2 hold, 0 none.
    int32_t fireRequest = 0;
};

// One edge of a trail, in the frame of a bone.
struct STrailEdgePoint {
    int32_t enabled = 0;
    int32_t bone = -1;
    float weight = 1.0f;
    CVector offset = {0.0f, 0.0f, 0.0f};
};

struct STargetEntry {
    CBraskActor* actor = nullptr;
    float distanceSq = 0.0f;
    uint8_t visible = 0;
    int32_t kind = 0;
};

struct SBladeSweep {
    CVector hilt = {0.0f, 0.0f, 0.0f};
    CVector tip = {0.0f, 0.0f, 0.0f};
    CVector tipPrev = {0.0f, 0.0f, 0.0f};
};

// A pose laid over one bone after the motions.
struct SBonePoseOverride {
    int32_t active = 0;
    float weight = 0.0f;
    int32_t bone = -1;
    CVector position = {0.0f, 0.0f, 0.0f};
    CVector angles = {0.0f, 0.0f, 0.0f};
};

// The movement tuning that the last set-up of a heroine copied; read by her moves.
struct SHeroineTuning {
    float maxMoveSpeed;
    float value1;
    float value2;
    float value3;
    float value4;
    float value5;
    float jumpSpeedDivisor;
    float value7;
    float carriedSpeedScale;
    float fallSpeedLimit;
    float value10;
    float shortHopGravity;
    float value12;
    float value13;
    float value14;
    float value15;
    float value16;
    float value17;
    float value18;
};
extern SHeroineTuning gHeroineTuning;

// Angle ranges (pitch, yaw, roll) the heroine's arms may aim through; rebuilt at every set-up.
extern CBoundingBox3D gArmAngleBoxA;
extern CBoundingBox3D gArmAngleBoxB;
extern CBoundingBox3D gArmAngleBoxC;

constexpr float kMaxBloodlust = 30.0f;
// The heroine's controller rumble (startRumble); tests record it.
extern void (*gHeroineRumble)(int32_t type, int32_t selection, float parameter, float duration);

// The heroine's per-frame working values, handed from her process to the state rules and moves.
struct SHeroFrame {
    float dt = 0.0f;
    // The current motion's state at decision time and its normalized frame.
    int32_t state = -1;
    float normalizedFrame = 0.0f;
    // -1 none.
    int32_t requestedState = -1;
    bool changeAllowed = true;
    bool grounded = false;
    bool jump = false;
    bool noLook = false;
    // 0..4: how the frame's step is made.
    int32_t movementMode = 1;
    // The gravity of this frame.
    float gravity = 0.0f;
    float runSpeed = 0.0f;
    float turnStep = 0.0f;
    // The root translation the motion produced this frame, her frame.
    CVector motionOffset = {0.0f, 0.0f, 0.0f};
    // The state rule of the dead state skips the moves, the step and the state change.
    bool skipToHair = false;
};

// The character the player drives, and the heroes scripts set against her.
class CMainCharacter : public CHero {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    static CBraskActor* create();

    // 1: bookkeeping.
    float deathFloat = 0.0f;
    float stickAngle = 0.0f;
    CVector followStep = {0.0f, 0.0f, 0.0f};

    // 2: model parts, -1 when the model lacks one.
    int32_t waistPart = -1;
    int32_t rightHandPart = -1;
    int32_t leftHandPart = -1;
    int32_t leftArmPart = -1;
    int32_t rightArmPart = -1;
    int32_t leftShinPart = -1;
    int32_t rightShinPart = -1;
    int32_t leftThighPart = -1;
    int32_t rightThighPart = -1;
    int32_t leftEyePart = -1;
    int32_t rightEyePart = -1;
    int32_t mouthPart = -1;
    int32_t leftForearmPart = -1;
    int32_t rightForearmPart = -1;
    int32_t headModelPart = -1;
    int32_t torsoPart = -1;
    int32_t leftEvilEyePart = -1;
    int32_t rightEvilEyePart = -1;
    int32_t evilHandPart = -1;
    int32_t evilMouthPart = -1;

    // 3: the mentor's parts.
    int32_t hatPart = -1;
    int32_t necklacePart = -1;
    int32_t armbandsPart = -1;
    int32_t holsterPart = -1;
    int32_t leftBladePart = -1;
    int32_t rightBladePart = -1;
    int32_t leftHiltPart = -1;
    int32_t rightHiltPart = -1;

    // 4.
    SWeaponHand leftWeaponHand;
    SWeaponHand rightWeaponHand;

    // 5: left blade, right blade, left leg, right leg.
    STrailRibbon bladeTrails[4] = {};
    // 6: two edges per trail.
    STrailEdgePoint trailEdgePoints[8];

    // 7: aim targets.
    float targetRefreshTimer = 0.0f;
    int32_t targetCursor = 0;
    CBraskActor* aimTarget = nullptr;
    int32_t aimTargetKind = 0;
    int32_t targetCount = 0;
    STargetEntry targetList[kTargetListSize];

    // 8.
    uint8_t noIdleFidget = 0;
    CVector workVectors[20] = {};

    // 9.
    int32_t throwWord = 0;
    SQuat throwPoses[5] = {};

    // 10: movement extras.
    uint8_t airHarpoonAllowed = 0;
    // The jump-land byte: the spiral kick's path ends on something, so the kick's state rule
    // looks for a victim ahead at its end.
    uint8_t airByte = 0;
    uint8_t airTurnAllowed = 0;
    CVector carriedSpeed = {0.0f, 0.0f, 0.0f};
    int32_t landedThisFrame = 0;
    float farFloat = 0.0f;
    float bloodlustMeter = 0.0f;
    float rageBlend = 0.0f;
    float previousHitPoints = 0.0f;
    float lowHealthTimer = 0.0f;
    int32_t lowHealthWord = 0;
    uint8_t lowHealthCheck = 0;

    // 11: spiral kick and arm chains.
    int32_t spiralKickWords[4] = {};
    int32_t spiralKickMaterial = 0;
    float spiralKickTimer = 0.0f;
    uint8_t spiralKickReady = 0;
    CVector spiralKickStart = {0.0f, 0.0f, 0.0f};
    CVector spiralKickEnd = {0.0f, 0.0f, 0.0f};
    SQuat armPoses[4] = {};
    int32_t armWords[2] = {};
    SLayerActionControl rightArmLayer;
    SLayerActionControl leftArmLayer;
    // Left then right, upper arm to blade tip.
    int32_t armChainBones[2][kArmChainLength] = {};
    int32_t armChainsFound = 0;

    // 12: grenade and feeding.
    float grenadeWindUp = 0.0f;
    CBraskActor* feedVictim = nullptr;
    uint8_t feedReleased = 0;
    uint8_t feedFromBehind = 0;
    float biteCamDistance = 0.0f;
    float feedVictimYaw = 0.0f;
    CVector feedPoint = {0.0f, 0.0f, 0.0f};
    uint8_t feedFlag = 0;
    CVector feedAnchor = {0.0f, 0.0f, 0.0f};
    float feedBlend = 0.0f;
    float mashWindow = 0.0f;
    float mashCount = 0.0f;
    float mashRate = 0.0f;
    float feedTime = 0.0f;
    float feedDuration = 0.0f;
    float feedDrainRate = 0.0f;
    float invulnerableTimer = 0.0f;
    SBonePoseOverride bonePoseOverride;

    // 13: harpoon and body turn.
    int32_t harpoonState = 0;
    CChain* harpoonChain = nullptr;
    CBraskActor* harpoonTarget = nullptr;
    // Set by die(), cleared while she has hit points: the death starts once.
    uint8_t deathStarted = 0;
    int32_t harpoonMode = 0;
    float harpoonReelTime = 0.0f;
    float harpoonPullTimer = 0.0f;
    int32_t railState = 0;
    float onRailTimer = 0.0f;
    float locomotionBlend = 0.0f;
    int32_t bodyTurnMode = 0;
    SQuat bodyTurn = {1.0f, 0.0f, 0.0f, 0.0f};

    // 14.
    CBoneSim hairSim;

    // 15: motion bookkeeping.
    uint8_t holsterHidden = 0;
    float motionFloat = 0.0f;
    float jumpFrameCount = 0.0f;
    int32_t jumpMotion = -1;
    // "blend_walk_n", "blend_dash_n", "blend_dash_bigGun", "blend_run_s".
    int32_t blendMotions[4] = {-1, -1, -1, -1};
    int32_t gunLayerActions[kGunLayerTransitions] = {};
    int32_t lastDamageSerial = 0;
    // The serials that hurt her before the last, newest first: the strikes of several attackers
    // overlap, each presenting its serial every frame of its window, and each hurts her once.
    int32_t earlierDamageSerials[kEarlierDamageSerials] = {};
    int32_t swingSerials[4] = {};
    uint8_t idleFidgetRing[8] = {};
    int16_t fidgetWord = 0;
    float blinkTimer = 0.0f;
    // Kept as full words: the event commands write them as such.
    int32_t zoomAvailable = 0;
    int32_t slowMoAvailable = 0;
    int32_t maxComboNormal = 0;
    int32_t maxComboRage = 0;
    int32_t fightState = 0;
    uint8_t fightByte = 0;
    CVector fightVector = {0.0f, 0.0f, 0.0f};
    int32_t fightWord = 0;
    uint8_t fightFlag = 0;
    float strikeLandedTimer = 0.0f;
    int32_t comboCount = 0;
    uint8_t strikeLanded = 0;
    float tauntCooldown = 0.0f;
    int32_t tauntWord = 0;
    float tauntTimer = 0.0f;
    int32_t lastTauntKind = 0;
    int32_t tauntWords[3] = {};
    int32_t jumpSoundHandle = 0;
    int32_t swingSoundHandle = 0;
    int32_t surpriseSoundHandle = 0;
    int32_t landingSoundHandle = 0;
    int32_t windUpSoundHandle = 0;
    int32_t cutSoundHandle = 0;
    int32_t dismemberSoundHandle = 0;
    int32_t limbHitSoundHandle = 0;
    int32_t chainSoundHandle = 0;
    int32_t otherSoundHandles[6] = {};
    uint8_t forceGroundType18 = 0;
    int32_t lightAttackSide = 0;
    int32_t attackSideWord = 0;
    int32_t unreadWords[2] = {};

    // 16: limb tracking.
    CVector leftHandPoint = {0.0f, 0.0f, 0.0f};
    CVector rightHandPoint = {0.0f, 0.0f, 0.0f};
    CVector bladeTipVelocity[2] = {};
    CVector leftFootPoint = {0.0f, 0.0f, 0.0f};
    CVector rightFootPoint = {0.0f, 0.0f, 0.0f};
    CVector legVelocity[2] = {};

    // 17.
    SLayerActionSet gunLayers;

    // 18: idling and turning.
    float idleFidgetTimer = 0.0f;
    uint8_t countdownFlag = 0;
    float countdown = 0.0f;
    float turnLingerTimer = 0.0f;
    CVector turnVector = {0.0f, 0.0f, 0.0f};
    float quickTurnYaw = 0.0f;
    int32_t turnWord = 0;
    float turnFloats[2] = {};
    float lastVerticalSpeed = 0.0f;
    uint8_t turnFlag = 0;

    // 19: -1 when missing.
    int32_t bodyBones[kBodyBoneCount];

    // 20.
    float scales[6] = {};
    uint8_t lowHealthWarned = 0;
    uint8_t bloodRagePromptShown = 0;

    // 21: left blade, right blade.
    SBladeSweep bladeSweeps[2];

    // The built-in attach points' carry hands, by EAttachPoint; -1 when missing.
    int32_t attachHands[kAttachPointCount];

    // ---- kept for the event commands ----
    int32_t inSunlight = 0;
    int32_t comboLevel[2] = {0, 0};

    // ---- motion events (core/characters/heroine/mainEvents.cpp) ----
    // Seconds the feet stay bloody after a blood pool.
    float bloodyFeetTimer = 0.0f;
    CBraskActor* spiralKickVictim = nullptr;
    int32_t bootSoundHandle = 0;
    int32_t grenadeCookSoundHandle = 0;
    // The move logic's attack choice; Dorid Ored starts with 1.
    int32_t attackChoice = 0;
    // Plays her motions for the frame time and acts on every event they reach.
    void advanceMotion(float t);
    // One event's action, before the footstep handling.
    void handleMotionEvent(int32_t event);
    // The voice line of the hero type's format with the number; nothing while she speaks.
    void speakLine(const char* format, float value);
    // Event 2012: the spiral kick lands on spiralKickVictim.
    void spiralKickImpact();
    // The harpoon throw (latch: it may catch on a latch point) and the grenade throw.
    void throwHarpoon(bool latch);
    bool throwGrenade(SWeaponHand& hand);
    // ---- poses and rail alignment ----
    // The procedural poses run only while set.
    uint8_t posesEnabled = 0;
    // Yaw lean, pitch lean; both turn Spine1 and Spine2.
    SQuat spineLean[2] = {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
    // Right, left.
    SQuat upperArmAim[2] = {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
    SQuat forearmAim[2] = {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
    // Spine1, Spine2, the upper arms.
    SQuat twoHandAim[3] = {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
    float twoHandAimBlend = 0.0f;
    // Left, right.
    float wooPoseWeight[2] = {0.0f, 0.0f};
    uint8_t armsAiming = 0;
    // Model space.
    CVector targetPoints[kMaxTargetPoints] = {};
    int32_t targetPointCount = 0;
    float railPoseValue = 0.0f;
    float railPoseRate = 0.0f;
    uint8_t railLandable = 0;
    // Seconds of rail balance; drives the wobble pose while railState is 2 or 3.
    float railBalanceTimer = 0.0f;

    // ---- harpoon (core/characters/heroine/mainHarpoon.cpp) and its aim limits (core/characters/heroine/mainAim.cpp) ----
    // The actor the harpoon brought in to her; a grab takes it first.
    CBraskActor* harpoonPulled = nullptr;
    // Flight direction; a throw without an aim leaves it unnormalised.
    CVector harpoonDirection = {0.0f, 0.0f, 1.0f};
    // The catch or latch answer kept from the flight.
    SHarpoonExchange harpoonAnswer;
    // Where the caught actor asked to be held when the pull ended.
    CVector harpoonHoldPosition = {0.0f, 0.0f, 0.0f};
    CVector harpoonHoldAngles = {0.0f, 0.0f, 0.0f};
    void flyHarpoon(float t, int32_t& requested, bool latch);
    void updateHarpoonChain();
    void reelHarpoon(float t);
    void attachHarpoonTarget(const SHarpoonExchange& answer);
    // The world point of a bodyBones entry; her position when the bone or her model is missing.
    CVector bodyBonePoint(int32_t entry);
    // The hand's aim box widened by scale and raised by her look pitch; true for mode 2.
    bool getAimLimits(const SWeaponHand& hand, int32_t mode, CBoundingBox3D& out, float scale);
    bool isOutsideAimLimits(float maxDistanceSq, const CVector& point, const CBoundingBox3D& box);

    // ---- rails and jump kicks (core/characters/heroine/mainRails.cpp) ----
    CVector railPoint = {0.0f, 0.0f, 0.0f};
    // Unit, pointing downhill.
    CVector railDirection = {0.0f, 0.0f, 1.0f};
    float railFriction = 0.0f;
    float railSlideSpeed = 0.0f;
    // 999 right after a jump starts.
    float jumpHoldTimer = 0.0f;
    // Sideways, upward, forward.
    float jumpLaunch[3] = {0.0f, 0.0f, 0.0f};
    void updateRailBalance(float t, int32_t& requested);
    void railJump(int32_t& requested);

    // Evaluates the motion and lays the procedural layers over it.
    void updatePose(float dt);
    // Blends the rail balance motion toward the value (the rail's slope).
    void blendRailPose(float dt, float value, const char* motionName);
    // Steers the frame's step (her frame, changed in place) along a nearby rail.
    void alignToRail(bool grounded, bool& jumping, CVector& step);
    // Rebuilds targetPoints from the parts still attached.
    void refreshTargetPoints();
    // Clamps the rotation's (pitch, yaw, roll) into minimum..maximum.
    static SQuat& clampQuatAngles(SQuat& q, const CVector& minimum, const CVector& maximum);
    // The four locomotion blends by the stick.
    void blendLocomotion();
    // The arms' gun-layer poses weighted onto the evaluated pose (core/characters/heroine/mainGunHands.cpp).
    void applyArmGunPoses();
    // The root blend toward the stored feeding pose.
    void applyFeedAlignment();
    // The bone's turn toward the hand's target (or 40 ahead along her look); the identity when the
    // hand holds no weapon.
    void aimWeaponHand(SQuat& out, int32_t bone, SWeaponHand& hand);

    // ---- the per-frame process (core/characters/heroine/mainProcess.cpp) ----
    // The hero's death: state 40, the death line, the harpoon let go.
    void die();
    // Forgets a feed victim, harpoon target or pulled actor that was destroyed or went dormant; such
    // an actor is never asked again.
    void dropAbsentPartners();
    // The camera view record's mode while one follows her, else viewModeRequest.
    int32_t currentViewMode();
    // Step 15: one sight test per frame, a rebuild of targetList every 0.7 s.
    void refreshAimTargets(float dt);
    // The rebuild of step 15 from the actors found around her: kinds, entries and their order.
    void rebuildAimTargets(CBraskActor* const* candidates, int32_t count);
    // The look target; the frame's step, the move and the speeds after it.
    void processLook(const SHeroFrame& frame, bool zoomView);
    void processMove(SHeroFrame& frame, int32_t followResult, bool zoomView, bool rage);
    // The steps of the process, in order.
    void blink(float dt);
    void showMentorParts();
    // A feed left outside the feeding states is ended; the grenade wind-up sound stops outside its states.
    void endStateSounds(int32_t s);
    void updateStickAngle();
    void taunt(int32_t s, float dt);
    // The hands' and feet's world points and speeds.
    void updateLimbSpeeds(float dt);
    void updateLookPitch(float dt, bool zoomView);
    void countFrameTimers(float dt);
    // The Dorid Ored view drains the meter; an empty meter ends it.
    void drainDoridOred(float dt);
    // The body turn the previous frame's state rule asked for.
    void turnBody(int32_t s, float dt);
    // Following and the scripted walk; the follow result (0 none, 1 following, 2 walking on a script).
    int32_t followAndScriptedWalk(SHeroFrame& frame);
    // The turn step, run speed, locomotion request, yaw and the long fall of the decision.
    void setUpDecision(SHeroFrame& frame, int32_t s, bool player, bool hasMotions, bool zoomView, bool rage);
    // The moves, the look, the step, the motion rate, the state change and the pose.
    void runMoves(SHeroFrame& frame, int32_t followResult, bool hasMotions, bool zoomView, bool rage);
    void doridOredButton(SHeroFrame& frame, bool rage);
    // The motion rate follows the stick.
    void advanceMotionByStick(int32_t s, float dt, bool rage);
    // q moves toward target by amount (a rate times the frame time); a quaternion that lost its
    // length becomes the identity, one slightly off unit length is normalised.
    static void approachQuat(SQuat& q, const SQuat& target, float amount);
    // 1 while the scripts hold her swallowed: the process asks for state 66.
    int32_t swallowWord = 0;
    // The spiral kick's sound, started by the jump step and faded out by the process.
    int32_t spiralKickSoundHandle = 0;

    // ---- the state rules and feeding (core/characters/heroine/mainStates.cpp, core/characters/heroine/mainFeed.cpp) ----
    // Step 20: the rule of the current state.
    void applyStateRule(SHeroFrame& frame);
    // The rules by family of states; each answers whether the state is one of its own.
    // Stand, fidgets, ready, the grenade states, swallowed and dead.
    bool standingStateRule(SHeroFrame& frame);
    // Blade attacks, the spiral kick, the recoil, the surprise attack and the quick turn.
    bool attackStateRule(SHeroFrame& frame);
    // Jumps, landings, rail landings, falls, drops and the runs.
    bool jumpAndFallStateRule(SHeroFrame& frame);
    // The harpoon, feeding and the Dorid Ored wind-up and release.
    bool feedHarpoonAndRageStateRule(SHeroFrame& frame);
    // Tells feedVictim the feed has ended (kind 7) and sets feedReleased; nothing without a victim
    // or when it is removed or dormant.
    void sendFeedEnd();
    // The way back to feedAnchor in her frame, zero when a segment 3.0 above both points meets the world.
    CVector feedWayBack();
    // Speaks the feeding line unless she is speaking.
    void playFeedSound();
    // The current motion has reached its last frame (current frame > frame count - 1.1).
    bool atMotionEnd();
    // The feeding states: seize (67, 71), hold (68), drink (69), off the ground (75), release
    // (70, 72, 73).
    void feedSeize(SHeroFrame& frame);
    void feedHold(SHeroFrame& frame);
    void feedDrink(SHeroFrame& frame);
    void feedOffGround(SHeroFrame& frame);
    void feedRelease(SHeroFrame& frame);
    // Ends the feed from the current state; quietly (73 from 75) leaves the victim untold.
    void endFeed(SHeroFrame& frame, bool quietly);
    // Between minimum and maximum blood particles of a character victim from a point just ahead of
    // her jaw; nothing without a jaw bone or a character victim.
    void spawnFeedBlood(int32_t minimum, int32_t maximum);

    // ---- controls and moves (core/characters/heroine/mainMoves.cpp) ----
    static bool isStandingState(int32_t s);
    static bool isAttackState(int32_t s);
    static bool isQuickTurnState(int32_t s);
    static bool isAirborneState(int32_t s);
    static bool isHarpoonState(int32_t s);
    static bool isAirHarpoonState(int32_t s);
    static bool isPowerMoveState(int32_t s);
    static bool isComboStartState(int32_t s);
    static bool isMeleeRefusedState(int32_t s);
    static int32_t attackLevel(int32_t s);
    int32_t chooseAttack(int32_t direction, int32_t combo);
    static int32_t rageAttack(int32_t s);
    void chooseLocomotionState(int32_t& requested);
    void walkToScriptDest(const CVector& step, int32_t& requested);
    void meleeAttack(int32_t s, int32_t& requested);
    // True on a stopping hit.
    bool strikeByState(int32_t s);
    int32_t playSwingSound(int32_t level, int32_t flag);
    void weaponAttack(int32_t s, int32_t& requested);
    void quickTurn();
    // True when a grab (bite) started.
    bool startGrab(int32_t& requested);
    // 0 none, 1 a breakable aim target, 2 a disliked living character.
    int32_t targetKind(CBraskActor* actor);
    void updateTrails(int32_t s, float f, float dt);
    // True when she ends on the ground; ground gets the actor she stands on (or null).
    bool probeMove(const CVector& step, CBraskActor** ground);
    // ---- controls and moves: what the moves keep ----
    // Where a harpoon throw leaves the left hand, model space.
    CVector harpoonOrigin = {0.0f, 0.0f, 0.0f};
    // Left, right: the hand's gun has fired since it was last stopped.
    uint8_t gunFired[2] = {};
    // The world point of a trail edge point; false when the point is disabled or its bone missing.
    bool edgePointWorld(int32_t point, CVector& out);
    // The power move for a target by the height of its centre above her: 106 high (and without a
    // target), 107 middle, 108 low.
    int32_t powerMoveFor(CBraskActor* target);
    // Asks the victim to be fed on and, when it accepts, seizes it; true when it accepted.
    bool beginBite(CBraskActor* victim);
    // Hands the guns to the weapon hands again after one left a hand; notify tells the HUD
    // (core/characters/heroine/mainGunHands.cpp).
    void assignHandWeapons(bool notify);

    // ---- rules, rails, feeding victims and harpoon (core/characters/heroine/mainRules.cpp,
    // core/characters/heroine/mainRails.cpp, core/characters/heroine/mainFeedVictim.cpp, core/characters/heroine/mainHarpoon.cpp);
    // scripted fights (core/characters/heroine/mainFight.cpp), gun pick-up and hand targets
    // (core/characters/heroine/mainGuns.cpp, core/characters/heroine/mainAim.cpp) and weapon hands
    // (core/characters/heroine/mainGunHands.cpp) ----
    CCharacter* findTauntTarget();
    // Sets aimTarget and aimTargetKind.
    void chooseMeleeTarget(int32_t attackKind);
    int32_t getMotionTimeEffect();
    bool resolveSpiralKickContact(int32_t& nextState, bool searchAhead);
    void updatePrompts();
    // delta: her frame.
    void updateRailSlide(float t, CVector& delta, int32_t& requested);
    int32_t handleJumpButton(float t, int32_t& requested);
    void chooseFeedVictim();
    CVector& getFeedVictimHeadPoint(CVector& out);
    void startBiteCamera();
    void updateBiteCamera();
    void updateFeedHold(int32_t& turnKind, float& turnAmount, float turnInput, CBraskActor* victim);
    void updateHarpoon(float t, int32_t& requested);
    void updateScriptedFight();
    virtual bool setFightState(int32_t state);
    void pickUpGuns();
    // While hurt, takes one use of a health item she walks over; an item with no uses left is
    // switched off.
    void pickUpHealth();
    // Puts a gun into a carry hand; over blendTime it eases from where it is into the hand's grip.
    void carryGun(int32_t hand, CBraskActor* gun, float blendTime);
    // A gun's placement relative to a carry hand's bone: the fixed grip for a thrown weapon in a
    // hand point, else the attach point's own offset and orientation.
    SXform gunGrip(int32_t hand, CBraskActor* gun);
    void updateWeaponHands(float t);
    void cycleWeaponMode();
    void chooseHandTargets();
    // The aim-target order: true when a comes before b.
    static bool aimTargetBefore(const STargetEntry& a, const STargetEntry& b);

    // ---- targeting and gun aim (core/characters/heroine/mainAim.cpp); weapon list and gun pick-up
    // (core/characters/heroine/mainGuns.cpp) ----
    // The nearest living character within 60 that dislikes her; null for none.
    CCharacter* findNearestHostile();
    // Three-way order of two carried actors (negative: a ranks first).
    static int32_t compareGuns(CBraskActor* a, CBraskActor* b);
    // The carry hand whose gun ranks lowest among those that accept the mask; -1 none.
    int32_t bestHolster(int32_t typeMask);
    // The first empty carry hand that accepts the mask and is no weapon hand's.
    bool freeHolster(int32_t typeMask, int32_t& index);
    void dropAllGuns();

    // ---- weapon-hand actions (core/characters/heroine/mainGunHands.cpp) ----
    // 0 and 1 the gun group (highest / lowest ranked), 2 a thrown weapon, 3 a heavy weapon. The arm
    // gun poses apply only while posesEnabled is set; heavy and rocket weapons fire only once
    // twoHandAimBlend (the arms' readiness) reaches 0.9.
    int32_t weaponMode = 0;
    // Left, right: the gun an arm's firing actions carry; null in its other actions.
    CBraskActor* armLayerGun[2] = {};
    int32_t desiredHandAction(SWeaponHand& hand);
    void onHandActionReached(SWeaponHand& hand, int32_t code);
    // The arm action (11..14) that reaches the carry hand's attach point.
    int32_t holsterAction(const SWeaponHand& hand, int32_t carryHandIndex);
    bool mustPutAway(SWeaponHand& hand);
    void dropHandWeapon(SWeaponHand& hand);
    void storeHandWeapon(SWeaponHand& hand);
    void moveCarriedGun(int32_t from, int32_t to);
    void bindArmLayer(SWeaponHand& hand);
    bool gunFitsMode(SWeaponHand& hand, bool strict);
    CBraskActor* pickGunForMode(int32_t mode, CBraskActor* excluded);
    // The fire of actions 3, 16 and 19: the hand's weapon when it is ready, along the camera in zoom.
    void fireHandWeapon(SWeaponHand& hand, int32_t code);
    // Some carried weapon has a share above 0 in the mode.
    bool anyWeaponInMode(int32_t mode);

    // ---- Dorid Ored rules, HUD queries, feed victim and bite camera (core/characters/heroine/mainRules.cpp,
    // core/characters/heroine/mainFeedVictim.cpp) ----
    // Set while the current motion keeps the time effect 9 alive.
    uint8_t timeEffectLatched = 0;
    // While above 0 the time effect 9 is held back; the process sets it.
    float timeEffectTimer = 0.0f;
    // The bite camera's eye offsets behind and above the focus (the zoom, 20..33, is
    // biteCamDistance), its angles and its focus, each eased toward biteCamGoals.
    float biteCamEyeDistance = 0.0f;
    float biteCamHeight = 0.0f;
    CVector biteCamAngles = {0.0f, 0.0f, 0.0f};
    CVector biteCamFocus = {0.0f, 0.0f, 0.0f};
    struct SBiteCamGoals {
        float distance = 0.0f;
        float height = 0.0f;
        SQuat turn = {1.0f, 0.0f, 0.0f, 0.0f};
        CVector focus = {0.0f, 0.0f, 0.0f};
        uint8_t wideShot = 0;
    } biteCamGoals;
    // The root blend toward a stored world pose, applied once when flag is 1.
    struct SFeedAlignRequest {
        int32_t flag = 0;
        float weight = 0.0f;
        CVector position = {0.0f, 0.0f, 0.0f};
        CVector angles = {0.0f, 0.0f, 0.0f};
    } feedAlignRequest;
    // Clears the availabilities, the prompts' flags and the time-effect state (set-up).
    void clearRuleState();
    // 0.9, times 1.3 in Dorid Ored.
    float speedFactor();
    bool canActivateBloodRage();
    float bloodlustFraction() const;
    // 0 when the maximum is not positive.
    float healthFraction() const;
    // Modes 0..5; any other is fatal.
    bool isViewModeAvailable(int32_t mode);
    // Lets go of the victim once (feedReleased guards it): feedBlend 1 when it ends the drink or
    // the off-the-ground feed, the way back to feedAnchor in gFeedReleaseOffset and the end request.
    void releaseFeedVictim();
    bool getBiteCamera(SBiteCamera& out) const override;

    // ---- scripted hero fights (core/characters/heroine/mainFight.cpp) ----
    // Set when a change of fight state found no destination.
    uint8_t fightRetry = 0;
    CVector fightDestination = {0.0f, 0.0f, 0.0f};
    // Chosen afresh every frame; null when the hero has no fight.
    CBraskActor* fightTarget = nullptr;
    // The attack variant 1..4 the moves read when the fight presses Blade Attack.
    int32_t aiMoveChoice = 0;
    // The pit sequence has begun; one for all heroes, cleared while "AbovePit" is not set.
    static inline uint8_t pitPhaseStarted = 0;
    // Writes forward and strafe toward the point: 0 blocked, 1 under way, 2 arrived (the squared
    // horizontal distance is at most arrival).
    int32_t steerToward(const CVector& point, float arrival);
    bool chooseFightDestination(int32_t state, CVector& out);
    void chooseFightState(bool restart);
    // Already in an attack: the fight neither turns the hero nor presses attacks.
    static bool isFightBusyState(int32_t s);

    // ---- rendering (core/characters/heroine/mainRender.cpp) ----
    // The Dorid Ored wind-up spiral, shared by all heroes: particles owed to the next frame and the
    // spin angle of the last particle.
    static inline float spiralParticleCarry = 0.0f;
    static inline float spiralSpin = 0.0f;

    CMainCharacter();
    ~CMainCharacter() override;

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    int32_t renderSecondPass() override;
    int32_t getTargetPoints(CVector* points) override;
    void drawDebugInfo() override;
    void takeDamage(SDamageInfo& damage) override;
    CVector& getCenter(CVector& out) const override;
    const SActorType* getActorType() const override { return &actorType; }
    void exchangeProperties() override;
    int32_t dispositionToward(CBraskActor* actor) override;
    void getWeaponHudInfo(SWeaponHudInfo* info) override;
    SXform* getHandMatrix(SXform* out, int32_t hand) override;
    void holsterWeapon(bool holster) override;
    // True when either weapon hand holds a weapon.
    bool isWeaponDrawn() override;
    // What her guns aim at: the right hand's target, else the left hand's; null for none.
    CBraskActor* getCurrentAimTarget() override;

    // Drops every weapon the heroine holds.
    virtual void dumpWeapons();
    // Whether the player may ask for the zoom and the slow-motion views.
    bool isZoomAvailable() const;
    bool isSlowMoAvailable() const;

    // Sets the motion's frame rate so that it plays in frameCount / value seconds at 95 %.
    void setMotionRate(const char* motionName, float value);
    // Holstered guns drawn on the body or not.
    void setHolsterHidden(bool hidden);
    // The blade sweep segments of this frame.
    void updateBladeSweeps();
    // The sound formats of the hero type ("Kessa-die_??.wav @ %f"); empty for an unknown type.
    const char* dieSoundFormat() const;
    const char* gruntSoundFormat() const;
    const char* hurtSoundFormat() const;
    // The carry hand of an attach point, or -1 when this hero lacks it.
    int32_t attachHand(EAttachPoint point) const;

    // ---- melee strikes (core/characters/heroine/mainStrikes.cpp) ----
    // Blade 0 left, 1 right; true when a victim stopped the blow.
    bool bladeStrike(uint8_t blade, int32_t attackKind, int32_t serial);
    void kneeStrike(int32_t bone, int32_t attackKind, int32_t serial);
    void kickStrike(int32_t bone, int32_t attackKind, int32_t serial);
    void playSliceSound(int32_t material, bool severed, int32_t blade);
    void spawnContactDebris(const CCollisionInfo& query, bool firstBlade);
    // leftBlade 1 for the left blade's bones, 0 for the right's.
    void bladeWorldSweep(int32_t boneA, int32_t boneB, int32_t leftBlade);
    float attackDamage(int32_t attackKind);
    float severChance(int32_t attackKind);
    float bloodFactor(int32_t attackKind);
    // Dorid Ored.
    bool isBloodRageOn();
    // Not during the power and kill moves nor in Dorid Ored; clamped to kMaxBloodlust above.
    void addBloodlust(float amount);
    // The current motion's state; -1 without a motion.
    int32_t currentMotionState();
    // The move logic's strike request for the current motion state.
    virtual void requestStrikes();

    // ---- damage reactions (core/characters/heroine/mainDamage.cpp) ----
    // Where a blow travelling along the world direction came from: 1 ahead, 2 from +x, 3 behind,
    // 4 from -x; 0 without a horizontal part.
    int32_t hitDirection(const CVector& direction) const;

private:
    void limbStrike(int32_t bone, int32_t attackKind, int32_t serial, bool kick);
    void setupBodyBones(const SHeroTypeInfo& info);
    void setupParts();
    void setupAttachPoints();
    void setupGunLayers();
    void setupHarpoonChain();
    void setEdgePoints(const float (*offsets)[3], const int32_t* bladeIndex);
    void setupByType();
    void setupMotions();
};

// True while a cinematic (the letterbox) runs.
bool cinematicRuns();
// The actor exists and is in the world (not destroyed, not dormant).
bool isPresentActor(const CBraskActor* actor);
// The script flag (a condition of the event list) holds.
bool scriptFlag(const char* flag);
inline bool inRange(const int32_t s, const int32_t low, const int32_t high) {
    return s >= low && s <= high;
}

// The feed anchor's offset from the heroine in her frame when a feed ends, zero when the way back
// is blocked; one for all heroes. The process clears it each frame and adds it to her step.
extern CVector gFeedReleaseOffset;
