#pragma once
#include "core/actors/actorHandle.h"
#include "core/anim/bonesim.h"
#include "core/anim/skeleton.h"
#include "core/creatures/creatureFrame.h"

#include <cstdint>

// One aimable spike: the cone it may turn through (radians, around its parent bone's frame), its tip
// as a point skinned to the spike bone, and the rotation it has and the one it turns toward.
struct SSPikeSystem {
    int32_t id = 0;
    float yawUpper = 0.0f;
    float yawLower = 0.0f;
    float pitchUpper = 0.0f;
    float pitchLower = 0.0f;
    int32_t boneCount = 1;
    SVertBone tip[4] = {};
    SQuat current = {1.0f, 0.0f, 0.0f, 0.0f};
    SQuat target = {1.0f, 0.0f, 0.0f, 0.0f};
};

// The growing boss: armoured but for its heart and rib plates, it walks to the centre of its arena
// now and then and grows one size level, until at the last level it wins.
class CBeliar : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    static const SCreatureClass kClass;
    static constexpr int32_t kMinSizeLevel = 1;
    static constexpr int32_t kMaxSizeLevel = 13;
    static constexpr int32_t kSpikeCount = 6;
    // Where growth takes place, in the level Beliar plays in.
    static const CVector kArenaCentre;

    enum EPart : int32_t {
        kPartTorso,
        kPartHeart,
        kPartREye,
        kPartLEye,
        kPartTeeth,
        kPartSign,
        kPartEvilHand,
        kPartRRib1,
        kPartRRib2,
        kPartLRib1,
        kPartLRib2,
        kPartRArm,
        kPartLArm,
        kPartRLeg,
        kPartLLeg,
        kPartHead,
        kPartWaist,
        kPartCount
    };

    enum EState : int32_t {
        kStateStand = 0,
        kStateWalk = 1,
        kStateWalkBack = 2,
        kStateRibSpikes = 5,
        kStateEvilHandFirst = 6,
        kStateEvilHandLast = 9,
        kStateBreathHigh = 10,
        kStateBreathLevel = 11,
        kStateStompLeft = 12,
        kStateStompRight = 13,
        kStateGrowing = 14,
        kStateGrown = 15,
        kStateHeartHit = 16,
        kStateDying = 17,
        kStateDead = 18,
        kStateCount = 19
    };

    // Control buttons the AI presses.
    enum EButton : int32_t {
        kButtonEvilHand = 1,
        kButtonBreathLevel = 3,
        kButtonBreathHigh = 4,
        kButtonRibSpikes = 5,
        kButtonStompRight = 12,
        kButtonStompLeft = 14,
    };

    // Motion events of the skeleton.
    enum EEvent : int32_t {
        kEventStepLeft = 15000,
        kEventStepRight = 15001,
        kEventAttack = 15002,
        kEventSpikeAttack = 15003,
        kEventFallDead = 15004,
        kEventStompLeft = 15005,
        kEventStompRight = 15006,
    };

    float growthCooldown = 60.0f;
    float growthTime = 50.0f;
    float spikeCooldown = 0.0f;
    float breathStepTimer = 0.0f;
    float breathCooldown = 0.0f;
    float victimHoldTimer = 0.0f;
    float crushCooldown = 0.0f;
    // Not set until the first growth call.
    CVector arenaCentre = {kNonePointX, 0.0f, 0.0f};
    SSPikeSystem spikes[kSpikeCount];
    CVector aimPoint = {0.0f, 0.0f, 0.0f};
    int32_t attackSound = 0;
    int32_t spikeAttackSound = 0;
    int32_t breathSound = 0;
    int32_t leftStepSound = 0;
    int32_t rightStepSound = 0;
    // The fire breath's mouth and far points of the previous step; zero when none.
    CVector breathMouth = {0.0f, 0.0f, 0.0f};
    CVector breathFar = {0.0f, 0.0f, 0.0f};
    // The Heinrich of the set, empty when there is none or it has gone.
    SActorHandle rival;
    float sizeScale = 1.0f;
    int32_t sizeLevel = 1;
    int32_t growthSound = 0;
    CBoneSim boneSim;
    // Reach of the attacks: 8 per size level.
    float attackRange = 8.0f;
    // Where an evasion or a search of the area started.
    CVector evadeStart = {kNonePointX, 0.0f, 0.0f};
    // The serial of the current attack; a victim counts one serial once.
    uint32_t attackSerial = 0;

    CBeliar();
    ~CBeliar() override;

    const SActorType* getActorType() const override { return &actorType; }
    void process(float dt) override;
    void enterSet() override;
    int32_t render() override;
    bool hitTest(CCollisionInfo& query) override;
    void takeDamage(SDamageInfo& damage) override;
    bool isUnawareOf(CBraskActor* other) override;
    void updateTimers(float dt) override;
    void die(SDamageInfo& damage) override;

    // The script's size: level and scale both, kept within 1..13.
    void scaleFromScript(int32_t size);
    // Shows the eye, teeth, evil hand and the first rib plates that set-up hid.
    virtual void giveParts();
    // Growing, or just grown.
    bool isGrowing() const;
    // The rival while it is a live actor, else null.
    CCharacter* rivalActor() const;
    // The first Heinrich of the set's actor list becomes the rival (none without one).
    void findRival();
    // One step of growth; true while it goes on.
    bool grow(float dt);
    // The pelvis scaled by sizeScale, its translation too.
    void applySize();
    // The speech lines "hurt", "alert" and "die".
    void sayLine(const char* line);
    // The number of rib plates still shown.
    int32_t ribPlatesShown() const;

    // moveMode lives in the character's creature word.
    int32_t& moveMode() { return aiWordB; }

    // ---- the mind (core/creatures/beliarAi.cpp) ----
    // The AI of the current motion state.
    void thinkByMotionState(float dt);
    // A follow or scripted walk that steered Beliar ends in a walk or a stand.
    void endScriptWalk();
    // The goal of this frame, the victim chosen on the way.
    int32_t decideAiState(float dt);
    // The goal's destination; the goal may change on the way, and growing takes its step here.
    CVector chooseDestination(float dt);
    // Attack buttons, then the steering of the size level.
    void writeControls();
    // Motion states from the stick and the attack buttons.
    void selectMotion();
    // The damage of an attack state's window.
    void strike(int32_t state);
    // One frame of fire breath: the flame pieces, the lights, the sound and the burn.
    void breatheFire(float dt);
    // Aims the spike at the victim: true when the victim lies within its cone; the target turns
    // back to the identity otherwise.
    bool aimSpike(int32_t spike, CCharacter* victim);
    // The spike's tip in the world.
    CVector spikeTip(int32_t spike);
    // A point skinned to the head bone, in the world.
    CVector headPoint(const CVector& offset);
    // The leash around the arena centre at the size level (clamped to the levels that have one).
    static float leashRadius(int32_t level);
    // The heroine Beliar hunts, while she is a live character.
    static CCharacter* mainCharacter();

