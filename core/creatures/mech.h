#pragma once
#include "core/actors/actorHandle.h"
#include "core/anim/skeleton.h"
#include "core/creatures/creatureFrame.h"
#include "support/CBoundingBox3D.h"
#include "support/xform.h"

#include <cstdint>

// One of the mech's four weapons: its fire rate, magazine and reload, the damage of its shots,
// where its firing sound plays, the angle limits of its bone and the bone's turn.
struct SMechWeapon {
    // 0 chaingun, 1 rocket pod, 2 grenade launcher, 3 cattle prod.
    int32_t kind = 0;
    // Shots per second; the refire time is its inverse.
    float fireRate = 1.0f;
    float refireTimer = 0.0f;
    // While it runs the weapon rests and cannot fire.
    float reloadTimer = 0.0f;
    float reloadTime = 5.0f;
    int32_t rounds = 0;
    int32_t magazine = 0;
    float minDamage = 0.0f;
    float maxDamage = 0.0f;
    int32_t damageCode = 0;
    int32_t damageType = 0;
    float dismemberChance = 0.0f;
    // One influence: the weapon bone, weight 1, a local point.
    SSkinVertex soundPoint;
    // Radians.
    float yawLimitA = 0.0f;
    float yawLimitB = 0.0f;
    float pitchLimitA = 0.0f;
    float pitchLimitB = 0.0f;
    SQuat currentRotation = {1.0f, 0.0f, 0.0f, 0.0f};
    SQuat targetRotation = {1.0f, 0.0f, 0.0f, 0.0f};
    SQuat restRotation = {1.0f, 0.0f, 0.0f, 0.0f};
    // Radians per second.
    float turnRate = 0.0f;

    SMechWeapon();
    SMechWeapon(const SMechWeapon& other) { *this = other; }
    SMechWeapon& operator=(const SMechWeapon& other);
};

