#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorProperty.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/props/lever.h"
#include "core/props/platform.h"
#include "core/props/spotLight.h"
#include "core/props/trigger.h"
#include "core/props/weapon.h"

#include <cstdint>

constexpr int32_t kDoorTextSize = 100;

// Door motions.
constexpr int32_t kDoorSwing = 0;
constexpr int32_t kDoorLift = 1;
constexpr int32_t kDoorSlide = 2;
constexpr int32_t kDoorFlip = 3;
constexpr int32_t kDoorIrisTurn = 4;
constexpr int32_t kDoorIrisTilt = 5;

// Door states, as the "setDoorState" command names them: closed, opening, open, closing.
constexpr int32_t kDoorClosed = 0;
constexpr int32_t kDoorOpening = 1;
constexpr int32_t kDoorOpen = 2;
constexpr int32_t kDoorClosing = 3;

// A placed door: one keyframed model moved between its closed and open poses by param, from 0
// (closed) to maxParam (open). Characters walking in, its open event's condition, a character's
// door action or the "setDoorState" command open it; its close event's condition or the
// auto-close timer close it.
class CDoor : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 21;

    CKeyFramedModelInstance model;
    int32_t groundType = 0;
    int32_t doorType = kDoorSwing;
    // Type 2: 1 slides toward +x, anything else toward -x.
    int32_t doorSide = 1;
    int32_t doorState = kDoorClosed;
    // Type 0: 0 swings by adding to the heading, anything else by subtracting.
    int32_t doorSwing = 0;
    char openEvent[kDoorTextSize] = "defaultDoorOpen";
    char closeEvent[kDoorTextSize] = "defaultDoorClose";
    char eventToTriggerWhenOpen[kDoorTextSize] = {};
    char eventToTriggerWhenClosed[kDoorTextSize] = {};
    CRuleList openRules;
    char openSound[kDoorTextSize] = {};
    char closeSound[kDoorTextSize] = {};
    int32_t keyMask = 0;
    // The closed door's place.
    CVector origPos = {0.0f, 0.0f, 0.0f};
    CVector origOrient = {0.0f, 0.0f, 0.0f};
    float param = 0.0f;
    // May be negative: the door then opens by lowering param.
    float maxParam = 1.0f;
    // Seconds of a whole move; 0 or less moves at once.
    float openSpeed = 0.25f;
    float closeSpeed = 0.5f;
    // World position of the handle, kept by reposition.
    CVector handlePoint = {0.0f, 0.0f, 0.0f};
    // 0 normal, 1 freezes after its next completed move, 2 frozen, 3 frozen and not drawn.
    int32_t oneShot = 0;
    int32_t plotInShadowFlag = 1;
    int32_t plotAsBoxInShadow = 0;
    // Bit 1: a character in front (local z above 0) may open it; bit 2: one behind. 0 as 3.
    int32_t allowedSides = 3;
    int32_t allowBulletHoles = 1;
    // The iris types' ring.
    int32_t sphincterPartCount = 8;
    float sphincterRadius = 6.5f;
    // Degrees the whole iris door rolls when fully open.
    float sphincterOpenBank = 45.0f;
    int32_t autoOpen = 1;
    // Seconds an open door waits before closing by itself; 0 or less never.
    float autoClose = 3.0f;
    // Negative while not counting.
    float autoCloseTimer = -1.0f;
    int32_t unlockAfterOpening = 1;

    CDoor();
    ~CDoor() override;

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    int32_t isStatic() const override;
    bool hitTest(CCollisionInfo& query) override;
    int32_t isMover() const override;
    void enterSet() override;
    void takeDamage(SDamageInfo& damage) override;
    const SActorType* getActorType() const override { return &actorType; }
    void exchangeProperties() override;

    // Places the door for its type and param and moves the handle with it.
    void reposition();
    // Sets the state and repositions the door: closed and open jump to their ends.
    virtual void setDoorState(int32_t state);
    // The first rule that holds acts; without one the open event runs as commands.
    void raiseOpenEvent();
    // Starts opening.
    void open();
    // Where a character coming from the point stands to work the door, the offset taken from the
    // side it comes from.
    virtual void getOpenStandPos(CVector& out, const CVector& offset, const CVector& from);
    // The move a character at the door makes to work it.
    int32_t getMoveType(const CBraskActor* actor);

private:
    // z of the point in the door's own frame: above 0 in front.
    float localZ(const CVector& point) const;
    // Whether a living character stands within reach of the door.
    bool isHeldOpen();
    // Every carried actor is let go.
    void letGoCarriedActors();
    // The handle in the door's own frame.
    CVector handleOffset() const;
};
