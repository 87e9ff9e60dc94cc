#pragma once
#include "core/actors/actorHandle.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/anim/bonesim.h"
#include "core/characters/enemy.h"

#include <cstdint>

class CGun;

// The priest on his moving pulpit: the pulpit slides between the way points "WPPulpitStart" and
// "WPPulpitEnd" when level events ask or when he is hurt, crushing what it carries him through; he
// turns toward the heroine, aims and fires the level's gun "ThuleGun", reloads it, and can be hurt
// only from behind.
class CThule : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    // The skinned model stands this far above the actor's position, on the pulpit.
    static const CVector modelOffset;

    enum EPulpitState : int32_t {
        kAtStart = 0,
        kAtEnd = 1,
        kToEnd = 3,
        kToStart = 4,
    };
    // Motion states of the priest's skeleton.
    static constexpr int32_t kStateStand = 0;
    static constexpr int32_t kStateReload = 1;
    static constexpr int32_t kStatePainFrontFirst = 14;
    static constexpr int32_t kStatePainFrontLast = 16;
    static constexpr int32_t kStatePainBehindFirst = 17;
    static constexpr int32_t kStatePainBehindLast = 19;
    static constexpr int32_t kStateDie = 20;
    // Motion events.
    static constexpr int32_t kEventChain = 2;
    static constexpr int32_t kEventLoad = 2050;
    // The result part of a hit on the pulpit, and the kind word written with it.
    static constexpr int32_t kPulpitPart = 999;
    static constexpr int32_t kPulpitHitKind = 7;
    static constexpr int32_t kConditionSize = 100;
    static constexpr float kHitPoints = 1500.0f;
    static constexpr float kTravelTime = 4.0f;
    static constexpr float kReloadTime = 5.0f;

    CKeyFramedModelInstance pulpitModel;
    char startCondition[kConditionSize] = "movePulpitToStart";
    char endCondition[kConditionSize] = "movePulpitToEnd";
    float pulpitFraction = 0.0f;
    float pulpitTarget = 0.0f;
    float pulpitRate = 0.0f;
    float timeToEnd = 0.0f;
    float timeToStart = 0.0f;
    float reloadTimer = 0.0f;
    CVector pulpitStart = {0.0f, 0.0f, 0.0f};
    CVector pulpitEnd = {0.0f, 0.0f, 0.0f};
    int32_t pulpitState = kAtStart;
    // The level's gun; empty when missing or gone.
    SActorHandle gun;
    CVector gunPosition = {0.0f, 0.0f, 0.0f};
    CVector gunAngles = {0.0f, 0.0f, 0.0f};
    CBoneSim boneSim;
    int32_t torsoPart = -1;
    int32_t head2Part = -1;
    uint32_t crushSerial = 0;
    int32_t pulpitSound = 0;
    int32_t chainSound = 0;

    // The spine bone of the last set-up.
    static int32_t spineBone;

    CThule();
    ~CThule() override;

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    void process(float dt) override;
    int32_t render() override;
    int32_t isStatic() const override { return 0; }
    bool hitTest(CCollisionInfo& query) override;
    int32_t getTargetPoints(CVector* points) override;
    void takeDamage(SDamageInfo& damage) override;
    void exchangeProperties() override;
    int32_t dispositionToward(CBraskActor* other) override;
    bool isUnawareOf(CBraskActor*) override { return false; }

    // The skinned model's box raised by modelOffset, grown to hold the pulpit's.
    void updateBounds();
    void startPulpitMove(float target, float rate);
    // The priest at the fraction of the way from pulpitStart to pulpitEnd.
    void placePulpit();
    // Blows to what the pulpit's travel from the previous position carried the priest through.
    void crushInPath(const CVector& previous, float dt);
    void aimGun(float dt);
    void fireGun(bool jitter);
    // The gun while the level still has it.
    CGun* heldGun() const;

private:
    void advanceMotion(float dt);
    void updatePulpit(float dt);
    void updateGun(float dt);
    // The heroine while there is one.
    static CCharacter* heroine();
};
