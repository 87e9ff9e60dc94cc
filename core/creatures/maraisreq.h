#pragma once
#include "core/creatures/creatureFrame.h"

#include <cstdint>

class CBodyPart;
struct SFeedInfo;

// The six-limbed tentacled creature born in numbers by the queen and the nests: runs on four legs,
// bites with its head, lunges and (the large variant) leaps, regrows torn-off legs and tentacles
// segment by segment, and may lie dormant until it bursts out.
class CMaraisreq : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 8;
    static const SCreatureClass kClass;
    // The model of the ordinary creature; any other makes the large variant.
    static constexpr const char* kModelName = "marai3.dfm";
    // The shortest leap.
    static float leapDistance;

    enum EPart : int32_t {
        kPartTorso,
        kPartFrLeg3,
        kPartFrLeg2,
        kPartFrLeg1,
        kPartFlLeg3,
        kPartFlLeg2,
        kPartFlLeg1,
        kPartBrLeg2,
        kPartBrLeg1,
        kPartBlLeg2,
        kPartBlLeg1,
        kPartSack,
        kPartLTent,
        kPartRTent,
        kPartHead,
        kPartWaist,
        kPartCount
    };

    enum EBone : int32_t {
        kBoneWaist,
        kBoneSpine1,
        kBoneSpine2,
        kBoneNeck1,
        kBoneNeck2,
        kBoneNeck3,
        kBoneHead,
        kBoneTentR1,
        kBoneJawR = kBoneTentR1 + 5,
        kBoneTentL1 = kBoneJawR + 5,
        kBoneJawL = kBoneTentL1 + 5,
        kBoneBellyMain = kBoneJawL + 5,
        kBoneFlLeg1 = kBoneBellyMain + 7,
        kBoneFlLeg2,
        kBoneFlLeg3,
        kBoneFrLeg1,
        kBoneFrLeg2,
        kBoneFrLeg3,
        kBoneBrLeg1,
        kBoneBrLeg2,
        kBoneBlLeg1,
        kBoneBlLeg2,
        kBoneCount
    };

    // The regrowth timers.
    enum ELimb : int32_t { kLimbFrLeg, kLimbFlLeg, kLimbBrLeg, kLimbBlLeg, kLimbLTent, kLimbRTent, kLimbCount };

    enum EState : int32_t {
        kStateStand = 0,
        kStateDormantStand = 7,
        kStateBurst = 8,
        kStateWalk = 9,
        kStateDormantWalk = 10,
        kStateStrafe = 11,
        kStateDormantStrafe = 12,
        kStateBack = 14,
        kStateSide = 15,
        kStateLimp = 19,
        kStateDormantLimp = 20,
        kStateRun = 18,
        kStateTurnLeft = 21,
        kStateTurnRight = 22,
        kStateLeapStart = 23,
        kStateLeapFlight = 24,
        kStateLanding = 25,
        kStateLunge = 26,
        kStateNip = 27,
        kStateSnap = 28,
        kStateBite = 29,
        kStateChomp = 30,
        kStateDyingFront = 31,
        kStateDyingBehind = 32,
        kStateDyingLeft = 33,
        kStateDyingRight = 34,
        kStateDeadFirst = 35,
        kStateDeadLast = 38,
        kStateHitBehind = 39,
        kStateHitFront = 40,
        kStateHitLeft = 41,
        kStateHitRight = 42,
        kStateBirthFirst = 47,
        kStateBirthLand = 52,
        kStateBirthLast = 54,
        kStateHarpoonRelease = 56,
        kStateClimb = 57,
        kStateClimbTop = 58,
        kStateDrop = 59,
        kStateDropEnd = 60,
        kStateFall = 61,
        kStateFallEnd = 62,
        kStateBirthNest = 63,
        kStateHarpoonFirst = 64,
        kStateHarpoonLast = 70,
        kStateCount = 71
    };

    enum EButton : int32_t {
        kButtonLunge = 0,
        kButtonBite = 1,
        kButtonSnap = 2,
        kButtonNip = 3,
        kButtonChomp = 4,
        kButtonLeap = 5,
        kButtonBurst = 6,
        kButtonStrafe = 7,
    };

    enum EEvent : int32_t {
        kEventSelfHarmA = 4000,
        kEventSelfHarmB = 4001,
        kEventBirthScream = 4060,
        kEventLeap = 4070,
        kEventFootLeft = 4080,
        kEventFootRight = 4090,
    };

    // The six values of the heroine's harpoon pose the creature reports when asked.
    static const float kHarpoonParams[6];

    int32_t postMode = 0;
    float regrowTimer[kLimbCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float leapTimer = 0.0f;
    int32_t dormant = 0;
    int32_t bigVariant = 0;
    int32_t birthScreamSound = 0;
    int32_t leapSound = 0;
    int32_t regrowSound = 0;
    int32_t attackSound = 0;
    uint32_t attackSerial = 0;
    // 1 hooked facing the heroine, 0 from behind.
    int32_t harpoonSide = 0;
    // The move while something holds it, in its own frame per second.
    CVector holdDrift = {0.0f, 0.0f, 0.0f};
    // The launch the leap solver found.
    CVector leapSolution = {0.0f, 0.0f, 0.0f};
    // Counts down the dead body's last seconds once it is pooled.
    float corpseTimer = 0.0f;
    float searchAreaStart = 0.0f;

    CMaraisreq();

    const SActorType* getActorType() const override { return &actorType; }
    void process(float dt) override;
    bool hitTest(CCollisionInfo& query) override;
    void takeDamage(SDamageInfo& damage) override;
    void spawn(const CVector& newPosition, const CVector& newAngles) override;
    void harpoonMe(SFeedInfo& feed) override;
    int32_t getTargetPoints(CVector* points) override;
    int32_t dispositionToward(CBraskActor* actor) override;
    bool isUnawareOf(CBraskActor* other) override;
    void updateTimers(float dt) override;
    void die(SDamageInfo& damage) override;

    int32_t& woundLevel() { return aiWordA; }
    int32_t& moveMode() { return aiWordB; }
    // Speech by category (1 ambient, 3 alert, 9 hurt, 11 die).
    void say(int32_t category);

    // ---- wounds, regrowth and birth ----
    // May cut parts; adjusts the blow's amount.
    void dismember(SDamageInfo& damage);
    // False for a part of a limb that is regrowing.
    bool canBeCut(int32_t part) const;
    // One limb's regrowth step (class parts and bones, -1 absent); true while it grows.
    bool regrowLimb(float& timer, int32_t partA, int32_t boneA, int32_t partB, int32_t boneB, int32_t partC,
                    int32_t boneC, float dt);
    // The limb a class part belongs to, -1 none.
    static int32_t limbOfPart(int32_t part);
    // The regrowth time set when the part is cut; 0 for a part of no limb.
    static float regrowTimeOfPart(int32_t part);
    // woundLevel from the four leg timers.
    int32_t legWoundLevel() const;
    // 0 behind, 1 front, 2 left band, 3 right band, of a blow.
    int32_t sideOfBlow(const SDamageInfo& damage) const;
    // A pooled maraisreq of the mission spawned at the point in its birth motion; null without one.
    static CMaraisreq* birth(const CVector& position, const CVector& angles, int32_t fromNest);

    // ---- the AI (core/creatures/maraisreqAi.cpp) ----
    void stateBrain(float dt);
    int32_t decideAiState(float dt);
    CVector chooseDestination();
    // True when a leap started or goes on.
    bool attackTriggers();
    void selectMotion();
    // The head strike of an attack state; true on a hit.
    bool strike(int32_t state);
    // The leap step; true while the leap goes on.
    bool tryLeap();
    void footfall(int32_t bone, float volume);

protected:
    void setupClass() override;
    bool handleMotionEvent(int32_t event) override;

private:
    void requestState(int32_t state);
    // Cuts a shown class part into a flying body part along the direction.
    CBodyPart* cutPart(int32_t part, const CVector& direction, int32_t partBloodType, bool launchIt);
    void setRegrowTimerForCut(int32_t part);
    void clearAttackButtons();
};
