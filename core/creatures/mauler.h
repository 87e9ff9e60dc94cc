#pragma once
#include "core/actors/actorHandle.h"
#include "core/creatures/creatureFrame.h"

#include <cstdint>

// The huge, slow brawler: 7000 hit points that only blades really wear down, punches with both
// fists, at most one flinch every two to three seconds, and where no path leads to its victim it
// walks to the way point nearest her and smashes through.
class CMauler : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    static const SCreatureClass kClass;

    enum EPart : int32_t {
        kPartEye,
        kPartHead,
        kPartLArm,
        kPartRArm,
        kPartLThigh,
        kPartRThigh,
        kPartTorso,
        kPartCount
    };

    // Motion states of the mauler's skeleton.
    enum EState : int32_t {
        kStateStand = 0,
        // Stands that hold the body still: a plain one and the one after a punch that laughs.
        kStateStill = 1,
        kStateLaugh = 2,
        kStateWalk = 3,
        kStateWalkBack = 7,
        kStateRun = 11,
        kStatePunchFirst = 19,
        kStatePunchRightFirst = 19,
        kStatePunchRight = 20,
        // Two-handed; also the bash.
        kStatePunchBoth = 21,
        kStatePunchRightLast = 22,
        // Swings without a strike.
        kStatePunchLast = 23,
        // Heavy hit reactions: behind, front, left band, right band.
        kStateHeavyHitFirst = 36,
        kStateHitBehind = 40,
        kStateHitFront = 41,
        kStateHitLeft = 42,
        kStateHitRight = 43,
        kStateBlastFront = 44,
        kStateBlastBehind = 45,
        kStateBlastHead = 46,
        kStateReactionLast = 47,
        kStateDyingBehind = 48,
        kStateDyingFront = 49,
        kStateDyingLeft = 50,
        kStateDyingRight = 51,
        kStateDeadFirst = 52,
        kStateDeadLast = 55,
        kStateCount = 56
    };

    // Motion events of the skeleton.
    enum EEvent : int32_t {
        kEventBashA = 14000,
        kEventBashB = 14001,
        kEventHeavyBashA = 14002,
        kEventHeavyBashB = 14003,
        kEventSlam = 14004,
        kEventStoneSlam = 14005,
        kEventQuiet = 14006,
    };

    // Control buttons the AI presses.
    enum EButton : int32_t {
        kButtonPunch = 0,
        kButtonBash = 1,
    };

    // The fists, as indices into the class's bone table.
    static const int32_t kBoneLHand;
    static const int32_t kBoneRHand;

    float reactionTimer = 0.0f;
    // The frame's root motion is thrown away while set.
    uint8_t holdRootMotion = 0;
    // The way point it walks to for breaking through; empty once that way point is gone.
    SActorHandle bashTarget;
    // Set while it stands at bashTarget facing it.
    uint8_t bashReady = 0;
    int32_t bashSoundA = 0;
    int32_t bashSoundB = 0;

    CMauler();

    const SActorType* getActorType() const override { return &actorType; }
    void process(float dt) override;
    void takeDamage(SDamageInfo& damage) override;
    bool isUnawareOf(CBraskActor* other) override;
    void updateTimers(float dt) override;
    void die(SDamageInfo& damage) override;

    // The motion a hit plays (also when it will not play): by the blow's kind, part and direction.
    int32_t chooseHitReaction(const SDamageInfo& damage, float amount) const;
    // The death motion by the direction the blow came from.
    int32_t chooseDeathMotion(const SDamageInfo& damage) const;
    // 0 behind, 1 front, 2 left band (-3pi/4..-pi/4), 3 right band (pi/4..3pi/4) for a point in
    // the mauler's own frame.
    static int32_t bandOfLocalPoint(const CVector& local);
    // The bash way point while it is still in the mission, else null.
    CBraskActor* bashWayPoint() const;

    // ---- the AI (core/creatures/maulerAi.cpp) ----
    int32_t decideAiState(float dt);
    CVector chooseDestination(float dt);
    void writeControls();
    void steer();
    void selectMotion();
    // One hand's sphere of the punch motion in its window (index 0 or 1).
    void strikeHit(int32_t state, int32_t index);
    // Chooses the way point to break through at; true when there is one.
    bool findBashWaypoint();

protected:
    void setupClass() override;
    bool handleMotionEvent(int32_t event) override;

private:
    // The work of the motion state the frame began in, while nothing but the AI drives it.
    void thinkByMotionState(int32_t state, float dt);
    // One damage sphere at the bone with the swing's serial; true on a hit.
    bool punchSphere(int32_t bone);
    // The punch windows of the swing under way.
    void punchWindows(int32_t state, float dt);
    // Keeps the swing sound going.
    void keepSwingSound();

    // The serial of the swing under way; 0 until its first sphere.
    uint32_t swingSerial = 0;
};
