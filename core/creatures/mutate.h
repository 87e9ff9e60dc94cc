#pragma once
#include "core/creatures/creatureFrame.h"

#include <cstdint>

struct SFeedInfo;
struct SFeedFields;
struct SHarpoonExchange;

// The two-legged mutant: a tentacle for a right hand and five on the left. It walks and strikes
// with its arms, loses limbs to blades and bursts, bleeds to death from its wounds, drops to the
// ground and crawls on once a leg is gone, and answers the heroine's mounted feeding and harpoon.
class CMutate : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 5;
    static const SCreatureClass kClass;

    enum EPart : int32_t {
        kPartRTent,
        kPartRHand,
        kPartR4Arm,
        kPartRArm,
        kPartHead1,
        kPartJaw,
        kPartHead2,
        kPartTorso2,
        kPartTorso1,
        kPartTorso3,
        kPartWaist,
        kPartLArm,
        kPartL4Arm,
        kPartLHand,
        kPartLTent1,
        kPartLTent2,
        kPartLTent3,
        kPartLTent4,
        kPartLTent5,
        kPartRThigh,
        kPartLThigh,
        kPartRShin,
        kPartLShin,
        kPartCount
    };

    // The bones the class uses by index into its 44-bone table.
    enum EBone : int32_t {
        kBonePelvis = 0,
        kBoneSpine = 1,
        kBoneSpine1 = 2,
        kBoneSpine2 = 3,
        kBoneHead = 5,
        kBoneLUpperArm = 7,
        kBoneLForearm = 8,
        kBoneLHand = 9,
        kBoneLFinger22 = 20,
        kBoneRUpperArm = 24,
        kBoneRForearm = 25,
        kBoneRHand = 26,
        kBoneLThigh = 36,
        kBoneLCalf = 37,
        kBoneRThigh = 40,
        kBoneRCalf = 41,
        kBoneRToe = 43,
        kBoneCount = 44
    };

    enum EState : int32_t {
        kStateStand = 0,
        kStateIdleA = 1,
        kStateIdleB = 2,
        kStateWalk = 5,
        kStateRightStrike = 8,
        kStateLeftStrike = 9,
        kStateHeavyStrike = 10,
        kStateHitFront = 11,
        kStateHitBehind = 12,
        kStateHitLeft = 13,
        kStateHitRight = 14,
        kStateDieFront = 15,
        kStateDieBehind = 16,
        kStateDieLeft = 17,
        kStateDieRight = 18,
        kStateDieFedOn = 19,
        kStateDieOnGround = 20,
        kStateDeadFirst = 21,
        kStateDeadLast = 26,
        kStateDown = 27,
        kStateGetUp = 28,
        kStateLunge = 29,
        kStateCrawl = 30,
        kStateHitOnGround = 31,
        kStateFedFirst = 32,
        kStateMounted = 34,
        kStateMountedProne = 53,
        kStateSucked = 54,
        kStateStabbed = 55,
        kStateCaughtFront = 56,
        kStateCaughtBehind = 57,
        kStateDraggedFront = 58,
        kStateDraggedBehind = 59,
        kStateStruckFront = 60,
        kStateStruckBehind = 61,
        kStateCount = 62
    };

    // Buttons of the control block.
    enum EButton : int32_t {
        kButtonLeftStrike = 0,
        kButtonRightStrike = 1,
        kButtonLunge = 3,
        kButtonHeavyStrike = 4,
        kButtonRun = 5,
    };

    // Mount types of a feed.
    enum EMount : int32_t {
        kMountGround = 0,
        kMountUpright = 2,
        kMountUprightVariant = 3,
        kMountNone = 5,
    };

    // The legacy "postMode" of old blocks; nothing reads it.
    int32_t postMode = 0;
    // The last mount transform handed to the heroine.
    struct SMountCache {
        CVector position = {0.0f, 0.0f, 0.0f};
        CVector angles = {0.0f, 0.0f, 0.0f};
    } mountCache;
    // Seconds of struggle left while being fed on.
    float feedStruggle = 0.0f;
    // 0, or 2..4: how hard it struggles while fed on.
    int32_t feedLevel = 0;
    // Four class timers counted down with feedStruggle.
    float classTimers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The serial every strike of the current swing carries.
    uint32_t attackSerial = 0;
    int32_t attackSound = 0;
    // 1 caught from the front, 0 from behind.
    int32_t harpoonSide = 0;

    CMutate();

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    void process(float dt) override;
    void takeDamage(SDamageInfo& damage) override;
    void feedOnMe(SFeedInfo& feed) override;
    void harpoonMe(SFeedInfo& feed) override;
    void exchangeProperties() override;
    int32_t dispositionToward(CBraskActor* actor) override;
    bool inClassMotionRange() override;
    void updateTimers(float dt) override;
    void die(SDamageInfo& damage) override;

    // woundLevel (0 intact, 1 an arm part lost, 2 a leg part lost, 5 torso2 or waist lost) and
    // moveMode (2 upright, 0 on the ground) live in the character's creature words.
    int32_t& woundLevel() { return aiWordA; }
    int32_t& moveMode() { return aiWordB; }
    int32_t woundLevel() const { return aiWordA; }
    int32_t moveMode() const { return aiWordB; }

    // 31 on the ground, else 11..14 by the bearing of the blow.
    int32_t chooseHitReaction(const SDamageInfo& damage) const;
    // The mount type of the current motion state.
    int32_t mountType(bool variant) const;
    static bool isSeverablePart(int32_t part);
    // 0 behind, 1 ahead, 2 the band -3/4 pi..-1/4 pi, 3 the band 1/4 pi..3/4 pi, for a point in the
    // mutate's own frame.
    static int32_t bandOfLocalPoint(const CVector& local);
    // The wound level the parts still shown make.
    int32_t woundLevelOfParts() const;

    // ---- the AI (core/creatures/mutateAi.cpp) ----
    void thinkByMotionState(int32_t state, float dt);
    int32_t decideAiState(float dt);
    CVector chooseDestination();
    void writeControls();
    void steerToDestination();
    void selectMotion();
    void strike(int32_t state);

protected:
    void setupClass() override;

private:
    // A speech line while the jaw is shown.
    void say(int32_t category);
    // Cuts the class part and what hangs from it off as a flying piece.
    void cutOff(int32_t part, const CVector& velocity);
    // The blow's severing of the (class) part; true when the roll succeeded.
    bool severFromBlow(SDamageInfo& damage, int32_t part, float chance);
    void requestState(int32_t state);
    // The feeding steps.
    void feedStep(int32_t step, SFeedFields& io, int32_t mount);
    void takeFeedAmount(SFeedFields& io);
    void updateFeedLevel();
    void releaseFeed(int32_t mount);
    void writeMountTransform(SFeedFields& io, int32_t mount);
    // The harpoon's tear of step 6.
    void harpoonTear(SFeedInfo& feed, SHarpoonExchange& exchange);
};