protected:
    void setupClass() override;
    void updateHealth(float dt) override;
    void think(float dt) override;
    bool handleMotionEvent(int32_t event) override;

private:
    // Each spike's target becomes its bone's animated rotation, and its bone gets its current one.
    void resetSpikeTargets();
    // Each spike's current rotation turns toward its target by at most the angle.
    void turnSpikes(float maxAngle);
    void requestState(int32_t state);
    // The growth debris from every growth bone; large pieces with the chance, else small ones.
    void growthDebris(float chance, float largeChance);
    // The victim choice between the heroine and the rival.
    void chooseBeliarVictim(float dt);
    // Whether the destination is reached with the goal's horizontal tolerance.
    bool hasArrived(float vertical, float extra = 0.0f) const;
    // Below the giant sizes: along the navigation route.
    void steerAlongRoute();
    // From the giant sizes on: straight at the target within the leash.
    void steerAsGiant();
    void turnTowardVictim();
    // The damage of one shape under the attack serial; true when an actor took it.
    bool strikeShape(CCollisionInfo& query, int32_t damageType, float minAmount, float maxAmount, bool ignoreController);
    bool strikeSphere(const CVector& centre, float radius, int32_t damageType, float minAmount, float maxAmount,
                      bool ignoreController);
    // A claw or spike: the sphere at its tip, then the shaft from the bone to the tip; true when the
    // tip hit.
    bool strikeReach(const CVector& from, const CVector& tip, float radius, bool ignoreController);
    // A hit that ends the attack: back to standing.
    void endAttack();
};
