#pragma once
#include "core/actors/actorHandle.h"
#include "core/creatures/creatureFrame.h"

#include <cstdint>
#include <initializer_list>

class CBodyPart;
class CSoldier;
struct SFeedInfo;

// The small crawling creature: bites and lashes with its tail, leaps onto a soldier's face, plays
// dead when its morale breaks, and can infest a soldier: down his throat, a wait in his belly, out
// through his head, and from then on it rides him. Parts come off one by one; missing parts bleed.
class CDaemite : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 4;
    static const SCreatureClass kClass;

    enum EPart : int32_t {
        kPartTail6,
        kPartHead1,
        kPartHead2,
        kPartR4Arm,
        kPartRArm,
        kPartL4Arm,
        kPartLArm,
        kPartTorso1,
        kPartTorso2,
        kPartTorso3,
        kPartTail1,
        kPartTail2,
        kPartTail3,
        kPartTail4,
        kPartTail5,
        kPartJaw,
        kPartNeck,
        kPartCount
    };

    enum EBone : int32_t {
        kBoneWaist,
        kBoneTail1,
        kBoneTail,
        kBoneTail3,
        kBoneTail4,
        kBoneSpine1,
        kBoneSpine2,
        kBoneSpine3,
        kBoneNeck,
        kBoneHead,
        kBoneFace,
        kBoneJaw,
        kBoneLLip,
        kBoneULip,
        kBoneBrow,
        kBoneLArm,
        kBoneLForeArm,
        kBoneRArm,
        kBoneRForeArm,
        kBoneCount
    };

    // Motion states of the daemite's skeleton.
    enum EState : int32_t {
        kStateStand = 0,
        kStateRideOut = 3,
        kStateTailAttack = 4,
        kStateHeadBurst = 5,
        kStateCrawl = 6,
        kStateCrawlBack = 8,
        kStateCrawlLast = 13,
        kStateAttackNear = 14,
        kStateAttackMid = 15,
        kStateAttackFar = 16,
        kStateAttackFarAlt = 17,
        kStateHeldOn = 19,
        kStatePounce = 20,
        kStatePounceFlight = 21,
        kStatePounceLand = 22,
        kStateLatchStart = 23,
        kStateLatchJump = 24,
        kStateApproachFront = 25,
        kStateApproachBehind = 26,
        kStateApproachFinal = 27,
        kStateSlide = 28,
        kStateBelly = 29,
        kStateFallOff = 31,
        kStateDyingFirst = 32,
        kStateDeadFirst = 36,
        kStateDeadLast = 39,
        kStateLieDownFront = 40,
        kStateLieDownBack = 46,
        kStateHitFront = 53,
        kStateHitBehind = 54,
        kStateHitLeft = 55,
        kStateHitRight = 57,
        kStateFalling = 62,
        kStateLanding = 63,
        kStateHarpoonFront = 69,
        kStateHarpoonBack = 71,
        kStateCount = 72
    };

    enum EEvent : int32_t {
        kEventLeap = 8004,
        kEventQuiet = 8005,
        kEventEmbed = 8006,
    };

    // Control buttons the AI presses.
    enum EButton : int32_t {
        kButtonAttack = 0,
        kButtonLatch = 1,
        kButtonStrafe = 5,
        kButtonPlayDead = 6,
        kButtonPounce = 12,
    };

    // The soldier being infested or ridden; empty once he is gone.
    SActorHandle host;
    // Sits inside the host's head; the frame keeps it there.
    uint8_t ridingInside = 0;
    float playDeadTimer = 0.0f;
    // While running: no ambient speech and no latch jump.
    float actionCooldown = 0.0f;
    float latchTimer = 0.0f;
    float pounceCooldown = 0.0f;
    // 1: a new goal only when the decision timer fires; 0: every frame.
    int32_t decisionThrottle = 0;
    uint8_t tailTucked = 0;
    // The infestation starts inside the head.
    uint8_t fromHead = 0;
    // Added to the root bone after the pose; zeroed every frame.
    CVector rootOffset = {0.0f, 0.0f, 0.0f};

    // The AI's words beside the enemy's.
    float attackRange = 20.0f;
    CVector evadeStart = {kNonePointX, 0.0f, 0.0f};
    int32_t evadeRequest = 0;
    float searchAreaStart = 0.0f;
    // 1 hooked facing the heroine.
    int32_t harpoonSide = 0;
    // Where the latch jump aims.
    CVector latchTarget = {0.0f, 0.0f, 0.0f};
    // The serial of the swing under way.
    uint32_t attackSerial = 0;
    int32_t crawlSound = 0;
    // The final approach's phase position on the frame before; a lower one now means it looped.
    float finalApproachPhase = 0.0f;
    // The speed the frame takes away from the leap solution for applyLeapMotion.
    CVector leapSolution = {0.0f, 0.0f, 0.0f};

    CDaemite();
    ~CDaemite() override;

    const SActorType* getActorType() const override { return &actorType; }
    void process(float dt) override;
    int32_t render() override;
    void enterSet() override;
    int32_t getTargetPoints(CVector* points) override;
    void takeDamage(SDamageInfo& damage) override;
    void spawn(const CVector& newPosition, const CVector& newAngles) override;
    void harpoonMe(SFeedInfo& feed) override;
    void exchangeProperties() override;
    int32_t dispositionToward(CBraskActor* other) override;
    bool isUnawareOf(CBraskActor* other) override;
    void updateTimers(float dt) override;
    void die(SDamageInfo& damage) override;

    // A scripted walk has taken the frame: the motion it ends in, by how the walk went.
    void endScriptWalk();

    int32_t& woundLevel() { return aiWordA; }
    int32_t& moveMode() { return aiWordB; }
    // The host while he is still in the mission and a soldier.
    CSoldier* hostSoldier() const;
    // Bleeds from the wounds and returns the new wound level (4 head, 2 tail, 3 limb, 0 none).
    int32_t checkWounds(float dt);
    int32_t chooseHitReaction(const SDamageInfo& damage) const;
    // The "hurt" line unless the speech still plays, the head is off or it is dead.
    void sayHurt();

    // ---- the AI (core/creatures/daemiteAi.cpp) ----
    int32_t decideAiState(float dt);
    CVector chooseDestination();
    void writeControls();
    void selectMotion(float dt);
    // The strike of the attack or leap state; true when it connected.
    bool strike(int32_t state);
    bool tryLatchJump();
    bool tryLatch();
    bool tryPounce();
    // Whether the model is the plain daemite's (latch jumps) rather than another (pounces).
    bool hasLatchModel() const;

    // ---- the infestation (core/creatures/daemiteInfestation.cpp) ----
    bool infectVictim(CBraskActor* victim, bool startInHead);
    // Takes the character as host: control, goal, hit points and speed.
    void takeHost(CCharacter* victim);
    void applyHostOffset(const SLatchRequest& reply);
    void rideInsideHost();
    void leaveHost(bool showBody);
    // The infestation states' work for the frame.
    void thinkInfesting(int32_t state, float dt);

protected:
    void setupClass() override;
    bool handleMotionEvent(int32_t event) override;

private:
    void thinkByMotionState(int32_t state, float dt);
    void decideAndWrite(float dt);
    void keepCrawlSound(int32_t state);
    void lieStill(int32_t state);
    void requestState(int32_t state);
    // The blow's severing; true when a part came off.
    bool severFromBlow(SDamageInfo& damage, int32_t part);
    // Asks the host with a latch request of the kind; false when the host refuses or is gone.
    bool askHost(SLatchRequest& request, int32_t kind);
    void abortInfestation(const char* stage, bool lost, bool showBody);
    void hideParts(std::initializer_list<int32_t> parts, int32_t status);
    // A short move ahead that is taken back; true when it touched something that stops a leap.
    bool probeLeap(bool latch);
    bool solveLeap(const CVector& target, float minSpeed, float maxSpeed);
    void approachHost(int32_t state, float dt);
    void slideDownThroat();
    void waitInBelly();
    void burstHead();
    void holdOn();
};
