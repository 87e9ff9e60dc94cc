#pragma once
#include "core/creatures/creatureFrame.h"

#include <cstdint>

class CBodyPart;
struct SFeedInfo;
struct SHarpoonExchange;

// The large winged creature: walks, takes off and flies after its victim, strikes with hands, head
// and feet, loses limbs and wings to blades, bleeds from its wounds and hangs on the heroine's
// harpoon. Its AI drives it the way a player drives the heroine: goals and destinations, then
// buttons in its control block, then motion states from those buttons.
class CBatCreature : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 6;
    static const SCreatureClass kClass;

    // Indices into the bone and part tables.
    enum EBone : int32_t {
        kBoneHead,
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
        kBoneCount
    };
    enum EPart : int32_t {
        kPartLShin,
        kPartRFinger,
        kPartRHand,
        kPartR4Arm,
        kPartRArm,
        kPartLFinger,
        kPartLHand,
        kPartL4Arm,
        kPartLArm,
        kPartHead1,
        kPartHead2,
        kPartTorso1,
        kPartTorso2,
        kPartTail,
        kPartWaist,
        kPartRThigh,
        kPartRShin,
        kPartLThigh,
        kPartRFingerWing,
        kPartRHandWing,
        kPartR4ArmWing,
        kPartRArmWing,
        kPartLArmWing,
        kPartL4ArmWing,
        kPartLHandWing,
        kPartLFingerWing,
        kPartCount
    };

    // Motion states of the bat's skeleton.
    enum EState : int32_t {
        kStateStand = 0,
        kStateGetUp = 3,
        kStateWalkBackOff = 4,
        kStateWalk = 5,
        kStateTakeOff = 6,
        kStateClimb = 7,
        kStateTurnNegative = 8,
        kStateGlide = 9,
        kStateTurnPositive = 10,
        kStateLand = 11,
        kStateStrikePositive = 12,
        kStateStrikeNegative = 13,
        kStateStrikeStraight = 14,
        kStateBite = 15,
        kStateAirStrike = 16,
        kStateHitBehind = 17,
        kStateHitAirborne = 21,
        kStateDyingBehind = 22,
        kStateFalling = 26,
        kStateFallen = 27,
        kStateDeadFirst = 28,
        kStateDeadLast = 32,
        kStateHarpoonFirst = 36,
        kStateHarpoonLast = 48,
        kStateCount = 49
    };

    // Control buttons the AI presses.
    enum EButton : int32_t {
        kButtonStrikeNegative = 0,
        kButtonStrikePositive = 1,
        kButtonAirStrike = 2,
        kButtonFly = 3,
        kButtonBite = 4,
        kButtonStrikeStraight = 5,
    };

    // The attack cry.
    int32_t attackSound = 0;
    // Reach of the strikes, on the ground and in the air.
    float attackRange = 7.0f;
    // 1 hooked facing the heroine, 0 from behind.
    int32_t harpoonSide = 0;
    // Where an evasion or retreat started.
    CVector evadeStart = {kNonePointX, 0.0f, 0.0f};
    // Set by whoever asks the bat to get out of the way while it attacks.
    int32_t evadeRequest = 0;
    // The value searchAreaTimer was started with.
    float searchAreaStart = 0.0f;

    CBatCreature();

    const SActorType* getActorType() const override { return &actorType; }
    void takeDamage(SDamageInfo& damage) override;
    void harpoonMe(SFeedInfo& feed) override;

    // woundLevel and moveMode live in the character's creature words.
    int32_t& woundLevel() { return aiWordA; }
    int32_t& moveMode() { return aiWordB; }
    bool airborne() const { return aiWordB == 3; }

    // 0 behind, 1 front, 2 negative side, 3 positive side, for a point in the bat's own frame.
    static int32_t sideOfLocalPoint(const CVector& local);
    // 21 in the air, else 17..20 by the side of the blow's source (or of its hit point).
    int32_t chooseHitReaction(const SDamageInfo& damage) const;
    void die(SDamageInfo& damage) override;

    // ---- the AI (core/creatures/batCreatureAi.cpp) ----
    void thinkByMotionState(float dt);
    int32_t decideAiState(float dt);
    CVector chooseDestination();
    void writeControls();
    void selectMotion();
    // A strike of an attack state in a phase (0 or 1).
    void strike(int32_t state, int32_t phase);
    // Whether the bat has reached its destination, with the goal's horizontal tolerance.
    bool hasArrived(float vertical) const;

protected:
    void setupClass() override;
    void updateHealth(float dt) override;
    void think(float dt) override;
    bool isAirborneState(int32_t state) const override { return state >= 43 && state <= 46; }

private:
    // The "hurt" line when the speech is idle, the head is on and the bat is not dead.
    void sayHurt();
    // The blow's severing; true when a part came off.
    bool severFromBlow(SDamageInfo& damage, int32_t part);
    // The state is asked for unless it is the current one.
    void requestState(int32_t state);
    // The harpoon steps.
    void harpoonHooked(const SFeedInfo& feed, const SHarpoonExchange& exchange);
    void harpoonPart(SFeedInfo& feed, SHarpoonExchange& exchange);
    // One damage sphere of a strike under the swing's serial (made on first use); true on a hit.
    bool strikeSphere(int32_t bone, float minAmount, float maxAmount, uint32_t& serial);

    // The serials of the current swing, per phase and sphere, and whether it has hit.
    uint32_t strikeSerials[4] = {0, 0, 0, 0};
    bool swingLanded = false;
};