// The walking war machine: two legs, an upper body that turns on its hips, a chaingun on the left
// forearm, a rocket pod on the right, a grenade launcher on the hull. Its own AI drives it, or a
// player's controller does while it still picks and tracks targets for aiming.
class CMech : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 4;
    static const SCreatureClass kClass;

    // The 30 parts, in the order of the class's part table.
    enum EPart : int32_t {
        kPartLight,
        kPartGranade,
        kPartHatch,
        kPartRForearm,
        kPartLForearm,
        kPartLArm,
        kPartRArm,
        kPartRShoulder,
        kPartLShoulder,
        kPartTorso1,
        kPartTorso2,
        kPartTorso3,
        kPartWaist,
        kPartRThigh,
        kPartLThigh,
        kPartRShin1,
        kPartRShin2,
        kPartLShin1,
        kPartLShin2,
        kPartHead,
        kPartRKnee,
        kPartLKnee,
        kPartRAnkle,
        kPartLAnkle,
        kPartRAnkleGuard,
        kPartLAnkleGuard,
        kPartRFoot,
        kPartLFoot,
        kPartTankCanister1,
        kPartTankCanister2,
        kPartCount
    };

    // The 28 bones, in the order of the class's bone table.
    enum EBone : int32_t {
        kBonePelvis,
        kBoneSpine,
        kBoneSpine1,
        kBoneNeck,
        kBoneHead,
        kBoneLClavicle,
        kBoneLUpperArm,
        kBoneLForearm,
        kBoneLHand,
        kBoneLFinger0,
        kBoneRClavicle,
        kBoneRUpperArm,
        kBoneRForearm,
        kBoneRHand,
        kBoneRFinger0,
        kBoneLight,
        kBoneHatch,
        kBoneGrenade,
        kBoneLThigh,
        kBoneLCalf,
        kBoneLHorseLink,
        kBoneLFoot,
        kBoneLToe0,
        kBoneRThigh,
        kBoneRCalf,
        kBoneRHorseLink,
        kBoneRFoot,
        kBoneRToe0,
        kBoneCount
    };

    enum EState : int32_t {
        kStateStand = 0,
        kStateWalk = 1,
        kStateBackGait = 2,
        kStateHit = 5,
        kStateDyingA = 6,
        kStateDyingFall = 7,
        kStateDeadA = 8,
        kStateDeadB = 9,
        kStateCount = 10
    };

    enum EWeapon : int32_t { kChaingun, kRocketPod, kGrenadeLauncher, kCattleProd, kWeaponCount };

    // The buttons of the control block the weapons answer.
    static constexpr int32_t kButtonChaingun = 0;
    static constexpr int32_t kButtonRocket = 1;
    static constexpr int32_t kButtonGunReset = 2;
    static constexpr int32_t kButtonGrenade = 4;

    // The 14 sound handles, in declared order.
    enum ESound : int32_t {
        kSoundChaingunLoop,
        kSoundChaingunStart,
        kSoundChaingunEnd,
        kSoundGunLock,
        kSoundGunRotate,
        kSoundArmUp,
        kSoundArmUpLock,
        kSoundArmDown,
        kSoundArmDownLock,
        kSoundTorso,
        kSoundEngine,
        kSoundEngineOff,
        kSoundFootfall,
        kSoundLeg,
        kSoundCount
    };

    static constexpr float kHitPoints = 5000.0f;
    static constexpr float kAttackRange = 100.0f;
    static constexpr float kFullSpin = 300.0f;
    static constexpr int32_t kMotionEventFirst = 6000;

    // partIndex and classBone of the frame hold the 30 parts and 28 bones.
    float sparkTimer = 0.0f;
    // Radians relative to the legs.
    float torsoTargetYaw = 0.0f;
    SMechWeapon weapons[kWeaponCount];
    // A second target engaged with the victim; cleared when the actor goes.
    SActorHandle secondaryTarget;
    uint8_t threatBehind = 0;
    int32_t chaingunBarrel = 0;
    int32_t rocketTube = 0;
    int32_t grenadeMuzzle = 0;
    CVector launchPoint = {0.0f, 0.0f, 0.0f};
    CVector launchVelocity = {0.0f, 0.0f, 0.0f};
    CVector aimPoint = {0.0f, 0.0f, 0.0f};
    // 0..300.
    float chaingunSpin = 0.0f;
    // -pi..pi.
    float chaingunAngle = 0.0f;
    int32_t sounds[kSoundCount] = {};
    uint8_t weaponReady = 0;
    uint8_t deathBlastDone = 0;
    // 1: a hardened mech that always hunts the heroine.
    int32_t mechMode = 0;
    uint8_t gunTurning = 0;
    uint8_t armRising = 0;
    uint8_t armLowering = 0;
    // The current turn of the upper body about the hips.
    float torsoYaw = 0.0f;
    // The gun pitch the driver tilts.
    float gunPitch = 0.0f;
    // Taken once: the mech's kicks all carry it.
    uint32_t attackSerial = 0;

    CMech();

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    void process(float dt) override;
    int32_t playSound(const char* sound) override;
    bool hitTest(CCollisionInfo& query) override;
    void enterSet() override;
    int32_t getTargetPoints(CVector* points) override;
    void takeDamage(SDamageInfo& damage) override;
    void spawn(const CVector& newPosition, const CVector& newAngles) override;
    CVector& getCenter(CVector& out) const override;
    void exchangeProperties() override;
    int32_t deathState() override;
    int32_t dispositionToward(CBraskActor* actor) override;
    void updateTimers(float dt) override;
    void advanceMotion(float dt) override;

    // A player's controller drives it.
    bool isDriven() const { return aiInControl == 0; }
    bool isPlayersMech() const;
    int32_t& woundLevel() { return aiWordA; }
    CBraskActor* secondary() const { return secondaryTarget.get(); }
    void stopAllSounds();

    // ---- weapons (core/creatures/mechWeapons.cpp) ----
    bool aimWeapon(int32_t w, CBraskActor* target);
    bool canFireWeapon(int32_t w) const;
    void fireWeapon(int32_t w);
    // The limit box of a weapon: pitch in x, yaw in y.
    CBoundingBox3D weaponLimits(int32_t w) const;
    bool aimBoneAt(SQuat& out, int32_t bone, int32_t w, const CVector& worldPoint, const CBoundingBox3D& limits);
    bool rocketClearShot(float distanceSquared, const CVector& targetPosition);
    bool alliesNearPoint(const CVector& point) const;
    // The current muzzle of the weapon kind as a skinned point; any other kind gives no influence.
    SSkinVertex muzzlePoint(int32_t kind) const;
    // A skinned point in world space.
    CVector worldPointOf(const SSkinVertex& point);
    // False (no round spent) when the toss has no finite solution.
    bool grenadeTossPlayer();
    void mechMuzzleFlash(const CVector& muzzle, const CVector& direction);
    void weaponUpkeep(float dt);
    void chaingunSpinUpkeep(float dt);
    void applyControls(float dt);
    // The spine's turn, the three weapon bones and the barrel roll on the pose.
    void poseUpperBody();

    // ---- AI (core/creatures/mechAi.cpp) ----
    // The work of the motion state the frame began in.
    void thinkInState(int32_t state, float dt);
    int32_t chooseState(float dt);
    CVector chooseDestination();
    int32_t lookForVictim(float dt);
    bool elevationBandTest(int32_t candidate, float upper, float lower, int32_t sectorClass, float* score);
    bool sectorsAdjacent(CBraskActor* victim, CBraskActor* candidate);
    void updateTorsoTarget();
    void kickTouch(int32_t state);
    // The bearing sector of a candidate for the scan: 1 front, 2 and 3 the sides, 0 behind.
    int32_t scanSector(const CVector& point) const;

    // ---- damage (core/creatures/mechDamage.cpp) ----
    void wreckCheck(float dt);
    void stumpSparks(int32_t part, float dt);
    void stumpPoint(int32_t part, CVector* point, CVector* direction);
    bool blowOutLeftSide();
    bool blowOutRightSide();
    bool blowOutHull();
    CVector blastPoint();
    void deathExplosion();

    // The scan's candidates: up to 50 a scan.
    struct SCandidate {
        CCharacter* actor;
        float distance;
        int32_t sector;
    };
    static constexpr int32_t kMaxCandidates = 50;
    SCandidate candidates[kMaxCandidates] = {};
    int32_t candidateCount = 0;

protected:
    void setupClass() override;
    bool handleMotionEvent(int32_t event) override;

private:
    // A part flies off along v when still shown.
    void partFlies(int32_t part, const CVector& v);
    // Keeps the sound of the handle playing, restarted when it has ended.
    void keepPlaying(int32_t handle, const char* sound);
    void playOnce(int32_t handle, const char* sound);
    void stopSound(int32_t handle);
    void dyingOrDead(bool dying);
    bool steer();
};
