#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorHandle.h"

#include <cstdint>

constexpr int32_t kTriggerNameSize = 80;
constexpr int32_t kTriggerCommandSize = 100;

// What a trigger detects (whoTriggers).
constexpr int32_t kTriggerByHero = 0;
constexpr int32_t kTriggerByActor = 1;
constexpr int32_t kTriggerByLight = 2;
constexpr int32_t kTriggerByHit3 = 3;
constexpr int32_t kTriggerByHit4 = 4;
constexpr int32_t kTriggerByHit5 = 5;
constexpr int32_t kTriggerByStrike = 6;
constexpr int32_t kTriggerByDamage = 7;
constexpr int32_t kTriggerByMotion = 8;
constexpr int32_t kTriggerByMatch = 9;
constexpr int32_t kTriggerByNothing = 10;
constexpr int32_t kTriggerKindCount = 11;

// How detection becomes the on state (triggerType).
constexpr int32_t kTriggerFollow = 0;
constexpr int32_t kTriggerLatch = 1;
constexpr int32_t kTriggerOnEnter = 2;
constexpr int32_t kTriggerOnLeave = 3;

// Trigger shapes.
constexpr int32_t kTriggerBox = 0;
constexpr int32_t kTriggerCylinder = 1;

// An invisible box or upright cylinder that watches for a hero, a named actor, any available
// actor, a chosen set of actors or damage, and runs onName every frame while on, offName while off.
class CTrigger : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 15;
    static constexpr int32_t kUpdateOrder = 150;
    // The debug tint of each whoTriggers kind: red, green, blue.
    static const uint8_t kKindTints[kTriggerKindCount][3];

    // Nothing farther than this from the position is tested; also the activity radius.
    float testRadius = 99999.9f;
    int32_t triggerType = kTriggerFollow;
    // Width, height, depth.
    CVector triggerSize = {5.0f, 9.0f, 5.0f};
    // 1 on, 0 off.
    int32_t triggerState = 0;
    int32_t shape = kTriggerBox;
    int32_t whoTriggers = kTriggerByHero;
    // An actor name (kind 1) or a name wildcard (kind 9).
    char actorTriggerName[kTriggerNameSize] = "nobody";
    // The class filter of kind 9.
    char actorTriggerTypes[kTriggerNameSize] = "CBraskActor";
    // Tests the feet instead of the centre, and only characters standing on the ground.
    int32_t pressurePlate = 0;
    float lightMin = 0.25f;
    float lightMax = 1.0f;
    char onName[kTriggerCommandSize] = {};
    char offName[kTriggerCommandSize] = {};
    int32_t detectedLastFrame = 0;
    // Set by damage, consumed by the next frame.
    int32_t hitFlag = 0;
    int32_t laserType = 1;
    // Kind 7: damage still needed.
    float hitPoints = 100.0f;
    SActorHandle hiliteActor;
    // The actor detected this frame; empty while off.
    SActorHandle triggeringActor;
    int32_t autoAimAtMe = 1;
    // Kind 7: nonzero also takes hit queries of kind 0; 2 lets only damage types 111 and 116 count.
    int32_t kickMe = 0;
    float ignoreDamageThreshold = 0.0f;
    // Kind 7: only damage from a source whose name matches counts; empty for any source.
    char damageActorWildcard[kTriggerCommandSize] = {};
    // Kind 1: the actor named by actorTriggerName, found at setup.
    SActorHandle targetActor;
    // hitPoints as loaded, restored after the trigger fired.
    float fullHitPoints = 100.0f;
    // Kind 9: the actors found at setup.
    int32_t matchCount = 0;
    SActorHandle* matchActorList = nullptr;

    CTrigger();
    ~CTrigger() override;

    const SActorType* getActorType() const override { return &actorType; }
    void setup() override;
    void process(float step) override;
    int32_t renderSecondPass() override;
    bool hitTest(CCollisionInfo& query) override;
    int32_t getTargetPoints(CVector* points) override;
    void takeDamage(SDamageInfo& damage) override;
    void exchangeProperties() override;

    // Whether the actor lies inside the trigger's shape.
    bool containsActor(const CBraskActor* actor) const;
    // The actor that set the trigger off this frame; null while off.
    CBraskActor* getTriggerActor() const { return triggeringActor.get(); }

private:
    bool detect();
    bool detectHero();
    bool detectMotion();
    bool detectMatch();
    void applyTriggerType(bool detected);
    void buildMatchList();
    void freeMatchList();
};
