#pragma once
#include "core/creatures/creatureFrame.h"

#include <cstdint>

// The daemite warrior: a large three-headed creature with two clawed arms, limbs on its necks and
// shoulders, two legs and three eight-segment tails. It chases and attacks whatever it takes as
// its victim, claws, crushes in two phases and hurts with its tails while it walks; it is cut
// apart part by part only as far as its lost health allows.
class CDaemWar : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 3;
    static const SCreatureClass kClass;

    // The 67 parts, in the order of the class's part table.
    enum EPart : int32_t {
        kPartRIndex2,
        kPartRIndex1,
        kPartRPinky2,
        kPartRPinky1,
        kPartRThumb2,
        kPartRThumb1,
        kPartRHand,
        kPartR4Arm,
        kPartRArm,
        kPartLIndex2,
        kPartLIndex1,
        kPartLPinky2,
        kPartLPinky1,
        kPartLThumb2,
        kPartLThumb1,
        kPartLHand,
        kPartL4Arm,
        kPartL4Arm01,
        kPartRHead1,
        kPartRHead2,
        kPartRHead3,
        kPartRShouldLimb1,
        kPartRShouldLimb2,
        kPartRLimb1,
        kPartRLimb2,
        kPartLLimb1,
        kPartLLimb2,
        kPartLShouldLimb1,
        kPartLShouldLimb2,
        kPartHead1,
        kPartLHead1,
        kPartLHead2,
        kPartHead2,
        kPartHead3,
        kPartTorso4,
        kPartTorso3,
        kPartTorso2,
        kPartRShin,
        kPartRLeg,
        kPartLShin,
        kPartLLeg,
        // tail1..tail8
        kPartTail1,
        kPartTail8 = kPartTail1 + 7,
        // taill1..taill8
        kPartTailL1,
        kPartTailL8 = kPartTailL1 + 7,
        // tailr8 down to tailr1
        kPartTailR8,
        kPartTailR1 = kPartTailR8 + 7,
        kPartTorso1,
        kPartWaist,
        kPartCount
    };

    // Motion states of the warrior's skeleton.
    enum EState : int32_t {
        kStateStand = 0,
        kStateWalk = 1,
        kStateTurnLeft = 2,
        kStateTurnRight = 3,
        kStateCrush = 4,
        kStateLeftClaw = 5,
        kStateRightClaw = 6,
        kStateTailWhipA = 7,
        kStateTailWhipB = 8,
        kStateButton2 = 9,
        kStateLastStrike = 20,
        // Hit reactions: from behind, from the front, from the left band, from the right band.
        kStateHitBehind = 21,
        kStateHitFront = 22,
        kStateHitLeft = 23,
        kStateHitRight = 24,
        kStateDyingBehind = 25,
        kStateDyingFront = 26,
        kStateDyingLeft = 27,
        kStateDyingRight = 28,
        kStateDeadFirst = 29,
        kStateDeadLast = 32,
        kStateCount = 33
    };

    // Control buttons and the motions they choose.
    enum EButton : int32_t {
        kButtonLeftClaw = 0,
        kButtonNone = 1,
        kButtonSpare = 2,
        kButtonRightClaw = 5,
        kButtonCrush = 12,
    };

    // woundLevel lives in the character's first creature word: 4 all head bases gone, 5 the waist.
    static constexpr int32_t kWoundHeadless = 4;
    static constexpr int32_t kWoundWaistless = 5;
    static constexpr float kHitPoints = 2750.0f;
    // The distance within which a chase becomes an attack.
    static constexpr float kAttackDistance = 19.0f;
    // The reach of a claw or a crush.
    static constexpr float kStrikeReach = 5.0f;

    // Seconds before the walking tails may hurt again.
    float tailSweepCooldown = 0.0f;
    // The first phase of the crush caught something.
    bool grabbed = false;
    // The walking sound, kept playing near the listener.
    int32_t moveSoundHandle = 0;

    CDaemWar();

    const SActorType* getActorType() const override { return &actorType; }
    void process(float dt) override;
    void takeDamage(SDamageInfo& damage) override;
    int32_t dispositionToward(CBraskActor* actor) override;
    void updateTimers(float dt) override;
    void die(SDamageInfo& damage) override;

    int32_t& woundLevel() { return aiWordA; }
    // Restarted by a blow after a quiet spell; that blow plays no hit reaction.
    float& hitReactTimer() { return stateTimerB; }

    // The speech category, only while one of the eight head parts is shown.
    void warriorSpeech(int32_t category);
    // Bleeding from lost heads and the waist and the stump sprays; the wound level.
    int32_t checkWounds(float dt);
    // 0 behind, 1 front, 2 left band (-3pi/4..-pi/4), 3 right band (pi/4..3pi/4) of a blow.
    int32_t sideOfBlow(const SDamageInfo& damage) const;
    // The blow may take the class part off before any chance is rolled.
    bool mayBeSevered(SDamageInfo& damage, int32_t part) const;
    // The work of the current motion state.
    void thinkByMotionState(float dt);

    // ---- the AI and the strikes (core/creatures/daemiteWarriorAi.cpp) ----
    int32_t decideAiState(float dt);
    CVector chooseDestination();
    void writeControls();
    void selectMotion();
    // The strike of a motion state in a phase (0, or 1 for the crush's second phase).
    void strike(int32_t state, int32_t phase);

protected:
    void setupClass() override;

private:
    // One sphere of a strike at the bone while the part is shown; true when it touched an actor.
    bool strikeSphere(int32_t part, int32_t bone, float radius, SDamageInfo& blow);
    void steer();
    // Keeps the walking sound going in the walking states near the listener, else stops it.
    void keepMoveSound();
    // Every group of the body loses one random part, then nothing of it is shown.
    void burstApart(const SDamageInfo& damage);
};
